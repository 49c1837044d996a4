// The option menu of a table of strings as the screen shows it while it
// waits for a key, and the batch driver's confirmation, run and stop
// (lisprobe, end to end on the headless console).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"

namespace grumod1_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

TEST(TableMenu, BoxFormListsTheOptions) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"-9", "14", "masW"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  const std::string pad(21, ' ');
  EXPECT_EQ(r.row(8), "");
  EXPECT_EQ(r.row(9), std::string(16, ' ') + "Określ warunek dla podpola:");
  EXPECT_EQ(r.row(10), pad + "istnieje (+)");
  EXPECT_EQ(r.row(11), pad + "nie istnieje (-)");
  EXPECT_EQ(r.row(12), pad + "początek równy (T)");
  EXPECT_EQ(r.row(13), pad + "jest jedną z wymienionych wartości (:)");
  EXPECT_EQ(r.row(14), pad + "zawiera tekst (@)");
  EXPECT_EQ(r.row(15), pad + "nie zawiera tekstu (^)");
  EXPECT_EQ(r.row(16), "");
  // The key letters are lit; the rest of the text is normal.
  EXPECT_EQ(r.attr(10, 21 + 10), 0x0A);
  EXPECT_EQ(r.attr(10, 21), 0x0F);
  EXPECT_EQ(r.attr(12, 21 + 16), 0x0A);
  EXPECT_EQ(r.cursor_row, 9);
  EXPECT_EQ(r.cursor_col, 44);
}

TEST(TableMenu, MarginFormHidesExcludedRows) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"2", "14", "warm", "XD"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(2), "Określ warunek:");
  EXPECT_EQ(r.row(3), "     bez warunku (Enter)");
  EXPECT_EQ(r.row(4), "     początek równy (T)");
  EXPECT_EQ(r.row(5), "     początek różny (R)");
  EXPECT_EQ(r.row(6), "     potwierdzać (P)");
  EXPECT_EQ(r.row(7), "     pominąć pola nie spełniające warunku (W)");
  EXPECT_EQ(r.row(8), "");
  EXPECT_EQ(r.cursor_row, 2);
  EXPECT_EQ(r.cursor_col, 66);

  // A hidden row's key is refused; the next accepted key decides.
  r = box.run("lisprobe", {"2", "14", "warm", "XD"}, "X D r");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "key 82 row 4\n");
  EXPECT_EQ(r.row(3), "     początek różny (R)");
  EXPECT_EQ(r.row(4), "");
}

// The lit letters of each row are its keys: the one after the last "(" and,
// where the row offers a second key, the one before the last ")"; the
// word "(Enter)" lights only its E (its r is no key: R is another row's).
TEST(TableMenu, OnlyKeyLettersAreLit) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"2", "14", "warm"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  // Per row (negative: of the second menu): the option's text and the lit
  // columns.
  struct Case {
    int row;
    std::string text;
    std::vector<int> lit;
  } cases[] = {
      {3, "     bez warunku (Enter)", {18}},
      {4, "     początek równy (T)", {21}},
      {8, "     tylko gdy określona długość podpola (D)", {42}},
      // A row of another menu (drawn from row 0) that offers P and @.
      {-1, "     Zmienic nazwe pol (P lub @) - zob. help", {24, 30}},
      {-2, "     Bez pierwszego (B)", {21}},
  };
  auto two = box.run("lisprobe", {"0", "14", "two"});
  ASSERT_EQ(two.exit_code, kKeysUsedUp) << two.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const auto& shot = c.row < 0 ? two : r;
    const int row = c.row < 0 ? -c.row : c.row;
    EXPECT_EQ(shot.row(row), c.text);
    std::vector<int> got;
    for (int col = 0; col < 80; ++col)
      if (shot.attr(row, col) == 0x0A) got.push_back(col);
    EXPECT_EQ(got, c.lit);
  }
}

// The restructuring menu without its special actions: 20 option rows.
TEST(TableMenu, RestructuringMenuWithoutX) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"0", "23", "prze", "X"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(0), "Co robić:");
  EXPECT_EQ(r.row(1), "     Zmienić nazwę wybranych pól w dokumencie (P lub @) - zob. help");
  EXPECT_EQ(r.row(20), "     Wykonać makrooperację (O)");
  EXPECT_EQ(r.row(21), "");
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 66);
}

// The change log of the database lisprobe builds: per line its letter and,
// when it names one, the place (1-6) of its document among the six, which
// are numbered from 5 on in the order they were built.
std::string changeLog(const qeltest::Sandbox& box) {
  std::string s, log = box.read("kat.log");
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.size() < 33) continue;
    if (!s.empty()) s += ' ';
    s += line[32];
    const int n = std::atoi(line.substr(21, 10).c_str());
    if (n) s += std::to_string(n - 4);
  }
  return s;
}

TEST(BatchRun, DeletionBoxWaitsForTheAnswer) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "1"});
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(8).substr(22), "    CZY NA PEWNO CHCESZ SKREŚLIĆ");
  EXPECT_EQ(r.row(9).substr(30), "    6 DOKUMENTÓW");
  EXPECT_EQ(r.row(12).substr(21), "tak - duże TAK      nie - inny klawisz");
  // The box, rows 4 to 15 and columns 17 to 62: a border in the reverse
  // attribute round the inside in the normal one.
  const int border = r.attr(4, 17);
  EXPECT_NE(border, 0x0F);
  EXPECT_EQ(r.attr(15, 62), border);
  EXPECT_EQ(r.attr(7, 19), border);
  EXPECT_EQ(r.attr(7, 20), 0x0F);
  EXPECT_EQ(r.attr(12, 59), 0x0F);
  EXPECT_EQ(r.attr(16, 62), 0x0F);
}

TEST(BatchRun, DeletionRunsAfterTAK) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "1"}, "TAK");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rc 0 3\n");
  EXPECT_EQ(changeLog(box), "G U1 U2 U4 U5 U6 X");
  EXPECT_EQ(r.row(22).rfind("skreślany dokument: ", 0), 0u) << r.row(22);
}

TEST(BatchRun, RefusedConfirmationRunsNothing) {
  struct Case {
    const char* code;
    const char* keys;
  } cases[] = {{"1", "TAX"}, {"1", "T \\Ente"}, {"55", "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::Sandbox box;
    auto r = box.run("lisprobe", {"run", c.code}, c.keys);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "rc 0 1 2 3 4 5 6\n");
    EXPECT_EQ(changeLog(box), "");
  }
}

// F10 typed while the run goes on, the stop confirmed: the run ends before
// its next document, with its closing line.
TEST(BatchRun, StoppedWithF10) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "55"}, "T \\<ahead> \\F0 \\</ahead> T \\Esc");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(changeLog(box), "G X");
  qeltest::Sandbox whole;
  r = whole.run("lisprobe", {"run", "55"}, "T");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(changeLog(whole), "G M1 M3 M5 X");
}

}  // namespace

}  // namespace grumod1_e2e_test
