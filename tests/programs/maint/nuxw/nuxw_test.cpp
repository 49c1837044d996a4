// The fine per day: its stored form from what was typed, and its display
// form from what is stored (every stored value shown in full).
#include <gtest/gtest.h>

#include <string>

#include "programs/maint/nuxw/NUXW.h"

namespace nuxw_test {

namespace {

struct FineCase {
  const char* typed;
  int32_t stored;  // d * 10 + c
  const char* shown;
};

// Expected forms worked out from the rules: d the digits as one number, c 0
// without a separator, else 1 + the digits after it; shown right-aligned in
// 5 columns with the point c - 1 digits from the right.
const FineCase kFines[] = {
    {"2", 20, "    2"},
    {"1,5", 152, "  1.5"},
    {"0,25", 253, " 0.25"},
    {"5,", 51, "   5."},
    {"1,50", 1503, " 1.50"},
    {"12", 120, "   12"},
    {",5", 52, "  0.5"},
    {"0.005", 54, "0.005"},
    {"654", 6540, "  654"},
    // Four digits after the separator (c = 5) need six columns.
    {"0,1234", 12345, "0.1234"},
    {"6,549", 65494, "6.549"},
};

TEST(NuxwFine, TypedStoredAndShown) {
  for (const FineCase& c : kFines) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(fineStored(c.typed), c.stored);
    EXPECT_EQ(fineShown(static_cast<uint16_t>(c.stored)), c.shown);
  }
}

TEST(NuxwFine, NothingStoredShowsFiveBlanks) { EXPECT_EQ(fineShown(0), "     "); }

// The typed text's number is read whole: d up to (2^31 - 1 - 9) / 10 is
// stored exactly, one past it and longer runs are refused (-1), never
// wrapped; more than eight decimals would carry c into d, refused so too.
TEST(NuxwFine, ANumberPastTheStoredWordIsRefused) {
  const struct {
    const char* typed;
    int32_t stored;
  } cases[] = {
      {"214748363", 2147483630},
      {"21474836,3", 2147483632},
      {"0,12345678", 123456789},
      {"214748364", -1},
      {"4294967336", -1},
      {"99999999999999999999", -1},
      {"0,123456789", -1},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(fineStored(c.typed), c.stored);
  }
}

// Values no input of this program makes but another writer may have
// stored: shown whole, never cut to five columns.
TEST(NuxwFine, EveryStoredValueShownInFull) {
  EXPECT_EQ(fineShown(65535), "0.6553");      // d 6553, 4 decimals
  EXPECT_EQ(fineShown(19), "0.00000001");     // d 1, 8 decimals
  EXPECT_EQ(fineShown(65530), " 6553");
}

}  // namespace

}  // namespace nuxw_test
