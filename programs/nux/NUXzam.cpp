// Renumbering the masks and the three description records after a
// structure change (see NUXzam.h).
#include "programs/nux/NUXzam.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "programs/nux/NUXdop.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

constexpr int kMsgRemoveDupIndex = 1220;  // "Usuń indeks duplikatów"
constexpr int32_t kAnyElement = 8192;     // the whole document, any subfield
constexpr uint16_t kDescendingBase = 0x4000;

bool marked(int i) { return i >= 0 && i < IOPInaz.count && IOPInaz.el[i].flags == 1; }

int32_t newNumber(const std::vector<int32_t>& map, int32_t old) {
  if (old < 0 || old >= static_cast<int32_t>(map.size())) return old;
  return map[static_cast<size_t>(old)];
}

// The questions and the sort key sets are read into the edit buffer, whose
// start is the name buffer: its bytes are kept around the work.
class KeepBuffer {
 public:
  KeepBuffer() { std::memcpy(saved_, BUFOR, sizeof saved_); }
  ~KeepBuffer() { std::memcpy(BUFOR, saved_, sizeof saved_); }
  KeepBuffer(const KeepBuffer&) = delete;
  KeepBuffer& operator=(const KeepBuffer&) = delete;

 private:
  uint8_t saved_[kQuestionsSize];
};

}  // namespace

int ZamNr9(int number, int inserted) {
  if (inserted) {
    for (int i = 0; i <= number && i < IOPInaz.count; ++i)
      if (marked(i)) ++number;
    return number;
  }
  if (marked(number)) return -1;
  int below = 0;
  for (int i = 0; i < number && i < IOPInaz.count; ++i)
    if (marked(i)) ++below;
  return number - below;
}

std::vector<int32_t> ZamNrMap(int oldCount, int inserted) {
  std::vector<int32_t> map(static_cast<size_t>(oldCount < 0 ? 0 : oldCount));
  if (inserted) {
    // Walk the new structure: each old element at new position p with k
    // new elements before it had number p - k.
    int k = 0;
    for (int p = 0; p < IOPInaz.count; ++p) {
      if (marked(p)) {
        ++k;
        continue;
      }
      if (p - k < oldCount) map[static_cast<size_t>(p - k)] = p;
    }
    return map;
  }
  int below = 0;
  for (int i = 0; i < oldCount; ++i) {
    if (marked(i)) {
      map[static_cast<size_t>(i)] = -1;
      ++below;
    } else {
      map[static_cast<size_t>(i)] = i - below;
    }
  }
  return map;
}

int ZamNr1(const std::vector<int32_t>& map, bool* emptied) {
  if (OPIorg.dupRec == 0 || CZYTdup(0) != 0) return 0;
  DuplicateIndexRecord d = IOPIdup;
  int kept = 0;
  bool changed = false;
  for (int i = 0; i < d.count; ++i) {
    const int32_t n = newNumber(map, d.items[i].element);
    if (n != d.items[i].element) changed = true;
    if (n < 0) continue;
    d.items[kept] = d.items[i];
    d.items[kept].element = static_cast<int16_t>(n);
    ++kept;
  }
  d.count = static_cast<int16_t>(kept);
  if (kept == 0) {
    // An empty list is no duplicate index: the user removes it; the record
    // stays as it is.
    if (emptied)
      *emptied = true;
    else
      BLAN(kMsgRemoveDupIndex);
    return 0;
  }
  if (!changed) return 0;
  IOPIdup = d;
  return ZAPdup(0, 1) == 0 ? 1 : -1;
}

namespace {

// The new number of an old element, as one change gives it (-1 removed).
using Renumber = std::function<int32_t(int32_t)>;

// Renumbers the rows of one question: rows of kind 1 (other than 8192)
// take their new number, rows of removed elements go and the later rows
// move up; the header keeps the combination mode with the new row count,
// or is 0 (an empty slot) when no row is left.  Whether it changed.
bool renumberQuestion(StoredQuestion& s, const Renumber& to) {
  const int rows = s.header & 0x1F;
  if (rows == 0) return false;
  bool changed = false;
  int kept = 0;
  for (int r = 0; r < rows; ++r) {
    QuestionRow row = s.rows[r];
    if (row.kind == 1) {
      const int32_t old = row.elementLow | row.elementHigh << 8;
      if (old != kAnyElement) {
        const int32_t n = to(old);
        if (n != old) changed = true;
        if (n < 0) continue;
        row.elementLow = static_cast<uint8_t>(n & 0xFF);
        row.elementHigh = static_cast<uint8_t>(n >> 8);
      }
    }
    s.rows[kept++] = row;
  }
  for (int r = kept; r < rows; ++r) s.rows[r] = QuestionRow{};
  s.header = kept == 0 ? 0 : static_cast<uint8_t>((s.header & 0x60) | kept);
  return changed;
}

// Question `question` of the questions held in the name buffer renumbered
// by to.  1 changed, 0 not.
int questionInBuffer(int question, const Renumber& to) {
  if (question < 0 || question >= kQuestions) return 0;
  static StoredQuestion q[kQuestions];
  unpackQuestions(BUFOR, q);
  if (!renumberQuestion(q[question], to)) return 0;
  packQuestions(q, BUFOR);
  return 1;
}

// The questions read into the name buffer, each given to step (1 when it
// changed the question), and written back when one changed.  1, 0, or -1
// the write failed.
int questionsPass(const std::function<int(int)>& step) {
  if (OPIorg.questionRec == 0) return 0;
  KeepBuffer keep;
  if (CZYTopip(0) != 0) return 0;
  bool changed = false;
  for (int k = 0; k < kQuestions; ++k)
    if (step(k) != 0) changed = true;
  if (!changed) return 0;
  return ZAPopip(0, 1) == 0 ? 1 : -1;
}

Renumber byMap(const std::vector<int32_t>& map) {
  return [&map](int32_t old) { return newNumber(map, old); };
}

Renumber byChange(int inserted) {
  return [inserted](int32_t old) { return ZamNr9(old, inserted); };
}

}  // namespace

int ZamNr2a(int question, int inserted) { return questionInBuffer(question, byChange(inserted)); }

int ZamNr2(const std::vector<int32_t>& map) {
  return questionsPass([&map](int k) { return questionInBuffer(k, byMap(map)); });
}

namespace {

// A sort value for element n, descending or not.
uint16_t sortValue(int32_t n, bool descending) {
  return static_cast<uint16_t>(descending ? kDescendingBase - n : n);
}

bool readSortSets(SortKeySet sets[kSortKeySets]) {
  if (OPIorg.sortRec == 0 || CZYTopir(0) != 0) return false;
  unpackSortKeySets(BUFOR, sets);
  return true;
}

}  // namespace

int ZamNr3check(const std::vector<int32_t>& map) {
  KeepBuffer keep;
  static SortKeySet sets[kSortKeySets];
  if (!readSortSets(sets)) return 0;
  for (int s = 0; s < kSortKeySets; ++s)
    for (uint16_t v : sets[s].values) {
      bool descending = false;
      const int32_t e = sortKeyElement(v, &descending);
      if (e < 0) break;
      if (descending && newNumber(map, e) >= kAnyElement) return s + 1;
    }
  return 0;
}

namespace {

// Renumbers the keys of one sort key set up to its first 0: each takes its
// new number, a descending key staying descending; a key of a removed
// element goes (and an ascending key that would become 0, which would end
// the set), the later keys move up and the freed ones become 0.  Whether
// it changed.
bool renumberSortSet(SortKeySet& set, const Renumber& to) {
  bool changed = false;
  int kept = 0;
  for (int k = 0; k < 16; ++k) {
    bool descending = false;
    const int32_t e = sortKeyElement(set.values[k], &descending);
    if (e < 0) break;
    const int32_t n = to(e);
    if (n != e) changed = true;
    if (n < 0 || (n == 0 && !descending)) continue;
    set.values[kept++] = sortValue(n, descending);
  }
  for (int k = kept; k < 16 && set.values[k] != 0; ++k) set.values[k] = 0;
  return changed;
}

// Set `set` of the sort key sets held in the name buffer renumbered by to.
// 1 changed, 0 not.
int sortSetInBuffer(int set, const Renumber& to) {
  if (set < 0 || set >= kSortKeySets) return 0;
  static SortKeySet sets[kSortKeySets];
  unpackSortKeySets(BUFOR, sets);
  if (!renumberSortSet(sets[set], to)) return 0;
  packSortKeySets(sets, BUFOR);
  return 1;
}

// The sort key sets read into the name buffer, each given to step, and
// written back when one changed.  1, 0, or -1 the write failed.
int sortSetsPass(const std::function<int(int)>& step) {
  if (OPIorg.sortRec == 0) return 0;
  KeepBuffer keep;
  if (CZYTopir(0) != 0) return 0;
  bool changed = false;
  for (int k = 0; k < kSortKeySets; ++k)
    if (step(k) != 0) changed = true;
  if (!changed) return 0;
  return ZAPopir(0, 1) == 0 ? 1 : -1;
}

}  // namespace

int ZamNr3a(int set, int inserted) { return sortSetInBuffer(set, byChange(inserted)); }

int ZamNr3(const std::vector<int32_t>& map) {
  return sortSetsPass([&map](int k) { return sortSetInBuffer(k, byMap(map)); });
}

int ZamNr(int inserted, bool* dupEmptied) {
  const int oldCount = inserted ? IOPInaz.count - [] {
    int n = 0;
    for (int i = 0; i < IOPInaz.count; ++i)
      if (marked(i)) ++n;
    return n;
  }()
                                : IOPInaz.count;
  const std::vector<int32_t> map = ZamNrMap(oldCount, inserted);
  if (ZamNr1(map, dupEmptied) < 0) return -1;
  if (questionsPass([inserted](int k) { return ZamNr2a(k, inserted); }) < 0) return -1;
  if (sortSetsPass([inserted](int k) { return ZamNr3a(k, inserted); }) < 0) return -1;
  return 0;
}

int ZamNrMasks(int inserted) {
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(0, m) != 0) return -1;
    if (inserted) {
      for (int p = 0; p < IOPInaz.count; ++p) {
        if (!marked(p) || p > OPInaz.count) continue;
        for (int k = OPInaz.count; k > p; --k) OPInaz.el[k] = OPInaz.el[k - 1];
        ++OPInaz.count;
        MaskElement e = IOPInaz.el[p];
        e.order = kNewElementOrder;
        e.flags = 0;
        e.shortName[0] = e.shortName[1] = ' ';
        OPInaz.el[p] = e;
      }
    } else {
      int kept = 0;
      for (int i = 0; i < OPInaz.count; ++i)
        if (!marked(i)) OPInaz.el[kept++] = OPInaz.el[i];
      OPInaz.count = static_cast<int16_t>(kept);
    }
    if (ZAPopin(0, 1, m) != 0) return -1;
  }
  return 0;
}

// ------------------------------------------------------------ reordering

namespace {

constexpr int kMsgDescendingKey = 1400;
constexpr int kHighestOrder = 512;

using nuxwalk::isSub;

// The new numbers of the elements first..end-1 taken in ascending order
// number (the smaller of 512 and their smallest up to their largest), each
// with its subfields when fields are sorted.  The others keep theirs.
std::vector<int32_t> orderedNumbers(int first, int end, bool fields) {
  std::vector<int32_t> to(static_cast<size_t>(OPIstr.count));
  for (int i = 0; i < OPIstr.count; ++i) to[static_cast<size_t>(i)] = i;
  int lo = kHighestOrder, hi = 0;
  for (int i = first; i < end; ++i) {
    if (fields && isSub(i)) continue;
    lo = std::min<int>(lo, OPInaz.el[i].order);
    hi = std::max<int>(hi, OPInaz.el[i].order);
  }
  int next = first;
  for (int v = lo; v <= hi; ++v)
    for (int i = first; i < end; ++i) {
      if ((fields && isSub(i)) || OPInaz.el[i].order != v) continue;
      to[static_cast<size_t>(i)] = next++;
      if (fields)
        for (int s = i + 1; isSub(s); ++s) to[static_cast<size_t>(s)] = next++;
    }
  return to;
}

// Puts every mask and the structure in the new order, renumbers the
// records and reads mask 0 again.
int reorder(const std::vector<int32_t>& to) {
  if (const int set = ZamNr3check(to); set != 0) {
    BLANa(kMsgDescendingKey, set);
    return -2;
  }
  EKRpriM(1800, MZ("trwa zmiana kolejności, proszę czekać"));
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(0, m) != 0) return -1;
    // Each element to its new place by swaps, as the work table's new
    // numbers say.
    std::vector<int32_t> at(to);
    for (int k = 0; k < OPInaz.count && k < static_cast<int>(at.size()); ++k) {
      int j = k;
      while (j < static_cast<int>(at.size()) && at[static_cast<size_t>(j)] != k) ++j;
      if (j == k || j >= static_cast<int>(at.size())) continue;
      ZmiKolP2(k, j, m);
      std::swap(at[static_cast<size_t>(k)], at[static_cast<size_t>(j)]);
    }
    if (ZAPopin(0, 1, m) != 0) return -1;
  }
  if (ZmiKolP3(to) != 0) return -1;
  return CZYTopin(0, 0) == 0 ? 0 : -1;
}

}  // namespace

int ZmiKolP2(int position, int other, int mask) {
  std::swap(OPInaz.el[position], OPInaz.el[other]);
  if (mask == 0) std::swap(OPIstr.el[position], OPIstr.el[other]);
  return 0;
}

int ZmiKolP3(const std::vector<int32_t>& map) {
  if (ZamNr1(map) < 0 || ZamNr2(map) < 0 || ZamNr3(map) < 0) return -1;
  return 0;
}

int ZmiKolP1() { return reorder(orderedNumbers(0, OPIstr.count, true)); }

int ZmiKolQ1(int first) {
  int end = first;
  while (isSub(end)) ++end;
  return reorder(orderedNumbers(first, end, false));
}
