#include "loans/lib/JOXPRO.h"

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "storage/ascii.h"

namespace loans {

int CzyKom = 0, CzyTer = 1, CzyMen = 0, CzyLim = 0, CzyZwr = 0;

void USTstndW(int16_t word) {
  LewPra = (word & 0x01) ? 1 : 0;
  SygSlu = (word & 0x02) ? 0 : 1;
  CzyKom = (word & 0x04) ? 1 : 0;
  CzyTer = (word & 0x08) ? 0 : 1;
  CzyMen = (word & 0x10) ? 1 : 0;
  CzyZwr = (word & 0x20) ? 1 : 0;
  CzyLim = 0;
}

int USTstnd() {
  if (CZYTstdw(0) != 0) return -1;
  USTstndW(OPIstdD.setting2);
  return 0;
}

namespace {

bool smallToo() { return (NIEdru2 & 1024) != 0; }

// One key, letters upper-cased under option I '!'.
int key() {
  int k = getzn("*", "*", 0);
  if (smallToo()) k = asciiUpper(k);
  return k;
}

constexpr int kEnter = kKeyEnter;

}  // namespace

int CZYpotw(int pos, int type) {
  EKRscaTi();
  EKRpri1(pos, type == 0 ? MZ("TAK - duże TAK         NIE - inny znak")
                         : type == 1 ? MZ("TAK - duże T           NIE - inny znak")
                                     : MZ("TAK - duże T               NIE - Enter"));
  if (type == 3) EKRpri1(pos + 105, MZ("zwrot z komentarzem - duże K"));
  if (smallToo()) {
    EKRpri1(pos + 6, "    ");
    if (type == 3) EKRpri1(pos + 127, "    ");
  }
  int answer = -1;
  switch (type) {
    case 0:
      answer = key() == 'T' && key() == 'A' && key() == 'K' ? 0 : -1;
      break;
    case 1:
      answer = key() == 'T' ? 0 : -1;
      break;
    default:
      for (;;) {
        const int k = key();
        if (k == 'T') {
          answer = 0;
          break;
        }
        if (k == kEnter) {
          answer = -1;
          break;
        }
        if (type == 3 && k == 'K') {
          answer = 1;
          break;
        }
      }
      break;
  }
  EKRdisTi();
  return answer;
}

int CZYpotw1(int pos) {
  EKRscaTi();
  EKRpri1(pos, MZ(" Naciśnij jakiś klawisz "));
  getzn("*", "*", 0);
  EKRdisTi();
  return 0;
}

int CZYpotw2() {
  EKRscaTi();
  EKRpri1(1121, MZ("TAK - duże T               NIE - Enter"));
  EKRpri1(1230, MZ("potwierdzać - duże P"));
  if (smallToo()) {
    EKRpri1(1127, "    ");
    EKRpri1(1244, "    ");
  }
  int answer = 1;
  for (;;) {
    const int k = key();
    if (k == 'T') {
      answer = 0;
      break;
    }
    if (k == 'P') {
      answer = 2;
      break;
    }
    if (k == kEnter) break;
  }
  EKRdisTi();
  return answer;
}

}  // namespace loans
