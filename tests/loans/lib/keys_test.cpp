// The loans key reader and line input: key-script tokens, the remap of
// special keys, the control substitutes, the stored-key queue, the line
// editor's keys, the number readers and the raw key reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/keys.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXROZ.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace keys_test {

namespace {

class LoansKeys : public ::testing::Test {
 protected:
  void TearDown() override {
    qeltest::drop_script();
    loans::MACzer();
  }
  qeltest::SavedGlobals saved_{CZYeof, loans::BLAnr, loans::opcje.NIEdru1, loans::macro, ekranX, ekranY};
};

// The keys the script gives, read with everything allowed.
std::vector<int> keysOf(const std::string& script, int count) {
  qeltest::feed_keys(script);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(loans::getzn("*", "*", 0));
  return out;
}

TEST_F(LoansKeys, ScriptTokens) {
  struct Case {
    const char* script;
    std::vector<int> keys;
  } cases[] = {
      {"\\F0 \\ENTE abc ;note\nd", {kKeyF10, kKeyEnter, 'a', 'b', 'c', 'd'}},
      {"\\F10 x", {kKeyF1, 'x'}},                       // one digit is read
      {"\\ENTER x", {kKeyEnter, 'x'}},                  // four characters kept
      {"\\fs2 \\FC3 \\FA4 \\f5", {kKeyShiftF2, kKeyCtrlF3, kKeyAltF4, kKeyF5}},
      {"\\HOM \\END \\PGD \\STG \\DEL \\COF \\ESC", {kKeyHome, kKeyEnd, kKeyPgDn, kKeyUp, kKeyDel, kKeyBackspace, kKeyEsc}},
      {"\\XYZ \\SPAC y", {' ', 'y'}},                   // an unknown token is ignored
      {"a\r\nb\r\n", {'a', 'b'}},                        // carriage returns end lines
      {"\\F", {kKeyEsc}},                               // no digit: ignored; the keyboard follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(keysOf(c.script, static_cast<int>(c.keys.size())), c.keys);
  }
}

TEST_F(LoansKeys, SpecialKeysNeedTheStarAndRemapTheirScanCodes) {
  qeltest::feed_keys("\\F5 a");
  EXPECT_EQ(loans::getzn("*", "*", 0), kKeyF5);
  qeltest::feed_keys("\\F5 a");
  EXPECT_EQ(loans::getzn("*", "", 0), 'a') << "F5 skipped without the star";
  // F5 (63) becomes F6 (64); the remap alone admits no special key.
  const char remapped[] = {'*', 63, 64, 0};
  qeltest::feed_keys("\\F5");
  EXPECT_EQ(loans::getzn("*", remapped, 0), kKeyF6);
  const char bare[] = {'x', 63, 64, 0};
  qeltest::feed_keys("\\F5 b");
  EXPECT_EQ(loans::getzn("*", bare, 0), 'b');
}

TEST_F(LoansKeys, ControlSubstitutesPassEveryFilter) {
  const struct {
    char byte;
    int key;
  } cases[] = {{11, kKeyAltK}, {7, kKeyAltG}, {22, kKeyAltV}, {25, kKeyAltY}, {21, kKeyAltU}};
  for (const auto& c : cases) {
    qeltest::feed_keys(std::string(1, c.byte));
    EXPECT_EQ(loans::getzn("TN", "", 0), c.key) << int(c.byte);
  }
  qeltest::feed_keys("x n \\ENTE");
  EXPECT_EQ(loans::getzn("TN", "", 2), 'N') << "x refused, n upper-cased";
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::getzn("*", "", 0), kKeyEnter);
}

TEST_F(LoansKeys, QueueComesFirstUntestedAndIsBounded) {
  for (int k = 1; k <= loans::kMacro; ++k) ASSERT_EQ(loans::MACdod('a' + k % 26), 0) << k;
  EXPECT_EQ(loans::MACdod('z'), -1) << "a full queue refuses the key";
  EXPECT_EQ(loans::macro[0], loans::kMacro);
  qeltest::feed_keys("q");
  for (int k = 1; k <= loans::kMacro; ++k) ASSERT_EQ(loans::getzn("TN", "", 0), 'a' + k % 26) << k;
  EXPECT_EQ(loans::getzn("*", "", 0), 'q') << "then the script";
}

TEST_F(LoansKeys, QueuedQuestionMarkAsksOnlyWithTheSwitch) {
  loans::MACdod('1');
  loans::MACdod('?');
  loans::MACdod('2');
  qeltest::feed_keys("x t");
  EXPECT_EQ(loans::getzn("*", "", 0), '1');
  EXPECT_EQ(loans::getzn("*", "", 0), '2') << "without the switch '?' is dropped";
  EXPECT_EQ(loans::getzn("*", "", 0), 'x');
  loans::opcje.NIEdru1 = loans::kPotwierdz;
  loans::MACdod('?');
  loans::MACdod('3');
  qeltest::feed_keys("x t");
  EXPECT_EQ(loans::getzn("*", "", 0), 'T') << "the answer, T or N, upper-cased";
  EXPECT_EQ(loans::getzn("*", "", 0), '3') << "the queue goes on after the answer";
}

// The line editor at row 5: the keys typed, the width, the text and the
// result; `second` is the byte after an empty text.
TEST_F(LoansKeys, LineEditorKeys) {
  struct Case {
    const char* keys;
    int width;
    const char* text;
    int second;  // -1: not checked
  } cases[] = {
      {"a b c \\ENTE", 10, "abc", -1},
      {"\\SPAC a \\SPAC \\SPAC b \\SPAC \\ENTE", 10, "a b", -1},  // no leading, double or trailing blank
      {"a \\TBL b \\ENTE", 10, "a b", -1},                         // Tab counts as a blank
      {"\\ENTE", 10, "", 0},
      {"\\F0", 10, "", 2},
      {"a b c d e \\ENTE", 3, "abc", -1},                          // a full text refuses more
      {"a b c \\HOM d \\ENTE", 3, "abc", -1},                      // also inside it
      {"a b c \\COF \\COF x \\ENTE", 10, "ax", -1},
      {"a b c \\HOM \\DEL x \\ENTE", 10, "xbc", -1},
      {"a b c \\STL \\STL y \\END z \\ENTE", 10, "aybcz", -1},
      {"a \\STP \\STP b \\ENTE", 10, "ab", -1},                    // Right stops at the end
      {"\\COF \\DEL \\STL a \\F0", 10, "a", -1},
      {"a \\F2 \\ESC b \\ENTE", 10, "ab", -1},                     // other keys ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    char buf[32];
    std::memset(buf, 'Z', sizeof buf);
    qeltest::feed_keys(c.keys);
    GOTOXY2(520);
    const int n = loans::scanjw(buf, c.width);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    if (c.second >= 0) {
      EXPECT_EQ(buf[1], c.second);
    }
    EXPECT_EQ(buf[c.width + 1], 'Z') << "nothing past the n + 1 bytes";
    EXPECT_EQ(ekranY - 1, 6) << "the cursor on the next row";
    EXPECT_EQ(ekranX - 1, 0);
  }
}

TEST_F(LoansKeys, NumberReaders) {
  struct Case {
    const char* keys;
    int value;
    int digits;
  } cases[] = {
      {"3 2 7 6 8 \\ENTE", 3276, 4},  // 32768 refused: the 8 is ignored
      {"3 2 7 6 7 \\ENTE", 32767, 5},
      {"3 2 7 7 0 \\ENTE", 3277, 4},
      {"1 2 \\COF 5 \\F0", 15, 2},
      {"9 9 9 9 9 9 \\ENTE", 9999, 4},
      {"x \\ENTE", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::feed_keys(c.keys);
    int v = -7;
    EXPECT_EQ(loans::scanjwn(&v), c.digits);
    EXPECT_EQ(v, c.value);
  }
}

TEST_F(LoansKeys, TwoDigitChoice) {
  struct Case {
    const char* keys;
    int flag;
    int result;
  } cases[] = {
      {"\\ESC", 0, -2},          {"4 \\ESC", 0, 104},       {"4 \\ESC 2 \\ENTE", 1, 42},
      {"\\ENTE", 0, -1},         {"1 2 3 \\ENTE", 0, 12},   {"b", 0, -'B'},
      {"1 b \\ENTE", 0, 1},      {"\\STD", 0, -4},          {"\\STP", 0, -4},
      {"\\STG", 0, -3},          {"\\STL", 0, -3},          {"\\F0", 0, -5},
      {"1 \\COF \\F0", 0, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::scanjwl2(c.flag), c.result);
  }
}

TEST_F(LoansKeys, RawKeysShownAsStarsOrAsTyped) {
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  qeltest::feed_keys("a b c d e \\ENTE");
  GOTOXY2(700);
  EXPECT_EQ(loans::scanjwX(buf, 3), 3) << "after three keys only Enter ends";
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], 'Z');
  qeltest::feed_keys("x y z");
  EXPECT_EQ(loans::scanjwX(buf, -2), 2);
  EXPECT_STREQ(buf, "xy");
}

TEST_F(LoansKeys, InterruptionAfterASpecialKeyAtAMessageWait) {
  const struct {
    const char* keys;
    int result;
    int message;
  } cases[] = {
      {"\\FA0 t \\ESC", -1, 555},  // Alt+F10 at the wait: the question, answered yes
      {"\\FA0 n", 0, 190},           // answered no: nothing more shown
      {"\\ESC", 0, 190},             // Esc at the wait: no question
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    CZYeof = 0;
    qeltest::feed_keys(c.keys);
    loans::BLAN(190);
    EXPECT_EQ(loans::CZYkon(), c.result);
    EXPECT_EQ(loans::BLAnr, c.message);
    EXPECT_EQ(CZYeof, c.result == -1 ? 1 : 0);
    EXPECT_TRUE(qeltest::script_used());
  }
}

}  // namespace

}  // namespace keys_test
