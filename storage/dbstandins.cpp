// Weak stand-ins for services the database layer calls but does not own
// (see dbstandins.h).
#include "storage/dbstandins.h"

#include <cstring>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"

// The weak attribute lets the database layer link by itself: a strong definition of the same name
// replaces the one here, and without one these initial values and this buffer clearing apply.
#define QEL_STANDIN __attribute__((weak))

QEL_STANDIN unsigned char rob[150000];
QEL_STANDIN char NazwaP[16] = "0QEL";
QEL_STANDIN int FDwe = -1;

QEL_STANDIN int KIERsz = 1;
QEL_STANDIN int WskSygnMod = 0;
QEL_STANDIN int wskzgo[6] = {};
QEL_STANDIN int16_t* OPN[6] = {};

QEL_STANDIN int CLRbuf() {
  // A length outside 1..sizeof BUFOR selects the whole buffer.
  int n = DLBUF > 0 && DLBUF <= static_cast<int>(sizeof BUFOR) ? DLBUF : static_cast<int>(sizeof BUFOR);
  std::memset(BUFOR, ' ', static_cast<size_t>(n));
  int lines = BUFWY > 0 && BUFWY <= static_cast<int>(sizeof BUFCNT) ? BUFWY : static_cast<int>(sizeof BUFCNT);
  std::memset(BUFCNT, 0, static_cast<size_t>(lines));
  return 0;
}
