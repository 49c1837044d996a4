// The loans desk demo of `make run-loans`, built in a fresh directory by its
// builder: JOX starts on it, a copy is lent and returned, the loans file's
// entries follow; JOXADM's check finds it sound and LAX counts the books;
// and what the loans tour (docs/JOX.md) and the demo's help pages say the
// keys do, against the screens and the files they leave.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "loans/lib/joxdump.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/manual.h"

namespace jox_demo_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

bool makeDemo(const Sandbox& box) { return qeltest::buildDemo(box, "joxdemo"); }

RunOptions today() {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  return o;
}

// The pair chosen (no loans password), the desk; P-201 on the books panel,
// C2 on the readers panel, the focus back on the books.
const std::string kDesk = "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL ";
// Out of the desk, the menu and the list.
const std::string kEnd = " \\FC0 \\F0 \\F0";

TEST(JoxDemo, BuiltThenALendAndAReturn) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  for (const char* f : {"bazospis", "joxv.hlp", "laxv.hlp", "KSIAZKI.JOX"}) EXPECT_TRUE(box.exists(f)) << f;
  // A second build leaves the demo as it is.
  ASSERT_TRUE(makeDemo(box));

  const RunResult lent = box.run("JOX", {"bazospis"}, kDesk + "\\F8 \\ENTE \\ENTE" + kEnd, today());
  EXPECT_EQ(lent.exit_code, 0) << lent.screen_text();
  std::string d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_NE(d.find("book=\"P 201\" ref="), std::string::npos) << d;
  EXPECT_NE(d.find("reader=\"C2\" book=\"P 201\""), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=000000 book=\"P 201\" reader=\"C2\""), std::string::npos) << d;

  // The return: the reader's loan picked on the readers panel (*), F7, T.
  const RunResult back = box.run("JOX", {"bazospis"}, kDesk + "\\TBL * \\F7 T" + kEnd, today());
  EXPECT_EQ(back.exit_code, 0) << back.screen_text();
  d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_EQ(d.find("reader=\"C2\" book=\"P 201\""), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"P 201\" reader=\"C2\""), std::string::npos) << d;
  // The sessions ended cleanly: the loans journal (letter Z) went with them.
  EXPECT_FALSE(box.exists("KSIAZKI.JO~"));
}

// F1 on the desk's key bar: the help page of the desk's keys.
TEST(JoxDemo, F1OnTheDeskShowsItsKeys) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult r = box.run("JOX", {"bazospis"}, kDesk + "\\F1", today());
  EXPECT_TRUE(r.screen_contains("klawisze stanowiska wypożyczeń")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Tab - drugi panel")) << r.screen_text();
}

// F1 on each screen of the demo's loans programs whose bar or text offers
// it: the page shown is that screen's own, by its title.
TEST(JoxDemo, F1ShowsTheScreensOwnPage) {
  const struct {
    const char* program;
    std::string keys;
    const char* title;
  } cases[] = {
      // The desk's lend-period question (the bar's "F1 HELP"), at its
      // choice of periods and, after INNE, at the typed number.
      {"JOX", kDesk + "\\F8 \\F1", "na jak długo wypożyczamy"},
      {"JOX", kDesk + "\\F8 \\END \\ENTE \\F1", "na jak długo wypożyczamy"},
      // JOXADM's main menu ("HELP operatora F1"), its administrator's menu
      // and the second one ("HELP operatora F1" too).
      {"JOXADM", "\\ENTE \\F1", "menu główne programu JOXADM"},
      {"JOXADM", "\\ENTE A \\F1", "HELP ADMINISTRATORA (demonstracja)"},
      {"JOXADM", "\\ENTE A M \\F1", "monity, rewersy, kompresja"},
      {"JOXADM", "\\ENTE A M H", "monity, rewersy, kompresja"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.keys);
    Sandbox box;
    ASSERT_TRUE(makeDemo(box));
    const RunResult r = box.run(c.program, {"bazospis"}, c.keys, today());
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.title)) << r.screen_text();
    // No other screen's page: the desk's own is not shown.
    EXPECT_FALSE(r.screen_contains("stanowisko wypożyczeń (demonstracja)")) << r.screen_text();
  }
}

// F1 where the desk's screens before a document offer it: the index
// choice, the key browser and (Ctrl+F1) its criteria each show a page of
// their own.
TEST(JoxDemo, F1OnTheIndexScreensShowsTheirPages) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const struct {
    const char* keys;
    const char* heading;
    const char* line;
  } cases[] = {
      {"\\ENTE D \\F1", "wybór indeksu", "Enter wybiera go"},
      {"\\ENTE D \\ENTE \\F1", "przeglądanie indeksu", "F7 liczy dokumenty"},
      {"\\ENTE D \\ENTE \\FC1", "kryteria szukania", "F5 przy przeglądaniu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = box.run("JOX", {"bazospis"}, c.keys, today());
    EXPECT_TRUE(r.screen_contains(c.heading)) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.line)) << r.screen_text();
  }
}

TEST(JoxDemo, JoxadmAndLaxOnTheSamePair) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult adm = box.run("JOXADM", {"bazospis"}, "\\ENTE A P", today());
  EXPECT_EQ(adm.row(24).find("Koniec sprawdzania"), 0u) << adm.screen_text();
  const RunResult lax = box.run("LAX", {"bazospis"}, "\\ENTE", today());
  EXPECT_NE(lax.exit_code, 2) << lax.screen_text();
  EXPECT_FALSE(lax.screen_contains("Brak")) << lax.screen_text();
}

// -------------------------------------- what the loans tour says it does

// "`D` opens the desk": the main menu marks on each item the letter of its
// key (D the desk, P the browsing; U is the user's help), in the colour
// that differs from the item's other cells.
TEST(JoxDemo, MainMenuMarksTheKeysTheTourGives) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE", today());
  const struct {
    int row;
    const char* text;
    size_t key;  // the key's column in the text
  } items[] = {{14, "Udostępnianie", 1}, {16, "Przeglądanie", 0}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.text);
    // At column 16, inside the frame: 15 blanks and the frame's line.
    ASSERT_EQ(r.row(item.row).find(std::string("\xe2\x95\x91") + item.text), 15u) << r.screen_text();
    const int plain = r.attr(item.row, 16 + 10);
    for (int col = 16; col < 16 + 12; ++col)
      EXPECT_EQ(r.attr(item.row, col) != plain, static_cast<size_t>(col - 16) == item.key) << col;
  }
  // D takes the desk.
  EXPECT_TRUE(box.run("JOX", {"bazospis"}, "\\ENTE D", today()).screen_contains("WYBIERZ INDEKS"));
}

// "F6 gives a loan a new due day, counted from today": a loan made today
// for 30 days and given 14 is due in 14 days (its period 14).
TEST(JoxDemo, F6CountsTheNewDueDayFromToday) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult asked = box.run("JOX", {"bazospis"}, kDesk + "\\F8 \\ENTE \\ENTE \\F6", today());
  EXPECT_TRUE(asked.screen_contains("O ile dni (od dziś) przedłużamy")) << asked.screen_text();
  std::string d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_NE(d.find("reader=\"C2\" book=\"P 201\" ref=8 mark=W day=11752 period=30 "), std::string::npos) << d;
  const RunResult r = box.run("JOX", {"bazospis"}, kDesk + "\\F6 1 4 \\ENTE \\ENTE" + kEnd, today());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_NE(d.find("reader=\"C2\" book=\"P 201\" ref=8 mark=W day=11752 period=14 "), std::string::npos) << d;
  // The operator's help of the demo says so.
  const RunResult help = box.run("JOX", {"bazospis"}, "\\ENTE H", today());
  EXPECT_EQ(help.row(9), "F6 ustala nowy termin zwrotu: podana liczba dni liczy się od dziś, nie od") << help.screen_text();
  EXPECT_EQ(help.row(10), "dawnego terminu (wypożyczenie na 30 dni z dziś, F6 i 14: termin za 14 dni).")
      << help.screen_text();
}

// "From a found document F10 steps back: to the index browser, to the index
// choice, and only then out of the desk; Ctrl+F10 (or X) leaves the desk
// at once."
TEST(JoxDemo, F10StepsBackOutOfTheDeskCtrlF10LeavesAtOnce) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const std::string found = "\\ENTE D \\ESC P-201 \\ENTE ";
  const std::string menu = "wybierz operację, którą chcesz wykonywać";
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"\\F0", "PRZEGL. INDEKSU"},
      {"\\F0 \\F0", "WYBIERZ INDEKS"},
      {"\\F0 \\F0 \\F0", nullptr},
      {"\\FC0", nullptr},
      {"X", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = box.run("JOX", {"bazospis"}, found + c.keys, today());
    if (c.shown) {
      EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
      EXPECT_FALSE(r.screen_contains(menu)) << r.screen_text();
    } else {
      EXPECT_TRUE(r.screen_contains(menu)) << r.screen_text();
    }
  }
  // The operator's help of the demo says so.
  const RunResult help = box.run("JOX", {"bazospis"}, "\\ENTE H", today());
  EXPECT_EQ(help.row(11), "Przy znalezionym dokumencie F10 cofa o krok: do przeglądania indeksu, do")
      << help.screen_text();
  EXPECT_EQ(help.row(12), "wyboru indeksu, potem wychodzi ze stanowiska; Ctrl+F10 (lub X) wychodzi")
      << help.screen_text();
}

// The administrator's help of the demo names the keys of JOXADM's menus:
// M opens the second menu, K there the compression.
TEST(JoxDemo, JoxadmHelpNamesTheKeysOfItsMenus) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult help = box.run("JOXADM", {"bazospis"}, "\\ENTE A \\F1", today());
  EXPECT_EQ(help.row(3), "w jox.log), G grupowa prolongata, M drugie menu: monity, rewersy") << help.screen_text();
  EXPECT_EQ(help.row(4), "i K kompresja zbioru wypożyczeń.") << help.screen_text();
  const RunResult second = box.run("JOXADM", {"bazospis"}, "\\ENTE A M", today());
  EXPECT_TRUE(second.screen_contains("Monity, rewersy, kompresja")) << second.screen_text();
  const RunResult compress = box.run("JOXADM", {"bazospis"}, "\\ENTE A M K", today());
  EXPECT_TRUE(compress.screen_contains("Kompresowanie zbioru JOX polega na:")) << compress.screen_text();
}

// The statistics' help in LAX: "?" at the classifier lists the classifiers
// as LAX takes them (2 the sex), and its two examples count what they say
// on the demo's books.
TEST(JoxDemo, LaxHelpListsTheClassifiersAndItsExamplesCount) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const RunResult list =
      box.run("LAX", {"bazospis"}, "\\ENTE S N " + qeltest::typed("245") + " \\ENTE a \\ENTE ?", today());
  EXPECT_TRUE(list.screen_contains(" 1 pierwsza litera (parametr 1-9: która litera)")) << list.screen_text();
  EXPECT_TRUE(list.screen_contains(" 2 płeć: parametr 0 cyfra 1 lub 2, 1 litera M lub K")) << list.screen_text();
  const RunResult shown = box.run("LAX", {"bazospis"}, "\\ENTE S \\F1", today());
  EXPECT_TRUE(shown.screen_contains("- pole 245, podpole a, algorytm 1, parametr 1, liczyć dokumenty (D):"))
      << shown.screen_text();
  // How the rows end and where the results go, as the runs below take them.
  EXPECT_TRUE(shown.screen_contains("pola kończy opis (N - bez zapisywania).  Wyniki w zbiorze .wyn o nazwie"))
      << shown.screen_text();
  const RunResult named = box.run(
      "LAX", {"bazospis"}, "\\ENTE S N " + qeltest::typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N D", today());
  EXPECT_TRUE(named.screen_contains("Podaj nazwę zbioru dla wyników statystyki")) << named.screen_text();
  // 245 a, classifier 1, parameter 1, documents: the thirty titles by
  // their first letter (P: Pan Tadeusz, Pan Wołodyjowski, Potop, Przedwiośnie).
  const std::string out = " \\F0 \\F0 \\F0";
  ASSERT_EQ(box.run("LAX", {"bazospis"},
                    "\\ENTE S N " + qeltest::typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N D " +
                        qeltest::typed("litery") + " \\ENTE" + out,
                    today())
                .exit_code,
            0);
  const std::string letters = box.read("litery.wyn");
  EXPECT_NE(letters.find("\r\nP                         4\r\n"), std::string::npos) << letters;
  EXPECT_NE(letters.find("\r\n  RAZEM       30\r\n"), std::string::npos) << letters;
  EXPECT_EQ(letters.find("\r\n?"), std::string::npos) << letters;
  // 852 s, classifier 8, parameter 1, occurrences of 852 s: the 44 copies
  // by status, 38 ordinary and 6 of the reading room.
  ASSERT_EQ(box.run("LAX", {"bazospis"},
                    "\\ENTE S N " + qeltest::typed("852") + " \\ENTE s \\ENTE 8 \\ENTE 1 \\ENTE \\ENTE N P " +
                        qeltest::typed("852") + " \\ENTE s \\ENTE " + qeltest::typed("status") + " \\ENTE" + out,
                    today())
                .exit_code,
            0);
  const std::string status = box.read("status.wyn");
  EXPECT_NE(status.find("\r\n0                        38\r\n1                         6\r\n  RAZEM       44\r\n"),
            std::string::npos)
      << status;
}

// The first session of docs/JOX.md typed as written, with JOXADM and LAX
// after JOX: its key lines (support/manual.h) read from the page.  Each
// step runs its program on a fresh demo after the whole runs of the
// programs the session left before it, with the keys of its own program's
// steps so far; the screen it promises is checked, and a program's last
// line ends it with 0.  The loans file the session leaves holds the loan's
// history, returned.
TEST(JoxDemo, TheFirstSessionRunsAsThePageTypesIt) {
  const std::vector<qeltest::SessionStep> steps =
      qeltest::sessionSteps(qeltest::manualText("JOX"), "A first session", "JOX");
  ASSERT_GE(steps.size(), 15u);
  // The runs that came before, each whole: program and keys.
  std::vector<std::pair<std::string, std::string>> before;
  std::string program, keys;
  auto runAll = [&](const Sandbox& box) {
    for (const auto& [p, k] : before) box.run(p, {"bazospis"}, k, today());
  };
  for (const qeltest::SessionStep& s : steps) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(s.error, "");
    if (s.program != program) {
      if (!program.empty()) before.push_back({program, keys});
      program = s.program;
      keys.clear();
    }
    Sandbox box;
    ASSERT_TRUE(makeDemo(box));
    runAll(box);
    const RunResult r = box.run(program, {"bazospis"}, keys + " " + s.keys, today());
    EXPECT_EQ(r.exit_code, s.ends ? 0 : qeltest::kKeysUsedUp) << r.screen_text();
    for (const std::string& t : s.shows) EXPECT_TRUE(qeltest::screenShows(r, t)) << t << "\n" << r.screen_text();
    if (!s.aside) keys += " " + s.keys;
  }
  before.push_back({program, keys});
  // Each program of the session ended by its last line.
  std::vector<std::string> programs;
  for (const qeltest::SessionStep& s : steps)
    if (s.ends) programs.push_back(s.program);
  EXPECT_EQ(programs, (std::vector<std::string>{"JOX", "JOXADM", "LAX"}));
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  runAll(box);
  const std::string d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  EXPECT_EQ(d.find("reader=\"C2\" book=\"P 201\""), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"P 201\" reader=\"C2\""), std::string::npos) << d;
  EXPECT_TRUE(box.exists("tytuly.wyn"));
  EXPECT_FALSE(box.exists("rob.jox"));
}

// The loans tour (docs/JOX.md, its first session; the README points there)
// starts JOXADM and LAX from the demo's directory, build/demo-loans (the
// Makefile's LOANS_DEMO), where the programs of build/bin are "../bin".
TEST(JoxDemo, TheTourStartsTheProgramsFromTheDemoDirectory) {
  std::ifstream mf(qeltest::source_path("Makefile"));
  std::stringstream m;
  m << mf.rdbuf();
  ASSERT_NE(m.str().find("LOANS_DEMO = $(BUILD)/demo-loans\n"), std::string::npos);
  std::ifstream rf(qeltest::source_path("docs/JOX.md"));
  std::stringstream r;
  r << rf.rdbuf();
  const std::string page = r.str();
  const size_t from = page.find("## A first session");
  ASSERT_NE(from, std::string::npos);
  std::string tour = page.substr(from, page.find("\n## ", from + 1) - from);
  // The page's lines joined: a line end and the indentation after it as
  // one blank.
  for (size_t at; (at = tour.find('\n')) != std::string::npos;) {
    size_t end = at + 1;
    while (end < tour.size() && tour[end] == ' ') ++end;
    tour.replace(at, end - at, " ");
  }
  EXPECT_NE(tour.find("in `build/demo-loans` it is `../bin/JOXADM bazospis`"), std::string::npos) << tour;
  EXPECT_NE(tour.find("`../bin/LAX bazospis`"), std::string::npos) << tour;
  EXPECT_EQ(tour.find("build/bin/"), std::string::npos) << tour;
}

}  // namespace

}  // namespace jox_demo_e2e_test
