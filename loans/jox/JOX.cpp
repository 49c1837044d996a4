#include "loans/jox/JOX.h"
#include "loans/jox/JOXOPE.h"

#include <fcntl.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXPRZ.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTART.h"
#include "loans/lib/JOXTST.h"
#include "loans/lib/JOXTXT.h"
#include "console/keys.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/VER.h"
#include "storage/btree.h"
#include "platform/dosfile.h"

namespace {

void arrow(int item, bool on) {
  if (item < 1 || item > 5) return;
  EKRdisCi((2 * item + 8) * 80 + 7, on ? 0x1A : ' ', EnoriZ);
}

// The administration notice.
void JOXadm() {
  CLREKR();
  loans::EKRpri1(1022, MZ("Wszystkie  działania  administratora"));
  loans::EKRpri1(1223, MZ("przeniesiono  do  programu  JOXADM"));
  loans::EKRpri1(2228, MZ(" Naciśnij jakiś klawisz "));
  loans::getzn("*", "*", 0);
}

// One key of the menu: the item to run, 0 to read the next key.
int WYKONcc() {
  // The date and a running clock while the operator thinks (not while keys
  // come from the queue or a script).
  if (keyboardNext() && loans::macro[0] == 0) loans::WypDat(2330);
  int k = loans::getzn("*", "*", 2);
  int cur = NRoper;
  switch (k) {
    case kKeyEnter: return cur;
    case 'H': return 1;
    case 'U': return 2;
    case 'D': return 3;
    case 'P': return 4;
    case 'C':
    case 'X': return 5;
    case 'A': return 10;
    case '/':
    case '?': return 13;
    case kKeyF1: return 1;
    case kKeyShiftF1: return 2;
    case kKeyF10:
    case kKeyCtrlF10: return 5;
    case kKeyAltK: return 6;
    case kKeyHome: cur = 1; break;
    case kKeyEnd: cur = 5; break;
    case kKeyUp: cur = cur <= 1 ? 5 : cur - 1; break;
    case kKeyDown: cur = cur >= 5 ? 1 : cur + 1; break;
    default: return 0;
  }
  arrow(NRoper, false);
  NRoper = cur;
  arrow(cur, true);
  return 0;
}

// The main menu: 0 the item is done, -1 leave the pair.
int WYKON3() {
  KURSOR(0);
  loans::MENU1();
  if (NRoper < 1 || NRoper > 5) {
    if (NRoper >= 0) NRoper = 1;
  }
  int item = 0;
  bool leave = false;
  if (NRoper < 0) {
    int v = -NRoper;
    item = v % 100;
    leave = v >= 100;
    NRoper = 1;
  }
  arrow(NRoper, true);
  for (;;) {
    while (item == 0) item = WYKONcc();
    const int bar = loans::wskmen0;
    switch (item) {
      case 1:
        if (!(bar & 1)) loans::HLPszu("jox", 0);
        break;
      case 2:
        if (!(bar & 2)) loans::HLPszu("jox", 1);
        break;
      case 3:  // the desk
        if (!(bar & 4)) {
          loans::WYKope();
          return leave ? -1 : 0;
        }
        break;
      case 4:  // browsing, export, reminders and statements
        if (!(bar & 8)) return loans::PRZegl() == -1 || leave ? -1 : 0;
        break;
      case 5: return -1;
      case 6: {
        char sym[12] = {};
        loans::EKRpri1(2200, MZ("Podaj symbol kolorów:"));
        GOTOXY2(0x1000 + 2222);
        loans::scanjw(sym, 8);
        CLREKRi(22);
        if (sym[0]) EKRust1(sym);
        NRoper = 1;
        return leave ? -1 : 0;
      }
      case 7:  // the receipt-printing loop, then the pair is left
        loans::DRUbazZ();
        return -1;
      case 10:
        if (!(bar & 16)) {
          JOXadm();
          NRoper = 1;
          return leave ? -1 : 0;
        }
        break;
      case 13:  // the code-page test
        loans::TestKod(0);
        return leave ? -1 : 0;
      default: break;
    }
    if (leave) return -1;
    item = 0;
  }
}

// The main menu once, an operation stopped by the loans file (left in the
// middle of a write, or a wait given up) ending in the menu again.
int WYKON3m() {
  try {
    return WYKON3();
  } catch (const loans::JOXprzerwa&) {
    NRoper = 1;
    return 0;
  }
}

// One database pair: 0 choose again, -1 the list choice ended.
int WYKON1() {
  const int chosen = loans::STAwyb();
  if (chosen <= 0) return chosen;
  if (loans::STApara(loans::Haslo::JOX) == 0) {
    // The desk's switches from the loan standards, for this pair.
    loans::USTstnd();
    // The receipt template of the entry, compiled once for the pair.
    loans::REWlad();
    while (WYKON3m() == 0) {
    }
  }
  loans::STAzam();
  return 0;
}

}  // namespace

int JOXmain(int argc, char** argv) {
  return loans::STAmain(
      argc, argv, "6JOX", "JOX",
      [] {
        loans::EKRpri1(300, "Poprawne wywolanie programu: JOX bazospis");
        GOTOXY2(0x1000 + 400);
      },
      [] { loans::DajBufory(); }, WYKON1);
}
