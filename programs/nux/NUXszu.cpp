#include "programs/nux/NUXstnd.h"

int NUXszu() { return 0; }
int NUXszZZ(int) { return 0; }
int NUXszYY(int) { return 0; }
int NUXszXX(int) { return 0; }
int32_t NUXsortKey(int element, bool right) { return right ? (element >= 8192 ? -1 : 0x4000 - element) : element; }
