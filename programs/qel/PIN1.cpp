// QEL's operations on the entries of a browsed index: the hook OPRBUFi
// with its copy browse (from the editor) and criteria browse (from the
// main menu), and the copy mode stepped by F8.
#include <algorithm>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/PODGLAD.h"
#include "programs/qel/PIN.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace {

constexpr int kModeText = 4;       // the copy mode TEKST
constexpr int kPreviewTaken = -3;  // the document view ended with a text taken

int currentSlot() {
  if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return 0;
  const int s = OPIindI.slot[nrind];
  return s < kSlots ? s : 0;
}

// ---- the copy browse

// The copy mode against the index's database: another structure allows
// only the text copy, and the text copy needs the slot's K= element.
bool copyAllowed(int slot) {
  if (wskzgo[slot] > 1 && wskdop2 != kModeText) return false;
  return wskdop2 != kModeText || wskdop4[slot] != 0;
}

// Back to the browse after the document view was left.
void reopenWindow(const int16_t (&window)[7]) {
  KURSOR(0);
  CLREKR1O(17, 80, 4, 21);
  if (window[2] == 3) {
    INDram();
  } else {
    std::memcpy(EKRind, window, sizeof EKRind);
    CLREKR1O(0, 80, 0, 21);
    WYPnind();
  }
  std::memcpy(IND0.key, IND0.saved, sizeof IND0.key);
  IND0.reference = 0;
  KLUnr = 0;
  KLUwyp(0);
}

// Enter or F6: the documents of the highlighted key to choose from.  True
// when one (or a text of one) was taken.
bool chooseDocument() {
  const int slot = currentSlot();
  if (!copyAllowed(slot)) {
    BLAN(535);
    return false;
  }
  int16_t window[7];
  std::memcpy(window, EKRind, sizeof window);
  CzytKluE(3);
  MENU6e();
  const int r = OPRBi1ya(0);
  if (r == kPreviewTaken && NRDind == -1) return true;
  if (r == 0) {
    // A document of another structure cannot be merged: only its text.
    NRDind = wskzgo[slot] <= 1 ? IND0.reference : 0;
    return true;
  }
  reopenWindow(window);
  return false;
}

// ---- the criteria browse

// The line of the criteria set so far (row 21 from column 56, row 23 from
// column 61).
void criteriaLine() {
  CLREKR1O(56, 80, 21, 22);
  CLREKR1O(61, 80, 23, 24);
  if (KRYTile() > 0) {
    EKRpri1a(2156, MZ("ustawiono warunków: $$"), KRYTile());
    USTalt();
  }
}

// The criteria of the search: the highlighted entry when none is set.
// The rows are planned as the search engine walks them (a range walks a
// working copy of its lower bound), in the database they were taken from.
bool haveCriteria() {
  if (KRYTile() == 0) KLUsz(0);
  if (KRYTile() == 0) return false;
  const int slot = KRYTdb();
  const int32_t hits = zilu;
  MOVkry1();
  KRYTdbU(slot);
  zilu = hits;
  return true;
}

// Ins, Shift+F6: every document the criteria find joins the marked list.
void markFound() {
  if (currentSlot() != 0) {
    BLAN(620);
    return;
  }
  if (!haveCriteria()) return;
  EKRpri1(2300, "trwa zaznaczanie, #P");
  nrdok = 0;
  IND0.reference = 0;
  KIERsz = 1;
  while (SZUkry(1, 1) == 0) {
    if (DOPlis(1) != 0 || CZYkon() != 0) break;
    ++nrdok;
  }
  WYPnind();
  KRYTileU(0);
  KLUdop(1, 0);
}

// Alt+F6: the occurrence limits of the keys listed.
void askLimits() {
  CLREKRi(24);
  EKRpri1(2400, MZ("Wypisywać, gdy liczba wystąpień >= "));
  GOTOXY2(0x1000 | 2435);
  scanjwn(&INDmin);
  EKRpri1(2441, MZ("i <= (\"Enter\" - bez ograniczeń)"));
  GOTOXY2(0x1000 | 2473);
  scanjwn(&INDmax);
  KURSOR(0);
  CLREKRi(24);
  INDmin = std::max(INDmin, 0);
  INDmax = std::max(INDmax, 0);
}

// F6 or Enter with criteria: the documents they find, browsed.  The result
// of the browse, or -1 to go on.
int searchFound() {
  if (!haveCriteria()) return -1;
  nrdok = 0;
  IND0.reference = 0;
  if (czylicI != 1) CLREKR1();
  SZUkol();
  KRYTileU(0);
  return wskmen2 ? 68 : 0;
}

// Whether a special operation may change documents here.
bool specialAllowed() { return wskop1 != 'r' && !(wskop1 == 'c' && (wskop3 & 0x08)); }

}  // namespace

int OPRBUFi() {
  NRDind = 0;
  if (CZYss2) return OPRBUFi5();
  if (ogrind) return OPRBUFi2();
  return static_cast<int>(OPRBUFi1());
}

int OPRBUFi1a(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  const bool text = wskdop4[slot] != 0;
  if (wskzgo[slot] < 2) wskdop2 = (wskdop2 + 1) % (text ? 5 : 4);
  else if (text) wskdop2 = kModeText;
  return 0;
}

unsigned OPRBUFi1() {
  for (int type = 2;; type = 3) {
    const int r = INDdisp(type);
    switch (r) {
      case 64:
        if (chooseDocument()) return 68;
        break;
      case 66:
        OPRBUFi1a(currentSlot());
        MENU6a();
        break;
      case 90:
        wskdop1 = !wskdop1;
        MENU6a();
        break;
      case 91:
        wskdop5 = (wskdop5 + 1) % 3;
        MENU6a();
        break;
      case 60: case 61: case 68: case 85: case 86: case 95: case 96: case 113: case -1:
        return static_cast<unsigned>(r);
      default:
        break;
    }
  }
}

int OPRBUFi2() {
  int type = 2;
  for (;;) {
    criteriaLine();
    const int r = INDdisp(type);
    type = 3;
    switch (r) {
      case 60: case 61: case 85: case 86: case 95: case 96:
        if (OPIindI.count > 1) {
          OPRBUFi4(r);
          type = 2;
        }
        break;
      case 62:
        if (KRYTile() > 0) KRYTileU(KRYTile() - 1);
        break;
      case 63: KLUsz(0); break;
      case 88: KLUsz(1); break;
      case 67: KRYTileU(0); break;
      case 64:
        if (const int done = searchFound(); done >= 0) return done;
        break;
      case 89: markFound(); break;
      case 99:
        if (!specialAllowed()) break;
        if (currentSlot() != 0) {
          BLAN(620);
          break;
        }
        if (!haveCriteria()) break;
        INDpro();
        return 0;
      case 90: USTlic(1 - wsklic, czylicI); break;
      case 100: USTlic(wsklic, (czylicI + 1) % 3); break;
      case 109:
        askLimits();
        type = 2;
        break;
      case 110:
        wsklub = wsklub == 0 ? 1 : 0;
        USTalt();
        break;
      case 66:
        HLPmas = 1;
        HLPszu("kry", 0);
        HLPmas = 0;
        break;
      case 106: case 133:
        if (OPRBsyn(0) == 61) type = 2;
        break;
      case 135:
        if (OPRBsyn(1) == 61) type = 2;
        break;
      case 137:
        if (OPRBsyn(2) == 61) type = 2;
        break;
      case 139: case 395:
        if (OPRBsynV(r == 139 ? 0 : 256) == 61) type = 2;
        break;
      case 68: case -1: return 68;
      case 113: return 113;
      default: break;
    }
  }
}
