// The code page of the loans programs' database list: the screen-text
// lines of a list in Windows 1250 (its default) and the chosen pair's label
// in the title bar are shown as they are written, in JOX, JOXADM and LAX;
// a list saved in UTF-8 is refused with a message naming the code page the
// list is read in.
#include <gtest/gtest.h>

#include <string>

#include "loans/jox/joxe2e.h"
#include "support/harness.h"

namespace jox_list_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// A screen-text line on row 3 and the pair "Wypożyczalnia", in UTF-8 and
// in Windows 1250 (Ł 0xA3, ą 0xB9, ż 0xBF).
const char* const kUtf8 = "SYS\n$(3)Biblioteka Gminna w Łące\nWypożyczalnia r kat czyt\n";
const char* const kWindows1250 = "SYS\n$(3)Biblioteka Gminna w \xA3\xB9" "ce\nWypo\xBFyczalnia r kat czyt\n";

struct ProgramCase {
  const char* program;
  std::string keys;  // from the grid to the program's first screen with its title bar
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program; }

class LoansList : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(LoansList, InItsCodePageShownAndInUtf8Refused) {
  const ProgramCase& c = GetParam();
  Sandbox box;
  joxe2e::standardFixture(box);
  box.write("laxv.hlp", joxe2e::kHelp);
  box.write("bazospis", kWindows1250);
  const RunResult grid = box.run(c.program, {"bazospis"});
  EXPECT_EQ(grid.row(3), "                           Biblioteka Gminna w Łące") << grid.screen_text();
  EXPECT_EQ(grid.row(9), "Wypożyczalnia") << grid.screen_text();
  // The title bar ends with an arrow and the label (blanks between them
  // left out).
  const RunResult chosen = box.run(c.program, {"bazospis"}, c.keys);
  std::string bar;
  for (char ch : chosen.row(1))
    if (ch != ' ') bar += ch;
  const std::string label = "►Wypożyczalnia";
  ASSERT_GE(bar.size(), label.size()) << chosen.screen_text();
  EXPECT_EQ(bar.substr(bar.size() - label.size()), label) << chosen.screen_text();
  box.write("bazospis", kUtf8);
  const RunResult refused = box.run(c.program, {"bazospis"});
  EXPECT_EQ(refused.row(24).rfind("Bazospis zapisano w UTF-8; ma być w kodzie Windows 1250", 0), 0u)
      << refused.screen_text();
  EXPECT_FALSE(refused.screen_contains("Wybierz bazę")) << refused.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Programs, LoansList,
                         ::testing::Values(ProgramCase{"JOX", joxe2e::kOpen}, ProgramCase{"JOXADM", "\\ENTE a b 1 2"},
                                           ProgramCase{"LAX", "\\ENTE"}));

}  // namespace

}  // namespace jox_list_e2e_test
