// TEVA's list of marked authority documents: loaded or added from list
// files, an external list file read during the exchange, the whole
// authority database or a range; saved when the menu is left unsaved.
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/maint/teva/TEVA.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/ascii.h"

namespace {

// The file-name prompt: kind 2 reading (the file must exist), 3 writing
// (it must not).  0, or -1 when the name is empty.
int LIS1a(int row, int kind) {
  for (;;) {
    CLREKRj(row, row + 2);
    std::snprintf(ROZdom, sizeof ROZdom, "zaz");
    const int r = CZYTnaz1(row, kind, 0);
    if (r < 0) return -1;
    if (kind == 2 && r == 0) {
      BLAN(285);
      continue;
    }
    if (kind == 3 && r == 1) {
      BLAN(590);
      continue;
    }
    return 0;
  }
}

// Load (0), add (1) or keep open as the external list (2).  -1 abandoned.
int LIS2(int mode, int row) {
  if (LIS1a(row, 2) != 0) return -1;
  if (LISnrC(mode) != 0) return -1;
  if (mode == 0) LISwsk = 0;
  if (mode == 2) LISPOL = -2;
  return 0;
}

void hot(int pos, const char* text) { EKRpri1(pos, text); }

// The list screen: the action chosen, 0 to 6.
int LISco() {
  CLREKR();
  EKRpri1(18, MZ(" Działania na liście zaznaczonych dokumentów "));
  EKRpri1(400, MZ("Uwaga: lista dotyczy bazy podglądanej (KHW), a nie bazy głównej"));
  const bool none = LISPOL == 0;
  if (none) {
    hot(708, MZ("F3:  wczytaj listę"));
    hot(908, MZ("F5:  określ listę zewnętrzną"));
    hot(1108, MZ("F6:  zaznacz całą bazę"));
    hot(1308, MZ("F8:  zaznacz dokumenty od - do"));
  } else {
    if (LISPOL > 0) hot(708, MZ("F4:  doczytaj listę"));
    hot(1108, MZ("F7:  kasuj listę"));
    EKRpri1(2000, MZ("Jeśli dobrze zaznaczyłeś dokumenty - zakończ tę operację (wybierz \"koniec\"),"));
    EKRpri1(2104, MZ("następnie wykonaj operację \"Wymiana pól w dokumentach\"."));
    EKRpri1(2200, MZ("Jeśli źle zaznaczyłeś dokumenty - skasuj listę i zaznacz jeszcze raz."));
  }
  hot(1508, "F10: koniec");
  for (;;) {
    int k = getzn("*", "*", 0);
    k = asciiUpper(k);
    if (k == 'C' || k == kKeyF10 || k == kKeyCtrlF10 || k == kKeyAltF10 || k == kKeyReadError) return 6;
    if (none) {
      if (k == 'W' || k == kKeyF3) return 0;
      if (k == 'O' || k == kKeyF5) return 2;
      if (k == 'B' || k == kKeyF6) return 3;
      if (k == 'Z' || k == kKeyF8) return 4;
    } else {
      if (LISPOL > 0 && (k == 'D' || k == kKeyF4)) return 1;
      if (k == 'K' || k == kKeyF7) return 5;
    }
  }
}

}  // namespace

int LIS() {
  for (;;) {
    switch (LISco()) {
      case 0: LIS2(0, 21); break;
      case 1: LIS2(1, 21); break;
      case 2: LIS2(2, 21); break;
      case 3:
        LISTAp = 1;
        LISTAk = 99999999;
        LISPOL = -1;
        break;
      case 4: LISgru(); break;
      case 5: LISzewZw(); break;
      default: return 0;
    }
  }
}

int LIS1w(int row) {
  for (;;) {
    if (LIS1a(row, 3) != 0) return -1;
    if (LISnrP() == 0) break;
  }
  LISwsk = 0;
  return 0;
}

int LISzewZw() {
  if (LISPOL == -2 && FDlis >= 0) {
    plat::close_settled(FDlis);
    FDlis = -1;
  }
  LISPOL = 0;
  LISwsk = 0;
  return 0;
}

int WYKONend(int row) {
  if (qeld == 3) return 0;
  if ((LISPOL > 0 || LISPOL == -2) && LISwsk) {
    const int k = RAMAodp(MZ("Nie zapisałeś listy"), "#O", MZ("kasować - duże T     zapisać - \"Enter\""), 0);
    if (k == 'T') return 0;
    return LIS1w(row);
  }
  return 0;
}
