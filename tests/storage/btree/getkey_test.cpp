// The positioned search, mode by mode.

#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <climits>
#include <cstring>
#include <string>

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

}  // namespace
