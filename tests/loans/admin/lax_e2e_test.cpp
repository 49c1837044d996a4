// LAX end to end: the real program on the headless console over a small
// catalogue "ksi" (titles in 245 $a, a copy's kind "1" or "2" in 852 $s),
// (the copies' identifiers in 852 $h, as the loans programs want them),
// its start and exit codes, and statistics of the whole database, of a
// loaded list and of a range against their results files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

const char* const kHelp = "$Hstb\r\nHELP statystyki\r\n";
const std::string kList = "SYS\nKsiazki r ksi\n";

// Documents 5 to 13 (the builder's first number is 5); document 10 is
// deleted.  First letters of the titles and the kinds:
//   5 L 1, 6 C 2, 7 F 1, 8 L 1, 9 F 2, 10 (deleted), 11 L 2, 12 Ż 1, 13 A 1
const char* const kBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s\n"
    "doc\n245 $a Lalka\n852 $h A1 $s 1\n"
    "doc\n245 $a Chłopi\n852 $h A2 $s 2\n"
    "doc\n245 $a Ferdydurke\n852 $h A3 $s 1\n"
    "doc\n245 $a Lord Jim\n852 $h A4 $s 1\n852 $h A5 $s 2\n"
    "doc\n245 $a Faraon\n852 $h A6 $s 2\n"
    "doc deleted\n245 $a Zbrodnia\n852 $h A7 $s 1\n"
    "doc\n245 $a Ludzie bezdomni\n852 $h A8 $s 2\n"
    "doc\n245 $a Żeromski\n852 $h A9 $s 1\n"
    "doc\n245 $a Antek\n852 $h B1 $s 1\n";

void fixture(Sandbox& box) {
  box.write("laxv.hlp", kHelp);
  box.write("bazospis", kList);
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("ksi", kBooks); }), "");
}

// The entry chosen: the main menu.
const std::string kOpen = "\\ENTE";
// From the main menu: the end, then the database list left.
const std::string kOut = " \\F0 \\F0";
// A description entered: 245 $a by its first letter (classifier 1,
// parameter 1), 852 $s by the digit (classifier 2, parameter 0); not saved;
// documents counted; the results into name.
std::string twoRows(const std::string& name) {
  return " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE " + typed("852") + " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE" +
         " \\ENTE N D " + typed(name) + " \\ENTE";
}
// Out of the results browser, the main menu, the list.
const std::string kLeave = " \\F0" + kOut;

// The results file: header of LAX (date line, title, blank database line,
// field and subfield lines with the count's heading in 34 columns, rule),
// then the lines.  Lines end with CR LF.
std::string results(const std::vector<std::string>& lines) {
  std::string fields(44, ' '), subs(44, ' ');
  fields.replace(0, 3, "245");
  fields.replace(17, 3, "852");
  fields.replace(34, 10, "    liczba");
  subs[0] = 'a';
  subs[17] = 's';
  std::string s = "Opracowano dnia: 2026.03.02\r\n\r\nStatystyka dla bazy\r\n\r\n" + std::string(34, ' ') + "\r\n" + fields +
                  "\r\n" + subs + "\r\n" + std::string(50, '-') + "\r\n";
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A result line of two rows of width 17: the labels and the count in six
// columns from 38.
std::string line(const std::string& a, const std::string& b, int count) {
  std::string s(44, ' ');
  s.replace(0, a.size(), a);
  s.replace(17, b.size(), b);
  const std::string c = std::to_string(count);
  s.replace(44 - c.size(), c.size(), c);
  return s;
}
// The subtotal of a first-row group: its label kept, "  RAZEM" at 17 and the
// sum in eight columns from 25.
std::string razem1(const std::string& a, int sum) {
  std::string s(33, ' ');
  s.replace(0, a.size(), a);
  s.replace(17, 7, "  RAZEM");
  const std::string c = std::to_string(sum);
  s.replace(33 - c.size(), c.size(), c);
  return s;
}
// The grand total: "  RAZEM" at 0, the sum in eight columns from 8.
std::string razem0(const std::string& a, int sum) {
  std::string s(16, ' ');
  s.replace(0, 7, "  RAZEM");
  const std::string c = std::to_string(sum);
  s.replace(16 - c.size(), c.size(), c);
  // The columns after the total keep the last line's second label's place
  // blank; the first row's label is overwritten.
  (void)a;
  return s;
}

// ---------------------------------------------------------------- start

TEST(LaxStart, WithoutArgumentsShowsTheTitleAndTheCall) {
  Sandbox box;
  const RunResult r = box.run("LAX", {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.row(1).find(" PROGRAM STATYSTYKI"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.row(3), "Poprawne wywolanie programu: LAX bazospis") << r.screen_text();
}

TEST(LaxStart, QuestionMarkEndsAtOnceShowingNothing) {
  for (const char* arg : {"?", "/?", "-?"}) {
    SCOPED_TRACE(arg);
    Sandbox box;
    box.write("laxv.hlp", kHelp);
    const RunResult r = box.run("LAX", {arg});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.screen_text().find_first_not_of(" \n"), std::string::npos) << r.screen_text();
  }
}

TEST(LaxStart, MissingHelpFileEndsWithTwo) {
  Sandbox box;
  box.write("bazospis", kList);
  box.write("joxv.hlp", "$Hjox\r\nHELP\r\n");
  const RunResult shown = box.run("LAX", {"bazospis"});
  EXPECT_EQ(shown.row(24).find("Nie można otworzyć zbioru \"laxv.hlp\""), 0u) << shown.row(24);
  EXPECT_EQ(box.run("LAX", {"bazospis"}, "\\ESC").exit_code, 2);
}

TEST(LaxStart, MainMenuOfTheDatabaseAndItsEnd) {
  Sandbox box;
  fixture(box);
  const RunResult menu = box.run("LAX", {"bazospis"}, kOpen);
  EXPECT_NE(menu.row(1).find("PROGRAM STATYSTYKI"), std::string::npos) << menu.screen_text();
  EXPECT_NE(menu.row(12).find("OBSŁUGA listy zaznaczonych dokumentów"), std::string::npos) << menu.screen_text();
  EXPECT_NE(menu.row(16).find("Statystyka"), std::string::npos) << menu.screen_text();
  EXPECT_NE(menu.row(20).find("KONIEC PRACY"), std::string::npos) << menu.screen_text();
  // The statistics item is highlighted first.
  EXPECT_NE(menu.row(16).substr(0, 16).find_first_not_of(' '), std::string::npos) << menu.row(16);
  EXPECT_EQ(menu.row(12).substr(0, 15).find_first_not_of(' '), std::string::npos) << menu.row(12);
  const RunResult end = box.run("LAX", {"bazospis"}, kOpen + kOut);
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
  // End by the arrow: Down moves to the end, Enter takes it.
  const RunResult down = box.run("LAX", {"bazospis"}, kOpen + " \\STD \\ENTE \\F0");
  EXPECT_EQ(down.exit_code, 0) << down.screen_text();
  // No loans file beside the database: none is offered nor made.
  EXPECT_FALSE(box.exists("ksi.jox") || box.exists("KSI.JOX"));
  EXPECT_FALSE(end.screen_contains("Czy założyć")) << end.screen_text();
}

// ----------------------------------------------------------- statistics

// The expected lines of the whole database: L (5, 8, 11), C (6), F (7, 9),
// Ż (12; a Polish letter has no class A-Z: "?"), A (13), by class index
// (first letter class * 3 + kind).
std::vector<std::string> wholeDatabase() {
  return {
      line("?", "1", 1),  razem1("?", 1),  //
      line("A", "1", 1),  razem1("A", 1),  //
      line("C", "2", 1),  razem1("C", 1),  //
      line("F", "1", 1),  line("F", "2", 1), razem1("F", 2),  //
      line("L", "1", 2),  line("L", "2", 1), razem1("L", 3),  //
      razem0("", 8),
  };
}

TEST(LaxStatistics, WholeDatabaseGivesTheGoldenResults) {
  Sandbox box;
  fixture(box);
  const RunResult shown = box.run("LAX", {"bazospis"}, kOpen + twoRows("wynik"));
  // The browser shows the file from its first line.
  EXPECT_EQ(shown.row(0), "Opracowano dnia: 2026.03.02") << shown.screen_text();
  EXPECT_EQ(shown.row(2), "Statystyka dla bazy") << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("  RAZEM")) << shown.screen_text();
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + twoRows("wynik2") + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("wynik2.wyn"));
  EXPECT_EQ(box.read("wynik.wyn"), results(wholeDatabase()));
  EXPECT_EQ(box.read("wynik2.wyn"), results(wholeDatabase()));
}

}  // namespace
