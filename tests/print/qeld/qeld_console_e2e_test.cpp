// QELD on the console: keys from a key file on the headless screen, the
// keyboard macro player, and runs whose input is closed (no terminal, or a
// key file used up), which must never wait for ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeld_support.h"
#include "support/e2ehelp.h"

namespace qeld_console_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunResult;
using qeltest::Sandbox;

// Each document's number on a line.
const char* const kNumbers = "<K><PD><Odrr><0><crlf><K><Np>100<K><KD><K><EP>";

struct Box {
  Sandbox box;
  std::vector<int32_t> d;
  explicit Box(bool help = true) {
    d = build(box, "KAT", kCatalogue);
    if (help) box.write("qel.hlp", helpFile());
    compile(box, "N", kNumbers);
  }
  std::string numbers(const std::vector<int>& which) const {
    std::string s;
    for (int i : which) s += std::to_string(d[static_cast<size_t>(i)]) + "\r\n";
    return s;
  }
};

std::string par(const std::string& copies) {
  return fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "*", copies, "", ""});
}

TEST(QeldConsole, KeysAnswerTheSummaryAndTheCopiesQuestion) {
  Box b;
  b.box.write("QELD.PAR", par("T"));
  RunResult r = qeld(b.box, {}, "\\Esc 3\\ENTE \\F0 1\\ENTE");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // F10 is no answer: the line editor takes it as the end of the line.
  EXPECT_EQ(b.box.read("KAT.PRN"), b.numbers({0, 0, 0, 2}));
}

// A closed input counts as Esc: a batch run goes on instead of ending at its
// first question (the headless console ends a program that waits for a key
// it has not got with exit code 86).
TEST(QeldConsole, AClosedInputNeverStopsABatchRun) {
  {
    SCOPED_TRACE("no keys at all: the summary goes on, the copies answers are empty");
    Box b;
    b.box.write("QELD.PAR", par("N"));
    RunResult r = qeld(b.box, {}, "");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(b.box.read("KAT.PRN"), b.numbers({0, 1, 2}));
    b.box.write("QELD.PAR", par("T"));
    r = qeld(b.box, {}, "");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(b.box.read("KAT.PRN"), "");
  }
  {
    SCOPED_TRACE("without its help file the run shows the error and goes on");
    Box b(false);
    b.box.write("QELD.PAR", par("N"));
    RunResult r = qeld(b.box, {}, "");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(b.box.read("KAT.PRN"), b.numbers({0, 1, 2}));
  }
  {
    SCOPED_TRACE("a fatal stop and a start-up failure end with exit code 1");
    Box b;
    RunResult r = qeld(b.box, {"=A", "=B"}, "");
    EXPECT_EQ(r.exit_code, 1);
    b.box.write("QELD.PAR", par("N"));
    std::remove(b.box.path("OPEPN.TTT").c_str());
    r = qeld(b.box, {}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.screen_contains("nie ma takiego formatu"));
  }
  {
    SCOPED_TRACE("no terminal: started by a batch file with its input from a file");
    Box b;
    b.box.write("QELD.PAR", par("N"));
    qeltest::RunOptions o;
    o.headless = false;
    o.stdin_data = "";
    RunResult r = b.box.run("QELD", {}, "", o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(b.box.read("KAT.PRN"), b.numbers({0, 1, 2}));
  }
}

// QELD's macros know the date codes and the pauses only: any other code,
// such as the time code 245 of the other programs, is typed as it is.
TEST(QeldConsole, CtrlRPlaysTheMacroWithItsOwnCodes) {
  Box b;
  macro(b.box, "KAT", {1, '1', 1, 245, 1, 13});
  b.box.write("QELD.PAR", fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "1", "T", "", ""}));
  RunResult r = qeld(b.box, {}, "\\Esc \\<C-r>");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // "1" and the byte 245: one copy (the time would have made it 109...).
  EXPECT_EQ(b.box.read("KAT.PRN"), b.numbers({0}));
}

// Without its help file QELD reports where it looked and goes on: the
// summary of its settings that follows is written on clear rows, none of
// the report showing between its lines.
TEST(QeldConsole, TheSummaryIsNotDrawnOverTheHelpFilesReport) {
  Sandbox box;
  const RunResult r = box.run(qeltest::programAlone(box, "QELD"), {}, "\\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("aby kontynuowac, nacisnij Esc")) << r.screen_text();
  for (const char* report : {"Helpa szukano:", "W biezacym katalogu", "Kolo programu:", "roocie"})
    EXPECT_FALSE(r.screen_contains(report)) << report << "\n" << r.screen_text();
}

}  // namespace

}  // namespace qeld_console_e2e_test
