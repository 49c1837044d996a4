// The index file as GOZ's end-to-end tests look into it and damage it: an
// index's descriptor and page shape, and where its pages lie in the file's
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"

namespace indexpages {

using storetest::Bytes;

// An index of an index file as a tree: its descriptor and the pages.
struct Tree {
  IndexDescriptor d{};
  PageShape s{};
  int32_t L = 0;
};

// The raw page of a block (its record's data).
inline Bytes pageOf(const Bytes& file, int32_t block, int32_t L) { return storetest::rawBlock(file, block, L).data; }
// The offset in the file of byte within of the page in block.
inline size_t pageOffset(int32_t block, int32_t L, int32_t within) {
  return 128 + static_cast<size_t>(block - 1) * static_cast<size_t>(L + 10) + 10 + static_cast<size_t>(within);
}

// The index sym of the closed index file: its descriptor, shape and the
// file's block length.
inline Tree treeOf(const std::string& file, const char* sym) {
  Tree t;
  int32_t h = 0;
  EXPECT_EQ(OPENX(file.c_str(), 'R', &h), 0) << file;
  const int di = SZUFI(h, sym);
  EXPECT_GE(di, 0) << sym;
  if (di >= 0) {
    t.d = metbpo[di];
    t.s = shapeOf(t.d);
  }
  int idx = 0;
  btFileOf(h, false, &idx);
  t.L = metrpo[idx].blockLen;
  CLOSEX(h);
  return t;
}

// The first two children of the root of a tree of two levels or more, in
// the file's bytes f.
inline std::pair<int32_t, int32_t> firstChildren(const Bytes& f, const Tree& t) {
  const uint8_t* root = f.data() + pageOffset(t.d.root, t.L, 0);
  EXPECT_GE(pgCount(root), 1);
  EXPECT_NE(pgLeft(root, t.s, 0), 0) << "the root is a leaf";
  return {pgLeft(root, t.s, 0), pgLeft(root, t.s, 1)};
}

// Exchanges the key bytes of two entries (block, position) of a tree.
inline void exchangeKeys(Bytes& f, const Tree& t, int32_t b1, int32_t i1, int32_t b2, int32_t i2) {
  uint8_t* k1 = pgKey(f.data() + pageOffset(b1, t.L, 0), t.s, i1);
  uint8_t* k2 = pgKey(f.data() + pageOffset(b2, t.L, 0), t.s, i2);
  for (int32_t k = 0; k < t.s.kb; ++k) std::swap(k1[k], k2[k]);
}

// The last key of the root's first leaf of index sym in the closed index
// file and the first key of its second change places: each leaf is still
// in order, the tree is not (a walk in key order cannot pass from one leaf
// to the next).
inline void keysAcrossLeaves(const std::string& file, const char* sym) {
  const Tree t = treeOf(file, sym);
  Bytes f = storetest::readFile(file);
  const auto [c0, c1] = firstChildren(f, t);
  const int32_t n0 = pgCount(f.data() + pageOffset(c0, t.L, 0));
  ASSERT_GE(n0, 2);
  ASSERT_GE(pgCount(f.data() + pageOffset(c1, t.L, 0)), 2);
  exchangeKeys(f, t, c0, n0 - 1, c1, 0);
  storetest::writeFile(file, f);
}

// A page of the closed index file made a continuation block of nothing;
// with markLost its page mark goes too.  The length alone the layout of
// an index file gives back (every record one block of L bytes): the head
// is mended and the page kept.  Without the mark nothing says the block
// is a page: the block check finds the index file damaged.
inline void pageMadeContinuation(const std::string& file, bool markLost = true) {
  Bytes f = storetest::readFile(file);
  const storetest::RawHeader h = storetest::rawHeader(f);
  for (int32_t n = 1; n <= h.blocks; ++n) {
    const storetest::RawBlock b = storetest::rawBlock(f, n, h.L);
    if (b.nextFree != 0 || b.length <= 0 || n == h.firstDir) continue;
    const size_t at = 128 + static_cast<size_t>(n - 1) * (h.L + 10);
    storetest::setLe16(f, at + 8, -5);
    if (markLost) f[at + 10 + 8] = ' ';
    storetest::writeFile(file, f);
    return;
  }
  ADD_FAILURE() << "no page";
}

}  // namespace indexpages
