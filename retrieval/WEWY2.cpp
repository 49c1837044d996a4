// Export writer and import driver.
#include "retrieval/WEWY2.h"

#include "document/BUFOR.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

// Stand-ins, weak until the export writer and import driver are built here:
// their settings at the defaults, no import running.
__attribute__((weak)) int32_t yyy = 0;
__attribute__((weak)) char SEPwe[4] = {'0', '0', '1', 0};
__attribute__((weak)) int EKSdlw = 80;
__attribute__((weak)) int WskSygnMod = 0;

// The hierarchy walk of the export writer, weak until the writer lands: a
// pre-order walk over the hierarchy index below NrNaj.
__attribute__((weak)) int32_t NrNaj = 0;

__attribute__((weak)) int WYPzbh() {
  if (CZYTbaz0() != 0) {
    BLAN(430);
    return -2;
  }
  if (OPIdok1.h.subordinates > 0) {
    int32_t key = nrdok, ref = 0;
    if (DAJhie(0, &key, &ref, 'M') == 0) {
      nrdok = ref;
      return 0;
    }
  }
  // The next sibling, climbing while there is none, never beside the top.
  for (;;) {
    const int32_t up = OPIdok1.h.superior;
    if (nrdok == NrNaj || up <= 0) return -1;
    int32_t key = up, ref = nrdok;
    if (DAJhie(0, &key, &ref, 'M') == 0) {
      nrdok = ref;
      return 0;
    }
    nrdok = up;
    if (CZYTbaz(0, nrdok) != 0) return -1;
  }
}
