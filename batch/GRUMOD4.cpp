// Batch list modification, restructuring: the ordering and de-duplication
// of occurrences (the occurrence sort is shared with the document test and
// the save of an edited document), the order by structure and the order of
// a field's runs by a subfield.
#include "batch/GRUMOD4.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "batch/GRUMOD1.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

int IgnUpp = 0;
int P500[kNoteFields];
int P500a[kNoteFields];
int P500w[kNoteFields];

// Stand-ins, weak until the restructuring menu and its other operations are
// built here: the menu is left at once and no step changes a document.
__attribute__((weak)) int LISprz0() { return -1; }
__attribute__((weak)) int LISprzW1(int) { return -1; }
__attribute__((weak)) int LISprzP3() { return -1; }
__attribute__((weak)) int LISprzQ3() { return -1; }
__attribute__((weak)) int LISprzV3() { return -1; }
__attribute__((weak)) int LISprzZ3() { return -1; }
__attribute__((weak)) int LISprzI3() { return -1; }
__attribute__((weak)) int LISprzS3() { return -1; }
__attribute__((weak)) int LISprzM3() { return -1; }
__attribute__((weak)) int LISprzK3() { return -1; }
__attribute__((weak)) int LISprzD3() { return -1; }
__attribute__((weak)) int LISprzN3() { return -1; }
__attribute__((weak)) int LISprzC3() { return -1; }
__attribute__((weak)) int LISprz83() { return -1; }

// ------------------------------------------------------------ collation

namespace {

// The text of entry i of the working copy up to its 0xFD (its length in
// *len); an entry outside the texts has an empty text.
const unsigned char* entryText(int i, int* len) {
  *len = 0;
  if (i < 0 || i >= OPIdok1.h.count) return BUFOR1;
  const int at = OPIdok1.e[i].position;
  if (at >= BUFmy1) return BUFOR1;
  const void* end = std::memchr(BUFOR1 + at, kTextEnd, static_cast<size_t>(BUFmy1 - at));
  *len = end ? static_cast<int>(static_cast<const unsigned char*>(end) - (BUFOR1 + at)) : BUFmy1 - at;
  return BUFOR1 + at;
}

// A text's length up to its 0xFD, at most n.
int textLength(const unsigned char* t, int n) {
  const void* end = std::memchr(t, kTextEnd, static_cast<size_t>(n));
  return end ? static_cast<int>(static_cast<const unsigned char*>(end) - t) : n;
}

}  // namespace

int LISprzW4t(const unsigned char* a, int alen, const unsigned char* b, int blen, int mode) {
  alen = textLength(a, alen);
  blen = textLength(b, blen);
  // The two texts as sequences of collation codes; a character without a
  // code that KODkol stops at is one separator (code 0).
  int qa = KODkol(a, alen, -1), qb = KODkol(b, blen, -1);
  for (;;) {
    const bool endA = qa >= alen, endB = qb >= blen;
    if (endA || endB) {
      if (endA && endB) break;
      return endA ? kInOrder : kAfter;
    }
    const int ca = KODz(a[qa], 0), cb = KODz(b[qb], 0);
    if (ca != cb) return ca < cb ? kInOrder : kAfter;
    qa = KODkol(a, alen, qa);
    qb = KODkol(b, blen, qb);
  }
  // Equal in the collation.
  if (mode != 2) return alen == blen ? kRepeated : kInOrder;
  const int n = std::min(alen, blen);
  for (int i = 0; i < n; ++i) {
    const int x = IgnUpp == 1 ? TOUP(a[i]) : a[i];
    const int y = IgnUpp == 1 ? TOUP(b[i]) : b[i];
    if (x != y) return kInOrder;
  }
  if (alen == blen) return kRepeated;
  return alen > blen ? kAfter : kInOrder;
}

int LISprzW4(int first, int second, int mode) {
  int alen, blen;
  const unsigned char* a = entryText(first, &alen);
  const unsigned char* b = entryText(second, &blen);
  return LISprzW4t(a, alen, b, blen, mode);
}

// --------------------------------------------------- the occurrence sort

namespace {

// The index fed by the field whose occurrence holds entry i (0 none).
int runIndex(int i) {
  const int f = CZYpoleN(i, 1) ? DAJppd(i, 1) : i;
  if (f < 0) return 0;
  const int e = OPIdok1.e[f].element;
  if (e < 0 || e >= OPIstr.count) return 0;
  const int d = OPIstr.el[e].index;
  return d > 0 && d < kMaxIndexes ? d : 0;
}

// Keeps the error count of the current document at least 1 after a report.
void reported() {
  if (BLwe1 == 0) BLwe1 = 1;
}

// Mode 0: the first bad pair ends the check; a repeated value is reported
// once.
int checkRun(int start, int end) {
  int result = -1;
  bool repeated = false;
  for (int i = start; i < end; ++i) {
    const int r = LISprzW4(i, i + 1, 0);
    if (r == kRepeated && !repeated) {
      repeated = true;
      bladok(0, i + 1, 14);
      reported();
      result = 0;
    } else if (r == kAfter) {
      bladok(0, i, 15);
      reported();
      return 0;
    }
  }
  return result;
}

// Sorts `order` (entry indices) by moving each entry back past the entries
// it belongs before: occurrences that compare equal keep their order.
template <class After>
bool insertionSort(std::vector<int>& order, After after) {
  bool moved = false;
  for (size_t k = 1; k < order.size(); ++k) {
    for (size_t j = k; j > 0 && after(order[j - 1], order[j]); --j) {
      std::swap(order[j - 1], order[j]);
      moved = true;
    }
  }
  return moved;
}

}  // namespace

int LISprzW3a(int start, int* end, int mode) {
  if (mode == 0) return checkRun(start, *end);
  std::vector<int> order;
  for (int i = start; i <= *end; ++i) order.push_back(i);
  bool changed = insertionSort(order, [mode](int x, int y) { return LISprzW4(x, y, mode) == kAfter; });
  // Repeated values stand next to each other now.
  std::vector<int> kept{order[0]};
  bool repeated = false;
  for (size_t k = 1; k < order.size(); ++k) {
    if (LISprzW4(kept.back(), order[k], mode) != kRepeated) {
      kept.push_back(order[k]);
    } else if (mode == 2) {
      changed = true;
    } else {
      kept.push_back(order[k]);
      if (!repeated) {
        bladok(0, order[k], 14);
        reported();
        repeated = true;
      }
    }
  }
  if (!changed) return -1;

  // The keys of the field's index follow the new order: removed from the
  // old one, added from the new one.
  const int index = runIndex(start);
  if (index) KLbaz(0, index, -1);
  std::vector<ElementEntry> entries;
  for (int i : kept) entries.push_back(OPIdok1.e[i]);
  for (size_t k = 0; k < entries.size(); ++k) OPIdok1.e[start + static_cast<int>(k)] = entries[k];
  const int dropped = static_cast<int>(order.size() - kept.size());
  for (int k = 0; k < dropped; ++k) USDOKQ1(start + static_cast<int>(kept.size()));
  *end -= dropped;
  if (index) KLbaz(1, index, -1);
  return 0;
}

int LISprzW3(int list, int mode) {
  BLwe1 = 0;
  std::vector<int> elements;
  if (list == 1 && ZMrob[1] != -1) {
    for (int k = 1; k <= 7 && ZMrob[k] != -1; ++k) elements.push_back(ZMrob[k]);
  } else {
    for (int e = 0; e < OPIstr.count; ++e)
      if (OPIstr.el[e].flags & kElemSorted) elements.push_back(e);
  }
  bool changed = false;
  for (int element : elements) {
    for (int i = 0; i < OPIdok1.h.count;) {
      if (OPIdok1.e[i].element != element) {
        ++i;
        continue;
      }
      int end = i;
      while (end + 1 < OPIdok1.h.count && OPIdok1.e[end + 1].element == element) ++end;
      if (end > i && LISprzW3a(i, &end, mode) == 0) changed = true;
      i = end + 1;
    }
  }
  if (!changed) return -1;
  if (mode != 0) LISbb1(1);
  return 0;
}

// --------------------------------------------- orders of whole occurrences

namespace {

// The working copy as blocks: the entries before the first field entry,
// then one block per field occurrence (its field entry and subfields).
struct Block {
  int first;  // entry index of the field entry (the first entry of the prefix)
  int end;    // one past the last entry
};

std::vector<Block> blocksOf(Block* prefix) {
  const int n = OPIdok1.h.count;
  int i = 0;
  while (i < n && CZYpoleN(i, 1)) ++i;
  *prefix = {0, i};
  std::vector<Block> out;
  while (i < n) {
    int j = i + 1;
    while (j < n && CZYpoleN(j, 1)) ++j;
    out.push_back({i, j});
    i = j;
  }
  return out;
}

int fieldOf(const Block& b) { return OPIdok1.e[b.first].element; }

// The first entry of `element` in the block, -1 none.
int firstIn(const Block& b, int element) {
  for (int i = b.first + 1; i < b.end; ++i)
    if (OPIdok1.e[i].element == element) return i;
  return -1;
}

// Rewrites the entry list in the new order (entry indices of the old one)
// and the texts after it.  0 when the order changed, -1 when not.
int applyOrder(const std::vector<int>& order) {
  bool same = true;
  for (size_t k = 0; k < order.size(); ++k) same = same && order[k] == static_cast<int>(k);
  if (same) return -1;
  const int n = OPIdok1.h.count;
  std::memcpy(OPIdok.e, OPIdok1.e, sizeof(ElementEntry) * static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) OPIdok1.e[k] = OPIdok.e[order[static_cast<size_t>(k)]];
  LISbb1(1);
  return 0;
}

// The entries of the block in order: its field entry, then its subfields,
// in structure order when `byStructure` (those of one subfield keeping
// their document order).  *moved is set when a subfield changed place.
void appendBlock(const Block& b, bool byStructure, std::vector<int>& order, bool* moved) {
  order.push_back(b.first);
  std::vector<int> subs;
  for (int i = b.first + 1; i < b.end; ++i) subs.push_back(i);
  if (byStructure) {
    std::stable_sort(subs.begin(), subs.end(),
                     [](int x, int y) { return OPIdok1.e[x].element < OPIdok1.e[y].element; });
    for (size_t k = 0; k < subs.size(); ++k)
      if (subs[k] != b.first + 1 + static_cast<int>(k)) *moved = true;
  }
  order.insert(order.end(), subs.begin(), subs.end());
}

// The place of note field `element` among P500, -1 when it is no note.
int noteOf(int element) {
  for (int k = 0; k < kNoteFields; ++k)
    if (P500[k] >= 0 && P500[k] == element) return k;
  return -1;
}

// The group of a note: 0 its first subfield w begins with G or g, 2 with H
// or h, 1 otherwise (no w, or another letter).
int LISprzU3b(const Block& b, int note) {
  const int w = firstIn(b, P500w[note]);
  if (w < 0) return 1;
  int len;
  const unsigned char* t = entryText(w, &len);
  if (len == 0) return 1;
  if (t[0] == 'G' || t[0] == 'g') return 0;
  if (t[0] == 'H' || t[0] == 'h') return 2;
  return 1;
}

// Two notes of one group: the first belongs after the second by the texts
// of their first subfields a (an absent a as an empty text).
bool LISprzU3c(const Block& x, int nx, const Block& y, int ny) {
  int xlen = 0, ylen = 0;
  const int ax = firstIn(x, P500a[nx]), ay = firstIn(y, P500a[ny]);
  const unsigned char* tx = ax >= 0 ? entryText(ax, &xlen) : BUFOR1;
  const unsigned char* ty = ay >= 0 ? entryText(ay, &ylen) : BUFOR1;
  return LISprzW4t(tx, xlen, ty, ylen, 2) == kAfter;
}

// Key F: fields in structure order, the notes together at the place of the
// first note field, grouped and sorted.
std::vector<Block> LISprzU3a(std::vector<Block> blocks) {
  int firstNote = -1;
  for (int k = 0; k < kNoteFields; ++k)
    if (P500[k] >= 0 && (firstNote < 0 || P500[k] < firstNote)) firstNote = P500[k];
  auto place = [firstNote](const Block& b) {
    const int note = noteOf(fieldOf(b));
    return note >= 0 ? firstNote : fieldOf(b);
  };
  std::vector<int> idx(blocks.size());
  for (size_t k = 0; k < idx.size(); ++k) idx[k] = static_cast<int>(k);
  insertionSort(idx, [&](int x, int y) {
    const Block& bx = blocks[static_cast<size_t>(x)];
    const Block& by = blocks[static_cast<size_t>(y)];
    if (place(bx) != place(by)) return place(bx) > place(by);
    const int nx = noteOf(fieldOf(bx)), ny = noteOf(fieldOf(by));
    if (nx < 0 || ny < 0) return false;
    const int gx = LISprzU3b(bx, nx), gy = LISprzU3b(by, ny);
    if (gx != gy) return gx > gy;
    return LISprzU3c(bx, nx, by, ny);
  });
  std::vector<Block> out;
  for (int k : idx) out.push_back(blocks[static_cast<size_t>(k)]);
  return out;
}

// Whether the subfields of field f are put in structure order by key T.
bool chosenForT(int f) {
  if (ZMrob[1] == -1) return true;
  for (int k = 1; k <= 6 && ZMrob[k] != -1; ++k)
    if (ZMrob[k] == f) return true;
  return false;
}

}  // namespace

int LISprzU3() {
  Block prefix;
  std::vector<Block> blocks = blocksOf(&prefix);
  const int key = ZMrob[0];
  if (key == 'U') {
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& x, const Block& y) { return fieldOf(x) < fieldOf(y); });
  } else if (key == 'F') {
    blocks = LISprzU3a(blocks);
  } else if (key != 'T') {
    return -1;
  }
  std::vector<int> order;
  for (int i = prefix.first; i < prefix.end; ++i) order.push_back(i);
  std::vector<int> composite;
  for (const Block& b : blocks) {
    const bool bySub = (key == 'U' && ZMrob[1] == 'T') || (key == 'T' && chosenForT(fieldOf(b)));
    bool here = false;
    appendBlock(b, bySub, order, &here);
    // A composite key takes the subfields of one key position in document
    // order: their new order needs the field's keys anew.
    const int f = fieldOf(b);
    const int d = f >= 0 && f < OPIstr.count ? OPIstr.el[f].index : 0;
    if (here && d > 0 && d < kMaxIndexes && (OPIind.e[d].flags & kIdxComposite) &&
        std::find(composite.begin(), composite.end(), d) == composite.end())
      composite.push_back(d);
  }
  for (int d : composite) KLbaz(0, d, -1);
  const int r = applyOrder(order);
  for (int d : composite) KLbaz(1, d, -1);
  return r;
}

namespace {

// Two neighbouring occurrences of a run: whether x belongs after y by their
// first occurrence of the subfield.  Ascending: without it first, then by
// the text; descending: without it last, then the larger text first.  Equal
// texts (in the collation) keep their order either way.
bool LISprzR5(const Block& x, const Block& y, int subfield, bool descending) {
  const int sx = firstIn(x, subfield), sy = firstIn(y, subfield);
  if (sx < 0 && sy < 0) return false;
  if (sx < 0 || sy < 0) return descending ? sx < 0 : sy < 0;
  return descending ? LISprzW4(sy, sx, 0) == kAfter : LISprzW4(sx, sy, 0) == kAfter;
}

// Sorts one run of blocks; true when it changed.
bool LISprzR4(std::vector<Block>::iterator first, std::vector<Block>::iterator last, int subfield, bool descending) {
  std::vector<int> idx;
  for (auto it = first; it != last; ++it) idx.push_back(static_cast<int>(it - first));
  std::vector<Block> run(first, last);
  const bool moved = insertionSort(idx, [&](int x, int y) {
    return LISprzR5(run[static_cast<size_t>(x)], run[static_cast<size_t>(y)], subfield, descending);
  });
  for (size_t k = 0; k < idx.size(); ++k) first[static_cast<long>(k)] = run[static_cast<size_t>(idx[k])];
  return moved;
}

}  // namespace

int LISprzR3() {
  const int field = ZMrob[1], subfield = ZMrob[2];
  const bool descending = ZMrob[3] == 'M';
  Block prefix;
  std::vector<Block> blocks = blocksOf(&prefix);
  bool moved = false;
  for (auto it = blocks.begin(); it != blocks.end();) {
    if (fieldOf(*it) != field) {
      ++it;
      continue;
    }
    auto last = it;
    while (last != blocks.end() && fieldOf(*last) == field) ++last;
    if (LISprzR4(it, last, subfield, descending)) moved = true;
    it = last;
  }
  if (!moved) return -1;
  std::vector<int> order;
  for (int i = prefix.first; i < prefix.end; ++i) order.push_back(i);
  for (const Block& b : blocks)
    for (int i = b.first; i < b.end; ++i) order.push_back(i);
  return applyOrder(order);
}
