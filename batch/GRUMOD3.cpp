// Batch list modification: document tests, hierarchy links and dates,
// special bibliographic actions.
#include "batch/GRUMOD3.h"

// Stand-ins, weak until the document tests, the hierarchy and dates
// operations and the special actions are built here: their dialogs are left
// at once and their steps change nothing.
__attribute__((weak)) int LIStst0() { return -1; }
__attribute__((weak)) int LIStst3() { return -1; }
__attribute__((weak)) int LISsys0() { return -1; }
__attribute__((weak)) int LISwia3() { return -1; }
__attribute__((weak)) int LISwia5() { return 0; }
__attribute__((weak)) int LISiba3() { return -1; }
__attribute__((weak)) int LISspeX3() { return -1; }
__attribute__((weak)) int LISspeX9() { return 0; }
