// The text of a numbered message from the table TabBla.  Alone in its file:
// a program whose messages come from elsewhere (QELD takes them from its
// help file) defines BLAN2 itself, and this member is then never linked.
#include <cstring>

#include "storage/BLADY.h"

int BLAN2(int n) {
  for (const char* const* e = TabBla; (*e)[0] != 'q'; ++e) {
    const char* t = *e;
    int number = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
    if (number == n) {
      std::strncpy(BLAtek, t + 5, sizeof BLAtek - 1);
      BLAtek[sizeof BLAtek - 1] = 0;
      return 0;
    }
    if (number > n) return -1;
  }
  return -1;
}
