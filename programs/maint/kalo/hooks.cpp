// The hooks the core library calls that KALO gives a body: its title line.
// OPRBsynX2 (the reference filter F7 uses) and OPRBsynT are the
// cataloguing program's (programs/qelshell); the other hooks are the
// defaults (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 20, MZ(" PROGRAM ELIMINACJI MARTWYCH ODSYŁACZY "), EreviZ, 0);
  return 0;
}
