// The value writer of exchange files: one stored value in every coding,
// the bytes written out by hand from each coding's code chart, and the
// substitutes counted.
#include <gtest/gtest.h>

#include <string>

#include "exchange/KODWAR.h"

namespace kodwar_test {

namespace {

using kodwar::Coding;

struct Case {
  const char* name;
  Coding coding;
  bool control;
  const char* stored;  // the database's text (Polish letters in Mazovia)
  const char* bytes;   // the coding's bytes
  int substitutes;
};

// "~'e" is e with the acute, 0x92 the Mazovia l with the stroke, "~{9731}x"
// the snowman (U+2603), which only UTF-8 holds, "~M" the apostrophe.
const Case kCases[] = {
    {"none", Coding::kNone, false, "A~'e\x92~{9731}x", "A~'e\x92~{9731}x", 0},
    {"iso6937", Coding::kIso6937, false, "A~'e\x92~{9731}x", "A\xC2" "e\xF8?", 1},
    {"ansel", Coding::kAnsel, false, "A~'e\x92~{9731}x", "A\xE2" "e\xB1?", 1},
    {"utf8", Coding::kUtf8, false, "A~'e\x92~{9731}x", "A\xC3\xA9\xC5\x82\xE2\x98\x83", 0},
    {"win1250", Coding::kWin1250, false, "A~'e\x92~{9731}x", "A\xE9\xB3?", 1},
    {"apostrophe_iso6937", Coding::kIso6937, false, "d~Marc", "d'arc", 0},
    {"apostrophe_utf8", Coding::kUtf8, false, "d~Marc", "d'arc", 0},
    // A control field keeps its length: one character, one substitute.
    {"control_iso6937", Coding::kIso6937, true, "a~{9731}xb", "a?b", 1},
    {"control_win1250", Coding::kWin1250, true, "a~{9731}xb", "a?b", 1},
    {"control_ansel", Coding::kAnsel, true, "a~{9731}xb", "a?b", 1},
    {"control_utf8", Coding::kUtf8, true, "a~{9731}xb", "a\xE2\x98\x83" "b", 0},
};

class ValueWriting : public ::testing::TestWithParam<Case> {};

TEST_P(ValueWriting, BytesOfTheCodingAndSubstitutesCounted) {
  const Case& c = GetParam();
  kodwar::Options options;
  options.coding = c.coding;
  kodwar::Counts counts;
  std::string out;
  const std::string stored = c.stored;
  kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), c.control, options,
                counts, out);
  EXPECT_EQ(out, c.bytes);
  EXPECT_EQ(counts.substitutes, c.substitutes);
  EXPECT_EQ(counts.isisBlanks, 0);
}

INSTANTIATE_TEST_SUITE_P(Codings, ValueWriting, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The options besides the coding: ISIS's separators as counted blanks,
// bars dropped from subfield values only, "+" and "!" of control fields,
// "~M" and "~T" kept as the Cyrillic signs.
TEST(ValueWriting, OptionsBesidesTheCoding) {
  auto write = [](const char* stored, bool control, const kodwar::Options& o, kodwar::Counts& counts) {
    std::string out, s = stored;
    kodwar::write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), control, o, counts, out);
    return out;
  };
  kodwar::Options isis;
  isis.isis = true;
  kodwar::Counts counts;
  EXPECT_EQ(write("a#b^c", false, isis, counts), "a b c");
  EXPECT_EQ(counts.isisBlanks, 2);

  kodwar::Options bars;
  bars.dropBars = true;
  kodwar::Counts none;
  EXPECT_EQ(write("The |cat", false, bars, none), "The cat");
  EXPECT_EQ(write("a|b", true, bars, none), "a|b");

  kodwar::Options signs;
  signs.controlSigns = true;
  EXPECT_EQ(write("ab+c!d", true, signs, none), "ab c|d");
  EXPECT_EQ(write("ab+c!d", false, signs, none), "ab+c!d");

  kodwar::Options keep;
  keep.escapesMT = true;
  keep.coding = Coding::kUtf8;
  // Kept, "~M" is the soft sign and "~T" the hard sign.
  EXPECT_EQ(write("~M~T", false, keep, none), "\xD0\xAC\xD0\xAA");
  EXPECT_EQ(none.substitutes, 0);
  EXPECT_EQ(none.isisBlanks, 0);
}

}  // namespace

}  // namespace kodwar_test
