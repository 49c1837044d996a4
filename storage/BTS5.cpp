// Walking the tree: the first and last entry of a subtree, and the entry
// after or before a given one.
//
// Ascending appends leave an empty leaf at the right edge of a tree until
// the right edge is refilled; the walks step over such a leaf: the first
// entry of a subtree whose leftmost leaf is empty is the entry above that
// leaf, and likewise for the last entry.

#include "storage/btree.h"

#include <cstring>

namespace {

// Reads a page of index d and checks it: 0, or a code.
int readPage(const IndexDescriptor& d, int idx, int32_t block, int* b) {
  int rc = CZYTBL(idx, block, b);
  if (rc != ST_OK) return rc;
  const uint8_t* p = bufBT[*b].page;
  if (!pgHasSymbol(p, d.symbol)) return ST_FOREIGNPAGE;
  if (!btCountOk(shapeOf(d), pgCount(p))) return ST_OVERFULL;
  return ST_OK;
}

// Descends from block along the first (first = true) or last children.
// 0 with the position, -1 deeper than the limit, -2 the subtree has no
// entry, or a code.
int descend(const IndexDescriptor& d, int32_t block, bool first, int* bufno, int32_t* pos) {
  int idx = SZUFD(d.handle);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);
  int32_t above = 0;  // the page we came from
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    int b;
    int rc = readPage(d, idx, block, &b);
    if (rc != ST_OK) return rc;
    const uint8_t* p = bufBT[b].page;
    int32_t n = pgCount(p);
    if (n == 0) {
      int32_t child = pgLeft(p, s, 0);
      if (child == 0) {
        // An empty leaf: the entry above it stands first (last) in the
        // subtree.
        if (above == 0) return -2;
        rc = readPage(d, idx, above, &b);
        if (rc != ST_OK) return rc;
        int32_t na = pgCount(bufBT[b].page);
        if (na == 0) return -2;
        *bufno = b;
        *pos = first ? 0 : na - 1;
        return 0;
      }
      above = 0;
      block = child;
      continue;
    }
    int32_t child = first ? pgLeft(p, s, 0) : pgLeft(p, s, n);
    if (child == 0) {
      *bufno = b;
      *pos = first ? 0 : n - 1;
      return 0;
    }
    above = block;
    block = child;
  }
  return -1;
}

}  // namespace

int DAJA(const IndexDescriptor& d, int32_t block, int* bufno, int32_t* pos) {
  return descend(d, block, true, bufno, pos);
}

int DAJZ(const IndexDescriptor& d, int32_t block, int* bufno, int32_t* pos) {
  return descend(d, block, false, bufno, pos);
}

int btClimb(const IndexDescriptor& d, int bufno, const uint8_t* key, int32_t ref, bool forward, int* outBuf,
            int32_t* outPos) {
  int idx = SZUFD(d.handle);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);
  // The current pair, kept apart from the pages that are read meanwhile.
  uint8_t cur[kMaxKey];
  int32_t curRef = ref;
  std::memcpy(cur, key, static_cast<size_t>(s.kb));
  int b = bufno;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    int32_t parent = pgParent(bufBT[b].page);
    if (parent == 0) return -1;
    int pb;
    int rc = readPage(d, idx, parent, &pb);
    if (rc != ST_OK) return rc;
    const uint8_t* p = bufBT[pb].page;
    int32_t pos;
    int r = SZUZAP(d, p, cur, curRef, &pos);
    if (r == -1) return ST_FOREIGNPAGE;
    if (r == ST_CMPSCAN) return r;
    if (r == 0) return forward ? ST_STEPNEXT : ST_STEPPREV;
    int32_t n = pgCount(p);
    if (forward && pos < n) {
      *outBuf = pb;
      *outPos = pos;
      return 0;
    }
    if (!forward && pos > 0) {
      *outBuf = pb;
      *outPos = pos - 1;
      return 0;
    }
    if (n == 0) return -1;
    // The parent's last (first) entry becomes the current entry.
    int32_t at = forward ? n - 1 : 0;
    std::memcpy(cur, pgKey(p, s, at), static_cast<size_t>(s.kb));
    curRef = pgRef(p, s, at);
    b = pb;
  }
  return -1;
}

int DAJN(const IndexDescriptor& d, int bufno, int32_t pos, int* outBuf, int32_t* outPos) {
  PageShape s = shapeOf(d);
  int32_t right = pgRight(bufBT[bufno].page, s, pos);
  if (right != 0) {
    int rc;
    {
      PinnedPage here(bufno);
      rc = DAJA(d, right, outBuf, outPos);
    }
    if (rc == -1) return ST_FOREIGNPAGE;  // deeper than any sound tree
    if (rc != -2) return rc;
    // The right subtree is an empty leaf: go on as from a leaf.
  }
  const uint8_t* p = bufBT[bufno].page;
  int32_t n = pgCount(p);
  if (pos + 1 < n) {
    *outBuf = bufno;
    *outPos = pos + 1;
    return 0;
  }
  return btClimb(d, bufno, pgKey(p, s, n - 1), pgRef(p, s, n - 1), true, outBuf, outPos);
}

int DAJP(const IndexDescriptor& d, int bufno, int32_t pos, int* outBuf, int32_t* outPos) {
  PageShape s = shapeOf(d);
  int32_t left = pgLeft(bufBT[bufno].page, s, pos);
  if (left != 0) {
    int rc;
    {
      PinnedPage here(bufno);
      rc = DAJZ(d, left, outBuf, outPos);
    }
    if (rc == -1) return ST_FOREIGNPAGE;
    if (rc != -2) return rc;
  }
  const uint8_t* p = bufBT[bufno].page;
  if (pos > 0) {
    *outBuf = bufno;
    *outPos = pos - 1;
    return 0;
  }
  return btClimb(d, bufno, pgKey(p, s, 0), pgRef(p, s, 0), false, outBuf, outPos);
}
