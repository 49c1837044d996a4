// The hooks the core library calls that FEQ gives a body: its title line,
// and the authority look-ups, which FEQ never runs (its own, so that the
// cataloguing program's bodies in qelshell are not linked).  The document
// view's write actions are the defaults: nothing is modified or deleted.
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 31, MZ(" PROGRAM SKONTRUM "), EreviZ, 0);
  return 0;
}

// No index relates to an authority database.
int OPRBsynT() { return -1; }
// Nothing is reduced to references.
int OPRBsynX2(int, int, int) { return 0; }
