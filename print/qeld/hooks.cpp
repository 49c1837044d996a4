// The hooks of the core library.  The print-out program has no main menu,
// editor or index browser, so each hook returns its constant.
#include <cstdint>

int MENUpro() { return 0; }
int USTLDR() { return 0; }
int OPRBsynT() { return -1; }
int OPRBUFi1a(int) { return 0; }
// The editor's hooks: nothing is ever edited here; the index browse ends
// as F10 would end it.
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int SprDupl(int) { return 0; }
int INDram() { return 0; }
int OPRBUFi() { return 68; }
int PIN() { return 0; }
// The index browser's hooks: no index-browse actions, no synonyms, no
// outside sink for queued keys.
int WYPnind() { return 0; }
int OPRBsynX2(int, int, int) { return 0; }
int XOPRkey4() { return 0; }
// The import driver's hooks: no input, no batch.
int WPRjedc() { return -1; }
int WPRbjak() { return -1; }
// The document actions of the browse's action menu: nothing is entered,
// modified, deleted or listed here.
int MOD() { return 0; }
int SKR() { return -1; }
int WPR(int32_t) { return 0; }
int LISdsp3() { return -1; }
int OPRBUFi3() { return 68; }
