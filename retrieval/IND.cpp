// The index browser.  For now only the shared index entry, its clearing,
// the window's line count and its one search, in weak form until the
// browser itself is linked.
#include "retrieval/IND.h"

#include <cstring>

#include "console/MENU.h"
#include "storage/BAZAD.h"
#include "storage/KLUCZE.h"

#define QEL_STANDIN __attribute__((weak))

QEL_STANDIN IndexPosition IND0;
QEL_STANDIN int CZYss2 = 0;
QEL_STANDIN int16_t EKRind[7] = {0, 80, 0, 20, 17, 1, 1};
QEL_STANDIN uint8_t KLUost[32];
QEL_STANDIN int KLUnr = 0;

QEL_STANDIN int KLUust0() {
  std::memset(&IND0, 0, sizeof IND0);
  return 0;
}

QEL_STANDIN int KLUdaj(char mode) {
  int slot = 0;
  char symbol[3] = {'s', 's', 0};
  if (CZYss2 != 1) {
    if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return -1;
    const int k = OPIindI.index[nrind];
    if (k >= OPIind.count || k >= kMaxIndexes) return -1;
    slot = OPIindI.slot[nrind];
    symbol[0] = OPIind.e[k].symbol[0];
    symbol[1] = OPIind.e[k].symbol[1];
  }
  if (slot < 0 || slot >= kSlots || id[slot][1] == 0) return -1;
  uint8_t key[kIndKeyRoom];
  std::memcpy(key, IND0.key, sizeof key);
  int32_t reference = IND0.reference;
  if (DAJods(slot, symbol, key, &reference, mode) != 0) return -1;
  std::memcpy(IND0.key, key, sizeof key);
  IND0.reference = reference;
  return 0;
}
