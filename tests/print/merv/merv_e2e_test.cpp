// MERV end to end: title-level codes turned into heading commands.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace merv_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// Runs MERV without a read fault; the test that needs one sets up its own options.
RunResult Merv(const Sandbox& box, const std::vector<std::string>& args) {
  qeltest::RunOptions o;
  o.headless = false;
  return box.run("MERV", args, "", o);
}

TEST(Merv, HeadingsForTheLevelsThatChanged) {
  struct Case {
    const char* name;
    std::string input, output;
  };
  // A code is five groups of three digits. Headings start at the first group that differs from the
  // previous code and stop before the zero groups: after 001002, the code 001003004 keeps 001 and
  // gives ttb{001003} and ttc{001003004}. The marker line itself goes, and a last line without a
  // line end stays so.
  const std::vector<Case> cases = {
      {"two markers",
       "a\r\n\\tyta{001002000000000}\r\nb\r\n\\tyta{001003004000000}\r\nc\r\n",
       "a\r\n\\tta{001}\r\n\\ttb{001002}\r\nb\r\n\\ttb{001003}\r\n\\ttc{001003004}\r\nc\r\n"},
      {"unchanged codes leave nothing",
       "\\tyta{001000000000000}\r\nx\r\n\\tyta{001000000000000}\r\ny",
       "\\tta{001}\r\nx\r\ny"},
      {"all five levels", "\\tyta{111222333444555}", "\\tta{111}\r\n\\ttb{111222}\r\n\\ttc{111222333}\r\n"
                                                     "\\ttd{111222333444}\r\n\\tte{111222333444555}\r\n"},
      {"no marker", "\\tyt{1}\r\n", "\\tyt{1}\r\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("BRE.TEX", c.input);
    // Without arguments MERV reads BRE.TEX and writes BREG.TEX.
    RunResult r = Merv(box, {});
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(box.read("BREG.TEX"), c.output) << c.name;
  }
}

TEST(Merv, OwnMarkerAndFaults) {
  Sandbox box;
  // The third argument replaces the marker and a fourth changes nothing. The heading ends with CR
  // LF although the input line had only LF.
  box.write("IN.TEX", "#T{002000000000000}\nz");
  RunResult r = Merv(box, {"in.tex", "out.tex", "#T{", "ignored"});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(box.read("out.tex"), "\\tta{002}\r\nz");

  // Six digits instead of fifteen stop the run with code 10.
  box.write("BAD.TEX", "\\tyta{001002}\r\n");
  r = Merv(box, {"BAD.TEX", "OUT.TEX"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Bląd fatalny - 10"), std::string::npos);
  r = Merv(box, {"NONE.TEX", "OUT.TEX"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego"), std::string::npos);
  EXPECT_NE(r.out.find("Bląd fatalny - 3"), std::string::npos);
}

// An input that cannot be read, from its start or part way, stops the run
// as one that cannot be opened, before the output is made.
TEST(Merv, UnreadableInputStopsTheRun) {
  // Offset 70000 lies well past the marker line, among the 150000 letters, so a valid code has
  // been read before the fault.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"directory", ""}, {"unreadable file", "IN.TEX:0"}, {"read error part way", "IN.TEX:70000"}};
  for (const auto& [name, fault] : cases) {
    Sandbox box;
    box.write_or_mkdir("IN.TEX", "\\tyta{001000000000000}\r\n" + std::string(150000, 'x'), fault.empty());
    qeltest::RunOptions o;
    o.headless = false;
    o.read_fault = fault;
    RunResult r = box.run("MERV", {"IN.TEX", "OUT.TEX"}, "", o);
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego"), std::string::npos) << name << r.out;
    // The comma after the 3 keeps a longer code, such as 30, from matching.
    EXPECT_NE(r.out.find("Bląd fatalny - 3,"), std::string::npos) << name;
    // An output opened before the whole input was read would show up here.
    EXPECT_FALSE(box.exists("OUT.TEX")) << name;
  }
}

}  // namespace

}  // namespace merv_e2e_test
