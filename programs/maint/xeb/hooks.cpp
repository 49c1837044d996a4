// The hooks the core library calls that XEB defines itself: its title line
// and the authority relation.  It has no document editor, index browser,
// document actions or import of its own; the other hooks are the defaults
// (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 23, MZ(" PROGRAM KOPIOWANIA STRUKTURY BAZY "), EreviZ, 0);
  return 0;
}

// No index browse of XEB reaches the callers of the authority relation.
int OPRBsynT() { return 0; }
