// NUX in-process, the standards: the numbering-symbol answers, the printer
// settings word, the condition record and the sort key words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "programs/nux/NUXstnd.h"

namespace {

TEST(NuxStandards, NumberingSymbolAnswers) {
  struct Case {
    const char* answer;
    int message;
    int32_t counter;
    const char* prefix;
  };
  const Case cases[] = {
      {"AB^12", 0, 12 * 16 + 2, "AB "},
      {"7", 0, 7 * 16 + 1, ""},
      {"^^^000000001", 0, 1 * 16 + 9, "   "},
      {"X0100", 0, 100 * 16 + 4, "X"},
      {"ABC", 625, 0, ""},
      {"12A", 625, 0, ""},
      {"ABCD1", 627, 0, ""},
      {"A1234567890", 627, 0, ""},
      // 134217728 x 16 does not fit the 32-bit counter word.
      {"A134217728", 627, 0, ""},
      {"A134217727", 0, 134217727 * 16 + 9, "A"},
  };
  for (const Case& c : cases) {
    int32_t counter = -1;
    std::string prefix = "?";
    EXPECT_EQ(NUXsymbol(c.answer, &counter, &prefix), c.message) << c.answer;
    if (c.message != 0) continue;
    EXPECT_EQ(counter, c.counter) << c.answer;
    EXPECT_EQ(prefix, c.prefix) << c.answer;
  }
}

TEST(NuxStandards, PrinterWord) {
  EXPECT_EQ(NUXdruWord(60, 2, false, true), 154114);
  EXPECT_EQ(NUXdruWord(100, 0, false, false), 800 * 256);
  EXPECT_EQ(NUXdruWord(12, 0, false, false), 300 * 256);
  EXPECT_EQ(NUXdruWord(40, 7, true, false), 401 * 256 + 4);
  EXPECT_EQ(NUXdruWord(80, 5, true, true), 805 * 256 + 6);
}

TEST(NuxStandards, ConditionRecordEndsInZeros) {
  uint8_t out[24];
  for (uint8_t& b : out) b = 0xEE;
  NUXwarRecord(0x01020304, 7, "ABCDEFGHIJKLMNOPQ", out);
  const uint8_t expected[24] = {4, 3, 2, 1, 7, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                'I', 'J', 'K', 'L', 'M', 'N', 0, 0};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(NuxStandards, SortKeyWords) {
  EXPECT_EQ(NUXsortKey(5, false), 5);
  EXPECT_EQ(NUXsortKey(5, true), 16379);
  EXPECT_EQ(NUXsortKey(8191, true), 0x4000 - 8191);
  // 16384 - 8192 = 8192 reads back as a left key on 8192.
  EXPECT_EQ(NUXsortKey(8192, true), -1);
  EXPECT_EQ(NUXsortKey(9000, true), -1);
  EXPECT_EQ(NUXsortKey(9000, false), 9000);
}

}  // namespace
