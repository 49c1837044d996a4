// VELD end to end: is the directory an entry of PATH?
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace veld_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

TEST(Veld, PathEntries) {
  struct Case {
    // Empty args leave VELD to its own default directory, which the first two rows show to be
    // S:\QEL\MIK\MIKTEX\BIN.
    std::vector<std::string> args;
    std::string path;
    // 1 when the directory is an entry of PATH, 0 when it is not, 2 for the PATH of 10490
    // characters.
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{}, "C:\\DOS;S:\\QEL\\MIK\\MIKTEX\\BIN;", 1},
      {{}, "C:\\DOS;s:\\qel\\mik\\miktex\\bin;C:\\WINDOWS", 1},
      {{}, "C:\\DOS;S:\\QEL\\MIK\\MIKTEX\\BINX;C:\\WINDOWS", 0},
      {{"c:\\tex\\bin"}, "C:\\TEX\\BIN;C:\\DOS", 1},
      {{"c:\\tex\\bin"}, "C:\\TEX\\BINX", 0},
      // The text's first occurrence inside a longer entry: the entry
      // further on still counts.
      {{"c:\\tex\\bin"}, "C:\\TEX\\BINX;C:\\TEX\\BIN", 1},
      {{"c:\\tex\\bin"}, "D:\\OLD\\C:\\TEX\\BIN", 0},
      {{"c:\\tex\\bin"}, "C:\\DOS;C:\\TEX\\BIN\\", 1},
      {{"/opt/tex/bin"}, "/usr/bin:/opt/tex/bin:/bin", 1},
      {{"/opt/tex"}, "/usr/bin:/opt/tex/bin", 0},
      {{"c:\\tex\\bin"}, std::string(10490, 'x'), 2},
  };
  for (const Case& c : cases) {
    Sandbox box;
    qeltest::RunOptions o;
    o.headless = false;
    o.env = {{"PATH", c.path}};
    RunResult r = box.run(qeltest::program_path("VELD"), c.args, "", o);
    // Cut to 60 characters so that a failure in the 10490-character row stays readable.
    EXPECT_EQ(r.exit_code, c.exit_code) << c.path.substr(0, 60);
    // The banner is expected whatever the exit code, 2 included.
    EXPECT_NE(r.out.find("\nBadanie/Zmiana PATH - Wer.01\n"), std::string::npos);
  }
}

TEST(Veld, NoPath) {
  Sandbox box;
  qeltest::RunOptions o;
  o.headless = false;
  // The table's rows can only give PATH a value; env -u removes the variable itself, and VELD then
  // answers 0, as for a directory not found.
  RunResult r = box.run("/usr/bin/env", {"-u", "PATH", qeltest::program_path("VELD")}, "", o);
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace

}  // namespace veld_e2e_test
