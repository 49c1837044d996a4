// Stand-ins, weak until the action menu of found documents is built here:
// a browse ends at once, as after F10.
#include "retrieval/WYPDOK.h"

__attribute__((weak)) int WYPdok(int* d, int* k) {
  *d = 0;
  *k = 0;
  return 68;
}
__attribute__((weak)) int WYPdok1(int* entered) {
  *entered = 0;
  return 68;
}
