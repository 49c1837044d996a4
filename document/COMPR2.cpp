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
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

const char* const TABkop[5] = {"Ddokument", "Ppole", "Qpodpole", MZ("1wartość"), "Xtekst"};

namespace {

constexpr int kLine = 80;
constexpr int kMaxEntries = 20000;  // entries an edit form may hold

bool atLineStart(int p) { return p % kLine == 0; }

bool inMask(int e) { return e >= 0 && e < OPInaz.count; }
bool inStructure(int e) { return e >= 0 && e < OPIstr.count && inMask(e); }

// The record-buffer byte at src; past the used part it reads as an end
// mark, as in the layout.
uint8_t src1(int src) { return (src >= 0 && src < BUFmy1 && src < DLBUF) ? BUFOR1[src] : kTextEnd; }

int currentEntry() { return (BUFiq >= 0 && BUFiq < OPIdok.h.count) ? OPIdok.e[BUFiq].element : -1; }

// ---- taking back an addition that did not fit

EditState saved;

void save() { BUFsave(saved); }
void restore() { BUFload(saved); }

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

// Where elements of kind 0-3 are added: the edit-form entry index i (after
// the current subfield for kind 3, after the current field occurrence
// otherwise), the edit-buffer position p of that entry (BUFmy past the
// last one) and the line start at which the new elements begin.
struct Insertion {
  int i, p, start;
};

Insertion insertion(int kind) {
  const int n = OPIdok.h.count;
  int i = n == 0 ? 0 : BUFiq + 1;
  if (i < 0) i = 0;
  if (i > n) i = n;
  if (kind != 3)
    while (i < n && CZYpoleN(i, 0)) ++i;
  const int p = (i < n && OPIdok.e[i].position < BUFmy) ? OPIdok.e[i].position : BUFmy;
  return {i, p, atLineStart(p) ? p : POCZ(p) + kLine};
}

// Edit-form entries the elements that the kind selects will add.
int entriesToAdd(int kind) {
  const int n = OPIdok.h.count;
  const bool current = (BUFip >= 0 && BUFip < n) && (kind != 3 || (BUFiq >= 0 && BUFiq < n));
  if (kind >= 2 && !current) return 0;
  int count = 0;
  for (int j = 0; j < OPIdok1.h.count; ++j) {
    const int r = BRACpp(kind, j);
    if (r > 0) count += r;
  }
  return count;
}

// Lays the selected elements out at the insertion point in their real
// surroundings: the text from p on is parked at the top of the edit buffer
// and the entries from i on make room for count new ones, then the layout
// runs from the insertion line start, recording entries from i on.  Answers
// the whole lines the new elements take, or -1 when they do not fit in the
// room left (the buffer keeps a free line) or when the layout recorded more
// entries than counted.  The state is left in between: the caller either
// finishes the insertion (place) or takes everything back (restore).
int layTrial(int kind, const Insertion& at, int count, int& added) {
  const int n = OPIdok.h.count;
  const int tail = BUFmy - at.p;
  const int room = DLBUF - kLine - BUFmy;  // bytes the new lines may take
  if (room <= 0) return -1;
  moveText(DLBUF - tail, at.p, tail);
  blankText(at.p, DLBUF - tail - at.p);
  std::memmove(&OPIdok.e[at.i + count], &OPIdok.e[at.i], sizeof(ElementEntry) * static_cast<size_t>(n - at.i));
  OPIdok.h.count = static_cast<int16_t>(at.i);
  int pos = at.start;
  BUFDPR1(kmin, pos, kind);
  added = OPIdok.h.count - at.i;
  OPIdok.h.count = static_cast<int16_t>(n);  // the entries as they now lie
  if (pos < 0 || added > count) return -1;
  const int size = BUFileL(pos) - at.start;
  if (size > room) return -1;
  return size;
}

// Finishes an insertion laid out by layTrial: the parked text comes back
// right after the new lines (with the rest of p's line at a line start when
// p was inside a line), entries, cursor and block marks follow it.
void place(const Insertion& at, int count, int added, int lines) {
  const int n = OPIdok.h.count;
  const int tail = BUFmy - at.p;
  const int size = lines + (atLineStart(at.p) ? 0 : kLine);
  moveText(at.p + size, DLBUF - tail, tail);
  blankText(at.p + size + tail, DLBUF - (at.p + size + tail));
  for (int j = at.i + count; j < n + count; ++j)
    OPIdok.e[j].position = static_cast<uint16_t>(OPIdok.e[j].position + size);
  shiftMarks(at.p, DLBUF, size);
  if (!atLineStart(at.p)) {
    const int q = at.p + size;
    const int c = at.p % kLine;
    const int to = POCZ(q);
    moveText(to, q, kLine - c);
    blankText(to + kLine - c, c);
    for (int j = at.i + count; j < n + count; ++j)
      if (OPIdok.e[j].position >= q && OPIdok.e[j].position <= KON(q))
        OPIdok.e[j].position = static_cast<uint16_t>(OPIdok.e[j].position - c);
    shiftMarks(q, KON(q), -c);
  }
  if (added < count)
    std::memmove(&OPIdok.e[at.i + added], &OPIdok.e[at.i + count],
                 sizeof(ElementEntry) * static_cast<size_t>(n - at.i));
  OPIdok.h.count = static_cast<int16_t>(n + added);
  BUFmy += size;
}

// Adds the elements that layout kind 0-3 selects (the steps of BUFDPR0).
int addElements(int kind) {
  const int n = OPIdok.h.count;
  const int count = entriesToAdd(kind);
  if (count == 0) {
    BLAN(255);
    return n == 0 ? -1 : 0;
  }
  if (n + count >= kMaxEntries + 1) {
    BLAN(680);
    return 0;
  }
  const Insertion at = insertion(kind);
  save();
  int added = 0;
  const int lines = layTrial(kind, at, count, added);
  if (lines < 0) {
    // No room for the new elements: nothing changes.
    restore();
    BLAN(665);
    return 0;
  }
  place(at, count, added, lines);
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
  const uint8_t* text = BUFOR1 + off;
  int start = 0;
  do {
    uint8_t key[kIndKeyRoom] = {};
    const int len = KLkod(k, text, &start, n - start, key, kIndKeyRoom);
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

int BUFile(int kind, int& count) {
  count = entriesToAdd(kind);
  if (count == 0) return 0;
  // The space is measured by laying the elements out where they would go,
  // soft line breaks and every name rule included, and taking it back.
  const Insertion at = insertion(kind);
  save();
  int added = 0;
  const int lines = layTrial(kind, at, count, added);
  restore();
  // Elements that do not fit answer more than the buffer has room for.
  return lines < 0 ? DLBUF : lines;
}

namespace {

// Runs step(pos) on a trial line start past the used part of the edit
// buffer, at running size `size` from it, and takes everything back: the
// size the step reaches, rounded up to a whole line when whole; DLBUF when
// it does not fit.
template <class Step>
int measureFrom(int size, bool whole, Step step) {
  const int base = BUFileL(BUFmy);
  if (size < 0 || base + size >= DLBUF - kLine) return DLBUF;
  save();
  // The trial writes no text pointer of an entry it does not keep.
  uint16_t* const pointers = PTRppB;
  PTRppB = nullptr;
  const int pos = step(base + size);
  PTRppB = pointers;
  restore();
  if (pos < 0 || pos >= DLBUF - kLine) return DLBUF;
  return whole ? BUFileL(pos) - base : pos - base;
}

}  // namespace

int BUFile2(int kind, int i, int size) {
  if (i < 0 || i >= OPIdok1.h.count || BRACpp(kind, i) < 1) return size;
  return measureFrom(size, kind != 3, [&](int pos) { return BUFDPR2(i, pos, kind); });
}

int BUFile3(int src, int size) {
  return measureFrom(size, false, [&](int pos) { return BUFDPR6(src, pos); });
}

int BUFDPR0(int mode) {
  const int copy = (wskdop2 >= 0 && wskdop2 <= 4) ? wskdop2 : 0;
  const int kind = mode == 0 ? 0 : 1 + copy;
  if (kind >= 4) return BUFDP1();
  // The elements are added in stored order, with no code explanations.
  const uint16_t flags = wsknaz;
  const int explain = CZYkodW;
  wsknaz = static_cast<uint16_t>(wsknaz & ~kDispByOrder);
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
    // Typed as one insertion: a text the edit buffer cannot take is refused
    // whole (message 700).
    MODtype(BUFOR1 + off, n);
    return 0;
  }
  return 0;
}

int BUFSKR3(int src, int pos) {
  for (;;) {
    int w = src;
    while (w < BUFmy1 && w < DLBUF && BUFOR1[w] != ' ' && BUFOR1[w] != kTextEnd) ++w;
    const int n = w - src;
    if (KON1(pos) - pos - 1 < n) {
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
  BUFmy = KON(pos) + 1;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}
