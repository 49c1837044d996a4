// The hooks of the core library.  GOZ has no main menu, editor, index
// browser or import, so each hook but the title (GOZ.cpp) returns its
// constant.
#include <cstdint>

#include "document/MAS.h"
#include "retrieval/WEWY1.h"

int USTLDR() { return 0; }
int OPRBsynT() { return -1; }
int OPRBUFi1a(int) { return 0; }
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int SprDupl(int) { return 0; }
int INDram() { return 0; }
int OPRBUFi() { return 68; }
int PIN() { return 0; }
int WYPnind() { return 0; }
int OPRBsynX2(int, int, int) { return 0; }
int XOPRkey4() { return 0; }
int WPRjedc() { return -1; }
int WPRbjak() { return -1; }
int MOD() { return 0; }
int SKR() { return -1; }
int WPR(int32_t) { return 0; }
int LISdsp3() { return -1; }
int OPRBUFi3() { return 68; }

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
