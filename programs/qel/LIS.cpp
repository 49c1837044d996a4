// QEL's list menu: the menu table and its keys, list files, ranges, the
// hand-off files, printing and the one-text display (see LIS.h).
#include "programs/qel/LIS.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/GRUMOD2.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "platform/dosfile.h"
#include "programs/qel/OPR.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SOR.h"
#include "retrieval/USTKRY.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

// Set by runCode before each LISdsp: nonzero makes LISdsp3 put a row "Dok.: n" in front of every
// document.
int LISdspW = 0;

// ------------------------------------------------------------ the table

const MenuEntry TABoper[kMenuEntries] = {
    {'J', ' ', 0x0004, '3', 14},  {'W', ' ', 0x0008, '2', 0},   {'Z', ' ', 0x0010, '1', 3},
    {'D', ' ', 0x0020, '3', 1},   {'Z', ' ', 0x0040, '5', 13},  {'Z', ' ', 0x0080, '3', 2},
    {'K', ' ', 0x0100, '4', 3},   {'S', ' ', 0x0200, '3', 7},   {'P', ' ', 0x0400, '4', 4},
    {'G', ' ', 0x0800, '6', 15},  {'X', ' ', 0x0800, '6', 21},  {'L', ' ', 0x1000, '4', 5},
    {'T', ' ', 0x2000, '0', 6},   {'F', ' ', 0x1000, '4', 16},  {'O', ' ', 0x0010, '1', 19},
    {'R', ' ', 0x4000, '0', 20},  {'V', ' ', 0x0008, '2', 22},  {'C', ' ', 0, '0', -1},
    {'U', 'S', 0, '0', 8},        {'M', 'O', 0, '0', 9},        {'M', 'T', 0, '1', 17},
    {'R', 'Z', 0, '0', 10},       {'I', 'S', 0, '0', 11},       {'N', 'U', 0, '0', 12},
    {'N', 'X', 0, '0', 23},       {'N', 'R', 0, '0', 29},       {'N', 'A', 0, '0', 18},
    {'A', ' ', 0x1000, '4', 24},  {'Y', ' ', 0x1000, '4', 25},  {'B', ' ', 0x0010, '1', 26},
    {'U', 'K', 0, '1', 27},       {'U', 'J', 0, '1', 28},
};
// Runs parallel to TABoper by index: LIScot shows line e only when LISco2v(e) lets entry e be
// chosen, and a null text marks an entry that works but has no row. LIScot also treats indexes 1,
// 2, 3 and 11 specially, so moving a line means changing both tables and those tests.
const MenuLine TABlis[kMenuShownEntries] = {
    {0, {0, 1, 1}, MZ("F2:  szukaj w całej bazie lub na liście")},
    {0, {0, 1, 1}, MZ("F3:  wczytaj listę (kasuj poprzednią)")},
    {-2, {0, 1, 1}, MZ("F4:  zaznacz grupę dok. (b: cała baza, o lub q: lista zewn. - zob.help)")},
    {0, {0, 1, 1}, MZ("F4:  doczytaj listę")},
    {0, {0, 1, 1}, MZ("F4:  zamień zaznaczanie grupowe na indywidualne")},
    {0, {0, 1, 1}, MZ("F5:  zapisz listę")},
    {0, {0, 1, 1}, MZ("F6:  kasuj listę")},
    {0, {0, 1, 1}, MZ("F7:  sortuj")},
    {0, {0, 1, 1}, MZ("F8:  przeglądaj wg listy")},
    {0, {0, 8, 9}, MZ("Shift + F8:  przeglądaj jak jeden dokument (x: z numerem dokumentu)")},
    {0, {0, 0, 0}, nullptr},
    {0, {0, 1, 1}, MZ("F9:  drukuj wg listy (Ctrl+F9 - MARC, Shift+F9 - do zbioru,")},
    {0, {0, 6, 7}, MZ("Alt + F9:  zmień parametry wydruku")},
    {0, {0, 0, 0}, nullptr},
    {0, {0, 0, 0}, nullptr},
    {0, {4, 4, 4}, MZ("    rozwiń menu dla listy")},
    {0, {0, 0, 0}, nullptr},
    {0, {0, 1, 2}, MZ("F10: koniec")},
};

namespace {

constexpr int kEntries = kMenuEntries;
constexpr int kShownEntries = kMenuShownEntries;

// Whether the list's special actions (two-letter entries) may change the
// documents: the database is opened for writing.
bool writable() { return wskop1 == 'w' || (wskop1 == 'c' && !(wskop3 & 0x08)); }

// LISPOL carries the state tested here: above 0 it is the number of entries in LISTA, 0 means no
// list, -1 the range LISTAp to LISTAk, and -2 an external list read through FDlis. So '6' admits a
// list or a range but not an external list.
bool conditionHolds(char cond) {
  switch (cond) {
    case '0': return true;
    case '1': return LISPOL == 0;
    case '2': return LISPOL >= 0;
    case '3': return LISPOL > 0;
    case '4': return LISPOL != 0;
    case '5': return LISPOL == -1;
    case '6': return LISPOL != 0 && LISPOL != -2;
    default: return false;
  }
}

// A user's help for the list: a page "lis" among the database's own pages.
bool userHelpExists() {
  // Bit 0x0002 of wskmen1 turns the user's help off, the same bit LISco2 tests before it opens the
  // page.
  if (wskmen1 & 0x0002) return false;
  // The search starts at HLPnrs, where the database's own pages begin, so that a "lis" page of the
  // program itself is not taken for the user's.
  for (int p = HLPnrs; p < HELP.count && p < kHelpPages; ++p)
    if (std::memcmp(HELP.page[p].key, "lis", 3) == 0) return true;
  return false;
}

// --------------------------------------------------------------- actions

void runCode(int code) {
  switch (code) {
    case 0: LIS2(0, 21); break;
    case 1: LIS2(1, 21); break;
    case 2: LIS1(21, 0); break;
    // Two table entries share this code: Z, offered only without a list, starts a group selection,
    // and K, offered only with one, drops the list.
    case 3:
      if (LISPOL != 0) {
        LISwsk = 0;
        LISzewZ(1);
      } else {
        LISgru();
      }
      break;
    case 4: SZl(); break;
    case 5: case 16: case 24: case 27: case 28: LISdru(code); break;
    case 6: LISpar(); break;
    case 7: LISsor(); break;
    // The codes are shifted to the action numbers of LISpro: 8, 9, 10, 17 and 18 become 1, 2, 3,
    // 10 and 11, while 11 and 12 below become 8 and 9. Codes 23 and 29 are passed unchanged.
    case 8: case 9: case 10: case 17: case 18: LISpro(code - 7); break;
    case 11: case 12: LISpro(code - 3); break;
    case 13: LISind(); break;
    case 14: SZk(1); break;
    case 15: case 21:
      LISdspW = code == 21;
      LISdsp();
      break;
    // LISPOL becomes -2 only after the external list was accepted; from then on LISzewZ is what
    // closes FDlis.
    case 19:
      if (LIS2(2, 21) == 0) LISPOL = -2;
      break;
    // Assigning the whole mask clears every other bit, so entries hidden by wskmen1 come back,
    // while 0x4000 hides R itself.
    case 20: wskmen1 = 0x4000; break;
    case 22: LISisbn(); break;
    case 23: case 29: LISpro(code); break;
    // Labels go straight to LISdru2, without the script check and the mask question of LISdru, and
    // only when KODkreQ is above 0.
    case 25:
      if (KODkreQ > 0) LISdru2(25);
      break;
    case 26:
      // The whole database is a range with an upper bound meant to lie beyond the last document;
      // the loops over a range stop when CZYTbaz returns a negative value.
      LISTAp = 1;
      LISTAk = 99999999;
      LISPOL = -1;
      break;
    default: break;
  }
}

}  // namespace

// ----------------------------------------------------------------- menu

int LIS() {
  // Each pass draws the menu anew through LISco and runs one action; the loop ends on code -1
  // (entry C) or once an action has left wskmen2 set.
  while (!wskmen2) {
    KURSOR(0);
    FDwy = -1;
    const int code = LISco();
    if (code == -1) break;
    if (code > 29) continue;
    runCode(code);
  }
  // With flag 0 a counted list (LISPOL above 0) survives leaving the menu; a range or an external
  // list is dropped.
  LISzewZ(0);
  return 0;
}

// Returns the code of the chosen entry. A key that chooses nothing, or only opens help, gives -2
// from LISco2 and the next key is read without drawing the menu again.
int LISco() {
  LIScot();
  for (;;) {
    int k = getzn("*", "*", 2);
    // Negative values are function keys. Only here does 'X' mean an unassigned key; a typed X must
    // still reach LISco2, where it is the display with document numbers.
    if (k < 0) {
      k = LISco1(-k);
      if (k == 'X') continue;
    }
    if (k == 'O') OczyQ = 0;
    // Q is entry O with one more question: OczyQ makes LIS2 ask for an index after the external
    // list is opened.
    if (k == 'Q') {
      OczyQ = 1;
      k = 'O';
    }
    const int code = LISco2(k);
    if (code != -2) return code;
  }
}

// Turns a function key into the letter of the same action, so that both go through the one table.
// Some keys depend on the list: 62 (F4) gives D, append, when LISPOL is above 0 and otherwise Z,
// which LISco2 resolves to group selection or, for a range, to LISind.
int LISco1(int scan) {
  switch (scan) {
    case 59: return HLPwsk == 1 ? 'E' : 'H';
    case 84: return HLPwsk == 1 ? 'H' : 'E';
    case 60: return 'J';
    case 61: return 'W';
    case 62: return LISPOL > 0 ? 'D' : 'Z';
    case 63: return LISPOL > 0 ? 'Z' : 'X';
    case 64: return 'K';
    case 65: return 'S';
    case 66: return 'P';
    case 67: return 'L';
    case 68: case 103: return 'C';
    case 87: return LISPOL == 0 ? 'O' : 'X';
    case 91: return 'G';
    case 92: return 'F';
    case 102: return 'A';
    case 112: return 'T';
    default: return 'X';
  }
}

int LISco2v(int entry) {
  if (entry < 0 || entry >= kEntries) return 0;
  const MenuEntry& m = TABoper[entry];
  // A bit shared by mask and wskmen1 disables the entry whatever the state of the list.
  return !(m.mask & wskmen1) && conditionHolds(m.cond) ? 1 : 0;
}

// Finds the code for a letter, or -2 when there is nothing to run. The first entry in table order
// that is allowed wins: Z with LISPOL at 5 fails conditions '1' and '5' and ends at '3', code 2,
// saving the list.
int LISco2(int letter) {
  const bool special = LISPOL != 0 && writable();
  if (letter == 'H' || letter == 'E') {
    if (!(wskmen1 & (letter == 'H' ? 0x0001 : 0x0002))) HLPszu("lis", letter == 'H' ? 0 : 1);
    return -2;
  }
  if (letter == '?' && special) {
    HLPszu("lid", 0);
    return -2;
  }
  // Both characters stand for V with additional options; CzyPytV1 tells the two forms apart, so a
  // plain V must reset it.
  if (letter == '.' || letter == '>') {
    CzyPytV1 = 1;
    letter = 'V';
  } else if (letter == 'V') {
    CzyPytV1 = 0;
  }
  int second = -1;
  for (int e = 0; e < kEntries; ++e) {
    const MenuEntry& m = TABoper[e];
    if (m.letter != letter) continue;
    if (m.second == ' ') {
      if (LISco2v(e)) return m.code;
      continue;
    }
    // For two-letter entries cond is not read as in conditionHolds: '1' marks those (MT, UK, UJ)
    // that stay available when the database is not open for writing. All of them need a list.
    if (LISPOL == 0 || !(special || m.cond == '1')) continue;
    // The second key is read once and compared with each further entry of the same letter: after U
    // it is tried against S, then K, then J.
    if (second < 0) second = getzn("*", "*", 2);
    if (second == m.second) return m.code;
  }
  return -2;
}

// Prints the help line and returns the next free row, which is the same row when neither help is
// available. HLPwsk 1 swaps F1 and Shift+F1, in step with codes 59 and 84 in LISco1.
int LIScot1(int row) {
  const bool operatorHelp = !(wskmen1 & 0x0001);
  const bool userHelp = userHelpExists();
  const char* text;
  if (operatorHelp && userHelp) {
    text = HLPwsk == 1 ? MZ("F1:  help użytkownika (Shift + F1: help operatora)")
                       : MZ("F1:  help operatora (Shift + F1: help użytkownika)");
  } else if (userHelp) {
    text = HLPwsk == 1 ? MZ("F1:  help użytkownika") : MZ("Shift + F1:  help użytkownika");
  } else if (operatorHelp) {
    text = HLPwsk == 1 ? "Shift + F1:  help" : "F1:  help";
  } else {
    return row;
  }
  EKRpri1(row * 100 + 8, text);
  return row + 1;
}

int LIScot() {
  CLREKR();
  EKRpri(0, 18, MZ(" Działania na liście #O "), EreviZ, 0);
  const int w = EKRpri1(100, "Uwaga: ");
  EKRpri1(100 + w, MZ(" lista zawiera numery dokumentów, a nie same dokumenty"));
  int row = LIScot1(3);
  for (int e = 0; e < kShownEntries; ++e) {
    const MenuLine& l = TABlis[e];
    if (!l.text || !LISco2v(e) || TABoper[e].second == '?') continue;
    // Screen positions are row * 100 + column: the line with column -2 printed in row 6 starts at
    // 606, two places left of the others.
    const int at = row * 100 + 8 + l.column;
    int end = at + EKRpriN3(at, l.text, l.hot[0], l.hot[1], l.hot[2]);
    if (e == 2) end += EKRpri1(end, " q");
    if (e == 11 && KODkreQ > 0) end += EKRpri1(end, " etykiety,");
    ++row;
    // The hint is longer than the rest of the row: it takes a row of its own.
    if ((e == 1 && LISPOL == 0) || (e == 3 && LISPOL > 0))
      EKRpri1(row++ * 100 + 12, MZ(" (v: zaznacz wg wart. w indeksie, >: opcje dodatkowe)"));
    // Continues the parenthesis opened in the text of entry 11, which these words close.
    if (e == 11) {
      int p = row * 100 + 13;
      p += EKRpri1(p, "uk:");
      p += EKRpri1(p, " drukuj karty katalogowe");
      p += EKRpri1(p, ", uj:");
      EKRpri1(p, " drukuj bibliografie)");
      ++row;
    }
  }
  int last = row - 1;  // the menu's last row
  if (LISPOL != 0 && writable()) {
    const int w2 = EKRpri(row, 8, MZ(" Działania specjalne "), EreviZ, 0);
    EKRpri1(row * 100 + 8 + w2 + 1, MZ("(?: help dla działań specjalnych)"));
    DispSpec((row + 2) * 100 + 8);
    last = row + 1;
    // TABspec ends at an entry beginning with 'q'; entries beginning with '-' are counted as
    // taking no row. DispSpec starts at row + 2, hence the start value row + 1.
    for (int i = 0; TABspec[i][0] != 'q'; ++i)
      if (TABspec[i][0] != '-') ++last;
  }
  // What the group operation just ended did, on a row of its own: the
  // message row, or, when the menu reaches down to it, the blank row
  // between the notice and the menu.
  if (const std::string done = LISwynik(); !done.empty()) {
    const int at = last < 24 ? 24 : 2;
    CLREKR1O(0, 80, at, at + 1);
    EKRpri1(at * 100, done.c_str());
  }
  return 0;
}

// ----------------------------------------------------------- list state

int LISzewZ(int flag) {
  // Only state -2 closes FDlis, so LISPOL must still be -2 when this is called to release the
  // file.
  if (LISPOL == -2 && FDlis >= 0) {
    plat::close_settled(FDlis);
    FDlis = -1;
  }
  // A nonzero flag drops a counted list as well; without it only the negative states are cleared.
  if (flag || LISPOL < 0) LISPOL = 0;
  return 0;
}

// Turns the range into a list of single documents: LISPOL is set to 0 and each document that
// CZYTbaz reads is offered to DOPlis.
int LISind() {
  const int32_t from = LISTAp, to = LISTAk;
  const int saved = nrdok;
  LISPOL = 0;
  EKRpri1(2200, "zaznaczany dokument:");
  for (int32_t d = from; d <= to && d > 0; ++d) {
    if (CZYkon() != 0) break;
    nrdok = d;
    const int r = CZYTbaz(0, d);
    if (r < 0) break;  // beyond the document file
    // A positive result means there is no document to take under this number; the gap is skipped
    // and the range goes on.
    if (r != 0) continue;
    EKRpri1a(2221, "$$$$$$", d);
    if (DOPlis(0) != 0) break;
  }
  nrdok = saved;
  LISwsk = 0;
  if (LISPOL == 0) BLAN(580);
  return 0;
}

// ---------------------------------------------------- saving, hand-off

std::string LISqeld(const std::string& list) {
  // A length outside NAZbaz counts as no name. For the name "abc" and the list ".\tmp.zaz" the
  // result is "abc##.\tmp.zaz#", and without a list "abc##".
  const int n = NAZbazDL > 0 && NAZbazDL <= static_cast<int>(sizeof NAZbaz) ? NAZbazDL : 0;
  std::string s(NAZbaz, static_cast<size_t>(n));
  s += "##";
  if (!list.empty()) s += list + "#";
  return s;
}

namespace {

// ".\qeld.par" written anew (removed first: the print-out program must
// never read a parameter file left from an earlier hand-off).
void writeQeld(const std::string& list) {
  plat::remove(".\\qeld.par");
  const int h = plat::open(".\\qeld.par", O_CREAT | O_WRONLY | O_TRUNC, 0664);
  if (h < 0) {
    // The hand-off not made: a failed write of the run.
    BLAwewyN(400);
    return;
  }
  const std::string s = LISqeld(list);
  // A short write counts as a failure too, and the file is closed in either case before the
  // results are judged.
  const bool ok = plat::write(h, s.data(), static_cast<uint32_t>(s.size())) == static_cast<int32_t>(s.size());
  const bool closed = plat::close(h) == 0;
  if (!ok || !closed) {
    // Not whole: the print-out program must not read it.
    const int err = errno;
    plat::remove(".\\qeld.par");
    errno = err;
    BLAwewyN(400);
  }
}

}  // namespace

// Type 0 asks for a name until LISnrP succeeds or the user gives up, type 1 uses the fixed file
// .\tmp.zaz, and type 2 saves nothing and hands over the database name alone. The parameter file
// is written only when qeld is above 0.
int LIS1(int row, int type) {
  std::string list;
  if (type == 0) {
    for (;;) {
      if (LIS1a(row, 3, 3) != 0) return -1;
      if (LISnrP() == 0) break;
    }
    list = ROBtmp;
  } else if (type == 1) {
    plat::remove("tmp.zaz");
    std::snprintf(ROBtmp, sizeof ROBtmp, ".\\tmp.zaz");
    LISnrP();
    list = ".\\tmp.zaz";
  }
  LISwsk = 0;
  if (qeld > 0) writeQeld(type == 2 ? std::string() : list);
  return 0;
}

// Asks for a file name until it suits: with bit 1 of flags the file must be new, without it the
// file must exist. Bit 2 offers "zaz" through ROZdom. Returns 0 when accepted and -1 when the user
// gives up.
int LIS1a(int row, int kind, int flags) {
  const bool mustBeNew = flags & 1;
  char kept[sizeof ROZdom];
  std::memcpy(kept, ROZdom, sizeof ROZdom);
  for (;;) {
    CLREKRj(row, row + 2);
    CLREKR2();
    std::snprintf(ROZdom, sizeof ROZdom, "%s", (flags & 2) ? "zaz" : "");
    const int r = CZYTnaz1(row, kind, 0);
    // ROZdom is shared, so it is restored right after the question, before any of the exits below.
    std::memcpy(ROZdom, kept, sizeof ROZdom);
    if (r < 0) return -1;
    if (r == 2) continue;
    if (mustBeNew ? r == 0 : r == 1) return 0;
    BLAN(mustBeNew ? 590 : 285);
  }
}

// Accepts only an index number within OPIindI whose slot is 0; otherwise message 235 is shown.
bool LISindM(int p) {
  if (p >= 0 && p < OPIindI.count && OPIindI.slot[p] == 0) return true;
  BLAN(235);
  return false;
}

// Reads a list file: type 0 replaces the list, type 1 appends to it, type 2 opens it as an
// external list, for which the caller sets LISPOL to -2 on success.
int LIS2(int type, int row) {
  if (LIS1a(row, 2, 2) != 0) return -1;
  if (LISnrC(type) != 0) return -1;
  if (type == 2 && OczyQ) {
    const int p = USTkry5b(row + 2);
    if (p < 0 || !LISindM(p)) {
      // The external list is already open here but LISPOL does not say so yet; LISzewZ closes
      // FDlis only in state -2, so it is set just for that call.
      LISPOL = -2;
      LISzewZ(1);
      return -1;
    }
    nrind = p;
  }
  if (type != 1) LISwsk = 0;
  return 0;
}

// -------------------------------------------------------------- printing

namespace {

// Closes the print output file of a print into a file when the print
// ends, whichever way it ends.  A close that fails is said, unless a write
// of the print failed and was said already.
struct OutputCloser {
  bool armed = false;
  // Taken when the object is made, so that only write failures of this print count when it is
  // closed.
  int failedBefore = plat::write_failures();
  ~OutputCloser() {
    if (armed) WYPzam("", 0, plat::write_failures() != failedBefore);
  }
};

// The print script of the print method in use; empty: printing blocked.
const char* printScript() { return DRUjak[0] == 0 ? DRUbatW : DRUbatP; }

// Enter goes on; Esc first lets the user choose the mask.
void confirmMask() {
  EKRpri1(2100, MZ("Jeśli ustawiłeś właściwą maskę i wybrałeś wypisywane pola - #F,"));
  EKRpri1(2200, MZ("jeśli nie - naciśnij \"Esc\""));
  // Other keys are ignored. After Esc and the mask choice the question is not repeated: the print
  // goes on.
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) return;
    if (k == kKeyEsc) {
      MAS();
      LIScot();
      return;
    }
  }
}

}  // namespace

int LISdru(int code) {
  if (code == 27 || code == 28) {
    PRIdok(code == 27 ? 3 : 5);
    return 0;
  }
  CLREKR2();
  // Checked before anything is asked or opened, so that a blocked print
  // leaves no output file behind.
  if (!printScript()[0]) {
    BLAD("Drukowanie zablokowane");
    return 0;
  }
  // Made before the file is opened so that every later return closes it; it does nothing until
  // armed, which happens only after LISdru1 succeeded.
  OutputCloser closer;
  if (code == 16) {
    if (LISdru1() != 0) return 0;
    closer.armed = true;
  }
  confirmMask();
  // The print is laid out with the screen width variable set to the printer's line width; the old
  // width must come back before the menu is drawn again.
  const int width = EKRdlw;
  EKRdlw = DRUdlw;
  LISdru2(code);
  CLREKRj(23, 25);
  EKRdlw = width;
  return 0;
}

int LISdru1() {
  if (LIS1a(21, 10, 1) != 0) return -1;
  return WYPope(0, 0) == 0 ? 0 : -1;
}

int LISdru2(int code) {
  CLREKR2();
  // The print routines get the kind of print as code + 1000: 1005 for a plain print, 1016 into a
  // file, 1024 for MARC, 1025 for labels.
  RDpro = code + 1000;
  if (code == 16 || code == 25) {
    LISpro1(1);
    return 0;
  }
  // An external list is read from its file, so it is rewound; a second print would otherwise start
  // where the last reading stopped.
  if (LISPOL == -2 && FDlis >= 0) plat::lseek(FDlis, 0, SEEK_SET);
  NrMARC = RDpro == 1024 ? 1 : 0;
  PRIdok(1);
  return 0;
}

namespace {

// A value typed with scanjw2l at pos: the number, or -1 to keep the old.
int askValue(int pos) {
  for (;;) {
    GOTOXY2(pos | 0x1000);
    const int r = scanjw2l();
    // -2 asks again at the same place; -1 goes back to the caller as "keep the old value".
    if (r != -2) return r;
  }
}

}  // namespace

int LISpar() {
  CLREKR();
  EKRpri1(126, "USTAW PARAMETRY DRUKARKI");
  EKRpri1(300, MZ("Jak drukować: za pomocą WORDA (W) czy PDF (P), Enter = rezygnacja"));
  const int k = getznA("WP\n", 2);
  if (k == kKeyEnter) return 0;
  DRUjak[0] = k == 'W' ? 0 : 1;
  EKRpri1(500, MZ("Podaj nowe wartości#D"));
  EKRpri1a(603, MZ("liczba znaków w wierszu   ($$$):"), DRUdlw);
  int v = askValue(637);
  // Values are clamped to 30 to 100: 20 becomes 30 and 120 becomes 100.
  if (v >= 0) DRUdlw = v < 30 ? 30 : v > 100 ? 100 : v;
  EKRpri1a(703, MZ("liczba wierszy między dokumentami ($$):"), DRUods);
  v = askValue(745);
  // Not clamped like the width: anything above 8 becomes 1, so 12 gives 1.
  if (v >= 0) DRUods = v <= 8 ? v : 1;
  KURSOR(0);
  EKRpri1(900, MZ("Odpowiedz \"t\" lub \"n\":"));
  EKRpri1(1003, MZ("Czy numerować strony"));
  CZYtak3(&DRUwsk2, 1037);
  EKRpri1(1103, MZ("Czy numerować dokumenty"));
  CZYtak3(&DRUwsk3, 1137);
  return 0;
}

// ------------------------------------------------------ one-text display

namespace {

// Starts an empty edit buffer for a fill.
void emptyBuffer() {
  // BUFmy 0 makes LISdsp3 lay the next document at the start of the buffer instead of after a gap.
  CLRbuf();
  BUFmy = 0;
  OPIdok.h = OPIdok1.h;
  OPIdok.h.count = 0;
}

}  // namespace

// Shows the selected documents as one text, a buffer at a time. The place reached is p (an index
// in LISTA) for a list and nrdok for a range; both are kept from before each fill so that the same
// documents can be laid out again after a mask change. The menu offers this only for a list or a
// range.
int LISdsp() {
  if (LISPOL == 0) {
    BLAN(580);
    return 0;
  }
  const int saved = nrdok;
  int p = 0, shownFrom = 0;
  nrdok = LISTAp;
  int32_t shownNr = nrdok;
  bool again = false;  // show the documents of the last fill once more
  for (;;) {
    if (again) {
      p = shownFrom;
      nrdok = shownNr;
    }
    shownFrom = p;
    shownNr = nrdok;
    emptyBuffer();
    int r = LISPOL > 0 ? LISdsp1(&p) : LISdsp2();
    // LISdsp2 sets LISPOL to 0 when the range holds nothing to show, which ends the display.
    if (LISPOL == 0) {
      BLAN(580);
      break;
    }
    // Past the end: message 225 is shown and the display starts again from the first document; a
    // second -1 means that nothing can be shown at all.
    if (r == -1) {
      BLAN(225);
      p = shownFrom = 0;
      nrdok = shownNr = LISTAp;
      emptyBuffer();
      r = LISPOL > 0 ? LISdsp1(&p) : LISdsp2();
      if (r == -1 || LISPOL == 0) break;
    }
    BUFpe = 0;
    const int k = OPRbuf(3);
    again = true;
    // Mask keys change how the documents look, not which are shown, so the last fill is repeated;
    // after other keys the next fill goes on from where this one stopped.
    if (k == scan::F2) MAS4(-1);
    else if (k == scan::F3) MAS4(1);
    else if (k == scan::SF3) MAS6();
    else if (k == scan::CF3) MAS();
    else if (k == scan::F10) break;
    else again = false;
    if (k == scan::F4) {
      p = 0;
      nrdok = LISTAp;
    }
  }
  nrdok = saved;
  return 0;
}

// Fills the buffer from LISTA. When a document does not fit, the loop stops before advancing, so
// the next fill begins with that document.
int LISdsp1(int* position) {
  if (*position >= LISPOL) return -1;
  for (; *position < LISPOL; ++*position) {
    if (KONczy() != 0) break;
    nrdok = LISTA[*position];
    if (CZYTbaz(0, nrdok) != 0) continue;
    if (LISdsp3() != 0) break;
  }
  return 0;
}

int LISdsp2() {
  if (nrdok > LISTAk) return -1;
  const int32_t start = nrdok;
  bool tried = false;
  for (; nrdok <= LISTAk; ++nrdok) {
    if (KONczy() != 0) break;
    const int r = CZYTbaz(0, nrdok);
    // The document file ended. If this call loaded nothing and is past the first number, -1 sends
    // LISdsp back to the start: with 500 documents and the range 1 to 99999999, a fill starting at
    // 501 ends here.
    if (r < 0) {
      if (!tried && nrdok != LISTAp) return -1;
      break;
    }
    if (r != 0) {
      if (LISTAp == LISTAk) break;
      continue;
    }
    tried = true;
    if (LISdsp3() != 0) break;
  }
  // A range that shows nothing from its first number has nothing to show.
  if (!tried && start == LISTAp) LISPOL = 0;
  return 0;
}

int LISdsp3() {
  // Leaves 80 characters, one row, between documents: with BUFmy at 400 the next one starts at
  // 480.
  int pos = BUFmy <= 0 ? 0 : BUFmy + 80;
  if (pos + 80 > DLBUF) return -1;
  if (LISdspW) {
    char line[32];
    // The number takes a row of its own; only the characters printed are copied, without the
    // terminating zero.
    const int n = std::snprintf(line, sizeof line, "Dok.: %d ", nrdok);
    std::memcpy(BUFOR + pos, line, static_cast<size_t>(n));
    pos += 80;
  }
  // With kDispByOrder in wsknaz the document is laid out in passes from kmin to kmax; otherwise
  // one pass with kmin does it.
  const int last = (wsknaz & kDispByOrder) ? kmax : kmin;
  for (int order = kmin; order <= last; ++order)
    if (BUFDPR1(order, pos, 0) < 0 || pos < 0) return -1;
  // Reached only when the whole document was laid out; after a failure BUFmy still marks the end
  // of the previous one, so the partial text is not counted.
  BUFmy = KON(pos) + 1;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}
