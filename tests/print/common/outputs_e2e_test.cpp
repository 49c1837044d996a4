// The print utilities' outputs on a full disk: each utility that writes a
// file, on a small disk of its own swept over the free space and with each
// of its outputs (the output, its working file, the run log QELD.LOG, the
// compiler's work file) on a full device.  When anything was not written:
// the write message once and exit code 1, no partial output under the
// output's name, no temporary file left, and a later run with room
// completes.  When all was written: exit code 0, the whole output and the
// run log's closing lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"
#include "support/smalldisk.h"

namespace print_outputs_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// Text in lines of 1000 bytes, CR LF ended: every filter below passes it
// through unchanged.  The filters' outputs are of about 100 KB, HOLT's
// (after a work file of the same size) of 50 KB and FALM's (after a work
// file and a sorted copy of its records) of 25 KB, so that each fills the
// disk somewhere in 0-128 KB and completes at its end.
std::string text(int lines = 100) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += std::string(998, static_cast<char>('a' + i % 26)) + "\r\n";
  return s;
}

// FALM's input: 25 records of 1000 bytes in reverse key order (keys of
// digits, which the default coding keeps in their order).
const char kS1 = static_cast<char>(232), kS2 = static_cast<char>(186), kS3 = static_cast<char>(187);
std::string record(int i) { return std::string(1000, static_cast<char>('a' + i % 26)); }
std::string key(int i) { return std::to_string(1000 + i); }
std::string falmInput() {
  std::string s = "HEAD\r\n" + std::string(1, kS1);
  for (int i = 24; i >= 0; --i) s += key(i) + kS2 + record(i) + kS3;
  return s + kS1 + "TAIL\r\n";
}
std::string falmOutput() {
  std::string s = "HEAD\r\n";
  for (int i = 0; i < 25; ++i) s += record(i);
  return s + "TAIL\r\n";
}

// HOLT's source: the "$$$" line and the text, which compiles to the two
// leading bytes of a format and the text without its line ends.
std::string holtOutput() {
  std::string s = "\xFF" "4";
  for (char c : text(50))
    if (c != '\r' && c != '\n') s += c;
  return s;
}

const char* const kFilterMessage = "Blad zapisu, prawdopodobnie nie ma miejsca na dysku";

struct Tool {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string output;    // the name the output takes
  std::string expected;  // the output after a run with room
  bool log;              // appends to QELD.LOG
  const char* message;   // what a failed write says
  // A file the utility may leave after a failed write, but then whole
  // (HOLT's work file, which it keeps for a look after a later fatal).
  std::string whole_or_none;
  std::string whole_content;
};

void PrintTo(const Tool& t, std::ostream* os) { *os << t.name; }

std::vector<Tool> tools() {
  const std::string t = text();
  return {
      {"GRIV", {"IN.TEX", "OUT.TEX"}, {{"IN.TEX", t}, {"PLTEX.CEX", "ABCDEFGHIJKLMNOP\r\n"}}, "OUT.TEX", t + "\r\n",
       true, kFilterMessage, "", ""},
      {"JENK", {"IN.TEX", "OUT.TEX"}, {{"IN.TEX", t}, {"PLTEX.CEX", "#####\r\n"}}, "OUT.TEX", t, true,
       kFilterMessage, "", ""},
      {"KRUP", {"IN.TEX", "OUT.TEX"}, {{"IN.TEX", t}}, "OUT.TEX", t, true, kFilterMessage, "", ""},
      {"MERV", {"IN.TEX", "OUT.TEX"}, {{"IN.TEX", t}}, "OUT.TEX", t, false, kFilterMessage, "", ""},
      {"NOLT", {"IN.TEX", "OUT.TEX"}, {{"IN.TEX", t}}, "OUT.TEX", t, false, kFilterMessage, "", ""},
      {"LOMB", {"IN.TEX"}, {{"IN.TEX", t}}, "IN.TEX", t + "\r\n", false, kFilterMessage, "", ""},
      {"FALM", {"IN.PRN", "W.PSO", "OUT.PRN"}, {{"IN.PRN", falmInput()}}, "OUT.PRN", falmOutput(), true,
       "brak miejsca na dysku", "", ""},
      {"HOLT", {"opaatest"}, {{"OPAATEST.SFO", "$$$\r\n" + text(50)}}, "OPTXTEST.TTT", holtOutput(), false,
       "Blad zapisu zbioru", "OPZZUU00.SFO", text(50)},
  };
}

RunResult RunTool(const Sandbox& box, const Tool& tool) {
  qeltest::RunOptions o;
  o.headless = false;
  o.timeout_seconds = 60;
  return box.run(tool.name, tool.args, "", o);
}

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

bool isLink(const Sandbox& box, const std::string& name) {
  struct stat st;
  return ::lstat(box.path(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What a run leaves: its output whole, or (after a failed write) the
// message once, exit code 1 and nothing partial.
void ExpectOutcome(const Sandbox& box, const Tool& tool, const RunResult& r, const std::string& input_before) {
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << "no temporary file left";
  if (r.exit_code == 0) {
    EXPECT_EQ(count(r.out, tool.message), 0u) << r.out;
    EXPECT_TRUE(box.read(tool.output) == tool.expected) << "the whole output";
    if (tool.log) {
      EXPECT_EQ(count(box.read("QELD.LOG"), "Czas konca: "), 1u);
    }
    return;
  }
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(count(r.out, tool.message), 1u) << r.out;
  // LOMB writes in place: its file stays as it was.
  if (tool.output == "IN.TEX") {
    EXPECT_TRUE(box.read("IN.TEX") == input_before) << "the input as it was";
  } else {
    EXPECT_TRUE(!box.exists(tool.output) || isLink(box, tool.output)) << "no partial output";
  }
  if (!tool.whole_or_none.empty() && box.exists(tool.whole_or_none)) {
    EXPECT_TRUE(box.read(tool.whole_or_none) == tool.whole_content) << "no partial " << tool.whole_or_none;
  }
  if (tool.log && box.exists("QELD.LOG")) {
    const std::string log = box.read("QELD.LOG");
    EXPECT_EQ(count(log, "Czas konca: "), 0u) << "not logged as ended";
    EXPECT_TRUE(log.empty() || log.substr(log.size() - 2) == "\r\n") << "the log ends with a whole line";
  }
}

class OnASmallDisk : public ::testing::TestWithParam<Tool> {};

// One disk for the tool, swept over 0-128 KB free in 4 KB steps: the
// outputs are about 100 KB, so the disk fills in each of them in turn.
// After the first failure and then every 16 KB the same run with room
// completes over what it left.
TEST_P(OnASmallDisk, EveryFailedWriteIsSaidAndLeavesNothingPartial) {
  const Tool& tool = GetParam();
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  int failed = 0, completed = 0;
  for (uint64_t free = 0; free <= 128 * 1024; free += 4096) {
    SCOPED_TRACE(free);
    disk.unfill();
    for (const std::string& name : box.files()) ::unlink(box.path(name).c_str());
    for (const auto& [name, content] : tool.inputs) box.write(name, content);
    ASSERT_TRUE(disk.leaveFree(free));
    RunResult r = RunTool(box, tool);
    ExpectOutcome(box, tool, r, tool.inputs[0].second);
    if (r.exit_code == 0) {
      ++completed;
      continue;
    }
    // A later run with room over what a failure left, every 16 KB (each
    // failure leaves the same kinds of thing).
    if (++failed > 1 && free % (16 * 1024) != 0) continue;
    disk.unfill();
    RunResult again = RunTool(box, tool);
    EXPECT_EQ(again.exit_code, 0) << again.out;
    EXPECT_TRUE(box.read(tool.output) == tool.expected) << "a later run with room";
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(completed, 0) << "the sweep reaches a disk with room";
}

INSTANTIATE_TEST_SUITE_P(Tools, OnASmallDisk, ::testing::ValuesIn(tools()),
                         [](const ::testing::TestParamInfo<Tool>& i) { return std::string(i.param.name); });

// Each output of each tool on a full device (a link to /dev/full in its
// place): the working file the output is written under, the output's own
// name (a device is written to as it is, and stays), the run log and
// HOLT's work file.
TEST(OnAFullDevice, EveryOutputSaysItsFailureOnce) {
  for (const Tool& tool : tools()) {
    std::vector<std::string> targets = {"AXAXAX.ZZZ"};
    if (tool.output != "IN.TEX") targets.push_back(tool.output);
    if (tool.log) targets.push_back("QELD.LOG");
    if (!tool.whole_or_none.empty()) targets.push_back(tool.whole_or_none);
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(tool.name) + " " + target);
      Sandbox box;
      for (const auto& [name, content] : tool.inputs) box.write(name, content);
      ASSERT_EQ(::symlink("/dev/full", box.path(target).c_str()), 0);
      RunResult r = RunTool(box, tool);
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_EQ(count(r.out, tool.message), 1u) << r.out;
      if (tool.output == "IN.TEX") {
        EXPECT_TRUE(box.read("IN.TEX") == tool.inputs[0].second);
      } else {
        EXPECT_TRUE(!box.exists(tool.output) || isLink(box, tool.output)) << "no partial output";
      }
      EXPECT_FALSE(box.exists("AXAXAX.ZZZ") && !isLink(box, "AXAXAX.ZZZ"));
      if (!tool.whole_or_none.empty() && box.exists(tool.whole_or_none) && !isLink(box, tool.whole_or_none)) {
        EXPECT_TRUE(box.read(tool.whole_or_none) == tool.whole_content);
      }
    }
  }
}

// The filters that write beside their target under "AXAXAX.ZZZ" (GRIV,
// JENK, KRUP to a named output and in place, LOMB in place), stopped by
// SIGTERM or SIGHUP while they read their input (its second block of
// 256 KB): the run ends with the signal's code (128 + its number), leaves
// no temporary file, no output under the output's name, and the input as
// it was.
TEST(StoppedWhileReading, NoTemporaryFileIsLeft) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += std::string(998, static_cast<char>('a' + i % 26)) + "\r\n";
  struct Run {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
  };
  const std::vector<Run> runs = {
      {"GRIV", {"IN.TEX", "OUT.TEX"}, {{"PLTEX.CEX", "ABCDEFGHIJKLMNOP\r\n"}}},
      {"GRIV", {"IN.TEX", "*"}, {{"PLTEX.CEX", "ABCDEFGHIJKLMNOP\r\n"}}},
      {"JENK", {"IN.TEX", "OUT.TEX"}, {{"PLTEX.CEX", "#####\r\n"}}},
      {"JENK", {"IN.TEX", "*"}, {{"PLTEX.CEX", "#####\r\n"}}},
      {"KRUP", {"IN.TEX", "OUT.TEX"}, {}},
      {"KRUP", {"IN.TEX", "*"}, {}},
      {"LOMB", {"IN.TEX", "a", "b"}, {}},
  };
  for (const Run& run : runs) {
    if (!qeltest::faults_reach(run.name)) GTEST_SKIP() << run.name << " is linked statically";
    for (const int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(run.name) + " " + run.args[1] + " signal " + std::to_string(sig));
      Sandbox box;
      box.write("IN.TEX", input);
      for (const auto& [name, content] : run.files) box.write(name, content);
      qeltest::RunOptions o;
      o.headless = false;
      o.timeout_seconds = 60;
      o.read_signal = "IN.TEX:" + std::to_string(sig) + ":2";
      o.env.emplace_back("QEL_FAULT_MARK", box.path("signalled"));
      const RunResult r = box.run(run.name, run.args, "", o);
      ASSERT_FALSE(r.timed_out) << r.out;
      ASSERT_TRUE(box.exists("signalled")) << "the input was not read twice: " << r.out;
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exit_code, 128 + sig) << r.out;
      EXPECT_FALSE(box.exists("AXAXAX.ZZZ")) << "temporary file left";
      EXPECT_FALSE(box.exists("OUT.TEX")) << "partial output";
      EXPECT_TRUE(box.read("IN.TEX") == input) << "the input changed";
    }
  }
}

}  // namespace

}  // namespace print_outputs_e2e_test
