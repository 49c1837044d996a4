#include "loans/lib/JOXCZY.h"

namespace loans {

int CZYTdok(int, int) { return -1; }
int CZYTide(const char*, int, int) { return -1; }
int CZYskr(int, int, int*, int*, int) { return 0; }
int DajIdt(int, const char*, char* answer) {
  if (answer) answer[0] = 0;
  return 0;
}
int DISPllpp(int) { return 0; }
int CZYTdokZ() { return 0; }
int CZYTdokZ1(const uint8_t*, const uint8_t*) { return 0; }
int CZYTdokZ2(int, const uint8_t*, const uint8_t*) { return 0; }

}  // namespace loans
