// The hooks the core library calls that the structure program gives a body:
// its title line.  It has no document editor, index browser, document
// actions or import of its own; the other hooks are the defaults (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 15, MZ(" PROGRAM ZAKŁADANIA I MODYFIKACJI STRUKTURY BAZY "), EreviZ, 0);
  return 0;
}
