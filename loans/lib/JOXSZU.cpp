#include "loans/lib/JOXSZU.h"

namespace loans {

KryTable KRYT[2];
int wsklub[2];
int KIERsz = 1;

void SZUadj1(int) {}
int SZUdajo(int, char) { return -1; }
int SZUkry() { return -1; }
int SZUkry1() { return -1; }
int SZUkry2() { return -1; }
int SZUkry2m() { return -1; }
int SZUkry2r() { return -1; }
int SZUkry3() { return -1; }
int SZUlic() { return 0; }
int SZUide(int) { return -1; }
int SZUide1(const uint8_t*) { return -1; }
int SZUopr() { return 5; }
int MAS(int) { return -1; }
int CzyBylo() { return 0; }

}  // namespace loans
