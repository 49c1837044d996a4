// The reference filter's row test (see REFS.h), alone in its file: a
// program that defines its own keeps this member out of its link.
#include "console/MENU.h"
#include "programs/qelshell/REFS.h"
#include "programs/qelshell/SHELL.h"
#include "storage/DOKUM.h"

int OPRBsynX2b(int kinds, int slot, int entry) {
  if (entry < 0 || entry >= OPIdok1.h.count) return -1;
  const int32_t element = OPIdok1.e[entry].element;
  for (int r = 0; r < relationRows(); ++r) {
    const uint32_t mask = TabKhw4[r];
    const bool position = mask == 0 || vvv1 > 15 || ((mask >> vvv1) & 1);
    const uint8_t flags = TabKhw5[r];
    if (position && ((flags >> (slot + 1)) & 1) && (flags & kinds) == kinds && TabKhw1[r] == element) return r;
  }
  return -1;
}
