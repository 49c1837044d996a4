// The keys of the indexes compared with the documents (GOZklu), after the
// repair of the database's files.  A stop between the two commits of one
// save (the document file closed, the index file not), a journal replayed
// in one file and not the other, a file written without a journal, or a
// document GOZ freed leave index keys that no document gives, and
// documents whose keys are missing; the block-level checks see none of it.
//
// Every document's keys are derived as key upkeep derives them (KLkeys,
// KLfieldKeys, the hierarchy key from the superior link) and compared with
// the keys each index holds: a key no document gives is deleted, a key a
// document gives and the index lacks is added.  In an index without
// duplicates a key is right when its reference is one of the documents
// that give it (the first of them holds it, the others were refused).
// Only the indexes that elements of the structure feed, and the hierarchy
// index, are compared: an index linked to no element (a derived one, one
// another program fills) holds keys no document gives.  An index GOZ
// emptied in this run is filled so.  An index whose tree is broken (its
// pages, its key count, or a walk in key order that does not meet every
// key) is emptied, its pages copied to the salvage file first, and filled
// from the documents, unless the user answered N to emptying it in the
// index check.  An index without duplicates (letter N) that holds one key
// twice has a damaged letter: it is made D in the directory and the index
// compared again.
//
// Each index is mended as one commit: the index file written under a
// journal of its own (letter V) and closed.  A stop in the middle leaves
// it for the next run, which compares again.  The counts of an index are
// shown once its close has put them on the disk; a write or a close that
// fails (a full disk) puts the index back from the journal as it was,
// says so, ends the mending and makes the run's exit code 1.
#include "programs/maint/goz/GOZ.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/prefetch.h"
#include "platform/stop.h"
#include "retrieval/CZYKRY.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

int GOZklucze = 0;
std::set<std::string> GOZpuste;
std::set<std::string> GOZbezKluczy;
std::set<std::string> GOZodmowy;

namespace {

// A run of bytes in the system's large memory (plat::large_block), not
// cleared: the buffers of millions of entries, whose every first touch of
// a page would otherwise be a trip to the system.
class Obszar {
 public:
  Obszar() = default;
  explicit Obszar(size_t bytes) : at_(plat::large_block(bytes)), size_(bytes) {
    if (at_ == nullptr) throw std::bad_alloc();
  }
  Obszar(Obszar&& o) noexcept : at_(o.at_), size_(o.size_) { o.at_ = nullptr, o.size_ = 0; }
  Obszar& operator=(Obszar&& o) noexcept {
    std::swap(at_, o.at_);
    std::swap(size_, o.size_);
    return *this;
  }
  Obszar(const Obszar&) = delete;
  Obszar& operator=(const Obszar&) = delete;
  ~Obszar() { plat::free_large_block(at_, size_); }
  uint8_t* get() const { return at_; }
  size_t size() const { return size_; }

 private:
  uint8_t* at_ = nullptr;
  size_t size_ = 0;
};

// Entries of one index: each its key bytes followed by the reference,
// big-endian, so that the bytes sort as the pairs do; all of one width,
// side by side in one buffer.  A catalogue's keys number millions: one
// allocation each cost more than deriving them.
class Wpisy {
 public:
  explicit Wpisy(int32_t keyBytes = 0) : keyBytes_(keyBytes), width_(static_cast<size_t>(keyBytes) + 4) {}
  Wpisy(Wpisy&&) = default;
  Wpisy& operator=(Wpisy&&) = default;
  int32_t keyBytes() const { return keyBytes_; }
  size_t width() const { return width_; }
  size_t size() const { return used_ / width_; }
  bool empty() const { return used_ == 0; }
  const uint8_t* operator[](size_t i) const { return bytes_.get() + i * width_; }
  void clear() { used_ = 0; }
  // Empty, for keys of keyBytes bytes, its room kept: the entries of one
  // index after another in the memory already touched.
  void reset(int32_t keyBytes) {
    keyBytes_ = keyBytes;
    width_ = static_cast<size_t>(keyBytes) + 4;
    used_ = 0;
  }
  void reserve(size_t n) {
    if (n * width_ > bytes_.size()) grow(n * width_);
  }
  void push(const uint8_t* key, int32_t ref) {
    uint8_t* e = place();
    std::memcpy(e, key, static_cast<size_t>(keyBytes_));
    const uint32_t u = static_cast<uint32_t>(ref);
    for (size_t i = 0; i < 4; ++i) e[static_cast<size_t>(keyBytes_) + i] = static_cast<uint8_t>(u >> (8 * (3 - i)));
  }
  void pushEntry(const uint8_t* e) { std::memcpy(place(), e, width_); }
  // The entries in byte order; unique: each once.
  void sort(bool unique);

 private:
  // Room for one entry more at the end, taken: its place.  The bytes are
  // not cleared first (each entry is written whole), and the room grows
  // by half again, so millions of entries cost few copies.
  uint8_t* place() {
    if (used_ + width_ > bytes_.size())
      grow(std::max(used_ + width_, bytes_.size() + bytes_.size() / 2 + 1024 * width_));
    uint8_t* e = bytes_.get() + used_;
    used_ += width_;
    return e;
  }
  void grow(size_t room) {
    Obszar more(room);
    if (used_ > 0) std::memcpy(more.get(), bytes_.get(), used_);
    bytes_ = std::move(more);
  }

  int32_t keyBytes_;
  size_t width_;
  Obszar bytes_;
  size_t used_ = 0;
};

int32_t refOf(const Wpisy& w, const uint8_t* e) {
  uint32_t u = 0;
  for (size_t i = static_cast<size_t>(w.keyBytes()); i < w.width(); ++i) u = u << 8 | e[i];
  return static_cast<int32_t>(u);
}

// The order of two entries of w, and of their keys alone.
int order(const Wpisy& w, const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, w.width()); }
int keyOrder(const Wpisy& w, const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, static_cast<size_t>(w.keyBytes()));
}

void Wpisy::sort(bool unique) {
  const size_t n = size();
  // Entries read in key order come mostly in byte order already.
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i) sorted = order(*this, (*this)[i - 1], (*this)[i]) < 0;
  if (sorted) return;
  // Sorted by their first eight bytes as a number, the rest compared only
  // where those are equal; then laid out again in that order.
  struct Miejsce {
    uint64_t head;
    uint32_t at;
  };
  Obszar room(n * sizeof(Miejsce));
  Miejsce* by = reinterpret_cast<Miejsce*>(room.get());
  const size_t lead = std::min<size_t>(8, width_);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = (*this)[i];
    uint64_t h = 0;
    for (size_t k = 0; k < 8; ++k) h = h << 8 | (k < lead ? e[k] : 0);
    by[i] = Miejsce{h, static_cast<uint32_t>(i)};
  }
  std::sort(by, by + n, [&](const Miejsce& a, const Miejsce& b) {
    if (a.head != b.head) return a.head < b.head;
    return std::memcmp((*this)[a.at] + lead, (*this)[b.at] + lead, width_ - lead) < 0;
  });
  Obszar out(used_);
  size_t at = 0;
  const uint8_t* last = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = (*this)[by[i].at];
    if (unique && last != nullptr && order(*this, last, e) == 0) continue;
    std::memcpy(out.get() + at, e, width_);
    at += width_;
    last = e;
  }
  bytes_ = std::move(out);
  used_ = at;
}

// One index being compared: its symbol, the bytes of its keys, whether it
// takes duplicates, and the keys the documents give.
struct Compared {
  int index = 0;
  char symbol[3] = {};
  int32_t keyBytes = 0;
  bool unique = false;
  Wpisy given;
};

std::vector<Compared> g_cmp;
int g_of[kMaxIndexes];  // per index number: its place in g_cmp, -1 none
// The comparison looks and says, and changes nothing (the answer N to the
// detailed check, with nothing owed).
bool g_bezZmian = false;
// The documents read whole, by number, and those whose keys the mending
// deleted (each named in the protocol).
std::vector<bool> g_czytane;  // by number: read whole
std::set<int32_t> g_usuniete;

// Takes the key in KLUCZ for the index (a sink of KLkeys).
int take(int index, void*) {
  if (index < 0 || index >= kMaxIndexes || g_of[index] < 0) return 0;
  Compared& c = g_cmp[static_cast<size_t>(g_of[index])];
  c.given.push(KLUCZ, nrdok);
  return 0;
}

// The keys of the document in the record buffer.
void documentKeys() {
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t el = OPIdok1.e[i].element;
    if (el < 0 || el >= OPIstr.count || el >= kMaxElements) continue;
    const int d = OPIstr.el[el].index;
    if (d <= 0 || d >= kMaxIndexes || g_of[d] < 0) continue;
    if (OPIind.e[d].flags & kIdxComposite) {
      KLfieldKeys(i, take, nullptr);
      continue;
    }
    int len = 0;
    const uint8_t* text = KRYtext(i, &len);
    if (text != nullptr) KLkeys(d, text, take, nullptr);
  }
  if (OPIdok1.h.superior > 0 && g_of[0] >= 0) {
    uint8_t key[4];
    const uint32_t u = static_cast<uint32_t>(OPIdok1.h.superior);
    for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
    Compared& c = g_cmp[static_cast<size_t>(g_of[0])];
    c.given.push(key, nrdok);
  }
}

// The room to make at once for entries as many as a count of the index
// file says: a damaged count asks for no more than a few million.
size_t guess(int32_t count) { return static_cast<size_t>(std::clamp<int32_t>(count, 0, 1 << 22)) + 64; }

// The keys the index holds, as entries, walked in key order; false when
// they cannot all be read, or the walk does not meet exactly the count
// keys its pages hold (a walk that misses or repeats keys: the tree
// check's own walk, which this one stands for).
bool heldKeys(const Compared& c, int32_t count, Wpisy& out) {
  out.reset(c.keyBytes);
  out.reserve(guess(count));
  uint8_t key[kMaxKey] = {};
  int32_t ref = 0;
  char mode = 'A';
  for (;;) {
    if ((out.size() & 4095) == 4095) plat::take_stop();
    const int rc = GETKEY(id[0][1], c.symbol, key, &ref, mode, nullptr, 0, nullptr);
    if (rc == ST_NOKEY || rc == ST_EMPTYINDEX || rc == -1) return static_cast<int32_t>(out.size()) == count;
    if (rc != ST_OK || static_cast<int32_t>(out.size()) > count) return false;
    out.push(key, ref);
    mode = 'N';
  }
}

// Takes an entry the one pass over an index's pages meets (into a Wpisy).
void takeHeld(void* to, const uint8_t* key, int32_t ref) { static_cast<Wpisy*>(to)->push(key, ref); }

// A key an index without duplicates cannot take: the document that gives
// it, and the one the index holds it for.
struct Pominiety {
  int32_t document;
  int32_t holder;
};

// A number of an entry's bytes for a table of entries.
uint64_t hashOf(const uint8_t* e, size_t width) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ width;
  size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    uint64_t w;
    std::memcpy(&w, e + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; i < width; ++i) h = (h ^ e[i]) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// The tables of entries looked up below: each slot the place of an entry
// plus 1, 0 empty; beside them a byte per entry, whether it was met.  The
// memory is kept from one index to the next.
Obszar g_table, g_met;

size_t slotsFor(size_t n) {
  size_t slots = 1024;
  while (slots < 2 * n) slots <<= 1;
  return slots;
}

uint32_t* emptyTable(size_t slots) {
  if (g_table.size() < slots * sizeof(uint32_t)) g_table = Obszar(slots * sizeof(uint32_t));
  std::memset(g_table.get(), 0, slots * sizeof(uint32_t));
  return reinterpret_cast<uint32_t*>(g_table.get());
}

Obszar& metTable(size_t n) {
  if (g_met.size() < n) g_met = Obszar(n);
  std::memset(g_met.get(), 0, n);
  return g_met;
}

// The slots and entries looked up lie at random in memory far larger than
// the processor's caches: each batch of entries first has its slots asked
// for, then the entries those slots name, and only then is looked up, so
// the waits for memory overlap.
constexpr size_t kBatch = 16;

// Whether the entries given (in any order, some perhaps twice) are exactly
// the entries of held, each of which it holds once: every given entry
// looked up in a table of held's entries, and every held entry met.
bool sameEntries(const Wpisy& given, const Wpisy& held) {
  const size_t n = held.size();
  if (n == 0 || given.size() < n) return n == 0 && given.empty();
  const size_t slots = slotsFor(n);
  uint32_t* t = emptyTable(slots);
  Obszar& met = metTable(n);
  const size_t mask = slots - 1;
  const size_t w = held.width();
  size_t at[kBatch];
  for (size_t i0 = 0; i0 < n; i0 += kBatch) {
    const size_t m = std::min(kBatch, n - i0);
    for (size_t k = 0; k < m; ++k) {
      at[k] = hashOf(held[i0 + k], w) & mask;
      plat::prefetch(t + at[k]);
    }
    for (size_t k = 0; k < m; ++k) {
      size_t a = at[k];
      while (t[a] != 0) a = (a + 1) & mask;
      t[a] = static_cast<uint32_t>(i0 + k + 1);
    }
  }
  size_t unmet = n;
  const size_t count = given.size();
  for (size_t g0 = 0; g0 < count; g0 += kBatch) {
    const size_t m = std::min(kBatch, count - g0);
    for (size_t k = 0; k < m; ++k) {
      at[k] = hashOf(given[g0 + k], w) & mask;
      plat::prefetch(t + at[k]);
    }
    for (size_t k = 0; k < m; ++k)
      if (t[at[k]] != 0) plat::prefetch(held[t[at[k]] - 1]);
    for (size_t k = 0; k < m; ++k) {
      const uint8_t* e = given[g0 + k];
      for (size_t a = at[k];; a = (a + 1) & mask) {
        if (t[a] == 0) return false;
        const size_t i = t[a] - 1;
        if (std::memcmp(held[i], e, w) != 0) continue;
        if (met.get()[i] == 0) --unmet;
        met.get()[i] = 1;
        break;
      }
    }
  }
  return unmet == 0;
}

// An index's entries checked off the entries its documents give as one
// pass over its pages meets them, with no copy of the index's keys: a
// table of the given entries, each once, and a byte per given entry
// whether the index holds it.
struct Zgodnosc {
  const Wpisy* given = nullptr;
  uint32_t* t = nullptr;
  size_t mask = 0;
  uint8_t* met = nullptr;
  size_t distinct = 0;  // given entries, each counted once
  size_t found = 0;     // of them met in the index
  bool unique = false;
  bool ok = true;  // every entry met so far is given, once
  bool any = false;
  uint8_t lastKey[kMaxKey] = {};
  size_t waiting = 0;  // entries of the batch not yet looked up
  uint8_t batch[kBatch][kMaxKey + 4] = {};
};

// Looks up the entries of the batch.
void lookUpBatch(Zgodnosc& z) {
  const Wpisy& given = *z.given;
  const size_t w = given.width();
  size_t at[kBatch];
  for (size_t k = 0; k < z.waiting; ++k) {
    at[k] = hashOf(z.batch[k], w) & z.mask;
    plat::prefetch(z.t + at[k]);
  }
  for (size_t k = 0; k < z.waiting; ++k)
    if (z.t[at[k]] != 0) plat::prefetch(given[z.t[at[k]] - 1]);
  for (size_t k = 0; k < z.waiting && z.ok; ++k) {
    for (size_t a = at[k];; a = (a + 1) & z.mask) {
      if (z.t[a] == 0) {
        z.ok = false;  // an entry no document gives
        break;
      }
      const size_t i = z.t[a] - 1;
      if (std::memcmp(given[i], z.batch[k], w) != 0) continue;
      if (z.met[i] != 0) z.ok = false;
      z.met[i] = 1;
      ++z.found;
      break;
    }
  }
  z.waiting = 0;
}

// Takes an entry the one pass over an index's pages meets (into a Zgodnosc).
void checkOff(void* to, const uint8_t* key, int32_t ref) {
  Zgodnosc& z = *static_cast<Zgodnosc*>(to);
  if (!z.ok) return;
  const size_t kb = static_cast<size_t>(z.given->keyBytes());
  // An index without duplicates that holds a key twice is the old
  // comparison's to name.
  if (z.unique && z.any && std::memcmp(z.lastKey, key, kb) == 0) {
    z.ok = false;
    return;
  }
  std::memcpy(z.lastKey, key, kb);
  z.any = true;
  uint8_t* e = z.batch[z.waiting++];
  std::memcpy(e, key, kb);
  const uint32_t u = static_cast<uint32_t>(ref);
  for (size_t i = 0; i < 4; ++i) e[kb + i] = static_cast<uint8_t>(u >> (8 * (3 - i)));
  if (z.waiting == kBatch) lookUpBatch(z);
}

// Whether the index of c is sound in one pass over its pages and holds
// exactly the entries its documents give, each once, with no key twice
// where it takes no duplicates: the index agrees with its documents.
// False says nothing more: the comparison then reads and judges the index
// as it always has.
bool agreesInOnePass(const Compared& c) {
  const Wpisy& given = c.given;
  const size_t g = given.size();
  if (g == 0 || g >= UINT32_MAX) return false;
  const size_t w = given.width();
  const size_t slots = slotsFor(g);
  Zgodnosc z;
  z.given = &given;
  z.t = emptyTable(slots);
  z.mask = slots - 1;
  z.met = metTable(g).get();
  z.unique = c.unique;
  // The given entries into the table, each once.
  size_t at[kBatch];
  for (size_t i0 = 0; i0 < g; i0 += kBatch) {
    const size_t m = std::min(kBatch, g - i0);
    for (size_t k = 0; k < m; ++k) {
      at[k] = hashOf(given[i0 + k], w) & z.mask;
      plat::prefetch(z.t + at[k]);
    }
    for (size_t k = 0; k < m; ++k)
      if (z.t[at[k]] != 0) plat::prefetch(given[z.t[at[k]] - 1]);
    for (size_t k = 0; k < m; ++k) {
      const uint8_t* e = given[i0 + k];
      size_t a = at[k];
      while (z.t[a] != 0 && std::memcmp(given[z.t[a] - 1], e, w) != 0) a = (a + 1) & z.mask;
      if (z.t[a] != 0) continue;  // given twice
      z.t[a] = static_cast<uint32_t>(i0 + k + 1);
      ++z.distinct;
    }
  }
  int32_t keys = 0, pages = 0;
  if (btCheckWholeOnePass(id[0][1], c.symbol, &keys, &pages, checkOff, &z) != 1) return false;
  if (z.ok) lookUpBatch(z);
  return z.ok && z.found == z.distinct && static_cast<size_t>(keys) == z.distinct;
}

// The entries of a (sorted) that b (sorted) lacks into out, each as often
// as a holds it more often than b; with both: those both hold.
void difference(const Wpisy& a, const Wpisy& b, Wpisy& out, bool both = false) {
  out = Wpisy(a.keyBytes());
  if (both) out.reserve(std::min(a.size(), b.size()));
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int c = order(a, a[i], b[j]);
    if (c < 0) {
      if (!both) out.pushEntry(a[i]);
      ++i;
    } else if (c > 0) {
      ++j;
    } else {
      if (both) out.pushEntry(a[i]);
      ++i;
      ++j;
    }
  }
  for (; i < a.size() && !both; ++i) out.pushEntry(a[i]);
}

// What to delete and to add so that the held keys are the given ones; in
// an index without duplicates, the keys it cannot take (out).  The given
// keys are sorted in place, each once (a second pass finds them so).
void differences(Compared& c, Wpisy& held, Wpisy& del, Wpisy& add, std::vector<Pominiety>& out) {
  out.clear();
  Wpisy& given = c.given;
  held.sort(false);
  // An index that agrees with its documents, as most do, is known so
  // without sorting the documents' keys.
  if (sameEntries(given, held)) {
    del = Wpisy(c.keyBytes);
    add = Wpisy(c.keyBytes);
    return;
  }
  given.sort(true);
  difference(held, given, del);
  if (!c.unique) {
    difference(given, held, add);
    return;
  }
  // Without duplicates: a key the documents give is added, with its first
  // document, when no held entry of the key is one they give.
  add = Wpisy(c.keyBytes);
  Wpisy kept;
  difference(held, given, kept, true);
  size_t k = 0;
  for (size_t g = 0; g < given.size();) {
    const uint8_t* key = given[g];
    while (k < kept.size() && keyOrder(given, kept[k], key) < 0) ++k;
    int32_t holder;
    if (k == kept.size() || keyOrder(given, kept[k], key) != 0) {
      add.pushEntry(key);
      holder = refOf(given, key);
    } else {
      holder = refOf(given, kept[k]);
    }
    // Every other document that gives the key is left out of the index.
    for (; g < given.size() && keyOrder(given, given[g], key) == 0; ++g)
      if (refOf(given, given[g]) != holder) out.push_back(Pominiety{refOf(given, given[g]), holder});
  }
}

// The keys an index without duplicates cannot take, each named with its
// document and the one the index holds it for: the index does not find
// that document by the key, and the run ends with 1.
void namePominiete(const std::string& line, const std::vector<Pominiety>& out) {
  if (out.empty()) return;
  Lprintf1(0, (line + L2("indeks bez powtórzeń nie przyjmie kluczy: $$$$$$$")).c_str(),
           static_cast<int32_t>(out.size()));
  for (const Pominiety& p : out) {
    Lprintf2(0, L2("   dokument nr $$$$$$$: jego klucza nie ma w indeksie, ma go dokument nr $$$$$$$"), p.document,
             p.holder);
  }
  Lprintf0(0, L2("      popraw te dokumenty albo zmień indeks na indeks z powtórzeniami (NUX)"));
  GOZpowod();
}

// The name of an index for the protocol: 12 characters.
std::string nameOf(int index) {
  if (index == 0) return "hier.0      ";
  const IndexEntry& e = OPIind.e[index];
  std::string out;
  const int n = e.nameLen <= 12 ? e.nameLen : 12;
  for (int i = 0; i < n; ++i) {
    const int ch = static_cast<unsigned char>(e.name[i]);
    // Letter-table rows 3 and 4 hold Mazovia, 5 and 6 IBM Latin 2.
    out += static_cast<char>(ch < 128 ? ch : WGtab(ch, 3, 5, 4));
  }
  out.resize(12, ' ');
  return out;
}

// Applies the differences of one index: the counts deleted and added; false
// when a key could not be written (the rest of the index is left).
bool mend(const Compared& c, const Wpisy& del, const Wpisy& add, int32_t* deleted, int32_t* added) {
  static const uint8_t noData[4] = {};
  uint8_t key[kMaxKey];
  *deleted = *added = 0;
  int32_t done = 0;
  // A stop taken between two keys leaves the index whole; the mark of the
  // repair makes the next run compare again.
  for (size_t i = 0; i < del.size(); ++i) {
    if ((++done & 1023) == 0) plat::take_stop();
    std::memset(key, 0, sizeof key);
    std::memcpy(key, del[i], static_cast<size_t>(c.keyBytes));
    const int rc = DELKEY(id[0][1], c.symbol, key, refOf(del, del[i]));
    if (rc == ST_OK) {
      ++*deleted;
      g_usuniete.insert(refOf(del, del[i]));
    } else if (rc != ST_NOKEY) {
      return false;
    }
  }
  for (size_t i = 0; i < add.size(); ++i) {
    if ((++done & 1023) == 0) plat::take_stop();
    std::memset(key, 0, sizeof key);
    std::memcpy(key, add[i], static_cast<size_t>(c.keyBytes));
    const int rc = ADDKEY(id[0][1], c.symbol, key, refOf(add, add[i]), noData);
    if (rc == ST_OK || rc == ST_FEWFREE) ++*added;
    else if (rc != ST_PAIREXISTS && rc != ST_KEYEXISTS) return false;
  }
  return true;
}

// Whether the three files of the database are closed and no other program
// writes them: only then is the database opened.
bool ready() {
  const char* nb = reinterpret_cast<const char*>(BUFOR);
  for (int at : {kNameBaz, kNameInd, kNameOrg}) {
    const int fd = plat::open_plain(nb + at);
    if (fd < 0) return false;
    uint8_t image[kHeaderSize] = {};
    const bool read = plat::pread(fd, image, kHeaderRead, 0) == kHeaderRead;
    const bool live = btWriterLive(fd);
    plat::close_settled(fd);
    BlockFileHeader h;
    unpackHeader(image, h);
    if (!read || live || h.state != 'Z') return false;
  }
  return true;
}

// The mark of a repair whose keys are owed: <db>.gzk beside the database.
std::string znacznik() { return GOZbaza + ".gzk"; }
bool g_oznaczono = false;  // made (or found) for this database

// Whether an index was emptied in this run.
bool emptied(const char* symbol) { return GOZpuste.count(symbol) != 0 || GOZpuste.count("*") != 0; }

}  // namespace

bool GOZdoPorownania() {
  GOZklucze = 1;
  if (g_oznaczono) return true;
  // Empty, so that a full disk does not keep it from being made; on the
  // disk before the change it stands for.
  errno = 0;
  const int fd = plat::open(znacznik(), O_WRONLY | O_CREAT, 0664);
  if (fd < 0 || plat::datasync(fd) != 0 || plat::close(fd) != 0) {
    const int err = errno != 0 ? errno : EIO;
    if (fd >= 0) plat::remove(znacznik());
    Lprintf1(0, (L2("Nie można założyć zbioru ") + L2nazwa(znacznik()) + L2(" (errno =$$$$)")).c_str(), err);
    GOZponownie(err);
    return false;
  }
  g_oznaczono = true;
  return true;
}

int GOZdokoncz = 0;

void GOZznacznik() {
  g_oznaczono = plat::exists(znacznik());
  GOZdokoncz = g_oznaczono ? 1 : 0;
  if (!g_oznaczono) return;
  GOZklucze = 1;
  Lprintf0(0, L2("Poprzednia naprawa tej bazy nie została dokończona; klucze indeksów"));
  Lprintf0(0, L2("zostaną porównane z dokumentami"));
  Lprintf0(0, L2("Czy dokończyć naprawę tej bazy [T/N, Enter = T]  "));
  if (GOZtak(false, true)) return;
  // N: the database is looked at as a run without the mark looks at it
  // (the keys compared on the answers, without changes on N), nothing owed
  // is done, and the mark stays for the next run.
  GOZdokoncz = 0;
  GOZklucze = 0;
  Lprintf0(0, L2("Naprawa tej bazy nie została dokończona: odpowiedź N, nic nie zmieniono"));
  Lprintf0(0, L2("Uruchom program GOZ ponownie i odpowiedz T"));
  GOZpowod();
  GOZkom();
}

void GOZodmowa(const std::string& what, int err) {
  Lprintf0(0, what.c_str());
  if (plat::disk_full(err)) {
    Lprintf0(0, L2("   Brak miejsca na dysku; zmian tego indeksu nie zapisano"));
    Lprintf0(0, L2("   Zwolnij miejsce na dysku i uruchom program GOZ ponownie"));
  } else if (err != 0) {
    Lprintf1(0, L2("   Błąd przy zapisie indeksu (errno =$$$$); zmian tego indeksu nie zapisano"), err);
    Lprintf0(0, L2("   Uruchom program GOZ ponownie"));
  } else {
    Lprintf0(0, L2("   Błąd przy zapisie indeksu; zmian tego indeksu nie zapisano"));
    Lprintf0(0, L2("   Uruchom program GOZ ponownie"));
  }
  GOZpowod();
}

void GOZcofnij() {
  const int err = errno;
  btUndoOpen(id[0][1]);
  id[0][1] = 0;
  OTWbazRi('r');
  errno = err;
}

namespace {

// The mending of one index as one commit: the index file opened for
// writing, a broken tree emptied (its pages copied first), the
// differences applied, the file closed.  true when committed (the counts
// shown); false when a write failed, reported, the index as it was.
bool mendOne(const Compared& c, bool broken, const Wpisy& del, const Wpisy& add, const std::string& line) {
  if (OTWbazRi('V') != 0) {
    GOZodmowa(line + L2("nie można otworzyć zbioru indeksów do zapisu"), errno);
    return false;
  }
  errno = 0;
  const char* ind = reinterpret_cast<const char*>(BUFOR) + kNameInd;
  if (broken && (!GOZzachowajIndeks(id[0][1], ind, c.symbol) || SPRpusty(id[0][1], c.symbol) != ST_OK)) {
    GOZcofnij();
    GOZodmowa(line + L2("nie można usunąć treści indeksu"), errno);
    return false;
  }
  int32_t deleted = 0, added = 0;
  if (!mend(c, del, add, &deleted, &added)) {
    GOZcofnij();
    GOZodmowa(line + L2("nie można zapisać indeksu"), errno);
    return false;
  }
  if (OTWbazRi('r') != 0) {
    // The close is the commit: when it fails, the write open is put back.
    GOZodmowa(line + L2("nie można zamknąć zbioru indeksów"), errno);
    return false;
  }
  char counts[120];
  if (broken)
    std::snprintf(counts, sizeof counts, L2("indeks błędny, odbudowany wg dokumentów; dopisano kluczy: %ld"),
                  static_cast<long>(added));
  else
    std::snprintf(counts, sizeof counts, L2("usunięto kluczy: %ld, dopisano: %ld"), static_cast<long>(deleted),
                  static_cast<long>(added));
  Lprintf0(0, (line + counts).c_str());
  return true;
}

// The indexes GOZ emptied that the documents do not fill (an index no
// element feeds, filled by another program: a derived index by HUV, an
// authority base's index by KALO, the duplicate index "ss" by NUX), kept
// from run to run in <db>.gzw, one symbol a line, until they hold keys
// again: each run names them with the program that fills them, and ends
// with 1 while one is empty.
std::string doWypelnienia() { return GOZbaza + ".gzw"; }

// The longest list: every index of the table and the duplicate index, a
// line of three bytes each.  A longer file is none this program wrote.
constexpr size_t kOwedMax = (kMaxIndexes + 1) * 3;

// The list into *out: false when it is there but cannot be read (no plain
// file, longer than any list, a failed read), said naming it; it is then
// kept as it lies (the run ends with 1).  A stop asked while it is read is
// taken there.
bool readOwed(std::set<std::string>* out) {
  std::string text;
  if (!plat::read_file_upto(doWypelnienia(), kOwedMax + 1, text) || text.size() > kOwedMax) {
    const int err = text.size() > kOwedMax ? EFBIG : errno;
    if (err == ENOENT) return true;
    Lprintf1(0, (L2("Nie można odczytać zbioru ") + L2nazwa(doWypelnienia()) + L2(" (errno =$$$$)")).c_str(), err);
    Lprintf0(0, plat::not_plain(err) ? L2("   to nie jest zwykły zbiór (potok, urządzenie lub katalog); zostawiono go")
                : err == EFBIG       ? L2("   zbiór dłuższy, niż może być zbiór tego rodzaju; zostawiono go")
                                     : L2("   zostawiono go bez zmian"));
    GOZpowod();
    return false;
  }
  for (size_t p = 0; p + 2 <= text.size();) {
    const size_t e = text.find('\n', p);
    if (e == p + 2 || (e == std::string::npos && text.size() == p + 2)) out->insert(text.substr(p, 2));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return true;
}

// Writes the list (removed when empty): false when it cannot be written
// (reported, the run's exit code 1).
bool writeOwed(const std::set<std::string>& owed) {
  if (owed.empty()) {
    if (plat::exists(doWypelnienia()) && plat::remove(doWypelnienia()) != 0) {
      GOZponownie(errno);
      return false;
    }
    return true;
  }
  std::string text;
  for (const std::string& s : owed) text += s + "\n";
  errno = 0;
  const int fd = plat::open(doWypelnienia(), O_WRONLY | O_CREAT | O_TRUNC, 0664);
  const bool ok = fd >= 0 && plat::write_whole(fd, text.data(), static_cast<uint32_t>(text.size())) &&
                  plat::datasync(fd) == 0;
  const int err = errno;
  if (fd >= 0 && plat::close(fd) != 0 && ok) {
    GOZponownie(errno);
    return false;
  }
  if (!ok) {
    Lprintf1(0, (L2("Nie można zapisać zbioru ") + L2nazwa(doWypelnienia()) + L2(" (errno =$$$$)")).c_str(), err);
    GOZponownie(err);
    return false;
  }
  return true;
}

// The duplicate index of the description (NUX), when it is defined.
constexpr char kDuplikaty[] = "SS";

// The line that names an index to be filled and the program that fills it.
void owedLine(const std::string& sym, int index) {
  const bool dup = sym == kDuplikaty;
  const std::string name = index > 0 ? nameOf(index) : dup ? std::string("ss          ") : sym + "          ";
  Lprintf0(0, ("   " + name + "   " + L2("indeks usunięty, należy go wypełnić")).c_str());
  Lprintf0(0, dup ? L2("      programem NUX (F4: opracowanie indeksów, F9: indeks duplikatów, F7)")
                  : L2("      programem HUV (F8: łączenie indeksów) albo KALO (F7, F8)"));
  GOZpowod();
}

// The indexes emptied in this run, or in an earlier one, that the
// documents do not fill: each is named with the program that fills it,
// the list kept for the next run, and the run ends with 1: the catalogue
// is not whole while an index it had is empty.  One that holds keys again
// has been filled and leaves the list.
void emptiedNotFed(bool bezZmian) {
  std::set<std::string> owed, listed;
  // A list that cannot be read is kept as it lies, never written over.
  const bool read = readOwed(&listed);
  for (const std::string& sym : listed) {
    int32_t keys = 0;
    if (INFORB(id[0][1], sym.c_str(), &keys) > 0 && keys > 0) continue;
    if (SZUFI(id[0][1], sym.c_str()) < 0) continue;  // removed from the index file meanwhile
    owed.insert(sym);
  }
  for (int i = 1; i < OPIind.count && i < kMaxIndexes; ++i) {
    const IndexEntry& e = OPIind.e[i];
    const char sym[3] = {e.symbol[0], e.symbol[1], 0};
    if (e.keyLen == 0 || g_of[i] >= 0 || !emptied(sym)) continue;
    const std::string up{asciiUpper(sym[0]), asciiUpper(sym[1])};
    if (GOZbezKluczy.count(up) == 0) owed.insert(up);
  }
  if (OPIorg.dupRec != 0 && GOZpuste.count("*") != 0 && GOZbezKluczy.count(kDuplikaty) == 0 &&
      SZUFI(id[0][1], kDuplikaty) >= 0)
    owed.insert(kDuplikaty);
  for (const std::string& sym : owed) {
    int index = 0;
    for (int i = 1; i < OPIind.count && i < kMaxIndexes && index == 0; ++i)
      if (asciiUpper(OPIind.e[i].symbol[0]) == sym[0] && asciiUpper(OPIind.e[i].symbol[1]) == sym[1]) index = i;
    owedLine(sym, index);
  }
  if (!bezZmian && read) writeOwed(owed);
}

// The trees of the indexes the comparison does not compare (no element
// feeds them; the duplicate index "ss"): each is checked whole, every
// root against the file, empty or not.  A broken one that the index check
// of this run did not offer to empty, or that the user kept, is named, and
// the run ends with 1.
void checkNotCompared() {
  std::vector<std::string> symbols;
  for (int i = 1; i < OPIind.count && i < kMaxIndexes; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen == 0 || g_of[i] >= 0 || GOZzasilany(i)) continue;
    symbols.emplace_back(e.symbol, 2);
  }
  if (OPIorg.dupRec != 0 && std::find(symbols.begin(), symbols.end(), "ss") == symbols.end() &&
      std::find(symbols.begin(), symbols.end(), kDuplikaty) == symbols.end())
    symbols.emplace_back(kDuplikaty);
  for (const std::string& sym : symbols) {
    if (SZUFI(id[0][1], sym.c_str()) < 0 || GOZodmowy.count(sym) != 0) continue;
    const SPRwynik r = SPRdrzewo(id[0][1], sym.c_str(), true);
    if (r.code == 0) continue;
    char text[120];
    std::snprintf(text, sizeof text, L2("   %s   indeks błędny (rc = %d); nie jest wypełniany wg dokumentów"),
                  sym.c_str(), r.code);
    Lprintf0(0, text);
    Lprintf0(0, sym == kDuplikaty
                    ? L2("      usuń jego zawartość i wypełnij go programem NUX (F4, F9: Shift+F2, F7)")
                    : L2("      usuń jego treść sprawdzeniem indeksów (T) i wypełnij go ponownie"));
    GOZpowod();
  }
}

// The indexes the documents feed that could not be compared: one the index
// file lacks (to be removed from the description with NUX, as the index
// check says), or one whose descriptor does not give a key length.  Each
// is named, and the run ends with 1: the catalogue is not whole.
void notCompared() {
  for (int i = 0; i < OPIind.count && i < kMaxIndexes; ++i) {
    if (!GOZzasilany(i) || (i > 0 && OPIind.e[i].keyLen == 0) || g_of[i] >= 0) continue;
    const char sym[3] = {i == 0 ? '0' : OPIind.e[i].symbol[0], i == 0 ? '0' : OPIind.e[i].symbol[1], 0};
    if (SZUFI(id[0][1], sym) < 0) {
      Lprintf0(0, ("   " + nameOf(i) + "   " + L2("brak indeksu w zbiorze .ind; usuń go z opisu bazy")).c_str());
      Lprintf0(0, L2("      programem NUX albo odtwórz zbiór indeksów z kopii"));
    } else {
      Lprintf0(0, ("   " + nameOf(i) + "   " + L2("indeksu nie porównano z dokumentami: jego opisu w katalogu")).c_str());
      Lprintf0(0, L2("      nie można odczytać; odtwórz zbiór indeksów z kopii i uruchom program GOZ ponownie"));
    }
    GOZpowod();
  }
}

}  // namespace

bool GOZzasilany(int index) {
  if (index == 0) return true;
  if (index < 0 || index >= kMaxIndexes) return false;
  for (int e = 0; e < OPIstr.count && e < kMaxElements; ++e)
    if (OPIstr.el[e].index == index) return true;
  return false;
}

namespace {

// Opens the database read-only with its description for the comparison,
// the path of its index file in ind: false when it cannot be (reported,
// the run's exit code 1).
bool openForComparison(std::string& ind) {
  if (GOZnazwy() < 0 || !ready()) {
    Lprintf0(0, L2("Baza jest zapisywana lub nie została naprawiona; indeksów nie porównano"));
    GOZponownie(0);
    return false;
  }
  ind = reinterpret_cast<const char*>(BUFOR) + kNameInd;
  const bool opened = OTWbaz0(0, 'r', 'r', 'r') == 0;
  if (!opened || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    Lprintf0(0, L2("Nie można otworzyć bazy; indeksów nie porównano"));
    // A description the repair of its file could not keep whole (records
    // lost with a part of the file) is the copy's to give back.
    if (opened) {
      const std::string org = plat::base_name(reinterpret_cast<const char*>(BUFOR) + kNameOrg);
      GOZniezrobione(org, L2("opisu bazy nie można odczytać"), 0, true);
    } else {
      GOZponownie(0);
    }
    GOZkom();
    return false;
  }
  return true;
}

// Chooses the indexes compared: the hierarchy index and those elements
// feed, each with its key length and whether it holds duplicates.
void chooseCompared() {
  g_cmp.clear();
  std::fill(std::begin(g_of), std::end(g_of), -1);
  for (int i = 0; i < OPIind.count && i < kMaxIndexes; ++i) {
    if (!GOZzasilany(i) || (i > 0 && OPIind.e[i].keyLen == 0)) continue;
    Compared c;
    c.index = i;
    c.symbol[0] = i == 0 ? '0' : OPIind.e[i].symbol[0];
    c.symbol[1] = i == 0 ? '0' : OPIind.e[i].symbol[1];
    int32_t elements = 0, count = 0, dataLen = 0;
    char type[4] = {};
    char dups = 0;
    if (INFORMd(id[0][1], c.symbol, &elements, type, &dups, &count, &dataLen) != 0) continue;
    c.keyBytes = DLKLU(type[0], elements);
    if (c.keyBytes <= 0 || c.keyBytes > kMaxKey) continue;
    c.unique = dups == 'N';
    c.given = Wpisy(c.keyBytes);
    // The documents give about as many keys as the index holds.
    c.given.reserve(guess(count));
    g_of[i] = static_cast<int>(g_cmp.size());
    g_cmp.push_back(std::move(c));
  }
}

// Gathers every document's keys.
void gatherDocumentKeys() {
  g_czytane.clear();
  for (int32_t n = 1;; ++n) {
    if ((n & 1023) == 0) plat::take_stop();
    const int rc = CZYTbaz(0, n);
    if (rc == -1) break;
    if (rc != 0) continue;
    if (static_cast<size_t>(n) >= g_czytane.size()) g_czytane.resize(static_cast<size_t>(n) * 2, false);
    g_czytane[static_cast<size_t>(n)] = true;
    nrdok = n;
    documentKeys();
  }
}

// The documents whose keys the mending deleted (or would delete), each by
// its number: one that gives other keys now, or one that is not there or
// cannot be read.
void nameDeleted(bool bezZmian) {
  for (int32_t n : g_usuniete) {
    const bool read = n >= 0 && static_cast<size_t>(n) < g_czytane.size() && g_czytane[static_cast<size_t>(n)];
    if (bezZmian)
      Lprintf1(0, read ? L2("   dokument nr $$$$$$$: indeksy mają klucze, których dokument nie daje")
                       : L2("   dokument nr $$$$$$$: indeksy mają jego klucze, a dokumentu brak lub nie można go odczytać"),
               n);
    else
      Lprintf1(0, read ? L2("   dokument nr $$$$$$$: usunięto klucze, których dokument nie daje")
                       : L2("   dokument nr $$$$$$$: usunięto jego klucze (dokumentu brak lub nie można go odczytać)"),
               n);
  }
  g_usuniete.clear();
}

// The indexes whose duplicates letter is to be made D (compareEach).
std::vector<std::string> g_litery;

// Whether entries in key order hold one key twice.
bool repeatsAKey(const Wpisy& held) {
  for (size_t i = 1; i < held.size(); ++i)
    if (keyOrder(held, held[i], held[i - 1]) == 0) return true;
  return false;
}

// The duplicates letter of each index in g_litery made D in the directory
// of the closed index file at path, in place (the one byte of each
// descriptor, under the write lock): false when it could not be written.
bool mendLetters(const std::string& path) {
  const int fd = plat::open_plain(path, O_RDWR);
  if (fd < 0) return false;
  uint8_t image[kHeaderSize] = {};
  bool ok = btTakeWriteLock(fd) == 0 && plat::pread(fd, image, kHeaderRead, 0) == kHeaderRead;
  BlockFileHeader h;
  unpackHeader(image, h);
  ok = ok && h.blockLen > kDirHead && h.blockLen <= kMaxBlockLen;
  const int32_t size = h.blockLen + kBlockHead;
  std::vector<uint8_t> b(static_cast<size_t>(ok ? size : 0));
  std::set<int32_t> seen;
  for (int32_t r = h.firstDir; ok && r > 0 && seen.insert(r).second;) {
    const int64_t at = blockOffset(r, h.blockLen);
    ok = plat::pread(fd, b.data(), static_cast<uint32_t>(size), at) == size;
    if (!ok) break;
    const DirRecordHead d = unpackDirHead(b.data() + kBlockHead);
    for (int i = 0; ok && i < d.count && dirEntryOffset(i + 1) <= h.blockLen; ++i) {
      uint8_t* e = b.data() + kBlockHead + dirEntryOffset(i);
      IndexDescriptor desc;
      unpackDescriptor(e, desc);
      if (std::find(g_litery.begin(), g_litery.end(), std::string(desc.symbol, 2)) == g_litery.end()) continue;
      desc.dups = 'D';
      packDescriptor(desc, e);
      ok = plat::pwrite(fd, e, 24, at + kBlockHead + dirEntryOffset(i)) == 24;
    }
    r = d.next;
  }
  ok = ok && plat::datasync(fd) == 0;
  const int err = errno;
  plat::close_settled(fd);
  errno = err;
  return ok;
}

// Compares each chosen index with the documents' keys and mends it (mended
// set when one was changed), the index file at ind: false when a mend
// failed, the rest left.
bool compareEach(bool& mended, const std::string& ind) {
  Wpisy held, del, add;
  std::vector<Pominiety> pominiete;
  for (Compared& c : g_cmp) {
    const std::string line = "   " + nameOf(c.index) + "   ";
    // A tree that cannot be walked whole is rebuilt: none of its keys is
    // kept, all are added again.  The walk in key order is the one that
    // reads its keys (one walk of the index, not two).
    // A tree the detailed check of this run found sound, in the file as
    // it was then, is not checked page by page again.
    // One pass over the pages checks the tree and reads its keys in key
    // order together; a tree it cannot vouch for is judged and read as
    // before.
    // Most indexes agree with their documents: that is known in the one
    // pass, without a copy of their keys.
    if (agreesInOnePass(c)) {
      Lprintf0(0, (line + L2("zgodny z dokumentami")).c_str());
      continue;
    }
    int32_t keys = 0, pages = 0;
    int code = 0;
    held.reset(c.keyBytes);
    if (INFORB(id[0][1], c.symbol, &keys) > 0) held.reserve(guess(keys));
    bool walked = btCheckWholeOnePass(id[0][1], c.symbol, &keys, &pages, takeHeld, &held) == 1;
    if (!walked) {
      held.clear();
      keys = pages = 0;
      if (!SPRpoprawny(ind, c.symbol)) {
        code = btCheckWhole(id[0][1], c.symbol, &keys, &pages, false);
      } else {
        keys = -1;
        INFORB(id[0][1], c.symbol, &keys);
        if (keys < 0) code = kTreeCount;
      }
      walked = code == 0 && heldKeys(c, keys, held);
    }
    const bool broken = !walked;
    if (broken && GOZodmowy.count(c.symbol) != 0) {
      Lprintf0(0, (line + L2("indeks błędny, nie porównano")).c_str());
      continue;
    }
    if (broken) held.reset(c.keyBytes);
    // An index without duplicates never holds one key twice: one that does
    // has a damaged duplicates letter.  It is made D (mendLetters) and the
    // index compared in the next pass.
    if (c.unique && repeatsAKey(held)) {
      Lprintf0(0, (line + L2("znak duplikatów N, a indeks ma powtórzone klucze; zostanie poprawiony na D")).c_str());
      g_litery.emplace_back(c.symbol, 2);
      continue;
    }
    differences(c, held, del, add, pominiete);
    if (!broken && del.empty() && add.empty()) {
      if (pominiete.empty()) Lprintf0(0, (line + L2("zgodny z dokumentami")).c_str());
      namePominiete(line, pominiete);
      continue;
    }
    if (g_bezZmian) {
      // Said, nothing changed: the catalogue is not whole.
      char counts[160];
      if (broken)
        std::snprintf(counts, sizeof counts, L2("indeks błędny; nic nie zmieniono"));
      else
        std::snprintf(counts, sizeof counts, L2("niezgodny z dokumentami: kluczy nadmiarowych %ld, brakujących %ld; nic nie zmieniono"),
                      static_cast<long>(del.size()), static_cast<long>(add.size()));
      Lprintf0(0, (line + counts).c_str());
      for (size_t i = 0; i < del.size(); ++i) g_usuniete.insert(refOf(del, del[i]));
      GOZpowod();
      namePominiete(line, pominiete);
      continue;
    }
    mended = true;
    if (!mendOne(c, broken, del, add, line)) return false;
    namePominiete(line, pominiete);
  }
  return true;
}

}  // namespace

int GOZklu(bool bezZmian) {
  CLREKRj(5, 25);
  NrWie = 500;
  Lprintf0(0, L2("Porównywanie indeksów z dokumentami"));
  GOZlog(L2("Porównywanie indeksów z dokumentami"), true);
  g_bezZmian = bezZmian;
  g_usuniete.clear();
  std::string ind;
  bool mended = false;
  bool failed = false;
  // A second pass when duplicates letters were mended: those indexes are
  // compared under their letter D.
  for (int pass = 0; pass < 2; ++pass) {
    if (!openForComparison(ind)) return -1;
    chooseCompared();
    gatherDocumentKeys();
    g_litery.clear();
    failed = !compareEach(mended, ind);
    const bool last = g_litery.empty() || failed || pass == 1 || bezZmian;
    if (last) {
      nameDeleted(bezZmian);
      checkNotCompared();
      emptiedNotFed(bezZmian);
      notCompared();
    }
    ZAMbaz(0);
    g_cmp.clear();
    if (last) break;
    errno = 0;
    if (!mendLetters(ind)) {
      Lprintf0(0, L2("Nie można zapisać katalogu indeksów; znaku duplikatów nie poprawiono"));
      GOZponownie(errno);
      failed = true;
      break;
    }
    mended = true;
  }
  // An index left uncompared for its letter is not whole.
  if (!g_litery.empty()) GOZpowod(1);
  // What the run owes the next (the keys of a write left open or of freed
  // documents, indexes emptied and not filled, trees to rebuild) would be
  // lost on a closed index file: the next run would ask before a broken
  // tree is emptied, and under /R would compare nothing.  The file is
  // marked open, so that the next run takes the comparison up whatever
  // the answers.
  if (failed && (GOZklucze || !GOZpuste.empty())) GOZoznacz(ind.c_str());
  // Every index mended: the repair is done, and its mark goes.
  if (!failed && !bezZmian && g_oznaczono) {
    if (plat::remove(znacznik()) == 0 || !plat::exists(znacznik())) g_oznaczono = false;
    else GOZponownie(errno);
  }
  Lprintf0(0, L2("Zakończono porównywanie indeksów z dokumentami"));
  // A repair waits for a key; agreeing indexes do not.
  if (mended) GOZkom();
  return failed ? -1 : 0;
}
