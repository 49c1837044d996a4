// Ascending appends (ADDKEYx) and the refilling of the right edge (SPRbt).

#include "storage/btree/btmodel.h"

#include <string>

namespace btree_append_test {

using namespace bttest;

namespace {

struct LoadCase {
  const char* name;
  int32_t L;
  const char* type;
  int elements;
  int dl;
  int count;
  int reopenEvery;  // close and reopen the file after so many appends
};

class AscendingLoad : public BtTest, public ::testing::WithParamInterface<LoadCase> {};

// The n-th key of an ascending run.
Bytes nthKey(const LoadCase& c, int n) {
  int kb = DLKLU(c.type[0], c.elements);
  Bytes k(static_cast<size_t>(kb), 0);
  if (c.type[0] == 'A') {
    // Decimal digits, most significant first: ascending as bytes.
    std::string s = std::to_string(100000000 + n);
    for (size_t i = 0; i < s.size() && i < k.size(); ++i) k[i] = static_cast<uint8_t>(s[i]);
  } else {
    // Unsigned words run from 0 up; signed words from below zero.
    int32_t v = c.type[0] == 'U' ? n : n - c.count / 2;
    Bytes w = wordKey(v);
    std::copy(w.begin(), w.end(), k.begin());
  }
  return k;
}

TEST_P(AscendingLoad, SoundAndHalfFullAfterBalancing) {
  const LoadCase& c = GetParam();
  ASSERT_EQ(MAKEX("asc.ind", c.L), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "AS", c.elements, c.type, 'N', c.dl), 0);
  Bytes data(static_cast<size_t>(c.dl), 0x33);
  for (int n = 0; n < c.count; ++n) {
    Bytes k = nthKey(c, n);
    ASSERT_EQ(ADDKEYx(h, "AS", k.data(), n + 1, data.data()), 0) << n;
    if ((n + 1) % c.reopenEvery == 0) {
      ASSERT_EQ(CLOSEX(h), 0);
      ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
    }
  }
  // Before balancing the tree is sound, if thin along its right edge.
  int32_t keys = 0, pages = 0;
  ASSERT_EQ(INFORi2(0, h, "AS", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, c.count);
  // Walking back from the end passes the empty last leaf.
  Bytes k(nthKey(c, 0).size());
  int32_t ref = 0;
  ASSERT_EQ(GETKEY(h, "AS", k.data(), &ref, 'Z', nullptr, 0, nullptr), 0);
  EXPECT_EQ(ref, c.count);
  ASSERT_EQ(SPRbt(h, "AS"), 0);
  keys = pages = 0;
  ASSERT_EQ(INFORi2(0, h, "AS", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, c.count);
  ASSERT_EQ(CLOSEX(h), 0);

  std::vector<Entry> es;
  ASSERT_EQ(walkTree("asc.ind", "AS", true, &es), "");
  ASSERT_EQ(es.size(), static_cast<size_t>(c.count));
  for (int n = 0; n < c.count; n += 997) {
    EXPECT_EQ(es[static_cast<size_t>(n)].key, nthKey(c, n));
    EXPECT_EQ(es[static_cast<size_t>(n)].ref, n + 1);
  }

  // A second balancing finds nothing to do: the file stays as it is but for
  // the change counter of the write open.
  Bytes before = readFile("asc.ind");
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(SPRbt(h, "AS"), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  Bytes after = readFile("asc.ind");
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 94; i < 98; ++i) before[i] = after[i];
  EXPECT_TRUE(before == after);
}

INSTANTIATE_TEST_SUITE_P(Table, AscendingLoad,
                         ::testing::Values(LoadCase{"A32", 2048, "A ", 32, 4, 100000, 30000},
                                           LoadCase{"L1", 512, "L ", 1, 0, 100000, 40000},
                                           LoadCase{"A72m2", 512, "A ", 72, 6, 20000, 7000},
                                           LoadCase{"U8m1", 112, "U ", 8, 0, 5000, 1700}),
                         [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

class Appends : public BtTest {};

// After balancing, the leaves before the last have room; an append still
// goes to the last leaf, whatever leaves the cache holds.
TEST_F(Appends, AppendAfterReadsGoesToTheLastLeaf) {
  ASSERT_EQ(MAKEX("asc.ind", 160), 0);  // 8-byte keys: m = 4
  int32_t h = 0;
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "AP", 2, "L ", 'D', 0), 0);
  auto key = [](int n) {
    Bytes k = wordKey(n);
    Bytes z = wordKey(0);
    k.insert(k.end(), z.begin(), z.end());
    return k;
  };
  int n = 0;
  for (; n < 200; ++n) ASSERT_EQ(ADDKEYx(h, "AP", key(n).data(), 1, nullptr), 0);
  ASSERT_EQ(SPRbt(h, "AP"), 0);
  for (int round = 0; round < 40; ++round) {
    // Read keys near the end (leaves with room come into the cache), then
    // append.
    for (int back = 1; back <= 12; back += 3) {
      Bytes k = key(n - back);
      int32_t ref = 0;
      ASSERT_EQ(GETKEY(h, "AP", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
    }
    ASSERT_EQ(ADDKEYx(h, "AP", key(n).data(), 1, nullptr), 0);
    ++n;
  }
  int32_t keys = 0, pages = 0;
  ASSERT_EQ(INFORi2(0, h, "AP", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, n);
  ASSERT_EQ(CLOSEX(h), 0);
  std::vector<Entry> es;
  ASSERT_EQ(walkTree("asc.ind", "AP", false, &es), "");
  EXPECT_EQ(es.size(), static_cast<size_t>(n));
}

// Before balancing, the thin right edge (an empty last leaf, inner pages of
// one entry) takes searches, additions and deletions like any tree.
TEST_F(Appends, ThinTreeTakesRandomChangesThenBalances) {
  ASSERT_EQ(MAKEX("asc.ind", 160), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "TH", 8, "A ", 'D', 1), 0);
  IndexModel m("TH", 'A', 8, 1, 'D');
  std::mt19937 rng(7);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto key = [](int n) {
    std::string s = std::to_string(10000 + n);
    Bytes k(8, 0);
    std::copy(s.begin(), s.end(), k.begin());
    return k;
  };
  for (int n = 0; n < 3 * 2 * 4 * 4 * 4 + 1; ++n) {
    Bytes d{static_cast<uint8_t>(n)};
    ASSERT_EQ(ADDKEYx(h, "TH", key(n * 10).data(), 5, d.data()), 0);
    m.entries[{key(n * 10), 5}] = d;
  }
  const int top = (3 * 2 * 4 * 4 * 4 + 1) * 10;
  for (int step = 0; step < 4000; ++step) {
    // Mostly near the end of the key range, where the tree is thin.
    int n = step % 3 ? top - rnd(0, 120) : rnd(0, top + 20);
    Bytes k = key(n);
    int32_t ref = rnd(4, 6);
    if (rnd(0, 1)) {
      Bytes d{static_cast<uint8_t>(step)};
      int want = m.entries.count({k, ref}) ? ST_PAIREXISTS : 0;
      ASSERT_EQ(ADDKEY(h, "TH", k.data(), ref, d.data()), want) << step;
      if (want == 0) m.entries[{k, ref}] = d;
    } else {
      int want = m.entries.count({k, ref}) ? 0 : ST_NOKEY;
      ASSERT_EQ(DELKEY(h, "TH", k.data(), ref), want) << step;
      if (want == 0) m.entries.erase({k, ref});
    }
    static const char modes[] = "AZEFGNM>DCPR<";
    ASSERT_EQ(m.probe(h, key(top - rnd(-5, 60)), rnd(3, 7), modes[rnd(0, 12)]), "") << step;
    if (step % 500 == 0) {
      ASSERT_EQ(m.check(h), "") << step;
      ASSERT_EQ(m.walks(h), "") << step;
    }
  }
  ASSERT_EQ(SPRbt(h, "TH"), 0);
  ASSERT_EQ(m.check(h), "");
  ASSERT_EQ(CLOSEX(h), 0);
  std::vector<Entry> es;
  ASSERT_EQ(walkTree("asc.ind", "TH", true, &es), "");
  EXPECT_EQ(m.sameAs(es), "");
}

// The thin edge as the appends leave it: deleting the last keys, whose
// successors would lie in the empty leaf, and walking over it.
TEST_F(Appends, DeletingAtTheThinEdge) {
  ASSERT_EQ(MAKEX("asc.ind", 160), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "DE", 2, "L ", 'D', 0), 0);
  const int count = 2 * 4 * 9 + 1;  // the last key stands in the root
  for (int n = 0; n < count; ++n) {
    Bytes k = wordKey(n);
    Bytes z = wordKey(0);
    k.insert(k.end(), z.begin(), z.end());
    ASSERT_EQ(ADDKEYx(h, "DE", k.data(), 1, nullptr), 0);
  }
  for (int n = count - 1; n >= 0; --n) {
    Bytes k = wordKey(n);
    Bytes z = wordKey(0);
    k.insert(k.end(), z.begin(), z.end());
    int32_t ref = 0;
    Bytes got(8);
    ASSERT_EQ(GETKEY(h, "DE", got.data(), &ref, 'Z', nullptr, 0, nullptr), 0) << n;
    ASSERT_EQ(got, k) << n;
    ASSERT_EQ(DELKEY(h, "DE", k.data(), 1), 0) << n;
    int32_t keys = 0, pages = 0;
    ASSERT_EQ(INFORi2(0, h, "DE", &keys, &pages, 0, 0, 0), 0) << n;
    ASSERT_EQ(keys, n);
  }
  EXPECT_EQ(metbpo[SZUFI(h, "DE")].root, 0);
}

TEST_F(Appends, BalancingRefusals) {
  ASSERT_EQ(MAKEX("asc.ind", 512), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "BR", 4, "A ", 'D', 0), 0);
  EXPECT_EQ(SPRbt(h, "BR"), 0);  // an empty index
  EXPECT_EQ(SPRbt(h, "XX"), ST_NOINDEX);
  EXPECT_EQ(SPRbt(999, "BR"), ST_NOTOPEN);
  EXPECT_EQ(ADDKEYx(h, "BR", "abcd", 1, nullptr), 0);
  EXPECT_EQ(ADDKEYx(h, "BR", "abcf", 1, nullptr), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  // Without a leaf from earlier appends the search finds a present pair.
  ASSERT_EQ(OPENX("asc.ind", 'W', &h), 0);
  EXPECT_EQ(ADDKEYx(h, "BR", "abcf", 1, nullptr), ST_PAIREXISTS);
  ASSERT_EQ(CLOSEX(h), 0);
  // Balancing writes: a read-only open is refused.
  ASSERT_EQ(OPENX("asc.ind", 'R', &h), 0);
  EXPECT_EQ(SPRbt(h, "BR"), ST_READONLY);
  EXPECT_EQ(ADDKEYx(h, "BR", "abce", 2, nullptr), ST_READONLY);
}

}  // namespace

}  // namespace btree_append_test
