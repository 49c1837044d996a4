// Refilling the right edge of a tree after ascending appends: every page of
// the right edge but the root that holds fewer than m entries takes entries
// from its left sibling through their parent, pass after pass, until no
// such page is left.

#include "storage/btree.h"

#include <cerrno>
#include <initializer_list>

int SPRbt3(int idx, const int32_t blocks[3], int bufs[3], PinnedPage pins[3]) {
  for (int i = 0; i < 3; ++i) {
    int rc = CZYTBL(idx, blocks[i], &bufs[i]);
    if (rc != ST_OK) {
      // The pages read so far get their states back.
      for (int j = i - 1; j >= 0; --j) pins[j].release();
      return rc;
    }
    pins[i].pin(bufs[i]);
  }
  return ST_OK;
}

namespace {

// Refills the thin page T (the parent's last child) from its left sibling S
// through their parent P.
int SPRbt2(IndexDescriptor& d, int idx, int32_t pBlock, int32_t sBlock, int32_t tBlock) {
  PageShape s = shapeOf(d);
  const int32_t m = s.m;
  PinnedPage pins[3];
  PinnedPage& pPin = pins[0];
  PinnedPage& sPin = pins[1];
  PinnedPage& tPin = pins[2];
  const int32_t blocks[3] = {pBlock, sBlock, tBlock};
  int bufs[3];
  int rc = SPRbt3(idx, blocks, bufs, pins);
  if (rc != ST_OK) return rc;
  const int pb = bufs[0], sb = bufs[1], tb = bufs[2];
  uint8_t* P = bufBT[pb].page;
  uint8_t* S = bufBT[sb].page;
  uint8_t* T = bufBT[tb].page;
  const int32_t nP = pgCount(P), nS = pgCount(S), k = pgCount(T);
  const int32_t need = m - k;
  auto release = [&](bool changed) {
    for (PinnedPage* pin : {&tPin, &sPin, &pPin}) {
      if (changed) pin->changed();
      pin->release();
    }
  };
  if (!btCountOk(s, nP) || !btCountOk(s, nS) || !btCountOk(s, k) || nP < 1 || need < 1 ||
      pgLeft(P, s, nP) != tBlock || pgLeft(P, s, nP - 1) != sBlock || !pgHasSymbol(S, d.symbol) ||
      !pgHasSymbol(T, d.symbol)) {
    release(false);
    return ST_DELFAIL;
  }
  if (nS - need < m) {
    // The sibling cannot spare enough entries (deletions since the
    // appends): the thin page borrows or joins as after a deletion.
    release(false);
    return btRebalance(d, tb);
  }
  // T's entries move need slots to the right; its first left child becomes
  // the right child of the entry that comes down from P.
  const int32_t oldFirst = pgLeft(T, s, 0);
  pgMoveEntries(T, need, T, 0, k, s);
  pgSetLeft(T, s, need, oldFirst);
  pgCopyEntry(T, need - 1, P, nP - 1, s);
  // The last need - 1 entries of S follow into T's first slots.
  pgMoveEntries(T, 0, S, nS - need + 1, need - 1, s);
  pgSetLeft(T, s, 0, pgLeft(S, s, nS - need + 1));
  // S's entry before them goes up into P.
  pgCopyEntry(P, nP - 1, S, nS - need, s);
  pgZeroEntries(S, nS - need, need, s);
  pgSetCount(S, nS - need);
  pgSetCount(T, m);
  release(true);
  return WPINR(d, tb);
}

// One pass down the right edge: 0 nothing to refill, 1 a page refilled, or
// a code.
int SPRbt1(IndexDescriptor& d, int idx) {
  PageShape s = shapeOf(d);
  int32_t block = d.root;
  int32_t parent = 0, sibling = 0;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    int b;
    int rc = CZYTBL(idx, block, &b);
    if (rc != ST_OK) return rc;
    const uint8_t* p = bufBT[b].page;
    if (!pgHasSymbol(p, d.symbol)) return ST_FOREIGNPAGE;
    const int32_t n = pgCount(p);
    if (!btCountOk(s, n)) return ST_OVERFULL;
    if (block != d.root && n < s.m) {
      rc = SPRbt2(d, idx, parent, sibling, block);
      return rc == ST_OK ? 1 : rc;
    }
    if (n == 0) return 0;
    parent = block;
    sibling = pgLeft(p, s, n - 1);
    block = pgLeft(p, s, n);
    if (block == 0) return 0;
  }
  return ST_FOREIGNPAGE;
}

}  // namespace

int SPRbt(int32_t handle, const char* symbol) {
  int idx, di;
  int rc = btIndexOf(handle, symbol, true, &idx, &di);
  if (rc != ST_OK) return rc;
  IndexDescriptor& d = metbpo[di];
  btForgetAppend(di);
  // Every pass that refills a page brings a page of the right edge up to m
  // entries; a refill that fails ends the balancing with its code.
  for (int pass = 0; d.keys != 0 && d.root != 0; ++pass) {
    rc = SPRbt1(d, idx);
    if (rc == 0) break;
    if (rc != 1) return rc;
    if (pass > 100000) return ST_OVERFULL;
  }
  errno = 0;
  return ST_OK;
}
