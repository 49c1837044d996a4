// The hooks the core library calls that NUXW gives a body: its title line.
// It has no document editor, index browser, document actions or import of
// its own; the other hooks are the defaults (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 19, MZ(" PROGRAM PRZYGOTOWANIA BAZY DO WYPOŻYCZEŃ "), EreviZ, 0);
  return 0;
}
