#include "loans/lib/JOXKLU.h"

namespace loans {

LoansIndexPosition INDpozD[2];
int nrindD[2];
int KLUliD[2], KLUnrD[2];
int KLUlicRow[2] = {-1, -1};
int16_t KLUlicN[2];

int USTtabi() { return 0; }
int WYBind() { return 27; }
int WYPind() { return 68; }
int CHOind() { return 27; }
int INDdisp() { return 27; }
int KLUwyp() { return -1; }
int KLUwyp1(int) { return 0; }
int KLUpod(int) { return 0; }
int KLUdaj(char) { return -1; }
int KLUlicz() { return 0; }
int KLUdopp() { return 0; }
int KLUdopk() { return 0; }
int KLUwpi1(int) { return -1; }
int KLUust(int, int) { return 0; }
int KLUsz(int) { return -1; }
int KLUsz1() { return -1; }

}  // namespace loans
