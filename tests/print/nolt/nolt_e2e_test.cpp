// NOLT end to end: each group after the marker repeated with folded letters.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace nolt_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

TEST(Nolt, FoldedCopies) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input, output;
  };
  const std::vector<Case> cases = {
      // Zolc with Mazovia letters: the small o-acute stays.
      {"Mazovia", {}, "x\\autor{\xA1\xA2\x92\x8D} y", "x\\autor{\xA1\xA2\x92\x8D}{Z\xA2lc} y"},
      {"nested group", {}, "\\autor{A{\x92}}", "\\autor{A{\x92}}{A{l}}"},
      {"capital O-acute folds", {}, "\\autor{\xA3}", "\\autor{\xA3}{O}"},
      {"IBM Latin 2", {"RRR.TEX", "SSS.TEX", "\\autor{", "L"}, "\\autor{\xBD\xA2\x88\x86}",
       "\\autor{\xBD\xA2\x88\x86}{Z\xA2lc}"},
      {"two markers", {}, "\\autor{\x86}-\\autor{\x9E}", "\\autor{\x86}{a}-\\autor{\x9E}{s}"},
      {"unclosed group copied as it is", {}, "\\autor{\x86{", "\\autor{\x86{"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("RRR.TEX", c.input);
    qeltest::RunOptions o;
    o.headless = false;
    RunResult r = box.run("NOLT", c.args, "", o);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(box.read("SSS.TEX"), c.output) << c.name;
  }
}

TEST(Nolt, MissingInput) {
  Sandbox box;
  qeltest::RunOptions o;
  o.headless = false;
  RunResult r = box.run("NOLT", {}, "", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Bląd fatalny - 3"), std::string::npos);
}

// An input that cannot be read, from its start or part way, stops the run
// as one that cannot be opened, before the output is made.
TEST(Nolt, UnreadableInputStopsTheRun) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"directory", ""}, {"unreadable file", "RRR.TEX:0"}, {"read error part way", "RRR.TEX:70000"}};
  for (const auto& [name, fault] : cases) {
    Sandbox box;
    box.write_or_mkdir("RRR.TEX", "\\autor{A}" + std::string(150000, 'x'), fault.empty());
    qeltest::RunOptions o;
    o.headless = false;
    o.read_fault = fault;
    RunResult r = box.run("NOLT", {}, "", o);
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.out.find("Nie mozna otworzyc zbioru wejsciowego"), std::string::npos) << name << r.out;
    EXPECT_NE(r.out.find("Bląd fatalny - 3,"), std::string::npos) << name;
    EXPECT_FALSE(box.exists("SSS.TEX")) << name;
  }
}

}  // namespace

}  // namespace nolt_e2e_test
