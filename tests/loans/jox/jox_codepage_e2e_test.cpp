// JOX end to end, main-menu item 13 ("?"): the screen and keyboard
// code-page tests, and the menu again afterwards.
#include <gtest/gtest.h>

#include <string>

#include "loans/lib/standardset.h"
#include "platform/console.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"

namespace jox_codepage_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

void fixture(Sandbox& box) { joxe2e::standardFixture(box); }

const std::string kTest = joxe2e::kOpen + " ?";

TEST(JoxCodePage, ScreenTestShowsTheSamplesInEachCodePage) {
  Sandbox box;
  fixture(box);
  const RunResult r = box.run("JOX", {"bazospis"}, kTest);
  EXPECT_EQ(r.exit_code, plat::kExitKeysExhausted);
  EXPECT_EQ(r.row(0), "Ktory tekst jest poprawnie wyswietlony (zero gdy zaden):");
  const char* names[4] = {"Mazovia", "IBM Latin 2", "ISO Latin 2", "Windows 1250"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.row(2 + 3 * i).substr(0, 3), "(" + std::to_string(i + 1) + ")");
    const std::string row = r.row(2 + 3 * i);
    EXPECT_EQ(row.size() - row.rfind(names[i]), std::string(names[i]).size()) << row;
  }
  // The screen's code page is IBM Latin 2: its row reads right and has the
  // mark of the page in force.
  EXPECT_EQ(r.row(5), "(2)+ słoń i żółw choć dość małe ciągle dźwigają ciężary     IBM Latin 2");
  EXPECT_EQ(r.row(6), "     SŁOŃ I ŻÓŁW CHOĆ DOŚĆ MAŁE CIĄGLE DŹWIGAJĄ CIĘŻARY");
}

TEST(JoxCodePage, ChoosingAPageAndGivingUp) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kTest + " 2");
  EXPECT_EQ(r.row(14), "wyświetlanie w kodzie IBM Latin 2");
  EXPECT_NE(r.row(23).find("Naciśnij jakiś klawisz"), std::string::npos) << r.screen_text();
  r = box.run("JOX", {"bazospis"}, kTest + " 0");
  EXPECT_EQ(r.row(0).substr(60), "beznadziejna sprawa");
  EXPECT_EQ(r.row(15).substr(0, 4), " 128");
  EXPECT_EQ(r.row(22).substr(0, 4), " 240");
}

TEST(JoxCodePage, KeyboardInWindows1250) {
  Sandbox box;
  fixture(box);
  // The 18 letters as a Windows 1250 keyboard gives them.
  const std::string letters =
      " \\<xB9> \\<xE6> \\<xEA> \\<xB3> \\<xF1> \\<xF3> \\<x9C> \\<x9F> \\<xBF>"
      " \\<xA5> \\<xC6> \\<xCA> \\<xA3> \\<xD1> \\<xD3> \\<x8C> \\<x8F> \\<xAF>";
  const RunResult r = box.run("JOX", {"bazospis"}, kTest + " 2 y" + letters);
  EXPECT_EQ(r.row(1), "Wprowadź znaki ą ć ę ł ń ó ś ź ż oraz Ą Ć Ę Ł Ń Ó Ś Ź Ż");
  EXPECT_EQ(r.row(6), "klawiatura w kodzie Windows 1250");
}

TEST(JoxCodePage, FewerLettersThenQAsksToRepeatAndTheMenuComesBack) {
  Sandbox box;
  fixture(box);
  RunResult r = box.run("JOX", {"bazospis"}, kTest + " 2 y \\<xB9> \\<xE6> q");
  EXPECT_EQ(r.row(6), "");
  EXPECT_EQ(r.row(8), "Czy powtórzyć próbę (T/N)");
  // N, a key: the main menu again with its first item marked, and F10
  // leaves it.
  r = box.run("JOX", {"bazospis"}, kTest + " 2 y q N x");
  EXPECT_NE(r.screen_text().find("wybierz operację, którą chcesz wykonywać"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.row(10).rfind("       \u2192", 0), 0u) << r.row(10);
  r = box.run("JOX", {"bazospis"}, kTest + " 2 y q N x \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace

}  // namespace jox_codepage_e2e_test
