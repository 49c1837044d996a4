#include "loans/admin/JOXADM.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/admin/ADMekr.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTART.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/VER.h"

namespace {

// The help topics of JOXADM's own menus, in the loans help file it shares
// with JOX: the main menu's page is not the desk's ("jox"), the second
// administrator's menu's not the first one's ("adm").
constexpr const char* kHelpMainMenu = "adg";
constexpr const char* kHelpSecondMenu = "adr";

// The administrator's menu item and the second menu's item, each from 0
// whenever its menu is entered.
int NRopea = 0;
int NRopea1 = 0;
// The pair's loans password was set and not given right: the
// administrator's menus stay closed.
bool odmowa = false;

// The work buffers: the panels and the list's work area in the static
// area, the record buffer a block of 32000 bytes or the largest down to
// 17000 that can be had, else the static area's third part.
void buforyStale() {
  using namespace loans;
  PTRBS = BUFORY;
  PTRBX[0] = PTRB0 = BUFORY;
  PTRBX[1] = PTRB1 = BUFORY + 16000;
  // Each panel buffer of 16000 bytes in two halves that do not overlap.
  DLBUFk = DLBUFc = 8000;
  PTRBY[0] = PTRBX[0] + 8000;
  PTRBY[1] = PTRBX[1] + 8000;
  PTRB2 = BUFORY + 32000;
  DLBUF1 = 16000;
  for (int32_t n = 32000; n >= 17000; n -= 1000) {
    if (void* p = DajPam(static_cast<size_t>(n))) {
      PTRB2 = static_cast<char*>(p);
      DLBUF1 = n;
      break;
    }
  }
}

void strzalka(int row, bool on) {
  if (on) loans::StrzP(row, 7, 5);
  else loans::EKRpri1(row * 100 + 7, "     ");
}

// A menu's keys: Enter takes the current item, Home/End the first/last,
// Up/Down move wrapping over 0..last; the item taken, or -1 to read on.
int ruch(int k, int* cur, int first, int last, int rowOf0, int step, int base) {
  int c = *cur;
  switch (k) {
    case kKeyEnter: return c;
    case kKeyHome: c = first; break;
    case kKeyEnd: c = last; break;
    case kKeyUp: c = c <= first ? last : c - 1; break;
    case kKeyDown: c = c >= last ? first : c + 1; break;
    default: return -1;
  }
  strzalka(step * *cur + base, false);
  *cur = c;
  strzalka(step * c + base, true);
  (void)rowOf0;
  return -1;
}

}  // namespace

int ADMmorcc() {
  const int k = loans::getzn("*", "*", 2);
  switch (k) {
    // The menu lists F1 and Shift+F1 beside its help items.
    case 'H':
    case kKeyF1: return 0;
    case 'U':
    case kKeyShiftF1: return 1;
    case 'M': return 2;
    case 'Z': return 3;
    case 'P': return 4;
    case 'K': return 5;
    case 'C':
    case kKeyF10: return 6;
    case 'X':
    case kKeyCtrlF10: return 7;
    default: return ruch(k, &NRopea1, 0, 6, 7, 2, 7);
  }
}

int ADMmor() {
  NRopea1 = 0;
  for (;;) {
    KURSOR(0);
    loans::MENU2e();
    int item = -1;
    while (item < 0) {
      strzalka(2 * NRopea1 + 7, true);
      item = ADMmorcc();
      strzalka(2 * NRopea1 + 7, false);
      if (item >= 0 && item <= 6) NRopea1 = item;
      if (item == 0 || item == 1) {
        loans::HLPszu(kHelpSecondMenu, item);
        item = -1;
      }
    }
    switch (item) {
      case 2: loans::ADMmon(); break;
      case 3: loans::ZALbazZ(); break;  // the receipt queue created
      case 4: loans::USUbazZ(); break;  // the receipt queue emptied
      case 5: loans::ADMkom(); break;
      case 6: return 0;
      default: return -1;
    }
  }
}

int ADMorga(int k) {
  switch (k) {
    case 'H': return 0;
    case 'U': return 1;
    case 'P': return 2;
    case 'B': return 3;
    case 'T': return 4;
    case 'N': return 5;
    case 'G': return 6;
    case 'M': return 7;
    case 'C': return 8;
    case 'X': return 9;
    default: return -1;
  }
}

int ADMorgb(int k) {
  switch (k) {
    case kKeyF1: return 0;
    case kKeyShiftF1: return 1;
    case kKeyF10: return 8;
    case kKeyCtrlF10: return 9;
    default: return ruch(k, &NRopea, 0, 8, 5, 2, 5);
  }
}

int ADMorgcc() {
  const int k = loans::getzn("*", "*", 2);
  return k > 0 && k < 256 && k != kKeyEnter ? ADMorga(k) : ADMorgb(k);
}

int ADMorg() {
  NRopea = 0;
  for (;;) {
    KURSOR(0);
    loans::MENU2d();
    int item = -1;
    while (item < 0) {
      strzalka(2 * NRopea + 5, true);
      item = ADMorgcc();
      strzalka(2 * NRopea + 5, false);
      if (item >= 0 && item <= 8) NRopea = item;
      if (item == 0 || item == 1) {
        loans::HLPszu("adm", item);
        item = -1;
      }
    }
    switch (item) {
      case 2: loans::ADMspr(); break;
      case 3: loans::POPbla(); break;
      case 4: loans::ADMhis(); break;
      case 5: loans::ADMnum(); break;
      case 6: loans::ADMgru(); break;
      case 7:
        if (ADMmor() != 0) return -1;
        break;
      case 8: return 0;
      default: return -1;
    }
  }
}

namespace {

void rysujMenu() {
  KURSOR(0);
  loans::MENUn();
  // The title runs to column 59: an arrow of two cells and a blank before
  // the entry's name, which stands at column 63 as in JOX and LAX, never
  // touching it.
  loans::StrzP(1, 60, 2);
  loans::EKRpri1(163, NAZzew);
  Ramka(10, 15, 18, 60);
  loans::EKRpri1(816, MZ("wybierz operację, którą chcesz wykonywać"));
  loans::EKRpri3(1216, MZ("HELP operatora                          F1"), 0);
  loans::EKRpri3(1416, MZ("Działania dla Administratora ..."), 14);
  loans::EKRpri3(1616, MZ("KONIEC PRACY                            F10"), 5);
}

// One key of the main menu: the item taken, 0 to read on.
int WYKONcc() {
  if (keyboardNext() && loans::macro[0] == 0) loans::WypDat(2330);
  const int k = loans::getzn("*", "*", 2);
  switch (k) {
    case kKeyEnter: return NRoper;
    case 'H':
    case kKeyF1: return 1;
    case 'A': return 2;
    case 'C':
    case 'X':
    case kKeyF10:
    case kKeyCtrlF10: return 3;
    case kKeyAltK: return 4;
    default: break;
  }
  int cur = NRoper - 1;
  ruch(k, &cur, 0, 2, 12, 2, 12);
  NRoper = cur + 1;
  return 0;
}

// The main menu: 0 an item ran (drawn again), -1 leave the pair.
int WYKON3() {
  rysujMenu();
  if (NRoper < 1 || NRoper > 3) NRoper = 1;
  for (;;) {
    strzalka(2 * NRoper + 10, true);
    const int item = WYKONcc();
    strzalka(2 * NRoper + 10, false);
    switch (item) {
      case 1:
        NRoper = 1;
        loans::HLPszu(kHelpMainMenu, 0);
        break;
      case 2:
        NRoper = 2;
        // Without the right loans password the administrator's work is
        // not open to this operator.
        if (odmowa) loans::BLAN(740);
        else ADMorg();
        return 0;
      case 3: return -1;
      case 4: {
        char sym[12] = {};
        CLREKRi(20);
        CLREKRi(21);
        CLREKRi(22);
        CLREKRi(23);
        CLREKRi(24);
        loans::EKRpri1(2200, MZ("Podaj symbol kolorów:"));
        GOTOXY2(0x1000 + 2222);
        loans::scanjw(sym, 8);
        if (sym[0]) EKRust1(sym);
        NRoper = 1;
        return 0;
      }
      default: break;
    }
  }
}

// One database pair: 0 choose again, -1 the list choice ended.
int WYKON1() {
  const int chosen = loans::STAwyb();
  if (chosen <= 0) return chosen;
  if (loans::STApara(loans::Haslo::Zawsze, &odmowa) == 0) {
    while (WYKON3() == 0) {
    }
  } else {
    // A pair that does not open (its loans file damaged, a database
    // missing): nothing the administrator asked for ran, and the run
    // ends nonzero.
    loans::NIEwyk();
  }
  loans::STAzam();
  odmowa = false;
  return 0;
}

}  // namespace

int JOXADMmain(int argc, char** argv) {
  return loans::STAmain(
      argc, argv, "BJOXADM", "JOXADM", [] { loans::BLAD(MZ("Poprawne wywołanie programu: JOXADM bazospis")); },
      buforyStale, WYKON1);
}
