// Key order and the search for a (key, reference) pair: comparing keys of
// each type, scanning a page, choosing where in the cache a search starts
// and descending the tree.

#include "storage/btree.h"
#include "storage/lebytes.h"

#include <cstring>

// Type A: bytes compared as signed 8-bit values, so 0x80-0xFF order before
// 0x00-0x7F.
int PORKLA(const uint8_t* k1, const uint8_t* k2, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (k1[i] != k2[i]) {
      int a = static_cast<int8_t>(k1[i]);
      int b = static_cast<int8_t>(k2[i]);
      return a < b ? -1 : 1;
    }
  }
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

int PORKLL(const uint8_t* k1, const uint8_t* k2, int32_t n) { return PORKLB(k1, k2, n); }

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
    case 'B':
    case 'L': c = PORKLB(k1, k2, d.keyBytes); break;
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

namespace {

// The lower in the tree of two cached pages whose scan positions both lie
// strictly inside them (PORBUF): b was just scanned, c is chosen so far.
int PORBUF(const IndexDescriptor& d, int b, int c, int* chosen) {
  if (b == c) {
    *chosen = c;
    return ST_OK;
  }
  PageShape s = shapeOf(d);
  const uint8_t* pb = bufBT[b].page;
  const uint8_t* pc = bufBT[c].page;
  int32_t blkB = bufBT[b].block, blkC = bufBT[c].block;
  int32_t parB = pgParent(pb), parC = pgParent(pc);
  int32_t firstB = pgLeft(pb, s, 0), firstC = pgLeft(pc, s, 0);
  // b above c: b is c's parent, or its first child is c or c's parent.
  if ((parC != 0 && parC == blkB) || (firstB != 0 && (firstB == blkC || firstB == parC))) {
    *chosen = c;
    return ST_OK;
  }
  // c above b.
  if ((parB != 0 && parB == blkC) || (firstC != 0 && (firstC == blkB || firstC == parB))) {
    *chosen = b;
    return ST_OK;
  }
  int order;
  if (btCompare(d, pgKey(pb, s, 0), pgRef(pb, s, 0), pgKey(pc, s, 0), pgRef(pc, s, 0), &order) != 0)
    return ST_CMPCACHE;
  if (order <= 0) {
    *chosen = c;
    return ST_OK;
  }
  int32_t nc = pgCount(pc);
  int32_t lastC = pgLeft(pc, s, nc);
  if (lastC != 0 && (lastC == blkB || lastC == parB)) {
    *chosen = b;
    return ST_OK;
  }
  if (btCompare(d, pgKey(pb, s, 0), pgRef(pb, s, 0), pgKey(pc, s, nc - 1), pgRef(pc, s, nc - 1), &order) != 0)
    return ST_CMPCACHE;
  *chosen = order < 0 ? b : c;
  return ST_OK;
}

}  // namespace

int DAJZAP(const IndexDescriptor& d, const uint8_t* key, int32_t ref, int* bufno, int32_t* pos) {
  if (d.keys == 0 || d.root == 0) return -1;
  int idx = SZUFD(d.handle);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);

  // A cached page of this index that holds the pair, or within whose
  // entries the pair lies; the lowest such page is the best start.
  int start = -1;
  for (int i = 0; i < kPageBuffers; ++i) {
    const PageBuffer& b = bufBT[i];
    if (b.state == PB_FREE || b.owner != d.handle || !pgHasSymbol(b.page, d.symbol)) continue;
    int32_t p;
    int r = SZUZAP(d, b.page, key, ref, &p);
    if (r == -1) continue;
    if (r == ST_CMPSCAN) return r;
    if (r == 0) {
      *bufno = i;
      *pos = p;
      return 0;
    }
    if (p > 0 && p < pgCount(b.page)) {
      if (start < 0) {
        start = i;
      } else {
        int rc = PORBUF(d, i, start, &start);
        if (rc != ST_OK) return rc;
      }
    }
  }

  int b = start;
  if (b < 0) {
    int rc = CZYTBL(idx, d.root, &b);
    if (rc != ST_OK) return rc;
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
    int32_t child = pgLeft(bufBT[b].page, s, p);
    if (child == 0) {
      *bufno = b;
      *pos = p;
      return 1;
    }
    int rc = CZYTBL(idx, child, &b);
    if (rc != ST_OK) return rc;
  }
  return ST_FOREIGNPAGE;
}
