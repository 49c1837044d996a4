// The code page of the loans programs' database list: the screen-text
// lines of a list in Windows 1250 (its default) and the chosen pair's label
// in the title bar are shown as they are written, in JOX, JOXADM and LAX;
// a list saved in UTF-8 is refused with a message naming the code page the
// list is read in.
#include <gtest/gtest.h>

#include <filesystem>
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
  // A blank between the arrow's head and the label, as in every program.
  EXPECT_EQ(chosen.row(1).find(label), std::string::npos) << chosen.screen_text();
  EXPECT_NE(chosen.row(1).find("► "), std::string::npos) << chosen.screen_text();
  box.write("bazospis", kUtf8);
  const RunResult refused = box.run(c.program, {"bazospis"});
  EXPECT_EQ(refused.row(24).rfind("Bazospis zapisano w UTF-8; ma być w kodzie Windows 1250", 0), 0u)
      << refused.screen_text();
  EXPECT_FALSE(refused.screen_contains("Wybierz bazę")) << refused.screen_text();
}

// A pair named by paths of up to 45 characters, as every program takes a
// database's name, opens; a longer one is refused with the message that
// names the limit.  The paths are absolute, through a folder that is a
// link to the sandbox, whose name sets the length.
TEST_P(LoansList, APairPathOfUpTo45CharactersOpens) {
  const ProgramCase& c = GetParam();
  Sandbox box;
  joxe2e::standardFixture(box);
  box.write("laxv.hlp", joxe2e::kHelp);
  const size_t root = box.path("x").size() - 1;  // the sandbox's path and its "/"
  const std::string within(45 - root - sizeof "/czyt" + 1, 'k');  // ".../czyt": 45 characters
  const std::string over = within + "kk";                          // ".../kat": 46
  std::filesystem::create_directory_symlink(".", box.path(within));
  std::filesystem::create_directory_symlink(".", box.path(over));
  ASSERT_EQ((box.path(within) + "/czyt").size(), 45u);
  ASSERT_GT((box.path(within) + "/kat").size(), 38u);
  box.write("bazospis", "SYS\nWypozyczalnia r " + box.path(within) + "/kat " + box.path(within) + "/czyt\n");
  const RunResult opened = box.run(c.program, {"bazospis"}, c.keys);
  EXPECT_FALSE(opened.screen_contains("Niepoprawny opis bazy")) << opened.screen_text();
  EXPECT_NE(opened.row(1).find("Wypozyczalnia"), std::string::npos) << opened.screen_text();
  box.write("bazospis", "SYS\nWypozyczalnia r " + box.path(over) + "/kat " + box.path(within) + "/czyt\n");
  const RunResult refused = box.run(c.program, {"bazospis"}, c.keys);
  EXPECT_TRUE(refused.screen_contains("Nazwa bazy dłuższa niż 45 znaków (liczą się też katalogi)")) << refused.screen_text();
}

// A list that cannot be opened is named in the message.
TEST_P(LoansList, AMissingListIsNamed) {
  const ProgramCase& c = GetParam();
  Sandbox box;
  joxe2e::standardFixture(box);
  box.write("laxv.hlp", joxe2e::kHelp);
  const RunResult r = box.run(c.program, {"brak/bazospis"});
  EXPECT_NE(r.row(24).find("Nie można otworzyć bazospisu: brak/bazospis"), std::string::npos) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Programs, LoansList,
                         ::testing::Values(ProgramCase{"JOX", joxe2e::kOpen}, ProgramCase{"JOXADM", "\\ENTE a b 1 2"},
                                           ProgramCase{"LAX", "\\ENTE"}));

}  // namespace

}  // namespace jox_list_e2e_test
