// The desk's transaction states.  Each first sends its panel back to the
// document state 7; those that need a document on both sides do nothing
// unless the other panel shows one (state 7 too).  The checks (JOXSPR.h)
// run in their order, the store operation writes (JOXIND.h), and the status
// letters of the panels and the reader marks follow.
//
// A copy's loan is read from the loans file before a lend, never taken
// from a panel's image; the store then adds the copy's lw entry under the
// books database's lock, where a second desk lending the same copy is
// refused, so one copy is never lent twice.
#include "loans/jox/JOXTRA.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/jox/JOXOPE.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMON.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSPR.h"
#include "loans/lib/JOXTXT.h"
#include "platform/number.h"
#include "platform/process.h"

namespace loans {

namespace {

// The state of a group run.
int g_groupKind = 0;       // 0 none, 24 return, 25 prolongation
int g_groupDays = 0;       // the prolongation's day count
int g_keepZwr = 0;         // the return confirmation switch before the run
int g_groupItem = -1;      // the item a prolongation run stands on

bool lentStatus(char s) { return s == 'W' || s == 'P'; }

// A refused step: its message, and the desk goes on.
int odmowa(int code) {
  WYKblad(code);
  return 0;
}

int g_skip = 0;  // items a confirmed group return passed over

void groupEnd();

// The indexes a transaction reads, judged before it reads them
// (JOXspojnyPrzed): -1 refused, said.  A group run refused so ends there,
// its queued keys dropped: they would be taken as the desk's own keys.
int spojnyPrzed(const char* syms) {
  if (JOXspojnyPrzed(syms) == 0) return 0;
  if (g_groupKind != 0) groupEnd();
  return -1;
}

bool otherShown() { return NRop[1 - EKRllpp] == 7 && nrdok[1 - EKRllpp] > 0 && nrdok[EKRllpp] > 0; }

void redraw() {
  DISPllpp(0);
  DISPllpp(1);
}

char status(int d) {
  const PanelItems& it = OPIsygD[d];
  if (it.selected < 0 || it.selected >= it.count) return 0;
  return it.item[it.selected].status;
}

int32_t todayDay() {
  int32_t t = 0;
  std::memcpy(&t, Daty + 8, sizeof t);
  return t;
}

// The help topics of the lend-period question and of the prolongation's
// number of days: their own pages, offered by the desk's bar ("F1 HELP").
constexpr const char* kHelpPeriod = "okr";
constexpr const char* kHelpProlong = "prl";

// A key of the lend-period question, its help pages on F1 and Shift+F1.
int periodKey() { return HLPkey(kHelpPeriod); }

}  // namespace

int WSKbaz[3] = {0, 0, 0};

int WYKope25d(int pos, int* value, const char* topic) {
  for (;;) {
    char t[8] = {};
    EKRpri1(pos, "   ");
    GOTOXY2(0x1000 + pos);
    const int n = topic ? scanjwH(t, 3, topic, true) : scanjw(t, 3);
    if (n == 0) return -1;
    if (n == 1 && t[0] == '*') return 1;
    int32_t v = 0;
    size_t used = 0;
    const bool ok = plat::number_digits(std::string_view(t, static_cast<size_t>(n)), INT32_MAX, &v, &used) ==
                        plat::kNumberRead &&
                    used == static_cast<size_t>(n);
    if (ok) {
      *value = v;
      return 0;
    }
    WYKblad(5);
  }
}

int WYKop10b(const int16_t* row, int16_t* period) {
  int n = 0;
  while (n < 4 && row[n] > 0) ++n;
  EKRpri1(1127, MZ("Wybierz odpowiednią wartość"));
  EKRpri1(1227, "(Esc lub F10  - rezygnacja)");
  int pick = 0;
  auto draw = [&] {
    for (int i = 0; i <= n; ++i) {
      char t[8];
      if (i < n) std::snprintf(t, sizeof t, "%4d", row[i]);
      else std::snprintf(t, sizeof t, "%s", "INNE");
      if (i == pick) EKRpri2(922 + 7 * i, t);
      else EKRpri1(922 + 7 * i, t);
    }
  };
  int rc = -1;
  for (bool done = false; !done;) {
    draw();
    const int k = periodKey();
    switch (k) {
      case kKeyLeft:
      case kKeyCtrlLeft: pick = pick == 0 ? n : pick - 1; break;
      case kKeyRight:
      case kKeyCtrlRight: pick = pick == n ? 0 : pick + 1; break;
      case kKeyHome:
      case kKeyCtrlHome: pick = 0; break;
      case kKeyEnd:
      case kKeyCtrlEnd: pick = n; break;
      case kKeyEnter:
        if (pick < n) {
          *period = row[pick];
          rc = 0;
        } else {
          rc = 1;
        }
        done = true;
        break;
      case kKeyEsc:
      case kKeyF10: done = true; break;
      default: break;
    }
  }
  CLREKR1O(20, 60, 9, 12);
  return rc;
}

int WYKop10c(int16_t* period) {
  EKRpri1(1126, MZ("   (\"Enter\" - rezygnacja)   "));
  int v = 0;
  const int r = WYKope25d(938, &v, kHelpPeriod);
  if (r == 1) *period = kOpenEnded;
  if (r == 0) *period = static_cast<int16_t>(v);
  return r < 0 ? -1 : 0;
}

int WYKop10a(int16_t* period) {
  const int16_t* row = OPIstdD.rows[StatuW >= 0 && StatuW < 100 ? StatuW : 0];
  if (CzyTer == 0 && row[0] > 0) {
    *period = row[0];
    return 0;
  }
  RAMA(44, 12);
  EKRpri1(728, MZ("Na jak długo wypożyczamy"));
  EKRpri1(824, MZ("(liczba dni lub * - bezterminowo)"));
  // With proposed periods the category's periods and "INNE" to choose
  // from; "INNE", or no period in the category, asks for the number.
  int rc = CzyTer == 1 && row[0] > 0 ? WYKop10b(row, period) : 1;
  if (rc == 1) rc = WYKop10c(period);
  EKRdisTi();
  return rc;
}

int WYKop10e(uint8_t* comment) {
  RAMA(44, 12);
  DAJkom(comment);
  EKRdisTi();
  return 0;
}

// The loan date typed by hand: 0 with *day, -1 cancelled.
int WYKop10d(int32_t* day) {
  RAMA(46, 10);
  EKRpri1(822, MZ("Podaj datę wypożyczenia (rrrr.mm.dd)"));
  if (opcje.DATjox == 1) EKRpri1(1123, MZ("\"*\" - dziś,   \"Enter\" - rezygnacja"));
  else EKRpri1(1129, MZ("\"Enter\" lub \"*\" - dziś"));
  int rc = -1;
  for (;;) {
    char t[12] = {};
    EKRpri1(936, "          ");
    GOTOXY2(0x1000 + 936);
    const int n = scanjw(t, 10);
    if ((n == 1 && t[0] == '*') || (n == 0 && opcje.DATjox == 2)) {
      *day = 0;
      rc = 0;
      break;
    }
    if (n == 0) break;
    if (DatTyp(t, n) == 0) {
      int32_t d = 0;
      std::memcpy(&d, Daty + 8, sizeof d);
      const int keep = USTdat();
      if (keep == 0 && d <= todayDay()) {
        *day = d;
        rc = 0;
        break;
      }
    }
    WYKblad(21);
  }
  EKRdisTi();
  USTdat();
  return rc;
}

namespace {

// Selects the reader's item of the copy (the loan just made), so that the
// two panels show the same loan.
void selectLoan(const uint8_t* copy) {
  PanelItems& r = OPIsygD[1];
  for (int i = 0; i < r.count; ++i) {
    uint8_t book[kIdLen];
    if (BudKlr(i, book) == 0 && std::memcmp(book, copy, kIdLen) == 0) {
      r.selected = static_cast<int16_t>(i);
      DISPllpp(1);
      return;
    }
  }
}

// The reader marks after a lend or an on-site use.
void marksAfterLend() {
  if (opcje.NazZaz1) WPIdoZAZ(2, nrdok[1], "");
  if (opcje.NIEdru3 & kOpt3MarkEveryLend) WPIdoZAZ(4, nrdok[1], "");
  if ((opcje.REJbr >= 0 || (opcje.NIEdru2 & kOpt2MarkAfterLend)) && INFmon1() != 0) WPIdoZAZ(1, nrdok[1], "");
}

// After a return or a prolongation: kind 1 when the card is not current
// under option I letters XZ.
void marksAfterReturn() {
  if (opcje.REJbr >= 0 && (opcje.NIEdru1 & kOpt1MarkAfterReturn) && INFmon1() != 0) WPIdoZAZ(1, nrdok[1], "");
}

}  // namespace

// The overdue line, the fine and the reminders sent (WYKop11d): the fine's
// text (seven characters, "  ???  " when it does not fit) into fine; true
// when a fine was computed.  No fine for perDay 0.
bool WYKop11d(int32_t d, uint16_t perDay, const LoanBlock& b, char fine[8]) {
  bool computed = false;
  if (d > 0) {
    const int at = perDay > 0 ? 521 : 529;
    if (d <= 999) {
      EKRpri1(at, MZ(" Przetrzymano     dni "));
      prild0(3, at + 14, d);
    } else {
      // Four or five digits do not fit the three places before "dni": the
      // line is written with the number in it, ending before " Kara:".
      char line[32];
      std::snprintf(line, sizeof line, " Przetrzymano %d dni ", static_cast<int>(d));
      EKRpri1(at, line);
    }
    if (perDay > 0) {
      EKRpri1(545, " Kara:        ");
      KARtekst(d, perDay, fine);
      EKRpri1(551, fine);
      computed = true;
    }
  }
  if (b.reminders > 0) {
    EKRpri1(1418, MZ("wysłano monitów:   ,  ost. monit:           "));
    prild0(2, 1435, b.reminders);
    int32_t last = b.day + b.latest;
    std::memcpy(Daty + 8, &last, sizeof last);
    DISPdat1(1452);
    USTdat();
  }
  return computed;
}

// The confirmation point of a group run: 0 go on, -1 skip this item.
int WYKope25c() {
  if (!(opcje.NIEdru1 & kPotwierdz)) return 0;
  const int shift = opcje.POTWopu;
  EKRscaTi();
  for (int r = 10 + shift; r <= 12 + shift; ++r) DISPon(r, 26, 55);
  EKRpri2((11 + shift) * 100 + 26, MZ("  WYKONAĆ? [T/N, Enter = N]  "));
  const int k = getzn("TtNn\n", "", 2);
  EKRdisTi();
  if (k == 'T') return 0;
  if (g_groupKind == 24) ++g_skip;
  return -1;
}

namespace {

// The selected copy on the books panel and the reader shown.
bool pair(uint8_t* copy) { return BudKll(-1, copy) == 0; }

}  // namespace

// ---------------------------------------------------------------- lend

int WYKope10() {
  USTop(7);
  if (!otherShown()) return 0;
  // Not judged against a loans file that is not whole: a copy missing from
  // an emptied lw would seem free.
  if (JOXspojnyPrzed(kJoxWyp) != 0) return 0;
  const int keep = EKRllpp;
  if (USTsts('w') != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy)) return 0;
  // The copy's loan as the loans file holds it now.
  if (lentStatus(status(0)) || SPRwyp(copy) == 0) return odmowa(4);
  if (BADsta2(0) != 0) return 0;
  const int shownReserved = status(0) == 'R';
  if (BADsta1() != 0) return 0;
  if (KLUbuWR(0, -1) != 0) return 0;
  LoanBlock b;
  b.mark = 'W';
  b.day = 0;
  if (opcje.DATjox && WYKop10d(&b.day) != 0) return 0;
  if (USTdat() != 0) return 0;
  if (b.day == 0) b.day = todayDay();
  int16_t period = 0;
  if (WYKop10a(&period) != 0) return 0;
  b.period = period;
  uint8_t comment[33];
  WYKop10e(comment);
  std::memcpy(b.comment, comment, 32);
  ZERlimo(b);
  // The images again (the checks read other entries meanwhile).
  if (KLUbuWR(0, -1) != 0) return 0;
  ustBlokWL(b);
  if (SPRwpi(shownReserved) != 0) return 0;
  EKRllpp = keep;
  WPIsta(0, 'W', 0);
  redraw();
  selectLoan(copy);
  marksAfterLend();
  if (opcje.REWjox[0]) {
    REWokr = period;
    std::memcpy(REWkom, comment, 32);
    REWkom[32] = 0;
    USTop(22);
  }
  return 0;
}

// ---------------------------------------------------------------- return

int WYKop11b() {
  if (BudKlp(1, -1, -1) != 0) return 0;
  uint8_t book[kIdLen];
  std::memcpy(book, PTRsygRP, kIdLen);
  if (SKRindR(1) != 0) return 0;
  DISPllpp(1);
  uint8_t copy[kIdLen];
  if (nrdok[0] > 0 && status(0) == 'R' && pair(copy) && std::memcmp(copy, book, kIdLen) == 0) {
    WPIsta(0, LICrez(book) > 0 ? 'R' : ' ', 0);
    DISPllpp(0);
  }
  return 0;
}

int WYKop11c(const LoanBlock& b, int32_t d, uint16_t perDay, char fine[8], bool* computed) {
  RAMA(46, 12);
  *computed = WYKop11d(d, perDay, b, fine);
  char shown[33];
  for (int k = 0; k < 32; ++k) shown[k] = b.comment[k] ? static_cast<char>(b.comment[k]) : ' ';
  shown[32] = 0;
  EKRpri1(724, shown);
  int answer = 0;
  if (CzyZwr) {
    CZYpotw1(1028);
  } else {
    EKRpri1(931, "Czy na pewno ZWROT");
    answer = CZYpotw(1121, 3);
  }
  EKRdisTi();
  return answer;
}

int WYKop11a() {
  if (status(0) == 0) return 0;
  if (!lentStatus(status(0))) return odmowa(6);
  if (CZYsyg() != 0) return odmowa(7);
  if (PRZYop1(2) != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy)) return 0;
  const LoanBlock b = blokWP();
  if (USTdat() != 0) return 0;
  const int32_t d = DniPrzetrz(b.day, b.period, todayDay());
  const uint16_t perDay = KARdzien(StatuW);
  bool commentShown = false;
  for (int k = 0; k < 32; ++k) commentShown = commentShown || (b.comment[k] != ' ' && b.comment[k] != 0);
  commentShown = commentShown && (opcje.NIEdru1 & kOpt1ConfirmCommented);
  const bool fined = perDay > 0 && d > 0;
  char fine[8] = "       ";
  bool computed = false;
  int answer = 0;
  if (!CzyZwr || b.reminders > 0 || fined || commentShown) {
    answer = WYKop11c(b, d, perDay, fine, &computed);
    if (answer < 0) {
      // A group return goes on with the next loan, as after N at the
      // confirmation point: this one would be asked again without end.
      if (g_groupKind == 24) ++g_skip;
      return 0;
    }
  }
  if (WYKope25c() != 0) return 0;
  // The images of this loan again: the pw entry read by PRZYop1 holds it.
  if (PRZYop1(2) != 0) return 0;
  if (SKRindW() != 0) return 0;
  if ((opcje.NIEdru2 & kOpt2LogFine) && computed) {
    WPIdoLOG(KARslowo(fine), 0);
  }
  const bool reserved = LICrez(copy) > 0;
  WPIsta(0, reserved ? 'R' : ' ', 0);
  redraw();
  if (reserved) {
    ++WSKbaz[2];
    RAMA(46, 12);
    EKRpri1(827, MZ("Dokument jest przez kogoś"));
    EKRpri1(1033, "ZAREZERWOWANY");
    CZYpotw1(1339);
    EKRdisTi();
  }
  if (answer == 1) WPIdoKOM();
  marksAfterReturn();
  return 0;
}

int WYKope11() {
  USTop(7);
  const int panel = EKRllpp;
  if (USTsts('z') != 0) return 0;
  // A reservation on the readers panel is cancelled.
  if (panel == 1 && status(1) == 'R') return spojnyPrzed(kJoxAnul) != 0 ? 0 : WYKop11b();
  if (!otherShown()) return 0;
  if (spojnyPrzed(kJoxWyp) != 0) return 0;
  return WYKop11a();
}

// ---------------------------------------------------------------- prolongation

int WYKop12a() {
  if (status(0) == 0) return -1;
  if (!lentStatus(status(0))) return WYKblad(6);
  if (CZYsyg() != 0) return WYKblad(7);
  if (PRZYop1(2) != 0) return -1;
  return 0;
}

int WYKop12a1() {
  ++WSKbaz[2];
  if (opcje.NIEdru1 & kGroupPro) return 0;
  RAMA(52, 16);
  EKRpri1(627, MZ("Dokument jest przez kogoś"));
  EKRpri1(833, "ZAREZERWOWANY");
  EKRpri1(1233, MZ("PROLONGOWAĆ ?"));
  const int a = CZYpotw(1421, 2);
  EKRdisTi();
  return a == 0 ? 0 : -1;
}

int WYKope25b(int* days) {
  EKRpri1(724, MZ("O ile dni (od dziś) przedłużamy"));
  EKRpri1(1220, MZ("(* - bezterminowo, \"Enter\" - rezygnacja)"));
  return WYKope25d(837, days, kHelpProlong);
}

int WYKop12b(int32_t today, const LoanBlock& b, int16_t* period) {
  for (;;) {
    int n = 0;
    const int r = WYKope25b(&n);
    if (r < 0) return -1;
    if (r == 1) {
      *period = kOpenEnded;
      break;
    }
    // Computed in 32 bits: a period that would reach the open-ended mark
    // or leave 16 bits is refused, never stored wrapped.
    if (OKRprz(today, b.day, n, period) == 0) break;
    WYKblad(5);
    if (opcje.NIEdru1 & kGroupPro) return -1;
  }
  CLREKR1O(20, 66, 7, 12);
  return 0;
}

int WYKop12c(int kind, int16_t period) {
  LoanBlock b = blokWP();
  if (kind == 0) {
    ZERlimo(b);
    b.period = period;
  }
  ustBlokWP(b);
  MOVstrWL();
  INDmodW(kind == 0 ? kSlowoPrz : "Komentarz");
  if (kind == 0) {
    WPIsta(0, 'W', 0);
    const int keep = EKRllpp;
    EKRllpp = 1;
    WPIsta(1, 'W', 0);
    EKRllpp = keep;
  }
  redraw();
  return 0;
}

int WYKope12(int kind) {
  USTop(7);
  if (!otherShown()) return 0;
  // The loan's indexes and the copy's reservations (CZYrez asks whether
  // the prolongation must be confirmed): an emptied lr would pass a
  // reserved copy unasked.
  if (spojnyPrzed(JOXopc.visitOnRes ? kJoxPrzL : kJoxPrz) != 0) return 0;
  if (WYKop12a() != 0) return 0;
  if (USTsts('m') != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy)) return 0;
  if (PRZYop1(2) != 0) return 0;
  LoanBlock b = blokWP();
  uint8_t pw[sizeof OPIindWP];
  std::memcpy(pw, OPIindWP, sizeof pw);
  // The copy into the lw image, whose reservation CZYrez looks for (the
  // rewrite builds lw again from pw).
  std::memcpy(PTRsygWL, copy, kIdLen);
  if (CZYrez() == 0 && WYKop12a1() != 0) return 0;
  std::memcpy(OPIindWP, pw, sizeof pw);
  if (USTdat() != 0) return 0;
  const int32_t today = todayDay();
  RAMA(46, 12);
  // The overdue line and the reminders as a return shows them; no fine.
  char fine[8];
  WYKop11d(DniPrzetrz(b.day, b.period, today), 0, b, fine);
  int16_t period = b.period;
  if (kind == 0 && WYKop12b(today, b, &period) != 0) {
    EKRdisTi();
    return 0;
  }
  MODkom(b.comment);
  EKRdisTi();
  if (WYKope25c() != 0) return 0;
  WYKop12c(kind, period);
  marksAfterReturn();
  return 0;
}

// ---------------------------------------------------------------- reminder

int WYKope13() {
  USTop(7);
  if (!otherShown()) return 0;
  if (JOXspojnyPrzed(kJoxMod) != 0) return 0;
  if (status(0) == 0) return 0;
  if (status(0) != 'P') return odmowa(14);
  if (CZYsyg() != 0) return odmowa(7);
  if (PRZYop1(3) != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy) || SPRwyp(copy) != 0) return 0;
  MOVstrWP();
  if (MONwypi(1, 1, 0) != 0) return 0;
  BLAN(260);
  if (!(opcje.NIEdru3 & kOpt3NoEditMonity)) plat::view_text("monity.txt");
  if (opcje.NAZmon[0]) redraw();
  return 0;
}

// ---------------------------------------------------------------- reservation

int WYKop16a(const uint8_t* copy) {
  const PanelItems& r = OPIsygD[1];
  for (int i = 0; i < r.count; ++i) {
    uint8_t book[kIdLen];
    if (BudKlr(i, book) == 0 && std::memcmp(book, copy, kIdLen) == 0) return WYKblad(16);
  }
  return 0;
}

int WYKop16b(int place) {
  if (opcje.REWjox[1] <= 0 || place <= opcje.REWjox[1]) return 0;
  RAMA(44, 12);
  EKRpri1(830, MZ("Jesteś $$$ w kolejce"));
  prild0(3, 837, place);
  EKRpri1(1034, MZ("REZERWOWAĆ ?"));
  const int a = CZYpotw(1221, 1);
  EKRdisTi();
  return a == 0 ? 0 : -1;
}

int WYKope16() {
  USTop(7);
  if (!otherShown()) return 0;
  if (JOXspojnyPrzed(JOXopc.visitOnRes ? kJoxRezL : kJoxRez) != 0) return 0;
  const char s = status(0);
  if (s == 0) return 0;
  if (!(opcje.NIEdru2 & kOpt2ReserveFree) && s == ' ') return 0;
  if (USTsts('r') != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy)) return 0;
  if (WYKop16a(copy) != 0) return 0;
  if (WYKop16b(LICrez(copy) + 1) != 0) return 0;
  if (KLUbuWR(1, -1) != 0) return 0;
  if (USTdat() != 0) return 0;
  MovDat86(reinterpret_cast<const char*>(Daty), reinterpret_cast<char*>(PTRdreRL));
  char t[12];
  BTIM(t);
  const char hhmmss[6] = {t[0], t[1], t[3], t[4], t[6], t[7]};
  std::memcpy(PTRcreRL, hhmmss, 6);
  RAMA(44, 12);
  EKRpri1(735, "REZERWACJA");
  DAJkom(PTRkomRL);
  EKRdisTi();
  if (WPIindR() != 0) return 0;
  if (s == ' ') WPIsta(0, 'R', 0);
  redraw();
  return 0;
}

// ---------------------------------------------------------------- receipt

int WYKope22() {
  USTop(7);
  if (!otherShown()) return 0;
  if (!REWjest()) {
    // A template named by the entry that gives no receipt (line width 0,
    // or it could not be compiled): said, not passed over.
    if (opcje.REWbuf[0]) BLAN(495);  // "Nie można wpisać rewersu"
    return 0;
  }
  if ((opcje.NIEdru1 & kOpt1NoReceiptLent) && lentStatus(status(0))) {
    BLAN(725);
    return 0;
  }
  if (KLUbuWR(0, -1) != 0) return 0;
  MOVstrWP();
  REWwyk();
  redraw();
  REWokr = -1;
  return 0;
}

// ---------------------------------------------------------------- on-site use

int WYKope26() {
  USTop(7);
  if (!otherShown()) return 0;
  if (JOXspojnyPrzed(kJoxMiej) != 0) return 0;
  uint8_t copy[kIdLen];
  if (!pair(copy)) return 0;
  if (lentStatus(status(0)) || SPRwyp(copy) == 0) return odmowa(4);
  if (KLUbuWR(0, -1) != 0) return 0;
  if (USTdat() != 0) return 0;
  LoanBlock b;
  b.mark = 'W';
  b.day = todayDay();
  b.period = 0;
  std::memset(b.comment, ' ', 32);
  ustBlokWL(b);
  if (WPIindW2() != 0) return 0;
  BLAD(MZ("wykonano wypożyczenie i zwrot"));
  WPIdoKOM();
  marksAfterLend();
  return 0;
}

// ---------------------------------------------------------------- group runs

namespace {

// Fills the key queue with the sequence of one item of the run.
void queueItem(int kind) {
  MACzer();
  if (kind == 24) {
    for (int k : {int{'*'}, int{kKeyTab}, int{'Z'}, int{'T'}, int{'?'}, int{' '}, int{'#'}}) MACdod(k);
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", g_groupDays % 1000);
    MACdod('*');
    MACdod(kKeyTab);
    MACdod(kKeyF6);
    for (int i = 0; i < 3; ++i) MACdod(digits[i]);
    MACdod(kKeyEnter);
    MACdod(kKeyEnter);
    MACdod('?');
    MACdod('^');
  }
}

void groupEnd() {
  opcje.NIEdru1 &= ~(kPotwierdz | kGroupPro);
  MACzer();
  CzyZwr = g_keepZwr;
  g_groupKind = 0;
  g_groupDays = 0;
  g_groupItem = -1;
  if (opcje.NIEdru3 & kOpt3GroupComment) WPIdoKOM();
  if (WSKbaz[2] > 0) BLAN(720);
  USTop(6);
}

// The item a run goes on with (its first loan for a return, the loan after
// the last one for a prolongation): -1 when the run is over.
int nextItem(int kind) {
  const PanelItems& r = OPIsygD[1];
  const int i = kind == 24 ? g_skip : g_groupItem + 1;
  if (i < 0 || i >= r.count) return -1;
  if (r.item[i].status == 'R' || r.item[i].status == ' ') return -1;
  return i;
}

}  // namespace

int WYKope25a(int kind) {
  USTop(7);
  if (EKRllpp != 1 || !(opcje.NIEdru1 & kOpt1GroupOffered)) return 0;
  PanelItems& r = OPIsygD[1];
  if (g_groupKind != kind) {
    // The first call: the test on the selected item, then the question.
    // (Testing the item after it for a prolongation would refuse a reader
    // with a single loan; the run starts from the first loan anyway.)
    const int test = r.selected < 0 ? 0 : r.selected;
    if (test < 0 || test >= r.count || r.item[test].status == 'R') return 0;
    RAMA(46, 12);
    EKRpri1(928, kind == 24 ? "  ZWROT   WSZYSTKIEGO?  " : "PROLONGATA  WSZYSTKIEGO?");
    const int a = CZYpotw2();
    EKRdisTi();
    if (a != 0 && a != 2) return 0;
    if (a == 2) opcje.NIEdru1 |= kPotwierdz;
    WSKbaz[2] = 0;
    g_skip = 0;
    if (kind == 25) {
      RAMA(46, 12);
      int n = 0;
      const int d = WYKope25b(&n);
      EKRdisTi();
      if (d != 0) {
        opcje.NIEdru1 &= ~kPotwierdz;
        return 0;
      }
      g_groupDays = n;
      opcje.NIEdru1 |= kGroupPro;
      g_groupItem = -1;
    } else {
      g_keepZwr = CzyZwr;
      CzyZwr = 0;
    }
    g_groupKind = kind;
  }
  const int i = nextItem(kind);
  if (i < 0) {
    groupEnd();
    return 0;
  }
  r.selected = static_cast<int16_t>(i);
  g_groupItem = i;
  queueItem(kind);
  return 0;
}

int WYKope24() { return WYKope25a(24); }
int WYKope25() { return WYKope25a(25); }

}  // namespace loans
