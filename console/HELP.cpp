// Help files, the page viewer and picking.
#include "console/HELP.h"
#include "console/keys.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "retrieval/CZYKRY.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/blockfile.h"
#include "storage/VER.h"

// The index holds the pages of both help files in one array: entries 0 to HLPnrs - 1 come from the
// system help, those from HLPnrs up to HELP.count from the database's help. HLPotw appends the
// second group behind the first and HLPzam cuts it off again, so the system help has to be indexed
// first.
HelpIndex HELP = {};
int HLPnrs = 0;
int FDhp = -1;
int FDhp1 = -1;
char HLPnaz[11] = ".\\qelv.hlp";
char helpt1[128] = {}, helpt2[128] = {}, helpt3[128] = {};
// Selects the conditional text of a page. 0 shows every "$X" block, a positive value shows the
// blocks marked with that character, and a negative value is ~e for element e and works through
// the "$P" lines instead: -1 means element 0, -6 element 5.
int HLPzna = 0;
// One byte more than HLPdsp reads, for the closing zero.
unsigned char HLPbufS[kHelpPageBytes + 1] = {};
int HLPtekDL = 0;
int HLPmas = 0;

namespace {

void setPlace(char* out, const std::string& s) { std::snprintf(out, 128, "%s", s.c_str()); }

}  // namespace

// The failure report: where the help was looked for, then the message.
int HLPbla(int kind) {
  CLREKR();
  EKRpri1(900, "Helpa szukano:");
  std::string cwd = plat::dos_getcwd();
  if (cwd.size() > 50) cwd.resize(50);
  std::string line = "W biezacym katalogu (" + cwd + "):";
  EKRpri1(1100, line.c_str());
  EKRpri1(1205, helpt1);
  EKRpri1(1300, "Kolo programu:");
  EKRpri1(1405, helpt2);
  EKRpri1(1500, "W \"roocie\" dysku:");
  EKRpri1(1605, helpt3);
  const char* text = kind == 1   ? MZ("Błąd odczytu zbioru typu \"hlp\"")
                     : kind == 2 ? MZ("Nie można otworzyć helpa systemowego")
                                 : MZ("Za dużo stron helpa - nie wszystkie będą wczytane");
  BLAD(text);
  return -1;
}

// The system help, opened in place: current directory, program directory,
// root of the drive.
int HLPotw1(const char* program) {
  (void)program;
  // Emptied first because HLPbla and HLPprog read these texts afterwards: a place that was not
  // tried has to stay empty.
  helpt1[0] = helpt2[0] = helpt3[0] = 0;
  HELP.count = 0;
  // Strips the name in two steps, ".\qelv.hlp" to "\qelv.hlp" to "qelv.hlp", so that the bare name
  // can be put behind the program directory or the root.
  const char* bare = HLPnaz[0] == '.' ? HLPnaz + 1 : HLPnaz;  // "\qelv.hlp"
  const char* plain = bare[0] == '\\' ? bare + 1 : bare;
  setPlace(helpt1, HLPnaz);
  // Plain files only: a pipe or a device in a help file's place is
  // passed over without waiting in the open.
  FDhp = plat::open_plain(HLPnaz);
  if (FDhp < 0) {
    std::string inProg = KATprog() + plain;
    setPlace(helpt2, inProg);
    FDhp = plat::open_plain(inProg);
  }
  if (FDhp < 0) {
    std::string root = std::string("\\") + plain;
    setPlace(helpt3, root);
    FDhp = plat::open_plain(root);
  }
  if (FDhp < 0) {
    FDhp = -1;
    return HLPbla(2);
  }
  return 0;
}

namespace {

// Page range of a topic in the chosen help; false when none.
bool topicRange(const char* topic, int which, int* first, int* last) {
  // The choice of the database's help counts only while that file is open; otherwise the system
  // pages are searched. HLPszu picks its descriptor by the same condition, and the two must agree,
  // since a page's offset is valid in its own file alone.
  int lo = 0, hi = HLPnrs;
  if (which == 1 && FDhp1 >= 0) {
    lo = HLPnrs;
    hi = HELP.count;
  }
  for (int p = lo; p < hi; ++p) {
    if (std::memcmp(HELP.page[p].key, topic, 3) != 0) continue;
    // The range grows over neighbouring pages with the same three characters, and a fourth
    // character "*" closes it at that page. Keys ABC0, ABC1, ABC*, ABC2 in a row give the first
    // three pages.
    int q = p;
    while (q + 1 < hi && HELP.page[q].key[3] != '*' && std::memcmp(HELP.page[q + 1].key, topic, 3) == 0) ++q;
    *first = p;
    *last = q;
    return true;
  }
  return false;
}

int hexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}


// The name of element e starts with the n bytes of want; "^" in want
// stands for the filler 252.
bool nameStarts(int e, const unsigned char* want, int n) {
  // A prefix test: want may be shorter than the name, and an empty want fits every valid element.
  // helpNamesElement gets its "whole field" form from that.
  if (e < 0 || e >= OPInaz.count) return false;
  const MaskElement& m = OPInaz.el[e];
  const int len = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  if (n > len) return false;
  for (int k = 0; k < n; ++k) {
    const int w = want[k] == '^' ? 252 : want[k];
    if (static_cast<unsigned char>(m.name[k]) != w) return false;
  }
  return true;
}

// The field that element e belongs to (e itself for a field); -1 none.
int fieldOf(int e) {
  while (e >= 0 && (OPIstr.el[e].flags & kElemSubfield)) --e;
  return e;
}

}  // namespace

// The list is cut at each "$", and one fitting item is enough. An item is either the beginning of
// an element's name or "(field)name", which also tests the field the element belongs to. With
// nothing after the bracket, "(AU)" fits the field AU and each of its subfields.
bool helpNamesElement(const unsigned char* names, int n, int e) {
  if (e < 0 || e >= OPInaz.count || e >= OPIstr.count) return false;
  const int f = fieldOf(e);
  int i = 0;
  while (i < n) {
    int j = i;
    while (j < n && names[j] != '$') ++j;
    const unsigned char* nm = names + i;
    const int len = j - i;
    if (len > 0 && nm[0] == '(') {
      // An item whose bracket is not closed fits nothing; it is not tried as a plain name.
      int close = 1;
      while (close < len && nm[close] != ')') ++close;
      if (close < len && f >= 0 && nameStarts(f, nm + 1, close - 1) && nameStarts(e, nm + close + 1, len - close - 1))
        return true;
    } else if (len > 0 && nameStarts(e, nm, len)) {
      return true;
    }
    i = j + 1;
  }
  return false;
}

// Refills the window when fewer than kHelpChunkLow bytes are unread, moving those bytes to the
// front so that a marker cut by the window's edge stays in one piece. Returns the bytes added, 0
// also when no refill was needed, or -1 when a read fails; the end of the file is told by c.end,
// not by the result.
int32_t HLPczzn(int fd, HelpChunk& c) {
  if (c.end || c.len - c.pos >= kHelpChunkLow) return 0;
  const int32_t unread = c.len - c.pos;
  if (unread > 0 && c.pos > 0) std::memmove(c.buf, c.buf + c.pos, static_cast<size_t>(unread));
  c.len = unread;
  c.pos = 0;
  int32_t got = 0;
  // One read may bring fewer bytes than asked for, so reading goes on until the window is full or
  // a read gives 0, which alone marks the end.
  while (c.len < c.room) {
    const int32_t n = plat::read_input(fd, c.buf + c.len, static_cast<uint32_t>(c.room - c.len));
    if (n < 0) return -1;
    if (n == 0) {
      c.end = true;
      break;
    }
    c.len += n;
    got += n;
  }
  return got;
}

// Scans the file once and appends an entry to HELP for each "$H" that has nothing but blanks and
// tabs before it on its line, with the characters behind it as the key. It starts at the present
// HELP.count, which the caller sets beforehand. Too many pages or too long a file is reported as
// kind 3 but returns 0, and the pages found so far stay usable; a read error returns what report
// gives for kind 1.
int HLPind(int fd, int keyLength, int (*report)(int kind)) {
  plat::lseek(fd, 0, SEEK_SET);
  // The file is read through a window as large as the list buffer.
  static unsigned char window[kListRoom];
  HelpChunk c{window, static_cast<int32_t>(sizeof window), 0, 0, false};
  int32_t offset = 0;
  int nonblank = 0;
  // Characters still wanted after a "$": 0 none, 1 the letter after "$".
  int state = 0;
  bool startOfLine = false;
  int32_t dollarAt = 0;
  if (keyLength < 1 || keyLength > 4) keyLength = 4;
  char key[4];
  // -1 while no key is being collected, otherwise the number of its characters already taken.
  int keyLen = -1;
  for (;;) {
    if (offset >= kHelpFileMax) {
      report(3);
      return 0;
    }
    if (HLPczzn(fd, c) < 0) return report(1);
    if (c.pos >= c.len) break;
    // Up to the window's low mark, or to the file's end.
    const int32_t stop = c.end ? c.len : c.len - kHelpChunkLow + 1;
    // Short of the file's end the loop leaves kHelpChunkLow - 1 bytes unread, one fewer than
    // HLPczzn accepts as enough, so the next call does refill. state, key, keyLen and nonblank are
    // declared outside the outer loop, so a marker or key split between two windows is still
    // recognised.
    for (; c.pos < stop; ++c.pos, ++offset) {
      unsigned char ch = c.buf[c.pos];
      // While a key is collected each byte belongs to it, even a "$" or a line end; a line end
      // still has to reset nonblank, or a marker on the following line would not count as standing
      // at its start.
      if (keyLen >= 0) {
        key[keyLen++] = static_cast<char>(ch);
        if (keyLen == keyLength) {
          if (HELP.count >= kHelpPages) {
            report(3);
            return 0;
          }
          std::memset(HELP.page[HELP.count].key, 0, 4);
          std::memcpy(HELP.page[HELP.count].key, key, static_cast<size_t>(keyLength));
          HELP.page[HELP.count].offset = dollarAt;
          ++HELP.count;
          keyLen = -1;
        }
        if (ch == '\n' || ch == '\r') nonblank = 0;
        continue;
      }
      if (state == 1) {
        state = 0;
        // The second "$" is used up here, so in "$$H" the H is plain text and starts no page.
        if (ch == '$') {  // "$$": one literal "$"
          ++nonblank;
          continue;
        }
        if (ch == 'H' && startOfLine) {
          keyLen = 0;
          continue;
        }
      }
      if (ch == '\n' || ch == '\r') {
        nonblank = 0;
        continue;
      }
      // The offset of the "$" itself is kept, not that of the key, because HLPdsp seeks there and
      // skips the whole heading line. nonblank is raised after startOfLine is taken, so a second
      // "$H" on the same line opens no page.
      if (ch == '$') {
        startOfLine = nonblank == 0;
        dollarAt = offset;
        state = 1;
        ++nonblank;
        continue;
      }
      if (ch != ' ' && ch != '\t') ++nonblank;
    }
  }
  return 0;
}

// With which 0 opens and indexes the system help and fixes HLPnrs, the border between the two
// groups of pages; otherwise replaces the database's help with the .hlp file beside the database.
// The result of HLPind is not passed on: a help indexed in part still counts as open.
int HLPotw(const char* name, int which) {
  if (which == 0) {
    if (HLPotw1(name) != 0) return -1;
    HLPind(FDhp, 4, HLPbla);
    HLPnrs = HELP.count;
    FDhp1 = -1;
    return 0;
  }
  // The previous database's help is closed before the name is looked at, so a null name or a
  // missing file leaves the system pages alone in the index.
  HLPzam();
  if (!name) return -1;
  // The database's path up to its extension dot (one in a directory above
  // it belongs to that directory).
  std::string base(name);
  base.resize(plat::ext_dot(base.c_str(), base.size()));
  int fd = plat::open_plain(base + ".hlp");
  if (fd < 0) return -1;
  FDhp1 = fd;
  HELP.count = static_cast<int16_t>(HLPnrs);
  HLPind(FDhp1, 4, HLPbla);
  return 0;
}

int HLPzam() {
  if (FDhp1 >= 0) plat::close_settled(FDhp1);
  FDhp1 = -1;
  HELP.count = static_cast<int16_t>(HLPnrs);
  return 0;
}

// This position is a cell number, row * 80 + column, while the EKRpri calls take row * 100 +
// column. The cell is the one right behind " D " on the bar, blank while dzwon is set.
int HLPdzw() { return EKRdisCi(24 * 80 + 66, dzwon ? ' ' : 15, EnoriZ); }

int HLPkon() {
  HLPzam();
  if (FDhp >= 0) plat::close_settled(FDhp);
  FDhp = -1;
  return 0;
}

int HLPszu1(const char* topic, int page) {
  if (page < 0 || page >= HELP.count) return -1;
  return std::memcmp(HELP.page[page].key, topic, 3) == 0 ? 0 : -1;
}

// Loads one page into HLPbufS: the text behind the heading line up to the next "$H", the end of
// the file or kHelpPageBytes, with carriage returns dropped. descriptor has to be the file the
// page was indexed from. On failure the buffer is left empty and -1 returned; a page with no text
// behind its heading is a success of length 0.
int HLPdsp(int page, int descriptor) {
  HLPtekDL = 0;
  HLPbufS[0] = 0;
  if (page < 0 || page >= HELP.count || descriptor < 0) return -1;
  unsigned char raw[kHelpPageBytes];
  if (plat::lseek(descriptor, HELP.page[page].offset, SEEK_SET) < 0) return -1;
  int32_t n = plat::read_input(descriptor, raw, sizeof raw);
  if (n <= 0) return -1;
  int i = 0;
  while (i < n && raw[i] != '\n') ++i;
  ++i;
  // A "$P" line lists names parted by "$", so a name that begins with H looks like a page marker
  // there, as in "$PAU$HIST". Until that line ends "$H" is therefore taken as text.
  bool pOnLine = false;
  int o = 0;
  for (; i < n; ++i) {
    unsigned char c = raw[i];
    if (c == '\r') continue;
    if (c == '\n') pOnLine = false;
    if (c == '$' && i + 1 < n) {
      if (raw[i + 1] == 'P') pOnLine = true;
      if (raw[i + 1] == 'H' && !pOnLine) break;
      if (raw[i + 1] == '$') {  // keep the pair: shown as one "$"
        HLPbufS[o++] = c;
        HLPbufS[o++] = raw[++i];
        continue;
      }
    }
    // Each byte written stands for at least one byte read, so o cannot pass kHelpPageBytes and the
    // closing zero still fits.
    HLPbufS[o++] = c;
  }
  HLPbufS[o] = 0;
  HLPtekDL = o;
  return 0;
}

namespace {

// The number of the two digits of the help text at i (the digits there
// only: a byte that is none ends the number).
int twoDigits(int i) {
  int32_t v = 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(HLPbufS) + i, 2), 99, &v);
  return v;
}

}  // namespace

// The row of "$L" as a cell number: "05" gives 5 * 80 = 400, and HLPdsp1 divides by 80 again. A
// number cut off by the page's end gives 0.
int HLPdsp2(int i) {
  if (i < 0 || i + 1 >= HLPtekDL) return 0;
  return twoDigits(i) * 80;
}

// The character code of "$\" from two hexadecimal digits: "1B" gives 1 * 16 + 11 = 27. A character
// that is no such digit counts as 0.
int HLPdsp3(int i) {
  if (i < 0 || i + 1 >= HLPtekDL) return 0;
  return hexDigit(HLPbufS[i]) * 16 + hexDigit(HLPbufS[i + 1]);
}

// Handles the character behind "$X". With HLPzna 'A', "$XA" shows what follows and "$XB" hides it
// until "$Y" or another switch. Returns the last index used up, as the caller's loop steps on by
// itself; past the page's end that is the index before i.
int HLPdsp4(int i, bool& hidden) {
  if (i >= HLPtekDL) return i - 1;
  const int z = HLPbufS[i];
  if (HLPzna >= 0) hidden = HLPzna != 0 && HLPzna != z;
  return i;
}

int HLPdsp5a(int i) {
  while (i < HLPtekDL && HLPbufS[i] != '\n') ++i;
  return i;
}

// ~HLPzna turns the negative value back into the element's number.
bool HLPdsp5b(int i, int j) { return helpNamesElement(HLPbufS + i, j - i, ~HLPzna); }

int HLPdsp5(int i, bool& hidden) {
  const int j = HLPdsp5a(i);
  if (HLPzna < 0) hidden = !HLPdsp5b(i, j);
  return j;  // the line takes no screen row
}

// Returns the index of the second digit whether or not a function ran, so the digits of "$F" do
// not appear as text on a hidden or function-less page. Numbers other than 01 and 02 do nothing
// here.
int HLPfun(int i, bool call) {
  if (i + 1 >= HLPtekDL) return i - 1;
  if (HLPbufS[i] == '0' && HLPbufS[i + 1] == '1' && call) HLP01();
  if (HLPbufS[i] == '0' && HLPbufS[i + 1] == '2' && call) HLP02();
  return i + 1;
}

// Draws the page in HLPbufS, carrying out its "$" codes: colours, rows, functions, conditional
// text and character codes. Returns how many characters other than blanks it put out itself;
// HLPszu takes 0 as a page with nothing for the current choice and passes it over.
int HLPdsp1(const HelpLayout& layout) {
  int row = 0, col = 0;
  int attr = EnoriZ;
  bool hidden = false;
  int shown = 0;
  auto put = [&](int c) {
    // Row 24 belongs to the key bar, so text stops at row 23. Past column 79 characters are
    // dropped, or with lastColumnGoesOn keep overwriting the last column.
    if (row > 23 || (!layout.lastColumnGoesOn && col > 79)) return;
    int cc = col > 79 ? 79 : col;
    // Hidden text still moves the column on, and its line ends the row, so what follows "$Y"
    // stands where it would with everything shown.
    if (!hidden) {
      EKRdisNa(row * 80 + cc, c, attr, 1);
      if (c != ' ') ++shown;
    }
    if (col < 80) ++col;
  };
  for (int i = 0; i < HLPtekDL; ++i) {
    int c = HLPbufS[i];
    if (c == '\n') {
      ++row;
      col = 0;
      continue;
    }
    if (c == '\t') {
      for (int k = 0; k < 8; ++k) put(' ');
      continue;
    }
    if (c != '$' || i + 1 >= HLPtekDL) {
      put(c);
      continue;
    }
    int d = HLPbufS[++i];
    // Without functionsAndHiding these three letters are ordinary text and none of the hiding
    // takes place.
    if (!layout.functionsAndHiding && (d == 'X' || d == 'P' || d == 'Y')) {
      put(d);
      continue;
    }
    switch (d) {
      case '(': attr = EinsiZ; break;
      case '<': attr = EreviZ; break;
      case '[': attr = EmrniZ; break;
      case '{':
        if (layout.braceAttribute) attr = EinsiZ | 0x80;
        else put(d);
        break;
      case ')':
      case '>':
      case ']':
      case '}': attr = EnoriZ; break;
      case 'L':
        if (i + 2 < HLPtekDL) {
          row = HLPdsp2(i + 1) / 80;
          if (row < 0) row = 0;
          col = 0;
          i += 2;
        }
        break;
      case 'F':
        // layout.functions is handed any two-digit number, but not for hidden text. HLPfun is
        // called in either case, because it is what moves i past the digits.
        if (layout.functions && i + 2 < HLPtekDL && !hidden && HLPbufS[i + 1] >= '0' && HLPbufS[i + 1] <= '9' &&
            HLPbufS[i + 2] >= '0' && HLPbufS[i + 2] <= '9')
          layout.functions(twoDigits(i + 1));
        i = HLPfun(i + 1, layout.functionsAndHiding && !hidden);
        break;
      case 'X': i = HLPdsp4(i + 1, hidden); break;
      case 'P': i = HLPdsp5(i + 1, hidden); break;
      case 'Y': hidden = false; break;
      case '\\':
        if (i + 2 < HLPtekDL) {
          put(HLPdsp3(i + 1));
          i += 2;
        }
        break;
      default: put(d); break;
    }
  }
  return shown;
}

namespace {

// Outside the screen this gives 0, which blankCell counts as blank, so the searches below can look
// one cell beyond an edge.
int screenCh(int row, int col) {
  if (row < 0 || row > 24 || col < 0 || col > 79) return 0;
  return ekranZ[row * 80 + col];
}
bool blankCell(int c) { return c == ' ' || c == 0; }

// Puts the cells from "from" up to but not including "to" into ROBtmp, the length in byte 0 and
// the characters from byte 1, with no closing zero. Column 79 is left out.
void pick(int row, int from, int to) {
  int n = 0;
  for (int c = from; c < to && c < 79 && n < 80; ++c) ROBtmp[1 + n++] = static_cast<char>(screenCh(row, c));
  ROBtmp[0] = static_cast<char>(n);
}

}  // namespace

// Looks for the two typed digits in the picture on the screen, not in the help text, so whatever
// is displayed can be picked. The form "name (12)" is tried before "[12] name", and the name found
// is left in ROBtmp.
int HLPnn(int d1, int d2) { return HLPnn1(d1, d2) == 0 || HLPnn2(d1, d2) == 0 ? 0 : -1; }

int HLPnn1(int d1, int d2) {
  for (int r = 0; r < 24; ++r) {
    for (int c = 2; c <= 76; ++c) {
      if (screenCh(r, c) != '(' || screenCh(r, c + 1) != d1 || screenCh(r, c + 2) != d2 || screenCh(r, c + 3) != ')')
        continue;
      int before = screenCh(r, c - 1);
      if (!blankCell(before) && before != '}') continue;
      int e = c - 1;
      while (e >= 0 && blankCell(screenCh(r, e))) --e;
      if (e < 0) continue;
      // Braces allow a name with blanks: "{two words} (12)" gives "two words", while "see NAME
      // (12)" gives just the word NAME. A closing brace without an opening one is passed over and
      // the search goes on.
      if (screenCh(r, e) == '}') {
        int b = e - 1;
        while (b >= 0 && screenCh(r, b) != '{') --b;
        if (b < 0) continue;
        pick(r, b + 1, e);
      } else {
        int b = e;
        while (b > 0 && !blankCell(screenCh(r, b - 1))) --b;
        pick(r, b, e + 1);
      }
      return 0;
    }
  }
  return -1;
}

int HLPnn2(int d1, int d2) {
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c <= 74; ++c) {
      if (screenCh(r, c) != '[' || screenCh(r, c + 1) != d1 || screenCh(r, c + 2) != d2 || screenCh(r, c + 3) != ']')
        continue;
      int b = c + 4;
      while (b < 80 && blankCell(screenCh(r, b))) ++b;
      if (b >= 80) continue;
      // The mirror of HLPnn1: here the name follows the number, in braces or up to the next blank.
      if (screenCh(r, b) == '{') {
        int e = b + 1;
        while (e < 80 && screenCh(r, e) != '}') ++e;
        pick(r, b + 1, e);
      } else {
        int e = b;
        while (e < 80 && !blankCell(screenCh(r, e))) ++e;
        pick(r, b, e);
      }
      return 0;
    }
  }
  return -1;
}

namespace {

// The clock of the help bar: hours and minutes at row 24, column 70.
constexpr int kClockPos = 2470;
constexpr int kClockForm = 4;

// Positions are row * 100 + column, 2412 being row 24, column 12, so adding the key's length puts
// the label right behind it.
void barKey(int pos, const char* key, const char* label) {
  EKRpri2(pos, key);
  EKRpri1(pos + static_cast<int>(std::strlen(key)), label);
}

// Row 22 of the administrator pages: the current mask, and the keys that
// step to the previous and next mask while HLPmas is set.
void drawMaskLine() {
  EKRpri1a(2205, "maska $$:  ", nrmas);
  if (nrmas >= 0 && nrmas < kMasks) {
    const std::string name(MASnaz[nrmas], strnlen(MASnaz[nrmas], 40));
    EKRpri1(2216, name.c_str());
  }
  if (!HLPmas) return;
  barKey(2252, "F2", " MAS-");
  barKey(2262, "F3", " MAS+");
}

void drawBar(int has_previous, int has_next, int admin) {
  if (admin) drawMaskLine();
  CLREKRi(24);
  if (has_next) barKey(2400, " N ", MZ("następny"));
  if (has_previous) barKey(2412, " P ", "poprzedni");
  barKey(2425, " Esc ", "koniec");
  if (HLPwsk == 1) EKRpri2(2437, " F ");
  EKRpri2(2441, " L ");
  EKRpri1(2444, MZ("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"));
  EKRpri2(2463, " D ");
  HLPdzw();
  EKRpri2(2467, " T ");
  DTIM(kClockPos, kClockForm);
}

}  // namespace

// Waits on a page until a key means something to the caller. 127 leaves, a small positive or
// negative number steps that many pages, 0 asks for the same page to be drawn again. kKeyF2 and
// kKeyF3 come back as they are when admin and HLPmas are set; being negative too, they must be
// tested before the sign of the step.
int HLPcdd(int has_previous, int has_next, int admin, int page) {
  (void)page;
  drawBar(has_previous, has_next, admin);
  // An empty pick, so after 127 the caller finds a name in ROBtmp only when two digits chose one.
  ROBtmp[0] = 0;
  for (;;) {
    // The clock runs while the user reads the page.
    if (keyboardNext()) WypZeg(kClockPos, kClockForm);
    int k = getzn("*", "*", 2);
    switch (k) {
      case 'N':
      case kKeyPgDn:
        if (has_next) return 1;
        break;
      case 'P':
      case kKeyPgUp:
        if (has_previous) return -1;
        break;
      // "+3" gives 3 and "-3" gives -3; the step may go past the last page, so the callers limit
      // it.
      case '+':
      case '-': {
        int d = getzn("*", "*", 2);
        if (d >= '0' && d <= '9') {
          if (k == '+' && has_next) return d - '0';
          if (k == '-' && has_previous) return -(d - '0');
        }
        break;
      }
      case 27:
      case kKeyF10: return 127;
      case '?': HLPprog(20, page); break;
      case 'D':
        dzwon = !dzwon;
        BUCZ();
        HLPdzw();
        break;
      case 'L':
        pollit = !pollit;
        return 0;
      case 'F':
        HLPwsk = !HLPwsk;
        if (HLPwsk == 1) EKRpri2(2437, " F ");
        else EKRpri1(2437, "   ");
        break;
      case kKeyF2:
      case kKeyF3:
        if (admin && HLPmas) return k;
        break;
      case kKeyF1:
      case kKeyShiftF1:
        // The administrator pages, when a structure is loaded.
        if (!admin && OPIstr.count > 0 && OPInaz.count > 0) {
          // -k is the scan code: 59 for F1, for which leftOut drops what the current mask hides,
          // while Shift+F1 passes another number and gets the whole structure. The test of admin
          // keeps these pages from opening themselves again.
          HLPadm(-k);
          return 0;
        }
        break;
      default:
        if (!admin && k >= '0' && k <= '9') {
          int k2 = getzn("*", "*", 2);
          if (k2 >= '0' && k2 <= '9') {
            if (HLPnn(k, k2) == 0) return 127;
            break;
          }
          // The non-digit acts as if typed alone.
          if (k2 == kKeyEsc || k2 == kKeyF10) return 127;
          if ((k2 == 'N' || k2 == kKeyPgDn) && has_next) return 1;
          if ((k2 == 'P' || k2 == kKeyPgUp) && has_previous) return -1;
        }
        break;
    }
  }
}

// Shows the pages of a topic until the user leaves, then puts back the screen and the cursor.
// Returns -1 when no page was found or all of them turned out empty under the current HLPzna,
// otherwise 0. Bit 0x08 of MACsta is set for as long as the pages are up.
int HLPszu(const char* topic, int which) {
  if (MACsta & 0x01) return -1;
  if (!topic || std::strlen(topic) < 3) return -1;
  int choose = which;
  // F1 opens the help that HLPwsk prefers and Shift+F1 the other one; any other value of which is
  // the choice itself.
  if (which == scanOf(kKeyF1)) choose = HLPwsk == 1 ? 1 : 0;
  if (which == scanOf(kKeyShiftF1)) choose = HLPwsk == 1 ? 0 : 1;
  int first, last;
  if (!topicRange(topic, choose, &first, &last)) return -1;
  int fd = (choose == 1 && FDhp1 >= 0) ? FDhp1 : FDhp;
  MACsta |= 0x08;
  int cursor = wskkur;
  KURSOR(0);
  unsigned char save[4000];
  EKRscaTb(save);
  int cur = first;
  // A digit as the fourth character asks for a page within the topic: "ABC2" opens the third page
  // of ABC if there is one, else the first. topic[3] may be read because the length is known to be
  // at least 3.
  if (topic[3] >= '0' && topic[3] <= '9' && first + (topic[3] - '0') <= last) cur = first + (topic[3] - '0');
  int dir = 1;
  bool empty = false;
  // The count limits all turns, passing over empty pages as well as steps by key, so the loop has
  // an end whatever the pages hold.
  for (int guard = 0; guard < 4 * kHelpPages; ++guard) {
    CLREKR();
    int shown = 0;
    bool read = HLPdsp(cur, fd) == 0;
    if (read) shown = HLPdsp1();
    // Empty pages at either end are cut off the range, so the bar offers no step towards them:
    // with pages 4 to 6 and 4 empty, first becomes 5 and "previous" is gone. An empty page in the
    // middle is passed in the direction of the last step. A page that could not be read is not
    // treated as empty and waits for a key.
    if (read && shown == 0) {
      if (cur == first && first < last) {
        first = cur + 1;
        cur = first;
        continue;
      }
      if (cur == last && last > first) {
        last = cur - 1;
        cur = last;
        continue;
      }
      if (first == last) {
        empty = true;
        break;
      }
      int next = cur + dir;
      if (next >= first && next <= last) {
        cur = next;
        continue;
      }
    }
    int step = HLPcdd(cur > first, cur < last, 0, cur);
    if (step == 127) break;
    if (step > 0) {
      dir = 1;
      cur = cur + step > last ? last : cur + step;
    } else if (step < 0) {
      dir = -1;
      cur = cur + step < first ? first : cur + step;
    }
  }
  EKRdisTb(save);
  KURSOR(cursor);
  MACsta &= ~0x08;
  return empty ? -1 : 0;
}

int HLPprog(int row, int page) {
  CLREKRj(row, row + 4);
  std::string cwd = plat::dos_getcwd();
  std::string line = MZ("Bieżący katalog: ") + cwd;
  EKRpri1(row * 100, line.c_str());
  line = std::string("Program: ") + (argvP ? argvP : "");
  EKRpri1((row + 1) * 100, line.c_str());
  // HLPotw1 fills these in the order it tries the places and stops at the first that opens, so the
  // last one filled is where the help was found.
  const char* used = helpt3[0] ? helpt3 : helpt2[0] ? helpt2 : helpt1;
  line = std::string("help: ") + used;
  EKRpri1((row + 2) * 100, line.c_str());
  if (page >= 0 && page < HELP.count) {
    line = "strona: " + std::string(HELP.page[page].key, 4);
    EKRpri1((row + 3) * 100, line.c_str());
  }
  return 0;
}

// ---- Pick-lists -------------------------------------------------------------------
namespace {

// One numbered item of a pick-list.
void listItem(int first_row, int k, const char* name, int len) {
  // The form of a cell is shared with itemName, which reads names back from the screen: four cells
  // of 20 columns a row, the number, dot and blank taking the first 6. Item 5 of a list from row 1
  // stands in row 2 at column 20. A change here has to be made there too.
  char cell[32];
  char shown[15];
  int n = len < 14 ? len : 14;
  for (int i = 0; i < 14; ++i) {
    unsigned char c = i < n ? static_cast<unsigned char>(name[i]) : ' ';
    shown[i] = c == 252 ? ' ' : static_cast<char>(c);
  }
  shown[14] = 0;
  std::snprintf(cell, sizeof cell, "%4d. %s", k + 1, shown);
  int row = first_row + k / 4;
  if (row > 24) return;
  int c0 = (k % 4) * 20;
  for (int i = 0; cell[i] && c0 + i < 80; ++i) {
    int at = row * 80 + c0 + i;
    // The last cell of the screen, 1999, is left unwritten.
    if (at < 1999) EKRdisNa(at, static_cast<unsigned char>(cell[i]), EnoriZ, 1);
  }
}

int listRow = 1;  // first row of the current pick-list

// Name of item k as it stands on the screen.
int itemName(int k, char* out) {
  // Reading stops at the first blank or after 12 characters, so a name with a filler, which
  // listItem shows as a blank, comes back cut at it. Items below row 24 give an empty name.
  int row = listRow + k / 4;
  int c0 = (k % 4) * 20 + 6;
  int n = 0;
  while (n < 12 && row < 25) {
    int c = screenCh(row, c0 + n);
    if (blankCell(c)) break;
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
  return n;
}

}  // namespace

int HLPindx() {
  EKRpri1(1000, "Indeksy:");
  int n = 0;
  // Numbers are given by n and not by k, so a skipped entry leaves no gap in the list. The first
  // entry with another slot ends it.
  for (int k = 0; k < OPIindI.count && k < kMaxIndexes; ++k) {
    if (OPIindI.slot[k] != 0) break;
    int e = OPIindI.index[k];
    if (e < 0 || e >= OPIind.count) continue;
    listItem(11, n++, OPIind.e[e].name, OPIind.e[e].nameLen);
  }
  return n;
}

int HLPwyp(int kind, int first) {
  int n = 0;
  int count = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  if (kind == 0) {
    EKRpri1(0, "Pola:");
    for (int e = 0; e < count; ++e)
      if (!(OPIstr.el[e].flags & kElemSubfield)) listItem(1, n++, OPInaz.el[e].name, OPInaz.el[e].nameLen);
  } else {
    EKRpri1(300, "podpola:");
    for (int e = first; e >= 0 && e < count && (OPIstr.el[e].flags & kElemSubfield); ++e)
      listItem(4, n++, OPInaz.el[e].name, OPInaz.el[e].nameLen);
  }
  return n;
}

// Left and Right go round at the ends of the list, Up and Down stay put. With 10 items Left from 0
// gives 9, and Down from 7 stays at 7 because 11 is off the list.
int HLPstrN2(int position, int count, int scan_code) {
  switch (scan_code) {
    case kKeyHome:
    case kKeyCtrlHome: return 0;
    case kKeyEnd:
    case kKeyCtrlEnd: return count - 1;
    case kKeyLeft:
    case kKeyCtrlLeft:
    case kKeyShiftTab:
    case kKeyCtrlTab: return position > 0 ? position - 1 : count - 1;
    case kKeyRight:
    case kKeyCtrlRight: return position + 1 < count ? position + 1 : 0;
    case kKeyUp: return position - 4 >= 0 ? position - 4 : position;
    case kKeyDown: return position + 4 < count ? position + 4 : position;
    default: return position;
  }
}

// A position of 1000 or more means that a number is being typed and the next digit may extend it.
// With 30 items, "1" gives 1000 (item 1), then "2" gives 1011 (item 12), then "5" gives 1024: 125
// is off the list, but 25, from the last digit and the new one, is on it.
int HLPstrN1(int position, int count, int key, int first_row) {
  listRow = first_row;
  bool pending = position >= 1000;
  int cur = pending ? position - 1000 : position;
  bool digit = key >= '0' && key <= '9';
  if (digit) {
    int d = key - '0';
    // Unless a number is already being typed, a name that begins with the digit goes before the
    // item of that number, and the search by first character below finds it.
    bool begins = false;
    char name[13];
    for (int k = 0; k < count && !pending; ++k)
      if (itemName(k, name) > 0 && TOUP(static_cast<unsigned char>(name[0])) == key) begins = true;
    if (!begins || pending) {
      if (pending) {
        // The digit behind the number typed before it, else behind that
        // number's last digit, else alone: the first of them on the list.
        const int number = cur + 1;
        for (const int64_t before : {static_cast<int64_t>(number), static_cast<int64_t>(number % 10)}) {
          int64_t a = 0;
          if (plat::number_then_digit(before, static_cast<char>(key), count, &a) == plat::kNumberRead && a >= 1)
            return static_cast<int>(a) - 1 + 1000;
        }
        if (d >= 1 && d <= count) return d - 1 + 1000;
        return cur + 1000;
      }
      if (d >= 1 && d <= count) return d - 1 + 1000;
      return cur;
    }
  }
  if (key == kKeyTab) return cur + 1 < count ? cur + 1 : 0;
  // The search starts behind the current item and comes to that item last, so pressing the same
  // character again goes through all names that begin with it.
  for (int s = 1; s <= count; ++s) {
    int k = (cur + s) % count;
    char name[13];
    if (itemName(k, name) > 0 && TOUP(static_cast<unsigned char>(name[0])) == key) return k;
  }
  return cur;
}

int HLPstrN(int count, int first_row) {
  listRow = first_row;
  ROBtmp[0] = 0;
  if (count <= 0) return 0;  // nothing to pick from
  // A list from row 1 with four items a row reaches row 22 with 88 items and row 23 with 92, so
  // each hint is written only when its row is free.
  if (count <= 88) EKRpri1(2300, MZ("Wybranie nazwy przez strzałki, \"Home\", \"End\", pierwszy znak nazwy lub numer"));
  if (count <= 92) EKRpri1(2400, MZ("Naciśnij \"Esc\" lub wybierz nazwę i #F"));
  int pos = 0;
  for (;;) {
    int cur = pos >= 1000 ? pos - 1000 : pos;
    int row = first_row + cur / 4;
    int col = (cur % 4) * 20 + 1;
    if (row < 25) DISPonof(row, col, 17);
    int k = getzn("*", "*", 2);
    if (row < 25) DISPonof(row, col, -17);
    if (k == kKeyEsc || k == kKeyF10 || k == kKeyCtrlF10) return 0;
    if (k == kKeyEnter) {
      // The name is taken from the screen, so ROBtmp receives it as displayed and with at most 12
      // characters. Leaving with Esc or F10 keeps the length 0 set at the start.
      char name[13];
      int n = itemName(cur, name);
      ROBtmp[0] = static_cast<char>(n);
      std::memcpy(ROBtmp + 1, name, static_cast<size_t>(n));
      return 0;
    }
    // Special keys have negative codes; they move from the plain position and so drop a number
    // being typed.
    if (k < 0) {
      pos = HLPstrN2(cur, count, k);
    } else if (pos >= 1000 && !(k >= '0' && k <= '9')) {
      pos = HLPstrN1(cur, count, k, first_row);  // the waiting ends
    } else {
      pos = HLPstrN1(pos, count, k, first_row);
    }
  }
}

// Offers the indexes (0), the fields (1) or the subfields of field BUFxy (any other kind) on a
// cleared screen. The pick is left in ROBtmp, not in the result, and an empty list ends at once
// with length 0.
int HLPstr(int kind) {
  unsigned char save[4000];
  EKRscaTb(save);
  int cursor = wskkur;
  KURSOR(0);
  CLREKR();
  ROBtmp[0] = 0;
  int count = 0, first_row = 1;
  if (kind == 0) {
    count = HLPindx();
    first_row = 11;
  } else if (kind == 1) {
    count = HLPwyp(0, 0);
    first_row = 1;
  } else {
    int field = BUFxy;
    if (field >= 0 && field < OPInaz.count) {
      EKRpri1(100, "Pole: ");
      char name[15] = {};
      int n = OPInaz.el[field].nameLen < 14 ? OPInaz.el[field].nameLen : 14;
      for (int i = 0; i < n; ++i) name[i] = static_cast<unsigned char>(OPInaz.el[field].name[i]) == 252 ? ' ' : OPInaz.el[field].name[i];
      EKRpri1(206, name);
      count = HLPwyp(1, field + 1);
    }
    first_row = 4;
  }
  HLPstrN(count, first_row);
  EKRdisTb(save);
  KURSOR(cursor);
  return 0;
}

// ---- Information pages ---------------------------------------------------------
namespace {

std::string elementName(int e) {
  std::string n;
  if (e < 0 || e >= OPInaz.count) return n;
  for (int i = 0; i < OPInaz.el[e].nameLen && i < 12; ++i) {
    unsigned char c = static_cast<unsigned char>(OPInaz.el[e].name[i]);
    n += c == 252 ? ' ' : static_cast<char>(c);
  }
  return n;
}

int structureCount() { return OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count; }

// Whether the structure pages of a mode leave element e out: in mode 59
// what the current mask hides, a hidden field with all its subfields (the
// document shows none of them).
bool leftOut(int e, int mode) {
  if (mode != 59) return false;
  const int f = fieldOf(e);
  return (OPInaz.el[e].flags & 2) || (f >= 0 && (OPInaz.el[f].flags & 2));
}

int mainIndexCount() {
  int n = 0;
  while (n < OPIindI.count && n < kMaxIndexes && OPIindI.slot[n] == 0) ++n;
  return n;
}

}  // namespace

// Sets words one after another and starts a new row at column 8 rather than split a word at column
// 70. The rows added are counted in extra even when print is off, so one run can measure an entry
// and a second run draw it the same way.
void HLPflow::put(const std::string& w) {
  if (col + static_cast<int>(w.size()) > 70) {
    ++row;
    ++extra;
    col = 8;
  }
  if (print && row < 20) EKRpri1(row * 100 + col, w.c_str());
  col += static_cast<int>(w.size());
}

// Elements of an index without composite keys.
int HLPadm5(int entry, HLPflow& f) {
  int count = structureCount();
  int field = -1;
  bool first = true;
  for (int e = 0; e < count; ++e) {
    if (!(OPIstr.el[e].flags & kElemSubfield)) {
      field = e;
      continue;
    }
    if (OPIstr.el[e].index != entry) continue;
    std::string w = first ? "" : ", ";
    // The field's name is written once, before its first subfield in this index, and field is then
    // cleared: a field AU with two such subfields a and b reads "AU/a, b".
    if (field >= 0) {
      w += elementName(field) + "/";
      field = -1;
    }
    f.put(w + elementName(e));
    first = false;
  }
  return f.extra;
}

// Elements of an index built from subfields: each field with its key
// subfields in the order of their key positions.
int HLPadm6(int entry, HLPflow& f) {
  int count = structureCount();
  bool firstField = true;
  for (int e = 0; e < count; ++e) {
    if ((OPIstr.el[e].flags & kElemSubfield) || OPIstr.el[e].index != entry) continue;
    f.put((firstField ? "" : ", ") + elementName(e) + "/");
    firstField = false;
    HLPadm7(e, f);
  }
  return f.extra;
}

int HLPadm7(int field, HLPflow& f) {
  const int count = structureCount();
  if (field < 0 || field >= count) return f.extra;
  int last = field + 1;
  while (last < count && (OPIstr.el[last].flags & kElemSubfield)) ++last;
  int prev = -1;
  // Goes through the key positions in rising order, as the subfields may stand in the structure in
  // another; position 0 is not part of the key.
  for (int pos = 1; pos < 256; ++pos) {
    for (int q = field + 1; q < last; ++q) {
      if (OPIstr.el[q].composite != pos) continue;
      std::string sep;
      // A dash joins neighbouring positions, and a comma marks a gap or a new group of 16.
      // Positions 1, 2, 3, 17, 18 read as "a-b-c, d-e", and 16 followed by 17 is parted too.
      if (prev >= 0) sep = (pos == prev + 1 && pos % 16 != 1) ? "-" : ", ";
      f.put(sep + elementName(q));
      prev = pos;
    }
  }
  return f.extra;
}


// Returns the number of rows the entry takes, or 0 for a position or index out of range. With
// print 0 it measures without drawing, which HLPadm3 does before deciding on the page.
int HLPadm4(int position, int row, int print) {
  if (position < 0 || position >= OPIindI.count) return 0;
  int entry = OPIindI.index[position];
  if (entry < 0 || entry >= OPIind.count) return 0;
  const IndexEntry& ie = OPIind.e[entry];
  char head[32];
  char name[13] = {};
  std::memcpy(name, ie.name, ie.nameLen < 12 ? ie.nameLen : 12);
  std::snprintf(head, sizeof head, "%2d. %c%-12s (", position + 1, (ie.flags & kIdxComposite) ? '*' : ' ', name);
  HLPflow f{row, 0, print != 0};
  f.put(head);
  if (ie.flags & kIdxComposite) HLPadm6(entry, f);
  else HLPadm5(entry, f);
  f.put(")");
  return 1 + f.extra;
}

// Lays out all pages from the first on each call, drawing just the one asked for, so counting and
// showing break the list at the same places. Returns the number of pages, at least 1 even without
// an index.
int HLPadm3(int page, int count_only) {
  int n = mainIndexCount();
  int pages = 0, k = 0;
  while (k < n || pages == 0) {
    bool show = !count_only && pages == page;
    if (show) {
      EKRpri1(300, "Indeksy:");
      if (page > 0) EKRpri1(308, MZ(" (ciąg dalszy ze strony poprzedniej):"));
    }
    int used = 0;
    while (k < n) {
      int lines = HLPadm4(k, 4 + used, 0);
      // A page has 15 rows, from row 4 on. Entries of 10, 4 and 3 rows put two on the page and
      // move the third to the next, since 17 is too many. The test of used lets an entry longer
      // than a page still have one, or the loop would not get past it.
      if (used > 0 && used + lines > 15) break;
      if (show) HLPadm4(k, 4 + used, 1);
      used += lines;
      ++k;
    }
    if (show && k < n) EKRpri1(2040, MZ("ciąg dalszy na stronie następnej"));
    ++pages;
    if (k >= n) break;
  }
  return pages;
}

int HLPnazb(int position) {
  std::string t = NAZzew[0] ? std::string(NAZzew) : std::string();
  t += " (";
  t.append(NAZbaz, static_cast<size_t>(NAZbazDL > 0 && NAZbazDL < 64 ? NAZbazDL : 0));
  t += ")";
  int row = position / 100;
  if (row == 0) {
    static const char* const cp[4] = {" (M)", " (L)", " (I)", " (W)"};
    int c = wsklitB[0];
    if (c >= 0 && c <= 3) t += cp[c];
    EKRpri1(position, t.c_str());
    return 0;
  }
  EKRpri1(position, t.c_str());
  int col = position % 100;
  // With argvM the current directory moves to the next row behind that path; without it it stays
  // in the row of the database's name. It is left out when less than 10 columns remain.
  if (argvM) {
    ++row;
    EKRpri2(row * 100 + col, "BAZOSPIS: ");
    EKRpri1(row * 100 + col + 10, argvM);
    col += 10 + static_cast<int>(std::strlen(argvM)) + 6;
  } else {
    col += static_cast<int>(t.size()) + 6;
  }
  if (col < 70) {
    EKRpri2(row * 100 + col, MZ("BIEŻ.KAT.: "));
    EKRpri1(row * 100 + col + 11, plat::dos_getcwd().c_str());
  }
  return 0;
}

int HLPadm1(int page) {
  CLREKR();
  EKRpri2(0, "Baza: ");
  HLPnazb(6);
  if (page == 0) {
    char type;
    char path[65];
    int32_t blockLen = 0, records = 0, freeCount = 0, indexCount = 0;
    // When the database is not open or cannot be asked, the numbers are set to 0 and shown so.
    if (id[0][0] <= 0 || INFORD(id[0][0], path, &type, &blockLen, &records, &freeCount, &indexCount) != 0)
      blockLen = records = freeCount = 0;
    EKRpri1(100, MZ("Dł. rekordu w bazie:"));
    const char* letter = blockLen == 246 ? "K" : blockLen == 502 ? "S" : blockLen == 758 ? "D" : blockLen == 1014 ? "B" : nullptr;
    if (letter) EKRpri1(128, letter);
    else EKRpri1a(125, "$$$$", blockLen);
    EKRpri1a(135, "l. dok.: $$$$$$", records);
    EKRpri1a(154, "l. pustych rek.: $$$$$$", freeCount);
    int32_t iblock = 0, irec = 0, ifree = 0;
    if (id[0][1] <= 0 || INFORD(id[0][1], path, &type, &iblock, &irec, &ifree, &indexCount) != 0) iblock = irec = ifree = 0;
    EKRpri1a(200, MZ("Dł. bloku w indeksach:   $$$$"), iblock);
    EKRpri1a(235, "l. rek.: $$$$$$", irec);
    EKRpri1a(254, "l. pustych bl.:  $$$$$$", ifree);
  }
  return HLPadm3(page, 0);
}

int HLPadm8(int first, int end, int mode) {
  CLREKR();
  EKRpri1(0, "Struktura dokumentu:");
  if (mode == 59) EKRpri1(20, MZ(" (tylko #N wskazane w masce):"));
  int row = 0;
  int fieldNo = 0;
  // Fields on earlier pages are counted first, and hidden fields below are counted before they are
  // skipped, so a field has the same number on every page and under every mask.
  for (int e = 0; e < first; ++e)
    if (!(OPIstr.el[e].flags & kElemSubfield)) ++fieldNo;
  int count = structureCount();
  int col = 0, onLine = 0;
  for (int e = first; e < end && e < count; ++e) {
    bool sub = OPIstr.el[e].flags & kElemSubfield;
    if (!sub) ++fieldNo;
    if (leftOut(e, mode)) continue;
    char cell[32];
    if (!sub) {
      ++row;
      std::snprintf(cell, sizeof cell, "%3d. %-14s", fieldNo, elementName(e).c_str());
      if (row < 20) EKRpri1(row * 100, cell);
      col = 19;
      onLine = 0;
    } else {
      if (onLine == 5) {
        ++row;
        col = 19;
        onLine = 0;
      }
      std::snprintf(cell, sizeof cell, "%-14s", elementName(e).c_str());
      if (row < 20 && col < 80) EKRpri1(row * 100 + col, cell);
      col += 14;
      ++onLine;
    }
  }
  return 0;
}

namespace {

// Structure pages: the first element of each.
int structurePages(int mode, int* starts, int max) {
  // Finds where the structure pages begin. A field's rows are known only when the next shown field
  // or the end is reached, so they are added then, and the extra turn at e == count closes the
  // last field. The result may exceed max, though starts is filled no further.
  int count = structureCount();
  int pages = 0, lines = 0, subs = 0;
  bool anyField = false;
  for (int e = 0; e <= count; ++e) {
    bool end = e == count;
    bool sub = !end && (OPIstr.el[e].flags & kElemSubfield);
    if (!end && leftOut(e, mode)) continue;
    if (sub) {
      ++subs;
      continue;
    }
    if (anyField) {
      // Counts four subfields to a row, at least one row a field, while HLPadm8 sets five, so no
      // field is drawn in more rows than counted here: 9 subfields count as 3 rows and take 2.
      int need = (subs + 3) / 4 > 1 ? (subs + 3) / 4 : 1;
      lines += need;
    }
    subs = 0;
    if (end) break;
    // The page is closed at the first field met after more than 17 rows, so fields of one row each
    // come 18 to a page.
    if (pages == 0 || lines > 17) {
      if (pages < max) starts[pages] = e;
      ++pages;
      lines = 0;
    }
    anyField = true;
  }
  return pages;
}

// The pages of the administrator view under the current mask: the index
// pages first, then the structure pages, each starting at a field.
struct AdminPages {
  int starts[kMaxElements / 2 + 1];
  int structure = 0;
  int indexes = 0;

  // Has to run before show and again after each change of mask, as in mode 59 the mask decides
  // which elements are laid out. At least one index page is counted, so page 0 exists even when
  // the mask hides the whole structure.
  void compute(int mode) {
    const int room = static_cast<int>(sizeof starts / sizeof starts[0]);
    structure = structurePages(mode, starts, room);
    if (structure > room) structure = room;
    indexes = HLPadm3(0, 1);
  }
  int total() const { return indexes + structure; }
  void show(int page, int mode) const {
    if (page < indexes) {
      HLPadm1(page);
      return;
    }
    const int sp = page - indexes;
    // A page ends where the next one starts, the last at the end of the structure.
    const int end = sp + 1 < structure ? starts[sp + 1] : structureCount();
    HLPadm8(starts[sp], end, mode);
  }
};

}  // namespace

int HLPadm(int mode) {
  unsigned char save[4000];
  EKRscaTb(save);
  AdminPages pages;
  pages.compute(mode);
  int cur = 0;
  for (;;) {
    const int total = pages.total();
    pages.show(cur, mode);
    // -1 stands for no help page, so "?" leaves out the line with the page's key.
    const int step = HLPcdd(cur > 0, cur + 1 < total, 1, -1);
    if (step == 127) break;
    if (step == kKeyF2 || step == kKeyF3) {
      // Another mask: its names, and in mode 59 the elements it shows.
      MAS4(step == kKeyF2 ? -1 : 1);
      pages.compute(mode);
      // The number of structure pages may differ under the new mask, so the old page number could
      // lie beyond the end.
      cur = 0;
      continue;
    }
    if (step > 0) cur = cur + step < total ? cur + step : total - 1;
    if (step < 0) cur = cur + step > 0 ? cur + step : 0;
  }
  EKRdisTb(save);
  return 0;
}

int HLP01() {
  WERSJA();
  HLPnazb(521);
  if (wskop1 == 'c') EKRpri1(729, MZ(" z możliwością modyfikacji;"));
  if (wskop1 == 'w') EKRpri1(721, "modyfikacji;");
  if (wskop1 != 'w') CLREKRj(19, 25);
  int32_t documents = 0, indexes = 0;
  if (id[0][0] > 0) DAJinf(0, &documents, &indexes);
  EKRpri1a(825, "$$$$$$", documents);
  EKRpri1a(846, "$$$", mainIndexCount());
  // LISPOL is below 0 for a list that is a range or a file; 0 is shown then.
  EKRpri1a(932, "$$$$", LISPOL > 0 ? LISPOL : 0);
  EKRpri2(940, "Maks.:");
  EKRpri1(947, MZ(" dł. dok.: xxxxx, LISTA: xxxxx"));
  // Written over the "xxxxx" of the text above: that starts at column 47 and has 11 characters
  // before the first group, hence 58, and 9 more after its five, hence 72. A change to the wording
  // moves these columns.
  EKRpri1a(958, "$$$$$", DLBUF);
  EKRpri1a(972, "$$$$$", LIPlis);
  HLPindx();
  return 0;
}

int HLP02() {
  // With no query there is nothing for DISPkry to show, and row 1 is cleared instead.
  if (KRYTile() <= 0) {
    CLREKRi(1);
    return 0;
  }
  CLREKRi(2);
  static const char* const kMode[3] = {" I ", "LUB", " I*"};
  EKRpri2(165, kMode[wsklub >= 0 && wsklub <= 2 ? wsklub : 0]);
  DISPkry();
  return 0;
}
