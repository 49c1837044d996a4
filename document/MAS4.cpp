// Stepping to the next or previous mask that fits the structure.  Alone in
// its file: a program without masks (GOZ) defines MAS4 itself, and this
// member is then never linked.
#include "document/MAS.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "storage/BAZAD.h"

namespace {

// The mask, its number and what the layout reads of it, kept while MAS4
// looks at other masks.
struct MaskState {
  MaskRecord mask;
  int nr;
  uint16_t flags;
  int kmin, kmax, pp, qq;
};
MaskState g_kept;

void keepMask() {
  std::memcpy(&g_kept.mask, &OPInaz, sizeof OPInaz);
  g_kept.nr = nrmas;
  g_kept.flags = wsknaz;
  g_kept.kmin = kmin;
  g_kept.kmax = kmax;
  g_kept.pp = WARpp;
  g_kept.qq = WARqq;
}

void restoreMask() {
  std::memcpy(&OPInaz, &g_kept.mask, sizeof OPInaz);
  nrmas = g_kept.nr;
  wsknaz = g_kept.flags;
  kmin = g_kept.kmin;
  kmax = g_kept.kmax;
  WARpp = g_kept.pp;
  WARqq = g_kept.qq;
}

}  // namespace

int MAS4(int step) {
  step = step < 0 ? -1 : 1;
  const int start = nrmas;
  bool kept = false;
  int m = start;
  for (int n = 0; n < kMasks; ++n) {
    m = ((m + step) % kMasks + kMasks) % kMasks;
    if (m == start) break;
    if (!MASjest(m)) continue;
    if (!kept) {
      keepMask();
      kept = true;
    }
    if (CZYTopin(0, m) == 0 && OPInaz.count == OPIstr.count) {
      MAS8();
      return 0;
    }
  }
  // No other mask fits the structure: the current one stays.
  if (kept) restoreMask();
  BUCZ();
  return 0;
}
