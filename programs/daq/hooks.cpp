// The hooks the core library calls that the exchange program defines
// itself: the title line, the leader map (USTLDR, DAQ.cpp) and the
// authority relation; the import's record reader WPRjedc is in WPZ.cpp.  It
// has no document editor, index browser or document actions of its own;
// the other hooks are the defaults (qelhooks).
#include "console/DOS-EKR.h"

int MENUpro() {
  EKRpri(1, 16, " PROGRAM EKSPORTU I IMPORTU DANYCH Z / DO BAZY ", EreviZ, 0);
  return 0;
}

// OPRBsynT's 0 would tell a caller that the current index relates to an
// authority database; no operation of this program reaches those callers.
int OPRBsynT() { return 0; }
