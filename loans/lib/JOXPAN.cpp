/*
 * Turns a stored document into fixed-width text in a display buffer and then draws that buffer as
 * one of two screen panels. USTpanel comes first, since its line width and buffers are what the
 * rest divides by and writes to. BUFDPR then walks the stored directory in mask order, with field
 * and subfield writing characters, colours and a composed directory through the shared state C,
 * and noting identifiers as selectable items with their keys. The drawing functions read only
 * those results, so scrolling or marking an item needs no new composition. EKRllpp selects the
 * panel for composing and drawing alike.
 */
#include "loans/lib/JOXPAN.h"

#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/maskflags.h"

namespace loans {

PanelGeometry EKRind = {0, kPanelDivider - 1, kPanelTop, kPanelBottom};
int EKRindWY = kPanelRows;
PanelItems OPIsygD[2] = {};
int32_t BUFpeD[2] = {}, BUFmyD[2] = {};
int32_t ktoryD[2] = {}, ziluD[2] = {};
int BUFide = -1;
int BUFcut = 0;

namespace {
// Per panel, the identifier its document names, coded from the subfield
// as stored when it is composed (never from the laid-out text, whose
// blanks, fillers and marks are the screen's): on the readers panel the
// reader's own identifier (PANide), on the books panel the copy that the
// document's first reference subfield names (PANodsylacz).
uint8_t g_firstKey[2][32] = {};
bool g_firstKeyed[2] = {};
// The loans flag of a books element that refers to a copy identifier.
constexpr uint8_t kFlagReference = 0x10;
}  // namespace

namespace {

// These byte values live inside the text: kFill pads names and is drawn as a blank, kEnd closes
// stored texts and composed subfields, and kSep is drawn as a comma. USTsyg skips every byte from
// 251 up so that none of them takes part in a comparison.
constexpr uint8_t kFill = 252;
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kSep = 0xFB;

// Any value of EKRllpp other than 1 counts as panel 0, so the result can always index the
// two-element arrays.
int db() { return EKRllpp == 1 ? 1 : 0; }

// The composition's working state.
struct Compose {
  int d;
  char* buf;
  uint8_t* atr;
  int32_t len;
  int32_t pos;
  bool stop;
  int32_t today;
  bool haveToday;
};
// Reset by BUFDPR at the start of each composition. Once stop is set it stays set until then, and
// every loop of the composition tests it.
Compose C;

// Usable columns left on the current line. With a width of 39 and 38 usable, position 45 is column
// 6 and leaves 32; at column 38 the result is 0.
int rest() { return EKRdlw - static_cast<int>(C.pos % EKRindSZ); }
bool lineStart() { return C.pos % EKRindSZ == 0; }
void newLine() { C.pos = BUFnl(C.pos); }

// Room for one more character; false (message 0005 once) near the end.
bool room() {
  if (C.pos < C.len - 80) return true;
  if (!C.stop) BLAN(5);
  C.stop = true;
  BUFcut = 1;
  return false;
}

// Room is tested before the wrap, so the 80-character margin also covers the jump to the next
// line. After a stop nothing more is written, and callers may go on calling put until they test
// C.stop.
void put(uint8_t c, uint8_t a) {
  if (!room()) return;
  if (C.pos % EKRindSZ >= EKRdlw) newLine();
  C.buf[C.pos] = static_cast<char>(c);
  C.atr[C.pos] = a;
  ++C.pos;
}

// Text and label both start at the current position; the callers correct them once line breaks and
// the name have moved it. A full directory stops the composition just as a full buffer does.
bool addEntry(int e) {
  PanelDocument& p = OPIdokP[C.d];
  if (p.count >= static_cast<int>(sizeof p.element / sizeof p.element[0])) {
    if (!C.stop) BLAN(5);
    C.stop = true;
    BUFcut = 1;
    return false;
  }
  p.element[p.count] = e;
  p.text[p.count] = C.pos;
  p.label[p.count] = C.pos;
  ++p.count;
  return true;
}

const MaskElement& mel(int e) { return OPInazD[C.d].el[e]; }
bool nameFlag(int e) { return (mel(e).flags & kMaskNameToggle) != 0; }
bool hidden(int e) { return (mel(e).flags & kMaskHidden) != 0; }
bool newLineFlag(int e) { return (mel(e).flags & 1) != 0; }
int order(int e) { return mel(e).order; }
// Guards mel, which indexes the mask without a check: an element must lie within both the
// structure and the mask before its flags or order are read.
bool inStructure(int e) { return e >= 0 && e < OPIstrD[C.d].count && e < OPInazD[C.d].count; }

int32_t textOf(int i) { return OPIdokD.position[i]; }
// The count has no upper bound, so each stored text must carry its kEnd.
int textLen(int i) {
  int n = 0;
  while (static_cast<uint8_t>(PTRB2[textOf(i) + n]) != kEnd) ++n;
  return n;
}

// Case-blind start of a text (upper-cased by the loans key rules).
bool beginsWith(int i, const char* with) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(PTRB2 + textOf(i));
  for (int k = 0; with[k]; ++k) {
    if (t[k] == kEnd || TOUP(t[k]) != TOUP(static_cast<uint8_t>(with[k]))) return false;
  }
  return true;
}

}  // namespace

bool BUFDPR2a(int i, int j) {
  // Only the occurrences of the filter element's own field are filtered:
  // the other fields of the title (its title, its author) have no such
  // subfield and stay shown.
  if (db() != 0 || opcje.PolWar1 <= 0 || opcje.PolWar2[0] == 0) return false;
  if (DAJpole(opcje.PolWar1) != OPIdokD.element[i]) return false;
  // Only the first occurrence of the filter subfield is looked at; later repeats in the same field
  // do not change the answer.
  int at = -1;
  for (int k = i + 1; k < j; ++k)
    if (OPIdokD.element[k] == opcje.PolWar1) {
      at = k;
      break;
    }
  const char* g = opcje.PolWar2 + 1;
  // With "=B", a field whose subfield reads "b12" begins with the text, gives false and stays
  // shown, while "C7" or no such subfield gives true. With "#B" the "b12" field is the one left
  // out, and a field without the subfield stays. An unknown operator filters nothing.
  switch (opcje.PolWar2[0]) {
    case '-': return at >= 0;
    case '+': return at < 0;
    case '=': return at < 0 || !beginsWith(at, g);
    case '#': return at >= 0 && beginsWith(at, g);
    default: return false;
  }
}

uint8_t BUFDPR4a(int e, bool ident) {
  if (ident) return EnoriZ;
  const int f = DAJpole(e);
  // A row applies when its database matches and it names either the subfield or its field, so row
  // order decides when both are named. Only the first 20 rows are read, and a colour outside 1 to
  // 255 falls back to EinsiZ.
  for (int r = 0; r < opcje.PODpps && r < 20; ++r)
    if (opcje.PODppsT[r][0] == db() && (opcje.PODppsT[r][1] == e || opcje.PODppsT[r][1] == f))
      return opcje.PODppsT[r][2] > 0 && opcje.PODppsT[r][2] < 256 ? static_cast<uint8_t>(opcje.PODppsT[r][2]) : EinsiZ;
  return EnoriZ;
}

char BUFDPR4b(int i, const int32_t* today, bool* lent, uint8_t* key, bool* keyed) {
  *lent = false;
  *keyed = KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + textOf(i), key, 0) == 0;
  if (!*keyed || FDjox <= 0) return ' ';
  // The search area is cleared before the 32-byte key goes in, so nothing from an earlier lookup
  // remains behind it.
  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(OPIindWL, key, 32);
  int32_t ref = 0;
  // A successful read is not enough, as the entry found may belong to another copy; the 32 key
  // bytes are compared as well. Loans are tried before reservations, so a copy that is both lent
  // and reserved shows 'W' or 'P', never 'R'.
  if (INDget("lw", &ref, 'N') == 0 && std::memcmp(OPIindWL, key, 32) == 0) {
    *lent = true;
    if (!today) return 'W';
    LoanBlock b = blokWL();
    return DniPrzetrz(b.day, b.period, *today) > 0 ? 'P' : 'W';
  }
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  std::memcpy(OPIindRL, key, 32);
  ref = 0;
  if (INDget("lr", &ref, 'N') == 0 && std::memcmp(OPIindRL, key, 32) == 0) return 'R';
  return ' ';
}

namespace {

bool isItemElement(int e) {
  if (C.d == 0) return e == nrjox[0];
  return e == OPIstrD[1].count - 2;  // the pseudo-subfield S1
}

// One subfield at directory index i; first: the occurrence's first shown
// subfield.  False when the composition stops.
bool subfield(int i, bool first) {
  const int e = OPIdokD.element[i];
  const uint16_t mode = wsknazD[C.d];
  const bool ident = isItemElement(e);
  const uint8_t colour = BUFDPR4a(e, ident);
  PanelItems& items = OPIsygD[C.d];
  // Tested before addEntry, so a full item list does not leave a directory entry that has no item.
  if (ident && items.count >= kSygMax) {
    if (!C.stop) BLAN(5);
    C.stop = true;
    BUFcut = 1;
    return false;
  }
  if (!addEntry(e)) return false;
  const int entry = OPIdokP[C.d].count - 1;
  // The key is taken from the first such subfield that codes to something; one that codes to
  // nothing leaves the flag unset and the next may supply it.
  const bool names =
      C.d == 1 ? e == nrjox[2] : e >= 0 && e < OPIstrD[0].count && (OPIstrD[0].el[e].flags & kFlagReference) != 0;
  if (names && !g_firstKeyed[C.d])
    g_firstKeyed[C.d] = KLUbud(reinterpret_cast<const uint8_t*>(PTRB2 + textOf(i)), g_firstKey[C.d], C.d) == 0;
  const uint16_t nameBit = first ? kDispHideFirstSubName : kDispHideLaterSubNames;
  // The mask's name flag inverts the mode. Bit clear and flag clear shows the name, bit set and
  // flag clear hides it, and with the flag set both cases turn round.
  const bool show = ((mode & nameBit) != 0) == nameFlag(e);
  // A hidden name still counts 1, for the blank that stands in its place.
  int labelLen = show ? ((mode & kDispShortNames) ? 2 : mel(e).nameLen + ((mode & kDispBlankAfterName) ? 1 : 0)) : 1;
  if (!lineStart() && (labelLen > rest() || newLineFlag(e))) newLine();
  OPIdokP[C.d].label[entry] = C.pos;
  if (!show) {
    if (!first) {
      // The separator belongs directly behind the last visible character, even when the position
      // has already moved to a new line. For "Abc" at 0-2 with its kEnd at 3 and the position at
      // 4, q stops at 2, the separator replaces the kEnd at 3, and the blank follows at 4. A text
      // already ending in a comma gets no second one.
      int32_t q = C.pos - 1;
      while (q >= 0) {
        const uint8_t c = static_cast<uint8_t>(C.buf[q]);
        if (c != ' ' && c != kFill && c != kEnd) break;
        --q;
      }
      // Option I letter N: no separator.
      if (q >= 0 && C.buf[q] != ',' && q + 1 < C.len && !(opcje.NIEdru2 & kOpt2NoSeparator)) {
        C.buf[q + 1] = static_cast<char>(kSep);
        C.atr[q + 1] = C.atr[q];
        if (C.pos < q + 2) C.pos = q + 2;
      }
    }
    if (!lineStart()) put(' ', EnoriZ);
  } else if (mode & kDispShortNames) {
    for (int k = 0; k < 2; ++k)
      if (mel(e).shortName[k]) put(static_cast<uint8_t>(mel(e).shortName[k]), EnoriZ);
  } else {
    for (int k = 0; k < mel(e).nameLen; ++k) {
      uint8_t c = static_cast<uint8_t>(mel(e).name[k]);
      put(c == kFill ? ' ' : c, EreviZ);
    }
    if ((mode & kDispBlankAfterName) && mel(e).nameLen > 0 && mel(e).name[0] != ' ' && !lineStart()) put(' ', EnoriZ);
  }
  const uint8_t* t = reinterpret_cast<const uint8_t*>(PTRB2 + textOf(i));
  const int n = textLen(i);
  int w = 0;
  while (w < n && t[w] != ' ') ++w;
  // For an identifier the 3 extra columns keep its first word and status mark together. At column
  // 30 there are 8 columns left: a 4-letter identifier gives 7 and stays, its mark filling columns
  // 34-37, while 5 letters give 8 and move to the next line.
  if (!lineStart() && w + (ident ? 3 : 0) >= rest()) newLine();
  OPIdokP[C.d].text[entry] = C.pos;
  const int32_t textStart = C.pos;
  for (int k = 0; k < n && !C.stop;) {
    if (t[k] == ' ') {
      put(' ', colour);
      ++k;
      continue;
    }
    int m = k;
    while (m < n && t[m] != ' ') ++m;
    // A word moves down whole when it does not fit; one longer than a full line is split by put.
    // The length is in stored bytes, including any "|" that is not laid out, so a word can move
    // down sooner than its shown width needs.
    if (!lineStart() && m - k > rest()) {
      newLine();
      if (mode & kDispIndentContinued) C.pos += 5;
    }
    for (; k < m && !C.stop; ++k) {
      int c = t[k];
      if (c == '|') continue;
      // KODbn turns the escape into one character code and reports through p how far it read; k
      // takes that over before the loop steps on. A result of 0 puts nothing into the buffer.
      if (c == '~') {
        int p = k;
        int r = n - k - 1;
        c = KODbn(t, &p, &r);
        k = p;
        if (c == 0) continue;
      }
      put(static_cast<uint8_t>(KODnala(c, 0)), colour);
    }
  }
  if (C.stop) return false;
  if (!ident) {
    put(kEnd, colour);
    return !C.stop;
  }
  // The item: the text, a blank and the status mark.
  const int32_t row = textStart / EKRindSZ;
  const int16_t col = static_cast<int16_t>(textStart % EKRindSZ);
  char status = ' ';
  bool lent = false;
  uint8_t key[32] = {};
  bool keyed = false;
  // The books panel looks the status up in the loan indexes. The readers panel takes status and
  // key from OPIsyg by running number, so its items must be composed in the order in which OPIsyg
  // lists them.
  if (C.d == 0) {
    status = BUFDPR4b(i, C.haveToday ? &C.today : nullptr, &lent, key, &keyed);
  } else if (items.count < OPIsyg.count) {
    status = OPIsyg.status[items.count];
    std::memcpy(key, OPIsyg.key[items.count], 32);
    keyed = true;
  }
  // Blank, bracket, letter and bracket take 4 columns and are kept on one line.
  if (rest() < 4) newLine();
  put(' ', colour);
  put('(', colour);
  put(static_cast<uint8_t>(status), colour);
  put(')', colour);
  put(kEnd, colour);
  if (C.stop) return false;
  PanelItem& it = items.item[items.count];
  it.entry = static_cast<int16_t>(entry);
  it.row = row;
  it.column = col;
  it.end = C.pos;
  it.status = status;
  it.keyed = keyed;
  std::memcpy(it.key, key, 32);
  // Only the first match is selected, because the -2 that asks for the search is replaced by the
  // item's number.
  if (C.d == 0 && lent && items.selected == -2 && KRYTsygL && keyed && std::memcmp(key, KRYTsyg, 32) == 0)
    items.selected = items.count;
  ++items.count;
  return true;
}

// The field occurrence at directory index i (its subfields up to j).
void field(int i, int j) {
  if (BUFDPR2a(i, j)) return;
  const int e = OPIdokD.element[i];
  const uint16_t mode = wsknazD[C.d];
  PanelDocument& p = OPIdokP[C.d];
  // The state to return to if the occurrence shows nothing or is cut. Without it a field name
  // could stand alone, or items could point at text that has been erased.
  const int keepCount = p.count;
  const int keepItems = OPIsygD[C.d].count;
  const int32_t keepPos = C.pos;
  if (!(mode & kDispFieldsRunOn) && !lineStart()) newLine();
  if (!(mode & kDispHideFieldNames) && mel(e).nameLen + 3 > rest() && !lineStart()) newLine();
  // A field flagged for a new line gets an empty line above it when the position is already at a
  // line start, except at the very start of the buffer.
  if (newLineFlag(e)) {
    if (!lineStart()) newLine();
    else if (C.pos != 0) C.pos += EKRindSZ;
  }
  if (!addEntry(e)) return;
  p.label[p.count - 1] = C.pos;
  if (((mode & kDispHideFieldNames) != 0) == nameFlag(e)) {
    for (int k = 0; k < mel(e).nameLen; ++k) {
      uint8_t c = static_cast<uint8_t>(mel(e).name[k]);
      put(c == kFill ? ' ' : c, EreviZ);
    }
    for (int k = 0; k < 3; ++k) put(kFill, EreviZ);
  }
  p.text[p.count - 1] = C.pos;
  // These extremes make lo greater than hi when no subfield belongs to the structure, so the
  // display loop does not run and the occurrence is taken back.
  int lo = 1 << 30, hi = -1;
  for (int k = i + 1; k < j; ++k) {
    const int s = OPIdokD.element[k];
    if (!inStructure(s)) continue;
    lo = order(s) < lo ? order(s) : lo;
    hi = order(s) > hi ? order(s) : hi;
  }
  int shown = 0;
  // Subfields appear by mask order, and those of equal order as stored: stored orders 3, 1, 3 come
  // out as second, first, third. Only a subfield that succeeded counts as shown, so hidden ones do
  // not use up the treatment given to the first.
  for (int o = lo; o <= hi && !C.stop; ++o)
    for (int k = i + 1; k < j && !C.stop; ++k) {
      const int s = OPIdokD.element[k];
      if (!inStructure(s) || hidden(s) || order(s) != o) continue;
      if (subfield(k, shown == 0)) ++shown;
    }
  if (shown == 0 || C.stop) {
    // Nothing shown, or cut: the occurrence leaves no trace.
    for (int32_t q = keepPos; q < C.pos && q < C.len; ++q) {
      C.buf[q] = ' ';
      C.atr[q] = 0;
    }
    p.count = keepCount;
    OPIsygD[C.d].count = static_cast<int16_t>(keepItems);
    C.pos = keepPos;
  }
}

}  // namespace

void USTpanel(int d) {
  const bool booksLeft = LewPra != 0;
  // With LewPra 0 the readers panel (d 1) starts at column 0 and the books panel at column 40; any
  // other value swaps them.
  const int left = (d == 0) == booksLeft ? 0 : kPanelDivider + 1;
  EKRind = {left, left + kPanelWidth - 1, kPanelTop, kPanelBottom};
  EKRindWY = kPanelRows;
  EKRindSZ = kPanelWidth;
  EKRdlw = kPanelUsable;
  // A buffer pointer once set is kept, so repeated calls leave the composed text in place.
  for (int k = 0; k < 2; ++k)
    if (!EKRbuf[k] && PTRBX[k]) {
      EKRbuf[k] = PTRBX[k];
      EKRatr[k] = reinterpret_cast<uint8_t*>(PTRBY[k]);
      EKRdlb[k] = k == 0 ? DLBUFk : DLBUFc;
    }
}

int32_t BUFnl(int32_t p) { return p % EKRindSZ == 0 ? p : POCZ(p) + EKRindSZ; }

int BUFDPR() {
  const int d = db();
  C = {};
  C.d = d;
  C.buf = EKRbuf[d];
  C.atr = EKRatr[d];
  C.len = EKRdlb[d];
  BUFcut = 0;
  OPIdokP[d].count = 0;
  OPIsygD[d].count = 0;
  g_firstKeyed[d] = false;
  if (!C.buf || !C.atr || C.len <= 0) return 0;
  CLRbuf();
  // USTdat puts its result into the shared Daty, so the caller's 12 bytes are saved and put back
  // once the day number is copied out. When USTdat fails, no day is passed on and overdue loans
  // show 'W' instead of 'P'.
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  if (USTdat() == 0) {
    std::memcpy(&C.today, Daty + 8, sizeof C.today);
    C.haveToday = true;
  }
  std::memcpy(Daty, keep, sizeof keep);
  for (int k = kminD[d]; k <= kmaxD[d] && !C.stop; ++k)
    for (int i = 0; i < OPIdokD.count && !C.stop; ++i) {
      const int e = OPIdokD.element[i];
      if (!inStructure(e) || CZYpole(e, d) || hidden(e) || order(e) != k) continue;
      // CZYpole is zero for a field, so j runs over the subfields to the next field or the end of
      // the directory. For field, subfield, subfield, field the first occurrence has i = 0 and j =
      // 3.
      int j = i + 1;
      while (j < OPIdokD.count && CZYpole(OPIdokD.element[j], d)) ++j;
      field(i, j);
    }
  // The position is the next free one, so the last written character is at pos - 1, and the + 1
  // turns KON's end position into a length. An empty composition is kept apart, as it has no last
  // character.
  BUFmyD[d] = C.pos == 0 ? 0 : KON(C.pos - 1) + 1;
  if (d == 1) {
    BUFide = -1;
    // Sought only after the whole composition, since field may have taken entries back. MASKide
    // and PANide depend on this index, and message 75 reports a document composed without the
    // identifier.
    for (int i = 0; i < OPIdokP[1].count; ++i)
      if (OPIdokP[1].element[i] == nrjox[2]) {
        BUFide = i;
        break;
      }
    if (BUFide < 0) BLAN(75);
  }
  return 0;
}

bool PANklucz(int d, int i, uint8_t* key32) {
  const PanelItems& items = OPIsygD[d == 1 ? 1 : 0];
  if (i < 0 || i >= items.count || !items.item[i].keyed) return false;
  std::memcpy(key32, items.item[i].key, 32);
  return true;
}

bool PANide(uint8_t* key32) {
  // The key is coded while a subfield is being composed, before its field is sure to stay; the
  // BUFide test requires that an identifier entry is still in the directory.
  if (!g_firstKeyed[1] || BUFide < 0) return false;
  std::memcpy(key32, g_firstKey[1], 32);
  return true;
}

bool PANodsylacz(uint8_t* key32) {
  if (!g_firstKeyed[0]) return false;
  std::memcpy(key32, g_firstKey[0], 32);
  return true;
}

int32_t PANznak(int d, int i) {
  d = d == 1 ? 1 : 0;
  const PanelItems& items = OPIsygD[d];
  if (i < 0 || i >= items.count || !EKRbuf[d]) return -1;
  const PanelItem& it = items.item[i];
  // The mark is the item's last "(": the identifier's own come before it.
  const int32_t from = it.row * EKRindSZ + it.column;
  for (int32_t p = it.end - 1; p >= from; --p)
    if (EKRbuf[d][p] == '(') return p;
  return it.end;
}

int USTsyg(const char* typed, int n) {
  if (db() != 0) return 0;
  const PanelItems& items = OPIsygD[0];
  const char* buf = EKRbuf[0];
  if (!buf) return 0;
  // Mark bytes and characters without a code give 0 and are skipped on both sides, so punctuation
  // need not be typed the way it is shown.
  auto code = [](uint8_t c) { return c >= 251 ? 0 : KODz(c, KLUkod[0].punct); };
  for (int i = 0; i < items.count; ++i) {
    const PanelItem& it = items.item[i];
    int32_t p = it.row * EKRindSZ + it.column;
    const int32_t mark = PANznak(0, i);
    int k = 0;
    bool same = true;
    for (;;) {
      while (k < n && code(static_cast<uint8_t>(typed[k])) == 0) ++k;
      while (p < mark && code(static_cast<uint8_t>(buf[p])) == 0) ++p;
      // Both skips come before this test, so trailing characters without a code do not prevent a
      // match. Typing "B1" against "B12" uses up the typed text while p is still before the mark,
      // which is no match.
      if (k >= n || p >= mark) break;
      if (code(static_cast<uint8_t>(typed[k])) != code(static_cast<uint8_t>(buf[p]))) {
        same = false;
        break;
      }
      ++k;
      ++p;
    }
    if (same && k >= n && p >= mark) return i;
  }
  // No match gives the same answer as a match on the first item, so a caller cannot tell the two
  // apart by the result.
  return 0;
}

void MASKide(bool on) {
  // Holds the real characters between the two calls. A second call with on before the one with off
  // would save the stars in their place.
  static char saved[4096];
  static int32_t at = -1, n = 0;
  if (!on) {
    if (at >= 0) std::memcpy(EKRbuf[1] + at, saved, static_cast<size_t>(n));
    at = -1;
    n = 0;
    return;
  }
  at = -1;
  if (!NIEczyt || BUFide < 0 || BUFide >= OPIdokP[1].count || !EKRbuf[1]) return;
  const int32_t s = OPIdokP[1].text[BUFide];
  int32_t m = 0;
  // Bounded by the used length and the save area as well as by kEnd, so what is overwritten can be
  // put back in full.
  while (s + m < BUFmyD[1] && m < static_cast<int32_t>(sizeof saved) &&
         static_cast<uint8_t>(EKRbuf[1][s + m]) != kEnd)
    ++m;
  at = s;
  n = m;
  std::memcpy(saved, EKRbuf[1] + s, static_cast<size_t>(m));
  for (int32_t k = 0; k < m; ++k) {
    const uint8_t c = static_cast<uint8_t>(EKRbuf[1][s + k]);
    // Line ends crossed by a wrapped identifier keep their blanks.
    if (c != ' ' || (s + k) % EKRindSZ < EKRdlw) EKRbuf[1][s + k] = '*';
  }
}

// ---- drawing

int DisKtoCo(int c) {
  const int row = EKRind.top - 2;
  // The 33 columns end at the panel's last column: the divider (and the
  // other panel's header) stay.
  const int end = EKRind.left + c + 33 < EKRind.left + kPanelWidth ? EKRind.left + c + 33 : EKRind.left + kPanelWidth;
  CLREKR1O(EKRind.left + c, end, row, row + 1);
  EKRpri(row, EKRind.left + c, db() == 1 ? "KTO?" : "CO?", EnoriZ);
  return 0;
}

int DISPB0(int brief) {
  const int d = db();
  DisKtoCo(0);
  const int row = EKRind.top - 2;
  char t[40];
  std::snprintf(t, sizeof t, "%6d", static_cast<int>(nrdok[d]));
  EKRpri(row, EKRind.left + 9, t, EnoriZ);
  CLREKR1O(EKRind.left, EKRind.left + EKRindSZ, row + 1, row + 2);
  // Without a place among the hits nothing is printed; with a place but no count the total shows
  // as "?", as in "(3 /?)".
  if (!brief && ktoryD[d] > 0) {
    if (ziluD[d] > 0) std::snprintf(t, sizeof t, "(%d /%d)", static_cast<int>(ktoryD[d]), static_cast<int>(ziluD[d]));
    else std::snprintf(t, sizeof t, "(%d /?)", static_cast<int>(ktoryD[d]));
    EKRpri(row, EKRind.left + 17, t, EnoriZ);
  }
  return 0;
}

int DISPB1(int32_t line) {
  const int d = db();
  const int row = EKRind.top + static_cast<int>(line - BUFpeD[d]);
  if (row < EKRind.top || row >= EKRind.top + EKRindWY) return 0;
  const int32_t s = line * EKRindSZ;
  if (s >= BUFmyD[d] || !EKRbuf[d]) {
    CLREKR1O(EKRind.left, EKRind.left + EKRindSZ, row, row + 1);
    return 0;
  }
  for (int i = 0; i < EKRindSZ; ++i) {
    uint8_t c = static_cast<uint8_t>(EKRbuf[d][s + i]);
    if (c == kFill || c == kEnd) c = ' ';
    else if (c == kSep) c = ',';
    // Attribute 0 marks cells that composition never coloured; they are drawn in the normal
    // colour.
    const uint8_t a = EKRatr[d][s + i] ? EKRatr[d][s + i] : EnoriZ;
    EKRdisNa(row * 80 + EKRind.left + i, c, a, 1);
  }
  const PanelItems& it = OPIsygD[d];
  if (it.selected >= 0 && it.selected < it.count) {
    const PanelItem& x = it.item[it.selected];
    const int32_t from = x.row * EKRindSZ + x.column;
    // The selected item is drawn again over the finished line. It may run over several lines, so
    // only the positions on this line are coloured, up to its kEnd.
    for (int32_t p = from; p < x.end; ++p) {
      if (p / EKRindSZ != line) continue;
      const uint8_t c = static_cast<uint8_t>(EKRbuf[d][p]);
      if (c == kEnd) break;
      EKRdisNa(row * 80 + EKRind.left + static_cast<int>(p % EKRindSZ), c == kFill ? ' ' : c, EmrniZ, 1);
    }
  }
  return 0;
}

int DISPBpe() {
  const int d = db();
  if (OPIdokP[d].count == 0) {
    CLREKR1O(EKRind.left, EKRind.left + EKRindSZ, EKRind.top, EKRind.top + EKRindWY);
    EKRpri(4, EKRind.left + 4, MZ("DOKUMENT NIE ZAWIERA WYBRANYCH PÓL"), EreviZ);
    return 0;
  }
  // The stars are in the buffer only while the lines are drawn; nothing may return between the two
  // calls, or the stored text would stay masked.
  if (d == 1) MASKide(true);
  for (int32_t l = BUFpeD[d]; l < BUFpeD[d] + EKRindWY; ++l) DISPB1(l);
  if (d == 1) MASKide(false);
  return 0;
}

// ---- dates and loan views

int DISdat1(int pos, const char* text, int kind) {
  if (pos != -1) GOTOXY2(pos);
  char t[16];
  // A key's date with the century of the desk's window (Dat6Zn): a day of
  // 1999 is no day of 2099.
  char d8[8];
  if (kind == 0) Dat6Zn(text, d8);
  const char* d = kind == 0 ? d8 : text;
  // The day, month and year are cut out by position: 20240305 becomes 05.03.2024. The precisions
  // also limit the reading, which matters because d8 has no terminating zero.
  std::snprintf(t, sizeof t, "%.2s.%.2s.%.4s", d + 6, d + 4, d);
  if (pos == -1) return 0;
  return EKRpri1(pos, t);
}

int WYPdat1(const char* text, int pos) { return DISdat1(pos, text, 0); }

int DISPdat1(int pos) {
  if (DatyBiZn() != 0) return 0;
  char t[9];
  std::memcpy(t, Daty, 8);
  t[8] = 0;
  return DISdat1(pos, t, 1);
}

namespace {
// The day number d written as DD.MM.YYYY at pos (Daty kept).
void dayAt(int pos, int32_t day) {
  // DISPdat1 takes its day number from Daty + 8 and has the text written to the front of Daty, so
  // all 12 bytes are saved.
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  std::memcpy(Daty + 8, &day, sizeof day);
  DISPdat1(pos);
  std::memcpy(Daty, keep, sizeof keep);
}
void comment32(int pos, const uint8_t* c) {
  char t[33];
  int n = 0;
  // A comment that fills all 32 bytes has no terminating zero, hence the double condition and the
  // copy.
  while (n < 32 && c[n]) {
    t[n] = static_cast<char>(c[n]);
    ++n;
  }
  t[n] = 0;
  EKRpri1(pos, t);
}
}  // namespace

// Screen positions here are row * 100 + column, so adding 100 goes down one row and adding 19 goes
// right to the date.
int DISPjoxW(int pos, char kind) {
  const LoanBlock b = kind == 'p' ? blokWP() : blokWL();
  EKRpri1(pos, MZ("Data wypożyczenia:"));
  dayAt(pos + 19, b.day);
  int32_t due = 0;
  if (DniZwrot(b.day, b.period, &due)) {
    EKRpri1(pos + 100, MZ("Przewidyw. zwrot:"));
    dayAt(pos + 119, due);
  } else {
    EKRpri1(pos + 100, MZ("Wypożyczenie bezterminowe"));
  }
  if (b.reminders > 0) {
    EKRpri1(pos + 200, MZ("Data ost. monitu"));
    // The latest reminder is stored as days after the loan day, so the two are added to get its
    // date.
    dayAt(pos + 219, b.day + b.latest);
    EKRpri1(pos + 300, MZ("Liczba monitów:"));
    prid2(pos + 327, b.reminders);
  }
  comment32(pos + 400, b.comment);
  return 0;
}

int DISPjoxX(int row) {
  const LoanBlock b = db() == 1 ? blokWP() : blokWL();
  int n = row;
  EKRpri1(n * 100, MZ("Data wypożyczenia:"));
  dayAt(n * 100 + 19, b.day);
  int32_t due = 0;
  if (DniZwrot(b.day, b.period, &due)) {
    EKRpri1(n * 100 + 40, MZ("Przewidyw. zwrot:"));
    dayAt(n * 100 + 59, due);
  } else {
    EKRpri1(n * 100 + 40, MZ("Wypożyczenie bezterminowe"));
  }
  if (b.reminders > 0) {
    // The loan row has already been drawn when this gives up. From row 17, reminders take 18 and a
    // comment 19; from row 18 the reminders take 19 and the comment is left out, with 19 returned.
    if (n >= 19) return -1;
    ++n;
    EKRpri1(n * 100, MZ("Liczba monitów:"));
    prid2(n * 100 + 27, b.reminders);
    EKRpri1(n * 100 + 40, MZ("Data ost. monitu"));
    dayAt(n * 100 + 59, b.day + b.latest);
  }
  bool empty = true;
  // A comment of blanks alone counts as empty and takes no row.
  for (int k = 0; k < 32 && b.comment[k]; ++k) empty = empty && b.comment[k] == ' ';
  if (!empty && n + 1 < 20) {
    ++n;
    comment32(n * 100, b.comment);
  }
  return n;
}

int DISPjoxR(int pos) {
  const bool books = db() == 0;
  const uint8_t* date = books ? PTRdreRL : PTRdreRP;
  const uint8_t* time = books ? PTRcreRL : PTRcreRP;
  const uint8_t* com = books ? PTRkomRL : PTRkomRP;
  if (!date || !time || !com) return 0;
  EKRpri1(pos, MZ("Data rezerwacji:"));
  char d[7];
  std::memcpy(d, date, 6);
  d[6] = 0;
  WYPdat1(d, pos + 19);
  EKRpri1(pos + 100, "Godz:                  :  :");
  // The offsets skip the colons at 23 and 26 of the printed text, so the six digits 143005 appear
  // as 14:30:05.
  const int at[6] = {21, 22, 24, 25, 27, 28};
  for (int k = 0; k < 6; ++k) pricc(pos + 100 + at[k], time[k]);
  comment32(pos + 400, com);
  return 0;
}

}  // namespace loans
