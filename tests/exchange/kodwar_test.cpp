// The value conversion of exchange files.  Writing: one stored value in
// every coding, the bytes written out by hand from each coding's code
// chart, and the substitutes counted.  Reading: each coding's bytes of one
// text stored in one form (storedforms.h), what a reader passes besides the
// coding, and its hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/KODWAR.h"
#include "tests/exchange/randommarks.h"
#include "tests/exchange/storedforms.h"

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
    // The guillemets "~<" and "~>", as the screen shows them: the coding's
    // own (MARC-8 has them in its Greek set), never the escape's text.
    {"guillemets_utf8", Coding::kUtf8, false, "~<a~>", "\xC2\xAB" "a\xC2\xBB", 0},
    {"guillemets_iso6937", Coding::kIso6937, false, "~<a~>", "\xAB" "a\xBB", 0},
    {"guillemets_win1250", Coding::kWin1250, false, "~<a~>", "\xAB" "a\xBB", 0},
    {"guillemets_ansel", Coding::kAnsel, false, "~<a~>", "\x1B(S0\x1B(Ba\x1B(S1\x1B(B", 0},
    {"guillemets_control_win1250", Coding::kWin1250, true, "~<a~>", "\xAB" "a\xBB", 0},
    // As older imports stored them, by number: written the same.
    {"guillemets_by_number_iso6937", Coding::kIso6937, false, "~{171}xa~{187}x", "\xAB" "a\xBB", 0},
    {"guillemets_by_number_win1250", Coding::kWin1250, false, "~{171}xa~{187}x", "\xAB" "a\xBB", 0},
    {"guillemets_by_number_utf8", Coding::kUtf8, false, "~{171}xa~{187}x", "\xC2\xAB" "a\xC2\xBB", 0},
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

// The database's own code page (the delimited export): the stored bytes,
// a character outside it as its escape and a byte an import could not
// read as one "?", both counted; with the display's settings, Polish
// letters plain, escapes as the screen's letters (IBM Latin 2's e with the
// acute, 0x82; a "~{n}" as its fallback letter), the separators left out.
TEST(ValueWriting, TheDatabasesOwnCodePage) {
  struct Case {
    const char* name;
    const char* stored;
    bool plain;
    bool letters;
    bool hide;
    const char* bytes;
    int substitutes;
  };
  const Case cases[] = {
      {"stored bytes", "Ab\x86 ~'e", false, false, false, "Ab\x86 ~'e", 0},
      {"a literal tilde", "a~~b", false, false, false, "a~~b", 0},
      {"a character outside", "~{261}x", false, false, false, "~{261}x", 1},
      {"a byte not read", "a~N\xC0" "b", false, false, false, "a?b", 1},
      {"separators kept", "a|b\xBA" "c", false, false, false, "a|b\xBA" "c", 0},
      {"separators left out", "a|b\xBA" "c", false, false, true, "abc", 0},
      {"escapes as letters", "~'e ~{261}x ~~", false, true, false, "\x82 x ~", 1},
      {"Polish letters plain", "\x86\x8D" "b", true, false, false, "acb", 0},
  };
  for (const Case& c : cases) {
    kodwar::Options o;
    o.coding = Coding::kCodePage;
    o.plainLetters = c.plain;
    o.escapesAsLetters = c.letters;
    o.hideSeparators = c.hide;
    kodwar::Counts counts;
    std::string out;
    const std::string stored = c.stored;
    kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), false, o, counts,
                  out);
    EXPECT_EQ(out, c.bytes) << c.name;
    EXPECT_EQ(counts.substitutes, c.substitutes) << c.name;
  }
}

// ---- reading

std::string readAs(int coding, const std::string& bytes, const kodwar::ReadOptions& base = {},
                   kodwar::ReadHooks* hooks = nullptr) {
  kodwar::ReadOptions o = base;
  o.coding = static_cast<Coding>(coding);
  std::string out;
  kodwar::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), o, hooks, out);
  return out;
}

// Every arrival of a text, composed or decomposed, in any coding that has
// it, is stored in the text's one form.
TEST(ValueReading, OneStoredFormWhateverTheCoding) {
  for (const storedforms::Text& t : storedforms::texts())
    for (const storedforms::Arrival& a : t.arrivals)
      EXPECT_EQ(readAs(a.coding, a.bytes), t.stored) << t.what << ", coding " << a.coding;
}

// A round trip changes nothing: the stored form written in each coding
// that brought the text and read back is the stored form again, with no
// substitute.
TEST(ValueReading, WrittenAndReadBackUnchanged) {
  for (const storedforms::Text& t : storedforms::texts()) {
    for (const storedforms::Arrival& a : t.arrivals) {
      kodwar::Options o;
      o.coding = static_cast<Coding>(a.coding);
      kodwar::Counts counts;
      std::string out;
      kodwar::write(reinterpret_cast<const uint8_t*>(t.stored.data()), static_cast<int>(t.stored.size()), false, o,
                    counts, out);
      // A byte no coding could read is not written back as that byte.
      if (t.stored.find("~N") != std::string::npos) continue;
      EXPECT_EQ(counts.substitutes, 0) << t.what << ", coding " << a.coding;
      EXPECT_EQ(readAs(a.coding, out), t.stored) << t.what << ", coding " << a.coding;
    }
  }
}

// Besides the coding: what a blank and a "|" are stored as, ISO 6937's
// acute letters kept as escapes, the database's code page; the bytes as
// they are without a coding (no "~" doubled), what the form cannot hold
// (252, 253, 255) never stored as itself, and a control character stored
// as a blank is stored there, in every coding.
TEST(ValueReading, OptionsBesidesTheCoding) {
  struct Case {
    const char* name;
    int coding;
    const char* bytes;
    char blank;
    char bar;
    bool acute;
    int codePage;
    const char* stored;
  };
  const Case cases[] = {
      {"control signs in UTF-8", 3, "a b|c\xC3\xA9 |", '+', '!', false, 0, "a+b!c~'e+!"},
      {"control signs in ISO 6937", 1, "a b|\xC2z", '+', '!', false, 0, "a+b!\xA6"},
      {"control signs without a coding", 0, "a b|", '+', '!', false, 0, "a+b!"},
      {"indicator blanks", 3, "  ", '.', '|', false, 0, ".."},
      {"subfield blanks and bars", 4, "a b|", ' ', '|', false, 0, "a b|"},
      {"ISO 6937 acute letters as letters", 1, "\xC2z\xC2o", ' ', '|', false, 0, "\xA6\xA2"},
      {"ISO 6937 acute letters as escapes", 1, "\xC2z\xC2o", ' ', '|', true, 0, "~'z~'o"},
      {"the acute option is ISO 6937's only", 4, "\x9F\xF3", ' ', '|', true, 0, "\xA6\xA2"},
      // Latin 2 (code page 1): z with the acute 0xAB, o with the acute 0xA2.
      {"code page Latin 2", 3, "\xC5\xBA\xC3\xB3", ' ', '|', false, 1, "\xAB\xA2"},
      // The edit form's own marks (252, 253, 255) cannot stand as
      // themselves: bytes not read, each "~N?".
      {"no coding: bytes as they are", 0, "a~b\xE9\x01\xFE", ' ', '|', false, 0, "a~b\xE9 \xFE"},
      {"no coding: the form's marks", 0, "\xFC\xFD\xFF" "a", ' ', '|', false, 0, "~N?~N?~N?a"},
      {"UTF-8 control bytes", 3, "a\x01\x1F" "b", ' ', '|', false, 0, "a  b"},
      {"Windows 1250 control bytes", 4, "a\x01\x1F" "b", ' ', '|', false, 0, "a  b"},
      {"control bytes in a control field", 3, "a\tb\x1B", '+', '!', false, 0, "a+b+"},
      {"MARC-8 control bytes", 2, "a\t\x1B" "cb", ' ', '|', false, 0, "a  cb"},
  };
  for (const Case& c : cases) {
    kodwar::ReadOptions o;
    o.blank = c.blank;
    o.bar = c.bar;
    o.iso6937Acute = c.acute;
    o.codePage = c.codePage;
    EXPECT_EQ(readAs(c.coding, c.bytes, o), c.stored) << c.name;
  }
}

// The hooks: one call per stored character (a letter with its marks, an
// escape, a byte not read, a control character), whatever the coding; each
// byte the coding does not read named, and each control character.
TEST(ValueReading, HooksSeeEachCharacterAndEachByteNotRead) {
  struct Counter : kodwar::ReadHooks {
    void character(std::string& out) override { out += '|'; }
    void unread(uint8_t byte) override { bytes.push_back(byte); }
    void control(uint8_t byte) override { controls.push_back(byte); }
    std::vector<uint8_t> bytes, controls;
  };
  struct Case {
    int coding;
    const char* bytes;
    const char* stored;  // a "|" after each character
    std::vector<uint8_t> unread;
    std::vector<uint8_t> controls = {};
  };
  const Case cases[] = {
      {3, "ab e\xCC\x81\xD0\x96\xC0", "a|b| |~'e|~{1046}\xA1|~N\xC0|", {0xC0}},
      {3, "L\xC3\xA9 L", "L|~'e| |L|", {}},
      {1, "ab\xC2" "e\xC9x", "a|b|~'e|~N\xC9|x|", {0xC9}},
      {4, "a\xB9~", "a|\x86|~~|", {}},
      {2, "a\xE2" "e\xF2\xE7s", "a|~'e|~{7785}x|", {}},
      {0, "ab\xE9", "a|b|\xE9|", {}},
      // An empty value; a mark with no letter before it; a mark that ends
      // the value on a no-break space, the form of a mark on no letter.
      {3, "", "", {}},
      {3, "\xCC\x81x", "~{769}x|x|", {}},
      {3, "a\xC2\xA0\xCC\x81", "a|~'|", {}},
      // Control characters, each one stored character in every coding.
      {3, "a\tb\x01", "a| |b| |", {}, {9, 1}},
      {1, "\x1F" "a", " |a|", {}, {31}},
      {4, "a\x0Dz", "a| |z|", {}, {13}},
      {2, "\x1B" "c\x07", " |c| |", {}, {27, 7}},
      {0, "a\x0Bz", "a| |z|", {}, {11}},
  };
  for (const Case& c : cases) {
    Counter hooks;
    EXPECT_EQ(readAs(c.coding, c.bytes, {}, &hooks), c.stored) << c.bytes;
    EXPECT_EQ(hooks.bytes, c.unread) << c.bytes;
    EXPECT_EQ(hooks.controls, c.controls) << c.bytes;
  }
}

// Hooks that want only the first characters of a value told are told of
// those and of no more, whether the characters came in a run of plain
// ones, with marks, or as bytes of a single-byte coding; the value is
// stored whole all the same, and bytes not read are told whatever told says.
TEST(ValueReading, HooksAreToldOfTheFirstCharactersTheyWant) {
  struct Counter : kodwar::ReadHooks {
    explicit Counter(size_t n) { told = n; }
    void character(std::string& out) override { out += '|'; }
    void unread(uint8_t byte) override { bytes.push_back(byte); }
    std::vector<uint8_t> bytes;
  };
  struct Case {
    int coding;
    const char* bytes;
    size_t told;
    const char* stored;  // a "|" after each character told
    std::vector<uint8_t> unread = {};
  };
  const Case cases[] = {
      {3, "abcdef", 0, "abcdef"},
      {3, "abcdef", 2, "a|b|cdef"},
      {3, "abcdef", 6, "a|b|c|d|e|f|"},
      {3, "abcdef", 9, "a|b|c|d|e|f|"},
      // A run of plain characters, a mark on its last, and a run after.
      {3, "ab e\xCC\x81xyz", 4, "a|b| |~'e|xyz"},
      {3, "ab e\xCC\x81xyz", 5, "a|b| |~'e|x|yz"},
      {3, "\xC3\xA9xy\xC0z", 3, "~'e|x|y|~N\xC0z", {0xC0}},
      {2, "ab\xE2" "ecd", 3, "a|b|~'e|cd"},
      {1, "ab\xC2" "ecd", 1, "a|b~'ecd"},
      {0, "abc\xE9", 3, "a|b|c|\xE9"},
  };
  for (const Case& c : cases) {
    Counter hooks(c.told);
    EXPECT_EQ(readAs(c.coding, c.bytes, {}, &hooks), c.stored) << c.bytes << ", told " << c.told;
    EXPECT_EQ(hooks.bytes, c.unread) << c.bytes << ", told " << c.told;
  }
}

}  // namespace

}  // namespace kodwar_test

namespace kodwar_test {

namespace {

// Each malformed UTF-8 sequence (overlong forms, surrogates, past
// U+10FFFF, cut, a lone continuation byte, FE and FF) is read byte by byte
// as bytes not read: every one of them told to the hooks, none taken for
// another character, none left out; the letters around them stay.
TEST(ValueReading, MalformedUtf8IsBytesNotReadEachSaid) {
  struct Said : kodwar::ReadHooks {
    void unread(uint8_t byte) override {
      char t[8];
      std::snprintf(t, sizeof t, " %02X", byte);
      if (said.find(t) == std::string::npos) said += t;
    }
    void control(uint8_t byte) override { controls.push_back(byte); }
    std::string said;
    std::vector<uint8_t> controls;
  };
  int rows = 0;
  for (const storedforms::Text& t : storedforms::texts()) {
    if (t.said.empty()) continue;
    ++rows;
    for (const storedforms::Arrival& a : t.arrivals) {
      Said hooks;
      EXPECT_EQ(readAs(a.coding, a.bytes, {}, &hooks), t.stored) << t.what;
      EXPECT_EQ(hooks.said, t.said) << t.what;
      EXPECT_TRUE(hooks.controls.empty()) << t.what;
    }
  }
  EXPECT_GE(rows, static_cast<int>(storedforms::malformed().size()));
}

// A stored byte not read is never written as a character of its own: in
// UTF-8 each "~N" and its byte is one counted U+FFFD, so the malformed
// input is said again on the way out.
TEST(ValueReading, BytesNotReadWrittenAsCountedSubstitutes) {
  for (const storedforms::Malformed& m : storedforms::malformed()) {
    const std::string stored = readAs(storedforms::kUtf8, "a" + m.bytes + "z");
    size_t notRead = 0;
    for (size_t k = stored.find("~N"); k != std::string::npos; k = stored.find("~N", k + 3)) ++notRead;
    kodwar::Options o;
    o.coding = Coding::kUtf8;
    kodwar::Counts counts;
    std::string out;
    kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), false, o, counts,
                  out);
    std::string expected = "a";
    for (size_t k = 0; k < notRead; ++k) expected += "\xEF\xBF\xBD";
    for (const char c : m.bytes)
      if (static_cast<unsigned char>(c) < 0x80) expected += c;
    expected += "z";
    EXPECT_EQ(out, expected) << m.what;
    EXPECT_EQ(counts.substitutes, static_cast<int>(notRead)) << m.what;
  }
}

}  // namespace

}  // namespace kodwar_test

namespace kodwar_test {

namespace {

std::string writeAs(int coding, const std::string& stored, kodwar::Counts& counts, bool control = false) {
  kodwar::Options o;
  o.coding = static_cast<Coding>(coding);
  std::string out;
  kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), control, o, counts,
                out);
  return out;
}

// Random texts of letters with marks of every class in every order: the
// text, its NFC and its NFD (Python's) are stored one way, the UTF-8
// writer writes that as the NFC, and every other coding writes it either
// whole (read back the same) or with substitutes counted.
TEST(ValueReading, RandomMarksKeepTheirOrderThroughEveryCoding) {
  const std::vector<randommarks::Text>& texts = randommarks::texts();
  ASSERT_FALSE(texts.empty()) << "python3 with unicodedata is needed";
  for (const randommarks::Text& t : texts) {
    const std::string stored = readAs(storedforms::kUtf8, t.utf8);
    EXPECT_EQ(readAs(storedforms::kUtf8, t.nfc), stored) << randommarks::hex(t.utf8);
    EXPECT_EQ(readAs(storedforms::kUtf8, t.nfd), stored) << randommarks::hex(t.utf8);
    kodwar::Counts counts;
    EXPECT_EQ(writeAs(storedforms::kUtf8, stored, counts), t.nfc) << randommarks::hex(t.utf8) << " stored " << stored;
    EXPECT_EQ(counts.substitutes, 0);
    for (const int coding : {storedforms::kIso6937, storedforms::kMarc8, storedforms::kWin1250}) {
      kodwar::Counts c;
      const std::string out = writeAs(coding, stored, c);
      if (c.substitutes == 0)
        EXPECT_EQ(readAs(coding, out), stored) << randommarks::hex(t.utf8) << ", coding " << coding;
      else
        EXPECT_NE(out.find('?'), std::string::npos) << randommarks::hex(t.utf8) << ", coding " << coding;
    }
  }
}

// A letter with the long solidus overlay (U+0338), which MARC-8 and the
// single-byte codings lack: one counted substitute, never "/" and the
// letter; in a control field it keeps its one place.
TEST(ValueWriting, ALetterWithTheSolidusOverlayIsOneSubstitute) {
  const std::string stored = readAs(storedforms::kUtf8, "ax\xCC\xB8z");
  for (const int coding : {storedforms::kIso6937, storedforms::kMarc8, storedforms::kWin1250}) {
    for (const bool control : {false, true}) {
      kodwar::Counts c;
      EXPECT_EQ(writeAs(coding, stored, c, control), "a?z") << coding << " stored " << stored;
      EXPECT_EQ(c.substitutes, 1) << coding;
    }
  }
  kodwar::Counts c;
  EXPECT_EQ(writeAs(storedforms::kUtf8, stored, c), "ax\xCC\xB8z");
  EXPECT_EQ(c.substitutes, 0);
}

// An iota, an enclosing circle (class 0), then a
// breve below and a grave: nothing moves across the circle, nothing
// composes with the iota across it.
TEST(ValueReading, NoMarkCrossesAMarkOfClassZero) {
  const std::string in = "\xCE\x99\xE2\x83\x9D\xCC\xAE\xCC\x80";
  const std::string stored = readAs(storedforms::kUtf8, in);
  kodwar::Counts c;
  EXPECT_EQ(writeAs(storedforms::kUtf8, stored, c), in) << stored;
  // The grave before the circle composes with the iota (U+1FDA).
  const std::string before = "\xCE\x99\xCC\x80\xE2\x83\x9D\xCC\xAE";
  EXPECT_EQ(writeAs(storedforms::kUtf8, readAs(storedforms::kUtf8, before), c), "\xE1\xBF\x9A\xE2\x83\x9D\xCC\xAE");
}

}  // namespace

}  // namespace kodwar_test
