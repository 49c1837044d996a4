// Index keys of the current document, the hierarchy index and the key
// look-ups.
#include "storage/KLUCZE.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "retrieval/WEWY2.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

uint8_t KLUCZ[kKeyRoom];
uint8_t robind[kCompositeRoom + 4];

namespace {

// "Indeksu brak w zbiorze indeksów - załóż go ponownie w NUX: "
constexpr int kMsgNoIndexTree = 1560;

void put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}
int32_t get32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

// (In access w the write open of slot 0's .ind may be missing, as that of
// its .baz: DOKUM.cpp's reopenBaz; it is tried again.)
bool reopenInd(int slot, char letter) {
  if (slot != 0) return true;
  // A save that could not be begun whole writes nothing.
  if (letter == 'w' && OTWbazRefused()) return false;
  if (wskop1 == 'c') return OTWbazRi(letter) == 0;
  const int idx = wskop1 == 'w' && letter == 'w' && id[0][1] != 0 ? SZUFD(id[0][1]) : -1;
  if (idx < 0 || metrpo[idx].access == 2) return true;
  return OTWbazRi('w') == 0;
}

// Ends the key changes of a slot: the changed index pages go to the file
// now (the page cache would otherwise keep them until a later eviction or
// the last close, where a failure could no longer be told to the caller),
// and in access c the write open closes.  Inside a group of saves the
// pages wait for the group's end, whose close writes them and reports a
// failure.  0, or -1 when the keys may not have reached the disk: reported
// as a write error.
int endKeyWrites(int slot) {
  const int32_t h = id[slot][1];
  const int idx = h != 0 ? SZUFD(h) : -1;
  const bool grouped = slot == 0 && OTWbazInGroup();
  int rc = idx >= 0 && metrpo[idx].access == 2 && !grouped ? btWriteBackFile(static_cast<int16_t>(h)) : ST_OK;
  int err = errno;
  // A failed close of the write open is said by the reopen.
  bool said = false;
  if (slot == 0 && wskop1 == 'c') {
    said = OTWbazRi('r') == -2;
    if (said && rc == ST_OK) {
      rc = ST_OSERR;
      err = errno;
    }
  }
  errno = err;
  if (rc == ST_OK) return 0;
  if (rc == ST_OSERR) {
    if (!said) BLAwewy();
    return -1;
  }
  FATAL(rc, 7);
}

const StructureElement* elementOf(int32_t element) {
  if (element < 0 || element >= OPIstr.count || element >= kMaxElements) return nullptr;
  return &OPIstr.el[element];
}

bool isSubfield(int32_t element) {
  const StructureElement* s = elementOf(element);
  return s != nullptr && (s->flags & kElemSubfield);
}

// Key number and position (1-15) of a subfield in the composite keys; the
// position is 0 for a subfield that is part of none.
int keyOf(int32_t element) { return elementOf(element) ? OPIstr.el[element].composite >> 4 : 0; }
int posOf(int32_t element) { return elementOf(element) ? OPIstr.el[element].composite & 15 : 0; }

// The text of directory entry i in BUFOR1 and its length up to 0xFD; false
// when its position lies outside the document's texts (BUFmy1 bytes: what
// lies past them in the buffer is no part of the document) or it has no
// end mark there, as the search reads a text (KRYtext).
bool entryText(int i, const uint8_t** text, int32_t* len) {
  if (BUFOR1 == nullptr || i < 0 || i >= OPIdok1.h.count) return false;
  int32_t pos = OPIdok1.e[i].position;
  const int32_t limit = BUFmy1 > 0 && BUFmy1 <= DLBUF ? BUFmy1 : DLBUF;
  if (pos >= limit) return false;
  const void* end = std::memchr(BUFOR1 + pos, kTextEnd, static_cast<size_t>(limit - pos));
  if (end == nullptr) return false;
  *text = BUFOR1 + pos;
  *len = static_cast<int32_t>(static_cast<const uint8_t*>(end) - *text);
  return true;
}

// The worse of two key results: -2 (not written) over -1 (refused) over 0.
int worse(int a, int b) { return a < b ? a : b; }

}  // namespace

int OPRkey(int slot, int index, int32_t document, int add) {
  if (slot < 0 || slot >= kSlots || index < 0 || index >= kMaxIndexes) return -2;
  const bool banner = WskSygnMod != 1;
  if (banner)
    EKRpri(23, 0, add ? MZ("dopisywanie wartości do indeksu ") : MZ("skreślanie wartości z indeksu "), EmrniZ, 0);
  const char* symbol = OPIind.e[index].symbol;
  static const uint8_t noData[4] = {};
  int rc = add ? ADDKEY(id[slot][1], symbol, KLUCZ, document, noData) : DELKEY(id[slot][1], symbol, KLUCZ, document);
  if (banner) CLREKRi(23);
  if (rc == ST_OK || rc == ST_PAIREXISTS || rc == ST_NOKEY) return 0;
  if (rc == ST_KEYEXISTS) return -1;
  if (rc == ST_OSERR) {
    // The key did not reach the index: reported, and a failure.
    BLAwewy();
    return -2;
  }
  if (rc == ST_NOINDEX) {
    // The description names an index the index file no longer holds (a
    // deletion of the index in NUX ended before the description was
    // written): nothing can be added there, nor is anything there to take
    // out.  Said once per document and index, naming the index and what
    // mends it; an added key counts as not written (the change log marks
    // the document) and the work goes on.
    static int32_t saidDocument = -1;
    static int saidIndex = -1;
    static int saidSlot = -1;
    if (saidDocument != document || saidIndex != index || saidSlot != slot) {
      saidDocument = document;
      saidIndex = index;
      saidSlot = slot;
      const IndexEntry& e = OPIind.e[index];
      const size_t n = e.nameLen < sizeof e.name ? e.nameLen : sizeof e.name;
      BLANnaz(kMsgNoIndexTree, std::string(e.name, n));
    }
    return add ? -2 : 0;
  }
  FATAL(rc, 7);
}

KeyCoding KLjak(const IndexEntry* e) {
  KeyCoding c;
  if (e == nullptr) return c;
  // The flag byte steers the coder: words, brackets and semicolons by its
  // bits in the options word, punctuation by its own bit.
  c.options = (e->flags & 0x7F) * 256 + 1;
  c.punct = (e->flags & kIdxPunct) ? 1 : 0;
  c.keyLen = e->keyLen;
  c.rightAlign = (e->flags & kIdxRightAlign) != 0;
  return c;
}

KeyCoding KLjak(int index) { return KLjak(index >= 0 && index < kMaxIndexes ? &OPIind.e[index] : nullptr); }

int KLkod(int index, const uint8_t* text, int* start, int n, uint8_t* out, int max) {
  if (index < 0 || index >= kMaxIndexes) {
    *start = 0;
    std::memset(out, 0, static_cast<size_t>(max));
    return 0;
  }
  const KeyCoding c = KLjak(index);
  return KODt0(text, start, n, out, max, c.options, c.punct);
}

int KLwar(const KeyCoding& c, const uint8_t* text, int n, uint8_t* out, int room, bool align) {
  std::memset(out, 0, static_cast<size_t>(room));
  if (n <= 0) return 0;
  int start = 0;
  int len = 0;
  do {
    len = KODt0(text, &start, n - start, out, room, c.options, c.punct);
  } while (len == 0 && start > 0 && start < n);
  if (align && len > 0 && c.rightAlign && c.keyLen > 0 && c.keyLen <= room) KODadjL(out, len, c.keyLen);
  return len;
}

int KLwar(int index, const uint8_t* text, int n, uint8_t* out, int room, bool align) {
  return KLwar(KLjak(index), text, n, out, room, align);
}

int KLsyg(const KeyCoding& c, const uint8_t* text, uint8_t* key32) {
  int n = 0;
  while (text[n] != kTextEnd && text[n] != 0xFB) ++n;
  if (n >= 3 && text[n - 3] == '(' && text[n - 1] == ')' &&
      (text[n - 2] == 'P' || text[n - 2] == 'R' || text[n - 2] == 'W' || text[n - 2] == ' '))
    n -= 3;
  if (KLwar(c, text, n, key32, kLoanIdLen, true) > 0) return 0;
  std::memset(key32, 0, kLoanIdLen);
  return -1;
}

int KLkeys(int index, const uint8_t* text, KeySink sink, void* ctx) {
  if (index < 0 || index >= kMaxIndexes) return 0;
  int n = 0;
  while (text[n] != kTextEnd) ++n;
  int result = 0;
  int start = 0;
  do {
    int len = KLkod(index, text, &start, n - start, KLUCZ, kKeyRoom);
    if (len != 0) {
      KODadj(KLUCZ, len, index);
      result = worse(result, sink(index, ctx));
    }
  } while (start != 0);
  return result;
}

int KLba2(int index, const uint8_t* text, int add) {
  return KLkeys(
      index, text, [](int k, void* a) { return OPRkey(0, k, nrdok, *static_cast<int*>(a)); }, &add);
}

int KLba3(int entry, int k) {
  if (entry < 0 || entry >= OPIdok1.h.count) return -1;
  const int32_t field = OPIdok1.e[entry].element;
  const StructureElement* fe = elementOf(field);
  if (fe == nullptr) return -1;

  // The subfields of this occurrence: the entries after the field's.
  int last = entry + 1;
  while (last < OPIdok1.h.count && isSubfield(OPIdok1.e[last].element)) ++last;

  // Separator of repeated occurrences of the first position.
  int defined = 0;
  for (int32_t e = field + 1; e < OPIstr.count && isSubfield(e); ++e)
    if (posOf(e) > 0 && keyOf(e) == k) ++defined;
  const bool marked = (OPIind.e[fe->index].flags & kIdxSeparator) && defined <= 1;

  int32_t len = 0;
  bool higherKey = false;
  bool cut = false;
  int firstPos = 0;
  auto append = [&](const uint8_t* s, int32_t n) {
    for (int32_t i = 0; i < n && !cut; ++i) {
      if (len >= kCompositeRoom) {
        cut = true;
        break;
      }
      robind[len++] = s[i];
    }
  };
  for (int p = 1; p <= 15 && !cut; ++p) {
    bool higherPos = false;
    bool seen = false;
    for (int i = entry + 1; i < last && !cut; ++i) {
      const int32_t el = OPIdok1.e[i].element;
      const int pos = posOf(el);
      if (pos == 0) continue;
      const int key = keyOf(el);
      if (key > k) higherKey = true;
      if (key != k) continue;
      if (pos > p) higherPos = true;
      if (pos != p) continue;
      const uint8_t* text = nullptr;
      int32_t n = 0;
      if (!entryText(i, &text, &n)) continue;
      if (firstPos == 0 || firstPos == p) {
        if (seen) {
          static const uint8_t sepMarked[] = {0xBA, '|', '|'};
          static const uint8_t sepPlain[] = {'|'};
          if (marked) append(sepMarked, 3);
          else append(sepPlain, 1);
        }
        firstPos = p;
      }
      seen = true;
      append(text, n);
      static const uint8_t blank[] = {' '};
      append(blank, 1);
    }
    if (!higherPos) break;
  }
  if (len == 0) return higherKey ? 0 : -1;
  if (robind[len - 1] == ' ') robind[len - 1] = kTextEnd;
  else robind[len++] = kTextEnd;
  return len;
}

int KLfieldKeys(int entry, KeySink sink, void* ctx) {
  if (entry < 0 || entry >= OPIdok1.h.count) return 0;
  const StructureElement* fe = elementOf(OPIdok1.e[entry].element);
  if (fe == nullptr) return 0;
  int result = 0;
  for (int k = 0; k < 16; ++k) {
    int r = KLba3(entry, k);
    if (r == -1) break;
    if (r > 0) result = worse(result, KLkeys(fe->index, robind, sink, ctx));
  }
  return result;
}

int KLba1(int add, int entry) {
  return KLfieldKeys(
      entry, [](int k, void* a) { return OPRkey(0, k, nrdok, *static_cast<int*>(a)); }, &add);
}

int KLbaz(int add, int which, int entry) {
  // A write open not made is no key the index refused.
  if (!reopenInd(0, 'w')) return -2;
  int result = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const StructureElement* s = elementOf(OPIdok1.e[i].element);
    if (s == nullptr) continue;
    const int d = s->index;
    if (d == 0 || d >= kMaxIndexes) continue;
    if (which >= 0 && d != which) continue;
    if (which >= 0 && entry != -1 && i != entry) continue;
    if (which == -2 && !(OPIind.e[d].flags & kIdxOutdated)) continue;
    if (OPIind.e[d].flags & kIdxComposite) {
      result = worse(result, KLba1(add, i));
    } else {
      const uint8_t* text = nullptr;
      int32_t n = 0;
      if (entryText(i, &text, &n)) result = worse(result, KLba2(d, text, add));
    }
  }
  if (endKeyWrites(0) != 0) result = -2;
  if (result == 0) return 0;
  // The document's keys are incomplete: the change log marks it.
  LOGlog(0, 'B');
  if (result == -1 && !(BLwe == 2 && BLwe2 == 0)) {
    BLAN(170);
    BLAN(605);
  }
  return result == -2 ? -2 : -1;
}

int KLUhie(int slot, int32_t document, int32_t superior, int add) {
  if (slot < 0 || slot >= kSlots) return -1;
  if (!reopenInd(slot, 'w')) return -1;
  uint8_t key[4];
  put32(key, superior);
  static const uint8_t noData[4] = {};
  int rc = add ? ADDKEY(id[slot][1], "00", key, document, noData) : DELKEY(id[slot][1], "00", key, document);
  if (rc == ST_OK || rc == ST_PAIREXISTS || rc == ST_NOKEY) return endKeyWrites(slot);
  const int err = errno;
  reopenInd(slot, 'r');
  errno = err;
  if (rc == ST_OSERR) {
    BLAwewy();
    return -1;
  }
  FATAL(rc, 6);
}

int KLUkry() {
  if (Sema(0) != 0) return -1;
  if (!reopenInd(0, 'w')) {
    Sema(1);
    return -1;
  }
  int result = 1;
  // The index is the one the search walked for this row.
  const int k = KRYind(0);
  uint8_t probe[1];
  int32_t len = 0;
  const int rc = k >= 0 ? GETREC(id[0][0], nrdok, probe, &len) : ST_OK;
  if (rc == ST_NORECORD || rc == ST_BADNUMBER) {
    SZUadj(k, 0);
    uint8_t key[kKeyRoom];
    std::memcpy(key, KRYval(0), sizeof key);
    if (DELKEY(id[0][1], OPIind.e[k].symbol, key, nrdok) == ST_OK) result = 0;
  }
  if (endKeyWrites(0) != 0) result = 1;
  Sema(1);
  return result;
}

int INDhie0(int slot) {
  if (slot < 0 || slot >= kSlots) return -1;
  int rc = CREATXa(id[slot][1], "00", 1, "l ", 'D', 0);
  if (rc != ST_OK && rc != ST_FEWFREE) {
    BLAN(390);
    return -1;
  }
  IndexEntry& h = OPIind.e[0];
  h = IndexEntry{};
  h.nameLen = 6;
  std::memset(h.name, ' ', sizeof h.name);
  std::memcpy(h.name, "hier.0", 6);
  h.symbol[0] = '0';
  h.symbol[1] = '0';
  h.keyLen = 1;
  h.flags = 0;
  h.order = 0;
  if (OPIind.count < 1) OPIind.count = 1;
  return 0;
}

int DAJods(int slot, const char* symbol, void* key, int32_t* reference, char mode) {
  if (slot < 0 || slot >= kSlots) return -1;
  int rc = GETKEY(id[slot][1], symbol, key, reference, mode, nullptr, 0, nullptr);
  if (rc == ST_OK) return 0;
  // An index the description names but the index file does not hold (its
  // deletion in NUX cut short) holds no key either.
  if (rc == ST_NOKEY || rc == ST_EMPTYINDEX || rc == ST_NOINDEX) return -1;
  FATAL(rc, 8);
}

int DAJods1(int slot, const char* symbol, void* key) {
  if (slot < 0 || slot >= kSlots) return ST_NOTOPEN;
  int32_t ref = 0;
  return GETKEY(id[slot][1], symbol, key, &ref, 'E', nullptr, 0, nullptr);
}

int DAJhie(int slot, int32_t* superior, int32_t* reference, char mode) {
  if (slot < 0 || slot >= kSlots) return -1;
  uint8_t key[4];
  put32(key, *superior);
  int rc = GETKEY(id[slot][1], "00", key, reference, mode, nullptr, 0, nullptr);
  if (rc == ST_OK) {
    *superior = get32(key);
    return 0;
  }
  if (rc == ST_NOKEY || rc == ST_EMPTYINDEX) return -1;
  FATAL(rc, 9);
}
