// The macro player and the choice of a macro in the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/MAKRO.h"
#include "console/MENU.h"
#include "support/globals.h"

namespace makro_test {

namespace {

// The macro player's state and the date form, put back after each test.
class MacroTest : public ::testing::Test {
  // A test that changes another global must add it here, or the change reaches the tests that
  // follow.
  qeltest::SavedGlobals saved_{DATjak, HLPbuf, MAClic, MAClicD, MACsta};
};
using MacroPlayer = MacroTest;
using MacroList = MacroTest;

// For code run in a death-test child: the exit code tells the parent which check failed.
#define CHECK_OR_EXIT(cond, code) \
  do {                            \
    if (!(cond)) std::_Exit(code); \
  } while (0)

// The text is a row of two-byte entries, code then value. The zero fill ends a text that has no
// closing 0; a text longer than HLPbuf would overrun it.
void play(const std::vector<unsigned char>& text) {
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf, text.data(), text.size());
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
}

// The keys of the macro until it pauses or ends.
std::string typed() {
  std::string out;
  // The bound stops a macro that never ends. Since -1 means both a pause and the end, callers look
  // at MACsta to tell them apart.
  for (int i = 0; i < 200; ++i) {
    int k = getznM();
    if (k == -1) break;
    out += k > 0 ? std::string(1, static_cast<char>(k)) : "<" + std::to_string(-k) + ">";
  }
  return out;
}

TEST_F(MacroPlayer, LoopRepeatsAndIsReadyForTheNextReplay) {
  // The loop 3, 1, 2, 2 goes back one entry two more times, so "a" comes out three times in all.
  play({1, 'a', 3, 1, 2, 2, 1, 'b', 0});
  EXPECT_EQ(typed(), "aaab");
  EXPECT_EQ(MACsta, 0);
  // HLPbuf is not refilled, so the replay passes only if the loop's count is whole again after the
  // first run.
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
  EXPECT_EQ(typed(), "aaab");
}

TEST_F(MacroPlayer, SpecialKeysAndEnvironmentValues) {
  setenv("QELMAKRO", "xyz", 1);
  unsetenv("QELBRAK");
  // A pair of 244 entries encloses a variable's name; an unset variable types nothing.
  play({1, 'a', 2, 68, 1, 244, 1, 'Q', 1, 'E', 1, 'L', 1, 'M', 1, 'A', 1, 'K', 1, 'R', 1, 'O', 1, 244,
        1, 244, 1, 'Q', 1, 'E', 1, 'L', 1, 'B', 1, 'R', 1, 'A', 1, 'K', 1, 244, 1, 'b', 0});
  EXPECT_EQ(typed(), "a<68>xyzb");
}

TEST_F(MacroPlayer, PausesHandTheKeyboardOver) {
  for (unsigned char pause : {249, 251, 252, 253}) {
    play({1, 'x', 1, pause, 1, 'y', 0});
    EXPECT_EQ(typed(), "x") << static_cast<int>(pause);
    EXPECT_EQ(MACsta, 1);  // running, not replaying
    EXPECT_EQ(MACkod(), pause);
    // MAClic stays where it was, so the macro resumes after the pause entry.
    MACsta = 3;
    EXPECT_EQ(typed(), "y");
  }
}

TEST_F(MacroPlayer, StopAskedGivesF1AndBarredMacrosGiveNothing) {
  play({1, 'a', 1, 'b', 0});
  // Bit 4 yields -59 once without using up an entry: "a" still follows. Bit 8 then holds back "b".
  MACsta |= 4;
  EXPECT_EQ(getznM(), -59);
  EXPECT_EQ(getznM(), 'a');
  MACsta |= 8;
  EXPECT_EQ(getznM(), -1);
  MACsta = 0;
}

TEST_F(MacroPlayer, BrokenTextEndsTheMacro) {
  // 7 is no entry code, so "c" is never reached.
  play({1, 'a', 7, 'b', 1, 'c', 0});
  EXPECT_EQ(typed(), "a");
  EXPECT_EQ(MACsta, 0);
  std::vector<unsigned char> full(sizeof HLPbuf, 1);  // no terminating entry
  std::memcpy(HLPbuf, full.data(), full.size());
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
  // 200 is the bound in typed(), not the macro's end.
  EXPECT_EQ(typed().size(), 200u);
  // At the last index no two-byte entry fits; the player must stop there.
  MAClic = static_cast<int>(sizeof HLPbuf) - 1;
  EXPECT_EQ(getznM(), -1);
  EXPECT_EQ(MACsta, 0);
}

void DateAndTimeTyped() {
  // The expected texts need a clock standing at 5 March 2024, 09:07:45, which is not set here.
  DATjak = 2;
  play({1, 250, 1, '|', 1, 248, 1, '|', 1, 247, 1, '|', 1, 245, 1, '|', 0});
  CHECK_OR_EXIT(typed() == "2024.03.05|2024|24|09:07:45 |", 1);
  DATjak = 9;
  play({1, 250, 0});
  CHECK_OR_EXIT(typed() == "05.03.2024", 2);
  std::_Exit(0);
}

TEST_F(MacroPlayer, DateYearAndTimeInTheUsersForm) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DateAndTimeTyped(), ::testing::ExitedWithCode(0), "");
}

// A directory of the macros whose numbers are given.
void directory(const std::vector<std::pair<int, const char*>>& macros) {
  std::memset(HLPbuf, ' ', 2100);
  for (const auto& [n, name] : macros) {
    // The slot gives the macro its number, not the digits, which are the same in each: macro 12
    // starts at byte 550. The 2100 bytes hold numbers 1 to 42.
    unsigned char* e = HLPbuf + (n - 1) * 50;
    std::memcpy(e, "00001", 5);
    std::memcpy(e + 5, name, std::strlen(name));
  }
}

TEST_F(MacroList, NumbersAndPositions) {
  directory({{1, "Alfa"}, {2, "Beta"}, {12, "Gamma"}, {5, "Delta"}});
  // Positions count the filled slots in number order, whatever the order given: 1, 2, 5, 12. Past
  // the last one the number is 0.
  EXPECT_EQ(MACwinr(0), 1);
  EXPECT_EQ(MACwinr(2), 5);
  EXPECT_EQ(MACwinr(3), 12);
  EXPECT_EQ(MACwinr(4), 0);
  EXPECT_EQ(MACnrwi(12), 3);
  EXPECT_EQ(MACnrwi(5), 2);
}

TEST_F(MacroList, TypedCharactersMoveTheBar) {
  directory({{1, "Alfa"}, {2, "Beta"}, {12, "Gamma"}, {13, "Beta2"}});
  const int count = 4;
  // The added 1000 tells the next call that a digit came before, so "1" then "2" is tried as 12.
  int pos = MACwybD(0, '1', count);      // macro 1, marked as a digit
  EXPECT_EQ(pos, 1000);
  EXPECT_EQ(MACwybD(pos, '2', count), 1000 + 2);  // then 2: macro 12
  pos = MACwybD(0, '2', count);
  EXPECT_EQ(pos, 1001);
  EXPECT_EQ(MACwybD(pos, '5', count), pos);  // 25 and 5 do not exist: stays on 2
  EXPECT_EQ(MACwybD(0, 'B', count), 1);      // first name with B after Alfa
  EXPECT_EQ(MACwybD(1, 'B', count), 3);      // the next one, Beta2
  EXPECT_EQ(MACwybD(3, 'B', count), 1);      // round the directory
  EXPECT_EQ(MACwybD(3, 9, count), 0);        // Tab wraps
  EXPECT_EQ(MACwybD(2, 'x', count), 2);
  directory({{1, "Alfa"}, {2, "Beta"}, {12, "Gamma"}, {5, "Delta"}});
  EXPECT_EQ(MACwybD(MACwybD(0, '2', 4), '5', 4), 1002);  // 25 not there, 5 is
  EXPECT_EQ(MACwybD(0, '0', 4), 0);
}

// Left and right move by 20, a column, and only if the target exists: 15 + 20 is past 29, so the
// bar stays. Up and down stop at the ends, unlike Tab.
TEST_F(MacroList, SpecialKeysMoveTheBar) {
  struct Case {
    int pos, key, count, result;
  } cases[] = {
      {5, -71, 30, 0},  {5, -119, 30, 0},  {5, -79, 30, 29}, {5, -117, 30, 29},
      {0, -72, 30, 0},  {5, -72, 30, 4},   {29, -80, 30, 29}, {5, -80, 30, 6},
      {5, -75, 30, 5},  {25, -75, 30, 5},  {25, -115, 30, 5}, {5, -77, 30, 25},
      {15, -77, 30, 15}, {5, -116, 30, 25}, {5, -82, 30, 5},
  };
  for (const auto& t : cases) EXPECT_EQ(MACwybF(t.pos, t.key, t.count), t.result) << t.pos << " " << t.key;
}

}  // namespace

}  // namespace makro_test
