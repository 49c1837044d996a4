// The filling menu (F7 of the index menu) and the display order of the
// indexes (F8 and Shift+F8).
//
// The filling itself is the core's (DOPindw); this menu only chooses its
// mode, and holds the database lock for the run.  The display order is the
// last byte of each IndexTable entry: the core lists the indexes in use
// sorted on it, ties in entry order, so 0 puts an index first and 64 (an
// index defined with Shift+F3) last.  The order dialog numbers the entries
// 1 to count-1 in their present order first and moves numbers around.
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXind.h"
#include "programs/nux/NUXrun.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"

namespace {

// The filling under the database lock: no other program changes the
// documents or the index file while the keys are written.
int fill(int mode) {
  NUXlock lock;
  if (lock.take() != 0) return 0;
  return DOPindw(mode);
}

// Alt+F2: the capital letters T, A, K in this order confirm.
bool confirmRoots() {
  RAMAx(2307);
  EKRpri1(828, MZ("#I USUNĄĆ"));
  EKRpri1(926, MZ("TYLKO WIERZCHOŁEK INDEKSU?"));
  EKRpri1(1221, MZ("tak - duże TAK      nie - inny klawisz"));
  for (const char want : {'T', 'A', 'K'})
    if (getzn("*", "*", 0) != want) return false;
  return true;
}

}  // namespace

// ------------------------------------------------------------- the filling

int WYPind1() {
  CLREKR();
  INDmen();
  EKRpri2(614, MZ(" WYPEŁNIANIE INDEKSÓW, USUWANIE ZAWARTOŚCI INDEKSÓW "));
  WypTek0(816);
  EKRpri1(1016, "F1: help");
  EKRpri1(1116, MZ("F2: usuwanie zawartości indeksów"));
  EKRpri1(1216, MZ("F4: wypełnianie wybranych indeksów"));
  EKRpri1(1316, MZ("F5: wypełnianie kolejnych indeksów"));
  EKRpri1(1416, MZ("F6: wypełnianie kolejnych indeksów po przerwaniu"));
  EKRpri1(1516, MZ("F8: sprawdzenie wybranego indeksu"));
  EKRpri1(1716, "F10:koniec");
  return 0;
}

int WYPind2() {
  for (;;) {
    const int k = getzn("*", "*", 0);
    int rc = 0;
    switch (k) {
      case kKeyF1: HLPszu("ind", 0); break;
      case kKeyF2: rc = USUind(1); break;
      case kKeyF4: rc = fill(0); break;
      case kKeyF5: rc = fill(1); break;
      case kKeyF6: rc = fill(2); break;
      case kKeyAltF4: rc = fill(8); break;
      case kKeyAltF5: rc = fill(9); break;
      case kKeyAltF6: rc = fill(10); break;
      case kKeyAltF2:
        if (confirmRoots()) rc = USUind(2);
        break;
      case kKeyF8: rc = SPRind(); break;
      case kKeyF10: return 1;
      default: continue;
    }
    return rc != 0 ? 1 : 0;
  }
}

int WYPind0() {
  if (Ildok == 0) return 0;
  if (NUXotw1(1) != 0) return -1;
  const int indexes = OPIind.count;
  ZAMbaz(0);
  if (indexes <= 1) return 0;
  do {
    WYPind1();
  } while (WYPind2() == 0);
  return 0;
}

// -------------------------------------------------------- the display order

void SORmove(uint8_t* order, int count, int a, int b) {
  if (a == b) return;
  for (int k = 1; k < count; ++k) {
    const int c = order[k];
    if (b < a && c > b && c <= a) order[k] = static_cast<uint8_t>(c == a ? b + 1 : c + 1);
    else if (b > a && c >= a && c <= b) order[k] = static_cast<uint8_t>(c == a ? b : c - 1);
  }
}

int SORind0() {
  const int n = OPIind.count;
  for (int k = 1; k < n; ++k) OPIind.e[k].order = static_cast<uint8_t>(OPIind.e[k].order + 64);
  for (int r = 1; r < n; ++r) {
    int best = -1;
    for (int k = 1; k < n; ++k)
      if (OPIind.e[k].order >= 64 && (best < 0 || OPIind.e[k].order < OPIind.e[best].order)) best = k;
    if (best < 0) break;
    OPIind.e[best].order = static_cast<uint8_t>(r);
  }
  return 0;
}

int SORind2(int rank) {
  for (int k = 1; k < OPIind.count; ++k) {
    if (OPIind.e[k].order != rank) continue;
    char line[20];
    std::snprintf(line, sizeof line, "%2d.", rank);
    const int pos = (8 + (rank - 1) / 4) * 100 + ((rank - 1) % 4) * 20;
    EKRpri1(pos, line);
    char name[13];
    INDname(k, name);
    if (OPIind.e[k].keyLen == 0) std::memset(name, ' ', 12);
    EKRpri1(pos + 4, name);
  }
  return 0;
}

int SORind1() {
  CLREKRj(8, 20);
  for (int r = 1; r < OPIind.count; ++r) SORind2(r);
  return 0;
}

int SORind3() {
  CLREKRj(23, 25);
  EKRpri1(2300, MZ("Podaj nr indeksu    (\"Enter\" gdy koniec)"));
  GOTOXY2(2342);
  const int a = NUXczytN();
  if (a < 0) return -1;
  EKRpri1(2400, MZ("Ustawić za indeksem (\"Enter\" gdy rezygnować)"));
  GOTOXY2(2446);
  const int b = NUXczytN();
  const int n = OPIind.count;
  if (a == 0 || a >= n || b <= 0 || b >= n) return 0;
  uint8_t order[kMaxIndexes];
  for (int k = 0; k < n; ++k) order[k] = OPIind.e[k].order;
  SORmove(order, n, a, b);
  for (int k = 1; k < n; ++k) OPIind.e[k].order = order[k];
  return 0;
}

int SORind() {
  if (OPRindO1() != 0) return -1;
  CLREKR();
  INDmen5();
  EKRpri2(624, MZ(" USTALANIE KOLEJNOŚCI INDEKSÓW "));
  SORind0();
  KURSOR(1);
  do {
    SORind1();
  } while (SORind3() == 0);
  KURSOR(0);
  return OPRindX(1);
}

int SORindX() {
  if (OPRindO1() != 0) return -1;
  for (int k = 1; k < OPIind.count; ++k) OPIind.e[k].order = 0;
  return OPRindX(1);
}
