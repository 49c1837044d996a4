// The console programs started as cron starts a night job: no terminal
// (their input a file), no QEL_CONSOLE, no key file.  Each runs on the real
// clock (the dates of its logs and records lie between the clock read
// before the run and the one read after it, give or take a minute), writes
// nothing on standard output, answers what it can answer by itself, and at
// the first question nobody can answer ends with the exit code its manual
// gives for it (never the code of a used-up key file), the screen of the
// question on standard error.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace noterminal_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

struct Case {
  const char* name;
  const char* demo;  // the demo built in the sandbox: "qeldemo" or "joxdemo"
  const char* program;
  std::vector<std::string> args;
  int exit_code;         // as the program's manual gives it
  const char* question;  // a text of the screen left unanswered; "" none
  std::vector<std::string> logs;  // files whose dates are checked
  bool failureSaid = false;  // a failure on the screen, said on standard error
};

// The menu file of the menu launcher.
const char* const kMenu = "SYS\nprogram qel\nprogram nux\n";

const Case kCases[] = {
    {"QEL", "qeldemo", "QEL", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"DAQ", "qeldemo", "DAQ", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"NUX", "qeldemo", "NUX", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"HUV", "qeldemo", "HUV", {"bazospis", "/N"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"TEVA", "qeldemo", "TEVA", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"FEQ", "qeldemo", "FEQ", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {"feq.log"}},
    {"KALO", "qeldemo", "KALO", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"NUXW", "qeldemo", "NUXW", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"XEB", "qeldemo", "XEB", {}, 1, "> Podaj nazwę kopiowanej bazy", {}},
    // Nothing chosen: 0, as after F10, never a line's number.
    {"RIXV", "qeldemo", "RIXV", {"menu", "1"}, 0, "Wybierz program i naciśnij \"Enter\"", {}},
    // No value: 1, as for an empty one.
    {"RIXVValue", "qeldemo", "RIXV", {"/Zpodaj#ZM#wynik#"}, 1, "podaj", {}},
    // A batch job by design: its fields keep what they show, its messages
    // take Esc; without its settings file it ends as a start-up failure,
    // its screen on standard error.
    {"QELD", "qeldemo", "QELD", {}, 1, "", {"QELD.LOG"}, true},
    // The night job of its manual on a sound database: no question left.
    {"GOZ", "qeldemo", "GOZ", {"katalog", "/N", "/P", "/D"}, 0, "", {"goz.log"}},
    // Without /N the warning screen waits for T.
    {"GOZWarning", "qeldemo", "GOZ", {"katalog", "/P", "/D"}, 1, "> Naciśnij T aby kontynuować program", {}},
    {"JOX", "joxdemo", "JOX", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"JOXADM", "joxdemo", "JOXADM", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
    {"LAX", "joxdemo", "LAX", {"bazospis"}, 1, "Wybierz bazę i naciśnij \"Enter\"", {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A run as cron makes it: the harness's console variables left out, the
// input a file.
RunOptions cron() {
  RunOptions o;
  o.headless = false;
  return o;
}

class WithoutATerminal : public ::testing::TestWithParam<Case> {};

TEST_P(WithoutATerminal, RealClockNothingOnStdoutAndTheQuestionSaid) {
  const Case& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, c.demo));
  box.write("menu", kMenu);
  const std::time_t before = std::time(nullptr);
  const RunResult r = box.run(c.program, c.args, "", cron());
  const std::time_t after = std::time(nullptr);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 400);
  const std::string said = std::string(c.program) + ": brak terminala; pytanie bez odpowiedzi na ekranie:\n";
  if (*c.question) {
    EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.question), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string(c.program) + ": program przerwany, uruchom go na terminalu\n"), std::string::npos)
        << r.err;
  } else if (c.failureSaid) {
    EXPECT_EQ(r.err.rfind(std::string(c.program) + ": brak terminala; błąd na ekranie:\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(std::string(c.program) + ": program zakończony z błędem\n"), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err.find("brak terminala"), std::string::npos) << r.err;
  }
  for (const std::string& log : c.logs) {
    SCOPED_TRACE(log);
    const std::string text = box.read(log);
    const qeltest::Stamps stamps = qeltest::stampsAgainst(text, before, after);
    EXPECT_GE(stamps.count, 1) << text;
    EXPECT_EQ(stamps.outside, "") << text;
    // A session log open when the question was left says so too.
    if (*c.question) {
      EXPECT_NE(text.find("Brak terminala: pytanie bez odpowiedzi; program przerwany, uruchom go na terminalu"),
                std::string::npos)
          << text;
    }
  }
  // The value asked by /Z is written nowhere.
  EXPECT_FALSE(box.exists("wynik.bat"));
  EXPECT_FALSE(box.exists("wynik.sh"));
}

INSTANTIATE_TEST_SUITE_P(Programs, WithoutATerminal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A night job that enters a document through a key script (the list's
// one-database mode and the script named by WS=): the document and its
// change-log line carry today's date and the time of the run; the script
// played, the editor's next question ends QEL with 1, said.
TEST(WithoutATerminalRecords, ADocumentEnteredByAKeyScriptCarriesTheRealDate) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.write("noc.skr", "\\F2 N o w y \\F8\n");
  const std::time_t before = std::time(nullptr);
  const RunResult r = box.run("QEL", {"bazospis", "1{WS=noc.skr}"}, "", cron());
  const std::time_t after = std::time(nullptr);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 400);
  EXPECT_NE(r.err.find("QEL: program przerwany, uruchom go na terminalu"), std::string::npos) << r.err;
  const std::string log = box.read(qeltest::actual(box, "katalog.log"));
  const qeltest::Stamps stamps = qeltest::stampsAgainst(log, before, after);
  EXPECT_EQ(stamps.count, 1) << log;
  EXPECT_EQ(stamps.outside, "") << log;
  // The entered document: the number of the change log's line.
  const int32_t n = std::atoi(log.substr(20, 11).c_str());
  ASSERT_GT(n, 0) << log;
  const std::string entered = qeltest::inDir(box, [&] {
    std::string date;
    if (qelfix::open("katalog", 'r') != 0) return date;
    if (CZYTbaz(0, n) == 0) date.assign(OPIdok1.h.entryDate, 6);
    qelfix::close();
    return date;
  });
  // Today, by the clock before or after the run (a run across midnight).
  char day[2][8];
  for (int i = 0; i < 2; ++i) {
    const std::time_t t = i == 0 ? before : after;
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(day[i], sizeof day[i], "%y%m%d", &tm);
  }
  EXPECT_TRUE(entered == day[0] || entered == day[1]) << entered;
}

}  // namespace

}  // namespace noterminal_e2e_test
