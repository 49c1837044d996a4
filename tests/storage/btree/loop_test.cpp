// Walks through an index: on a sound tree every entry in order (duplicates
// of a key by rising reference); on a tree whose child links lead back to
// pages met before, a walk ends with the damage code instead of coming
// round again and again.

#include "storage/btree.h"
#include "storage/btree/btsupport.h"
#include "support/fixture.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace btree_loop_test {

using namespace bttest;

namespace {

constexpr int kKeyLen = 4;
using Pair = std::pair<std::string, int32_t>;

// The walks of the callers: a start and a step passed the last answer.
struct Walk {
  const char* name;
  char start;      // A, Z, or a mode searched from (startKey, startRef)
  char step;
  bool forward;
  bool oneKey;     // the walk stays within the key of its start
};
const Walk kWalks[] = {
    {"next", 'A', 'N', true, false},           // the ordered walk
    {"previous", 'Z', 'P', false, false},
    {"next key", 'A', '>', true, false},       // one line per key
    {"previous key", 'Z', '<', false, false},
    {"first at or after", 'A', 'F', true, false},  // F with the reference after the last
    {"same key forward", 'E', 'M', true, true},    // the documents of one key
    {"same key backward", 'C', 'R', false, true},
};

// Keys "K00 " .. "K11 " with references 10k+1, 10k+5, 10k+9, and "K05 " with
// 30 more (200 .. 229): with 8 entries a page the tree has three levels,
// and the duplicates of "K05 " fill whole pages.
std::vector<Pair> entries() {
  std::vector<Pair> v;
  for (int k = 0; k < 12; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "K%02d ", k);
    for (int r : {1, 5, 9}) v.push_back({key, 10 * k + r});
    if (k == 5)
      for (int r = 200; r < 230; ++r) v.push_back({key, r});
  }
  std::sort(v.begin(), v.end());
  return v;
}

const std::string kDupKey = "K05 ";

class Walks : public BtTest {
 protected:
  // The first count entries; single: 60 duplicates of kDupKey alone.
  void build(int count, bool single = false) {
    std::vector<Pair> all = entries();
    all.resize(static_cast<size_t>(count));
    if (single) {
      all.clear();
      for (int r = 1; r <= 60; ++r) all.push_back({kDupKey, r});
    }
    want = all;
    std::shuffle(all.begin(), all.end(), std::mt19937(7));
    // L 112: e = 12, m = 4, 8 entries a page.
    ASSERT_EQ(MAKEX("w.ind", 112), 0);
    ASSERT_EQ(OPENX("w.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "LP", kKeyLen, "A ", 'D', 0), 0);
    for (const Pair& p : all) ASSERT_EQ(ADDKEY(h, "LP", p.first.data(), p.second, nullptr), 0);
    ASSERT_EQ(CLOSEX(h), 0);
  }
  void open() { ASSERT_EQ(OPENX("w.ind", 'R', &h), 0); }

  // Runs a walk for at most `bound` answers; the answers and the status
  // that ended it.
  int walk(const Walk& w, size_t bound, std::vector<Pair>* seen) {
    char key[kKeyLen + 1] = {};
    std::memcpy(key, kDupKey.data(), kKeyLen);
    int32_t ref = w.start == 'C' ? INT32_MAX : 0;
    int rc = GETKEY(h, "LP", key, &ref, w.start, nullptr, 0, nullptr);
    while (rc == ST_OK && seen->size() < bound) {
      seen->push_back({std::string(key, kKeyLen), ref});
      int32_t from = ref;
      if (w.step == 'F') {
        if (ref == INT32_MAX) break;
        from = ref + 1;
      }
      ref = from;
      rc = GETKEY(h, "LP", key, &ref, w.step, nullptr, 0, nullptr);
    }
    return rc;
  }

  // What the walk yields on a sound tree, from the rules of the modes.
  std::vector<Pair> expected(const Walk& w) const {
    std::vector<Pair> v;
    for (const Pair& p : want) {
      if (w.oneKey && p.first != kDupKey) continue;
      // One line per key: its first entry forward, its last backward.
      if (w.step == '>' && !v.empty() && v.back().first == p.first) continue;
      if (w.step == '<' && !v.empty() && v.back().first == p.first) v.pop_back();
      v.push_back(p);
    }
    if (!w.forward) std::reverse(v.begin(), v.end());
    return v;
  }

  int32_t h = 0;
  std::vector<Pair> want;
};

// ---- a sound tree: every entry once, in order ----------------------------

struct SoundCase {
  int walk;    // index into kWalks
  int count;   // entries loaded
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << kWalks[c.walk].name << ", " << c.count << " entries"; }

class SoundWalks : public Walks, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundWalks, YieldEveryEntryInOrder) {
  const SoundCase& c = GetParam();
  const Walk& w = kWalks[c.walk];
  build(c.count);
  open();
  std::vector<Pair> seen;
  const int rc = walk(w, 10 * want.size(), &seen);
  EXPECT_EQ(rc, ST_NOKEY) << w.name;
  EXPECT_EQ(seen, expected(w)) << w.name;
  CLOSEX(h);
}

std::vector<SoundCase> soundCases() {
  std::vector<SoundCase> v;
  const int total = static_cast<int>(entries().size());
  // A single page (the first 8 entries), then the whole three-level tree.
  for (int n : {8, total})
    for (int i = 0; i < static_cast<int>(std::size(kWalks)); ++i)
      if (!(kWalks[i].oneKey && n == 8)) v.push_back({i, n});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Table, SoundWalks, ::testing::ValuesIn(soundCases()),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                           std::string n = kWalks[info.param.walk].name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n + "_" + std::to_string(info.param.count);
                         });

// ---- a tree that loops: the walk stops with the damage code --------------

struct LoopCase {
  int walk;
  bool forwardLoop;  // the damage a forward walk comes round through
};

void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << kWalks[c.walk].name << (c.forwardLoop ? ", forward loop" : ", backward loop");
}

class LoopWalks : public Walks, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopWalks, StopWithTheDamageCode) {
  const LoopCase& c = GetParam();
  const Walk& w = kWalks[c.walk];
  // The walks within one key go through an index of one key, so that the
  // damaged root entry is one of theirs.
  build(static_cast<int>(entries().size()), w.oneKey);
  ASSERT_EQ(qelfix::loopIndex("w.ind", "LP", c.forwardLoop), "");
  open();
  // Before the damage was reported, a walk came round without end: the
  // bound makes such a walk fail here instead of hanging.
  const size_t bound = 4 * want.size();
  std::vector<Pair> seen;
  const int rc = walk(w, bound, &seen);
  ASSERT_LT(seen.size(), bound) << w.name << ": the walk came round";
  // A walk through the damage stops there with the code of its direction;
  // one that does not pass the looping link ends as on a sound tree.
  if (w.forward == c.forwardLoop) EXPECT_EQ(rc, w.forward ? ST_STEPNEXT : ST_STEPPREV) << w.name;
  else EXPECT_TRUE(rc == ST_NOKEY || rc == (w.forward ? ST_STEPNEXT : ST_STEPPREV)) << w.name << " " << rc;
  EXPECT_TRUE(btIndexDamaged(rc) || rc == ST_NOKEY);
  // Up to there, every answer lay beyond the one before.
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_TRUE(w.forward ? seen[i - 1] < seen[i] : seen[i] < seen[i - 1]) << w.name << " at " << i;
  CLOSEX(h);
}

std::vector<LoopCase> loopCases() {
  std::vector<LoopCase> v;
  for (int i = 0; i < static_cast<int>(std::size(kWalks)); ++i)
    for (bool f : {true, false}) v.push_back({i, f});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Table, LoopWalks, ::testing::ValuesIn(loopCases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           std::string n = kWalks[info.param.walk].name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n + (info.param.forwardLoop ? "_forward_loop" : "_backward_loop");
                         });

// The step that meets the damage hands nothing out: the caller's key and
// reference stay those of the last good answer.
TEST_F(Walks, ASearchAnsweredOnTheWrongSideLeavesTheCallersPair) {
  build(static_cast<int>(entries().size()));
  ASSERT_EQ(qelfix::loopIndex("w.ind", "LP", true), "");
  open();
  // The root's first entry, then the entry after it: through the damaged
  // link the search lands in the first leaf.
  char key[kKeyLen + 1] = {};
  int32_t ref = 0;
  std::vector<Pair> seen;
  int rc = walk(kWalks[0], 4 * want.size(), &seen);
  ASSERT_EQ(rc, ST_STEPNEXT);
  ASSERT_FALSE(seen.empty());
  const Pair last = seen.back();
  std::memcpy(key, last.first.data(), kKeyLen);
  ref = last.second;
  EXPECT_EQ(GETKEY(h, "LP", key, &ref, 'N', nullptr, 0, nullptr), ST_STEPNEXT);
  EXPECT_EQ(std::string(key, kKeyLen), last.first);
  EXPECT_EQ(ref, last.second);
  CLOSEX(h);
}

}  // namespace

}  // namespace btree_loop_test
