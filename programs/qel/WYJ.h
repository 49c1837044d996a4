// QEL's export to text files and into another database (main menu F4 when
// the database is not writable).
#pragma once

// The whole export.  A target database opened in slot 1 passes WYKON2s
// (QEL.h) before anything is written to it.
int WYJ();
