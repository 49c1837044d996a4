// QEL's export to text files and into another database (main menu F4 when
// the database is not writable).
#pragma once

// The whole export.
int WYJ();
