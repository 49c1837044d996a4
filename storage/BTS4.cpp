// Key order and the search for a (key, reference) pair: comparing keys of
// each type, scanning a page, choosing where in the cache a search starts
// and descending the tree.

#include "storage/btree.h"
#include "storage/lebytes.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

int signedOrder(uint8_t x, uint8_t y) { return static_cast<int8_t>(x) < static_cast<int8_t>(y) ? -1 : 1; }

}  // namespace

// Type A: bytes compared as signed 8-bit values, so 0x80-0xFF order before
// 0x00-0x7F.  Equal stretches are passed over eight bytes at a time (keys
// of an index often share long beginnings).
int PORKLA(const uint8_t* k1, const uint8_t* k2, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, k1 + i, 8);
    std::memcpy(&b, k2 + i, 8);
    if (a != b) {
      // The first byte that differs: the lowest one of the words as read
      // on a little-endian machine, else the byte loop below finds it.
      if constexpr (std::endian::native == std::endian::little) {
        const int at = std::countr_zero(a ^ b) / 8;
        return signedOrder(k1[i + at], k2[i + at]);
      }
      break;
    }
  }
  for (; i < n; ++i)
    if (k1[i] != k2[i]) return signedOrder(k1[i], k2[i]);
  return 0;
}

// Types B and L: signed 32-bit words.
int PORKLB(const uint8_t* k1, const uint8_t* k2, int32_t n) {
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    int32_t a = le_i32(k1 + i);
    int32_t b = le_i32(k2 + i);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// Type U: unsigned 32-bit words.
int PORKLU(const uint8_t* k1, const uint8_t* k2, int32_t n) {
  for (int32_t i = 0; i + 4 <= n; i += 4) {
    uint32_t a = static_cast<uint32_t>(le_i32(k1 + i));
    uint32_t b = static_cast<uint32_t>(le_i32(k2 + i));
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int btCompare(const IndexDescriptor& d, const uint8_t* k1, int32_t r1, const uint8_t* k2, int32_t r2,
              int* order) {
  int c;
  switch (d.keyType) {
    case 'A': c = PORKLA(k1, k2, d.keyBytes); break;
    case 'B': c = PORKLB(k1, k2, d.keyBytes); break;
    case 'L': c = PORKLL(k1, k2, d.keyBytes); break;
    case 'U': c = PORKLU(k1, k2, d.keyBytes); break;
    default: return -1;
  }
  if (c == 0 && r1 != r2) c = r1 < r2 ? -1 : 1;
  *order = c;
  return 0;
}

int PORKL(int desc, const void* key1, const void* key2, int32_t ref1, int32_t ref2) {
  if (desc < 0 || desc >= kIndexes) return -1;
  int c;
  if (btCompare(metbpo[desc], static_cast<const uint8_t*>(key1), ref1, static_cast<const uint8_t*>(key2), ref2,
                &c) != 0)
    return -1;
  return c < 0 ? 1 : (c > 0 ? 2 : 0);
}

int MOVKL(const void* src, void* dst, int32_t length) {
  if (length > 0) std::memmove(dst, src, static_cast<size_t>(length));
  return 0;
}

int SZUZAP(const IndexDescriptor& d, const uint8_t* page, const uint8_t* key, int32_t ref, int32_t* pos) {
  if (!pgHasSymbol(page, d.symbol)) return -1;
  PageShape s = shapeOf(d);
  int32_t n = pgCount(page);
  if (!btCountOk(s, n)) return -1;
  // The entries are in order: the first entry at or after the pair is found
  // by halving.
  int32_t lo = 0, hi = n;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int c;
    if (btCompare(d, pgKey(page, s, mid), pgRef(page, s, mid), key, ref, &c) != 0) return ST_CMPSCAN;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  *pos = lo;
  if (lo < n) {
    int c;
    if (btCompare(d, pgKey(page, s, lo), pgRef(page, s, lo), key, ref, &c) != 0) return ST_CMPSCAN;
    if (c == 0) return 0;
  }
  return 1;
}

int PORBUF(const IndexDescriptor& d, int b, int c, int* chosen) {
  PageShape s = shapeOf(d);
  const uint8_t* pb = bufBT[b].page;
  const uint8_t* pc = bufBT[c].page;
  const int32_t bBlock = bufBT[b].block, cBlock = bufBT[c].block;
  const int32_t bParent = pgParent(pb), cParent = pgParent(pc);
  const int32_t bFirstLeft = pgLeft(pb, s, 0), cFirstLeft = pgLeft(pc, s, 0);
  *chosen = c;
  // One page above the other on the same way down.
  if (b == c || bBlock == cParent || bFirstLeft == cBlock || (cParent != 0 && bFirstLeft == cParent))
    return ST_OK;
  if (cBlock == bParent || cFirstLeft == bBlock || (bParent != 0 && cFirstLeft == bParent)) {
    *chosen = b;
    return ST_OK;
  }
  // Otherwise their first entries decide.
  int order;
  if (btCompare(d, pgKey(pb, s, 0), pgRef(pb, s, 0), pgKey(pc, s, 0), pgRef(pc, s, 0), &order) != 0)
    return ST_CMPCACHE;
  if (order <= 0) return ST_OK;
  const int32_t cn = pgCount(pc);
  const int32_t cLastRight = pgLeft(pc, s, cn);
  if (cLastRight == bBlock || (bParent != 0 && cLastRight == bParent)) {
    *chosen = b;
    return ST_OK;
  }
  if (cn > 0) {
    if (btCompare(d, pgKey(pb, s, 0), pgRef(pb, s, 0), pgKey(pc, s, cn - 1), pgRef(pc, s, cn - 1), &order) != 0)
      return ST_CMPCACHE;
    if (order < 0) *chosen = b;
  }
  return ST_OK;
}

namespace {

// Per descriptor: the pages of the last search's way down, from the root.
// The next search starts in the lowest of them that still holds the pair
// or within whose entries the pair lies (its place is in that page's
// subtree), so that successive operations on neighbouring keys, and steps
// through an index, start in the leaf they left or just above it.
constexpr int kPathDepth = 16;
struct SearchPath {
  int16_t owner;
  int32_t root;  // the root the way started from
  int32_t length;
  int32_t blocks[kPathDepth];
};
SearchPath g_path[kIndexes];

SearchPath* pathOf(const IndexDescriptor& d) {
  std::ptrdiff_t di = &d - metbpo;
  if (di < 0 || di >= kIndexes) return nullptr;
  SearchPath* sp = &g_path[di];
  if (sp->owner != d.handle || sp->root != d.root) {
    sp->owner = d.handle;
    sp->root = d.root;
    sp->length = 0;
  }
  return sp;
}

void extend(SearchPath* sp, int32_t block) {
  if (sp == nullptr) return;
  if (sp->length < kPathDepth) sp->blocks[sp->length++] = block;
  else sp->length = 0;  // deeper than any sound tree: no start is kept
}

}  // namespace

int DAJZAP(const IndexDescriptor& d, const uint8_t* key, int32_t ref, int* bufno, int32_t* pos) {
  if (d.keys == 0 || d.root == 0) return -1;
  int idx = SZUFD(d.handle);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);
  SearchPath* sp = pathOf(d);

  // The lowest page of the last way down that holds the pair, or within
  // whose entries the pair lies; the root (the start otherwise) is not
  // looked at twice.  The way goes on from there with the child at the
  // pair's place.
  int b = -1;
  int32_t child = 0;
  if (sp != nullptr) {
    for (int32_t j = sp->length - 1; j >= 1 && b < 0; --j) {
      int c = btCachedPage(d.handle, sp->blocks[j]);
      if (c < 0) continue;
      int32_t p;
      int r = SZUZAP(d, bufBT[c].page, key, ref, &p);
      if (r == -1) continue;
      if (r == ST_CMPSCAN) return r;
      if (r == 0 || (p > 0 && p < pgCount(bufBT[c].page))) {
        sp->length = j + 1;
        if (r == 0) {
          *bufno = c;
          *pos = p;
          return 0;
        }
        child = pgLeft(bufBT[c].page, s, p);
        if (child == 0) {
          *bufno = c;
          *pos = p;
          return 1;
        }
        b = c;
      }
    }
  }
  if (b >= 0) {
    int rc = CZYTBL(idx, child, &b);
    if (rc != ST_OK) return rc;
    extend(sp, child);
  } else {
    int rc = CZYTBL(idx, d.root, &b);
    if (rc != ST_OK) return rc;
    if (sp != nullptr) {
      sp->length = 0;
      extend(sp, d.root);
    }
  }
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    int32_t p;
    int r = SZUZAP(d, bufBT[b].page, key, ref, &p);
    if (r == -1) return ST_FOREIGNPAGE;
    if (r == ST_CMPSCAN) return r;
    if (r == 0) {
      *bufno = b;
      *pos = p;
      return 0;
    }
    child = pgLeft(bufBT[b].page, s, p);
    if (child == 0) {
      *bufno = b;
      *pos = p;
      return 1;
    }
    int rc = CZYTBL(idx, child, &b);
    if (rc != ST_OK) return rc;
    extend(sp, child);
  }
  return ST_FOREIGNPAGE;
}
