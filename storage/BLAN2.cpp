// The text of a numbered message from the table TabBla.  Alone in its file:
// a program whose messages come from elsewhere (QELD takes them from its
// help file) defines BLAN2 itself, and this member is then never linked.
#include <cstring>

#include "storage/BLADY.h"

int BLAN2(int n) {
  const char* text = BLAszu(TabBla, -1, n);
  if (!text) return -1;
  std::strncpy(BLAtek, text, sizeof BLAtek - 1);
  BLAtek[sizeof BLAtek - 1] = 0;
  return 0;
}
