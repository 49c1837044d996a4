// The hooks the core library calls.  The exchange program has no document
// editor, index browser or document actions of its own: apart from the
// title line, the leader map (DAQ.cpp) and the import's record reader
// (WPZ.cpp) each hook returns 0.  OPRBsynT's 0 would tell a caller that
// the current index relates to an authority database; no operation of
// this program reaches those callers.
#include <cstdint>

#include "console/DOS-EKR.h"

int MENUpro() {
  EKRpri(1, 16, " PROGRAM EKSPORTU I IMPORTU DANYCH Z / DO BAZY ", EreviZ, 0);
  return 0;
}


// The editor's actions.
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int PIN() { return 0; }
int OPRBUFi() { return 0; }
int INDram() { return 0; }
int SprDupl(int) { return 0; }
// The index browser's actions.
int OPRBUFi1a(int) { return 0; }
int OPRBUFi3() { return 0; }
int WYPnind() { return 0; }
int OPRBsynT() { return 0; }
int OPRBsynX2(int, int, int) { return 0; }
// The document actions.
int MOD() { return 0; }
int SKR() { return 0; }
int WPR(int32_t) { return 0; }
int LISdsp3() { return 0; }
// The import batches and the outside key sink.
int WPRbjak() { return 0; }
int XOPRkey4() { return 0; }
