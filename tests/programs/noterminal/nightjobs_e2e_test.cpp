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

#include <csignal>
#include <map>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/manual.h"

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
// QEL (a night job's PATH holds no build).
void qelDemo(Sandbox& box) { ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo")); }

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

// The night examples of the manuals, taken from the manuals themselves (a
// changed example is run as it now stands), run exactly as their cron line
// gives them: the line's command by /bin/sh in a session of its own,
// standard input /dev/null, cron's environment (HOME, LOGNAME,
// PATH=/usr/bin:/bin, SHELL=/bin/sh), the manual's folders put in the
// sandbox's and the build's place.
// The example lines of a manual (indented by four blanks or more), their
// blanks cut off.
std::vector<std::string> examples(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("    ", 0) != 0) continue;
    const size_t from = line.find_first_not_of(' ');
    if (from != std::string::npos) out.push_back(line.substr(from));
  }
  return out;
}

// The first example line holding what, and the n lines after it; empty
// when there is none.
std::vector<std::string> example(const std::string& text, const std::string& what, size_t n = 0) {
  const std::vector<std::string> all = examples(text);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].find(what) != std::string::npos && i + n < all.size())
      return std::vector<std::string>(all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i + n + 1));
  return {};
}

// The first match of pattern's group in the manual's text read as one line
// (an inline example may be broken over two); "" when none.
std::string inlineExample(const std::string& text, const std::string& pattern) {
  std::string flat = text;
  for (char& c : flat)
    if (c == '\n') c = ' ';
  std::smatch m;
  return std::regex_search(flat, m, std::regex(pattern)) ? m[1].str() : std::string();
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
  return text;
}

// The manual's folders in the sandbox's and the build's place.
std::string here(const Sandbox& box, const std::string& line) {
  const std::string qel = qeltest::program_path("QEL");
  return replaced(replaced(line, "/srv/bazy", box.dir()), "/opt/qel/bin", qel.substr(0, qel.rfind('/')));
}

struct ManualNight {
  const char* name;
  std::function<void(Sandbox&)> make;
  // The program's command in the cron line (in QEL's place), its second
  // word the list; the list and the key script as the row gives them.
  std::string command;
  std::string list;
  std::string keys;
  const char* result;    // the file the work writes
  const char* expected;  // a text it holds
};

std::vector<ManualNight> manualNights() {
  const std::string qel = qeltest::manualSection(qeltest::manualText("QEL"), "Night jobs");
  const std::vector<std::string> list = example(qel, "SYS 1", 1);
  const std::vector<std::string> keys = example(qel, "\\F5 ");
  const std::string adm = inlineExample(qel, "JOXADM's check \\(`([^`]+)`\\)");
  const std::string goz =
      inlineExample(qeltest::manualSection(qeltest::manualText("GOZ"), "A night job (no terminal)"),
                    "`(GOZ /srv/bazy/[^`]+)`");
  const std::string lax = inlineExample(qeltest::manualText("LAX"), "`(LAX bazospis \\{WS=noc\\.skr\\}[^`]*)`");
  return {
      {"QelPrintsACard", qelDemo, "QEL noc.lst", list.size() == 2 ? list[0] + "\n" + list[1] + "\n" : "",
       keys.empty() ? "" : keys[0] + "\n", "karta.txt", "Przedwiośnie / Stefan Żeromski"},
      {"JoxadmChecks", joxDemo, "JOXADM noc.lst", "SYS 1\nWypozyczalnia {WS=noc.skr} CWMUZ ksiazki czytelnicy\n",
       adm.empty() ? "" : adm + "\n", "jox.log", ""},
      {"GozRepairsUnattended", qelDemo, goz, "", "", "goz.log", "Otwarcie logu"},
      {"LaxCountsWithTheBlockAsArgument", laxBooks, lax, "SYS 1\nKsiazki r ksi\n", kLaxKeys.substr(1) + "\n",
       "wynik.wyn", ""},
  };
}

TEST(NightJobManuals, TheExamplesRunFromTheirCronLineAsWritten) {
  const std::vector<std::string> cron =
      example(qeltest::manualSection(qeltest::manualText("QEL"), "Night jobs"), "* * * ");
  ASSERT_EQ(cron.size(), 1u) << "QEL.md gives no cron line";
  // The command: what follows the five fields of the time.
  std::istringstream fields(cron[0]);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  std::string line;
  std::getline(fields, line);
  line = line.substr(line.find_first_not_of(' '));
  ASSERT_NE(line.find("/opt/qel/bin/QEL noc.lst"), std::string::npos) << line;
  for (const ManualNight& n : manualNights()) {
    SCOPED_TRACE(n.name);
    ASSERT_FALSE(n.command.empty()) << "the manual's example is gone";
    ASSERT_TRUE(n.list.empty() || n.keys.size() > 1) << "the manual's key script is gone";
    Sandbox box;
    n.make(box);
    if (!n.list.empty()) {
      const size_t at = n.command.find(' ') + 1;
      box.write(n.command.substr(at, n.command.find(' ', at) - at), here(box, n.list));
    }
    if (!n.keys.empty()) box.write("noc.skr", n.keys);
    const std::string command = here(box, replaced(line, "QEL noc.lst", n.command));
    RunOptions o;
    o.night = true;
    const RunResult r = box.run("/bin/sh", {"-c", command}, "", o);
    EXPECT_EQ(r.exit_code, 0) << command << "\n" << box.read("noc.out");
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(box.read("noc.out"), "");
    ASSERT_TRUE(box.exists(n.result)) << command;
    EXPECT_NE(box.read(n.result).find(n.expected), std::string::npos) << box.read(n.result);
  }
}

// A night job on a database that needs repair (the program that had it
// open for writing was killed): every program the manuals give a night
// form for ends nonzero, the reason on standard error and in the session
// log, and nothing is done, whatever keys its script holds, run without a
// terminal or at one (the message took the script's Esc and the run went
// on against no database: ended 0 having done nothing and said nothing, or
// at the next question, the reason in no log).
struct Repair {
  const char* name;
  const char* program;
  const char* demo;                // "qeldemo" or "joxdemo"
  const char* entry;               // the list's entry after its label; "": no list
  std::vector<std::string> after;  // arguments (after the list)
  const char* first = "";          // the script's keys that start the work
};

const Repair kRepairs[] = {
    {"Qel", "QEL", "qeldemo", "TWMU katalog", {}},
    {"Daq", "DAQ", "qeldemo", "TWMU katalog", {}},
    {"Nux", "NUX", "qeldemo", "TWMU katalog", {}},
    {"Huv", "HUV", "qeldemo", "TWMU katalog", {"/N"}},
    {"Feq", "FEQ", "qeldemo", "TWMU katalog", {}},
    {"Kalo", "KALO", "qeldemo", "TWMU katalog", {}},
    // The database is opened by the operation (F7 for the books).
    {"Nuxw", "NUXW", "qeldemo", "TWMU katalog", {}, "K \\F7 "},
    {"Teva", "TEVA", "qeldemo", "TWMU katalog", {}},
    {"Jox", "JOX", "joxdemo", "CWMUZ ksiazki czytelnicy", {}},
    {"Joxadm", "JOXADM", "joxdemo", "CWMUZ ksiazki czytelnicy", {}},
    {"Lax", "LAX", "joxdemo", "CWMUZ ksiazki czytelnicy", {}},
    // Given its names, no key read.
    {"Xeb", "XEB", "qeldemo", "", {"katalog", "nowa"}},
};

void PrintTo(const Repair& n, std::ostream* os) { *os << n.name; }

// The demo's database (the loans pair's books) left needing repair: QEL
// killed while it had the database open for writing, under T.
void leftNeedingRepair(Sandbox& box, const char* demo) {
  ASSERT_TRUE(qeltest::buildDemo(box, demo));
  box.write("dzien.lst", std::string("SYS\nDzien TWMU ") + (std::string(demo) == "joxdemo" ? "ksiazki" : "katalog") + "\n");
  RunOptions o;
  o.signal_at_pause = SIGKILL;
  const RunResult killed = box.run("QEL", {"dzien.lst"}, "\\ENTE \\<pause>", o);
  ASSERT_EQ(killed.signal, SIGKILL) << killed.screen_text();
}

// The databases' files (a new one XEB would make too), byte for byte.
std::map<std::string, std::string> databaseFiles(const Sandbox& box) {
  std::map<std::string, std::string> out;
  for (const std::string& f : box.files()) {
    std::string ext = f.size() > 4 ? f.substr(f.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BAZ" || ext == ".IND" || ext == ".ORG" || ext == ".JOX") out[f] = box.read(f);
  }
  return out;
}

class NightJobOnADamagedDatabase : public ::testing::TestWithParam<Repair> {};

TEST_P(NightJobOnADamagedDatabase, EndsNonzeroSayingWhyWhateverTheKeys) {
  const Repair& n = GetParam();
  struct Keys {
    const char* what;
    std::string script;
    bool terminal;  // the script played at a terminal, whose keys follow it
  };
  const std::string escs = "\\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\F0 \\F0";
  const Keys scripts[] = {
      {"Esc", escs + "\n", false},
      {"Enter", "\\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\F0 \\F0\n", false},
      {"EscAtATerminal", escs + "\n", true},
  };
  for (const Keys& k : scripts) {
    SCOPED_TRACE(k.what);
    // Without a script a terminal's reader answers the message himself;
    // so he does at the loans programs, whose script starts once the pair
    // is open (after the loans password).
    if (k.terminal && (!*n.entry || std::string(n.demo) == "joxdemo")) continue;
    Sandbox box;
    leftNeedingRepair(box, n.demo);
    if (HasFatalFailure()) return;
    std::vector<std::string> args;
    if (*n.entry) {
      box.write("bazospis", std::string("SYS 1\nNocny {WS=noc.skr} ") + n.entry + "\n");
      box.write("noc.skr", n.first + k.script);
      args.push_back("bazospis");
    }
    args.insert(args.end(), n.after.begin(), n.after.end());
    const auto before = databaseFiles(box);
    RunOptions cron;
    cron.night = !k.terminal;
    const RunResult r = box.run(n.program, args, k.terminal ? escs : "", cron);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The reason (the database left open by a modification) on standard
    // error and in the session log; no question left for nobody.
    EXPECT_NE(r.err.find("po modyfikacji"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("pytanie bez odpowiedzi"), std::string::npos) << r.err;
    std::string logs;
    for (const std::string& f : box.files())
      if (f.find(".log") != std::string::npos || f.find(".LOG") != std::string::npos) logs += box.read(f);
    EXPECT_NE(logs.find("po modyfikacji"), std::string::npos) << logs;
    // Nothing done.
    const auto after = databaseFiles(box);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, NightJobOnADamagedDatabase, ::testing::ValuesIn(kRepairs),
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
