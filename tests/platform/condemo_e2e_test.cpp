// The console demonstration on the headless console: a byte-exact screen.
#include "support/harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string, so
// the comparison below fails.
std::string golden(const std::string& name) {
  std::ifstream in(qeltest::source_path("tests/platform/" + name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ConsoleDemo, HeadlessScreenIsByteExact) {
  qeltest::Sandbox box;
  auto r = box.run("condemo", {}, "ab \\F1 \\Fs3 \\Stlc \\<A-x> ąę ; keys of every kind\n\\Esc");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.screen.size(), 25u);
  // Rows, attributes and cursor are joined in the golden file's order, so one comparison covers
  // all three.
  std::string dump;
  for (const auto& row : r.screen) dump += row + "\n";
  dump += "attributes:\n";
  for (const auto& row : r.attrs) dump += row + "\n";
  dump += "cursor: " + std::to_string(r.cursor_row) + " " + std::to_string(r.cursor_col) + " " +
          std::to_string(r.cursor_size) + "\n";
  EXPECT_EQ(dump, golden("condemo.screen"));
  // An extended key arrives as 0 and then its scan code, 45 for Alt+X.
  EXPECT_EQ(r.row(9), "║ klawisz: 0 45  Alt+X                                                         ║");
  EXPECT_EQ(r.attr(20, 1), 0x71);
}

TEST(ConsoleDemo, RunningOutOfKeysEndsWithItsOwnExitCode) {
  qeltest::Sandbox box;
  // Without the closing \Esc of the script above, the demo asks for another key after F2 and finds
  // none.
  auto r = box.run("condemo", {}, "x \\F2");
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_TRUE(r.screen_contains("klawisz: 0 60  F2"));
}

}  // namespace
