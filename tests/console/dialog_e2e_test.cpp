// The reader's card of the test program: a frame, the line editor with its
// history, a macro with a pause and today's date, and a yes/no question.
// Its screen and the history it leaves are compared byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace dialog_e2e_test {

namespace {

std::string golden(const std::string& name) {
  std::ifstream in(qeltest::source_path("tests/console/" + name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string dump(const qeltest::RunResult& r) {
  std::string out;
  for (const auto& row : r.screen) out += row + "\n";
  out += "attributes:\n";
  for (const auto& row : r.attrs) out += row + "\n";
  out += "cursor: " + std::to_string(r.cursor_row) + " " + std::to_string(r.cursor_col) + " " +
         std::to_string(r.cursor_size) + "\n";
  return out;
}

TEST(ReadersCard, ScreenAndHistoryAreByteExact) {
  qeltest::Sandbox box;
  std::string ini(7200, '\0');
  ini.replace(1200, 8, "Kowalski");
  ini.replace(1300, 5, "Nowak");
  box.write("qel.ini", ini);
  // The name is recalled from the history (two lines up), the city typed;
  // the address macro stops for the street, which ends with Enter.
  auto r = box.run("conprobe", {"dialog"}, "\\Stg \\Stg \\Ente Łódź \\Ente Polna \\Spac 5 \\Ente T");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.row(5), "        ║ Nazwisko: Kowalski                                           ║");
  EXPECT_EQ(r.row(9), "        ║ Adres:    ul. Polna 5, 2026.03.02                            ║");
  EXPECT_EQ(r.row(11), "        ║ Zapisać kartę (T/N)? T                                       ║");
  EXPECT_EQ(r.row(20), "============================    KARTA CZYTELNIKA    ===========================");
  EXPECT_EQ(r.attr(11, 10), 0x0A);  // the hot letter of the question
  EXPECT_EQ(dump(r), golden("dialog.screen"));
  EXPECT_EQ(box.read("qel.ini"), golden("dialog.qel.ini"));
  EXPECT_EQ(box.files(), (std::vector<std::string>{"qel.ini"}));
}

}  // namespace

}  // namespace dialog_e2e_test
