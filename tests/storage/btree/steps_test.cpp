// The steps of the index layer called on their own: the append split of a
// full page, the leaf of the next ascending append, the lower of two cached
// pages and the reading and pinning of a refill's three pages.

#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace btree_steps_test {

using namespace bttest;

namespace {

class IndexSteps : public BtTest {
 protected:
  // An index of unsigned words with 4 data bytes and a small page: entries
  // of 16 bytes, m = 2 for L = 100.
  void open(int32_t L = 100) {
    ASSERT_EQ(MAKEX("s.ind", L), 0);
    ASSERT_EQ(OPENX("s.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "SS", 1, "U", 'N', 4), 0);
    ASSERT_EQ(btIndexOf(h, "SS", true, &idx, &di), 0);
  }
  void add(int32_t v, bool ascending) {
    Bytes k = wordKey(v);
    Bytes data = wordKey(-v);
    ASSERT_EQ(ascending ? ADDKEYx(h, "SS", k.data(), v, data.data()) : ADDKEY(h, "SS", k.data(), v, data.data()), 0)
        << v;
  }
  int32_t h = 0;
  int idx = -1, di = -1;
};

CarriedEntry carried(int32_t v, int32_t right) {
  CarriedEntry c{};
  c.right = right;
  c.ref = v;
  Bytes k = wordKey(v);
  std::memcpy(c.key, k.data(), k.size());
  return c;
}

struct SplitCase {
  const char* name;
  bool leaf;              // the carried entry has no right child
  int32_t newCount;       // the new page's entries
  int32_t keptCount;      // the full page's entries after
  int32_t separatorRef;   // the entry carried up
  int32_t newFirstLeft;   // the new page's first left child
};

class AppendSplit : public IndexSteps, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(AppendSplit, DividesAFullPageForAnAppend) {
  const SplitCase& c = GetParam();
  open();
  const IndexDescriptor& d = metbpo[di];
  PageShape s = shapeOf(d);
  ASSERT_EQ(s.m, 2);
  std::vector<uint8_t> page(100, 0), np(100, 0);
  // A full page of 2m entries 10, 20, 30, 40; inner pages have children
  // 100 + i.
  for (int32_t i = 0; i < 2 * s.m; ++i)
    pgPutEntry(page.data(), s, i, carried(10 * (i + 1), c.leaf ? 0 : 101 + i));
  if (!c.leaf) pgSetLeft(page.data(), s, 0, 100);
  pgSetCount(page.data(), 2 * s.m);
  CarriedEntry sep{};
  const CarriedEntry in = carried(50, c.leaf ? 0 : 200);
  const int32_t n = c.leaf ? DOPISVx0(d, page.data(), np.data(), in, sep)
                           : DOPISVx1(d, page.data(), np.data(), in, sep);
  EXPECT_EQ(n, c.newCount);
  EXPECT_EQ(pgCount(page.data()), c.keptCount);
  EXPECT_EQ(sep.ref, c.separatorRef);
  EXPECT_EQ(pgLeft(np.data(), s, 0), c.newFirstLeft);
  if (c.newCount == 1) {
    EXPECT_EQ(pgRef(np.data(), s, 0), 50);
    EXPECT_EQ(pgRight(np.data(), s, 0), 200);
    // The slot given up is zeroed.
    EXPECT_EQ(pgRef(page.data(), s, 2 * s.m - 1), 0);
    EXPECT_EQ(pgRight(page.data(), s, 2 * s.m - 1), 0);
  } else {
    EXPECT_EQ(np, std::vector<uint8_t>(100, 0)) << "the new page stays empty";
    EXPECT_EQ(pgRef(page.data(), s, 2 * s.m - 1), 40);
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, AppendSplit,
                         ::testing::Values(SplitCase{"Leaf", true, 0, 4, 50, 0},
                                           SplitCase{"Inner", false, 1, 3, 40, 104}),
                         [](const auto& i) { return std::string(i.param.name); });

struct AppendLeafCase {
  const char* name;
  int32_t loaded;   // keys 1..loaded appended in order
  int32_t next;     // the pair asked for
  bool forget;      // the layer forgets where the appends went
  bool found;       // a cached leaf is given
};

class AppendLeaf : public IndexSteps, public ::testing::WithParamInterface<AppendLeafCase> {};

TEST_P(AppendLeaf, IsTheLastLeafWhenThePairFollowsIt) {
  const AppendLeafCase& c = GetParam();
  open();
  for (int32_t v = 1; v <= c.loaded; ++v) add(v, true);
  if (c.forget) btForgetAppend(di);
  Bytes k = wordKey(c.next);
  const int b = DAJZAPv(di, k.data(), c.next);
  EXPECT_EQ(b >= 0, c.found);
  if (b >= 0) {
    const PageShape s = shapeOf(metbpo[di]);
    const uint8_t* p = bufBT[b].page;
    EXPECT_EQ(pgLeft(p, s, 0), 0) << "a leaf";
    EXPECT_LT(pgCount(p), 2 * s.m) << "with room";
    EXPECT_EQ(pgRef(p, s, pgCount(p) - 1), c.loaded) << "its last entry the last appended";
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, AppendLeaf,
                         ::testing::Values(AppendLeafCase{"Follows", 3, 4, false, true},
                                           AppendLeafCase{"FollowsInABigTree", 41, 42, false, true},
                                           AppendLeafCase{"OrdersBefore", 41, 7, false, false},
                                           AppendLeafCase{"EqualToTheLast", 3, 3, false, false},
                                           AppendLeafCase{"FullLeaf", 4, 5, false, false},
                                           AppendLeafCase{"Forgotten", 3, 4, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(IndexSteps, TheLowerOfTwoCachedPagesIsChosen) {
  open();
  // A root 3 6 over three leaves 1 2, 4 5 and 7 8, built by plain adds.
  for (int32_t v = 1; v <= 8; ++v) add(v, false);
  const IndexDescriptor& d = metbpo[di];
  const PageShape s = shapeOf(d);
  int root = -1;
  ASSERT_EQ(CZYTBL(idx, d.root, &root), 0);
  const int32_t nRoot = pgCount(bufBT[root].page);
  ASSERT_GE(nRoot, 2);
  std::vector<int> leaves;
  for (int32_t j = 0; j <= nRoot; ++j) {
    int b = -1;
    ASSERT_EQ(CZYTBL(idx, pgLeft(bufBT[root].page, s, j), &b), 0);
    leaves.push_back(b);
  }
  ASSERT_EQ(CZYTBL(idx, d.root, &root), 0);
  struct Row {
    const char* name;
    int b, c, chosen;
  };
  const Row rows[] = {
      {"TheSamePage", leaves[0], leaves[0], leaves[0]},
      {"JustScannedIsTheParent", root, leaves[1], leaves[1]},
      {"ChosenIsTheParent", leaves[1], root, leaves[1]},
      {"FirstLeftChildIsChosen", root, leaves[0], leaves[0]},
      {"LaterSiblingAfterTheChosen", leaves[2], leaves[1], leaves[1]},
      {"EarlierSiblingBeforeTheChosen", leaves[0], leaves[1], leaves[1]},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int chosen = -1;
    EXPECT_EQ(PORBUF(d, r.b, r.c, &chosen), 0);
    EXPECT_EQ(chosen, r.chosen);
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

TEST_F(IndexSteps, ARefillsPagesAreReadAndPinnedOrAllLetGo) {
  open();
  for (int32_t v = 1; v <= 8; ++v) add(v, false);
  const IndexDescriptor& d = metbpo[di];
  const PageShape s = shapeOf(d);
  int root = -1;
  ASSERT_EQ(CZYTBL(idx, d.root, &root), 0);
  const int32_t n = pgCount(bufBT[root].page);
  const int32_t sib = pgLeft(bufBT[root].page, s, n - 1);
  const int32_t last = pgLeft(bufBT[root].page, s, n);
  {
    PinnedPage pins[3];
    const int32_t blocks[3] = {d.root, sib, last};
    int bufs[3] = {-1, -1, -1};
    ASSERT_EQ(SPRbt3(idx, blocks, bufs, pins), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bufBT[bufs[i]].block, blocks[i]);
      EXPECT_EQ(bufBT[bufs[i]].state, PB_PINNED);
    }
  }
  // A block outside the file: the pages read before it are let go.
  {
    PinnedPage pins[3];
    const int32_t blocks[3] = {d.root, sib, 9999};
    int bufs[3] = {-1, -1, -1};
    EXPECT_NE(SPRbt3(idx, blocks, bufs, pins), 0);
    EXPECT_NE(bufBT[bufs[0]].state, PB_PINNED);
    EXPECT_NE(bufBT[bufs[1]].state, PB_PINNED);
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

}  // namespace

}  // namespace btree_steps_test
