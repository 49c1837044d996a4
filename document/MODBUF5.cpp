// The document editor: copying from an index (F2, Ctrl+F2, Shift+F2).  The
// program's hooks browse the index (INDram, OPRBUFi, PIN) and leave their
// choice in NRDind; this module chooses the index, runs the browsing loop
// and merges what was chosen into the edited document by the copy mode,
// mapping the fields of an authority database by list option HW=.
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/COMPR2.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace {

constexpr int kModeField = 1;
constexpr int kModeSub = 2;
constexpr int kModeText = 4;

int listCount() { return OPIindI.count < 0 ? 0 : (OPIindI.count > kMaxIndexes ? kMaxIndexes : OPIindI.count); }

bool validPosition(int p) { return p >= 0 && p < listCount() && OPIindI.index[p] < kMaxIndexes; }

int keyLength(int p) { return validPosition(p) ? OPIind.e[OPIindI.index[p]].keyLen : 0; }

// The position in the ordered list of an element's index, or -1.
int indexOf(int e) {
  if (e < 0 || e >= OPIstr.count || OPIstr.el[e].index == 0) return -1;
  return DAJopiI(OPIstr.el[e].index);
}

// The list position of the n-th index (from 1) counted over the indexes
// offered in all databases in slot order, or -1.  A slot offers at most
// its llind count of the indexes the ordered list holds for it; a slot
// with no database offers none, whatever its llind says.
int runningIndex(int n) {
  for (int s = 0; s < 8; ++s) {
    int offered = 0;
    for (int p = 0; p < listCount(); ++p) {
      if (OPIindI.slot[p] != s || offered >= llind[s]) continue;
      ++offered;
      if (--n == 0) return p;
    }
  }
  return -1;
}

// List option E=: the index preset for the current field or element.
void presetIndex() {
  const int field = OPIdok.e[BUFip].element;
  const int element = OPIdok.e[BUFiq].element;
  for (int k = 0; k + 1 < TABinnL && k + 1 < 60; k += 2) {
    if (TABinnN[k] != field && TABinnN[k] != element) continue;
    const int n = TABinnN[k + 1];
    if (!(MENwskI & kMenIIndexAcrossDbs)) {
      nrind = n;
    } else if (const int p = runningIndex(n); p >= 0) {
      nrind = p;
    }
    return;
  }
}

// Ctrl+F2: the index of the element under the cursor, its field, or any
// element of the field.  False (after the bell) when none has one.
bool elementIndex() {
  const int field = OPIdok.e[BUFip].element;
  const int element = OPIdok.e[BUFiq].element;
  const int first = (MENwskI & kMenISwapIndexCopy) ? field : element;
  const int second = (MENwskI & kMenISwapIndexCopy) ? element : field;
  for (int e : {first, second}) {
    const int p = indexOf(e);
    if (p >= 0) {
      nrind = p;
      return true;
    }
  }
  for (int e = field; e < OPIstr.count && (e == field || CZYpole(e)); ++e) {
    const int p = indexOf(e);
    if (p >= 0) {
      nrind = p;
      return true;
    }
  }
  BUCZ();
  return false;
}

// The index window at the full screen and the document under it.
void fullWindow() {
  EKRind[0] = 0;
  EKRind[1] = 79;
  EKRind[2] = 0;
  EKRind[3] = 20;
  MODshow();
}

// Steps through the indexes after a browse ended with `r`; false when the
// browsing is over.
bool stepAfter(int r, int& dir) {
  const int n = listCount();
  fullWindow();
  switch (r) {
    case scanOf(kKeyF2):
    case scanOf(kKeyF3):
      dir = r == scanOf(kKeyF2) ? -1 : 1;
      return KLFUNM4y(r) == 0;
    case scanOf(kKeyShiftF2):
    case scanOf(kKeyShiftF3): {
      dir = r == scanOf(kKeyShiftF2) ? -1 : 1;
      const int m = TEKSTn(0);
      for (int k = 0; k <= m && k < 2 * n + 1; ++k)
        if (KLFUNM4y(dir < 0 ? scanOf(kKeyF2) : scanOf(kKeyF3)) != 0) return false;
      return true;
    }
    case scanOf(kKeyCtrlF2):
    case scanOf(kKeyCtrlF3): {
      // On to the next index named as the one browsed (the one started
      // from, when no other is).
      dir = r == scanOf(kKeyCtrlF2) ? -1 : 1;
      const int start = nrind;
      for (int k = 0; k < n; ++k) {
        if (KLFUNM4y(dir < 0 ? scanOf(kKeyF2) : scanOf(kKeyF3)) != 0) return false;
        if (KLFUNM4z(start) == 0) break;
      }
      return true;
    }
    default:
      dir = 1;
      return KLFUNM4y(scanOf(kKeyF3)) == 0;
  }
}

// The browsing loop of F2 and Ctrl+F2.
void browse() {
  int dir = 1;
  int empty = 0;
  for (;;) {
    INDram();
    WYPnind();
    const int r = OPRBUFi();
    if (r == scanOf(kKeyF10)) return;
    if (r == -1) {
      CLREKR1O(0, 80, 0, 20);
      if (++empty >= listCount()) {
        BLAN(645);
        return;
      }
      fullWindow();
      if (KLFUNM4y(dir < 0 ? 60 : 61) != 0) return;
      continue;
    }
    empty = 0;
    if (!stepAfter(r, dir)) return;
  }
}

// After browsing: the screen of the editor again.
void editorScreen() {
  fullWindow();
  if (nrdok != 0) DISPB0();
  KLFUNM8();
}

// What was chosen is taken, then the browser's position is forgotten.
int takeChoice() {
  const int r = KLFUNM4b();
  ogrind = 1;
  KLUust0();
  KLUnr = 0;
  return r;
}

// The copy box: the mode chosen (0-4), or -1 for Enter.
int askMode(int mode, bool text) {
  RAMAx(2307);
  char line[40];
  std::snprintf(line, sizeof line, "%s", MZ("#I DOPISAĆ "));
  std::strncat(line, TABkop[mode] + 1, sizeof line - std::strlen(line) - 1);
  EKRpri1(840 - RAMAodp1(line) / 2, line);
  const char* yes = MZ("tak - T#rnie - \"Enter\"");
  EKRpri1(940 - RAMAodp1(yes) / 2, yes);
  EKRpri1(1121, "(D - dokument,  P - pole,");
  EKRpri1(1221, text ? "X - tekst," : "");
  EKRpri1(1221 + (text ? 11 : 0), MZ(" Q - podpole,   1 - wartość)"));
  int chosen = -1;
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == kKeyEnter) break;
    if (k == 'T') {
      chosen = mode;
      break;
    }
    if (k == 'X' && !text) continue;
    for (int m = 0; m < 5; ++m)
      if (k == TABkop[m][0]) chosen = m;
    if (chosen >= 0) break;
  }
  EKRdisTi();
  return chosen;
}

// Element x of slot s mapped onto the current field f: its own field or
// one of its subfields.
bool inField(int x, int f) {
  if (x == f) return true;
  if (x <= f || x >= OPIstr.count || !CZYpole(x)) return false;
  const int next = DAJNPS(f);
  return next < 0 || x < next;
}

}  // namespace

int KLFUNM4(int current) {
  presetIndex();
  if (!current && !elementIndex()) return 0;
  if (!validPosition(nrind) || keyLength(nrind) == 0) {
    BLAN(200);
    return 0;
  }
  browse();
  editorScreen();
  return takeChoice();
}

int KLFUNM5() {
  const int rows = KRYTile();
  ogrind = 0;
  PIN();
  KRYTileU(rows);
  editorScreen();
  return takeChoice();
}

int KLFUNM4y(int key) {
  const int n = listCount();
  if (n <= 1) return 0;
  const int start = nrind;
  int p = start;
  for (int k = 0; k < n; ++k) {
    p = key == scanOf(kKeyF2) ? (p + n - 1) % n : (p + 1) % n;
    if (p == start) break;
    if (keyLength(p) != 0) {
      nrind = p;
      return 0;
    }
  }
  if (keyLength(start) != 0) {
    nrind = -1;
    return -1;
  }
  nrind = start;
  return 0;
}

int KLFUNM4z(int p) {
  if (!validPosition(p) || !validPosition(nrind)) return -1;
  const IndexEntry& a = OPIind.e[OPIindI.index[p]];
  const IndexEntry& b = OPIind.e[OPIindI.index[nrind]];
  if (a.nameLen != b.nameLen) return -1;
  return std::memcmp(a.name, b.name, a.nameLen) == 0 ? 0 : -1;
}

int KLFUNM4b() {
  if (NRDind == -1) {
    // A text taken from the index: typed up to its first zero byte.
    int32_t n = 0;
    while (n < kRobSize && rob[n] != 0) ++n;
    MODtype(rob, n);
    NRDind = 0;
    return 0;
  }
  if (NRDind <= 0 || !validPosition(nrind)) return 0;
  const int32_t number = NRDind;
  NRDind = 0;
  const int slot = OPIindI.slot[nrind] < kSlots ? OPIindI.slot[nrind] : 0;
  const bool text = wskdop4[slot] != 0;
  int mode = wskdop2 >= 0 && wskdop2 <= 4 ? wskdop2 : 0;
  const int preset = OPIindI1[nrind];
  if (preset >= 1 && preset <= 5 && !(preset == 5 && !text)) mode = preset - 1;
  const int before = wskdop2;
  if (!wskdop1) {
    mode = askMode(mode, text);
    if (mode < 0) return 0;
  }
  wskdop2 = mode;
  const int explain = CZYkodW;
  CZYkodW = 1;
  MODwsk1 = 1;
  MODindX(-1);
  const bool mapped = (mode == kModeField || mode == kModeSub) && OPIkhwL != 0;
  const int read = (mode == kModeText || mapped) ? CZYTbaz(slot, number) : CZYTbaz2(slot, number, 0);
  int r = 0;
  if (read == 0) {
    if (mapped) KLFUNM4c(slot);
    const int field = BUFip;
    r = BUFDPR0(1);
    BUFpe = 0;
    // A copy into an empty field: the empty field gives way.
    if (r == 0 && !(MENwskI2 & kMenI2NoFollowUp) && SKPOLE(field) == 0) MODgoto(field);
  }
  CZYkodW = explain;
  wskdop2 = before;
  KLFUNM8();
  return r < 0 ? -1 : 0;
}

int KLFUNM4e(int slot, int element, int field) {
  const int s = slot == 0 ? 2 : slot;
  bool rows = false;
  for (int k = 0; k + 3 < OPIkhwL && k + 3 < 1600; k += 4) {
    if (OPIkhwN[k] != s) continue;
    rows = true;
    const int first = OPIkhwN[k + 1], here = OPIkhwN[k + 2], count = OPIkhwN[k + 3];
    const bool hit = count == 0 ? element == first : element >= first && element < first + count;
    if (!hit) continue;
    const int x = count == 0 ? here : here + (element - first);
    return inField(x, field) ? x : -1;
  }
  if (rows && slot != 0) return -1;
  int x = element;
  if (slot >= 0 && slot < kSlots && wskzgo[slot] && OPN[slot] != nullptr && element >= 0 && element < kMaxElements)
    x = OPN[slot][element];
  return inField(x, field) ? x : -1;
}

int KLFUNM4c(int slot) {
  static ElementEntry kept[kDocEntryRoom];
  const int field = OPIdok.e[BUFip].element;
  const int bit = slot >= 0 && slot < 8 ? 1 << slot : 0;
  const int n = OPIdok1.h.count;
  // Entries outside the row mask decide whether those in it that follow
  // are taken; each kept entry takes its element here, and every run of
  // kept subfields gets the field's entry before it.
  int k = 0;
  bool take = false;
  bool open = false;
  for (int j = 0; j < n && k + 2 <= kDocMaxEntries; ++j) {
    const ElementEntry e = OPIdok1.e[j];
    const bool inMask = e.element >= 0 && e.element < OPIstr.count && (OPIstr.el[e.element].rowMask & bit);
    const int x = KLFUNM4e(slot, e.element, field);
    if (!inMask) take = x >= 0;
    if (x < 0 || !take) continue;
    if (x == field) {
      open = false;
      continue;
    }
    if (!open) {
      kept[k++] = ElementEntry{field, e.position};
      open = true;
    }
    kept[k++] = ElementEntry{x, e.position};
  }
  std::memcpy(OPIdok1.e, kept, sizeof(ElementEntry) * static_cast<size_t>(k));
  OPIdok1.h.count = static_cast<int16_t>(k);
  return 0;
}
