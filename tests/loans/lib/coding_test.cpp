// Key coding and code pages of the loans programs: every Polish letter
// converted between the four code pages (against the platform's glyph
// tables), for output files and for the screen, folded to plain letters;
// keys of texts, and the same keys as the core's coder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXKOD.h"
#include "platform/codepage.h"
#include "support/globals.h"

namespace coding_test {

namespace {

// The position j in this array identifies a letter throughout the file: kCapital, kPlain and the
// columns of TK use the same order. Plain z appears twice in kPlain, for ź and for ż.
const char32_t kSmall[9] = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż'};
const char32_t kCapital[9] = {U'Ą', U'Ć', U'Ę', U'Ł', U'Ń', U'Ó', U'Ś', U'Ź', U'Ż'};
const char kPlain[] = "acelnoszz";

class LoansCoding : public ::testing::Test {
  qeltest::SavedGlobals saved_{wsklitM, pollit};
};

TEST_F(LoansCoding, EveryLetterAcrossTheFourCodePages) {
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      for (int j = 0; j < 9; ++j) {
        for (const char32_t ch : {kSmall[j], kCapital[j]}) {
          const int a = plat::byte_for(from, ch), b = plat::byte_for(to, ch);
          // A Polish letter must have a code in the upper half. An ASCII or negative value would
          // mean the glyph table has no such letter, and the comparison below would prove nothing.
          ASSERT_GE(a, 128);
          // WGtab works on table rows, not page numbers, so both pages go through TKwiersz first.
          // Small and capital letters are both found with the same pair of rows.
          EXPECT_EQ(loans::WGtab(a, loans::TKwiersz(from), loans::TKwiersz(to), 2), b)
              << from << "->" << to << " letter " << j;
        }
      }
    }
  }
  EXPECT_EQ(loans::WGtab('a', 4, 13, 2), -1) << "not a letter of the rows";
}

// Pins the row numbers, which callers pass as plain integers, so moving a row would break them
// without a compile error. Row 3 is row 2 less 32, the ASCII distance from small to capital.
TEST_F(LoansCoding, RowsOfTheLoansNumbering) {
  const uint8_t codes[9] = {0x03, 0x07, 0x0B, 0x19, 0x1D, 0x1F, 0x27, 0x35, 0x36};
  const uint8_t scans[9] = {0x1E, 0x2E, 0x12, 0x26, 0x31, 0x18, 0x1F, 0x2D, 0x2C};
  for (int j = 0; j < 9; ++j) {
    EXPECT_EQ(loans::TK(0, j), codes[j]);
    EXPECT_EQ(loans::TK(1, j), codes[j]);
    EXPECT_EQ(loans::TK(2, j), kPlain[j]);
    EXPECT_EQ(loans::TK(3, j), kPlain[j] - 32);
    EXPECT_EQ(loans::TK(8, j), 0x90 + j);
    EXPECT_EQ(loans::TK(9, j), 0x80 + j);
    EXPECT_EQ(loans::TK(10, j), scans[j]);
  }
  // Row 15 and letter number 9, one past the nine letters, both read as 0.
  EXPECT_EQ(loans::TK(15, 0), 0);
  EXPECT_EQ(loans::TK(0, 9), 0);
}

TEST_F(LoansCoding, OutputFilesAndPlainLetters) {
  // The text page must differ from Mazovia here; with 0, modes 1 and 2 of KodZnak would read the
  // same bytes and could not be told apart.
  wsklitM = 1;
  for (int j = 0; j < 9; ++j) {
    for (const char32_t ch : {kSmall[j], kCapital[j]}) {
      const int maz = plat::byte_for(0, ch), win = plat::byte_for(3, ch), ibm = plat::byte_for(1, ch);
      EXPECT_EQ(loans::KodZnak(maz, 1), win) << j;
      EXPECT_EQ(loans::KodZnak(ibm, 2), win) << "from the text code page " << j;
      // Modes 0 and 3 leave the byte alone.
      EXPECT_EQ(loans::KodZnak(maz, 0), maz);
      EXPECT_EQ(loans::KodZnak(maz, 3), maz);
    }
  }
  // A Polish letter of a code page's rows to its plain letter, in its case;
  // ASCII letters, digits and anything else as they are.
  for (int j = 0; j < 9; ++j) {
    for (const char32_t ch : {kSmall[j], kCapital[j]}) {
      const int maz = plat::byte_for(0, ch), ibm = plat::byte_for(1, ch);
      const int plain = ch == kSmall[j] ? kPlain[j] : kPlain[j] - 32;
      EXPECT_EQ(loans::KODmlac(ibm, loans::TKwiersz(1)), plain) << j;
      EXPECT_EQ(loans::KODmlac(maz, loans::TKwiersz(0)), plain) << j;
    }
  }
  const int unchanged[] = {'Q', 'q', '7', 0xE9, ' ', '~'};
  for (const int c : unchanged) EXPECT_EQ(loans::KODmlac(c, 4), c) << c;
  EXPECT_EQ(loans::KodZnak(0xA6, 1), 0x9F) << "Mazovia ź";
  EXPECT_EQ(loans::KodZnak(0xE9, 1), 0xE9) << "no letter: unchanged";
  // TOSP turns code 251 into a comma and 252 and 253 into blanks; an ordinary character passes
  // through.
  EXPECT_EQ(loans::TOSP(251), ',');
  EXPECT_EQ(loans::TOSP(252), ' ');
  EXPECT_EQ(loans::TOSP(253), ' ');
  EXPECT_EQ(loans::TOSP('a'), 'a');
}

TEST_F(LoansCoding, ScreenConversions) {
  wsklitM = 1;
  const int maz = plat::byte_for(0, U'ł'), ibm = plat::byte_for(1, U'ł');
  // pollit chooses between keeping Polish letters and folding them to plain ones. While it is 0,
  // mode 2 still converts Mazovia to the text page; once it is 1, ł comes out as 'l'.
  pollit = 0;
  EXPECT_EQ(KODnala(ibm, 0), ibm) << "the switch off";
  EXPECT_EQ(KODnala(maz, 2), ibm) << "Mazovia to the text code page";
  pollit = 1;
  EXPECT_EQ(KODnala(ibm, 0), 'l');
  EXPECT_EQ(KODnala(maz, 1), 'l');
  EXPECT_EQ(KODnala('x', 1), 'x');
  // Back to Mazovia, because the bytes given to TOUP and expected from DEKODz below are Mazovia
  // ones.
  wsklitM = 0;
  EXPECT_EQ(TOUP(plat::byte_for(0, U'ż')), plat::byte_for(0, U'Ż'));
  EXPECT_EQ(TOUP('q'), 'Q');
  // DEKODz turns a key code back into a character, and letters come out as capitals: 0x19 is the
  // code of ł and gives Ł.
  EXPECT_EQ(DEKODz(0x19), plat::byte_for(0, U'Ł'));
  EXPECT_EQ(DEKODz(64), '0');
  EXPECT_EQ(DEKODz(0), ' ');
}

// KODbn starts on the "~", moves pos by the bytes it used and takes the same number off rest. A
// sequence cut off after its accent gives 0, a lone "~" gives itself, and in code page 1 "~'e" is
// not decoded: the "~" is returned and nothing is consumed.
TEST_F(LoansCoding, EscapesOfThePanelText) {
  const struct {
    const char* text;  // from the "~"
    int codepage;
    int byte;
    int consumed;  // bytes after the "~"
  } cases[] = {
      {"~'e", 0, 0x82, 2},  {"~5Z", 0, 0xA6, 2}, {"~\"o", 3, 0x8B, 2}, {"~:A", 2, 0x8E, 2},
      {"~Dx", 0, '"', 1},   {"~~", 0, '~', 1},   {"~&", 0, 0xF5, 1},    {"~zq", 0, 'q', 2},
      {"~'", 0, 0, 1},      {"~", 0, '~', 0},    {"~'e", 1, '~', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wsklitM = static_cast<int8_t>(c.codepage);
    const std::string t(c.text);
    int pos = 0, rest = static_cast<int>(t.size()) - 1;
    EXPECT_EQ(loans::KODbn(reinterpret_cast<const uint8_t*>(t.data()), &pos, &rest), c.byte);
    EXPECT_EQ(pos, c.consumed);
    EXPECT_EQ(rest, static_cast<int>(t.size()) - 1 - c.consumed);
  }
}

TEST_F(LoansCoding, CodePagesFromQelw) {
  qeltest::SavedGlobals saved{wsklitE, wsklitK};
  const struct {
    const char* qelw;
    int screen, keyboard;
  } cases[] = {{"WM", 3, 0}, {"IL", 2, 1}, {"M", 0, 1}, {"xW", 1, 3}, {nullptr, 1, 1}};
  for (const auto& c : cases) {
    if (c.qelw) setenv("QELW", c.qelw, 1);
    else unsetenv("QELW");
    NAZprog("JOX");
    EXPECT_EQ(wsklitE, c.screen) << (c.qelw ? c.qelw : "none");
    EXPECT_EQ(wsklitK, c.keyboard);
    EXPECT_EQ(wsklitM, c.keyboard) << "the internal code page follows the keyboard";
  }
  // The environment is not part of the saved globals, so the variable is removed by hand and
  // NAZprog run again without it.
  unsetenv("QELW");
  NAZprog("JOX");
}

// Codes the whole text and returns only the n bytes that belong to the key. The rest of the
// 32-byte buffer must be zero.
std::vector<int> keyOf(const std::string& text, bool punct) {
  uint8_t key[32];
  int start = 0;
  const int n =
      KODt0(reinterpret_cast<const uint8_t*>(text.data()), &start, static_cast<int>(text.size()), key, 32, 1, punct);
  for (int i = n; i < 32; ++i) EXPECT_EQ(key[i], 0) << "zero-filled";
  return std::vector<int>(key, key + n);
}

TEST_F(LoansCoding, KeysOfTexts) {
  wsklitM = 0;
  auto letters = [](const std::string& s) {
    std::vector<int> v;
    // A letter's code is twice its ASCII value less 192: a is 2, l is 24. The odd numbers between
    // are free for Polish letters, so ł, 0x19 or 25, sorts straight after l.
    for (char c : s) v.push_back(c == ' ' ? 0 : 2 * (c | 0x20) - 192);
    return v;
  };
  std::vector<int> kowalski = letters("kowalski");
  // The comma and the blank after it give a single 0 between the words, not two.
  kowalski.push_back(0);
  for (int c : letters("jan")) kowalski.push_back(c);
  EXPECT_EQ(keyOf("Kowalski, Jan", false), kowalski);
  // Text before a double bar is left out of the key, so only "Łódź" is coded. A single bar, in the
  // next check, is just skipped.
  EXPECT_EQ(keyOf(MZ("abc||Łódź"), false), (std::vector<int>{0x19, 0x1F, 2 * 'd' - 192, 0x35}));
  EXPECT_EQ(keyOf("a|b", false), letters("ab"));
  EXPECT_EQ(keyOf(" , x", false), letters("x")) << "no 0 at the start";
  EXPECT_EQ(keyOf("x+1", true), (std::vector<int>{2 * 'x' - 192, 74, 65}));
  EXPECT_EQ(keyOf("x ", false), letters("x")) << "the trailing 0 removed";
}

}  // namespace

}  // namespace coding_test
