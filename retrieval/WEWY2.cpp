// Export writer and import driver.
#include "retrieval/WEWY2.h"

// Stand-ins, weak until the export writer and import driver are built here:
// their settings at the defaults, no import running.
__attribute__((weak)) int32_t yyy = 0;
__attribute__((weak)) char SEPwe[4] = {'0', '0', '1', 0};
__attribute__((weak)) int EKSdlw = 80;
__attribute__((weak)) int WskSygnMod = 0;
