// Adding the elements of another document to the edit form, typing one
// subfield text of it at the cursor, and the short view of a document.
#include "document/COMPR2.h"

#include <cstring>

#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/dbstandins.h"

const char* const TABkop[5] = {"Ddokument", "Ppole", "Qpodpole", MZ("1wartość"), "Xtekst"};

namespace {

constexpr uint8_t kFiller = 0xFC;
constexpr uint8_t kBar = '|';
constexpr uint8_t kBarBA = 0xBA;
constexpr int kLine = 80;
constexpr int kMaxEntries = 20000;  // entries an edit form may hold

int lineStart(int p) { return p / kLine * kLine; }
int lineEnd(int p) { return p / kLine * kLine + kLine - 1; }
bool atLineStart(int p) { return p % kLine == 0; }
// The last column the layout may fill on p's line (line width 1..80).
int lineLast(int p) {
  const int w = EKRdlw < 1 ? 1 : EKRdlw > kLine ? kLine : EKRdlw;
  return p / kLine * kLine + w - 1;
}

bool inMask(int e) { return e >= 0 && e < OPInaz.count; }
bool inStructure(int e) { return e >= 0 && e < OPIstr.count && inMask(e); }
bool hidden(int e) { return inMask(e) && (OPInaz.el[e].flags & 0x02); }
bool ownLine(int e) { return (wsknaz & 0x0080) && inMask(e) && (OPInaz.el[e].flags & 0x01); }
bool marc() { return NrMARC != 0; }
int contIndent() { return ((wsknaz & 0x0040) || marc()) ? 5 : 0; }

// The record-buffer byte at src; past the used part it reads as an end
// mark, as in the layout.
uint8_t src1(int src) { return (src >= 0 && src < BUFmy1 && src < DLBUF) ? BUFOR1[src] : kTextEnd; }

int currentEntry() { return (BUFiq >= 0 && BUFiq < OPIdok.h.count) ? OPIdok.e[BUFiq].element : -1; }

// ---- the size count: the layout's placement rules run on positions only
//
// Each step below follows the layout step of the same rule (field and
// subfield placement, names, words, the soft line break "~{} " of a word
// that reaches the line end), writing nothing, so that the space made for
// new elements is exactly what the layout then fills.  A change of the
// layout's placement rules needs the same change here.

// The edit-buffer position at which the counted elements will be laid
// out (a line start); the size count works relative to it.
int countBase = 0;
// Relative position of the last byte written that is neither a blank nor
// an end mark (-1 none yet), and that byte: a subfield without its name
// puts a comma right after it.
int lastText = -1;
uint8_t lastByte = 0;
// Whether the entry recorded last holds a subfield (decides which name
// rule applies to the next subfield).
bool prevSub = false;

int nextLine(int p) { return (p + kLine - 1) / kLine * kLine; }

void wrote(int p, uint8_t c) {
  if (c == ' ' || c == kTextEnd) return;
  lastText = p;
  lastByte = c;
}

// How an element's name is written (as JAKnaz1): 0 not, 1 in full, 2 short.
int nameRule(int e, bool field) {
  const int kase = field ? 0x100 : (prevSub ? 0x01 : 0x02);
  int shown = (wsknaz & kase) ? 0 : 1;
  if ((wsknaz & 0x80) && inMask(e) && (OPInaz.el[e].flags & 0x04)) shown = 1 - shown;
  return (shown && (wsknaz & 0x2000)) ? 2 : shown;
}

// One word of n bytes and the byte after it, as BUFDPR7 copies it; soft
// line breaks take their four bytes and move on to the next line.
int countWord(int& src, int pos, int n) {
  const bool drop = (wsknaz & 0x0800) != 0;
  int k = 0;
  while (k <= n) {
    const uint8_t c = src1(src);
    if (drop && (c == kBar || c == kBarBA)) {
      ++src;
      ++k;
      continue;
    }
    if ((wsknaz & 0x1000) && c == '~' && src1(src + 1) == '{') {
      while (k <= n && src1(src) != '}' && src1(src) != kTextEnd) {
        ++src;
        ++k;
      }
      if (k <= n && src1(src) == '}') {
        ++src;
        ++k;
      }
      continue;
    }
    const int rest = n - k;
    const int room = lineLast(pos) - pos - 1;
    if (room <= 3 && room < rest) {
      wrote(pos + 2, '}');
      pos = nextLine(pos + 4) + contIndent();
    }
    uint8_t out = c;
    if ((wsknaz & 0x1000) && c == '~') {
      int at = src;
      int cnt = rest;
      int flag = 0;
      out = static_cast<uint8_t>(KODbn(&at, &cnt, &flag));
      k += at - src;
      src = at;
    }
    wrote(pos, out);
    ++pos;
    ++src;
    ++k;
  }
  return pos;
}

// The name or separator of a subfield, as BUFDPR5 writes it.
int countSubfieldName(int e, int pos) {
  const MaskElement& m = OPInaz.el[e];
  const int how = nameRule(e, false);
  if (how == 0) {
    if (!prevSub || ((wsknaz & 0x0080) && (m.flags & 0x04))) return atLineStart(pos) ? pos : pos + 1;
    if (lastText >= 0 && lastByte == ',') return pos;
    if (!(MENwskI2 & 0x1000) && lastText >= 0) {
      const int t = lastText;
      wrote(t + 1, ',');
      if (t + 1 == pos) ++pos;
    }
    return atLineStart(pos) ? pos : pos + 1;
  }
  if (how == 2) {
    for (int k = 0; k < 2; ++k)
      if (m.shortName[k] != 0) wrote(pos++, static_cast<uint8_t>(m.shortName[k]));
    return pos;
  }
  const int d = DLNstr(e);
  const int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) wrote(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  pos += d;
  if ((wsknaz & 0x0004) && n > 0 && m.name[0] != ' ' && static_cast<uint8_t>(m.name[0]) != kFiller &&
      !atLineStart(pos))
    ++pos;
  return pos;
}

// A subfield: its placement, name and text, as BUFDPR4 lays it out.
int countSubfield(int j, int pos) {
  const int e = OPIdok1.e[j].element;
  if (lineLast(pos) - pos - 1 < DLNstr(e)) pos = nextLine(pos);
  if (ownLine(e)) pos = nextLine(pos);
  pos = countSubfieldName(e, pos);
  prevSub = true;
  BUFile3(OPIdok1.e[j].position, pos);
  return pos;
}

// A field's placement and name area, as BUFDPR3 lays it out.
int countField(int i, int pos) {
  const int e = OPIdok1.e[i].element;
  const int d = DLNstr(e);
  if (!(wsknaz & 0x0200)) {
    pos = nextLine(pos);
  } else if (!(wsknaz & 0x0100) && lineLast(pos) - pos < d) {
    pos = nextLine(pos);
  }
  if (ownLine(e)) {
    pos = (countBase + pos != 0) ? nextLine(pos + 1) : nextLine(pos);
    if (wsknaz & 0x0020) pos += 2;
  }
  const int how = nameRule(e, true);
  prevSub = false;
  if (how == 0) return pos;
  const MaskElement& m = OPInaz.el[e];
  const int n = m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen;
  for (int k = 0; k < d; ++k) wrote(pos + k, k < n ? static_cast<uint8_t>(m.name[k]) : kFiller);
  return pos + d;
}

// End (exclusive) of the stored occurrence that starts at field entry i.
int occurrenceEnd(int i) {
  int j = i + 1;
  while (j < OPIdok1.h.count) {
    const int e = OPIdok1.e[j].element;
    if (inStructure(e) && !CZYpole(e)) break;
    ++j;
  }
  return j;
}

// Whether the stored subfield entry j is laid out in its occurrence.
bool subfieldSelected(int kind, int j) {
  const int e = OPIdok1.e[j].element;
  if (!inStructure(e)) return false;
  if (kind == 0 && hidden(e)) return false;
  if (kind == 3 && e != currentEntry()) return false;
  if (marc() && static_cast<uint8_t>(OPInaz.el[e].name[0]) == kFiller) return false;
  if (WARpp >= 0 && e == WARqq && WARws && kind != 1 && WARspelQ(j) != 0) return false;
  return true;
}

// ---- taking back an addition that did not fit

struct Saved {
  uint8_t text[sizeof BUFOR];
  uint8_t codes[sizeof BUFOR];
  ElementEntry entries[kDocEntryRoom];
  int16_t count;
  int used, cursor, blockStart, blockEnd;
};
Saved saved;

void save() {
  std::memcpy(saved.text, BUFOR, static_cast<size_t>(DLBUF));
  if (BUFOR3) std::memcpy(saved.codes, BUFOR3, static_cast<size_t>(DLBUF));
  saved.count = OPIdok.h.count;
  std::memcpy(saved.entries, OPIdok.e, sizeof(ElementEntry) * static_cast<size_t>(OPIdok.h.count));
  saved.used = BUFmy;
  saved.cursor = BUFxy;
  saved.blockStart = BUFpzz;
  saved.blockEnd = BUFkzz;
}

void restore() {
  std::memcpy(BUFOR, saved.text, static_cast<size_t>(DLBUF));
  if (BUFOR3) std::memcpy(BUFOR3, saved.codes, static_cast<size_t>(DLBUF));
  OPIdok.h.count = saved.count;
  std::memcpy(OPIdok.e, saved.entries, sizeof(ElementEntry) * static_cast<size_t>(saved.count));
  BUFmy = saved.used;
  BUFxy = saved.cursor;
  BUFpzz = saved.blockStart;
  BUFkzz = saved.blockEnd;
}

// Moves the cursor and the block marks that lie in [from, to] by d.
void shiftMarks(int from, int to, int d) {
  auto shift = [&](int& x) {
    if (x >= from && x <= to) x += d;
  };
  shift(BUFxy);
  if (BUFpzz != 0 || BUFkzz != 0) {
    shift(BUFpzz);
    shift(BUFkzz);
  }
}

// Moves edit-buffer bytes (and their display codes) from `from` to `to`.
void moveText(int to, int from, int n) {
  if (n <= 0) return;
  std::memmove(BUFOR + to, BUFOR + from, static_cast<size_t>(n));
  if (BUFOR3) std::memmove(BUFOR3 + to, BUFOR3 + from, static_cast<size_t>(n));
}

void blankText(int from, int n) {
  if (n <= 0) return;
  std::memset(BUFOR + from, ' ', static_cast<size_t>(n));
  if (BUFOR3) std::memset(BUFOR3 + from, 0, static_cast<size_t>(n));
}

// Adds the elements that layout kind 0-3 selects (the steps of BUFDPR0).
int addElements(int kind) {
  const int n = OPIdok.h.count;

  // Where the new elements go: after the current subfield (kind 3) or
  // after the current field occurrence.
  int i = n == 0 ? 0 : BUFiq + 1;
  if (i < 0) i = 0;
  if (i > n) i = n;
  if (kind != 3)
    while (i < n && CZYpoleN(i, 0)) ++i;
  const int p = (i < n && OPIdok.e[i].position < BUFmy) ? OPIdok.e[i].position : BUFmy;
  const int start = atLineStart(p) ? p : lineStart(p) + kLine;

  int count = 0;
  int size = 0;
  const bool current = (BUFip >= 0 && BUFip < n) && (kind != 3 || (BUFiq >= 0 && BUFiq < n));
  if (kind < 2 || current) {
    countBase = start;
    size = BUFile(kind, count);
    countBase = 0;
  }
  if (count == 0) {
    BLAN(255);
    return n == 0 ? -1 : 0;
  }
  if (n + count >= kMaxEntries + 1) {
    BLAN(680);
    return 0;
  }
  if (size + BUFmy + kLine > DLBUF) {
    BLAN(665);
    return 0;
  }
  // A line for the rest of p's line, which moves to a line start after
  // the new elements.
  if (!atLineStart(p)) size += kLine;
  const int end = lineStart(p) + size;  // the new elements end before it

  save();

  // Room: the entries from i on and the text from p on move down.
  std::memmove(&OPIdok.e[i + count], &OPIdok.e[i], sizeof(ElementEntry) * static_cast<size_t>(n - i));
  for (int j = i + count; j < n + count; ++j)
    OPIdok.e[j].position = static_cast<uint16_t>(OPIdok.e[j].position + size);
  moveText(p + size, p, BUFmy - p);
  blankText(p, size);
  shiftMarks(p, DLBUF, size);
  if (!atLineStart(p)) {
    const int q = p + size;
    const int c = p % kLine;
    const int to = lineStart(q);
    moveText(to, q, kLine - c);
    blankText(to + kLine - c, c);
    for (int j = i + count; j < n + count; ++j)
      if (OPIdok.e[j].position >= q && OPIdok.e[j].position <= lineEnd(q))
        OPIdok.e[j].position = static_cast<uint16_t>(OPIdok.e[j].position - c);
    shiftMarks(q, lineEnd(q), -c);
  }

  // The elements themselves, their entries recorded from index i on.
  OPIdok.h.count = static_cast<int16_t>(i);
  int pos = start;
  BUFDPR1(kmin, pos, kind);
  const int added = OPIdok.h.count - i;
  if (pos < 0 || pos > end || added > count) {
    // The layout did not keep to the space made for it: nothing changes.
    restore();
    BLAN(665);
    return 0;
  }
  if (added < count)
    std::memmove(&OPIdok.e[i + added], &OPIdok.e[i + count], sizeof(ElementEntry) * static_cast<size_t>(n - i));
  OPIdok.h.count = static_cast<int16_t>(n + added);
  BUFmy += size;
  return 0;
}

// Whether the text at record offset off (n bytes) codes, as the index at
// display position nrind codes its keys, to the key of the current index
// entry.
bool keyMatches(int off, int n) {
  if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return false;
  const int k = OPIindI.index[nrind];
  if (k < 0 || k >= kMaxIndexes) return false;
  const IndexEntry& ix = OPIind.e[k];
  const int keyLen = ix.keyLen > kIndKeyRoom ? kIndKeyRoom : ix.keyLen;
  if (keyLen <= 0) return false;
  const int options = (ix.flags & 0x7F) * 256 + 1;
  const int punct = (ix.flags & 0x02) ? 1 : 0;
  const uint8_t* text = BUFOR1 + off;
  int start = 0;
  do {
    uint8_t key[kIndKeyRoom] = {};
    const int len = KODt0(text, &start, n - start, key, kIndKeyRoom, options, punct);
    if (len != 0) {
      KODadj(key, len, k);
      if (std::memcmp(key, IND0.key, static_cast<size_t>(keyLen)) == 0) return true;
    }
  } while (start > 0 && start < n);
  return false;
}

// ---- the short view

// The furthest position the short view has written up to.
int shortReached = 0;

bool recordEntry(int e, int pos) {
  const int n = OPIdok.h.count;
  if (n >= kMaxEntries || pos < 0 || pos >= DLBUF) return false;
  OPIdok.e[n].element = e;
  OPIdok.e[n].position = static_cast<uint16_t>(pos);
  OPIdok.h.count = static_cast<int16_t>(n + 1);
  return true;
}

bool hasBit(int e, int bit) { return (OPIstr.el[e].rowMask & bit) != 0; }

}  // namespace

int BUFileL(int p) { return (p + kLine - 1) / kLine * kLine; }

int BUFile3(int src, int& size) {
  int pos = size;
  for (;;) {
    int w = src;
    while (w < BUFmy1 && w < DLBUF && BUFOR1[w] != ' ' && BUFOR1[w] != kTextEnd) ++w;
    const int n = w - src;
    if (lineLast(pos) - pos - 1 < n) pos = nextLine(pos) + contIndent();
    pos = countWord(src, pos, n);
    if (src1(src - 1) == kTextEnd) break;
  }
  size = pos;
  return size;
}

int BUFile2(int kind, int i, int& size) {
  int pos = size;
  if (kind != 3) pos = countField(i, pos);
  const int end = occurrenceEnd(i);
  for (int j = i + 1; j < end; ++j)
    if (subfieldSelected(kind, j)) pos = countSubfield(j, pos);
  if (kind != 3 && !(wsknaz & 0x0200)) pos = BUFileL(pos);
  size = pos;
  return size;
}

int BUFile(int kind, int& count) {
  count = 0;
  lastText = -1;
  lastByte = 0;
  prevSub = kind == 3 && CZYpoleN(BUFiq, 0);
  int size = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int r = BRACpp(kind, i);
    if (r < 1) continue;
    count += r;
    BUFile2(kind, i, size);
  }
  return BUFileL(size);
}

int BUFDPR0(int mode) {
  const int copy = (wskdop2 >= 0 && wskdop2 <= 4) ? wskdop2 : 0;
  const int kind = mode == 0 ? 0 : 1 + copy;
  if (kind >= 4) return BUFDP1();
  // The elements are added in stored order, with no code explanations.
  const uint16_t flags = wsknaz;
  const int explain = CZYkodW;
  wsknaz = static_cast<uint16_t>(wsknaz & ~0x4000);
  CZYkodW = 1;
  const int r = addElements(kind);
  wsknaz = flags;
  CZYkodW = explain;
  return r;
}

int BUFDP1() {
  const bool text = wskdop2 == 4;
  // Mode X: the slot's element (numbered in that database's structure; 0
  // when the slot allows no text copy); otherwise the current subfield.
  int e = -1;
  if (text) {
    if (NRbazy >= 0 && NRbazy < 6 && wskdop4[NRbazy] > 0) e = wskdop4[NRbazy];
  } else if (CZYpole(currentEntry())) {
    e = currentEntry();
  }
  EKRind[0] = 0;
  NRbazy = 0;
  if (e < 0) return 0;
  for (int j = 0; j < OPIdok1.h.count; ++j) {
    if (OPIdok1.e[j].element != e) continue;
    const int off = OPIdok1.e[j].position;
    int n = 0;
    while (src1(off + n) != kTextEnd) ++n;
    if (!text && !keyMatches(off, n)) continue;
    for (int k = 0; k < n; ++k)
      if (INSERT(BUFOR1[off + k]) != 0) break;
    return 0;
  }
  return 0;
}

int BUFSKR3(int src, int pos) {
  for (;;) {
    int w = src;
    while (w < BUFmy1 && w < DLBUF && BUFOR1[w] != ' ' && BUFOR1[w] != kTextEnd) ++w;
    const int n = w - src;
    if (lineLast(pos) - pos - 1 < n) {
      pos = BUFnl(pos);
      if (pos < 0) return -1;
    }
    if (BUFDPR7(src, pos, ~n) < 0 || pos >= DLBUF) return -1;
    if (pos > shortReached) shortReached = pos;
    if (src1(src - 1) == kTextEnd) return pos;
  }
}

int BUFSKR2(int i, int k, int pos) {
  if (pos < 0 || pos >= DLBUF) return -1;
  if (!recordEntry(OPIdok1.e[i].element, pos)) return -1;
  if (k > 0) {
    int t = pos - 1;
    while (t >= 0 && BUFOR[t] == ' ') --t;
    if (t >= 0 && BUFOR[t] == kTextEnd) BUFOR[t] = ',';
    if (!atLineStart(pos)) ++pos;
    if (pos >= DLBUF) return -1;
  }
  return BUFSKR3(OPIdok1.e[i].position, pos);
}

int BUFSKR1(int i, int& pos, int bit) {
  pos = pos < 0 ? -1 : BUFnl(pos);
  if (pos < 0 || !recordEntry(OPIdok1.e[i].element, pos)) {
    pos = -1;
    return i + 1;
  }
  int j = i + 1;
  int k = 0;
  for (; j < OPIdok1.h.count; ++j) {
    const int e = OPIdok1.e[j].element;
    if (!inStructure(e)) continue;
    if (!hasBit(e, bit)) break;
    pos = BUFSKR2(j, k++, pos);
    if (pos < 0) return j + 1;
  }
  return j;
}

int BUFSKR(int s) {
  OPIdok.h = OPIdok1.h;
  OPIdok.h.count = 0;
  CLRbuf();
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
  const int bit = (s >= 0 && s < 8) ? 1 << s : 0;
  int pos = 0;
  shortReached = 0;
  int j = 0;
  while (j < OPIdok1.h.count) {
    const int e = OPIdok1.e[j].element;
    // Entries outside the structure are never shown; entries with the bit
    // that no line opener precedes are not shown either.
    if (!inStructure(e) || hasBit(e, bit)) {
      ++j;
      continue;
    }
    j = BUFSKR1(j, pos, bit);
    if (pos < 0) break;
  }
  if (pos < 0) {
    BLAN(145);
    // The lines written up to the overflow stay.
    pos = shortReached > 0 ? shortReached - 1 : 0;
  }
  BUFmy = lineEnd(pos) + 1;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}
