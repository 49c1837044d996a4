// The hooks the core library calls: RIXV opens no database and shows no
// title line through MENUpro, so each returns 0.
#include <cstdint>

int MENUpro() { return 0; }
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int PIN() { return 0; }
int OPRBUFi() { return 0; }
int INDram() { return 0; }
int SprDupl(int) { return 0; }
int OPRBUFi1a(int) { return 0; }
int OPRBUFi3() { return 0; }
int WYPnind() { return 0; }
int OPRBsynT() { return 0; }
int OPRBsynX2(int, int, int) { return 0; }
int MOD() { return 0; }
int SKR() { return 0; }
int WPR(int32_t) { return 0; }
int LISdsp3() { return 0; }
int WPRbjak() { return 0; }
int WPRjedc() { return 0; }
int USTLDR() { return 0; }
int XOPRkey4() { return 0; }
