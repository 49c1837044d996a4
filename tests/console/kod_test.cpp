// Code pages, index-key coding and text escapes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "support/globals.h"

namespace kod_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Small letters come first and capitals nine places later, so k + 9 is the capital of k. kMazovia
// keeps the same order, and the two tables have to be changed together.
const char* const kLetters[18] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                                  "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
// The Mazovia letters, in the order above.
const uint8_t kMazovia[18] = {134, 141, 145, 146, 164, 162, 158, 166, 167,
                              143, 149, 144, 156, 165, 163, 152, 160, 161};

// Gives an expected value that does not depend on the program's own tables. iconv moves op past
// the last byte written, so the range from out to op is the converted text. Output longer than 256
// bytes makes iconv fail, and the check reports it.
Bytes iconv_bytes(const char* charset, const std::string& utf8) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  std::string in = utf8;
  char out[256];
  char* ip = in.data();
  size_t il = in.size();
  char* op = out;
  size_t ol = sizeof out;
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << charset << " " << utf8;
  iconv_close(cd);
  return Bytes(out, op);
}

// A text in a code page: Mazovia from the letter list, the others by iconv.
Bytes encode(int cp, const std::string& utf8) {
  // The index is the code page number used throughout: 0 Mazovia, 1 IBM Latin 2, 2 ISO, 3 Windows.
  // Entry 0 is null because Mazovia goes through the loop below.
  static const char* const kCharsets[4] = {nullptr, "CP852", "ISO-8859-2", "CP1250"};
  if (cp != 0) return iconv_bytes(kCharsets[cp], utf8);
  Bytes out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t ch;
    int n = plat::decode_utf8(reinterpret_cast<const uint8_t*>(utf8.data()) + i, utf8.size() - i, &ch);
    EXPECT_GT(n, 0);
    if (n <= 0) break;
    // ASCII stands for itself. Any other character starts at -1 and is looked up by its UTF-8
    // bytes; if it still is -1 afterwards, the text holds a letter missing from the list and the
    // test fails.
    int b = ch < 0x80 ? static_cast<int>(ch) : -1;
    for (int k = 0; k < 18 && b < 0; ++k)
      if (utf8.compare(i, static_cast<size_t>(n), kLetters[k]) == 0) b = kMazovia[k];
    EXPECT_GE(b, 0) << "not a Mazovia letter";
    out.push_back(static_cast<uint8_t>(b));
    i += static_cast<size_t>(n);
  }
  return out;
}

// Base of the tests here. They change global variables of the program, which would otherwise carry
// over from one test to the next.
class CodePages : public ::testing::Test {
 protected:
  void SetUp() override {
    // IBM Latin 2 in memory with Polish letters kept is the starting point. A bare byte such as
    // 165 for ą in the tests below relies on it; a test for another code page sets wsklitM itself.
    wsklitM = 1;
    pollit = 0;
  }

 private:
  // The code pages and buffers the tests set, put back after each.
  qeltest::SavedGlobals saved_{wsklitM, pollit, yyy, BUFOR, BUFOR1};
};

// Ties the table above to the program's own screen glyphs, since the expected Mazovia bytes of the
// other tests rest on it.
TEST_F(CodePages, MazoviaLettersAreThoseTheScreenShows) {
  for (int k = 0; k < 18; ++k) {
    std::string shown;
    plat::append_utf8(shown, plat::glyph(0, kMazovia[k]));
    EXPECT_EQ(shown, kLetters[k]);
  }
}

// WGtab looks a value up in one column and returns the entry of another. Code page n has column 2n
// + 3, so Mazovia is 3, Latin 2 is 5, ISO 7 and Windows 9. All 16 pairs are tried, including each
// code page with itself.
TEST_F(CodePages, PolishLettersConvertBetweenAllFourCodePagesBothWays) {
  for (int k = 0; k < 18; ++k) {
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) {
        Bytes from = encode(a, kLetters[k]);
        Bytes to = encode(b, kLetters[k]);
        ASSERT_EQ(from.size(), 1u);
        ASSERT_EQ(to.size(), 1u);
        EXPECT_EQ(WGtab(from[0], 2 * a + 3, 2 * b + 3, 4), to[0])
            << kLetters[k] << " from code page " << a << " to " << b;
      }
    }
  }
}

// The last argument decides what a value that isn't found gives: with 4 it comes back unchanged,
// with 2 the result is 0. Column 0 holds the collation code and column 11 the scan code of the Alt
// key.
TEST_F(CodePages, OtherBytesAreNotConvertedAndUnknownCollationIsZero) {
  for (int c : {int{'a'}, int{'Z'}, int{'0'}, 200, 255})
    EXPECT_EQ(WGtab(c, 5, 3, 4), c);
  EXPECT_EQ(WGtab('x', 5, 0, 2), 0);
  EXPECT_EQ(WGtab(165, 5, 0, 2), 3);   // ą in IBM Latin 2
  EXPECT_EQ(WGtab(164, 5, 0, 2), 3);   // Ą as well
  EXPECT_EQ(WGtab(30, 11, 5, 0), 165); // Alt+A types ą
  EXPECT_EQ(WGtab('q', 40, 5, 4), 'q'); // no such row
}

// TOUP leaves a capital alone, while TOUP1 swaps the case both ways. Both depend on wsklitM,
// because the same letter is another byte in each code page.
TEST_F(CodePages, UpperCaseAndCaseSwapInEveryMemoryCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    wsklitM = static_cast<int8_t>(cp);
    for (int k = 0; k < 9; ++k) {
      uint8_t lower = encode(cp, kLetters[k])[0], upper = encode(cp, kLetters[k + 9])[0];
      EXPECT_EQ(TOUP(lower), upper) << cp << " " << kLetters[k];
      EXPECT_EQ(TOUP(upper), upper);
      EXPECT_EQ(TOUP1(lower), upper);
      EXPECT_EQ(TOUP1(upper), lower);
    }
    EXPECT_EQ(TOUP('a'), 'A');
    EXPECT_EQ(TOUP1('A'), 'a');
    EXPECT_EQ(TOUP('1'), '1');
  }
}

// The plain letter in place n of the English alphabet has code 2n: a is 2, z is 52. The odd
// numbers leave room for Polish letters, so ą is 3 and sorts between a and b; ź and ż follow z as
// 53 and 54. Digits are 64 plus their value. Punctuation has codes from 74 up only when asked for,
// and otherwise counts as a blank, 0.
TEST_F(CodePages, CollationCodesOfSingleCharacters) {
  struct Case {
    int c, punct, code;
  } cases[] = {
      {165, 0, 3}, {164, 0, 3}, {'a', 0, 2}, {'A', 0, 2}, {190, 0, 54}, {'z', 0, 52}, {141, 0, 53},
      {'0', 0, 64}, {'9', 0, 73}, {'+', 1, 74}, {'~', 1, 104}, {'+', 0, 0}, {' ', 1, 0}, {'|', 1, 0},
  };
  for (const Case& t : cases) EXPECT_EQ(KODz(t.c, t.punct), t.code) << t.c;
}

// Large and small letters share a code, so decoding can't tell them apart and gives the capital. A
// code without a character, such as 110, gives 0.
TEST_F(CodePages, DecodedCodesShowCapitals) {
  EXPECT_EQ(DEKODz(3), 164);  // Ą in IBM Latin 2
  EXPECT_EQ(DEKODz(0), ' ');
  EXPECT_EQ(DEKODz(4), 'B');
  EXPECT_EQ(DEKODz(65), '1');
  EXPECT_EQ(DEKODz(80), '.');
  EXPECT_EQ(DEKODz(110), 0);
  EXPECT_EQ(DEKODspc(0), '^');
  EXPECT_EQ(DEKODspc(3), 165);  // Ą in Windows 1250
  EXPECT_EQ(DEKODspc(80), 0);
  EXPECT_EQ(DEKODspc(6), 'C');
}

// Every key of a text, as the callers take them.
std::vector<Bytes> keys(const Bytes& text, int flags = 1, int punct = 0) {
  // KODt0 moves start to where the next key of the text begins and sets it to 0 when there is
  // none, hence the loop that tests at its end. The key is first filled with 0xEE so that bytes
  // KODt0 fails to clear behind the key are found.
  std::vector<Bytes> out;
  int start = 0;
  do {
    uint8_t key[72];
    std::memset(key, 0xEE, sizeof key);
    int n = KODt0(text.data(), &start, static_cast<int>(text.size()) - start, key, 72, flags, punct);
    for (int i = n; i < 72; ++i) EXPECT_EQ(key[i], 0) << "key not zero-filled";
    out.emplace_back(key, key + n);
  } while (start != 0);
  return out;
}

Bytes raw(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "The |Great" gives two keys, the whole text and the part after the mark, whereas a double mark
// keeps only the latter, and byte 0xBA cuts off what follows it. Runs of blanks become a single 0,
// and none is kept at the ends. Of the flags, 0x800 makes a key of each word, 0x1000 leaves out
// the part in brackets and 0x2000 splits at semicolons.
TEST_F(CodePages, KeysOfTextsWithCutMarksAndEscapes) {
  struct Case {
    std::string text;
    int flags;
    std::vector<Bytes> expected;
  } cases[] = {
      {"The |Great", 1, {{40, 16, 10, 0, 14, 36, 10, 2, 40}, {14, 36, 10, 2, 40}}},
      {"The||Great", 1, {{14, 36, 10, 2, 40}}},
      {"Great\xBAGatsby", 1, {{14, 36, 10, 2, 40}}},
      {"  a  b ", 1, {{2, 0, 4}}},
      {"~'e", 1, {{10}}},
      {"ala ma", 0x801, {{2, 24, 2}, {26, 2}}},
      {"(x) ab", 0x1001, {{2, 4}}},
      {"a;b", 0x2001, {{2}, {4}}},
      {"a,b", 1, {{2, 0, 4}}},
  };
  for (const Case& t : cases) EXPECT_EQ(keys(raw(t.text), t.flags), t.expected) << t.text;
  // With punctuation coded the comma counts.
  EXPECT_EQ(keys(raw("a,b"), 1, 1), std::vector<Bytes>{Bytes({2, 81, 4})});
}

// The escape itself adds nothing to the key. The single 54 comes from the fallback letter Ż behind
// it, so the character sorts as that letter.
TEST_F(CodePages, UnicodeEscapeCodesAsItsLetter) {
  wsklitM = 0;  // Mazovia, the code page of the fallback letters
  Bytes text = raw("~{1046}");
  text.push_back(161);  // Ż
  EXPECT_EQ(keys(text), std::vector<Bytes>{Bytes({54})});
}

// Keys are compared as plain bytes, as an index would order them. Each neighbouring pair must be
// strictly ascending, so equal keys fail too. Digits have higher codes than letters, which puts
// the years last. Case must make no difference: ŻABA and żaba have one key.
TEST_F(CodePages, KeysOrderPolishWordsAlphabetically) {
  const std::vector<std::string> ordered = {
      "akacja", "ąsy",   "babka",  "cebula", "ćma",   "dom",   "ekran", "ęsy",  "lis",   "łan",
      "mak",    "nora",  "ńkowo",  "osa",    "ósmy",  "sok",   "śnieg", "zebra", "źdźbło", "żaba",
      "żabą",   "żaby",  "1920",   "2000"};
  for (int cp = 0; cp < 4; ++cp) {
    wsklitM = static_cast<int8_t>(cp);
    std::vector<Bytes> k;
    for (const auto& w : ordered) k.push_back(keys(encode(cp, w))[0]);
    for (size_t i = 1; i < k.size(); ++i)
      EXPECT_TRUE(std::lexicographical_compare(k[i - 1].begin(), k[i - 1].end(), k[i].begin(), k[i].end()))
          << ordered[i - 1] << " before " << ordered[i] << " in code page " << cp;
    EXPECT_EQ(keys(encode(cp, "ŻABA"))[0], keys(encode(cp, "żaba"))[0]);
    EXPECT_EQ(keys(encode(cp, "Łan"))[0], keys(encode(cp, "łAN"))[0]);
  }
}

// The result is 0 for a match, 1 when the key sorts after the text and 2 when it sorts before. Key
// {2, 4, 6} against "A-B C" gives 1, because 4 meets the 0 of the hyphen. What is left over at the
// end counts only if it has a code, so trailing zeros in the key or " -" in the text still match.
TEST_F(CodePages, KeyComparedWithText) {
  struct Case {
    Bytes key;
    std::string text;
    int result;
  } cases[] = {
      {{2, 0, 4, 0, 6}, "A-B  C", 0},
      {{2, 0, 4, 0, 6}, "A B CD", 2},
      {{2, 4, 6}, "A-B C", 1},
      {{2, 4, 6}, "abc", 0},
      {{2, 4, 6, 0}, "abc", 0},
      {{2, 4, 6, 8}, "abc", 1},
      {{48, 2, 4}, "~{65}xab", 0},
      {{2, 4}, "abc", 2},      // the key ends first, a coded character remains
      {{2, 4, 6}, "abc -", 0},  // only characters without a code remain
      {{2, 4, 6}, "", 1},       // the text ends first
      {{0, 0}, "", 0},         // only zero bytes remain of the key
      {{}, "a", 2},
  };
  for (const Case& t : cases)
    EXPECT_EQ(KODpor(t.key.data(), static_cast<int>(t.key.size()), reinterpret_cast<const uint8_t*>(t.text.data()),
                     static_cast<int>(t.text.size())),
              t.result)
        << t.text;
}

// "?" stands for any character and case is ignored. A match returns the length matched, here 3; a
// different letter or a text shorter than the pattern gives -1.
TEST_F(CodePages, PatternComparedWithTextStart) {
  auto pors = [](const std::string& p, const std::string& t) {
    return KODpors(reinterpret_cast<const uint8_t*>(p.data()), static_cast<int>(p.size()),
                   reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size()));
  };
  EXPECT_EQ(pors("AB?", "abcdef"), 3);
  EXPECT_EQ(pors("ABD", "abc"), -1);
  EXPECT_EQ(pors("ABCD", "abc"), -1);
}

// Codes 66 and 67 are the digits 2 and 3. With the numeric flag they are moved to the end of the
// 8-byte key and zeros fill the front, so that a shorter number sorts before a longer one. Without
// the flag the key stays as it is.
TEST_F(CodePages, RightAlignedKeysOfNumericIndexes) {
  OPIind.e[3].keyLen = 8;
  OPIind.e[3].flags = 0x01;
  uint8_t key[72] = {66, 67};
  KODadj(key, 72, 3);
  EXPECT_EQ(Bytes(key, key + 8), Bytes({0, 0, 0, 0, 0, 0, 66, 67}));
  OPIind.e[3].flags = 0;
  uint8_t plain[72] = {66, 67};
  KODadj(plain, 72, 3);
  EXPECT_EQ(Bytes(plain, plain + 3), Bytes({66, 67, 0}));
  // OPIind is not among the globals the fixture restores, so the test clears the index entry
  // itself.
  OPIind.e[3].keyLen = 0;
}

// The first argument is read as Mazovia in modes 1 and 2 and in the memory code page in mode 0.
// With pollit set, ą becomes a plain a from either side.
TEST_F(CodePages, DisplayConversionOfProgramTexts) {
  // Mode 2 turns Mazovia program texts into the memory code page.
  EXPECT_EQ(KODnala(134, 2), 165);
  EXPECT_EQ(KODnala(134, 1), 134);
  pollit = 1;
  EXPECT_EQ(KODnala(134, 1), 'a');
  EXPECT_EQ(KODnala(165, 0), 'a');  // ą of the memory code page
  EXPECT_EQ(KODnala('x', 0), 'x');
  EXPECT_EQ(TOSP(252), ' ');
  EXPECT_EQ(TOSP1(176), ' ');  // the filler of empty values
  EXPECT_EQ(TOSP1(252), 252);  // the end marks are TOSP's
  EXPECT_EQ(TOSP1('a'), 'a');
}

// avail is how many input bytes may be read and can be less than the sequence needs. len is how
// many were used up.
struct UniCase {
  Bytes input;
  int32_t avail;
  std::string escape;
  int len;
  int32_t code;
};

// 0xD0 0x96 gives 16 * 64 + 22 = 1046, written as a decimal escape with a fallback letter behind
// it. The fallback is a Mazovia byte although memory is set to Latin 2 here. Bad input becomes
// "~N" with code 0 and uses up one byte only, so reading can go on at the very next one.
TEST_F(CodePages, Utf8SequencesBecomeEscapes) {
  const UniCase cases[] = {
      {{0xD0, 0x96}, 2, "~{1046}\xA1", 2, 1046},    // Ж, fallback Ż (Mazovia)
      {{0xD1, 0x8F}, 2, "~{1103}a", 2, 1103},       // я
      {{0xE2, 0x82, 0xAC}, 3, "~{8364}x", 3, 8364}, // €
      {{0xFF}, 1, "~N", 1, 0},                      // no lead byte
      {{0x96, 0x41}, 2, "~N", 1, 0},                // a continuation byte
      {{0xC5, 0x41}, 2, "~N", 1, 0},                // not followed by a continuation
      {{0xE2, 0x82, 0xAC}, 2, "~N", 1, 0},          // cut short by the end of the input
      // Not well-formed, so no character: overlong forms, surrogates, past
      // U+10FFFF, the old five- and six-byte forms.
      {{0xC0, 0xAF}, 2, "~N", 1, 0},
      {{0xC1, 0xBF}, 2, "~N", 1, 0},
      {{0xC0, 0x80}, 2, "~N", 1, 0},
      {{0xE0, 0x80, 0xAF}, 3, "~N", 1, 0},
      {{0xF0, 0x80, 0x80, 0xAF}, 4, "~N", 1, 0},
      {{0xED, 0xA0, 0x80}, 3, "~N", 1, 0},
      {{0xF4, 0x90, 0x80, 0x80}, 4, "~N", 1, 0},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, "~N", 1, 0},
      {{0xFE}, 1, "~N", 1, 0},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 4, "~{1114111}x", 4, 0x10FFFF},  // the last code point
  };
  for (const UniCase& t : cases) {
    // The dots make a byte written beyond the escape visible. Writing starts at yyy, which is set
    // to 10.
    std::memset(BUFOR, '.', 64);
    yyy = 10;
    int len = -1;
    int32_t code = -1;
    ASSERT_EQ(KODuni(t.input[0], &len, &code, t.input.data(), t.avail), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR) + 10, t.escape.size()), t.escape);
    EXPECT_EQ(BUFOR[10 + t.escape.size()], '.');
    EXPECT_EQ(yyy, 10 + static_cast<int>(t.escape.size()) - 1);  // on the last byte
    EXPECT_EQ(len, t.len);
    EXPECT_EQ(code, t.code);
  }
}

TEST_F(CodePages, Utf8EscapeIsNotWrittenPastTheEditBuffer) {
  const uint8_t in[] = {0xD0, 0x96};
  int len;
  int32_t code;
  BUFOR[DLBUF - 1] = '.';
  // The escape with its fallback letter takes 8 bytes and only 3 are left. KODuni must then write
  // nothing past the end and leave yyy alone, yet still report the 2 input bytes.
  yyy = DLBUF - 3;
  EXPECT_EQ(KODuni(in[0], &len, &code, in, 2), -1);
  EXPECT_EQ(BUFOR[DLBUF - 1], '.');
  EXPECT_EQ(yyy, DLBUF - 3);
  EXPECT_EQ(len, 2);
}

// pos is the place of the tilde and count the number of bytes after it. KODbn moves pos to the
// last byte it used and lowers count to match: for "~'e" pos goes from 0 to 2 and count from 2 to
// 0. flag is 1 only when an accented letter was made.
TEST_F(CodePages, EscapesOfTheRecordBufferShowTheirCharacter) {
  struct Case {
    std::string text;
    int result, pos, count, flag;
  } cases[] = {
      {"~'e", 130, 2, 0, 1},   // é
      {"~:O", 153, 2, 0, 1},   // Ö
      {"~'q", 'q', 2, 0, 0},   // no such letter: the letter itself
      {"~~x", '~', 1, 1, 0},   // the tilde
      {"~Cx", 248, 1, 1, 0},   // the degree sign
      {"~", '~', 0, 0, 0},     // nothing after it
      {"~'", 0, 0, 1, 0},      // an accent without a letter
  };
  unsigned char buffer[16];
  BUFOR1 = buffer;
  for (const Case& t : cases) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, t.text.data(), t.text.size());
    // flag starts at -1, a value that no case expects, so a call that leaves it unset fails.
    int pos = 0, count = static_cast<int>(t.text.size()) - 1, flag = -1;
    EXPECT_EQ(KODbn(&pos, &count, &flag), t.result) << t.text;
    EXPECT_EQ(pos, t.pos) << t.text;
    EXPECT_EQ(count, t.count) << t.text;
    EXPECT_EQ(flag, t.flag) << t.text;
  }
  // With Polish letters switched off the accent is dropped as well, but the whole escape is still
  // used up, so pos ends at 2 as before.
  pollit = 1;
  std::memcpy(buffer, "~'e", 3);
  int pos = 0, count = 2, flag = -1;
  EXPECT_EQ(KODbn(&pos, &count, &flag), 'e');
  EXPECT_EQ(pos, 2);
  // buffer is local to this test, so the global pointer must not outlive it.
  BUFOR1 = nullptr;
}

// The first letter of QELW sets the screen and the second the keyboard, in either case; memory
// follows the keyboard. A missing or unknown letter means 1, IBM Latin 2. As "wi" runs before "x",
// the latter also shows that an earlier setting does not linger.
TEST_F(CodePages, CodePagesFromTheEnvironment) {
  struct Case {
    const char* qelw;
    int screen, keyboard;
  } cases[] = {{"wi", 3, 2}, {"x", 1, 1}, {"ML", 0, 1}, {nullptr, 1, 1}, {"Lq", 1, 1}};
  for (const Case& t : cases) {
    if (t.qelw) setenv("QELW", t.qelw, 1);
    else unsetenv("QELW");
    NAZprog("TEST");
    EXPECT_EQ(wsklitE, t.screen) << (t.qelw ? t.qelw : "unset");
    EXPECT_EQ(wsklitK, t.keyboard);
    EXPECT_EQ(wsklitM, t.keyboard);
    EXPECT_EQ(plat::screen_codepage(), t.screen);
    EXPECT_EQ(plat::keyboard_codepage(), t.keyboard);
  }
  // The environment belongs to the whole test process, and the fixture does not save wsklitE or
  // wsklitK. Running NAZprog once more without QELW puts the default code pages back for later
  // tests.
  unsetenv("QELW");
  NAZprog("TEST");
}

}  // namespace

}  // namespace kod_test
