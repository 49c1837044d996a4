// The code-page tests behind a lone "?" at the database-name prompt.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace kodtest_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

TEST(CodePageTest, DisplayTestShowsTheSamplesInEachCodePage) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nopis\n");
  auto r = box.run("menprobe", {}, "? \\Ente x");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(0), "Ktory tekst jest poprawnie wyswietlony (zero gdy zaden):");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.row(2 + 3 * i).substr(0, 3), "(" + std::to_string(i + 1) + ")");
  EXPECT_EQ(r.attr(2, 1), 0x0A);
  EXPECT_NE(r.row(5).find("IBM Latin 2"), std::string::npos);
  EXPECT_NE(r.row(11).find("Windows 1250"), std::string::npos);
  EXPECT_NE(r.row(6).find("SŁOŃ I ŻÓŁW CHOĆ DOŚĆ MAŁE CIĄGLE DŹWIGAJĄ CIĘŻARY"), std::string::npos);
}

TEST(CodePageTest, ZeroGivesUpAndShowsTheCharacterTable) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nopis\n");
  auto r = box.run("menprobe", {}, "? \\Ente x 0");
  EXPECT_EQ(r.row(0).substr(60), "beznadziejna sprawa");
  EXPECT_EQ(r.row(15).substr(0, 4), " 128");
  EXPECT_EQ(r.row(22).substr(0, 4), " 240");
  // A key after the table: back at the prompt.
  r = box.run("menprobe", {}, "? \\Ente x 0 y");
  EXPECT_EQ(r.row(6), "podaj nazwę bazy (\"Enter\" - kończyć):");
}

TEST(CodePageTest, KeyboardTestRecognisesTheTypedLetters) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nopis\n");
  auto r = box.run("menprobe", {}, "? \\Ente x 2 y a 1 ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż");
  EXPECT_EQ(r.row(4), "a1ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  EXPECT_EQ(r.row(6), "klawiatura w kodzie IBM Latin 2");
  // "q" first skips the comparison; N leaves.
  r = box.run("menprobe", {}, "? \\Ente x 2 y q N");
  EXPECT_EQ(r.row(6), "");
  EXPECT_EQ(r.row(8), "Czy powtórzyć próbę (T/N)");
  EXPECT_NE(r.row(20).find("Naciśnij jakiś klawisz"), std::string::npos);
}

// Ctrl+K, G, V, Y and U (handed on as Alt keys) are no answer: the code
// page chosen after them is taken (IBM Latin 2, as the screen shows it).
class CodePageKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(CodePageKeys, AreNoAnswer) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nopis\n");
  const std::string k = GetParam();
  auto r = box.run("menprobe", {}, "? \\Ente x " + k + " " + k + " 2");
  EXPECT_EQ(r.row(14), "wyświetlanie w kodzie IBM Latin 2") << r.screen_text();
  EXPECT_EQ(r.row(0).find("beznadziejna"), std::string::npos) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(CtrlKeys, CodePageKeys,
                         ::testing::Values("\\<C-K>", "\\<C-G>", "\\<C-V>", "\\<C-Y>", "\\<C-U>"));

}  // namespace

}  // namespace kodtest_e2e_test
