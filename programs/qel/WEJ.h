// QEL's import into the open database (main menu F4 when it is writable).
#pragma once

// The whole import.  A source database opened in slot 1 passes WYKON2s
// (QEL.h) before anything is read from it.
int WPZ();
// Hooks of the core's import loop: one document into the edit buffer (0,
// -1 the end, another value skips it); the choice of source documents of
// another database (0, or -1 cancelled).
int WPRjedc();
int WPRbjak();
