// The desk's switches preset from the loan standards' settings word, and
// its yes/no prompts: the keys each type accepts, the answer, the screen
// put back afterwards, and option I '!' (small letters accepted).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace prompts_test {

namespace {

using namespace loans;

// Each test gets a fresh fixture. The member saved_ takes the listed globals when the fixture is
// built, before SetUp changes wsklitM and opcje.NIEdru2, so a switch that a test is going to
// change has to be in that list.
class DeskPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    opcje.NIEdru2 = 0;
    CLREKR();
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wsklitM, LewPra, SygSlu, CzyKom, CzyTer, CzyMen, CzyLim, CzyZwr, opcje.NIEdru2};
};

TEST_F(DeskPrompts, SwitchesFromTheSettingsWord) {
  struct Case {
    int16_t word;
    int lewPra, sygSlu, kom, ter, men, zwr;
  };
  // Each single-bit row flips one switch against the row for word 0. SygSlu and CzyTer work
  // inverted: they are 1 at word 0, and bits 0x02 and 0x08 turn them off. The row -1 sets all
  // sixteen bits and expects the same as 0x3F, so the higher bits must have no effect.
  const Case cases[] = {
      {0x00, 0, 1, 0, 1, 0, 0},
      {0x01, 1, 1, 0, 1, 0, 0},
      {0x02, 0, 0, 0, 1, 0, 0},
      {0x04, 0, 1, 1, 1, 0, 0},
      {0x08, 0, 1, 0, 0, 0, 0},
      {0x10, 0, 1, 0, 1, 1, 0},
      {0x20, 0, 1, 0, 1, 0, 1},
      {0x3F, 1, 0, 1, 0, 1, 1},
      {-1, 1, 0, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // Set to 1 first, so that the 0 expected below can only come from USTstndW, which clears this
    // switch whatever the word.
    CzyLim = 1;
    USTstndW(c.word);
    EXPECT_EQ(LewPra, c.lewPra) << c.word;
    EXPECT_EQ(SygSlu, c.sygSlu) << c.word;
    EXPECT_EQ(CzyKom, c.kom) << c.word;
    EXPECT_EQ(CzyTer, c.ter) << c.word << ": typed periods (2) never come from the standards";
    EXPECT_EQ(CzyMen, c.men) << c.word;
    EXPECT_EQ(CzyZwr, c.zwr) << c.word;
    EXPECT_EQ(CzyLim, 0) << c.word;
  }
}

TEST_F(DeskPrompts, AnswersPerType) {
  struct Case {
    int type;
    const char* keys;
    int answer;
    bool bang;  // option I '!'
  };
  // Type 0 wants the whole word, so "T A X" fails at its third letter. Type 1 is settled by one
  // key. Types 2 and 3 pass over foreign keys until an accepted one or Enter, and type 3 also
  // takes K, with answer 1. A small t counts as T only with the option on.
  const Case cases[] = {
      {0, "T A K", 0, false},   {0, "T A X", -1, false},  {0, "N", -1, false},
      {0, "t", -1, false},  {0, "t a k", 0, true},    {1, "T", 0, false},
      {1, "x", -1, false},      {1, "\\ENTE", -1, false}, {2, "x K \\ESC T", 0, false},
      {2, "N \\ENTE", -1, false}, {2, "t \\ENTE", -1, false}, {2, "t", 0, true},
      {3, "K", 1, false},       {3, "x \\ENTE", -1, false}, {3, "T", 0, false},
  };
  for (const Case& c : cases) {
    CLREKR();
    // Positions are row times 100 plus column: 1010 is row 10, column 10, hence the ten blanks
    // expected before the text. The prompt's own 1210 lies in row 12, which must be empty again
    // afterwards.
    EKRpri1(1010, "pod spodem");
    opcje.NIEdru2 = c.bang ? kOpt2SmallLetters : 0;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(CZYpotw(1210, c.type), c.answer) << c.type << " " << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.type << " " << c.keys;
    EXPECT_EQ(qeltest::screen_row(10), std::string(10, ' ') + "pod spodem") << "the screen put back";
    EXPECT_EQ(qeltest::screen_row(12), "");
  }
}

TEST_F(DeskPrompts, ConfirmReturnQuestion) {
  struct Case {
    const char* keys;
    int answer;
  };
  // The three outcomes are 0 for T, 2 for P and 1 for Enter; x and y are passed over and the
  // question stays open.
  const Case cases[] = {{"T", 0}, {"P", 2}, {"\\ENTE", 1}, {"x y P", 2}};
  for (const Case& c : cases) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(CZYpotw2(), c.answer) << c.keys;
    EXPECT_EQ(qeltest::screen_row(11), "") << "the screen put back";
  }
}

TEST_F(DeskPrompts, OptionsDialogSetsEachSwitchByItsLetter) {
  // From the standards' preset (all switches off but proposed periods), one
  // letter and Enter; letters are case-free, other keys change nothing.
  struct Case {
    const char* keys;
    int ter, lim, kom, slu, men, zwr;
  };
  // The second letter of a pair sets the preset value again, so it is typed after the first: S
  // alone would leave CzyLim at 0 and prove nothing. O switches SygSlu off and U on, the reverse
  // of the other pairs.
  const Case cases[] = {
      {"\\ENTE", 1, 0, 0, 1, 0, 0},          {"D \\ENTE", 0, 0, 0, 1, 0, 0},
      {"y \\ENTE", 2, 0, 0, 1, 0, 0},        {"Y P \\ENTE", 1, 0, 0, 1, 0, 0},
      {"I \\ENTE", 1, 1, 0, 1, 0, 0},        {"I S \\ENTE", 1, 0, 0, 1, 0, 0},
      {"J \\ENTE", 1, 0, 1, 1, 0, 0},        {"J W \\ENTE", 1, 0, 0, 1, 0, 0},
      {"o \\ENTE", 1, 0, 0, 0, 0, 0},        {"O U \\ENTE", 1, 0, 0, 1, 0, 0},
      {"R \\ENTE", 1, 0, 0, 1, 1, 0},        {"R E \\ENTE", 1, 0, 0, 1, 0, 0},
      {"N \\ENTE", 1, 0, 0, 1, 0, 1},        {"N T \\ENTE", 1, 0, 0, 1, 0, 0},
      {"X 7 \\F5 \\ESC \\ENTE", 1, 0, 0, 1, 0, 0},
      {"Y I J O R N \\ENTE", 2, 1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // MODstd changes the globals themselves, so the preset is renewed for each case; otherwise the
    // "Y" row would leave CzyTer at 2 for the next one.
    USTstndW(0);
    CLREKR();
    EKRpri1(1010, "pod spodem");
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(MODstd(), 0);
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    EXPECT_EQ(CzyTer, c.ter) << c.keys;
    EXPECT_EQ(CzyLim, c.lim) << c.keys;
    EXPECT_EQ(CzyKom, c.kom) << c.keys;
    EXPECT_EQ(SygSlu, c.slu) << c.keys;
    EXPECT_EQ(CzyMen, c.men) << c.keys;
    EXPECT_EQ(CzyZwr, c.zwr) << c.keys;
    EXPECT_EQ(qeltest::screen_row(10), std::string(10, ' ') + "pod spodem") << "the screen put back";
  }
}

TEST_F(DeskPrompts, CommentOfALendOrReservation) {
  struct Case {
    int skipped;
    const char* keys;
    std::string text;  // what precedes the blanks
    bool ended;        // a zero byte after the text
  };
  // The last row types 34 digits and keeps the first 32, which fill the compared field and leave
  // no place in it for the zero byte.
  const Case cases[] = {
      {1, "", "", false},
      {0, "\\ENTE", "", true},
      {0, "p i l n e \\ENTE", "pilne", true},
      {0, "a b \\COF c \\ENTE", "ac", true},
      {0, "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 \\ENTE",
       "12345678901234567890123456789012", false},
  };
  for (const Case& c : cases) {
    CzyKom = c.skipped;
    uint8_t buf[33];
    // Filled with a letter that is not expected back, so a byte DAJkom fails to write shows up,
    // also when the question is skipped.
    std::memset(buf, 'x', sizeof buf);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(DAJkom(buf), 0);
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    std::string want = c.text;
    if (c.ended) want += '\0';
    // The zero byte counts towards the 32: "pilne" gives 5 + 1 + 26 blanks. A text longer than 32
    // in the table would make this unsigned difference wrap.
    want += std::string(32 - want.size(), ' ');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 32), want) << c.keys;
  }
}

TEST_F(DeskPrompts, CommentChangeKeepsClearsOrReplaces) {
  WYKON2c();
  struct Case {
    const char* old;
    int skipped;
    const char* keys;
    const char* now;
  };
  // Enter alone keeps the old comment and a single "-" clears it. CzyKom suppresses the question
  // only when there is no old comment: "stary" is still asked about with the switch at 1.
  const Case cases[] = {
      {"stary", 0, "\\ENTE", "stary"},
      {"stary", 0, "- \\ENTE", ""},
      {"stary", 0, "n o w y \\ENTE", "nowy"},
      {"stary", 1, "n o w y \\ENTE", "nowy"},
      {"", 1, "", ""},
      {"", 0, "- \\ENTE", ""},
  };
  for (const Case& c : cases) {
    CzyKom = c.skipped;
    uint8_t old[32];
    std::memset(old, ' ', sizeof old);
    std::memcpy(old, c.old, std::strlen(c.old));
    // The record starts out with the old comment too, and the result is read from the same place.
    // Replacing "stary" by "nowy" therefore also shows that the fifth letter is blanked.
    std::memcpy(PTRdodWP + 1, old, 32);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(MODkom(old), 0);
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    std::string want(c.now);
    want += std::string(32 - want.size(), ' ');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(PTRdodWP + 1), 32), want) << c.old << " " << c.keys;
  }
}

}  // namespace

}  // namespace prompts_test
