// The hooks the core library calls that TEVA gives a body: its title line,
// and the authority look-ups of an index browse, which TEVA never runs
// (its own, so that the cataloguing program's bodies in qelshell are not
// linked for them).  The other hooks are the defaults (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 21, MZ(" WYMIANA PÓL WG KARTOTEKI WZORCOWEJ "), EreviZ, 0);
  return 0;
}

// No index relates to an authority database.
int OPRBsynT() { return -1; }
// Nothing is reduced to references: no document is kept.
int OPRBsynX2(int, int, int) { return 0; }
