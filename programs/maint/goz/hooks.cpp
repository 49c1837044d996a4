// The hooks of the core library.  GOZ has no main menu, editor, index
// browser or import, so each hook but the title (GOZ.cpp) returns its
// constant.  GOZ uses no list, mask, keystroke-buffer or file-name dialog;
// the library's MAS4, LISnrC, BUFrobC and CZYTnaz1 share their files with
// functions GOZ links, so they stay (only a hot key reaches them: Alt+W
// asks for a key script's name, a help page's F2/F3 steps the mask).
#include <cstdint>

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

