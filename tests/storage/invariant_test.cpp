// The block library's invariant checks: what a record operation wrote
// (btCheckWritten, a table of written blocks), the whole-file check on a
// file damaged by hand, and, in builds that check invariants, the abort
// that names the file and the operation.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include <string>
#include <vector>

namespace invariant_test {

using namespace storetest;

namespace {

class Invariants : public StoreTest {};

// Heads: a record's first block of n bytes, a continuation of n bytes, a
// free block linked to next.
BlockHead first(int16_t n, int32_t next) { return BlockHead{0, next, n}; }
BlockHead cont(int16_t n, int32_t next) { return BlockHead{0, next, static_cast<int16_t>(-n)}; }
BlockHead freed(int32_t nextFree) { return BlockHead{nextFree, 0, 0}; }

struct WrittenCase {
  const char* what;
  std::vector<WrittenBlock> written;
  int32_t length;    // of the record written, -1 any
  int32_t freeHead;  // the entry's free-list head after the operation
  const char* fault; // "" or the start of the fault text
};

// A file of 8 blocks of 10 bytes, open without a journal.
TEST_F(Invariants, WhatAnOperationWroteIsCheckedWithoutReadingTheFile) {
  ASSERT_EQ(MAKEF("C.DAT", 10), 0);
  const int32_t h = openOk("C.DAT", 'W');
  int32_t rec = 0;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ADDREC(h, &rec, "0123456789", 10, 1), 0);
  const int idx = SZUFD(h);
  ASSERT_GE(idx, 0);
  ASSERT_EQ(metrpo[idx].blocks, 8);
  const WrittenCase cases[] = {
      {"a chain of three, written last block first", {{7, cont(5, 0)}, {6, cont(10, 7)}, {5, first(10, 6)}}, 25, -1, ""},
      {"an empty record takes one full block", {{5, first(10, 0)}}, 0, -1, ""},
      {"any length", {{5, first(10, 6)}, {6, cont(3, 0)}}, -1, -1, ""},
      {"a short chain", {{6, cont(5, 0)}, {5, first(10, 6)}}, 25, -1, "a chain of 15 bytes"},
      {"a chain to a block not written", {{5, first(10, 6)}}, 20, -1, "a chain runs to a block not written"},
      {"a chain in a circle", {{6, cont(10, 5)}, {5, first(10, 6)}, {7, first(1, 0)}}, -1, -1,
       "a chain runs into a block that is no continuation"},
      {"a continuation on its own", {{6, cont(10, 0)}}, -1, -1, "a continuation no chain written reaches"},
      {"a continuation twice", {{5, first(10, 7)}, {7, cont(10, 7)}}, -1, -1, "a chain visits a block twice"},
      {"a block past the end", {{9, first(10, 0)}}, -1, -1, "a block outside the file"},
      {"a record block with a free link", {{5, BlockHead{3, 0, 10}}}, -1, -1, "a record's block with a free-list link"},
      {"a free block with a chain link", {{5, BlockHead{-1, 6, 0}}}, -1, 5, "a free block with a record's links"},
      {"blocks freed head the list", {{3, freed(-1)}, {4, freed(3)}}, -1, 4, ""},
      {"a freed block the list misses", {{3, freed(-1)}, {4, freed(3)}}, -1, 3, "the free list does not begin"},
  };
  const int32_t keptHead = metrpo[idx].freeHead;
  for (const WrittenCase& c : cases) {
    metrpo[idx].freeHead = c.freeHead;
    const std::string fault = btCheckWritten(idx, c.written, c.length);
    if (*c.fault == 0) EXPECT_EQ(fault, "") << c.what;
    else EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.what << ": " << fault;
  }
  metrpo[idx].freeHead = keptHead;
  ASSERT_EQ(CLOSEF(h), 0);
}

TEST_F(Invariants, TheWholeFileCheckFindsABlockInTwoChains) {
  ASSERT_EQ(MAKEF("T.DAT", 10), 0);
  const int32_t h = openOk("T.DAT", 'W');
  int32_t a = 0, b = 0;
  ASSERT_EQ(ADDREC(h, &a, "aaaaaaaaaabbbbb", 15, 1), 0);
  ASSERT_EQ(ADDREC(h, &b, "ccccccccccddddd", 15, 1), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  std::vector<int32_t> records;
  ASSERT_EQ(btCheckFile("T.DAT", &records), "");
  EXPECT_EQ(records.size(), 2u);
  // The second record's first block is made to point to the first one's
  // continuation.
  Bytes f = readFile("T.DAT");
  RawBlock second = rawBlock(f, b, 10);
  const int32_t shared = rawBlock(f, a, 10).next;
  ASSERT_NE(second.next, 0);
  setLe32(f, 128 + static_cast<size_t>(b - 1) * 20 + 4, shared);
  writeFile("T.DAT", f);
  EXPECT_EQ(btCheckFile("T.DAT"), "block " + std::to_string(shared) + " in two chains");
  EXPECT_EQ(btCheckFile("NONE.DAT"), "cannot be opened");
}

// A damaged free list whose head links to itself: the head would be given
// to every block of a new record, which would then run in a circle.
TEST_F(Invariants, AFreeHeadLinkedToItselfIsRefused) {
  ASSERT_EQ(MAKEF("S.DAT", 10), 0);
  int32_t h = openOk("S.DAT", 'W');
  int32_t rec = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ADDREC(h, &rec, "0123456789", 10, 1), 0);
  ASSERT_EQ(DELREC(h, 5), 0);
  ASSERT_EQ(DELREC(h, 6), 0);  // 6 free blocks, 6 at the head
  ASSERT_EQ(CLOSEF(h), 0);
  Bytes f = readFile("S.DAT");
  ASSERT_EQ(le32(f, 16), 6);
  ASSERT_EQ(le32(f, 12), 6);
  setLe32(f, 128 + 5 * 20, 6);  // block 6 links to itself
  writeFile("S.DAT", f);
  const Bytes before = readFile("S.DAT");
  h = openOk("S.DAT", 'W');
  EXPECT_EQ(ADDREC(h, &rec, "aaaaaaaaaabbbbb", 15, 0), ST_FREEHEAD);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(diff(readFile("S.DAT"), before), "");
}

// A damaged record whose continuation link runs into the head of the free
// list: rewritten, its new continuation takes that very block, which the
// release of the old chain must not free again.
TEST_F(Invariants, ARewriteKeepsItsNewChainWhenTheOldOneRanIntoAFreeBlock) {
  ASSERT_EQ(MAKEF("P.DAT", 10), 0);
  int32_t h = openOk("P.DAT", 'W');
  int32_t rec = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ADDREC(h, &rec, "0123456789", 10, 1), 0);  // 5, 6, 7
  ASSERT_EQ(ADDREC(h, &rec, "aaaaaaaaaabbbbb", 15, 1), 0);
  ASSERT_EQ(rec, 9);  // 9, continued in 8
  ASSERT_EQ(DELREC(h, 5), 0);
  ASSERT_EQ(DELREC(h, 6), 0);  // the free list: 6, 5, 4, ...
  ASSERT_EQ(CLOSEF(h), 0);
  Bytes f = readFile("P.DAT");
  ASSERT_EQ(le32(f, 128 + 8 * 20 + 4), 8);
  setLe32(f, 128 + 8 * 20 + 4, 6);  // 9 now continues in the free block 6
  writeFile("P.DAT", f);
  h = openOk("P.DAT", 'W');
  ASSERT_EQ(PUTREC(h, 9, "ccccccccccddddd", 15), 0);
  char back[32] = {};
  int32_t len = sizeof back;
  ASSERT_EQ(GETREC(h, 9, back, &len), 0);
  EXPECT_EQ(std::string(back, static_cast<size_t>(len)), "ccccccccccddddd");
  ASSERT_EQ(CLOSEF(h), 0);
  // The old continuation (8) is left to the repair; nothing is lost.
  EXPECT_EQ(btCheckFile("P.DAT", nullptr, true), "");
}

using InvariantsDeath = Invariants;

TEST_F(InvariantsDeath, ABrokenInvariantNamesTheFileAndTheOperationAndAborts) {
  EXPECT_DEATH(btInvariantFailed("D:\\KAT.BAZ", "ADDREC", "a chain of 15 bytes for a record of 25"),
               "invariant broken: D:\\\\KAT.BAZ after ADDREC: a chain of 15 bytes for a record of 25");
}

}  // namespace

}  // namespace invariant_test
