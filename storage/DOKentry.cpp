// Entry i of the stored form of the current document.  Kept in a file of
// its own so that a program (or a test) that holds its document elsewhere
// can supply its own.
#include "storage/DOKUM.h"

bool DOKentry1(int i, int32_t* element, int32_t* position) {
  if (i < 0 || i >= OPIdok1.h.count || i >= kDocEntryRoom) return false;
  *element = OPIdok1.e[i].element;
  *position = OPIdok1.e[i].position;
  return true;
}
