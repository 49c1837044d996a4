// The help files the build puts beside the programs: each program started
// in a directory that holds nothing but a database of its own (no help
// file) finds its help file beside the program, and F1 shows the page of
// the screen that offers it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace help_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::inDir;

// A catalogue with an author index, a title and a copy identifier with the
// loans flag (for the stocktaking program), and an authority database.
const char* const kCatalogue =
    "index AU autor 40\n"
    "index ID sygnatura 20 unique\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "doc\n100 $a Żeromski Stefan\n245 $a Przedwiośnie\n852 $h A-1\n"
    "doc\n100 $a Prus Bolesław\n245 $a Lalka\n852 $h A-2\n";

const char* const kAuthority =
    "index HO hasla 40\n"
    "field 100\n"
    "sub a index HO\n"
    "doc\n100 $a Żeromski Stefan\n";

// The database list each program takes: the catalogue alone, or with the
// authority database (KALO's index-pair option; TEVA without its link
// declaration: after its notice on punctuation and the one on the missing
// declaration, a key each, it shows its help).
const char* const kList = "SYS\nKatalog TWMU kat\n";
const char* const kKaloList = "SYS\nKatalog R {S1=2hw1} kat khw\n";
const char* const kTevaList = "SYS\nKatalog TWMU kat khw\n";

void build(const Sandbox& box) {
  box.mkdir("TMP");
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
  ASSERT_EQ(inDir(box, [] { return qelfix::build("khw", kAuthority); }), "");
  box.write("bazospis", kList);
  box.write("kalo", kKaloList);
  box.write("teva", kTevaList);
}

// No help file lies in the directory: whatever help a program shows came
// from beside it.
void expectNoHelpHere(const Sandbox& box) {
  for (const std::string& f : qeltest::filesLower(box)) EXPECT_EQ(f.find(".hlp"), std::string::npos) << f;
}

TEST(ShippedHelp, EveryScreenThatOffersF1ShowsItsPage) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* keys;
    const char* heading;  // the first row of the page
  } cases[] = {
      {"QEL", {"bazospis"}, "\\ENTE \\F1", "HELP OPERATORA"},
      {"QEL", {"bazospis"}, "\\ENTE \\F6 I \\F1", "USTAWIANIE KRYTERIUM"},
      {"QEL", {"bazospis"}, "\\ENTE \\F2 \\F1", "EDYCJA DOKUMENTU"},
      {"QEL", {"bazospis"}, "\\ENTE \\F8 \\F1", "LISTA DOKUMENTÓW ZAZNACZONYCH"},
      {"QEL", {"bazospis"}, "\\ENTE \\F8 > ?", "NUMERY ISBN"},
      {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1", "WYPEŁNIANIE INDEKSÓW"},
      {"DAQ", {"bazospis"}, "\\ENTE \\F1", "HELP OPERATORA PROGRAMU DAQ"},
      {"DAQ", {"bazospis"}, "\\ENTE \\F4 \\F1", "SPOSÓB WYPISYWANIA DANYCH"},
      {"DAQ", {"bazospis"}, "\\ENTE \\F3 \\F1", "WCZYTYWANIE DANYCH"},
      {"DAQ", {"bazospis"}, "\\ENTE \\F3 S N \\F1", "POSTAĆ DANYCH WEJŚCIOWYCH"},
      {"FEQ", {"bazospis"}, "\\ENTE \\F1", "HELP OPERATORA PROGRAMU FEQ"},
      {"KALO", {"kalo"}, "\\ENTE \\F1", "HELP OPERATORA PROGRAMU KALO"},
      {"TEVA", {"teva"}, "\\ENTE x y", "HELP OPERATORA PROGRAMU TEVA"},
      {"GOZ", {"kat"}, "\\F1", "PROGRAM GOZ - NAPRAWA BAZY PO AWARII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.keys);
    Sandbox box;
    build(box);
    const RunResult r = box.run(c.program, c.args, c.keys);
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    EXPECT_EQ(r.row(0), std::string("     ") + c.heading) << r.screen_text();
    expectNoHelpHere(box);
  }
}

// The editor's page says what Enter and Tab do.
TEST(ShippedHelp, TheEditorsPageNamesEnterAndTab) {
  Sandbox box;
  build(box);
  const RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE \\F2 \\F1");
  EXPECT_TRUE(r.screen_contains("Enter      - przejście do następnego pola")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Tab        - przejście do następnego podpola")) << r.screen_text();
}

// The criteria's pages say what the screen does: the form comes back whole
// after the hits; the operators of an index row, with the range row that
// stands alone, and what each row takes (other values coded as their
// index's keys, ">" for the beginning of an index key); then the field
// row's operators, "*" a pattern's, and the number its search asks.
TEST(ShippedHelp, TheCriteriaPagesSayWhatTheScreenTakes) {
  Sandbox box;
  build(box);
  const RunResult first = box.run("QEL", {"bazospis"}, "\\ENTE \\F6 I \\F1");
  EXPECT_TRUE(first.screen_contains("wraca ten sam formularz ze")) << first.screen_text();
  EXPECT_TRUE(first.screen_contains("wszystkimi wierszami: wartość można zmienić albo wpisać w innym wierszu."))
      << first.screen_text();
  const RunResult second = box.run("QEL", {"bazospis"}, "\\ENTE \\F6 I \\F1 N");
  EXPECT_EQ(second.row(0), "     USTAWIANIE KRYTERIUM - OPERATORY") << second.screen_text();
  for (const char* t : {">   klucze po wartości, aż do końca indeksu: >Żerom znajdzie",
                        "Wiersz indeksu z > lub < (albo przedział) stoi sam: pozostałe wiersze",
                        "wiersze łączy I lub I* (F6), nie LUB; inaczej \"Niepoprawnie ustawione",
                        "(Home, Home, spacja), zanim wpiszesz wartość w innym wierszu indeksu.",
                        "Wartość inną niż wzorzec wiersz koduje jak klucze swojego indeksu:",
                        "znak przestankowy (\" - . * itd.) zostaje, gdy indeks go zachowuje,",
                        "inaczej dzieli jak spacja; wiersz indeksu słów bierze pierwsze słowo.",
                        "Początek klucza: >."})
    EXPECT_TRUE(second.screen_contains(t)) << t << "\n" << second.screen_text();
  const RunResult third = box.run("QEL", {"bazospis"}, "\\ENTE \\F6 I \\F1 N N");
  for (const char* t : {"@   tekst pasuje do wzorca;    ^  nie pasuje",
                        "Np. @Żerom - tekst zaczyna się od \"Żerom\", @*romski -",
                        "zawiera \"romski\".",
                        "Szukanie z wierszem pola czyta dokumenty od numeru, o który program pyta",
                        "(\"podaj początkowy nr dokumentu\"): 1 - od początku, Enter - powrót."})
    EXPECT_TRUE(third.screen_contains(t)) << t << "\n" << third.screen_text();
  for (const RunResult* r : {&second, &third})
    EXPECT_FALSE(r->screen_contains("oznacza początek tekstu")) << r->screen_text();
}

// A start of a program that does its work once its help file is open.
struct StartCase {
  const char* program;
  std::vector<std::string> args;
  const char* keys;
  int exit;
  const char* shown;
};

// The programs without a screen that offers F1.
const StartCase kStarts[] = {
    {"HUV", {"bazospis"}, "\\ENTE", qeltest::kKeysUsedUp, "F7:  wypełnianie wybranych indeksów"},
    {"NUXW", {"bazospis"}, "\\ENTE", qeltest::kKeysUsedUp, "PRZYGOTOWANIE DO WYPOŻYCZEŃ"},
    {"GOZ", {"kat", "/N", "/P"}, "", 0, "Koniec programu"},
    {"XEB", {"kat", "nowa"}, "", 0, ""},
    // QELD's settings file is missing: it ends after its help file opened.
    {"QELD", {"=brak"}, "", 1, "nie ma zbioru USTAWIEN"},
};

// The programs started and their help pages shown (F1).
const StartCase kHelpShown[] = {
    {"QEL", {"bazospis"}, "\\ENTE \\F1", qeltest::kKeysUsedUp, "HELP OPERATORA"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1", qeltest::kKeysUsedUp, "WYPEŁNIANIE INDEKSÓW"},
    {"DAQ", {"bazospis"}, "\\ENTE \\F1", qeltest::kKeysUsedUp, "HELP OPERATORA PROGRAMU DAQ"},
    {"FEQ", {"bazospis"}, "\\ENTE \\F1", qeltest::kKeysUsedUp, "HELP OPERATORA PROGRAMU FEQ"},
    {"KALO", {"kalo"}, "\\ENTE \\F1", qeltest::kKeysUsedUp, "HELP OPERATORA PROGRAMU KALO"},
    {"TEVA", {"teva"}, "\\ENTE x y", qeltest::kKeysUsedUp, "HELP OPERATORA PROGRAMU TEVA"},
};

// The programs without a screen that offers F1 start and do their work: the
// help file each opens at its start was found beside it.
TEST(ShippedHelp, EveryProgramStartsWithoutAHelpFileOfItsOwn) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE(c.program);
    Sandbox box;
    build(box);
    const RunResult r = box.run(c.program, c.args, c.keys);
    EXPECT_EQ(r.exit_code, c.exit) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Helpa szukano")) << r.screen_text();
    expectNoHelpHere(box);
  }
}

// Each program started by a path relative to the directory it runs in,
// through a link to the folder of the programs, finds its help file beside
// itself (its own file, wherever the name it was called by points), as
// when it is started by its full path.
TEST(ShippedHelp, EveryProgramFindsItsHelpWhenStartedByARelativePathOrALink) {
  namespace fs = std::filesystem;
  const fs::path bin = fs::path(qeltest::program_path("QEL")).parent_path();
  std::vector<StartCase> cases(std::begin(kStarts), std::end(kStarts));
  cases.insert(cases.end(), std::begin(kHelpShown), std::end(kHelpShown));
  for (const StartCase& c : cases) {
    for (const bool link : {true, false}) {
      Sandbox box;
      build(box);
      ASSERT_EQ(symlink(bin.c_str(), box.path("b").c_str()), 0);
      // Through the link, or by a path that climbs out of the directory and
      // comes back into it ("../bin/QEL" in a folder beside bin).
      const std::string called = (link ? std::string("b/")
                                       : "../" + fs::path(box.dir()).filename().string() + "/b/") +
                                 c.program;
      SCOPED_TRACE(called);
      // Started by the name as a shell would start it: that name is its
      // argv[0].
      std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\"", called};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const RunResult r = box.run("/bin/sh", args, c.keys);
      EXPECT_EQ(r.exit_code, c.exit) << r.screen_text();
      EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
      EXPECT_FALSE(r.screen_contains("Helpa szukano")) << r.screen_text();
    }
  }
}

}  // namespace

}  // namespace help_e2e_test
