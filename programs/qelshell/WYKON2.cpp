// The opening steps the cataloguing program shares with the maintenance
// programs that open a catalogue with its auxiliary databases: the element
// names of the list options resolved per slot, an auxiliary database that
// repeats another refused, the synonym and preview tables of the options
// turned into index numbers.
#include <cstdio>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/qelshell/SHELL.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

// The position in the ordered index list of the n-th (from 1) index of a
// slot, or -1.
int nthIndexOfSlot(int slot, int n) {
  for (int p = 0; p < OPIindI.count; ++p)
    if (OPIindI.slot[p] == slot && --n == 0) return p;
  return -1;
}

bool auxSlot(int s) { return s >= 2 && s < kSlots; }

}  // namespace

int USTsynT() {
  int kept = 0;
  for (int t = 0; t + 3 <= TABsynL; t += 3) {
    const int a = TABsynN[t], s = TABsynN[t + 1], b = TABsynN[t + 2];
    if (a < 1 || a > OPIindI.count || OPIindI.slot[a - 1] != 0 || !auxSlot(s)) continue;
    const int p = b >= 1 ? nthIndexOfSlot(s, b) : -1;
    if (p < 0) continue;
    TABsynN[kept] = OPIindI.index[a - 1];
    TABsynN[kept + 1] = static_cast<int16_t>(s);
    TABsynN[kept + 2] = OPIindI.index[p];
    kept += 3;
  }
  TABsynL = kept;
  return 0;
}

int USTautT() {
  if (TABaut[0] < 0 || TABaut[1] < 0) return 0;
  const int slot = TABaut[1];
  if (TABaut[0] >= OPIstr.count || slot < 0 || slot >= kSlots) return -1;
  const int p = TABaut[2] >= 1 ? nthIndexOfSlot(slot, TABaut[2]) : -1;
  if (p < 0) return -1;
  TABaut[2] = OPIindI.index[p];
  return 0;
}

int WYKON2m(int slot) {
  int rc;
  if (slot == 0) {
    // Mask 0 as stored, even where the list entry bars it.
    const int32_t kept = OPIorg.maskRec[0];
    OPIorg.maskRec[0] = MISTA1;
    rc = CZYTopin(0, 0);
    OPIorg.maskRec[0] = kept;
  } else {
    rc = CZYTopin(slot, 0);
  }
  if (rc != 0) return -1;
  for (int i = 0; i < MenNaz.count; ++i) {
    PendingElementName& r = MenNaz.rec[i];
    if (r.slot != slot) continue;
    const auto* f = reinterpret_cast<const unsigned char*>(r.field);
    const unsigned char sub = static_cast<unsigned char>(r.sub);
    int e = (sub == '.' || sub == '^') ? SZSTRP(f, 3) : SZSTRPQ(f, 3, &sub, 1);
    if (e < 0) {
      char shown[16];
      std::snprintf(shown, sizeof shown, "(%c%c%c/%c)", r.field[0], r.field[1], r.field[2], r.sub);
      EKRpri1(2353, shown);
      BLANa(1285, i + 1);
      e = -1;
    }
    const int32_t v = e + (sub == '^' ? 1 : 0);
    if (r.width == 1 && r.t16) *r.t16 = static_cast<int16_t>(v);
    else if (r.t32) *r.t32 = v;
  }
  return 0;
}

bool sameDatabase(int a, int b) {
  for (int f = 0; f < 3; ++f)
    if (id[a][f] != 0 && id[a][f] == id[b][f]) return true;
  return false;
}

int WYKON2d(int slot) {
  for (int k = 0; k < slot; ++k) {
    if (k == 1) continue;
    if (sameDatabase(k, slot)) {
      BLAN(90);
      return -1;
    }
  }
  return 0;
}

