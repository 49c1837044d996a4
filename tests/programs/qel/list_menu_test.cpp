// QEL's list menu in-process: which list code a key gives, by the list's
// state, the menu mask and the open mode.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/HELP.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "programs/qel/LIS.h"
#include "storage/BAZAD.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace list_menu_test {

namespace {

// A key: an extended key by its scan code, or a letter (scan 0).
struct KeyCase {
  const char* what;
  int mask;      // wskmen1
  int list;      // LISPOL
  int scan;      // the extended key, 0 none
  int letter;    // the letter when scan is 0
  int code;      // the list code (-1 leave, -2 nothing)
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class ListKeys : public ::testing::TestWithParam<KeyCase> {
 protected:
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wskmen1, LISPOL, wskop1, wskop3, HLPwsk, CzyPytV1};
};

constexpr int kP = 12404;      // the mask word of access letter P
constexpr int kFull = 0x4000;  // the default: only "expand" hidden
constexpr int kNumbers = 3, kEmpty = 0, kRange = -1, kFile = -2;

TEST_P(ListKeys, GiveTheirCode) {
  const KeyCase& c = GetParam();
  wskmen1 = c.mask;
  LISPOL = c.list;
  wskop1 = 'r';  // read-only: two-letter actions read no second key
  wskop3 = 0;
  HLPwsk = 0;
  const int letter = c.scan ? LISco1(c.scan) : c.letter;
  // The menu passes over an extended key that maps to no letter ('X').
  const int code = c.scan && letter == 'X' ? -2 : LISco2(letter);
  EXPECT_EQ(code, c.code) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeys,
    ::testing::Values(
        // Mask 12404 with a list of numbers: F3, F5, F6, F7, F8, Shift+F8, R,
        // V and F10 are offered; F2, F4, F9 and Alt+F9 are not.
        KeyCase{"P F3 reads a list", kP, kNumbers, 61, 0, 0},
        KeyCase{"P F5 saves", kP, kNumbers, 63, 0, 2},
        KeyCase{"P F6 clears", kP, kNumbers, 64, 0, 3},
        KeyCase{"P F7 sorts", kP, kNumbers, 65, 0, 7},
        KeyCase{"P F8 browses", kP, kNumbers, 66, 0, 4},
        KeyCase{"P Shift+F8 one text", kP, kNumbers, 91, 0, 15},
        KeyCase{"P R expands", kP, kNumbers, 0, 'R', 20},
        KeyCase{"P V marks by values", kP, kNumbers, 0, 'V', 22},
        KeyCase{"P F10 leaves", kP, kNumbers, 68, 0, -1},
        KeyCase{"P no F2", kP, kNumbers, 60, 0, -2},
        KeyCase{"P no F4", kP, kNumbers, 62, 0, -2},
        KeyCase{"P no F9", kP, kNumbers, 67, 0, -2},
        KeyCase{"P no Alt+F9", kP, kNumbers, 112, 0, -2},
        // The default mask: F4 by the list's kind.
        KeyCase{"F4 empty marks a range", kFull, kEmpty, 62, 0, 3},
        KeyCase{"F4 range to numbers", kFull, kRange, 62, 0, 13},
        KeyCase{"F4 numbers appends", kFull, kNumbers, 62, 0, 1},
        KeyCase{"F4 list file nothing", kFull, kFile, 62, 0, -2},
        KeyCase{"F5 empty nothing", kFull, kEmpty, 63, 0, -2},
        KeyCase{"Shift+F4 empty opens a file", kFull, kEmpty, 87, 0, 19},
        KeyCase{"Shift+F4 numbers nothing", kFull, kNumbers, 87, 0, -2},
        KeyCase{"B whole database", kFull, kEmpty, 0, 'B', 26},
        KeyCase{"x one text numbered", kFull, kRange, 0, 'X', 21},
        KeyCase{"x not for a list file", kFull, kFile, 0, 'X', -2},
        KeyCase{"R hidden by default", kFull, kNumbers, 0, 'R', -2},
        KeyCase{"F9 prints", kFull, kNumbers, 67, 0, 5},
        KeyCase{"Ctrl+F9 MARC", kFull, kNumbers, 102, 0, 24},
        KeyCase{"Shift+F9 into a file", kFull, kNumbers, 92, 0, 16},
        KeyCase{"Ctrl+F10 leaves", kFull, kNumbers, 103, 0, -1},
        KeyCase{"F2 searches", kFull, kNumbers, 60, 0, 14},
        KeyCase{"F2 not on a range", kFull, kRange, 60, 0, -2}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::to_string(i.index); });

// "." and ">" ask for the extra options of marking by values, "v" not.
TEST(ListKeysExtra, DotAndGreaterAskForOptions) {
  qeltest::SavedGlobals saved{wskmen1, LISPOL, wskop1, CzyPytV1};
  wskmen1 = kFull;
  LISPOL = kEmpty;
  wskop1 = 'r';
  EXPECT_EQ(LISco2('>'), 22);
  EXPECT_EQ(CzyPytV1, 1);
  EXPECT_EQ(LISco2('V'), 22);
  EXPECT_EQ(CzyPytV1, 0);
  EXPECT_EQ(LISco2('.'), 22);
  EXPECT_EQ(CzyPytV1, 1);
}

// Two-letter actions: in a read-only database only those marked so (mt,
// uk, uj); in a writable one all of them; never with an empty list.
struct SpecialCase {
  const char* what;
  char mode;     // wskop1
  int list;      // LISPOL
  const char* keys;
  int code;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.what; }

class SpecialActions : public ::testing::TestWithParam<SpecialCase> {
 protected:
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{wskmen1, LISPOL, wskop1, wskop3};
};

TEST_P(SpecialActions, GiveTheirCode) {
  const SpecialCase& c = GetParam();
  wskmen1 = kFull;
  LISPOL = c.list;
  wskop1 = c.mode;
  wskop3 = 0;
  qeltest::feed_keys(c.keys + 1);  // the second letter, read by the menu
  EXPECT_EQ(LISco2(c.keys[0]), c.code) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SpecialActions,
    ::testing::Values(SpecialCase{"us writable", 'w', kNumbers, "US", 8},
                      SpecialCase{"mo writable", 'w', kNumbers, "MO", 9},
                      SpecialCase{"mt read-only", 'r', kNumbers, "MT", 17},
                      SpecialCase{"mo read-only", 'r', kNumbers, "MO", -2},
                      SpecialCase{"uj read-only", 'r', kNumbers, "UJ", 28},
                      SpecialCase{"nr writable", 'w', kRange, "NR", 29},
                      SpecialCase{"na writable", 'w', kNumbers, "NA", 18},
                      SpecialCase{"us empty list", 'w', kEmpty, "US", -2}),
    [](const ::testing::TestParamInfo<SpecialCase>& i) { return std::to_string(i.index); });

}  // namespace

}  // namespace list_menu_test
