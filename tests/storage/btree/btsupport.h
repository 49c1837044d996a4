// Helpers of the index-layer tests: a fresh working directory per test, an
// independent reader of index files (header, directory, pages) that walks a
// tree and checks its shape, the key order written out again, and forked
// children.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/storetest.h"

namespace bttest {

// The block library's test support serves here too: the fixture (a fresh
// working directory), whole-file reads and writes, little-endian fields and
// child processes.
using storetest::Bytes;
using BtTest = storetest::StoreTest;
using storetest::le16;
using storetest::le32;
using storetest::readFile;
using storetest::runChild;
using storetest::writeFile;

struct RawIndex {
  int32_t root, keys;
  int16_t e, kb, elements, m;
  std::string symbol;
  char type, type2;
  int dl;
  char dups;
};
struct RawFile {
  int32_t blocks = 0, firstDir = 0;
  int16_t L = 0, indexCount = 0;
  char state = 0, type = 0;
  int32_t counter = 0;                     // header bytes 94-97
  std::vector<int32_t> dirRecords;         // the chain, from the first
  std::vector<int> dirCounts;              // entries per record
  std::vector<RawIndex> indexes;           // in chain order
};
// Reads the header and the directory of a closed index file.
RawFile rawFile(const std::string& name);

// One entry of a tree, decoded.
struct Entry {
  Bytes key;
  int32_t ref;
  Bytes data;
};

// Order of two pairs under a key type (A signed bytes, B/L signed words,
// U unsigned words): <0, 0, >0.
int comparePairs(char type, const Bytes& k1, int32_t r1, const Bytes& k2, int32_t r2);

// Walks the tree of one index straight from the file: "" when every page
// passes the index layer's page check (btCheckPage: mark, symbol, at most
// 2m entries in strict order, leaf or inner links) and has the right
// parent, entries within the bounds of its parent, leaves all at one depth
// and (when halfFull) at least m entries in every page but the root.  entries receives the entries in order, pages the page count.
std::string walkTree(const std::string& name, const std::string& symbol, bool halfFull,
                     std::vector<Entry>* entries = nullptr, int* pages = nullptr);

// Runs fn in a forked child that ends with _exit(0) unless it ends itself;
// returns the wait status.
// In a forked child: forgets the files the parent had open (the parent's
// handles stay untouched).
void forgetInheritedFiles();

// Little-endian key of a 32-bit value (types B, L, U).
Bytes wordKey(int32_t v);

}  // namespace bttest
