// The index browser: the window, its lines and counts, moving through the
// index and the key loop.
#include "retrieval/IND.h"

#include <algorithm>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

// Draws a window of index keys on the screen, moves it through the index and runs the key loop
// over it. A line move or page move takes a drawn line's full key back from g_lines into IND0,
// lets a search replace it, then draws and remembers what was found. IND0 is thus both the search
// position and scratch space, so code that must keep the position saves it and puts it back. The
// reference steers the next search: 0 stands before the documents of the key, kIndPastKey after
// them. The caller sets nrind, CZYss2 and EKRind first; KLUlic and KLUnr then describe what is on
// screen.
IndexPosition IND0;
int CZYss2 = 0;
int16_t EKRind[7] = {0, 80, 0, 20, 17, 1, 1};
uint8_t KLUost[32];
int KLUnr = 0;
int KLUlic = 0;
int INDmin = 0;
int INDmax = 0;

namespace {

constexpr int kMaxLines = 25;
constexpr int kCountWidth = 6;

// What the window drew on each line: the entry's full key, whether it came
// from the authority index alone, and its count when shown whole.
struct Line {
  uint8_t key[kIndKeyRoom];
  int kind;
  int32_t count;
};
Line g_lines[kMaxLines];

int left() { return EKRind[0]; }
int firstRow() { return EKRind[2]; }
// The last row is excluded, so the initial geometry of rows 0 to 20 gives 20 lines. The clamp to
// kMaxLines keeps a line number below rows() inside g_lines.
int rows() { return std::clamp(EKRind[3] - EKRind[2], 0, kMaxLines); }
int rightEnd() { return std::min(80, EKRind[1] + 1); }
// The count needs eight columns: six digits and the ".." of a cut count. With left column 0 and
// key width 17 the right column must be at least 25.
bool countFits() { return EKRind[1] >= EKRind[0] + EKRind[4] + 8; }
int shownWidth() { return std::clamp(std::min(DAJdlI(), static_cast<int>(EKRind[4])), 0, kIndKeyRoom); }
int countColumn() { return left() + EKRind[4]; }

// The IndexTable entry of the current index, -1 for "ss" or none.
int currentEntry() {
  // nrind is a position in the ordered list, not in OPIind. Both steps are checked against the
  // table's count and against kMaxIndexes, so a stale nrind gives -1 and not a read past a table.
  if (CZYss2 == 1 || nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return -1;
  const int k = OPIindI.index[nrind];
  return k < OPIind.count && k < kMaxIndexes ? k : -1;
}

int punctuation() {
  const int k = currentEntry();
  return k >= 0 && (OPIind.e[k].flags & kIdxPunct) ? 1 : 0;
}

void rightAlign(uint8_t* key) {
  const int k = currentEntry();
  if (k >= 0) KODadj(key, DAJdlI(), k);
}

void keyWaitingFlush() {
  while (plat::kbhit()) plat::getch();
}

// The prefix row (row 24) kept while the window is redrawn under it.
struct PrefixRow {
  char cells[80];
  PrefixRow() { EKRscaT(24 * 80, cells, 80); }
  // Puts back 79 of the 80 cells saved; the last column of the row is left as it is.
  void restore() const { EKRdisT(24 * 80, cells, 79); }
};

// The window's lines move by one (d -1: down, a new first line; 1: up).
void shiftLines(int d, int count) {
  // count includes the new line, so count - 1 entries move and the copy stays inside the window.
  // The freed entry keeps its old contents until drawLine fills it.
  if (count <= 0) return;
  if (d < 0) std::memmove(&g_lines[1], &g_lines[0], sizeof(Line) * static_cast<size_t>(count - 1));
  else std::memmove(&g_lines[0], &g_lines[1], sizeof(Line) * static_cast<size_t>(count - 1));
}

// Whether a drawn line is to be overwritten by the next (occurrence filter).
bool filteredOut(int kind, int count) {
  // A line is hidden only on the strength of a count really made: authority lines, uncounted
  // windows and a waiting key let it stand. With INDmin 3 a count of 2 is hidden, while -1, a
  // count cut short, stays.
  if (kind != 1 || wsklic == 1 || !countFits() || plat::kbhit()) return false;
  return (INDmin > 0 && count > 0 && count < INDmin) || (INDmax > 0 && count == -2);
}

// The first entry of the index from the start of the window's key.
void fromIndexStart() {
  KLUust0();
  IND0.reference = 0;
}

}  // namespace

// Slot 0 and "ss" are filled in first and replaced when an ordinary index is current. On false
// they may still be those defaults, so the result must be looked at before they are used.
bool INDbiez(int* slot, char symbol[3]) {
  *slot = 0;
  symbol[0] = 's';
  symbol[1] = 's';
  symbol[2] = 0;
  if (CZYss2 != 1) {
    const int k = currentEntry();
    if (k < 0) return false;
    *slot = OPIindI.slot[nrind];
    symbol[0] = OPIind.e[k].symbol[0];
    symbol[1] = OPIind.e[k].symbol[1];
  }
  return *slot >= 0 && *slot < kSlots && id[*slot][1] != 0;
}

int DAJdlI() {
  if (CZYss2 == 1) return kIndKeyRoom;
  const int k = currentEntry();
  return k >= 0 ? std::clamp(static_cast<int>(OPIind.e[k].keyLen), 0, kIndKeyRoom) : 0;
}

// The search works on copies, so a failed one leaves IND0 at the last entry found. Loops that
// search until -1 rely on this.
int KLUdaj(char mode) {
  int slot = 0;
  char symbol[3];
  if (!INDbiez(&slot, symbol)) return -1;
  uint8_t key[kIndKeyRoom];
  std::memcpy(key, IND0.key, sizeof key);
  int32_t reference = IND0.reference;
  if (DAJods(slot, symbol, key, &reference, mode) != 0) return -1;
  std::memcpy(IND0.key, key, sizeof key);
  IND0.reference = reference;
  return 0;
}

int KLUust0() {
  std::memset(IND0.key, 0, sizeof IND0.key);
  IND0.reference = 0;
  return 0;
}

// The prefix lives in IND0.key and is echoed on row 24. At n 0 the old key is wiped first, because
// positioning may have left a whole key there. Once kIndKeyRoom codes are in, further characters
// are ignored.
int KLUust(unsigned char c, int n) {
  IND0.reference = 0;
  if (n == 0) std::memset(IND0.key, 0, sizeof IND0.key);
  if (c == 8) {
    if (n == 0) return 0;
    --n;
    EKRdisC(24 * 80 + n, ' ');
    IND0.key[n] = 0;
  } else if (n < kIndKeyRoom) {
    const int code = KODz(c, punctuation());
    EKRdisC(24 * 80 + n, code != 0 ? c : ' ');
    // A character without a code is stored as 0, and a second one in a row does not lengthen the
    // prefix. Typing A, blank, blank, B leaves codes at positions 0 and 2 with a single 0 between
    // them.
    IND0.key[n] = static_cast<uint8_t>(code);
    // A blank counts only after a character that has a code.
    if (code != 0 || (n > 0 && IND0.key[n - 1] != 0)) ++n;
  }
  GOTOXY2(2400 + n);
  KURSOR(n > 0 ? 1 : 0);
  return n;
}

// ------------------------------------------------------------ the lines

int KLUlicz1(int line, char mode, int applyLimit) {
  if (!countFits() || line < 0 || line >= rows()) return 0;
  const int cell = (firstRow() + line) * 80 + countColumn();
  EKRpri1((firstRow() + line) * 100 + countColumn(), "liczenie");
  keyWaitingFlush();
  uint8_t key[kIndKeyRoom];
  std::memcpy(key, IND0.key, sizeof key);
  const int32_t reference = IND0.reference;
  // The entry in IND0 is itself the first one counted, so it must be a real entry and not just a
  // key with reference 0.
  int32_t n = 1;
  int result = 0;
  for (;;) {
    if (KONczy() != 0 || (applyLimit && INDkro > 0 && n >= INDkro)) {
      result = -1;
      break;
    }
    // Tested before the next search, so reaching the limit is enough: with INDmax 5 a key of
    // exactly five documents gives "5.." and -2.
    if (INDmax > 0 && n >= INDmax) {
      result = -2;
      break;
    }
    if (KLUdaj(mode) != 0) break;
    ++n;
  }
  // Counting moved IND0 along the documents of the key; the caller goes on searching from the
  // entry it drew.
  std::memcpy(IND0.key, key, sizeof key);
  IND0.reference = reference;
  CLREKR1O(countColumn(), countColumn() + 8, firstRow() + line, firstRow() + line + 1);
  char digits[12];
  ltoa0(std::min<int32_t>(n, 999999), digits, kCountWidth);
  EKRdisT(cell, digits, kCountWidth);
  if (result != 0) EKRdisT(cell + kCountWidth, "..", 2);
  // The screen may show up to 999999, but the result stops at 32767: 40000 documents are drawn as
  // such and returned as 32767.
  return result != 0 ? result : std::min<int32_t>(n, 32767);
}

int KLUlicz(int line, char mode) {
  if (wsklic == 1) return 0;
  return KLUlicz1(line, mode, 1);
}

namespace {

// Draws the entry in IND0 as a window line; its count goes backward ('R')
// from an entry found last of its key, else forward ('M').
int drawLine(int line, int kind, char mode) {
  if (line < 0 || line >= rows()) return 0;
  const int w = shownWidth();
  const int row = firstRow() + line;
  CLREKR1O(left(), rightEnd(), row, row + 1);
  DEKODt(IND0.key, reinterpret_cast<char*>(IND0.text), w, 0);
  EKRdisT(row * 80 + left(), reinterpret_cast<const char*>(IND0.text), w);
  Line& l = g_lines[line];
  std::memcpy(l.key, IND0.key, kIndKeyRoom);
  l.kind = kind;
  l.count = 0;
  // A key from the authority index alone has no documents here to count. Its arrow goes right
  // after the last non-blank character of the text.
  if (kind == 2) {
    if (left() == 0) {
      int end = w;
      while (end > 0 && IND0.text[end - 1] == ' ') --end;
      EKRpri1(row * 100 + end, " ===>");
    }
    return 0;
  }
  const int k = currentEntry();
  // The mark needs the window at column 0. With key width 17 the count takes columns 17 to 24 and
  // "(W)" starts at 27, clear of it.
  if (left() == 0 && k >= 0 && FDjox != -1 && NRbazy == 0 && nrjox >= 0 && nrjox < OPIstr.count &&
      OPIstr.el[nrjox].index == k) {
    // A copy on loan is marked.
    std::memset(OPIindWL, 0, 64);
    std::memcpy(OPIindWL, IND0.key, 32);
    int32_t reference = 0;
    if (GETjox(&reference, 0) == 0) EKRpri1(row * 100 + EKRind[4] + 10, "(W)");
  }
  const int count = KLUlicz(line, mode);
  // A count cut short is remembered as 0, but the raw -1 or -2 is returned, since the filter and
  // the fill loops act on it.
  l.count = count > 0 ? count : 0;
  return count;
}

}  // namespace

int KLUwyp1(int line, int kind) { return drawLine(line, kind, 'M'); }

int KLUpod(int on) {
  // The highlight is drawn from KLUnr, so it has to be turned off before KLUnr or the lines change
  // and on again afterwards.
  if (EKRind[5] != 1 || KLUnr < 0 || KLUnr >= KLUlic) return 0;
  const int w = std::max(shownWidth(), 1);
  DISPonof(firstRow() + KLUnr, left(), on ? w : -w);
  return 0;
}

int KLUwpi1(int line) {
  if (line < 0 || line >= KLUlic || line >= rows()) return -1;
  const Line& l = g_lines[line];
  std::memcpy(IND0.key, l.key, kIndKeyRoom);
  IND0.reference = 0;
  std::memset(IND0.text, ' ', sizeof IND0.text);
  EKRscaT((firstRow() + line) * 80 + left(), reinterpret_cast<char*>(IND0.text), shownWidth());
  IND0.count = l.count;
  return l.kind == 2 ? 1 : 0;
}

int CzytKluE(int level) {
  // For a drawn line this one call supplies the text, full key and count, whatever the level.
  // Levels 1 and 2 matter just for the fallback below.
  if (KLUwpi1(KLUnr) < 0) {
    // No line drawn: the text at the highlighted row is coded.
    const int w = shownWidth();
    std::memset(IND0.text, ' ', sizeof IND0.text);
    EKRscaT((firstRow() + KLUnr) * 80 + left(), reinterpret_cast<char*>(IND0.text), w);
    if (level >= 1) {
      const int k = currentEntry();
      KLwar(k >= 0 ? KLjak(k) : KeyCoding{}, IND0.text, w, IND0.key, kIndKeyRoom, level >= 2);
      IND0.reference = 0;
    }
  }
  if (level >= 3) std::memcpy(IND0.saved, IND0.key, sizeof IND0.saved);
  return 0;
}

// ------------------------------------------------------------ the window

namespace {

// Fills lines from `from` onward with the entries from IND0 on; the
// number of lines drawn.
int fillDown(int type, int from) {
  const int saveWsklic = wsklic;
  int line = from;
  while (line < rows()) {
    if (type == 1 && plat::kbhit()) {
      EKRpri1((firstRow() + line) * 100 + left() + 3, "...");
      break;
    }
    int kind = 1;
    if (KLUdajV('F', &kind) != 0) break;
    const int count = KLUwyp1(line, kind);
    // After a count was cut short the remaining lines are drawn uncounted, which also switches the
    // filter off for them. The caller's wsklic is put back at the end.
    if (INDmax > 0 && count == -1) wsklic = 1;
    IND0.reference = kIndPastKey;
    // A hidden entry leaves line unchanged, so the next entry is drawn over it. The reference past
    // the key, set just before, makes that next search leave the key.
    if (!filteredOut(kind, count)) ++line;
  }
  if (line < rows()) CLREKR1O(left(), rightEnd(), firstRow() + line, firstRow() + line + 1);
  wsklic = saveWsklic;
  return line;
}

}  // namespace

int KLUwyp(int type) {
  for (int attempt = 0;; ++attempt) {
    CLREKR1O(left(), rightEnd(), firstRow(), firstRow() + rows());
    KLUlic = 0;
    const int drawn = fillDown(type, 0);
    if (drawn > 0) {
      KLUlic = drawn;
      break;
    }
    // A window empty from the given key is tried once more from the start of the index if wrapping
    // is on; a second empty result means there is nothing to show.
    if (EKRind[6] != 1 || attempt > 0) return -1;
    BLAN(220);
    fromIndexStart();
  }
  if (KLUnr >= KLUlic) KLUnr = KLUlic - 1;
  if (KLUnr < 0) KLUnr = 0;
  KLUpod(1);
  return 0;
}

int KLUdop(int step, int scroll) {
  if (step > 0 && KLUlic <= 1) return 0;
  if (KLUlic <= 0) return 0;
  if (scroll == 0 && EKRind[5] == 1) {
    const int to = KLUnr + step;
    if (to >= 0 && to < KLUlic) {
      KLUpod(0);
      KLUnr = to;
      KLUpod(1);
      return 0;
    }
  }
  // Scrolling searches from the edge line, not the highlighted one. If nothing lies beyond, the
  // screen and g_lines are still untouched and the function just returns.
  KLUwpi1(step < 0 ? 0 : KLUlic - 1);
  int kind = 1;
  if (KLUdajV(step < 0 ? 'P' : '>', &kind) != 0) return 0;
  KLUpod(0);
  if (step < 0) {
    // Scrolling down lets a short window grow: 5 lines of 20 become 6, while a full window loses
    // its last line.
    const int span = std::min(KLUlic + 1, rows());
    EKRmovO(left(), rightEnd(), firstRow(), firstRow() + span, -1);
    shiftLines(-1, span);
    if (KLUlic < rows()) ++KLUlic;
    // The new first line counts backward from the last entry of its key.
    drawLine(0, kind, 'R');
  } else {
    EKRmovO(left(), rightEnd(), firstRow(), firstRow() + KLUlic, 1);
    shiftLines(1, KLUlic);
    KLUwyp1(KLUlic - 1, kind);
  }
  KLUpod(1);
  return 0;
}

int KLUup() {
  if (KLUlic <= 0) return 0;
  KLUwpi1(0);
  // Past the documents of the top key, the first backward search finds that key again. The old
  // first line so becomes the new last one, and pages overlap by one line.
  IND0.reference = kIndPastKey;
  KLUpod(0);
  CLREKR1O(left(), rightEnd(), firstRow(), firstRow() + rows());
  const int saveWsklic = wsklic;
  int line = rows() - 1;
  while (line >= 0) {
    int kind = 1;
    if (KLUdajV('D', &kind) != 0) break;
    const int count = drawLine(line, kind, 'R');
    if (INDmax > 0 && count == -1) wsklic = 1;
    // From now on each search yields the key before.
    IND0.reference = 0;
    if (!filteredOut(kind, count)) --line;
  }
  wsklic = saveWsklic;
  if (line >= 0) {
    // The beginning of the index came first: the window from its start.
    fromIndexStart();
    KLUwyp(0);
    return 0;
  }
  KLUlic = rows();
  if (KLUnr >= KLUlic) KLUnr = KLUlic - 1;
  KLUpod(1);
  return 0;
}

int KLUwypOd(const uint8_t* key) {
  // The local copy lets a caller pass a pointer into IND0 itself, where a direct memcpy could
  // overlap.
  uint8_t k[kIndKeyRoom];
  std::memcpy(k, key, sizeof k);
  KLUpod(0);
  std::memcpy(IND0.key, k, sizeof k);
  IND0.reference = 0;
  KLUnr = 0;
  return KLUwyp(0);
}

int KLUdn() {
  if (KLUlic <= 0) return 0;
  KLUwpi1(KLUlic - 1);
  uint8_t key[kIndKeyRoom];
  std::memcpy(key, IND0.key, sizeof key);
  KLUwypOd(key);
  return 0;
}

// ----------------------------------------------------------- commands

int ESCind(int scan) {
  switch (scan) {
    case 59:
    case 84: {
      static const char* const kTopics[3] = {"in3", "in2", "in4"};
      const int ctx = ogrind >= 0 && ogrind <= 2 ? ogrind : 2;
      if (ogrind != 0) HLPmas = 1;
      HLPszu(kTopics[ctx], scan);
      HLPmas = 0;
      return 0;
    }
    case 65: {
      if (KLUwpi1(KLUnr) != 0) return 0;
      // KLUwpi1 leaves reference 0, so the entry is fetched first; the count that follows starts
      // at 1 for it. This count ignores INDkro, though INDmax still applies.
      if (KLUdaj('E') == 0) KLUlicz1(KLUnr, 'M', 0);
      return 0;
    }
    case 71:
    case 119:
      KLUpod(0);
      KLUust0();
      if (KLUdaj('A') == 0) {
        KLUnr = 0;
        IND0.reference = 0;
        KLUwyp(0);
      }
      return 0;
    case 79:
    case 117:
      KLUpod(0);
      // The window is redrawn from the last key, so it usually holds a single line and KLUwyp
      // pulls KLUnr back to it.
      if (KLUdaj('Z') == 0) {
        IND0.reference = 0;
        KLUwyp(0);
      }
      return 0;
    case 72: return KLUdop(-1, 0);
    case 80: return KLUdop(1, 0);
    case 75: return KLUdop(-1, 1);
    case 77: return KLUdop(1, 1);
    case 73: return KLUup();
    case 81: return KLUdn();
    case 103:
      wskmen2 = 1;
      return 68;
    default: return scan;
  }
}

namespace {

// The state handed back when the browser returns.
void finish() {
  const int kind = KLUwpi1(KLUnr);
  if (kind >= 0) {
    std::memcpy(IND0.saved, IND0.key, sizeof IND0.saved);
    const int32_t count = IND0.count;
    // IND0 is left on the first line so that a later INDdisp(0) redraws the same window. This call
    // overwrites the count, hence the highlighted line's count is carried across it.
    KLUwpi1(0);
    IND0.count = count;
  } else {
    IND0.count = 0;
  }
  IND0.reference = 0;
}

bool highlightedIsAuthority() { return KLUlic > 0 && KLUnr < KLUlic && g_lines[KLUnr].kind == 2; }

// Draws the window at the typed prefix.
void atPrefix(bool confirm) {
  IND0.reference = 0;
  KLUnr = 0;
  // The prefix is kept before right alignment, because "*" restores it and comes through here to
  // be aligned again. Codes past the 32nd are not kept.
  if (confirm) std::memcpy(KLUost, IND0.key, sizeof KLUost);
  if (CZYss2 != 1) rightAlign(IND0.key);
  KLUwyp(0);
  WYPnind();
}

// Repositions at the prefix being typed, the typed key and row 24 kept.
void followTyping() {
  const PrefixRow row24;
  uint8_t typed[kIndKeyRoom];
  std::memcpy(typed, IND0.key, sizeof typed);
  rightAlign(IND0.key);
  IND0.reference = 0;
  KLUnr = 0;
  KLUwyp(0);
  // The unaligned prefix must return to IND0: the next character is stored at its typed position,
  // which alignment and the searches have disturbed.
  std::memcpy(IND0.key, typed, sizeof typed);
  IND0.reference = 0;
  row24.restore();
}

// The result of Enter (or "?") on an empty prefix.
int enterResult(int k) {
  if (k == '?') return 395;
  return highlightedIsAuthority() ? 139 : 64;
}

// One key of the loop: 0 go on, otherwise the browser's result.
int oneKey(int k, int& p) {
  // The order of the tests decides what a key means. "+", "-", "/" and "?" are commands on an
  // empty prefix and ordinary characters later, while "*" is taken at any length and so cannot be
  // typed into a prefix.
  if (k == '#' && CZYss2 == 1) return 35;
  if (k == kKeyAltEnter || (k == kKeyBackspace && p == 0)) {
    if (INDzob() == 0) return 0;
    k = 10;
  }
  if (k == kKeyTab) return 15;
  if (k == '/' && p == 0) k = '?';
  if ((k == kKeyEnter || k == '?') && p == 0) return enterResult(k);
  if ((k == '+' || k == '-') && p == 0) return INDdisp1(k);
  if (k == kKeyF12 || k == kKeyShiftF12 || k == kKeyCtrlF12 || k == kKeyAltF12) return INDdisp2(k);
  if (k == '*') {
    std::memset(IND0.key, 0, sizeof IND0.key);
    std::memcpy(IND0.key, KLUost, sizeof KLUost);
    atPrefix(false);
    p = 0;
    return 0;
  }
  if ((k == kKeyEnter || k == kKeyEsc) && p > 0) {
    atPrefix(k == kKeyEnter);
    CLREKRi(24);
    KURSOR(0);
    p = 0;
    return 0;
  }
  if (k >= 0) {
    p = KLUust(static_cast<unsigned char>(k), p);
    if ((MENwskI2 & kMenI2IndexDisplay) && CZYss2 != 1) followTyping();
    return 0;
  }
  WYPnind();
  if (p > 0) CLREKRi(24);
  p = 0;
  KURSOR(0);
  if (k == kKeyIns) return 89;
  // Special keys arrive as negative scan codes, so the sign is turned for ESCind. The prefix being
  // typed has been dropped by then.
  return ESCind(-k);
}

}  // namespace

int INDdisp(int type) {
  if (type == 0 || type == 1) {
    const int rc = KLUwyp(type);
    finish();
    return rc == 0 ? 0 : -1;
  }
  if (type > 70) {
    const int rc = ESCind(type);
    finish();
    // ESCind hands back a code it does not know, which the key loop passes on as its result; here
    // it becomes 0 and just 68 gets through.
    return rc == type ? 0 : (rc == 68 ? 68 : 0);
  }
  if (type == 2 && KLUwyp(0) != 0) {
    finish();
    return -1;
  }
  int p = 0;
  int result = 0;
  while (result == 0) result = oneKey(getzn("*", "*", 0), p);
  finish();
  return result;
}
