// LAX end to end: the real program on the headless console over a small
// catalogue "ksi" (titles in 245 $a, a copy's kind "1" or "2" in 852 $s),
// (the copies' identifiers in 852 $h, as the loans programs want them),
// its start and exit codes, and statistics of the whole database, of a
// loaded list and of a range against their results files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/terminals.h"
#include "support/writesweep.h"

namespace lax_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

const char* const kHelp = "$Hstb\r\nHELP statystyki\r\n";
const std::string kList = "SYS\nKsiazki r ksi\n";

// Documents 5 to 13 (the builder's first number is 5); document 10 is
// deleted; document 8 has three copies.  First letters of the titles and
// the first copy's kinds:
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
    "doc\n245 $a Lord Jim\n852 $h A4 $s 1\n852 $h A5 $s 2\n852 $h A0 $s 2\n"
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
  std::string s = "Opracowano dnia: 2026.03.02\r\n\r\nStatystyka dla bazy ksi\r\n\r\n" + std::string(34, ' ') + "\r\n" + fields +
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

TEST(LaxStart, ColoursAskedAndHomeTakesTheList) {
  Sandbox box;
  fixture(box);
  const RunResult asked = box.run("LAX", {"bazospis"}, kOpen + " \\<A-K>");
  EXPECT_EQ(asked.row(22), "Podaj symbol kolorów:") << asked.screen_text();
  // After the colours the menu again; Home moves to the list, Enter takes it.
  const RunResult list = box.run("LAX", {"bazospis"}, kOpen + " \\<A-K> " + typed("1F2E3D4C") + " \\ENTE \\HOM \\ENTE");
  EXPECT_TRUE(list.screen_contains("Działania na liście zaznaczonych dokumentów")) << list.screen_text();
  const RunResult end = box.run("LAX", {"bazospis"}, kOpen + " \\<A-K> \\ENTE \\END \\ENTE \\F0");
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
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

// The statistic's two questions that Enter gives up say so within the 80
// columns: whether to read a kept description (Enter back to the menu, as
// F10) and what to count (Enter back to the description's first question).
TEST(LaxStatistics, TheQuestionsSayEnterGivesUp) {
  struct Case {
    const char* name;
    std::string keys;
    int row;
    const char* question;
    const char* afterEnter;  // on the screen after Enter, the question gone
  };
  const std::string described = " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE " + typed("852") +
                                " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE \\ENTE N";
  const Case cases[] = {
      {"read a description", " S", 3, "Czy wczytać opis statystyki [T/N, Enter = rezygnacja]", "Statystyka"},
      {"what to count", described, 11, "Liczyć dokumenty (D) czy wystąpienia podpola (P), Enter = rezygnacja",
       "Czy wczytać opis statystyki"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    fixture(box);
    const RunResult asked = box.run("LAX", {"bazospis"}, kOpen + c.keys);
    EXPECT_EQ(asked.row(c.row), c.question) << asked.screen_text();
    const RunResult enter = box.run("LAX", {"bazospis"}, kOpen + c.keys + " \\ENTE");
    EXPECT_FALSE(enter.screen_contains(c.question)) << enter.screen_text();
    EXPECT_FALSE(enter.screen_contains("Liczyć dokumenty")) << enter.screen_text();
    EXPECT_TRUE(enter.screen_contains(c.afterEnter)) << enter.screen_text();
    EXPECT_FALSE(box.exists("wynik.wyn"));
  }
}

TEST(LaxStatistics, WholeDatabaseGivesTheGoldenResults) {
  Sandbox box;
  fixture(box);
  const RunResult shown = box.run("LAX", {"bazospis"}, kOpen + twoRows("wynik"));
  // The browser shows the file from its first line.
  EXPECT_EQ(shown.row(0), "Opracowano dnia: 2026.03.02") << shown.screen_text();
  EXPECT_EQ(shown.row(2), "Statystyka dla bazy ksi") << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("  RAZEM")) << shown.screen_text();
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + twoRows("wynik2") + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("wynik2.wyn"));
  EXPECT_EQ(box.read("wynik.wyn"), results(wholeDatabase()));
  EXPECT_EQ(box.read("wynik2.wyn"), results(wholeDatabase()));
}

// List option I letter C: the results go to "tmp.wyn" without a name
// asked, written over by the next run; without the letter the name is
// asked (the keys after the counting choice name the file).
TEST(LaxStatistics, OptionILetterCWritesTmpWynUnasked) {
  struct Case {
    const char* list;
    bool tmp;
  };
  for (const Case c : {Case{"SYS\nKsiazki {I=C} r ksi\n", true}, Case{"SYS\nKsiazki {I=H} r ksi\n", false}}) {
    SCOPED_TRACE(c.list);
    Sandbox box;
    fixture(box);
    box.write("bazospis", c.list);
    box.write("tmp.wyn", "stary wynik\r\n");
    const std::string rows = twoRows("wynik");
    // Without the name: the keys end at the counting choice (N D).
    const std::string keys = c.tmp ? rows.substr(0, rows.rfind(" N D") + 4) : rows;
    const RunResult r = box.run("LAX", {"bazospis"}, kOpen + keys + kLeave);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(box.read("tmp.wyn"), c.tmp ? results(wholeDatabase()) : "stary wynik\r\n");
    EXPECT_EQ(box.exists("wynik.wyn"), !c.tmp);
  }
}

// The results on a full disk ("tmp.wyn" is /dev/full under option I letter
// C): said, and no results browser.
TEST(LaxStatistics, ResultsOnAFullDiskAreSaid) {
  Sandbox box;
  fixture(box);
  box.write("bazospis", "SYS\nKsiazki {I=C} r ksi\n");
  ASSERT_EQ(::symlink("/dev/full", box.path("tmp.wyn").c_str()), 0);
  const std::string rows = twoRows("wynik");
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + rows.substr(0, rows.rfind(" N D") + 4));
  EXPECT_TRUE(r.screen_contains("Brak pamięci dyskowej")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Opracowano dnia")) << r.screen_text();
}

// ------------------------------------------------------ the description

TEST(LaxDescription, SavedThenLoadedGivesTheSameResults) {
  Sandbox box;
  fixture(box);
  // The rows entered and saved as opis.lax, then counted.
  const std::string entered = " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE " + typed("852") +
                              " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE \\ENTE T " + typed("opis") + " \\ENTE D " +
                              typed("pierwszy") + " \\ENTE";
  const RunResult first = box.run("LAX", {"bazospis"}, kOpen + entered + kLeave);
  EXPECT_EQ(first.exit_code, 0) << first.screen_text();
  ASSERT_TRUE(box.exists("opis.lax"));
  // Loaded: the rows shown without a database column, then counted alike.
  const std::string loaded = " S T " + typed("opis") + " \\ENTE";
  const RunResult shown = box.run("LAX", {"bazospis"}, kOpen + loaded);
  EXPECT_EQ(shown.row(6), "      pole          podpole       algorytm  parametr") << shown.screen_text();
  EXPECT_EQ(shown.row(7), "      245           a                 1         1") << shown.screen_text();
  EXPECT_EQ(shown.row(8), "      852           s                 2         0") << shown.screen_text();
  const RunResult second = box.run("LAX", {"bazospis"}, kOpen + loaded + " D " + typed("drugi") + " \\ENTE" + kLeave);
  EXPECT_EQ(second.exit_code, 0) << second.screen_text();
  EXPECT_EQ(box.read("pierwszy.wyn"), results(wholeDatabase()));
  EXPECT_EQ(box.read("drugi.wyn"), results(wholeDatabase()));
}

TEST(LaxDescription, OccurrencesOfASubfieldCounted) {
  Sandbox box;
  fixture(box);
  // One row (the title's first letter); the occurrences of 852 $s are
  // counted: Lord Jim (8) has three copies.
  const std::string keys = " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N P " + typed("852") +
                           " \\ENTE s \\ENTE " + typed("wyst") + " \\ENTE";
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + keys + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::string fields(27, ' '), subs(27, ' ');
  fields.replace(0, 3, "245");
  fields.replace(17, 10, "    liczba");
  subs[0] = 'a';
  const auto one = [](const std::string& label, int count) {
    std::string l(27, ' ');
    l.replace(0, label.size(), label);
    const std::string c = std::to_string(count);
    l.replace(27 - c.size(), c.size(), c);
    return l + "\r\n";
  };
  // The header's letters in Windows 1250.
  const std::string want = std::string("Opracowano dnia: 2026.03.02\r\n\r\nStatystyka dla bazy ksi\r\n\r\n") +
                           "Wyniki dotycz\xB9 pola 852 podpola s\r\n\r\n" + std::string(17, ' ') +
                           "\r\n" + fields + "\r\n" + subs + "\r\n" + std::string(33, '-') + "\r\n" + one("?", 1) +
                           one("A", 1) + one("C", 1) + one("F", 2) + one("L", 5) + "  RAZEM       10\r\n";
  EXPECT_EQ(box.read("wyst.wyn"), want);
}

// Classifier 12 (texts occurring together in a document) on the copies'
// identifiers: its listing of single texts, pairs and triples.  The
// triple's counter lies far past the first 16384 counters.
TEST(LaxDescription, CoOccurrenceListing) {
  Sandbox box;
  fixture(box);
  const std::string keys = " S N " + typed("852") + " \\ENTE h \\ENTE 1 2 \\ENTE N D " + typed("razem") + " \\ENTE";
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + keys + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto l = [](std::vector<std::string> texts, int count) {
    const size_t k = texts.size();
    std::string s(15 * (k - 1) + 25, ' ');
    for (size_t j = 0; j < k; ++j) s.replace(15 * j, texts[j].size(), texts[j]);
    const std::string c = std::to_string(count);
    s.replace(s.size() - c.size(), c.size(), c);
    return s + "\r\n";
  };
  std::string want;
  for (const char* t : {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A8", "A9", "B1"}) want += l({t}, 1);
  // Pairs and triples of document 8 (A4, A5, A0 in the order met), each
  // by the order of its first text, then of its second.
  want += "\r\n" + l({"A4", "A0"}, 1) + l({"A4", "A5"}, 1) + l({"A5", "A0"}, 1) + "\r\n" + l({"A4", "A5", "A0"}, 1);
  const std::string out = box.read("razem.wyn");
  const std::string rule = std::string(33, '-') + "\r\n";
  ASSERT_NE(out.find(rule), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.find(rule) + rule.size()), want);
}

TEST(LaxDescription, EnterOrF10GivesUp) {
  // At the first question Enter and F10 give up; at the D/P question they
  // start the dialog again.  No results file either way.
  for (const std::string& keys : {std::string(" S \\ENTE"), std::string(" S \\F0"),
                                  " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N \\F0 \\F0"}) {
    SCOPED_TRACE(keys);
    Sandbox box;
    fixture(box);
    const RunResult menu = box.run("LAX", {"bazospis"}, kOpen + keys);
    EXPECT_TRUE(menu.screen_contains("KONIEC PRACY")) << menu.screen_text();
    const RunResult r = box.run("LAX", {"bazospis"}, kOpen + keys + kOut);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    for (const std::string& f : box.files()) EXPECT_EQ(f.find(".wyn"), std::string::npos) << f;
  }
}

// ------------------------------------------------------ the marked list

// A list in the form of a document-number list file: its first line's
// digits written as '?', then numbers with duplicates and one document
// that is not there (99).
const char* const kLista = "ksi??\r\n8, 6 8 99\r\n5 6\r\n";

TEST(LaxList, LoadedListCountsItsDocumentsOnceInTheirOrder) {
  Sandbox box;
  fixture(box);
  box.write("lista.zaz", kLista);
  const std::string load = kOpen + " Z W " + typed("lista") + " \\ENTE";
  const RunResult menu = box.run("LAX", {"bazospis"}, load);
  EXPECT_EQ(menu.row(5), "     wczytaj listę (kasuj poprzednią)") << menu.screen_text();
  EXPECT_FALSE(menu.screen_contains("zaznacz grupę dokumentów")) << "no range while a list exists";
  EXPECT_EQ(menu.row(9), "     kasuj listę") << menu.screen_text();
  // The statistic of the marked documents: 8, 6, 99 (not read: the
  // message, and the walk goes on), 5.
  const auto stat = [&](const std::string& name) { return load + " C" + twoRows(name) + " Z"; };
  const RunResult asked = box.run("LAX", {"bazospis"}, load + " C" + twoRows("pytanie"));
  EXPECT_EQ(asked.row(19), "Statystyka dla całej bazy czy tylko zaznaczonych dokumentów") << asked.screen_text();
  const RunResult missing = box.run("LAX", {"bazospis"}, stat("brak"));
  EXPECT_EQ(missing.row(24).find("Nie można odczytać dokumentu"), 0u) << missing.screen_text();
  const RunResult r = box.run("LAX", {"bazospis"}, stat("lista") + " \\ESC" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("lista.wyn"), results({line("C", "2", 1), razem1("C", 1), line("L", "1", 2), razem1("L", 2), razem0("", 3)}));
  // B takes the whole database though a list exists.
  const RunResult whole = box.run("LAX", {"bazospis"}, load + " C" + twoRows("calosc") + " B" + kLeave);
  EXPECT_EQ(whole.exit_code, 0) << whole.screen_text();
  EXPECT_EQ(box.read("calosc.wyn"), results(wholeDatabase()));
}

TEST(LaxList, FileThatCannotBeOpenedAndListDropped) {
  Sandbox box;
  fixture(box);
  const RunResult none = box.run("LAX", {"bazospis"}, kOpen + " Z W " + typed("brak") + " \\ENTE");
  EXPECT_EQ(none.row(24).find("Nie można otworzyć zbioru"), 0u) << none.screen_text();
  box.write("lista.zaz", kLista);
  // Loaded, then dropped with K: the range is offered again.
  const RunResult dropped = box.run("LAX", {"bazospis"}, kOpen + " Z W " + typed("lista") + " \\ENTE K");
  EXPECT_EQ(dropped.row(7), "     zaznacz grupę dokumentów") << dropped.screen_text();
  EXPECT_EQ(dropped.row(5), "     wczytaj listę") << dropped.screen_text();
}

TEST(LaxList, FullListKeepsItsFirstSixteenThousand) {
  Sandbox box;
  fixture(box);
  std::string numbers;
  for (int i = 1; i <= 16001; ++i) numbers += std::to_string(1000 + i) + "\r\n";
  box.write("duza.zaz", numbers);
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + " Z W " + typed("duza") + " \\ENTE");
  EXPECT_EQ(r.row(24).find("Przepełnienie listy"), 0u) << r.screen_text();
  // Exactly 16000 numbers, duplicates besides: no overflow.
  std::string exact;
  for (int i = 1; i <= 16000; ++i) exact += std::to_string(1000 + i) + " 1001 ";
  box.write("pelna.zaz", exact);
  const RunResult full = box.run("LAX", {"bazospis"}, kOpen + " Z W " + typed("pelna") + " \\ENTE");
  EXPECT_FALSE(full.screen_contains("Przepełnienie listy")) << full.screen_text();
  EXPECT_EQ(full.row(5), "     wczytaj listę (kasuj poprzednią)") << full.screen_text();
}

// ------------------------------------------------------------ the range

TEST(LaxRange, RangePastTheLastDocumentCountsToTheEnd) {
  Sandbox box;
  fixture(box);
  const std::string range = kOpen + " Z Z " + typed("7") + " \\ENTE " + typed("200") + " \\ENTE";
  const RunResult marked = box.run("LAX", {"bazospis"}, range);
  EXPECT_EQ(marked.row(9), "     kasuj listę") << marked.screen_text();
  // Documents 7 to 13, the deleted 10 passed over.
  const RunResult r = box.run("LAX", {"bazospis"}, range + " C" + twoRows("zakres") + " Z" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("zakres.wyn"), results({line("?", "1", 1), razem1("?", 1), line("A", "1", 1), razem1("A", 1),
                                             line("F", "1", 1), line("F", "2", 1), razem1("F", 2), line("L", "1", 1),
                                             line("L", "2", 1), razem1("L", 2), razem0("", 6)}));
}

TEST(LaxRange, EndBelowTheStartIsRefused) {
  Sandbox box;
  fixture(box);
  const std::string keys = kOpen + " Z Z " + typed("100") + " \\ENTE " + typed("50") + " \\ENTE";
  const RunResult r = box.run("LAX", {"bazospis"}, keys);
  EXPECT_EQ(r.row(24).find("Numer końcowy mniejszy od początkowego"), 0u) << r.screen_text();
  const RunResult after = box.run("LAX", {"bazospis"}, keys + " \\ESC");
  EXPECT_EQ(after.row(7), "     zaznacz grupę dokumentów") << "no range was marked";
}

// ----------------------------------------------------------- the walk

TEST(LaxWalk, F10ConfirmedWritesWhatWasCounted) {
  Sandbox box;
  fixture(box);
  // The stop waits as type-ahead: the walk's first look at the keyboard
  // after document 5 finds it.
  const std::string keys = kOpen + twoRows("stop") + " \\<ahead> \\F0 t \\</ahead> \\ESC" + kLeave;
  const RunResult r = box.run("LAX", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("stop.wyn"), results({line("L", "1", 1), razem1("L", 1), razem0("", 1)}));
}

TEST(LaxWalk, FiveRowsTakeColumnsOfThirteen) {
  Sandbox box;
  fixture(box);
  std::string keys = kOpen + " S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE";
  for (int i = 0; i < 4; ++i) keys += " " + typed("852") + " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE";
  keys += " \\ENTE N D " + typed("piec") + " \\ENTE" + kLeave;
  const RunResult r = box.run("LAX", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string out = box.read("piec.wyn");
  // The field line: names every 13 columns, the count's heading from 65.
  std::string fields(75, ' ');
  fields.replace(0, 3, "245");
  for (int k = 1; k < 5; ++k) fields.replace(13 * k, 3, "852");
  fields.replace(65, 10, "    liczba");
  EXPECT_NE(out.find("\r\n" + fields + "\r\n"), std::string::npos) << out;
  // The first result line: document 12 ("?", kind 1 in every row), its
  // count in six columns from 69.
  std::string first(75, ' ');
  first[0] = '?';
  for (int k = 1; k < 5; ++k) first[13 * k] = '1';
  first[74] = '1';
  EXPECT_NE(out.find(std::string(81, '-') + "\r\n" + first + "\r\n"), std::string::npos) << out;
}

// A document whose record chain leaves the document file: reading it is a
// fatal error of the storage engine; LAX stops with exit code 5 and no
// results are browsed.
TEST(LaxWalk, BrokenDocumentRecordStopsWithFive) {
  Sandbox box;
  fixture(box);
  const std::string name = box.exists("ksi.baz") ? "ksi.baz" : "KSI.BAZ";
  std::string baz = box.read(name);
  const size_t next = 128 + 5 * 512 + 4;  // block 6's next block
  ASSERT_GT(baz.size(), next + 4);
  baz.replace(next, 4, std::string("\x3f\x42\x0f\x00", 4));
  box.write(name, baz);
  const RunResult stopped = box.run("LAX", {"bazospis"}, kOpen + twoRows("zle"));
  EXPECT_EQ(stopped.row(24).find("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY"), 0u) << stopped.screen_text();
  const RunResult r = box.run("LAX", {"bazospis"}, kOpen + twoRows("zle2") + " \\ESC x x \\ESC");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// ------------------------------------------------------ on a terminal

TEST(LaxTerminal, StatisticOnTheTerminalBackEnd) {
  if (!qeltest::Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  fixture(box);
  qeltest::Terminals t;
  t.start("l", box.dir(), qeltest::program_path("LAX") + " bazospis");
  ASSERT_TRUE(t.waitFor("l", "Ksiazki")) << t.screen();
  t.keys("l", {"Enter"});
  ASSERT_TRUE(t.waitFor("l", "Statystyka")) << t.screen();
  t.type("l", "S");
  ASSERT_TRUE(t.waitFor("l", "Czy wczytać opis statystyki")) << t.screen();
  t.type("l", "N");
  ASSERT_TRUE(t.waitFor("l", "pole:")) << t.screen();
  for (const char* answer : {"245", "a", "1", "1", "852", "s", "2", "0", ""}) {
    t.type("l", answer);
    t.keys("l", {"Enter"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(t.waitFor("l", "Czy zapisać opis statystyki")) << t.screen();
  t.type("l", "N");
  ASSERT_TRUE(t.waitFor("l", "Liczyć dokumenty")) << t.screen();
  t.type("l", "D");
  ASSERT_TRUE(t.waitFor("l", "dla wyników statystyki")) << t.screen();
  t.type("l", "term");
  t.keys("l", {"Enter"});
  ASSERT_TRUE(t.waitFor("l", "S T A T Y S T Y K A")) << t.screen();
  EXPECT_TRUE(t.waitFor("l", "Statystyka dla bazy")) << t.screen();
  t.keys("l", {"F10"});
  ASSERT_TRUE(t.waitFor("l", "KONIEC PRACY")) << t.screen();
  t.keys("l", {"F10"});
  ASSERT_TRUE(t.waitFor("l", "Wybierz bazę")) << t.screen();
  t.keys("l", {"F10"});
  EXPECT_TRUE(t.ended("l")) << t.screen();
  // The terminal runs on the real clock: the date line is today's.
  const std::string out = box.read("term.wyn");
  const std::string want = results(wholeDatabase());
  ASSERT_GT(out.size(), 27u);
  EXPECT_EQ(out.substr(0, 17), "Opracowano dnia: ");
  EXPECT_EQ(out.substr(27), want.substr(27));
}

// ------------------------------------------------- every write in turn

// The description saved as opis.lax and the statistic written to
// pierwszy.wyn, each write of the run failing in turn (support/
// writesweep.h), at the terminal and as a night job's key script.  After
// each row each file is whole or not there, both there when nothing
// failed, the results those of the whole database.
class LaxWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

// A results file with its date line set to the fixture's day (a night
// job's run has the real clock).
std::string dayOfTheFixture(std::string s) {
  const std::string head = "Opracowano dnia: ";
  if (s.rfind(head, 0) == 0 && s.size() >= head.size() + 10) s.replace(head.size(), 10, "2026.03.02");
  return s;
}

TEST_P(LaxWrites, DescriptionAndResults) {
  qeltest::SweptRun run;
  run.program = "LAX";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    box.write("laxv.hlp", kHelp);
    ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("ksi", kBooks); }), "");
  });
  run.label = "Ksiazki";
  run.entry = "r ksi";
  run.work = "S N " + typed("245") + " \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE " + typed("852") +
             " \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE \\ENTE T " + typed("opis") + " \\ENTE D " + typed("pierwszy") + " \\ENTE";
  run.leave = "\\ESC" + kLeave;
  run.blockFiles = {"ksi.baz", "ksi.ind", "ksi.org"};
  // The description as a run with room saves it, for its wholeness.
  static std::string description;
  if (description.empty()) {
    Sandbox box;
    run.make(box);
    box.write("bazospis", kList);
    ASSERT_EQ(box.run("LAX", {"bazospis"}, run.choose + " " + run.work + kLeave).exit_code, 0);
    description = box.read("opis.lax");
    ASSERT_NE(description, "");
  }
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const std::string opis = qeltest::actual(box, "opis.lax");
    const std::string wyn = qeltest::actual(box, "pierwszy.wyn");
    if (box.exists(opis)) {
      EXPECT_EQ(box.read(opis), description) << said;
    }
    if (box.exists(wyn)) {
      EXPECT_EQ(dayOfTheFixture(box.read(wyn)), results(wholeDatabase())) << said;
    }
    if (!o.failed) {
      EXPECT_TRUE(box.exists(opis) && box.exists(wyn)) << said;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, LaxWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace lax_e2e_test
