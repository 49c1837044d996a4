// The hooks of the core library that GOZ defines itself.  GOZ has no main
// menu, editor, index browser or import: its title is in GOZ.cpp, these end
// an index browse as F10 would and refuse the document actions and the
// import, and the other hooks are the defaults (qelhooks).
#include "document/MAS.h"
#include "retrieval/WEWY1.h"

int OPRBUFi() { return 68; }
int OPRBUFi3() { return 68; }
int SKR() { return -1; }
int LISdsp3() { return -1; }
int WPRjedc() { return -1; }
int WPRbjak() { return -1; }

// GOZ uses no mask, list, keystroke-buffer or file-name dialog: these take
// the place of the core's members (each alone in its file, so never linked
// here), which only a hot key or an option block could reach.
// Alt+W asks for a key script's name: GOZ takes none (no name given).
int CZYTnaz1(int, int, int) { return -1; }
// GOZ keeps no document list to fill from a list file.
int LISnrC(int) { return 0; }
// GOZ has no keystroke buffers to load.
int BUFrobC(int) { return 0; }
// GOZ has no masks to step through from a help page.
int MAS4(int) { return 0; }
