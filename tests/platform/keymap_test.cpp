// Terminal key sequences to PC keys.
#include "platform/keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace keymap_test {

namespace {

using plat::Key;

// A row must decode on its own with the defaults of decode: input complete, code page 1, no extra
// table. The Ctrl+Space test runs over the same rows, so a new row is checked there as well.
struct Case {
  const char* name;
  // Built from a literal, this string ends at the first NUL, so a row cannot carry one. The
  // Ctrl+Space test therefore puts its NUL in front by count.
  std::string bytes;
  Key key;
  // May be less than the length of bytes: "Esc Esc" uses 1 of 2 and leaves the second Esc for the
  // next call.
  size_t used;
};

// Returns the key and hands the number of bytes consumed back through used. With complete set to
// false the decoder is told that more bytes may follow, so it may consume none and wait.
Key decode(const std::string& s, size_t* used, bool complete = true, int cp = 1,
           const plat::SequenceTable& extra = {}) {
  Key k;
  *used = plat::decode_terminal_key(reinterpret_cast<const uint8_t*>(s.data()), s.size(), complete, cp, extra, &k);
  return k;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// It makes a failing parameter print as its name, not as a dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The parameterised rows register as Keys/TerminalSequence, so the plain tests below can share the
// name without a clash of suites.
class TerminalSequence : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSequence, DecodesToThePcKey) {
  const Case& c = GetParam();
  size_t used = 0;
  Key k = decode(c.bytes, &used);
  EXPECT_EQ(used, c.used) << c.name;
  EXPECT_EQ(k.count, c.key.count) << c.name;
  EXPECT_EQ(k.bytes[0], c.key.bytes[0]) << c.name;
  EXPECT_EQ(k.bytes[1], c.key.bytes[1]) << c.name;
  EXPECT_EQ(k.bell, c.key.bell) << c.name;
}

// The number before the final character carries the modifier: 2 is Shift, 3 Alt, 5 Ctrl, so Esc
// [1;5D is Ctrl+Left, 115, in 6 bytes. Where a letter or digit that is also a hexadecimal digit
// follows an escape, the literal is split, as in "\x1b" "a"; joined, the a would be read as part
// of the escape.
const Case kCases[] = {
    {"F1 ss3", "\x1bOP", Key::ext(59), 3},
    {"F4 ss3", "\x1bOS", Key::ext(62), 3},
    {"F5", "\x1b[15~", Key::ext(63), 5},
    {"F10", "\x1b[21~", Key::ext(68), 5},
    {"F11", "\x1b[23~", Key::ext(133), 5},
    {"F12", "\x1b[24~", Key::ext(134), 5},
    {"Shift+F3", "\x1b[1;2R", Key::ext(86), 6},
    {"Shift+F10", "\x1b[21;2~", Key::ext(93), 7},
    {"Ctrl+F1", "\x1b[1;5P", Key::ext(94), 6},
    {"Alt+F2", "\x1b[1;3Q", Key::ext(105), 6},
    {"Ctrl+F12", "\x1b[24;5~", Key::ext(138), 7},
    {"Alt+F11", "\x1b[23;3~", Key::ext(139), 7},
    {"Shift+F12", "\x1b[24;2~", Key::ext(136), 7},
    {"F1 linux console", "\x1b[[A", Key::ext(59), 4},
    {"Up", "\x1b[A", Key::ext(72), 3},
    {"Up application mode", "\x1bOA", Key::ext(72), 3},
    {"Left", "\x1b[D", Key::ext(75), 3},
    {"Ctrl+Left", "\x1b[1;5D", Key::ext(115), 6},
    {"Ctrl+Right", "\x1b[1;5C", Key::ext(116), 6},
    {"Ctrl+Up", "\x1b[1;5A", Key::ext(141), 6},
    {"Ctrl+Down", "\x1b[1;5B", Key::ext(145), 6},
    {"Home", "\x1b[H", Key::ext(71), 3},
    {"Home vt", "\x1b[1~", Key::ext(71), 4},
    {"End", "\x1b[F", Key::ext(79), 3},
    {"End vt", "\x1b[4~", Key::ext(79), 4},
    {"Ctrl+Home", "\x1b[1;5H", Key::ext(119), 6},
    {"Ctrl+End", "\x1b[1;5F", Key::ext(117), 6},
    {"PgUp", "\x1b[5~", Key::ext(73), 4},
    {"PgDn", "\x1b[6~", Key::ext(81), 4},
    {"Ctrl+PgUp", "\x1b[5;5~", Key::ext(132), 6},
    {"Ctrl+PgDn", "\x1b[6;5~", Key::ext(118), 6},
    {"Ins", "\x1b[2~", Key::ext(82), 4},
    {"Del", "\x1b[3~", Key::ext(83), 4},
    {"Alt+Left", "\x1b[1;3D", Key::ext(155), 6},
    {"Shift+Tab", "\x1b[Z", Key::ext(15), 3},
    {"Ctrl+Tab", "\x1b[27;5;9~", Key::ext(148), 9},
    {"Alt+x", "\x1bx", Key::ext(45), 2},
    {"Alt+X", "\x1bX", Key::ext(45), 2},
    {"Alt+a", "\x1b" "a", Key::ext(30), 2},
    {"Alt+m", "\x1bm", Key::ext(50), 2},
    {"Alt+q", "\x1bq", Key::ext(16), 2},
    {"Alt+1", "\x1b" "1", Key::ext(120), 2},
    {"Alt+0", "\x1b" "0", Key::ext(129), 2},
    {"lone Esc", "\x1b", Key::ch(27), 1},
    {"Esc Esc", "\x1b\x1b", Key::ch(27), 1},
    {"Enter", "\r", Key::ch(13), 1},
    {"Backspace 127", "\x7f", Key::ch(8), 1},
    {"Ctrl+K", "\x0b", Key::ch(11), 1},
    {"letter", "a", Key::ch('a'), 1},
    {"a-ogonek to Latin 2", "\xc4\x85", Key::ch(165), 2},
    {"Z-dot to Latin 2", "\xc5\xbb", Key::ch(189), 2},
    {"character without a counterpart rings", "\xe2\x82\xac", Key::typed(""), 3},
    {"en dash as a hyphen", "\xe2\x80\x93", Key::ch('-'), 3},
    {"ellipsis as three dots", "\xe2\x80\xa6", Key::typed("..."), 3},
    {"broken UTF-8 dropped", "\xc4" "A", Key{}, 1},
    {"unknown CSI ignored whole", "\x1b[99~", Key{}, 5},
};

// GoogleTest takes only letters, digits and underscores in these names and rejects duplicates.
// "Ctrl+F1" becomes Ctrl_F1, so two row names must differ in more than their punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalSequence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) ? *p : '_';
                           return n;
                         });

// Ctrl+Space sends NUL: a blank, as on a PC keyboard, and never the prefix
// of an extended key: whatever follows it in the same read is decoded as
// it would be alone.
TEST(TerminalSequence, CtrlSpaceBeforeAnyKeyIsABlankAndTheKeyStaysItself) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = std::string(1, '\0') + c.bytes;
    size_t used = 0;
    EXPECT_EQ(decode(bytes, &used), Key::ch(' '));
    EXPECT_EQ(used, 1u);
    // Dropping the one byte used stands for what a reader of the input does between two calls.
    EXPECT_EQ(decode(bytes.substr(1), &used), c.key);
    EXPECT_EQ(used, c.used);
  }
  size_t used = 0;
  // Two NULs must not pair up as an extended key; the first is a blank and the second stays for
  // the next call.
  EXPECT_EQ(decode(std::string(2, '\0'), &used), Key::ch(' '));
  EXPECT_EQ(used, 1u);
}

TEST(TerminalSequence, WaitsForTheRestOfASequence) {
  // Starts at a value no call here yields, so the zero below must have been written by the
  // decoder.
  size_t used = 99;
  decode("\x1b", &used, false);
  EXPECT_EQ(used, 0u);
  decode("\x1b[1;5", &used, false);
  EXPECT_EQ(used, 0u);
  // A lead byte of a two-byte UTF-8 character, which waits for its second byte just as an Esc
  // waits for its sequence.
  decode("\xc4", &used, false);
  EXPECT_EQ(used, 0u);
  // Decided once nothing more can come: the Esc alone.
  Key k = decode("\x1b[1;5", &used, true);
  // Of the five bytes only the Esc goes; the four after it remain for later calls.
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(k, Key::ch(27));
}

TEST(TerminalSequence, TerminalDescriptionWinsAndLongestMatchCounts) {
  // The entries share their first four bytes and part at the fifth, where ~ ends the first and ;
  // leads on to the second.
  plat::SequenceTable extra = {{"\x1b[11~", Key::ext(59)}, {"\x1b[11;2~", Key::ext(84)}};
  size_t used = 0;
  EXPECT_EQ(decode("\x1b[11~", &used, true, 1, extra), Key::ext(59));
  EXPECT_EQ(used, 5u);
  EXPECT_EQ(decode("\x1b[11;2~", &used, true, 1, extra), Key::ext(84));
  EXPECT_EQ(used, 7u);
  // A prefix of a known sequence waits for more.
  decode("\x1b[11", &used, false, 1, extra);
  EXPECT_EQ(used, 0u);
}

// This letter has a different byte in each of the four code pages, so a mixed-up table cannot pass
// unnoticed.
TEST(TerminalSequence, TypedLettersFollowTheKeyboardCodePage) {
  size_t used = 0;
  const std::string a_ogonek = "\xc4\x85";
  EXPECT_EQ(decode(a_ogonek, &used, true, 0), Key::ch(134));  // Mazovia
  EXPECT_EQ(decode(a_ogonek, &used, true, 1), Key::ch(165));  // IBM Latin 2
  EXPECT_EQ(decode(a_ogonek, &used, true, 2), Key::ch(177));  // ISO 8859-2
  EXPECT_EQ(decode(a_ogonek, &used, true, 3), Key::ch(185));  // Windows 1250
}

// The typographic characters of pasted texts: Windows 1250 has them all;
// the other three code pages get the nearest plain character.
TEST(TerminalSequence, TypographicCharactersBecomeTheirNearestWhereTheCodePageLacksThem) {
  const struct {
    // The checks count on these escapes being stored as UTF-8, where each of the characters takes
    // three bytes.
    const char* utf8;
    const char* plain;    // in Mazovia, IBM Latin 2 and ISO 8859-2
    uint8_t windows1250;  // the character's own byte there
  } cases[] = {
      {"\u2013", "-", 0x96},  {"\u2014", "-", 0x97},   {"\u201e", "\"", 0x84}, {"\u201d", "\"", 0x94},
      {"\u201c", "\"", 0x93}, {"\u2018", "'", 0x91},   {"\u2019", "'", 0x92},  {"\u201a", "'", 0x82},
      {"\u2026", "...", 0x85},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    size_t used = 0;
    for (int cp : {0, 1, 2}) {
      EXPECT_EQ(decode(c.utf8, &used, true, cp), Key::typed(c.plain)) << cp;
      // Counts the bytes read, not those of the key: an en dash reads three and gives one.
      EXPECT_EQ(used, 3u);
    }
    EXPECT_EQ(decode(c.utf8, &used, true, 3), Key::ch(c.windows1250));
  }
  // A character with its own byte keeps it; one with no counterpart at all
  // is no byte, with the bell.
  size_t used = 0;
  EXPECT_EQ(decode("\u00ab", &used, true, 1), Key::ch(0xAE));  // IBM Latin 2 has the angle quote
  EXPECT_EQ(decode("\u00ab", &used, true, 2), Key::ch('"'));   // ISO 8859-2 has not
  EXPECT_EQ(decode("\u20ac", &used, true, 1), Key::typed(""));
  EXPECT_TRUE(Key::typed("").bell);
  EXPECT_EQ(decode("\u0416", &used, true, 0), Key::typed(""));  // a Cyrillic letter
}

// The second argument is 0 plain, 1 Shift, 2 Ctrl, 3 Alt. F1 to F10 run without a gap within each,
// so Ctrl+F10 is 94 + 9 = 103.
TEST(ScanCodes, FunctionAndAltKeys) {
  EXPECT_EQ(plat::fkey_scan(1, 0), 59);
  EXPECT_EQ(plat::fkey_scan(10, 0), 68);
  EXPECT_EQ(plat::fkey_scan(1, 1), 84);
  EXPECT_EQ(plat::fkey_scan(10, 1), 93);
  EXPECT_EQ(plat::fkey_scan(1, 2), 94);
  EXPECT_EQ(plat::fkey_scan(10, 2), 103);
  EXPECT_EQ(plat::fkey_scan(1, 3), 104);
  EXPECT_EQ(plat::fkey_scan(10, 3), 113);
  // F11 and F12 lie outside those runs, in pairs by modifier: 133 + 2 * modifier + (key - 11), so
  // Ctrl+F12 is 133 + 4 + 1 = 138.
  const int f1112[8] = {133, 134, 135, 136, 137, 138, 139, 140};  // F11 F12 S C A pairs
  EXPECT_EQ(plat::fkey_scan(11, 0), f1112[0]);
  EXPECT_EQ(plat::fkey_scan(12, 0), f1112[1]);
  EXPECT_EQ(plat::fkey_scan(11, 1), f1112[2]);
  EXPECT_EQ(plat::fkey_scan(12, 1), f1112[3]);
  EXPECT_EQ(plat::fkey_scan(11, 2), f1112[4]);
  EXPECT_EQ(plat::fkey_scan(12, 2), f1112[5]);
  EXPECT_EQ(plat::fkey_scan(11, 3), f1112[6]);
  EXPECT_EQ(plat::fkey_scan(12, 3), f1112[7]);
  // Alt letters by keyboard row: Q..P 16..25, A..L 30..38, Z..M 44..50.
  const char* rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Codes follow the place in the row, not the alphabet: P is tenth, 16 + 9 = 25, and M seventh,
  // 44 + 6 = 50.
  const int first[3] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i) EXPECT_EQ(plat::alt_scan(rows[r][i]), first[r] + i) << rows[r][i];
  // Zero is the answer for a character without an Alt code.
  EXPECT_EQ(plat::alt_scan('!'), 0);
}

}  // namespace

}  // namespace keymap_test
