// Stand-ins, weak until index browsing, synonyms and authority references
// are built here: nothing to browse, no authority relation.
#include "programs/qel/PIN.h"

#include <cstring>

#include "console/MENU.h"
#include "document/MODBUF.h"
#include "document/PODGLAD.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"

__attribute__((weak)) int PIN() { return 0; }
__attribute__((weak)) int OPRBUFi() { return 68; }
__attribute__((weak)) int OPRBUFi1a(int /*slot*/) { return 0; }
__attribute__((weak)) int OPRBUFi3() { return 68; }
__attribute__((weak)) int WYPnind() { return 0; }
__attribute__((weak)) int INDram() { return 0; }
__attribute__((weak)) int OPRBsynT() { return -1; }
__attribute__((weak)) int OPRBsynX2(int /*a*/, int /*b*/, int /*c*/) { return 0; }

// A single-key criterion of the current index from the saved key of IND0,
// as the browse will build it (no range, nothing highlighted).
__attribute__((weak)) int KLUsz(int /*range*/) {
  const int rows = KRYTile();
  if (rows == 0) {
    KRYTdbU(OPIindI.slot[nrind]);
    KRYTtestU(0);
    wsklub = 0;
  }
  if (rows >= kKrytCriteria - 1) return 0;
  KRYelU(rows, nrind);
  KRYkindU(rows, 0);
  KRYstateU(rows, 1);
  std::memcpy(KRYval(rows), IND0.saved, kKrytValue);
  KRYdokU(rows, 0);
  KRYTmainU(0);
  KRYopU(rows, '=');
  KRYop2U(rows, ' ');
  if (rows == 0) zilu = IND0.count;
  KRYTileU(rows + 1);
  return 0;
}
