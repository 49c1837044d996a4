// The indexes the list entry offers: the first llind of each database.
#include <algorithm>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "programs/qelshell/SHELL.h"
#include "storage/BAZAD.h"

namespace {

int listCount() { return std::clamp<int>(OPIindI.count, 0, kMaxIndexes); }

}  // namespace

int USTinwi(int flag, int n) {
  int seen[kSlots] = {};
  int number = 0;
  for (int p = 0; p < listCount(); ++p) {
    const int s = OPIindI.slot[p];
    if (s >= kSlots || seen[s]++ >= llind[s]) {
      if (flag == 0 && p == n) return -1;
      continue;
    }
    if (flag == 0 && p == n) return number;
    if (flag == 1 && number == n) return p;
    ++number;
  }
  return -1;
}

