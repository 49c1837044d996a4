/*
 * Puts a desk session's globals in place for in-process tests and takes them down again. The work
 * buffers must be taken first, because opening a database writes its name through PTRB0.
 * DeskPair::close does nothing unless both databases opened.
 */
#include "deskpair.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/DOS-EKR.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"

namespace loanstest {

using namespace loans;

void prepareDesk() {
  if (!PTRB2) DajBufory();
  MENUzer();
  MENUzerP();
  FDpod = -1;
}

int openPairDb(int d, const char* name) {
  std::memset(PTRB0, 0, 3000);
  std::strcpy(PTRB0, name);
  if (USTnazB(PTRB0) != 7) return -1;
  std::strcpy(PTRB0 + 2000, "kat.jox");
  EKRllpp = d;
  // Only database 0 gets a mode for the fourth file; 0 is passed for the readers.
  if (OTWbaz0(d, 'r', 'r', 'r', d == 0 ? 'r' : 0) != 0) return -1;
  return CZYTopi(d, -1);
}

void freeDeskBuffers() {
  for (char* p : {PTRB2, PTRBX[0], PTRBX[1]})
    if (p < BUFORY || p >= BUFORY + kBufory) std::free(p);
  // A null PTRB2 makes the next prepareDesk() take the buffers afresh.
  PTRB2 = PTRBX[0] = PTRBX[1] = PTRB0 = PTRB1 = nullptr;
}

int DeskPair::open(bool clearNie) {
  keepNie_ = NIEczyt;
  keepLewPra_ = LewPra;
  LewPra = 1;
  if (clearNie) NIEczyt = 0;
  if (openPairDb(0, "kat") != 0 || openPairDb(1, "czyt") != 0) return -1;
  opened_ = true;
  CLREKR();
  BLAnr = 0;
  return 0;
}

void DeskPair::close() {
  if (!opened_) return;
  NIEczyt = keepNie_;
  LewPra = keepLewPra_;
  ZAMbaz(1);
  ZAMbaz(0);
  EKRllpp = 0;
}

}  // namespace loanstest
