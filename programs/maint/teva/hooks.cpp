// The hooks the core library calls that TEVA gives a body: its title line.
// The other hooks are the defaults (qelhooks): no document actions, and no
// authority look-up from an index browse (OPRBsynT -1).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 21, MZ(" WYMIANA PÓL WG KARTOTEKI WZORCOWEJ "), EreviZ, 0);
  return 0;
}
