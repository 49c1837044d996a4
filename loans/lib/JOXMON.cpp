#include "loans/lib/JOXMON.h"

namespace loans {

int MONlicE = 0;

int MONity() { return 0; }
int MONwypi(int, int, int) { return -1; }
int MONmodd() { return -1; }
int DRUbazZ() { return 0; }

}  // namespace loans
