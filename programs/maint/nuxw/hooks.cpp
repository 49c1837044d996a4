// The hooks the core library calls.  NUXW has no document editor, index
// browser, document actions or import of its own: apart from the title line
// each hook returns its constant.
#include <cstdint>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 19, MZ(" PROGRAM PRZYGOTOWANIA BAZY DO WYPOŻYCZEŃ "), EreviZ, 0);
  return 0;
}

// The editor's actions.
int CzytISO() { return 0; }
int ISOczytN() { return 0; }
int PIN() { return 0; }
int OPRBUFi() { return 0; }
int INDram() { return 0; }
int SprDupl(int) { return 0; }
// The index browser's actions; no index is tied to an authority database.
int OPRBUFi1a(int) { return 0; }
int OPRBUFi3() { return 0; }
int WYPnind() { return 0; }
int OPRBsynT() { return -1; }
int OPRBsynX2(int, int, int) { return 0; }
// The document actions.
int MOD() { return 0; }
int SKR() { return 0; }
int WPR(int32_t) { return 0; }
int LISdsp3() { return 0; }
// The import steps, the ISO 2709 leader and the outside key sink.
int WPRbjak() { return 0; }
int WPRjedc() { return 0; }
int USTLDR() { return 0; }
int XOPRkey4() { return 0; }
