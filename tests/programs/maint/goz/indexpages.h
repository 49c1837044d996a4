// The index file as GOZ's end-to-end tests look into it and damage it: an
// index's descriptor and page shape, and where its pages lie in the file's
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace indexpages
