// The macro text of a ".mac" file (see MAKRO.h): alone in its file, with
// no other dependency, so that its fuzz target builds it by itself.
#include "console/MAKRO.h"

int MACplik(const unsigned char* bytes, int n) {
  if (n <= 0 || (n <= kMACplik && n % 2 != 0)) return -1;
  const int limit = n < kMACplik ? n : kMACplik;
  int at = 0;
  int group = -1;  // start of an environment-value group still open
  while (at + 2 <= limit) {
    const unsigned char kind = bytes[at];
    if (kind == 0) break;
    if (kind == 3) {
      if (at + 4 > limit) break;
      at += 4;
      continue;
    }
    if (kind == 1 && bytes[at + 1] == 244) group = group < 0 ? at : -1;
    at += 2;
  }
  if (group >= 0) at = group;
  return at > 0 ? at : -1;
}
