// NUX in-process, the standards: the numbering-symbol answers, the printer
// settings word, the condition record and the sort key words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "programs/nux/NUXstnd.h"
#include "programs/nux/NUXszu.h"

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

TEST(NuxStandards, QuestionRowsMappedByName) {
  NameTables from, to;
  from.indexes = {"", "tytul", "autor", "isbn"};
  to.indexes = {"", "autor", "tytul"};
  from.elements = {"245", "245\x1F" "a", "100", "100\x1F" "a", "650", "650\x1F" "a"};
  to.elements = {"100", "100\x1F" "a", "245", "245\x1F" "a", "245\x1F" "b"};
  auto row = [](int number, int kind) {
    return std::string{static_cast<char>(number & 0xFF), static_cast<char>(number >> 8), static_cast<char>(kind), '=', ' '};
  };
  // Rows: index autor, index isbn (none here), 245/a, 650/a (none here),
  // field 100, the whole document, the entry date; combined by LUB.
  std::string entry(116, '\0');
  entry[0] = static_cast<char>(7 + 32);
  const std::string rows = row(2, 0) + row(3, 0) + row(1, 1) + row(5, 1) + row(2, 1) + row(8192, 1) + row(10002, 2);
  entry.replace(1, rows.size(), rows);
  entry.replace(76, 5, "Nazwa");
  uint8_t* e = reinterpret_cast<uint8_t*>(entry.data());
  EXPECT_EQ(NUXszMap(e, from, to), 2);
  const std::string mapped = row(1, 0) + row(3, 1) + row(0, 1) + row(8192, 1) + row(10002, 2);
  EXPECT_EQ(entry[0], static_cast<char>(5 + 32));
  EXPECT_EQ(entry.substr(1, 75), mapped + std::string(75 - mapped.size(), '\0'));
  EXPECT_EQ(entry.substr(76, 5), "Nazwa");

  // Nothing left: the entry is empty.
  std::string lone(116, '\0');
  lone[0] = 1;
  lone.replace(1, 5, row(4, 1));
  EXPECT_EQ(NUXszMap(reinterpret_cast<uint8_t*>(lone.data()), from, to), 1);
  EXPECT_EQ(lone[0], 0);
}

}  // namespace
