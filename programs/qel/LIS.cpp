// Stand-ins, weak until the list menu is built here: nothing to do, and a
// list view buffer that takes no document.
#include "programs/qel/LIS.h"

#include "retrieval/WYPDOK.h"

__attribute__((weak)) int LIS() { return 0; }
__attribute__((weak)) int LIS1(int /*row*/, int /*type*/) { return 0; }
__attribute__((weak)) int LIS2(int /*type*/, int /*row*/) { return -1; }
__attribute__((weak)) int LISdsp3() { return -1; }
