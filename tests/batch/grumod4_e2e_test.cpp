// The restructuring menu and its dialogs as the screen shows them while
// they wait (lisprobe runs the restructuring on its database; the screen is
// dumped when the keys run out).
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace grumod4_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

TEST(RestructuringScreen, MenuWithItsKeysLine) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "3"}, "T");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(0), "Co robić:");
  EXPECT_EQ(r.row(1), "     Zmienić nazwę wybranych pól w dokumencie (P lub @) - zob. help");
  EXPECT_EQ(r.row(19), "     Rozbić (8) lub łączyć (L) pole 008 (8 lub L)");
  EXPECT_EQ(r.row(20), "     Wykonać makrooperację (O)");
  EXPECT_EQ(r.row(21), "");
  EXPECT_EQ(r.row(23).substr(18), "\"?\" - help, \"Enter\" - rezygnować lub kończyć");
  EXPECT_EQ(r.attr(23, 18), r.attr(23, 30));
  EXPECT_NE(r.attr(23, 18), 0x0F);
}

// The field rename asks its pairs row by row: the source at column 10, the
// target at column 41.
TEST(RestructuringScreen, RenameAsksPairsRowByRow) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "3"}, "T P 245 \\Ente");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(1), "     Zmienić nazwę wybranych pól w dokumencie (P lub @) - zob. help");
  EXPECT_EQ(r.row(6), "Podawaj nazwy pól");
  EXPECT_EQ(r.row(8), "pole:\"z\": 245                 pole:\"na\":");
  EXPECT_EQ(r.cursor_row, 8);
  EXPECT_EQ(r.cursor_col, 41);
}

// Refusals that end the run are shown on row 24, waiting for Esc.
TEST(RestructuringScreen, RefusalsShown) {
  struct Case {
    const char* keys;
    const char* text;
  } cases[] = {
      {"T 8", "Niepoprawna struktura bazy albo niewłaściwa maska"},
      {"T L", "Brak pola 008 w strukturze"},
      {"T F", "Brak jednego z pól 500 albo podpola a lub w"},
      {"T K 100 \\Ente 245 \\Ente", "Operacja niedozwolona"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::Sandbox box;
    auto r = box.run("lisprobe", {"run", "3"}, c.keys);
    ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
    EXPECT_EQ(r.row(24).rfind(std::string(c.text) + "  naciśnij \"Esc\"", 0), 0u) << r.row(24);
  }
}

}  // namespace

}  // namespace grumod4_e2e_test
