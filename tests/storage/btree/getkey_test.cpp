// The positioned search, mode by mode.

#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfile.h"

namespace btree_getkey_test {

using namespace bttest;

namespace {

// An index holding (K1, 5), (K1, 9), (K2, 3) with 2 data bytes each.
class Modes : public BtTest {
 protected:
  void SetUp() override {
    BtTest::SetUp();
    ASSERT_EQ(MAKEX("g.ind", 512), 0);
    ASSERT_EQ(OPENX("g.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "GK", 2, "A ", 'D', 2), 0);
    ASSERT_EQ(CREATXa(h, "EM", 2, "A ", 'D', 2), 0);
    ASSERT_EQ(ADDKEY(h, "GK", "K1", 5, "a5"), 0);
    ASSERT_EQ(ADDKEY(h, "GK", "K1", 9, "a9"), 0);
    ASSERT_EQ(ADDKEY(h, "GK", "K2", 3, "b3"), 0);
  }
  int32_t h = 0;
};

struct ModeCase {
  char mode;
  const char* key;
  int32_t ref;
  int rc;
  const char* wantKey;  // when rc is 0
  int32_t wantRef;
};

std::string caseName(const ::testing::TestParamInfo<ModeCase>& info) {
  const ModeCase& c = info.param;
  std::string m = c.mode == '>' ? "gt" : c.mode == '<' ? "lt" : std::string(1, c.mode);
  return m + "_" + c.key + "_" + (c.ref < 0 ? "m" + std::to_string(-static_cast<int64_t>(c.ref)) : std::to_string(c.ref)) +
         "_" + std::to_string(info.index);
}

class ModeTable : public Modes, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTable, Answer) {
  const ModeCase& c = GetParam();
  char key[3] = {c.key[0], c.key[1], 0};
  int32_t ref = c.ref;
  char data[3] = {};
  ASSERT_EQ(GETKEY(h, "GK", key, &ref, c.mode, nullptr, 2, data), c.rc);
  if (c.rc != 0) return;
  EXPECT_EQ(std::string(key), c.mode == 'E' || c.mode == 'e' ? std::string(c.key) : std::string(c.wantKey));
  EXPECT_EQ(ref, c.wantRef);
  EXPECT_EQ(data[0], c.wantKey[1] == '1' ? 'a' : 'b');
  EXPECT_EQ(data[1] - '0', c.wantRef);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModeTable,
    ::testing::Values(ModeCase{'F', "K1", 6, 0, "K1", 9}, ModeCase{'N', "K1", 9, 0, "K2", 3},
                      ModeCase{'M', "K1", 9, ST_NOKEY, "", 0}, ModeCase{'P', "K2", 3, 0, "K1", 9},
                      ModeCase{'R', "K2", 3, ST_NOKEY, "", 0}, ModeCase{'E', "K1", 77, 0, "K1", 5},
                      ModeCase{'e', "K2", 0, 0, "K2", 3}, ModeCase{'E', "K0", 0, ST_NOKEY, "", 0},
                      ModeCase{'>', "K1", 0, 0, "K2", 3}, ModeCase{'>', "K2", 0, ST_NOKEY, "", 0},
                      ModeCase{'<', "K2", 0, 0, "K1", 9}, ModeCase{'<', "K1", 9, ST_NOKEY, "", 0},
                      ModeCase{'D', "K1", 9, 0, "K1", 9}, ModeCase{'D', "K1", 8, 0, "K1", 5},
                      ModeCase{'C', "K2", 2, ST_NOKEY, "", 0}, ModeCase{'C', "K2", 7, 0, "K2", 3},
                      ModeCase{'G', "K1", 6, 0, "K1", 9}, ModeCase{'G', "K1", 10, ST_NOKEY, "", 0},
                      ModeCase{'M', "K1", 5, 0, "K1", 9}, ModeCase{'R', "K1", 9, 0, "K1", 5},
                      ModeCase{'A', "xx", 0, 0, "K1", 5}, ModeCase{'a', "xx", 0, 0, "K1", 5},
                      ModeCase{'Z', "xx", 0, 0, "K2", 3}, ModeCase{'N', "K2", 3, ST_NOKEY, "", 0},
                      ModeCase{'P', "K1", 5, ST_NOKEY, "", 0}, ModeCase{'F', "K3", 0, ST_NOKEY, "", 0},
                      ModeCase{'D', "K0", 99, ST_NOKEY, "", 0}, ModeCase{'Q', "K1", 5, ST_BADKIND, "", 0}),
    caseName);

TEST_F(Modes, EmptyIndexAndBadMode) {
  char key[3] = "K1";
  int32_t ref = 0;
  for (char mode : {'A', 'Z', 'E', 'F', 'G', 'N', 'M', '>', 'D', 'C', 'P', 'R', '<'})
    EXPECT_EQ(GETKEY(h, "EM", key, &ref, mode, nullptr, 0, nullptr), ST_EMPTYINDEX) << mode;
  // An undefined mode is refused before the index is found empty.
  EXPECT_EQ(GETKEY(h, "EM", key, &ref, 'X', nullptr, 0, nullptr), ST_BADKIND);
  EXPECT_EQ(GETKEY(h, "NO", key, &ref, 'A', nullptr, 0, nullptr), ST_NOINDEX);
  EXPECT_EQ(GETKEY(555, "GK", key, &ref, 'A', nullptr, 0, nullptr), ST_NOTOPEN);
}

TEST_F(Modes, DataLengthWanted) {
  struct Want {
    int32_t wanted;
    const char* got;
  };
  for (Want w : {Want{0, "--"}, Want{1, "a-"}, Want{2, "a9"}, Want{50, "a9"}, Want{-3, "--"}}) {
    char key[3] = "K1";
    int32_t ref = 9;
    char data[8] = "-------";
    ASSERT_EQ(GETKEY(h, "GK", key, &ref, 'G', nullptr, w.wanted, data), 0);
    EXPECT_EQ(std::string(data, 2), w.got) << w.wanted;
    EXPECT_EQ(data[2], '-');
  }
}

TEST_F(Modes, ReferencesAtTheEndsOfTheRange) {
  ASSERT_EQ(ADDKEY(h, "GK", "K1", INT32_MAX, "aM"), 0);
  ASSERT_EQ(ADDKEY(h, "GK", "K2", INT32_MIN, "bm"), 0);
  struct Step {
    char mode;
    const char* key;
    int32_t ref;
    const char* wantKey;
    int32_t wantRef;
  };
  for (Step s : {Step{'N', "K1", INT32_MAX, "K2", INT32_MIN}, Step{'P', "K2", INT32_MIN, "K1", INT32_MAX},
                 Step{'>', "K1", 0, "K1", INT32_MAX}, Step{'<', "K2", 0, "K2", INT32_MIN},
                 Step{'E', "K2", 0, "K2", 3}}) {
    char key[3] = {s.key[0], s.key[1], 0};
    int32_t ref = s.ref;
    ASSERT_EQ(GETKEY(h, "GK", key, &ref, s.mode, nullptr, 0, nullptr), 0) << s.mode;
    EXPECT_EQ(std::string(key), s.wantKey) << s.mode;
    EXPECT_EQ(ref, s.wantRef) << s.mode;
  }
  char key[3] = "K1";
  int32_t ref = INT32_MAX;
  EXPECT_EQ(GETKEY(h, "GK", key, &ref, 'M', nullptr, 0, nullptr), ST_NOKEY);
}

// An index of n keys "k00000".."k(n-1)" (reference i + 1), added in a
// shuffled order into 512-byte blocks: many leaves, three levels.
class LeafSteps : public BtTest {
 protected:
  static std::string keyOf(int i) {
    char k[8];
    std::snprintf(k, sizeof k, "k%05d", i);
    return std::string(k, 6);
  }
  void build(int n) {
    n_ = n;
    ASSERT_EQ(MAKEX("w.ind", 512), 0);
    ASSERT_EQ(OPENX("w.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "WK", 6, "A ", 'D', 0), 0);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) ASSERT_EQ(ADDKEY(h, "WK", keyOf(i).c_str(), i + 1, nullptr), 0);
  }
  // Walks the whole index in one direction: the keys met, in order.
  std::vector<std::string> walk(bool forward) {
    std::vector<std::string> seen;
    char key[7] = {};
    int32_t ref = 0;
    int rc = GETKEY(h, "WK", key, &ref, forward ? 'A' : 'Z', nullptr, 0, nullptr);
    while (rc == 0) {
      EXPECT_EQ(ref, std::stoi(std::string(key + 1, 5)) + 1) << key;
      seen.emplace_back(key, 6);
      rc = GETKEY(h, "WK", key, &ref, forward ? 'N' : 'P', nullptr, 0, nullptr);
    }
    EXPECT_EQ(rc, ST_NOKEY);
    return seen;
  }
  std::vector<std::string> all() const {
    std::vector<std::string> v;
    for (int i = 0; i < n_; ++i) v.push_back(keyOf(i));
    return v;
  }
  int32_t h = 0;
  int n_ = 0;
};

TEST_F(LeafSteps, StepsGoThroughEveryKeyInOrderBothWays) {
  build(3000);
  std::vector<std::string> expected = all();
  EXPECT_EQ(walk(true), expected);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(walk(false), expected);
}

// Over a file open for reading only, a walk lets go of the leaves it has
// left: walks both ways, again, and steps that turn back at a leaf's edge
// still meet every key in order.
TEST_F(LeafSteps, ReadOnlyWalksBothWaysAndBackAgain) {
  build(3000);
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(OPENX("w.ind", 'R', &h), 0);
  std::vector<std::string> expected = all();
  std::vector<std::string> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(walk(true), expected);
  EXPECT_EQ(walk(false), reversed);
  EXPECT_EQ(walk(true), expected);
  // Forward, one step back and forward again, from every key: the step
  // back from the first key of a leaf goes to the leaf just left.
  char key[7] = {};
  int32_t ref = 0;
  ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'A', nullptr, 0, nullptr), 0);
  for (int i = 1; i < n_; ++i) {
    ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'N', nullptr, 0, nullptr), 0);
    ASSERT_EQ(std::string(key, 6), keyOf(i));
    ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'P', nullptr, 0, nullptr), 0);
    ASSERT_EQ(std::string(key, 6), keyOf(i - 1));
    ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'N', nullptr, 0, nullptr), 0);
    ASSERT_EQ(std::string(key, 6), keyOf(i));
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

// A step given a pair other than the last answer, or after the page of the
// last answer changed, finds the neighbour of the pair given, not the one
// beside the slot the last answer stood in.
TEST_F(LeafSteps, AStepFollowsThePairGivenAndTheChangedPage) {
  build(3000);
  char key[7] = "k01000";
  int32_t ref = 0;
  ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'E', nullptr, 0, nullptr), 0);
  ASSERT_EQ(ref, 1001);
  // Another pair: the step starts from it.
  std::memcpy(key, "k02000", 6);
  ref = 2001;
  ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'N', nullptr, 0, nullptr), 0);
  EXPECT_EQ(std::string(key, 6), "k02001");
  // A key put between the last answer and its neighbour: the next step
  // finds it.
  ASSERT_EQ(ADDKEY(h, "WK", "k02001", 1, nullptr), 0);
  std::memcpy(key, "k02001", 6);
  ref = 2002;
  ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'P', nullptr, 0, nullptr), 0);
  EXPECT_EQ(std::string(key, 6), "k02001");
  EXPECT_EQ(ref, 1);
  // The last answer deleted: the step from it still finds its neighbour.
  ASSERT_EQ(DELKEY(h, "WK", "k02001", 1), 0);
  std::memcpy(key, "k02001", 6);
  ref = 1;
  ASSERT_EQ(GETKEY(h, "WK", key, &ref, 'N', nullptr, 0, nullptr), 0);
  EXPECT_EQ(std::string(key, 6), "k02001");
  EXPECT_EQ(ref, 2002);
}

int g_reads = 0;
int countReads(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Read) ++g_reads;
  return 0;
}

// A walk over an index file open for reading only, small enough for the
// page cache, reads its pages in runs: far fewer reads than pages, and the
// same keys in the same order.
TEST_F(LeafSteps, AWalkReadsThePagesOfASmallFileInRuns) {
  build(3000);
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(OPENX("w.ind", 'R', &h), 0);
  g_reads = 0;
  plat::set_fault_injector(countReads);
  const std::vector<std::string> seen = walk(true);
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(seen, all());
  EXPECT_GT(g_reads, 0);
  // A leaf holds at most 30 keys of 6 bytes in 512-byte blocks: read one by
  // one, the leaves alone would take 100 reads.
  EXPECT_LT(g_reads, 3000 / 30 * 3 / 4);
  ASSERT_EQ(CLOSEX(h), 0);
}

}  // namespace

}  // namespace btree_getkey_test
