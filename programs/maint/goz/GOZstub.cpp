// Stand-ins until the loans and index checks land (GOZjox.cpp, SPRind.cpp):
// weak, so that the real definitions take their place.
#include "programs/maint/goz/GOZ.h"

__attribute__((weak)) int GOZjox(const char*) {
  CZYjoxRR = 0;
  return 0;
}
__attribute__((weak)) int SPRjox(const char*) { return 0; }
__attribute__((weak)) int SPRind(int) { return 0; }
__attribute__((weak)) int MENUspr() { return 0; }
