// Batch list modification, restructuring: the ordering and de-duplication
// of occurrences (the occurrence sort is shared with the document test and
// the save of an edited document), the order by structure and the order of
// a field's runs by a subfield; the restructuring menu with its dialogs and
// the per-document steps of its other operations; the MARC 21 field 008
// split by the type of material and its join.
#include "batch/GRUMOD4.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batch/GRUMOD3.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "platform/number.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

int IgnUpp = 0;
int P500[kNoteFields];
int P500a[kNoteFields];
int P500w[kNoteFields];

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

}  // namespace

void LISprzU3d(std::vector<int>& order, size_t j) {
  if (j == 0 || j >= order.size()) return;
  std::swap(order[j - 1], order[j]);
}

namespace {

// Sorts `order` (entry indices) by moving each entry back past the entries
// it belongs before: occurrences that compare equal keep their order.
template <class After>
bool insertionSort(std::vector<int>& order, After after) {
  bool moved = false;
  for (size_t k = 1; k < order.size(); ++k) {
    for (size_t j = k; j > 0 && after(order[j - 1], order[j]); --j) {
      LISprzU3d(order, j);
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

// ===================================================== the restructuring menu

int ZMrob1[4] = {-1, 0, 0, 'N'};
char ZMrob2[13];
char ZMrob3[21];

namespace {

// Where the dialogs read the answers they pass on: names are read by the
// prompts of GRUMOD1, texts here into rob at kRobText.

// A text typed at pos (at most `width` characters; "^" at either end stands
// for a blank) kept in rob at kRobText: its length, 0 for an empty answer.
int readText(int pos, int width) {
  GOTOXY2(pos);
  char text[104] = {};
  int n = scanjwS(text, width);
  if (n < 0) n = 0;
  if (n > width) n = width;
  rob[kRobText] = static_cast<unsigned char>(n);
  std::memcpy(rob + kRobText + 1, text, static_cast<size_t>(n));
  return n;
}

// One key among `allowed` read at pos, upper-cased; Enter (10) where the
// caller lets it through.
int readKey(int pos, const char* allowed) {
  GOTOXY2(pos);
  return getznA(allowed, 3);
}

// Prints a text and lights the letter after each "(".
void showKeys(int pos, const char* text) {
  EKRpri1(pos, text);
  const int cell = (pos / 100) * 80 + pos % 100;
  for (int i = 0; text[i] && text[i + 1]; ++i)
    if (text[i] == '(') EKRdisCi(cell + i + 1, static_cast<unsigned char>(text[i + 1]), EinsiZ);
}

// The element's name in the current mask.
const char* nameOf(int e, int* len) {
  *len = 0;
  if (e < 0 || e >= OPInaz.count || e >= kMaxElements) return "";
  *len = std::min<int>(OPInaz.el[e].nameLen, kElementNameSize);
  return OPInaz.el[e].name;
}

// The subfield of field f named as element e; -1 when f has none.
int sameNamed(int e, int f) {
  int len;
  const char* name = nameOf(e, &len);
  return SZSTRQ(reinterpret_cast<const unsigned char*>(name), len, f);
}

// Whether every subfield of field `from` has a namesake in field `to`.
bool sameSubfields(int from, int to) {
  for (int k = from + 1; k < OPIstr.count && CZYpole(k); ++k)
    if (sameNamed(k, to) < 0) return false;
  return true;
}

bool partOfFieldIndex(int e) { return e >= 0 && e < OPIstr.count && OPIstr.el[e].composite != 0; }

// A pair list asked row by row (at most seven): `ask` fills ZMrob[2 row]
// and [2 row + 1] and answers 0 (next row), 1 (the list ended), -1 (cancel).
template <class Ask>
int askPairs(Ask ask) {
  for (int row = 0; row < 7; ++row) {
    const int r = ask(row);
    if (r < 0) return -1;
    if (r == 1) {
      ZMrob[2 * row] = -1;
      return 0;
    }
  }
  ZMrob[14] = -1;
  return 0;
}

// A field asked with LISpp on row 8 + row: the field, or -3 (empty first
// row) / -2 (empty later row); unknown names are asked again.
int askField(int row, int col1, int col2) {
  for (;;) {
    const int f = LISpp(row, col1, col2);
    if (f != -1) return f;
  }
}

// A subfield of f read at pos: the subfield, or -2 for an empty answer;
// unknown names are asked again.
int askSubfield(int f, int pos) {
  for (;;) {
    const int s = LISqq1(f, pos);
    if (s != -1) return s;
  }
}

// The answer to a T/N question at pos: 'T', 'N', or 0 for Enter.
int askYesNo(int pos) {
  const int k = readKey(pos, "TN\n");
  return k == kKeyEnter ? 0 : k;
}

}  // namespace

int LISprzP1b() {
  CLREKRi(15);
  EKRpri1(1500, "W jakim podpolu jest ustawiony warunek ");
  GOTOXY2(1567);
  char name[104] = {};
  int n = scanjw(name, 12);
  if (n <= 0) return -1;
  n = std::min(n, 12);
  std::memcpy(ZMrob2, name, static_cast<size_t>(n));
  ZMrob2[n] = 0;
  EKRpri1(1600, MZ("Określ warunek:"));
  showKeys(1705, "podpole istnieje (I), brak podpola (B)");
  showKeys(1805, MZ("początek równy (T), początek różny (R)"));
  const int letter = readKey(1616, "IBTR\n");
  if (letter == 10) return -1;
  int plen = 0, fold = 'N';
  if (letter == 'T' || letter == 'R') {
    EKRpri1(1900, letter == 'T' ? MZ("Początek równy:") : MZ("Początek różny od:"));
    GOTOXY2(1919);
    char prefix[104] = {};
    plen = std::min(scanjwS(prefix, 20), 20);
    if (plen <= 0) return -1;
    EKRpri1(2000, MZ("Czy utożsamiać małe i duże litery (T/N, Enter = rezygnacja) "));
    fold = askYesNo(2061);
    if (fold == 0) return -1;
    for (int i = 0; i < plen; ++i)
      ZMrob3[i] = static_cast<char>(fold == 'T' ? TOUP(static_cast<unsigned char>(prefix[i])) : prefix[i]);
    ZMrob3[plen] = 0;
  }
  ZMrob1[0] = n;
  ZMrob1[1] = letter;
  ZMrob1[2] = plen;
  ZMrob1[3] = fold;
  return 0;
}

int LISprzP1(int key) {
  ZMrob1[0] = -1;
  EKRpri1(600, MZ("Podawaj nazwy pól"));
  const int rc = askPairs([](int row) {
    for (;;) {
      EKRpri1((8 + row) * 100 + 4, " \"z\":");
      const int from = askField(row, 0, 10);
      if (from == -3) return -1;
      if (from == -2) return 1;
      EKRpri1((8 + row) * 100 + 34, " \"na\":");
      const int to = LISpp(row, 30, 41);
      if (to == -1) continue;
      if (to < 0) return -1;
      if (!sameSubfields(from, to)) {
        BLAN(520);
        continue;
      }
      ZMrob[2 * row] = from;
      ZMrob[2 * row + 1] = to;
      return 0;
    }
  });
  if (rc != 0) return -1;
  return key == '@' ? LISprzP1b() : 0;
}

int LISprzQ2() {
  CLREKRi(20);
  EKRpri1(1600, MZ("Początek podpola (\"Enter\" - dowolny, na końcu tekstu: #Q):"));
  readText(1710, kRobTextMax);
  return 0;
}

int LISprzQ1() {
  EKRpri1(600, "Podawaj nazwy");
  const int rc = askPairs([](int row) {
    const int r = 8 + row;
    const int f = askField(row, 0, 6);
    if (f == -3) return -1;
    if (f == -2) return 1;
    for (;;) {
      EKRpri1(r * 100 + 22, "podpole \"z\":");
      const int from = LISqq1(f, r * 100 + 35);
      if (from == -1) continue;
      if (from < 0) return -1;
      EKRpri1(r * 100 + 51, "podpole \"na\":");
      const int to = LISqq1(f, r * 100 + 65);
      if (to == -1) continue;
      if (to < 0) return -1;
      ZMrob[2 * row] = from;
      ZMrob[2 * row + 1] = to;
      return 0;
    }
  });
  if (rc != 0) return -1;
  return LISprzQ2();
}

int LISprzV1() {
  EKRpri1(600, MZ("Przenosić z:"));
  const int from = LISnrqq(7, 0);
  if (from < 0) return -1;
  EKRpri1(900, MZ("Przenosić do:"));
  const int to = LISnrqq(10, 0);
  if (to < 0) return -1;
  if (from == to) {
    BLAN(535);
    return -1;
  }
  ZMrob[0] = from;
  ZMrob[1] = to;
  ZMrob[2] = -1;
  return 0;
}

int LISprzZ1(int key) {
  if (RDpro == 61 && key == 'A') RDpro = 65;
  int e;
  if (RDpro == 65) {
    EKRpri1(600, MZ("Powielać pole:"));
    e = LISnrqq(7, kNrqqFieldOnly);
  } else {
    EKRpri1(600, MZ("Powielać pole dla podpola:"));
    e = LISnrqq(7, 0);
  }
  if (e < 0) return -1;
  ZMrob[0] = e;
  ZMrob[1] = -1;
  return 0;
}

int LISprzI1() {
  EKRpri1(700, MZ("Łączyć pole:"));
  const int f = askField(0, 10, 16);
  if (f < 0) return -1;
  ZMrob[0] = f;
  return 0;
}

int LISprzS1() {
  EKRpri1(700, "Podawaj nazwy");
  const int rc = askPairs([](int row) {
    const int f = askField(row, 0, 6);
    if (f == -3) return -1;
    if (f == -2) return 1;
    EKRpri1((8 + row) * 100 + 22, "podpole:");
    const int s = askSubfield(f, (8 + row) * 100 + 31);
    if (s < 0) return -1;
    ZMrob[2 * row] = f;
    ZMrob[2 * row + 1] = s;
    return 0;
  });
  if (rc != 0) return -1;
  CLREKRi(20);
  EKRpri1(1600, MZ("Podaj tekst rozdzielający (#Q, #B)"));
  return readText(1710, kRobTextMax) > 0 ? 0 : -1;
}

int LISprzM1() {
  EKRpri1(800, "#Kprzenoszonego pola:");
  const int f = LISnrqq(10, kNrqqFieldOnly);
  if (f < 0) return -1;
  EKRpri1(1200, MZ("Gdzie przenieść pole: na początek dokumentu (P), zgodnie ze strukturą (S),"));
  EKRpri1(1306, "na koniec dokumentu (K), przed (D) lub za (Z) inne pole");
  int where;
  while ((where = readKey(1379, "PSKDZ?\n")) == '?') HLPszu("ls2", 0);
  if (where == 10) return -1;
  int ref = -1;
  if (where == 'D' || where == 'Z') {
    for (;;) {
      CLREKRi(16);
      EKRpri1(1500, where == 'D' ? "Przed" : "Za");
      EKRpri1(1506, MZ("jakie pole przenieść:"));
      ref = LISnrqq(16, kNrqqFieldOnly);
      if (ref < 0) return -1;
      if (ref != f) break;
      BLAN(535);
    }
  }
  ZMrob[0] = f;
  ZMrob[1] = where;
  ZMrob[2] = ref;
  return 0;
}

namespace {

// Whether field `to` can take copies of field `from`: element by element
// from the two fields on, the new side has an element for every one of the
// copied field's, and where it feeds an index (or its field's index) it is
// the partner's.
bool copyFits(int from, int to) {
  if (from == to) return false;
  const int n = DAJLPS(from);
  for (int k = 0; k < n; ++k) {
    const int a = from + k, b = to + k;
    if (b >= OPIstr.count || (k > 0 && !CZYpole(b))) return false;
    const StructureElement& x = OPIstr.el[a];
    const StructureElement& y = OPIstr.el[b];
    if (y.index != 0 && y.index != x.index) return false;
    if (y.composite != 0 && y.composite != x.composite) return false;
  }
  return true;
}

}  // namespace

int LISprzK1() {
  EKRpri1(600, "#Kkopiowanego pola:");
  const int f = LISnrqq(8, kNrqqFieldOnly);
  if (f < 0) return -1;
  EKRpri1(1000, MZ("Podaj nową nazwę pola:"));
  const int g = LISnrqq(12, kNrqqFieldOnly);
  if (g < 0) return -1;
  if (!copyFits(f, g)) {
    BLAN(535);
    return -1;
  }
  EKRpri1(1400, MZ("Gdzie przenieść: zgodnie ze strukturą (S), za kopiowanym polem (Z),"));
  EKRpri1(1506, MZ("na początek (P) lub koniec dokumentu (K)"));
  const int where = readKey(1579, "PSKZ\n");
  if (where == 10) return -1;
  ZMrob[0] = f;
  ZMrob[1] = g;
  ZMrob[2] = where;
  return 0;
}

int LISprzD1(int key) {
  ZMrob[3] = key;
  EKRpri1(600, MZ("Dzielić:"));
  const int s = LISnrqq(7, 0);
  if (s < 0) return -1;
  ZMrob[0] = ZMrob[1] = s;
  if (key == 'E') {
    EKRpri1(800, MZ("Do jakiego podpola druga część (\"Enter\" - to samo):"));
    EKRpri1(941, "podpole:");
    const int second = askSubfield(DAJPPS(s), 951);
    if (second >= 0) ZMrob[1] = second;
  }
  if (key == 'G') {
    EKRpri1(1100, MZ("Ile znaków wpisywać do każdego podpola (liczba od 1 do 20)"));
    GOTOXY2(1160);
    char digits[104] = {};
    scanjw(digits, 3);
    // A count outside 1 to 20 is said (0935), never cut to the bound.
    int32_t count = 0;
    if (LICZodp(digits, 1, 20, &count) != 1) return -1;
    rob[kRobText] = 1;
    rob[kRobText + 1] = static_cast<unsigned char>(count);
    ZMrob[2] = 2;
    return 0;
  }
  EKRpri1(1100, MZ("Podaj separatory (ciąg znaków, #Q, #B)"));
  if (readText(1167, kRobTextMax) <= 0) return -1;
  ZMrob[2] = 0;
  if (key == 'E') {
    EKRpri1(1800, MZ("Co robić z separatorem:"));
    EKRpri1(1905, MZ("0. pominąć  1. na końcu pierwszej części  2. na początku drugiej części"));
    ZMrob[2] = readKey(1978, "012") - '0';
  }
  return 0;
}

int LISprzW1(int mode) {
  EKRpri1(700, "#K#N (\"*\" - wg struktury)");
  int count = 0;
  while (count < 7) {
    const int e = LISnrqq(8 + count, kNrqqFieldStar);
    if (e == -2 && count == 0) break;  // "*": the elements kept sorted
    if (e < 0) {
      if (count == 0) return -1;
      break;
    }
    ZMrob[1 + count++] = e;
  }
  ZMrob[1 + count] = -1;
  IgnUpp = 0;
  if (mode == 0) return LISsyg(16);  // the test reports; the run changes nothing
  EKRpri1(1500, MZ("Czy usuwać wielokrotne ([T/N, Enter = rezygnacja])"));
  const int drop = askYesNo(1562);
  if (drop == 0) return -1;
  if (drop == 'T') {
    RDpro = 56;
    EKRpri1(1600, MZ("Czy utożsamiać małe i duże litery ([T/N, Enter = rezygnacja])"));
    const int fold = askYesNo(1662);
    if (fold == 0) return -1;
    IgnUpp = fold == 'T' ? 1 : 0;
  }
  return LISsyg(16);
}

int LISprzN1() {
  EKRpri1(600, "#Kpola");
  const int f = askField(0, 0, 8);
  if (f < 0) return -1;
  EKRpri1(1000, MZ("Podaj nazwy podpól"));
  EKRpri1(1100, MZ("powielać:"));
  int s;
  for (;;) {
    s = askSubfield(f, 1110);
    if (s < 0) return -1;
    if (!partOfFieldIndex(s)) break;
    BLAN(710);
  }
  EKRpri1(1127, "licznik:");
  const int counter = askSubfield(f, 1137);
  if (counter < 0) return -1;
  EKRpri1(1154, "warunek:");
  int condition = askSubfield(f, 1164);
  if (condition >= 0) {
    LISprzQ2();
    if (rob[kRobText] == 0) condition = -1;
  }
  ZMrob[0] = f;
  ZMrob[1] = s;
  ZMrob[2] = counter;
  ZMrob[3] = condition < 0 ? -1 : condition;
  return 0;
}

int LISprzU1(int key) {
  ZMrob[0] = key;
  if (key == 'U') {
    EKRpri1(600, MZ("Czy porządkować także podpola (T=tak, N=nie, #B)"));
    const int also = askYesNo(668);
    if (also == 0) return -1;
    ZMrob[1] = also;
    return 0;
  }
  if (key == 'T') {
    EKRpri1(600, MZ("Podaj nazwy pól (\"*\" - wszystkie pola, #H, #C"));
    int count = 0;
    while (count < 6) {
      const int f = LISnrqq(8 + count, kNrqqFieldOnly | kNrqqFieldStar);
      if (f == -2 && count == 0) break;
      if (f < 0) {
        if (count == 0) return -1;
        break;
      }
      ZMrob[1 + count++] = f;
    }
    ZMrob[1 + count] = -1;
    return 0;
  }
  // F: the note fields and their subfields a and w.
  static const char* const kNotes[kNoteFields] = {"500", "510", "511", "530", "550", "551", "555"};
  for (int k = 0; k < kNoteFields; ++k) {
    P500[k] = SZSTRP(reinterpret_cast<const unsigned char*>(kNotes[k]), 3);
    P500a[k] = SZSTRQ(reinterpret_cast<const unsigned char*>("a"), 1, P500[k]);
    P500w[k] = SZSTRQ(reinterpret_cast<const unsigned char*>("w"), 1, P500[k]);
    if (P500[k] < 0 || P500a[k] < 0 || P500w[k] < 0) {
      BLAD(MZ("Brak jednego z pól 500 albo podpola a lub w"));
      return -1;
    }
  }
  return 0;
}

int LISprzR1() {
  EKRpri1(600, "#Ksortowanego pola:");
  int f, s;
  do {
    f = LISnrqq(8, kNrqqFieldOnly);
    if (f < 0) return -1;
    EKRpri1(826, "wg podpola:");
    s = LISqq1(f, 838);
    if (s == -2) return -1;
  } while (s < 0);
  EKRpri1(1000, MZ("Sortować rosnąco (R) czy malejąco (M)"));
  const int order = readKey(1066, "RM\n");
  if (order == 10) return -1;
  ZMrob[1] = f;
  ZMrob[2] = s;
  ZMrob[3] = order;
  return 0;
}

int LISprzC1() {
  EKRpri1(700, "podaj nazwy pol:");
  int count = 0;
  while (count < 7) {
    const int f = askField(count, 4, 10);
    if (f == -3) return -1;
    if (f == -2) break;
    ZMrob[1 + count++] = f;
  }
  ZMrob[0] = count;
  return 0;
}

namespace {

// The macro operation: a macro chosen and started; the run plays it on
// each document.
int chooseMacro() {
  MACwyb();
  if (MACsta == 0) return -1;
  MACsta &= ~2;
  return 0;
}

// The dialog of the chosen row.
int runDialog(int code, int key) {
  switch (code) {
    case 3: case 60: return LISprzP1(key);
    case 4: return LISprzQ1();
    case 5: return LISprzV1();
    case 6: case 61: return LISprzZ1(key);
    case 7: return LISprzI1();
    case 51: return LISprzS1();
    case 52: return LISprzM1();
    case 53: return LISprzK1();
    case 54: case 63: return LISprzD1(key);
    case 55: return LISprzW1(1);
    case 57: return LISprzN1();
    case 58: return LISprzU1(key);
    case 59: return LISprzR1();
    case 62: return chooseMacro();
    case 64: return LISprzC1();
    case 66: return LISprz81(key);
    case 100: return LISspeX1();
    default: return -1;
  }
}

}  // namespace

int LISprz0() {
  EKRpri(23, 18, MZ("#H, #B lub kończyć"), EinsiZ, 0);
  int chosen = 0;
  const int key = LIStabE(0, 23, TABprze, &chosen, "ls2", PEXA == 1 ? "" : "X");
  int rc = -1;
  if (key != kKeyEnter && TABprze[chosen][0] != 'q') {
    for (int& z : ZMrob) z = -1;
    ZMrob[1] = key;
    RDpro = static_cast<unsigned char>(TABprze[chosen][0]);
    rc = runDialog(RDpro, key);
  }
  CLREKRi(21);
  return rc;
}

// ========================================== restructuring of one document

namespace {

// Scratch places in rob for the bytes LISdott inserts (the dialogs' names
// and texts lie below kRobScratch).
constexpr int kRobScratch = 1024;
constexpr int kMaxCopiedText = 500;

int elementAt(int i) { return OPIdok1.e[i].element; }
bool isFieldEntry(int i) { return i >= 0 && i < OPIdok1.h.count && !CZYpoleN(i, 1); }
// One past the last entry of the occurrence that entry i opens or lies in.
int occurrenceEnd(int i) { return DAJnpd(i, 3); }
int indexOf(int e) { return e >= 0 && e < OPIstr.count ? OPIstr.el[e].index : 0; }

std::string textOf(int i) {
  int len;
  const unsigned char* t = entryText(i, &len);
  return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(len));
}

// The document's keys of the indexes a change touches: each index is
// removed from the document as it stands before the first change of a
// value it is built from, and added again from the changed document when
// the step ends (the scope guard's end), whatever way it ends.
}  // namespace

std::vector<int> LISprz83b(int f) {
  std::vector<int> out;
  if (f < 0 || f >= OPIstr.count) return out;
  auto add = [&out](int d) {
    if (d > 0 && d < kMaxIndexes && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  };
  add(indexOf(f));
  for (int k = f + 1; k < OPIstr.count && CZYpole(k); ++k) add(indexOf(k));
  return out;
}

namespace {

class IndexKeys {
 public:
  IndexKeys() = default;
  IndexKeys(const IndexKeys&) = delete;
  IndexKeys& operator=(const IndexKeys&) = delete;
  ~IndexKeys() {
    for (int d : dropped_) KLbaz(1, d, -1);
  }
  void drop(int d) {
    if (d <= 0 || d >= kMaxIndexes) return;
    if (std::find(dropped_.begin(), dropped_.end(), d) != dropped_.end()) return;
    KLbaz(0, d, -1);
    dropped_.push_back(d);
  }
  // The indexes element e feeds: its own, and for a subfield that is part
  // of its field's index, the field's.
  void dropElement(int e) {
    if (e < 0 || e >= OPIstr.count) return;
    drop(indexOf(e));
    if (CZYpole(e) && partOfFieldIndex(e)) drop(indexOf(DAJPPS(e)));
  }
  // Field f's index and those of all its subfields.
  void dropField(int f) {
    for (int d : LISprz83b(f)) drop(d);
  }

 private:
  std::vector<int> dropped_;
};

// The text bytes of a document grow by `bytes` and its entries by
// `entries`: whether it still fits the record buffer and the entry limit.
bool roomFor(int bytes, int entries) {
  return BUFmy1 + bytes < DLBUF && OPIdok1.h.count + entries <= kDocMaxEntries;
}

// Appends a text and its 0xFD behind the texts: its position, or -1 when
// it does not fit.
int appendText(const std::string& text) {
  if (!roomFor(static_cast<int>(text.size()) + 1, 0)) return -1;
  const int at = BUFmy1;
  std::memcpy(BUFOR1 + at, text.data(), text.size());
  BUFOR1[at + static_cast<int>(text.size())] = kTextEnd;
  BUFmy1 += static_cast<int>(text.size()) + 1;
  return at;
}

// Replaces the entry list by `entries` and gives each subfield entry its
// own text (shared texts are copied, dead ones dropped).  When the texts
// would not fit the old list comes back, message 665 is shown and the
// answer is false.
bool replaceEntries(const std::vector<ElementEntry>& entries) {
  if (static_cast<int>(entries.size()) > kDocMaxEntries) {
    BLAN(665);
    return false;
  }
  const int n = OPIdok1.h.count;
  std::vector<ElementEntry> old(OPIdok1.e, OPIdok1.e + n);
  std::copy(entries.begin(), entries.end(), OPIdok1.e);
  OPIdok1.h.count = static_cast<int16_t>(entries.size());
  if (LISbb1(1) == 0) return true;
  std::copy(old.begin(), old.end(), OPIdok1.e);
  OPIdok1.h.count = static_cast<int16_t>(n);
  BLAN(665);
  return false;
}

// ------------------------------------------------------------- renames

// Whether the occurrence at field entry fe meets the rename condition.
bool LISprzP3a(int fe) {
  if (ZMrob1[0] < 0) return true;
  const int letter = ZMrob1[1];
  const int plen = ZMrob1[2];
  bool found = false, matched = false;
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i) {
    const int e = elementAt(i);
    int len;
    const char* name = nameOf(e, &len);
    if (!CZYpole(e) || PORNAZ(name, ZMrob2, len, ZMrob1[0]) != 0) continue;
    found = true;
    int tlen;
    const unsigned char* t = entryText(i, &tlen);
    if (tlen < plen) continue;
    bool same = true;
    for (int k = 0; k < plen && same; ++k) {
      const int c = ZMrob1[3] == 'T' ? TOUP(t[k]) : t[k];
      same = c == static_cast<unsigned char>(ZMrob3[k]);
    }
    matched = matched || same;
  }
  switch (letter) {
    case 'I': return found;
    case 'B': return !found;
    case 'T': return matched;
    case 'R': return !matched;
    default: return false;
  }
}

// The occurrence at field entry fe becomes an occurrence of field `to`.
void LISprzP4(int fe, int to) {
  const int from = elementAt(fe);
  OPIdok1.e[fe].element = to;
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i) {
    const int e = elementAt(i);
    if (DAJPPS(e) != from) continue;
    const int s = sameNamed(e, to);
    if (s >= 0) OPIdok1.e[i].element = s;
  }
}

// The pair of a list of pairs in ZMrob whose first is e; -1 none.
int pairOf(int e) {
  for (int p = 0; p < 7 && ZMrob[2 * p] != -1; ++p)
    if (ZMrob[2 * p] == e) return p;
  return -1;
}

}  // namespace

int LISprzP3() {
  bool seen[7] = {};
  std::vector<std::pair<int, int>> todo;  // field entry, target field
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!isFieldEntry(i)) continue;
    const int p = pairOf(elementAt(i));
    if (p < 0) continue;
    const bool first = !seen[p];
    seen[p] = true;
    if (RDpro == 60 && first) continue;
    if (LISprzP3a(i)) todo.push_back({i, ZMrob[2 * p + 1]});
  }
  if (todo.empty()) return -1;
  IndexKeys keys;
  for (const auto& [fe, to] : todo) {
    keys.dropField(elementAt(fe));
    keys.dropField(to);
  }
  for (const auto& [fe, to] : todo) LISprzP4(fe, to);
  return 0;
}

int LISprzQ3() {
  const int plen = rob[kRobText];
  std::vector<std::pair<int, int>> todo;  // subfield entry, target subfield
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!CZYpoleN(i, 1)) continue;
    const int p = pairOf(elementAt(i));
    if (p < 0) continue;
    int len;
    const unsigned char* t = entryText(i, &len);
    if (len < plen || std::memcmp(t, rob + kRobText + 1, static_cast<size_t>(plen)) != 0) continue;
    todo.push_back({i, ZMrob[2 * p + 1]});
  }
  if (todo.empty()) return -1;
  IndexKeys keys;
  for (const auto& [i, to] : todo) {
    keys.dropElement(elementAt(i));
    keys.dropElement(to);
  }
  for (const auto& [i, to] : todo) LISprzQ4(i, to);
  return 0;
}

void LISprzQ4(int i, int to) { OPIdok1.e[i].element = static_cast<int16_t>(to); }

// ------------------------------------------------------ copying texts

int LISprzV4(int target) {
  const int field = DAJPPS(target);
  int fe = 0;
  while (fe < OPIdok1.h.count && !(isFieldEntry(fe) && elementAt(fe) == field)) ++fe;
  if (fe >= OPIdok1.h.count) return -1;
  // After the target's own occurrences and those of the subfields before it.
  const int end = occurrenceEnd(fe);
  int at = fe + 1;
  while (at < end && elementAt(at) <= target) ++at;
  return at;
}

bool LISprzV6(int target, int at, const std::string& text) {
  const std::string t = text.substr(0, kMaxCopiedText);
  const int len = static_cast<int>(t.size());
  if (!roomFor(len + 2, 1) || LISdopq(target, at) != 0) return false;
  std::memcpy(rob + kRobScratch, t.data(), t.size());
  if (LISdott(len, OPIdok1.e[at].position, kRobScratch) != 0) return false;
  BUFmy1 += len;
  return true;
}

int LISprzV3() {
  const int source = ZMrob[0], target = ZMrob[1];
  int at = LISprzV4(target);
  if (at < 0) return -1;
  std::vector<std::string> texts;
  for (int i = 0; i < OPIdok1.h.count; ++i)
    if (elementAt(i) == source && CZYpoleN(i, 1)) texts.push_back(textOf(i));
  IndexKeys keys;
  if (!texts.empty()) keys.dropElement(target);
  for (const std::string& t : texts) {
    if (!LISprzV6(target, at, t)) break;
    ++at;
  }
  return 0;
}

// --------------------------------------- splitting and duplicating fields

namespace {

// How often subfield s occurs in the occurrence at field entry fe.
int countIn(int fe, int s) {
  int n = 0;
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i) n += elementAt(i) == s;
  return n;
}

// The repetition count of the occurrence at fe for the parallel
// duplicate: the common count of its repeated subfields (told apart by
// their place after the field, at most 26 places); 0 when none repeats,
// two repeat a different number of times, or a subfield lies further.
constexpr int kMaxPlaces = 26;
int LISprzZ6a(int fe) {
  int counts[kMaxPlaces + 1] = {};
  const int field = elementAt(fe);
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i) {
    const int place = elementAt(i) - field;
    if (place < 1 || place > kMaxPlaces) return 0;
    ++counts[place];
  }
  int n = 0;
  for (int c : counts) {
    if (c < 2) continue;
    if (n != 0 && c != n) return 0;
    n = c;
  }
  return n;
}

// Whether the occurrence at fe is to be split or duplicated.
bool hasWork(int fe, int code, int field, int sub) {
  if (!isFieldEntry(fe) || elementAt(fe) != field) return false;
  return code == 65 ? LISprzZ6a(fe) > 0 : countIn(fe, sub) >= 2;
}

// Split (code 6): every further occurrence of the subfield opens a new
// occurrence of the field, which takes the subfields after it.
void LISprzZ4(int field, int sub) {
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!isFieldEntry(i) || elementAt(i) != field) continue;
    bool first = true;
    for (int j = i + 1; j < occurrenceEnd(i); ++j) {
      if (elementAt(j) != sub) continue;
      if (first) {
        first = false;
        continue;
      }
      if (!roomFor(0, 1)) return;
      WPDOKQ1(j, field, OPIdok1.e[j].position);
      break;  // the new occurrence is looked at from its own field entry
    }
  }
}

// The k-th copy of the occurrence at fe for code 61: the k-th occurrence
// of the subfield with all the others.
void LISprzZ5a(int fe, int sub, int k, std::vector<ElementEntry>& out) {
  out.push_back(OPIdok1.e[fe]);
  int seen = 0;
  for (int j = fe + 1; j < occurrenceEnd(fe); ++j) {
    const bool repeated = elementAt(j) == sub;
    if (!repeated || seen++ == k) out.push_back(OPIdok1.e[j]);
  }
}

// Duplicate (codes 61 and 65): each occurrence with work becomes `count`
// occurrences, the k-th made by `copy`.
template <typename Count, typename Copy>
bool duplicate(int code, int field, int sub, Count count, Copy copy) {
  std::vector<ElementEntry> out;
  for (int i = 0; i < OPIdok1.h.count;) {
    const int end = isFieldEntry(i) ? occurrenceEnd(i) : i + 1;
    if (hasWork(i, code, field, sub)) {
      const int n = count(i);
      for (int k = 0; k < n; ++k) copy(i, k, out);
    } else {
      out.insert(out.end(), OPIdok1.e + i, OPIdok1.e + end);
    }
    i = end;
  }
  return replaceEntries(out);
}

// Code 61: each occurrence as many times as the subfield repeats.
bool LISprzZ5(int field, int sub) {
  return duplicate(61, field, sub, [sub](int fe) { return countIn(fe, sub); },
                   [sub](int fe, int k, std::vector<ElementEntry>& out) { LISprzZ5a(fe, sub, k, out); });
}

}  // namespace

void LISprzZ6b(int fe, int k, std::vector<ElementEntry>& out) {
  out.push_back(OPIdok1.e[fe]);
  const int end = occurrenceEnd(fe);
  int seen[kMaxPlaces + 1] = {};
  const int field = elementAt(fe);
  for (int j = fe + 1; j < end; ++j) {
    const int e = elementAt(j);
    const int place = e - field;
    const bool repeated = countIn(fe, e) > 1;
    const bool mine = repeated && place >= 0 && place <= kMaxPlaces && seen[place]++ == k;
    if (!repeated || mine) out.push_back(OPIdok1.e[j]);
  }
}

bool LISprzZ6(int field) {
  return duplicate(65, field, field, [](int fe) { return LISprzZ6a(fe); },
                   [](int fe, int k, std::vector<ElementEntry>& out) { LISprzZ6b(fe, k, out); });
}

int LISprzZ3() {
  const int code = RDpro;
  const int sub = ZMrob[0];
  const int field = code == 65 ? sub : DAJPPS(sub);
  bool work = false;
  for (int i = 0; i < OPIdok1.h.count && !work; ++i) work = hasWork(i, code, field, sub);
  if (!work) return -1;
  IndexKeys keys;
  keys.drop(indexOf(field));
  if (code == 6) {
    LISprzZ4(field, sub);
    return 0;
  }
  return (code == 65 ? LISprzZ6(field) : LISprzZ5(field, sub)) ? 0 : -1;
}

// ------------------------------------------------------------- joining

int LISprzI4(int field, std::vector<ElementEntry>& out) {
  out.clear();
  int previous = -1;  // the field of the last field entry
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (isFieldEntry(i)) {
      const bool joins = elementAt(i) == field && previous == field;
      previous = elementAt(i);
      if (joins) continue;
    }
    out.push_back(OPIdok1.e[i]);
  }
  return OPIdok1.h.count - static_cast<int>(out.size());
}

int LISprzI3() {
  const int field = ZMrob[0];
  std::vector<ElementEntry> out;
  if (LISprzI4(field, out) == 0) return -1;
  IndexKeys keys;
  keys.drop(indexOf(field));
  std::copy(out.begin(), out.end(), OPIdok1.e);
  OPIdok1.h.count = static_cast<int16_t>(out.size());
  return 0;
}

namespace {

// Joins each run of adjacent entries of subfield `sub`: the run's texts
// with the joining text between them become the first entry's text.  True
// when any run was joined.
bool LISprzS4(int sub, IndexKeys& keys) {
  const std::string joint(reinterpret_cast<const char*>(rob + kRobText + 1), rob[kRobText]);
  bool joined = false;
  for (int i = 0; i + 1 < OPIdok1.h.count; ++i) {
    if (elementAt(i) != sub || elementAt(i + 1) != sub || !CZYpoleN(i, 1)) continue;
    int last = i + 1;
    while (last + 1 < OPIdok1.h.count && elementAt(last + 1) == sub) ++last;
    std::string text = textOf(i);
    for (int k = i + 1; k <= last; ++k) text += joint + textOf(k);
    keys.dropElement(sub);
    int at = appendText(text);
    if (at < 0 && LISbb1(1) == 0) at = appendText(text);
    if (at < 0) {
      BLAN(665);
      return joined;
    }
    OPIdok1.e[i].position = static_cast<uint16_t>(at);
    for (int k = i + 1; k <= last; ++k) USDOKQ1(i + 1);
    joined = true;
  }
  return joined;
}

}  // namespace

int LISprzS3() {
  bool joined = false;
  {
    IndexKeys keys;
    for (int p = 0; p < 7 && ZMrob[2 * p] != -1; ++p)
      if (LISprzS4(ZMrob[2 * p + 1], keys)) joined = true;
    if (joined) LISbb1(1);
  }
  return joined ? 0 : -1;
}

// ---------------------------------------------- moving and copying fields

int LISprzM3() {
  const int field = ZMrob[0];
  const int target = LISgdzie(ZMrob[1], field, ZMrob[2]);
  if (target < 0) return -1;
  Block prefix;
  const std::vector<Block> blocks = blocksOf(&prefix);
  std::vector<int> before, moved, after;
  for (const Block& b : blocks) {
    std::vector<int>& to = fieldOf(b) == field ? moved : b.first < target ? before : after;
    for (int i = b.first; i < b.end; ++i) to.push_back(i);
  }
  if (moved.empty()) return -1;
  std::vector<int> order;
  for (int i = prefix.first; i < prefix.end; ++i) order.push_back(i);
  for (const std::vector<int>* part : {&before, &moved, &after}) order.insert(order.end(), part->begin(), part->end());
  return applyOrder(order);
}

int LISprzK3() {
  const int field = ZMrob[0], copy = ZMrob[1];
  const int target = LISgdzie(ZMrob[2], copy, field);
  if (target < 0) return -1;
  std::vector<ElementEntry> copies;
  Block prefix;
  for (const Block& b : blocksOf(&prefix)) {
    if (fieldOf(b) != field) continue;
    for (int i = b.first; i < b.end; ++i) {
      ElementEntry e = OPIdok1.e[i];
      e.element += copy - field;
      copies.push_back(e);
    }
  }
  if (copies.empty()) return -1;
  std::vector<ElementEntry> out(OPIdok1.e, OPIdok1.e + target);
  out.insert(out.end(), copies.begin(), copies.end());
  out.insert(out.end(), OPIdok1.e + target, OPIdok1.e + OPIdok1.h.count);
  return replaceEntries(out) ? 0 : -1;
}

// ---------------------------------------------------- splitting subfields

namespace {

bool isSeparator(unsigned char c) {
  const int n = rob[kRobText];
  return std::memchr(rob + kRobText + 1, c, static_cast<size_t>(n)) != nullptr;
}

// Where a text of len bytes is split: by the count n (key G) after its
// first n characters, when it holds no blank and is a multiple of n other
// than n itself; by separators at the first separator that follows a
// character outside the set, unless it is the text's last character.  -1
// no split.
int LISprzD4(const unsigned char* t, int len) {
  if (ZMrob[3] == 'G') {
    const int n = rob[kRobText + 1];
    if (n < 1 || len == n || len % n != 0 || std::memchr(t, ' ', static_cast<size_t>(len))) return -1;
    return n;
  }
  int i = 0;
  while (i < len && isSeparator(t[i])) ++i;
  while (i < len && !isSeparator(t[i])) ++i;
  return i < len - 1 ? i : -1;
}

}  // namespace

int LISprzD3() {
  const int sub = ZMrob[0], second = ZMrob[1];
  const bool byCount = ZMrob[3] == 'G';
  const int mode = byCount ? 2 : ZMrob[2];
  bool changed = false;
  IndexKeys keys;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (elementAt(i) != sub || !CZYpoleN(i, 1)) continue;
    int len;
    const unsigned char* t = entryText(i, &len);
    const int p = LISprzD4(t, len);
    if (p < 0) continue;
    if (!roomFor(1, 1)) break;
    keys.dropElement(sub);
    keys.dropElement(second);
    // The first part ends at the new 0xFD; the second starts after it (and
    // after the separator where it is dropped), without a leading blank.
    const int cut = OPIdok1.e[i].position + (mode == 1 ? p + 1 : p);
    rob[kRobScratch] = kTextEnd;
    if (LISdott(1, cut, kRobScratch) != 0) break;
    ++BUFmy1;
    int start = cut + 1 + (mode == 0 ? 1 : 0);
    if (start < BUFmy1 && BUFOR1[start] == ' ') ++start;
    WPDOKQ1(i + 1, second, start);
    changed = true;
  }
  if (changed) LISbb1(1);
  return changed ? 0 : -1;
}

// ------------------------------------------------- numbered duplicates

namespace {

constexpr int kMaxDuplicates = 301;

// The first entry of element e in the occurrence at fe; -1 none.
int firstOf(int fe, int e) {
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i)
    if (elementAt(i) == e) return i;
  return -1;
}

// The number a counter text gives (digits and blanks, blanks ignored); -1
// for any other character or no digit.
// A number past what a number holds is -1 as well, never cut to a bound.
int counterValue(const std::string& t) {
  plat::DigitRun run(INT32_MAX);
  for (char c : t) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return -1;
    run.add(c);
  }
  int32_t n = 0;
  return run.result(&n) == plat::kNumberRead ? n : -1;
}

// Whether the occurrence at fe is to be duplicated: the subfield and the
// counter are there, and so is the condition subfield with the prefix.
bool LISprzN4(int fe, int* dup, int* counter) {
  *dup = firstOf(fe, ZMrob[1]);
  *counter = firstOf(fe, ZMrob[2]);
  if (*dup < 0 || *counter < 0) return false;
  if (ZMrob[3] < 0) return true;
  const int w = firstOf(fe, ZMrob[3]);
  if (w < 0) return false;
  const int plen = rob[kRobText];
  int len;
  const unsigned char* t = entryText(w, &len);
  return len >= plen && std::memcmp(t, rob + kRobText + 1, static_cast<size_t>(plen)) == 0;
}

// Replaces entry `dup` by n entries of its subfield, each text followed by
// "/" and its number (zero-padded to the digits of n), the new texts behind
// the others.  false, with nothing changed, when they would not fit.
bool LISprzN5(int dup, int n, IndexKeys& keys) {
  const std::string text = textOf(dup);
  if (n < 1 || n > kMaxDuplicates || !roomFor(n * (static_cast<int>(text.size()) + 5), n - 1)) return false;
  keys.dropElement(elementAt(dup));
  const int width = static_cast<int>(std::to_string(n).size());
  for (int k = 1; k <= n; ++k) {
    std::string number = std::to_string(k);
    number.insert(0, static_cast<size_t>(width) - number.size(), '0');
    const int at = appendText(text + "/" + number);
    if (k == 1) OPIdok1.e[dup].position = static_cast<uint16_t>(at);
    else WPDOKQ1(dup + k - 1, elementAt(dup), at);
  }
  return true;
}

}  // namespace

int LISprzN3() {
  const int field = ZMrob[0];
  bool changed = false;
  IndexKeys keys;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!isFieldEntry(i) || elementAt(i) != field) continue;
    int dup, counter;
    if (!LISprzN4(i, &dup, &counter)) continue;
    if (!LISprzN5(dup, counterValue(textOf(counter)), keys)) {
      BLAN(705);
      continue;
    }
    changed = true;
  }
  if (changed) LISbb1(1);
  return changed ? 0 : -1;
}

// ---------------------------------------------------------- full stop

int LISprzC3() {
  const int count = std::clamp(ZMrob[0], 0, 7);
  bool changed = false;
  IndexKeys keys;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (!isFieldEntry(i) || std::find(ZMrob + 1, ZMrob + 1 + count, elementAt(i)) == ZMrob + 1 + count) continue;
    const int last = occurrenceEnd(i) - 1;
    if (last == i || !CZYpoleN(last, 1)) continue;
    int len;
    const unsigned char* t = entryText(last, &len);
    if (len > 0 && (t[len - 1] == '!' || t[len - 1] == '.' || t[len - 1] == '?')) continue;
    if (!roomFor(1, 0)) break;
    // An indexed text keeps its keys in step: the stop may be part of them.
    keys.dropElement(elementAt(last));
    rob[kRobScratch] = '.';
    if (LISdott(1, OPIdok1.e[last].position + len, kRobScratch) != 0) break;
    ++BUFmy1;
    changed = true;
  }
  return changed ? 0 : -1;
}

// ====================================================== MARC 21 field 008

const char* const Tab008L[13] = {
    "614434114111111131100",  // 0: never split
    "614434114101011111311",  // 1 books
    "614431111111311311311",  // 2 continuing resources
    "614432101116020111311",  // 3, 4 music
    "614432101116020111311",
    "614434211201111120311",  // 5, 6 maps
    "614434211201111120311",
    "614433101501100311311",  // 7 visual materials
    "614432111106020111311",  // 8, 9 sound recordings
    "614432111106020111311",
    "614433101501100311311",  // 10 visual materials
    "614434001301110600311",  // 11 computer files
    "614434114101011111311",  // 12 books
};

const char* const Tab007L[] = {
    "D111111", "A11111111", "R1111111112", "V111111111", "S11111111111111",
    "K111111", "C111111311111", "H11111131111", "Q",
};

namespace {

constexpr int kFixedLength = 40;      // the characters of a whole 008
constexpr int kSplitSubfields = 21;   // subfields a to u after the field
constexpr int kSplitTaken = 50;       // characters gathered for the split
constexpr int kJoinTaken = 99;        // characters gathered for the join
constexpr int kSplitEntryLimit = 19979;
constexpr int kSplitGrowth = 21;

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Whether the 21 elements after field f are subfields whose names in mask
// 0 begin with the letters a to u, in that order.
bool splitSubfieldsThere(int f) {
  for (int j = 0; j < kSplitSubfields; ++j) {
    const int e = f + 1 + j;
    if (e >= OPIstr.count || e >= OPInaz1.count || !CZYpole(e) || OPInaz1.el[e].nameLen == 0) return false;
    const int c = static_cast<unsigned char>(OPInaz1.el[e].name[0]);
    if (c != 'a' + j && c != 'A' + j) return false;
  }
  return true;
}

// The first occurrence of field f: its field entry, -1 none.
int firstOccurrence(int f) {
  for (int i = 0; i < OPIdok1.h.count; ++i)
    if (isFieldEntry(i) && elementAt(i) == f) return i;
  return -1;
}

}  // namespace

std::string LISprz83a(int fe, int most) {
  std::string s;
  for (int i = fe + 1; i < occurrenceEnd(fe); ++i) s += textOf(i);
  if (static_cast<int>(s.size()) > most) s.resize(static_cast<size_t>(most));
  return s;
}

int LISprz83d(int fe, int start, const NewSubfields& subs) {
  int at = start;
  for (size_t k = 0; k < subs.size(); ++k) {
    WPDOKQ1(fe + 1 + static_cast<int>(k), subs[k].first, at);
    std::memcpy(BUFOR1 + at, subs[k].second.data(), subs[k].second.size());
    at += static_cast<int>(subs[k].second.size());
    BUFOR1[at++] = kTextEnd;
  }
  return at;
}

namespace {

// Replaces the subfields of the occurrence at field entry fe by `subs` in
// place: the texts are first packed in entry order, so that the
// occurrence's texts lie together; the texts behind them move by the
// difference.  The keys of the field's indexes are removed before and
// added after.  false, with the document as it was, when it would not fit.
bool LISprz83c(int fe, const NewSubfields& subs) {
  if (LISbb1(1) != 0) return false;
  const int end = occurrenceEnd(fe);
  const int oldCount = end - fe - 1;
  const int start = OPIdok1.e[fe].position;
  const int oldBytes = (end < OPIdok1.h.count ? OPIdok1.e[end].position : BUFmy1) - start;
  int newBytes = 0;
  for (const auto& s : subs) newBytes += static_cast<int>(s.second.size()) + 1;
  const int delta = newBytes - oldBytes;
  if (!roomFor(delta, static_cast<int>(subs.size()) - oldCount)) return false;
  IndexKeys keys;
  keys.dropField(elementAt(fe));
  std::memmove(BUFOR1 + start + newBytes, BUFOR1 + start + oldBytes, static_cast<size_t>(BUFmy1 - start - oldBytes));
  BUFmy1 += delta;
  for (int i = end; i < OPIdok1.h.count; ++i)
    OPIdok1.e[i].position = static_cast<uint16_t>(OPIdok1.e[i].position + delta);
  for (int k = 0; k < oldCount; ++k) USDOKQ1(fe + 1);
  LISprz83d(fe, start, subs);
  return true;
}

}  // namespace

int LISprz89() {
  RAMAx(2305);
  EKRpri1(921, MZ("   CZY NA PEWNO CHCESZ KONTYNUOWAĆ   "));
  EKRpri1(1121, MZ("tak - duże T       nie - inny klawisz"));
  const int key = getzn("*", "*", 0);
  CLREKRj(5, 15);
  return key == 'T' ? 0 : -1;
}

int LISprz91() {
  if (!(MENwskI2 & kMenI2NoHelpPages)) HLPszu("009", 0);
  const int f = SZSTRP(bytes("008"), 3);
  if (f < 0) {
    BLAD("Brak pola 008 w strukturze");
    return -1;
  }
  ZMrob[1] = 'L';
  ZMrob[3] = f;
  ZMrob[kZMrob008Key] = 'L';
  return LISprz89();
}

int LISprz81(int key) {
  if (key == 'L') return LISprz91();
  if (!(MENwskI2 & kMenI2NoHelpPages)) HLPszu("008", 0);
  const int ldr = SZSTRP(bytes("LDR"), 3);
  const int f = SZSTRP(bytes("008"), 3);
  const int c = SZSTRQ(bytes("c"), 1, ldr);
  const int d = SZSTRQ(bytes("d"), 1, ldr);
  if (ldr < 0 || f < 0 || c < 0 || d < 0 || !splitSubfieldsThere(f)) {
    BLAD(MZ("Niepoprawna struktura bazy albo niewłaściwa maska"));
    return -1;
  }
  ZMrob[0] = ldr;
  ZMrob[1] = c;
  ZMrob[2] = d;
  ZMrob[3] = f;
  ZMrob[kZMrob008Key] = '8';
  return LISprz89();
}

int LISprz83() {
  if (ZMrob[kZMrob008Key] == 'L') return LISprz93();
  if (OPIdok1.h.count > kSplitEntryLimit || BUFmy1 + kSplitGrowth > DLBUF) {
    BLAD(MZ("Za długi dokument"));
    return -1;
  }
  UstTypD1();
  if (TypDok <= 0 || TypDok > 12) return -1;
  const int f = ZMrob[3];
  const int fe = firstOccurrence(f);
  if (fe < 0) return -1;
  const std::string text = LISprz83a(fe, kSplitTaken);
  if (static_cast<int>(text.size()) != kFixedLength) return -1;
  ZMrob[4] = fe + 1;
  NewSubfields subs;
  size_t from = 0;
  for (int j = 0; j < kSplitSubfields; ++j) {
    const int width = Tab008L[TypDok][j] - '0';
    if (width == 0) continue;
    subs.push_back({f + 1 + j, text.substr(from, static_cast<size_t>(width))});
    from += static_cast<size_t>(width);
  }
  if (!LISprz83c(fe, subs)) {
    BLAD(MZ("Za długi dokument"));
    return -1;
  }
  return 0;
}

int LISprz93() {
  const int f = ZMrob[3];
  const int fe = firstOccurrence(f);
  if (fe < 0 || occurrenceEnd(fe) == fe + 1) return -1;
  int a = SZSTRQ(bytes("a"), 1, f);
  if (a < 0 && f + 1 < OPIstr.count && CZYpole(f + 1)) a = f + 1;
  if (a < 0) return -1;
  // An 008 already whole is written back as it is.
  if (occurrenceEnd(fe) == fe + 2 && elementAt(fe + 1) == a) return 0;
  if (!LISprz83c(fe, {{a, LISprz83a(fe, kJoinTaken)}})) {
    BLAD(MZ("Za długi dokument"));
    return -1;
  }
  return 0;
}
