// The hooks the core library calls that the index-filling program gives a
// body: the title line and the key sink (XOPRkey4, in HUVjed.cpp: stage 1
// writes the keys to the work file).  It has no document editor, index
// browser, document actions or import of its own; the other hooks are the
// defaults (qelhooks).
#include "console/DOS-EKR.h"
#include "console/mazovia.h"

int MENUpro() {
  EKRpri(1, 15, MZ(" PROGRAM WYPEŁNIANIA INDEKSÓW "), EreviZ, 0);
  return 0;
}
