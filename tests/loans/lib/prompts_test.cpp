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
#include "loans/lib/JOXPRO.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace {

using namespace loans;

class DeskPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    NIEdru2 = 0;
    CLREKR();
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wsklitM, LewPra, SygSlu, CzyKom, CzyTer, CzyMen, CzyLim, CzyZwr, NIEdru2};
};

TEST_F(DeskPrompts, SwitchesFromTheSettingsWord) {
  struct Case {
    int16_t word;
    int lewPra, sygSlu, kom, ter, men, zwr;
  };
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
  const Case cases[] = {
      {0, "T A K", 0, false},   {0, "T A X", -1, false},  {0, "N", -1, false},
      {0, "t", -1, false},  {0, "t a k", 0, true},    {1, "T", 0, false},
      {1, "x", -1, false},      {1, "\\ENTE", -1, false}, {2, "x K \\ESC T", 0, false},
      {2, "N \\ENTE", -1, false}, {2, "t \\ENTE", -1, false}, {2, "t", 0, true},
      {3, "K", 1, false},       {3, "x \\ENTE", -1, false}, {3, "T", 0, false},
  };
  for (const Case& c : cases) {
    CLREKR();
    EKRpri1(1010, "pod spodem");
    NIEdru2 = c.bang ? 1024 : 0;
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
  const Case cases[] = {{"T", 0}, {"P", 2}, {"\\ENTE", 1}, {"x y P", 2}};
  for (const Case& c : cases) {
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(CZYpotw2(), c.answer) << c.keys;
    EXPECT_EQ(qeltest::screen_row(11), "") << "the screen put back";
  }
}

}  // namespace
