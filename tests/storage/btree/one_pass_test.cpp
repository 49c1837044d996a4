// The whole check of an index made in one pass over its pages
// (btCheckWholeOnePass): it vouches for a sound tree with the entries an
// independent reader of the file finds, in their order, and for nothing
// else, leaving those to the whole check.

#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace btree_one_pass_test {

using namespace bttest;

namespace {

constexpr int32_t kL = 160;  // m = 4 for 8-byte keys: a tree of many levels
constexpr int kEntries = 600;

// Type L keys of two words: (n / 3, 0), so that three references share a key.
Bytes key(int n) {
  Bytes k = wordKey(n / 3);
  Bytes z = wordKey(0);
  k.insert(k.end(), z.begin(), z.end());
  return k;
}

struct Met {
  std::vector<Entry> entries;
};

void take(void* to, const uint8_t* k, int32_t ref) {
  static_cast<Met*>(to)->entries.push_back(Entry{Bytes(k, k + 8), ref, {}});
}

// The page of block n of the file's bytes f.
uint8_t* page(Bytes& f, int32_t n) { return f.data() + blockOffset(n, kL) + kBlockHead; }

// The block of the leftmost leaf of a tree, and its parent's.
void leftmostLeaf(Bytes& f, int32_t root, const PageShape& s, int32_t* leaf, int32_t* parent) {
  *parent = 0;
  *leaf = root;
  while (pgLeft(page(f, *leaf), s, 0) != 0) {
    *parent = *leaf;
    *leaf = pgLeft(page(f, *leaf), s, 0);
  }
}

class OnePass : public BtTest {
 protected:
  // The index OP of kEntries entries added in a shuffled order, and the
  // empty index EM, in the closed file op.ind.
  void SetUp() override {
    BtTest::SetUp();
    ASSERT_EQ(MAKEX("op.ind", kL), 0);
    int32_t h = 0;
    ASSERT_EQ(OPENX("op.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "OP", 2, "L ", 'D', 0), 0);
    ASSERT_EQ(CREATXa(h, "EM", 2, "L ", 'D', 0), 0);
    std::vector<int> order(kEntries);
    for (int i = 0; i < kEntries; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(125));
    for (int n : order) ASSERT_EQ(ADDKEY(h, "OP", key(n).data(), 1000 + n, nullptr), 0);
    ASSERT_EQ(CLOSEX(h), 0);
  }

  // One pass and the whole check over OP of the file as it lies, read-only.
  struct Verdict {
    int pass;
    int whole;
    Met met;
    int32_t keys = 0, pages = 0;
  };
  static Verdict judge(const char* symbol = "OP") {
    Verdict v{};
    int32_t h = 0;
    EXPECT_EQ(OPENX("op.ind", 'R', &h), 0);
    v.pass = btCheckWholeOnePass(h, symbol, &v.keys, &v.pages, take, &v.met);
    int32_t k = 0, p = 0;
    v.whole = btCheckWhole(h, symbol, &k, &p);
    EXPECT_EQ(CLOSEX(h), 0);
    return v;
  }
};

TEST_F(OnePass, ASoundTreeGivesEveryEntryInKeyOrder) {
  std::vector<Entry> want;
  int pages = 0;
  ASSERT_EQ(walkTree("op.ind", "OP", false, &want, &pages), "");
  ASSERT_EQ(want.size(), static_cast<size_t>(kEntries));
  ASSERT_GT(pages, 20);
  const Verdict v = judge();
  ASSERT_EQ(v.pass, 1);
  EXPECT_EQ(v.whole, 0);
  EXPECT_EQ(v.keys, kEntries);
  EXPECT_EQ(v.pages, pages);
  ASSERT_EQ(v.met.entries.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(v.met.entries[i].key, want[i].key) << i;
    EXPECT_EQ(v.met.entries[i].ref, want[i].ref) << i;
  }
  // Without a taker the verdict is the same.
  int32_t h = 0, k = 0, p = 0;
  ASSERT_EQ(OPENX("op.ind", 'R', &h), 0);
  EXPECT_EQ(btCheckWholeOnePass(h, "OP", &k, &p, nullptr, nullptr), 1);
  EXPECT_EQ(k, kEntries);
  EXPECT_EQ(CLOSEX(h), 0);
}

struct Damage {
  const char* name;
  // Damages the file's bytes f; root: OP's root, s its shape.
  void (*damage)(Bytes& f, int32_t root, const PageShape& s);
};

class OnePassDamage : public OnePass, public ::testing::WithParamInterface<Damage> {};

// Every damage leaves the pass unable to vouch, and the whole check finds
// the tree broken.
TEST_P(OnePassDamage, IsLeftToTheWholeCheck) {
  const RawFile raw = rawFile("op.ind");
  const auto it = std::find_if(raw.indexes.begin(), raw.indexes.end(), [](const RawIndex& r) { return r.symbol == "OP"; });
  ASSERT_NE(it, raw.indexes.end());
  const PageShape s{it->e, it->kb, it->dl, it->m};
  Bytes f = readFile("op.ind");
  GetParam().damage(f, it->root, s);
  writeFile("op.ind", f);
  const Verdict v = judge();
  EXPECT_EQ(v.pass, 0);
  EXPECT_NE(v.whole, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnePassDamage,
    ::testing::Values(
        // The last key of the leftmost leaf above every key: the page is in
        // order, the tree is not.
        Damage{"KeyAboveItsParent",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 uint8_t* p = page(f, leaf);
                 const Bytes big = key(3 * kEntries);
                 std::memcpy(pgKey(p, s, pgCount(p) - 1), big.data(), big.size());
               }},
        // Two entries of a leaf swapped.
        Damage{"EntriesSwapped",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 uint8_t* a = page(f, leaf) + pgSlotOffset(s, 0);
                 uint8_t* b = page(f, leaf) + pgSlotOffset(s, 1);
                 std::swap_ranges(a, a + s.e, b);
               }},
        // A leaf's symbol another's.
        Damage{"SymbolOfAnotherIndex",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 uint8_t* p = page(f, leaf);
                 p[6] = 'E';
                 p[7] = 'M';
               }},
        // A leaf naming another parent.
        Damage{"WrongParent",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 pgSetParent(page(f, leaf), parent + 1);
               }},
        // A child link past the end of the file.
        Damage{"ChildPastTheEnd",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 pgSetLeft(page(f, root), s, 0, static_cast<int32_t>(f.size() / kL) + 5);
               }},
        // A child link back to the root: a loop.
        Damage{"ChildIsTheRoot",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 pgSetLeft(page(f, parent), s, 0, root);
               }},
        // A count more than the page holds.
        Damage{"CountPastTheOrder",
               [](Bytes& f, int32_t root, const PageShape& s) { pgSetCount(page(f, root), 2 * s.m + 1); }},
        // The page's mark gone.
        Damage{"NoPageMark",
               [](Bytes& f, int32_t root, const PageShape& s) {
                 int32_t leaf = 0, parent = 0;
                 leftmostLeaf(f, root, s, &leaf, &parent);
                 page(f, leaf)[8] = 'X';
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(OnePass, AKeyCountThatDisagreesIsLeftToTheWholeCheck) {
  // The last entry of a leaf dropped: the pages are sound, the
  // descriptor's count is not theirs.
  const RawFile raw = rawFile("op.ind");
  const auto it = std::find_if(raw.indexes.begin(), raw.indexes.end(), [](const RawIndex& r) { return r.symbol == "OP"; });
  ASSERT_NE(it, raw.indexes.end());
  const PageShape s{it->e, it->kb, it->dl, it->m};
  Bytes f = readFile("op.ind");
  int32_t leaf = 0, parent = 0;
  leftmostLeaf(f, it->root, s, &leaf, &parent);
  uint8_t* p = page(f, leaf);
  ASSERT_GE(pgCount(p), 2);
  pgSetCount(p, pgCount(p) - 1);
  writeFile("op.ind", f);
  const Verdict v = judge();
  EXPECT_EQ(v.pass, 0);
  EXPECT_NE(v.whole, 0);
}

TEST_F(OnePass, VouchesForNoEmptyIndexNoWriteOpenAndNoMissingIndex) {
  EXPECT_EQ(judge("EM").pass, 0);
  EXPECT_EQ(judge("XX").pass, 0);
  int32_t h = 0, k = 0, p = 0;
  ASSERT_EQ(OPENX("op.ind", 'W', &h), 0);
  EXPECT_EQ(btCheckWholeOnePass(h, "OP", &k, &p, nullptr, nullptr), 0);
  EXPECT_EQ(CLOSEX(h), 0);
}

}  // namespace

}  // namespace btree_one_pass_test
