// Deleting keys: an inner entry is replaced by the next one in order, the
// entry is removed from its leaf, and a page left with fewer than m entries
// borrows from a sibling or joins it, on upwards; an emptied root gives way
// to its only child.  Replacing the data of an entry.

#include "storage/btree.h"

#include <cerrno>
#include <initializer_list>
#include <cstring>

namespace {

bool passesOn(int rc) { return rc == ST_OSERR || rc == ST_DISKFULL || rc >= 768; }

// Removes entry pos with its right child from the page (USUB).
int USUB(const IndexDescriptor& d, int b, int32_t pos) {
  PageShape s = shapeOf(d);
  uint8_t* page = bufBT[b].page;
  int32_t n = pgCount(page);
  if (pos < 0 || pos >= n) return ST_DELPOS;
  pgMoveEntries(page, pos, page, pos + 1, n - 1 - pos, s);
  pgZeroEntries(page, n - 1, 1, s);
  pgSetCount(page, n - 1);
  btTouch(b);
  return ST_OK;
}

// The root left without entries gives way to its only child (USUWIE).
int USUWIE(IndexDescriptor& d, int idx, int b) {
  PageShape s = shapeOf(d);
  const int32_t self = bufBT[b].block;
  const int32_t child = pgLeft(bufBT[b].page, s, 0);
  if (child != 0) {
    int cb;
    int rc;
    {
      PinnedPage root(b);
      rc = CZYTBL(idx, child, &cb);
    }
    if (rc != ST_OK) return rc;
    pgSetParent(bufBT[cb].page, 0);
    btTouch(cb);
  }
  d.root = child;
  int rc = btFreePage(d.handle, self);
  if (rc != ST_OK) return passesOn(rc) ? rc : ST_ROOTDEL;
  return ST_OK;
}

// The place of the pair (key, ref): 0 with its buffer and position, 526
// when absent, or a code.
int findEntry(const IndexDescriptor& d, const void* key, int32_t ref, int* b, int32_t* pos) {
  int rc = DAJZAP(d, static_cast<const uint8_t*>(key), ref, b, pos);
  if (rc == 1 || rc == -1) return ST_NOKEY;
  if (rc != 0) return rc;
  return ST_OK;
}

// Reads a page and pins it in pin: its buffer.
int readPinned(int idx, int32_t block, int* b, PinnedPage& pin) {
  int rc = CZYTBL(idx, block, b);
  if (rc != ST_OK) return rc;
  pin.pin(*b);
  return ST_OK;
}

}  // namespace

int btRebalance(IndexDescriptor& d, int bufno) {
  int idx = SZUFD(d.handle);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);
  const int32_t m = s.m;
  int b = bufno;
  for (int level = 0; level < kMaxDepth; ++level) {
    uint8_t* T = bufBT[b].page;
    const int32_t n = pgCount(T);
    const int32_t parent = pgParent(T);
    if (n >= m || (parent == 0 && n >= 1)) return ST_OK;
    if (parent == 0) return USUWIE(d, idx, b);

    // The page, its parent and a sibling, all three pinned.
    const int32_t self = bufBT[b].block;
    PinnedPage tPin(b), pPin, sPin;
    int pb, sb;
    int rc = readPinned(idx, parent, &pb, pPin);
    if (rc != ST_OK) return rc;
    uint8_t* P = bufBT[pb].page;
    const int32_t nP = pgCount(P);
    int32_t c = -1;
    if (btCountOk(s, nP)) {
      for (int32_t i = 0; i <= nP; ++i)
        if (pgLeft(P, s, i) == self) {
          c = i;
          break;
        }
    }
    if (c < 0 || nP < 1) return ST_DELFAIL;
    const bool leftSibling = c == nP;
    const int32_t sepPos = leftSibling ? nP - 1 : c;
    const int32_t sibling = leftSibling ? pgLeft(P, s, nP - 1) : pgLeft(P, s, c + 1);
    rc = readPinned(idx, sibling, &sb, sPin);
    if (rc != ST_OK) return rc;
    uint8_t* S = bufBT[sb].page;
    const int32_t nS = pgCount(S);
    if (!btCountOk(s, nS) || !pgHasSymbol(S, d.symbol)) return ST_DELFAIL;

    CarriedEntry e;
    if (nS > m) {
      // Borrow: the separator comes down into the page, the sibling's
      // nearest entry goes up, the subtree between them changes sides.
      pgGetEntry(P, s, sepPos, e);
      if (leftSibling) {
        e.right = pgLeft(T, s, 0);
        pgMoveEntries(T, 1, T, 0, n, s);
        pgPutEntry(T, s, 0, e);
        pgSetLeft(T, s, 0, pgLeft(S, s, nS));
        pgCopyEntry(P, sepPos, S, nS - 1, s);
        pgZeroEntries(S, nS - 1, 1, s);
      } else {
        e.right = pgLeft(S, s, 0);
        pgPutEntry(T, s, n, e);
        pgCopyEntry(P, sepPos, S, 0, s);
        pgSetLeft(S, s, 0, pgRight(S, s, 0));
        pgMoveEntries(S, 0, S, 1, nS - 1, s);
        pgZeroEntries(S, nS - 1, 1, s);
      }
      pgSetCount(S, nS - 1);
      pgSetCount(T, n + 1);
      for (PinnedPage* pin : {&sPin, &pPin, &tPin}) {
        pin->changed();
        pin->release();
      }
      return WPINR(d, b);
    }

    // Join: the separator and the right page's entries go to the left page.
    const int lb = leftSibling ? sb : b;
    const int rb = leftSibling ? b : sb;
    PinnedPage& lPin = leftSibling ? sPin : tPin;
    PinnedPage& rPin = leftSibling ? tPin : sPin;
    uint8_t* Lp = bufBT[lb].page;
    const uint8_t* Rp = bufBT[rb].page;
    const int32_t nL = pgCount(Lp), nR = pgCount(Rp);
    if (nL + 1 + nR > 2 * m) return ST_OVERFULL;
    pgGetEntry(P, s, sepPos, e);
    e.right = pgLeft(Rp, s, 0);
    pgPutEntry(Lp, s, nL, e);
    pgMoveEntries(Lp, nL + 1, Rp, 0, nR, s);
    pgSetCount(Lp, nL + 1 + nR);
    lPin.changed();
    lPin.release();
    pPin.changed();
    const int32_t rBlock = bufBT[rb].block;
    rc = btFreePage(d.handle, rBlock);  // empties its buffer
    // Given back now: a freed page stays free, and its buffer may serve
    // another page before this pass ends.
    rPin.release();
    if (rc != ST_OK) return passesOn(rc) ? rc : ST_DELFAIL;
    rc = WPINR(d, lb);
    pPin.release();
    if (rc != ST_OK) return rc;
    // The separator leaves the parent, with the right page as its right
    // child; then the parent is looked at.
    rc = USUB(d, pb, sepPos);
    if (rc != ST_OK) return rc;
    b = pb;
  }
  return ST_OVERFULL;
}

int DELKEY(int32_t handle, const char* symbol, const void* key, int32_t ref) {
  int idx, di;
  int rc = btKeyIndexOf(handle, symbol, &idx, &di);
  if (rc != ST_OK) return rc;
  IndexDescriptor& d = metbpo[di];
  btForgetAppend(di);
  PageShape s = shapeOf(d);
  int b;
  int32_t pos;
  rc = findEntry(d, key, ref, &b, &pos);
  if (rc != ST_OK) return rc;

  if (pgRight(bufBT[b].page, s, pos) != 0) {
    // An inner entry: the next entry in order takes its place and is
    // deleted from its leaf instead.  Where the right subtree is an empty
    // leaf (after ascending appends), the entry before it is taken.
    PinnedPage inner(b);
    int lb;
    int32_t lp;
    int r = DAJA(d, pgRight(bufBT[b].page, s, pos), &lb, &lp);
    if (r == -2) r = DAJZ(d, pgLeft(bufBT[b].page, s, pos), &lb, &lp);
    if (r != ST_OK) return r < 0 ? ST_DELFAIL : r;
    pgCopyEntry(bufBT[b].page, pos, bufBT[lb].page, lp, s);
    inner.changed();
    inner.release();
    b = lb;
    pos = lp;
  }
  rc = USUB(d, b, pos);
  if (rc != ST_OK) return rc;
  rc = btRebalance(d, b);
  if (rc != ST_OK) return rc;
  --d.keys;
  errno = 0;
  return ST_OK;
}

int MODKEY(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data) {
  int idx, di;
  int rc = btKeyIndexOf(handle, symbol, &idx, &di);
  if (rc != ST_OK) return rc;
  IndexDescriptor& d = metbpo[di];
  PageShape s = shapeOf(d);
  int b;
  int32_t pos;
  rc = findEntry(d, key, ref, &b, &pos);
  if (rc != ST_OK) return rc;
  if (s.dl > 0) std::memcpy(pgData(bufBT[b].page, s, pos), data, static_cast<size_t>(s.dl));
  btTouch(b);
  errno = 0;
  return ST_OK;
}
