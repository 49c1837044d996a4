/*
 * Opens and browses the help pages of the loans programs, and offers lists of field names and
 * files on the same screen. HLPotw fills the shared index HELP, the program's pages below HLPnrs
 * and the user's from there on, so it has to run with which 0 before which 1. HLPszu then searches
 * one of the two parts, draws a page through HLPdsp and asks HLPcdd for the next step until that
 * gives 127. HLPszu, HLPstr and HLPdir save the screen and cursor first and put them back at the
 * end.
 */
#include "loans/lib/JOXHLP.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXSZU.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/description.h"
#include "storage/VER.h"
#include "storage/ascii.h"

namespace loans {

int HLPakt = -1;

namespace {

constexpr int kKeyLength = 3;
// Positions given to the EKRpri calls are row * 100 + column, so 2472 is row 24, column 72, just
// after the " T " of the footer.
constexpr int kClockPos = 2472;

int report(int kind) {
  if (kind == 1) return BLAN(15);
  BLAN(680);
  return 0;
}

void barKey(int pos, const char* key, const char* label) {
  EKRpri2(pos, key);
  EKRpri1(pos + static_cast<int>(std::strlen(key)), label);
}

// The last row a name list may use.
constexpr int kListEnd = 23;

// Name k of a list from first_row, as the screen shows it.
int shownName(int first_row, int k, char* out) {
  // A list cell is 20 columns wide and its first 6 hold the number, so name 5 of a list from row 1
  // is read at row 2, column 26. The name comes from the screen itself and ends at its first
  // blank; out needs 13 bytes.
  const int row = first_row + k / 4, c0 = (k % 4) * 20 + 6;
  int n = 0;
  while (n < 12 && row < 25) {
    const int c = ekranZ[row * 80 + c0 + n];
    if (c == ' ' || c == 0) break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n;
}

bool isField(int e) { return !(OPIstr.el[e].flags & kElemSubfield); }

}  // namespace

const char* HLPplik() { return NazwaP[0] == 'A' ? "laxv.hlp" : "joxv.hlp"; }

int HLPotw(const char* name, int which) {
  if (which == 0) {
    // The program's file starts the index afresh: the count goes back to 0, and HLPnrs below
    // records where its pages end and the user's begin.
    HLPkon();
    HELP.count = 0;
    const std::string file = HLPplik();
    const std::string places[3] = {file, plat::dos_dir(name ? name : "") + file, "\\" + file};
    for (const std::string& p : places) {
      FDhp = plat::open_plain(p);
      if (FDhp >= 0) break;
    }
    if (FDhp < 0) {
      FDhp = -1;
      const std::string text = std::string(MZ("Nie można otworzyć zbioru ")) + "\"" + file + "\"";
      BLAD(text.c_str());
      return -1;
    }
    HLPind(FDhp, kKeyLength, report);
    HLPnrs = HELP.count;
    FDhp1 = -1;
    return 0;
  }
  HLPzam();
  if (!name) return -1;
  // The books database's path up to its extension dot (one in a directory
  // above it belongs to that directory).
  std::string base(name);
  base.resize(plat::ext_dot(base.c_str(), base.size()));
  // A missing user's file gives -1 without a message, unlike the program's own file.
  const int fd = plat::open_plain(base + ".hlp");
  if (fd < 0) return -1;
  FDhp1 = fd;
  HLPind(FDhp1, kKeyLength, report);
  return 0;
}

int HLP04() {
  const int d = EKRllpp == 1 ? 1 : 0;
  if (KRYT[d].count <= 0) return 0;
  EKRpri1(100, MZ("Ustawione są następujące kryteria szukania"));
  EKRpri1(143, MZ("(połączone spójnikiem      ):"));
  // The gap in the line above covers columns 64-69; both words are five characters long and fill
  // 65-69.
  EKRpri1(165, wsklub[d] ? " LUB " : "  I  ");
  return DISPkry();
}

namespace {

// The help functions a loans page can call by "$F" and two digits.
int helpFunction(int number) { return number == 4 ? HLP04() : 0; }

// Takes three settings from kLoansHelpLayout and puts helpFunction in as the hook, which is how
// "$F04" in a page reaches HLP04.
constexpr HelpLayout kLayout{kLoansHelpLayout.lastColumnGoesOn, kLoansHelpLayout.braceAttribute,
                             kLoansHelpLayout.functionsAndHiding, helpFunction};

}  // namespace

int HLPdsp(int page, int fd) {
  // The core's function comes first and a failure there skips the drawing. The leading :: is
  // needed, since the bare name would call this function again without end.
  if (::HLPdsp(page, fd) != 0) return -1;
  return HLPdsp1(kLayout);
}

// EKRdisCi takes a plain cell index, 24 * 80 + 66, not the row * 100 + column form; the mark lands
// right after the " D " written at 2463.
int HLPdzw() { return EKRdisCi(24 * 80 + 66, dzwon ? 0x0F : ' ', EnoriZ); }

int HLPcdd(int has_previous, int has_next, int page) {
  CLREKRi(24);
  if (has_next) barKey(2400, " N ", MZ("następny"));
  if (has_previous) barKey(2412, " P ", "poprzedni");
  barKey(2425, " Esc ", "koniec");
  barKey(2441, " L ", MZ("ĄĆĘŁŃÓŚŹŻąćęłńóśźż"));
  EKRpri2(2463, " D ");
  HLPdzw();
  EKRpri2(2469, " T ");
  DTIM(kClockPos, 0);
  for (;;) {
    if (keyboardNext()) WypZeg(kClockPos, 0);
    const int k = getzn("*", "*", 2);
    switch (k) {
      case kKeyEsc:
      case kKeyF10:
      case kKeyCtrlF10: return 127;
      case 'N':
      case kKeyPgDn:
        // Without a next page the key is ignored and the wait goes on, matching the footer, which
        // then leaves out " N ".
        if (has_next) return 1;
        break;
      case 'P':
      case kKeyPgUp:
        if (has_previous) return -1;
        break;
      case '+':
      case '-': {
        // A sign waits for a second key: "+" then "3" gives 3, "-" then "3" gives -3. Any other
        // second key is dropped. The caller limits the step to the run of pages.
        const int d = getzn("*", "*", 2);
        if (d >= '1' && d <= '9') return k == '+' ? d - '0' : -(d - '0');
        break;
      }
      case '?': {
        // The fourth byte stays zero, so the three copied key characters can be printed as a
        // string.
        char key[4] = {};
        if (page >= 0 && page < HELP.count) std::memcpy(key, HELP.page[page].key, kKeyLength);
        CLREKRi(23);
        const int w = EKRpri1(2300, "strona: ");
        EKRpri1(2300 + w, key);
        break;
      }
      case 'D':
        dzwon = !dzwon;
        BUCZ();
        HLPdzw();
        break;
      case 'L':
        pollit = !pollit;
        // Step 0 makes HLPszu draw the same page again, now with pollit changed.
        return 0;
      default: break;
    }
  }
}

int HLPwyp(int subfields, int from) {
  // Names come from OPInaz and the field flags from OPIstr, so the shorter of the two bounds the
  // walk.
  const int count = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  // Must agree with first_row in HLPstr, because HLPstrN finds the names again by their place on
  // the screen. Up to row 22 there is room for 88 fields or 76 subfields.
  const int first = subfields ? 4 : 1;
  int n = 0;
  for (int e = subfields ? from : 0; e >= 0 && e < count; ++e) {
    if (subfields && isField(e)) break;
    if (!subfields && !isField(e)) continue;
    const int row = first + n / 4;
    if (row >= kListEnd) {
      EKRpri1(kListEnd * 100, MZ("Nie wszystkie nazwy zostały wypisane"));
      break;
    }
    char cell[24];
    std::snprintf(cell, sizeof cell, "%4d. ", n + 1);
    const MaskElement& m = OPInaz.el[e];
    const int len = m.nameLen < 14 ? m.nameLen : 14;
    // Short names are padded with blanks, so each cell is exactly 20 characters: 6 for the number,
    // 14 for the name.
    for (int i = 0; i < 14; ++i) cell[6 + i] = static_cast<char>(i < len ? TOSP(static_cast<unsigned char>(m.name[i])) : ' ');
    cell[20] = 0;
    EKRpri1(row * 100 + (n % 4) * 20, cell);
    ++n;
  }
  return n;
}

int HLPstrN(int count, int first_row) {
  ROBtmp[0] = 0;
  if (count <= 0) return -1;
  if (count <= 88)
    EKRpri1(2300, MZ("Wybranie nazwy przez strzałki, \"Home\", \"End\", pierwszy znak nazwy lub numer"));
  if (count <= 92) EKRpri1(2400, MZ("Naciśnij \"Esc\" lub wybierz nazwę i naciśnij \"Enter\""));
  int pos = 0;
  for (;;) {
    // A position of 1000 or more is an index with 1000 added. It is handed on in that form only
    // when the next key is a digit; other keys start from the plain index.
    const int cur = pos >= 1000 ? pos - 1000 : pos;
    const int row = first_row + cur / 4, col = (cur % 4) * 20;
    if (row < kListEnd) DISPon(row, col, col + 20);
    const int k = getzn("*", "*", 2);
    if (row < kListEnd) DISPoff(row, col, col + 20);
    if (k == kKeyEsc || k == kKeyF10 || k == kKeyCtrlF10) return -1;
    if (k == kKeyEnter) {
      char name[13];
      const int n = shownName(first_row, cur, name);
      ROBtmp[0] = static_cast<char>(n);
      std::memcpy(ROBtmp + 1, name, static_cast<size_t>(n));
      return 0;
    }
    // The moves and the picks by letter and number are the core's.
    if (k < 0) pos = HLPstrN2(cur, count, k);
    else pos = HLPstrN1(pos >= 1000 && !(k >= '0' && k <= '9') ? cur : pos, count, k, first_row);
    // A pick beyond the list keeps the old place: with 10 names, 1014 means index 14 and is
    // refused.
    if ((pos >= 1000 ? pos - 1000 : pos) >= count) pos = cur;
  }
}

int HLPstr(int kind, int field) {
  unsigned char save[4000];
  EKRscaTb(save);
  const int cursor = wskkur;
  KURSOR(0);
  CLREKR();
  ROBtmp[0] = 0;
  // A field out of range leaves count at 0; HLPstrN then returns at once with ROBtmp empty. The
  // result here is 0 either way, so callers must look at the length byte.
  int count = 0, first_row = 1;
  if (kind == 1) {
    count = HLPwyp(0, 0);
  } else if (field >= 0 && field < OPInaz.count && field < OPIstr.count) {
    EKRpri1(100, "Pole: ");
    char name[15] = {};
    const MaskElement& m = OPInaz.el[field];
    const int len = m.nameLen < 14 ? m.nameLen : 14;
    for (int i = 0; i < len; ++i) name[i] = static_cast<char>(TOSP(static_cast<unsigned char>(m.name[i])));
    EKRpri1(106, name);
    count = HLPwyp(1, field + 1);
    first_row = 4;
  }
  HLPstrN(count, first_row);
  EKRdisTb(save);
  KURSOR(cursor);
  return 0;
}

int HLPkey(const char* topic) {
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k != kKeyF1 && k != kKeyShiftF1) return k;
    // ekranY and ekranX count from 1: row 5, column 11 gives 410. It is taken before the help
    // pages are drawn.
    const int at = (ekranY - 1) * 100 + ekranX - 1;
    HLPszu(topic, k == kKeyF1 ? 0 : 1);
    GOTOXY2(0x1000 + at);
  }
}

// The result of HLPszu is not looked at, so a topic without pages gives 3 as well.
int HLPprz(int k, const char* topic) {
  switch (k) {
    case kKeyEnter:
    case '+':
    case 'N':
    case kKeyF5: return 1;
    case '-':
    case 'P':
    case kKeyF4: return 2;
    case 'C':
    case kKeyF10: return 0;
    case 'X':
    case kKeyCtrlF10: return -1;
    case 'H':
    case kKeyF1: HLPszu(topic, 0); return 3;
    case 'U':
    case kKeyShiftF1: HLPszu(topic, 1); return 3;
    default: return 4;
  }
}

int HLPszu(const char* key, int which) {
  if (!key || std::strlen(key) < kKeyLength) return -1;
  const bool user = which == 1;
  if (user && FDhp1 < 0) return -1;
  const int lo = user ? HLPnrs : 0;
  const int hi = user ? HELP.count : HLPnrs;
  int first = -1;
  for (int p = lo; p < hi && first < 0; ++p)
    if (std::memcmp(HELP.page[p].key, key, kKeyLength) == 0) first = p;
  if (first < 0) return -1;
  int last = first;
  while (last + 1 < hi && std::memcmp(HELP.page[last + 1].key, key, kKeyLength) == 0) ++last;
  const int fd = user ? FDhp1 : FDhp;
  const int cursor = wskkur;
  unsigned char save[4000];
  EKRscaTb(save);
  KURSOR(0);
  int cur = first, dir = 1;
  // Each page is shown at most a few times between two keys: a run whose
  // pages are all empty ends.
  for (int idle = 0; idle <= 2 * (last - first + 1);) {
    CLREKR();
    HLPakt = cur;
    const int shown = HLPdsp(cur, fd);
    if (shown == 0) {
      ++idle;
      // An empty page at either end is cut off the run for good: with pages 5-7 and 5 empty, first
      // becomes 6 and "previous" is no longer offered there. An empty page in the middle is passed
      // over in the direction of the last step.
      if (cur == first && first < last) {
        first = ++cur;
        continue;
      }
      if (cur == last && last > first) {
        last = --cur;
        continue;
      }
      if (first == last) break;
      if (cur + dir >= first && cur + dir <= last) {
        cur += dir;
        continue;
      }
    }
    idle = 0;
    const int step = HLPcdd(cur > first, cur < last, cur);
    if (step == 127) break;
    if (step > 0) {
      dir = 1;
      // Steps stop at the ends of the run: +9 from page 6 of 5-8 shows 8.
      cur = cur + step > last ? last : cur + step;
    } else if (step < 0) {
      dir = -1;
      cur = cur + step < first ? first : cur + step;
    }
  }
  EKRdisTb(save);
  KURSOR(cursor);
  return 0;
}

namespace {

// The wide listing: each name in a column of 16 characters, five across
// the screen (a longer name takes as many columns as it needs), names in
// upper case and directories in brackets, as "dir /w" shows them.
constexpr int kDirColumn = 16;
constexpr int kDirRows = 24;

std::string wideName(const plat::DosDirEntry& e) {
  std::string n = e.directory ? "[" + e.name + "]" : e.name;
  for (char& c : n)
    c = asciiUpper(c);
  if (n.size() > 79) n.resize(79);
  return n;
}

// The footer of the listing on row 24.
size_t footer(size_t next) {
  EKRpri2(2400, " Esc ");
  EKRpri1(2405, "koniec");
  return next;
}

}  // namespace

size_t HLPdirEkr(const std::vector<plat::DosDirEntry>& list, size_t from) {
  CLREKR();
  int row = 0, col = 0;
  for (size_t i = from; i < list.size(); ++i) {
    const std::string n = wideName(list[i]);
    // At least one blank follows a name: 15 characters take 16 columns, 16 characters take 32.
    const int span = (static_cast<int>(n.size()) / kDirColumn + 1) * kDirColumn;
    if (col > 0 && col + static_cast<int>(n.size()) > 80 - 1) {
      ++row;
      col = 0;
    }
    // Entry i is not drawn yet, so the next screen starts with it. A fresh screen has room for at
    // least one entry, so the listing moves forward.
    if (row >= kDirRows) return footer(i);
    EKRpri1(row * 100 + col, n.c_str());
    col += span;
    if (col >= 80) {
      ++row;
      col = 0;
    }
  }
  return footer(list.size());
}

int HLPdir() {
  // The files of the answer before its "?" followed by "*" and the default
  // extension; the directory is read here, no command line is built.
  std::string pattern(ROBtmp);
  if (!pattern.empty() && pattern.back() == '?') pattern.pop_back();
  pattern += '*';
  if (ROZdom[0]) {
    pattern += '.';
    // "AB?" with the extension "TXT" becomes "AB*.TXT". The length is bounded by the array, so
    // ROZdom may fill it without a NUL.
    pattern.append(ROZdom, strnlen(ROZdom, sizeof ROZdom));
  }
  const std::vector<plat::DosDirEntry> list = plat::dos_list(pattern);
  unsigned char save[4000];
  EKRscaTb(save);
  const int cursor = wskkur;
  KURSOR(0);
  // A list longer than a screen goes on a screen at a time: any key but
  // Esc shows the next one; Esc ends.
  size_t from = 0;
  for (;;) {
    const size_t next = HLPdirEkr(list, from);
    const int k = getzn("*", "*", 0);
    if (k == kKeyEsc) break;
    // On the last screen, or with an empty list, from stays as it is and the same screen is drawn
    // again until Esc.
    if (next < list.size()) from = next;
  }
  EKRdisTb(save);
  KURSOR(cursor);
  return 0;
}

}  // namespace loans

