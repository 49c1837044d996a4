// A found document with its action menu, the views of its superior and of
// its subordinates, marking the subordinates, the view of a document with
// all its subordinates, and the print menu.
#include "retrieval/WYPDOK.h"

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

namespace {

int32_t superior() { return OPIdok1.h.superior; }
int32_t subordinates() { return OPIdok1.h.subordinates; }

// In access 'c' every view starts read-only.
void startView() {
  if (wskop1 == 'c') wskop2 = 'r';
}

// The question box; true for the answer T.
bool confirm(const char* what) { return RAMAodp("#I", what, "", 11) == 'T'; }

// The current document of slot 0 read and laid out again (after the
// program's hook changed it).
void showAgain() {
  if (CZYTbaz(0, nrdok) == 0) BUFDPR(0);
}

// F2: the previous mask when the current mode is 'r' (or access 'c' lets
// F2 step masks), else entering subordinate documents.
void enterOrMask(int* entered) {
  if (wskop2 == 'r' || (wskop1 == 'c' && (wskop3 & 1))) {
    MAS4(-1);
  } else if (confirm(MZ("wprowadzać dokumenty PODRZĘDNE"))) {
    *entered = WPR(nrdok);
  }
}

// One key of the action menu: true when the menu is shown again.
bool actionAgain(int key, int* entered) {
  switch (key) {
    case scan::F2: enterOrMask(entered); return false;
    case scan::F3:
      if (wskop2 == 'r' || (wskop1 == 'c' && (wskop3 & 2))) {
        MAS4(1);
        return false;
      }
      MOD();
      showAgain();
      return true;
    case scan::F7: return !(confirm(MZ("SKREŚLIĆ DOKUMENT")) && SKR() == 0);
    case scan::SF2: return true;
    case scan::SF3: MAS6(); return false;
    case scan::CF3: MAS(); return false;
    case scan::AF2: MAS4(-1); return false;
    case scan::AF3: MAS4(1); return false;
    case scan::SF6: WYPdokNP(superior() > 0 ? 1 : 2); return false;
    case scan::CF6: WYPdokNP(subordinates() > 0 ? 2 : 1); return false;
    case scan::AF6:
      if (subordinates() > 0) WYPdok4();
      return false;
    default: return false;
  }
}

// The number of hits to skip, asked on row 24 after the bell.
int skipCount() {
  const int n = TEKSTn(1);
  CLREKRi(24);
  return n;
}

// The keys both views serve and stay on: F3 modifies, Alt+F6 marks the
// subordinates.  true for one of them.
bool servedInView(int key) {
  if (key == scan::F3) {
    MOD();
    showAgain();
    return true;
  }
  if (key == scan::AF6) {
    if (subordinates() > 0) WYPdok4();
    return true;
  }
  return false;
}

// The superior of the current document and its menu.
void superiorView() {
  nrdok = superior();
  if (CZYTbaz0() != 0) return;
  BUFDPR(0);
  ktory = 0;
  zilu = 0;
  for (;;) {
    MENU3x(1);
    const int key = OPRbuf(1);
    if (servedInView(key)) continue;
    if (key == scan::SF6 || key == scan::CF6) {
      if (superior() <= 0) continue;
      WYPdokNP(1);  // one level higher, then this view ends
      return;
    }
    if (key != scan::SF2 && key != scan::AF8) return;
  }
}

// The menu of one subordinate: the key that moves on (F4, F5, F10 or
// another key that repeats the last step).
int subordinateMenu(int32_t shown) {
  for (;;) {
    MENU3x(2);
    const int key = OPRbuf(2);
    if (servedInView(key)) continue;
    if (key != scan::SF6 && key != scan::CF6) return key;
    // The subordinates of the one shown, then back to it.
    if (subordinates() <= 0) continue;
    WYPdokNP(2);
    nrdok = shown;
    showAgain();
  }
}

// The subordinates of the current document, one by one along the
// hierarchy index.
void subordinatesView() {
  const int32_t top = nrdok;
  zilu = subordinates();
  ktory = 1;
  int32_t key = top, ref = 0;
  if (DAJhie(0, &key, &ref, 'm') != 0) {
    BLAN(100);
    return;
  }
  char step = 'm';
  for (;;) {
    nrdok = ref;
    if (CZYTbaz0() != 0) return;
    BUFDPR(0);
    const int k = subordinateMenu(ref);
    if (k == scan::F10) return;
    if (k == scan::F5) step = 'm';
    if (k == scan::F4) step = 'r';
    int32_t s = top, next = ref;
    if (DAJhie(0, &s, &next, step) != 0) {
      // At either end the last one is shown again.
      BLAN(215);
      if (zilu == 0 && step == 'm') zilu = ktory;
      continue;
    }
    ktory += step == 'm' ? 1 : -1;
    ref = next;
  }
}

// A choice of the print menu: its key, text, whether it is offered, the
// print kind for the hand-off and the print method (-1 unchanged).
struct PrintChoice {
  const char* text;
  bool shown;
  int kind;
  int method;
};

}  // namespace

int WYPdok1(int* entered) {
  const int32_t saved = nrdok;
  *entered = 0;
  startView();
  int key;
  do {
    MENU3();
    key = OPRbuf(0);
  } while (actionAgain(key, entered));
  nrdok = saved;
  return wskmen2 ? scan::F10 : key;
}

int WYPdok(int* d, int* k) {
  int entered = 0;
  const int key = WYPdok1(&entered);
  switch (key) {
    case scan::F2:
      *d = 0;
      *k = 0;
      MODpod(entered);
      break;
    case scan::F3: case scan::SF3: case scan::SF6: case scan::CF3: case scan::CF6:
    case scan::AF2: case scan::AF3: case scan::AF6: case scan::AF8:
      *d = 0;
      *k = 0;
      break;
    case scan::F7:  // deleted: the next hit, also after showing the same again
      if (*d == 0) *d = 1;
      break;
    case scan::F5: *d = 1; *k = 0; break;
    case scan::F4: *d = -1; *k = 0; break;
    case scan::SF5: *d = 1; *k = skipCount(); break;
    case scan::SF4: *d = -1; *k = skipCount(); break;
    case scan::F9:
      *d = 0;
      *k = 0;
      WYPpodrz();
      break;
    default: break;
  }
  return key;
}

int WYPdokNP(int type) {
  const int32_t savedK = ktory, savedZ = zilu;
  startView();
  if (type == 1) superiorView();
  else subordinatesView();
  ktory = savedK;
  zilu = savedZ;
  return 0;
}

int WYPdok4() {
  MENU8x(2);
  CLREKRi(16);
  KONusu();
  EKRpri1(1600, "Dotychczas zaznaczono#J");
  EKRpri1(2400, "trwa zaznaczanie, #P");
  const int32_t top = nrdok;
  int32_t ref = 0, count = 0;
  bool ended = false;
  for (;;) {
    int32_t key = top;
    if (DAJhie(0, &key, &ref, 'm') != 0) {
      ended = true;
      break;
    }
    nrdok = ref;
    if (DAJlis() < 0) {
      if (DOPlis(0) != 0) break;  // a full list (message 790)
      ++count;
      EKRpri1(1628, "   (      )");
      EKRpri1a(1622, "$$$$$$", count);
      EKRpri1a(1632, "$$$$$$", ref);
    }
    if (KONczy() != 0) break;
  }
  nrdok = top;
  EKRpri1(2400, "#z#e");
  CLREKRi(16);
  if (ended) SZUdzw(785, count);
  return 0;
}

int WYPpodrz() {
  const int32_t saved = nrdok;
  MENU3po();
  DISPmasn();
  // The list-view buffer: the document, then its subordinates depth-first.
  CLRbuf();
  BUFmy = 0;
  OPIdok.h.count = 0;
  NrNaj = nrdok;
  if (CZYTbaz(0, nrdok) == 0 && LISdsp3() == 0) {
    while (WYPzbh() == 0) {
      if (CZYTbaz(0, nrdok) != 0) continue;
      if (LISdsp3() != 0) break;
    }
  }
  nrdok = saved;
  DISPdok(0);
  while (OPRbufK(3) != scan::F10) {
  }
  CZYTbaz(0, nrdok);
  return 0;
}

int MODpod(int32_t n) {
  if (n == 0) return 0;
  // The superior read and written again under the database's lock, as
  // every writer of a document writes: what another program wrote into it
  // meanwhile (a copy's identifier among it) is not put back.
  JOXzapis guard;
  if (guard.lock() != 0) {
    BLAN(35);
    return -1;
  }
  if (CZYTbaz(0, nrdok) != 0) {
    BLAN(25);
    return -1;
  }
  OPIdok1.h.subordinates += n;
  int rc = PISZbaz(0, nrdok);
  if (rc != 0) BLAN(35);
  showAgain();
  return rc == 0 ? 0 : -1;
}

namespace {
// The help topic of the print menu ("Jak drukować").
constexpr const char* kHelpPrintMenu = "drk";
}  // namespace

int KLFUNSdr() {
  const bool list = LISPOL != 0;
  const PrintChoice choices[7] = {
      {MZ(" 1. ten dokument w Wordzie"), DRUbatW[0] != 0, 0, 0},
      {MZ(" 2. ten dokument w PDF"), DRUbatP[0] != 0, 0, 1},
      {MZ(" 3. ten dokument jako kartę"), true, 2, -1},
      {MZ(" 4. listę w Wordzie"), list && DRUbatW[0] != 0, 1, 0},
      {MZ(" 5. listę w PDF"), list && DRUbatP[0] != 0, 1, 1},
      {MZ(" 6. listę jako kartę"), list, 3, -1},
      {MZ(" 7. listę jako bibliografię"), list, 5, -1},
  };
  RAMAx(2207);
  EKRpri1(624, MZ("Jak drukować"));
  for (int i = 0; i < 7; ++i)
    if (choices[i].shown) EKRpri1(700 + 100 * i + 24, choices[i].text);
  int k;
  for (;;) {
    GOTOXY2(650 | 0x1000);
    k = getzn("*", "*", 0);
    if (k == kKeyF1 || k == kKeyShiftF1) {
      // The menu's own help page (operator's or user's as HLPwsk says).
      HLPszu(kHelpPrintMenu, scanOf(k));
      continue;
    }
    // Other keys are passed over.
    if (k != kKeyEnter && (k < '1' || k > '7')) continue;
    if (k == kKeyEnter || choices[k - '1'].shown) break;
    BUCZ();
  }
  KURSOR(0);
  EKRdisTi();
  if (k == kKeyEnter) return 0;
  const PrintChoice& c = choices[k - '1'];
  NrMARC = 0;
  const int method = DRUjak[0];
  if (c.method >= 0) DRUjak[0] = c.method;
  PRIdok(c.kind);
  DRUjak[0] = method;
  return 0;
}
