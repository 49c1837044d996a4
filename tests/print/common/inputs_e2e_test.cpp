// The print utilities' inputs never read without end: QELD.PAR, which
// gives the utilities named "*" their input, is read only as far as its
// first field can reach; the inputs read whole (print files, lists, code
// tables, format sources) only when they are plain files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace print_inputs_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// An endless file (/dev/zero) in an input's place ends the run at once
// with that input's refusal, no output made (it was read without end, to
// the harness's timeout): it is no plain file, said naming it, and then
// the input's own refusal.  As QELD.PAR it is a QELD.PAR that is not
// there (FALM has its own start; KRUP stands for the filters that share
// the frame).  As an input read whole (a filter's input and its
// replacement list, FALM's code table, HOLT's source) it is refused as a
// file that cannot be opened.
TEST(ToolInputs, AnEndlessFileInAnInputsPlaceEndsTheRunAtOnce) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    const char* endless;
    std::vector<std::pair<std::string, std::string>> files;
    const char* said;
  };
  const std::string list = "ABCDEFGHIJKLMNOP\r\n;x;z;\r\n";
  const Case cases[] = {
      {"FALM", {"*", "W.PSO", "OUT.PRN"}, "QELD.PAR", {}, "Bląd fatalny - 23,"},
      {"KRUP", {"*", "OUT.PRN"}, "QELD.PAR", {}, "Brak zbioru QELD.PAR"},
      {"GRIV", {"IN.TEX", "OUT.PRN", "L.CEX"}, "IN.TEX", {{"L.CEX", list}}, "Bląd fatalny - 8,"},
      {"GRIV", {"IN.TEX", "OUT.PRN", "L.CEX"}, "L.CEX", {{"IN.TEX", "x\r\n"}}, "Bląd fatalny - 7,"},
      {"FALM", {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "t"}, "T.KNF", {{"IN.PRN", "x\r\n"}},
       "Bląd fatalny - 33,"},
      {"HOLT", {"opaatest"}, "OPAATEST.SFO", {}, "Nie mozna otworzyc zbioru wejsc.:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.endless);
    Sandbox box;
    for (const auto& [name, bytes] : c.files) box.write(name, bytes);
    ASSERT_EQ(::symlink("/dev/zero", box.path(c.endless).c_str()), 0);
    qeltest::RunOptions o;
    o.headless = false;
    o.timeout_seconds = 30;
    const RunResult r = box.run(c.tool, c.args, "", o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("To nie jest zwykly zbior: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.endless), std::string::npos) << r.out;
    EXPECT_FALSE(box.exists("OUT.PRN"));
    EXPECT_FALSE(box.exists("OPTXTEST.TTT"));
  }
}

}  // namespace

}  // namespace print_inputs_e2e_test
