// Night jobs as the manuals set them up: the list's header "SYS 1" opens
// its one entry without a key, the entry's option block (or the program's
// second argument) names a key script with WS=, and the program is started
// as cron starts it (a session of its own without a terminal, standard
// input /dev/null, a bare environment).  Each script does real work; its
// result equals that of the same keys on the (headless) terminal, nothing
// is written on standard output and the run ends with 0.  A script that
// stops short ends with 1, the screen it stopped at on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nightjobs_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// A text without its lines that carry a time of day (hh:mm) or a date
// (yyyy.mm.dd): the date lines differ between the headless clock and the
// real one.
std::string withoutTimes(const std::string& text) {
  std::string out, line;
  for (size_t p = 0; p <= text.size(); ++p) {
    if (p < text.size() && text[p] != '\n') {
      line += text[p];
      continue;
    }
    bool timed = false;
    for (size_t i = 0; i + 4 < line.size() && !timed; ++i)
      timed = isdigit(static_cast<unsigned char>(line[i])) && isdigit(static_cast<unsigned char>(line[i + 1])) &&
              line[i + 2] == ':' && isdigit(static_cast<unsigned char>(line[i + 3])) &&
              isdigit(static_cast<unsigned char>(line[i + 4]));
    for (size_t i = 0; i + 9 < line.size() && !timed; ++i)
      timed = line[i + 4] == '.' && line[i + 7] == '.' && isdigit(static_cast<unsigned char>(line[i])) &&
              isdigit(static_cast<unsigned char>(line[i + 9]));
    if (!timed) out += line + "\n";
    line.clear();
  }
  return out;
}

// LAX's statistic over a small books database alone: 245 $a by its first
// letter, 852 $s by the digit, the results into wynik.wyn.
const char* const kBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "field 245\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s\n"
    "doc\n245 $a Lalka\n852 $h A1 $s 1\n"
    "doc\n245 $a Chłopi\n852 $h A2 $s 2\n"
    "doc\n245 $a Lord Jim\n852 $h A4 $s 1\n852 $h A5 $s 2\n";

void laxBooks(Sandbox& box) {
  box.write("laxv.hlp", "$Hstb\r\nHELP statystyki\r\n");
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("ksi", kBooks); }), "");
}

const std::string kLaxKeys = " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE " + typed("852") +
                             " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE \\ENTE N D " + typed("wynik") +
                             " \\ENTE \\F0 \\F0";

// The demo catalogue's card of document 5, found by its number, printed
// through the demo's print script, which finds QELD, FALM and KRUP beside
// itself (a night job's PATH holds no build).
void qelDemo(Sandbox& box) {
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  for (const char* p : {"QELD", "FALM", "KRUP"})
    ASSERT_EQ(::symlink(qeltest::program_path(p).c_str(), box.path(p).c_str()), 0) << p;
}

// (A key script is read in the list's code page: its keys are ASCII here.)
const std::string kQelKeys = " \\F5 5 \\ENTE \\FC8 3 \\ESC \\F0 \\F0 \\F0";

void joxDemo(Sandbox& box) { ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo")); }

// JOXADM's check of the loans file, its report in jox.log.
const std::string kAdmKeys = " A P \\ESC \\F0 \\F0 \\F0";

struct Night {
  const char* name;
  const char* program;
  std::function<void(Sandbox&)> make;
  const char* label;
  const char* rest;    // the access letters and the databases
  bool blockAsArgument;  // the option block given as the second argument
  std::string keys;    // after the entry is chosen
  const char* result;  // the file the work writes
};

const Night kNights[] = {
    {"LaxStatistic", "LAX", laxBooks, "Ksiazki", "r ksi", false, kLaxKeys, "wynik.wyn"},
    {"LaxStatisticBlockAsArgument", "LAX", laxBooks, "Ksiazki", "r ksi", true, kLaxKeys, "wynik.wyn"},
    {"QelPrint", "QEL", qelDemo, "Katalog", "TWMU katalog", false, kQelKeys, "karta.txt"},
    {"JoxadmCheck", "JOXADM", joxDemo, "Wypozyczalnia", "CWMUZ ksiazki czytelnicy", false, kAdmKeys, "jox.log"},
    {"JoxadmCheckBlockAsArgument", "JOXADM", joxDemo, "Wypozyczalnia", "CWMUZ ksiazki czytelnicy", true,
     kAdmKeys, "jox.log"},
};

void PrintTo(const Night& n, std::ostream* os) { *os << n.name; }

class NightJob : public ::testing::TestWithParam<Night> {};

TEST_P(NightJob, DoesTheWorkOfTheSameKeysAtTheTerminal) {
  const Night& n = GetParam();
  // At the terminal: the list's grid, Enter on the entry, the keys.
  Sandbox day;
  n.make(day);
  day.write("bazospis", std::string("SYS\n") + n.label + " " + n.rest + "\n");
  const RunResult shown = day.run(n.program, {"bazospis"}, "\\ENTE" + n.keys + " \\F0");
  ASSERT_EQ(shown.exit_code, 0) << shown.screen_text();
  ASSERT_TRUE(day.exists(n.result)) << shown.screen_text();

  // At night: the entry opened by "SYS 1", the script of its option block.
  Sandbox night;
  n.make(night);
  night.write("noc.skr", n.keys.substr(1) + "\n");
  std::vector<std::string> args{"bazospis"};
  if (n.blockAsArgument) {
    night.write("bazospis", std::string("SYS 1\n") + n.label + " " + n.rest + "\n");
    args.push_back("{WS=noc.skr}");
  } else {
    night.write("bazospis", std::string("SYS 1\n") + n.label + " {WS=noc.skr} " + n.rest + "\n");
  }
  RunOptions cron;
  cron.night = true;
  const RunResult r = night.run(n.program, args, "", cron);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("brak terminala"), std::string::npos) << r.err;
  ASSERT_TRUE(night.exists(n.result)) << r.err;
  EXPECT_EQ(withoutTimes(night.read(n.result)), withoutTimes(day.read(n.result)));

  // A script cut short: the question after it ends the run with 1, said.
  Sandbox cut;
  n.make(cut);
  cut.write("noc.skr", n.keys.substr(1, n.keys.find(' ', 3)) + "\n");
  cut.write("bazospis", std::string("SYS 1\n") + n.label + " {WS=noc.skr} " + n.rest + "\n");
  const RunResult stopped = cut.run(n.program, {"bazospis"}, "", cron);
  EXPECT_EQ(stopped.exit_code, 1) << stopped.err;
  EXPECT_EQ(stopped.out, "");
  EXPECT_EQ(stopped.err.rfind(std::string(n.program) + ": brak terminala; pytanie bez odpowiedzi na ekranie:\n", 0),
            0u)
      << stopped.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, NightJob, ::testing::ValuesIn(kNights),
                         [](const auto& info) { return std::string(info.param.name); });

// QELD without its settings file, as a night job: it ends with 1 and its
// screen, the failure on it, goes to standard error.
TEST(NightJobQeld, AFailureIsSaidOnStandardError) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  RunOptions cron;
  cron.night = true;
  const RunResult r = box.run("QELD", {"=NIEMA"}, "", cron);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("QELD: brak terminala; błąd na ekranie:\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("nie ma zbioru USTAWIEN"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("QELD: program zakończony z błędem\n"), std::string::npos) << r.err;
}

}  // namespace

}  // namespace nightjobs_e2e_test
