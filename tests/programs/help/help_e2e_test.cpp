// The help files the build puts beside the programs: each program started
// in a directory that holds nothing but a database of its own (no help
// file) finds its help file beside the program, and F1 shows the page of
// the screen that offers it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "document/MODBUF.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/manual.h"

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
// TEVA with a link (the authority number into the catalogue's author; an
// empty YYN keeps the punctuation warning away): its main menu.
const char* const kTevaMenuList = "SYS\nKatalog TWMU {HW=1:1:1:0,YYN=} kat khw\n";

void build(const Sandbox& box) {
  box.mkdir("TMP");
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
  ASSERT_EQ(inDir(box, [] { return qelfix::build("khw", kAuthority); }), "");
  box.write("bazospis", kList);
  box.write("kalo", kKaloList);
  box.write("teva", kTevaList);
  box.write("tevamenu", kTevaMenuList);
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
      {"QEL", {"bazospis"}, "\\ENTE \\F8 > ?", "ZAZNACZANIE WG WARTOŚCI W INDEKSIE"},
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

// The sweep of every screen whose bar or text offers help: the key it
// offers (F1, or "?" and the like where the screen says so) shows that
// screen's own page of the program's help file, by its first row (not an
// empty screen for a topic the file lacks, not another screen's page), and
// Esc gives back the screen as it was.  The core programs run on the
// catalogue of this file or on the demo catalogue (its masks, print
// settings and a help file of its own), the loans programs on the loans
// demo; the help files are those the build and the demos ship.
// kDemoReading: the demo catalogue opened for reading (the list
// "szukanie"), where QEL's F4 exports.
// kMenu: RIXV's menu file "menu" of two lines.
enum class Site { kCatalogue, kDemo, kDemoReading, kLoans, kMenu };

struct HelpScreen {
  std::string name;
  Site site;
  const char* program;
  std::vector<std::string> args;
  std::string keys;     // the way to the screen
  std::string help;     // the key the screen offers for help
  const char* heading;  // the first row of its page, leading blanks left out
  std::string setup = "";  // keys of a run before (what the screen needs in the files)
  const char* setupProgram = nullptr;  // the program of that run, when not the one tested
};

void PrintTo(const HelpScreen& s, std::ostream* os) { *os << s.name; }

const std::string kF1 = "\\F1";
// The demo catalogue's document 5 shown (the search by number).
const std::string kShown = "\\ENTE \\F5 5 \\ENTE";
// Documents 5 and 6 marked (F6 on each), then the main menu.
const std::string kMarked = kShown + " \\F6 \\F5 \\F6 \\F0 \\ENTE";
// The desk of the loans demo: P-201 on the books panel, C2 on the readers
// panel, the focus back on the books.
const std::string kDesk = "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL";
// P-201 lent to C2 for the period offered.
const std::string kLend = kDesk + " \\F8 \\ENTE \\ENTE";
// LAX's new statistic description, and JOX's of the books database: a
// row of field 245, subfield a.
const std::string kLaxRow = "\\ENTE S N 2 4 5 \\ENTE a \\ENTE";
const std::string kJoxStatisticRow = "\\ENTE P Z S K N 2 4 5 \\ENTE a \\ENTE";

const HelpScreen kHelpScreens[] = {
    // QEL: the database list (the highlighted database's own help file),
    // the main menu, the index choice and browser, the question choice and
    // the criteria, a document shown, modified and entered (F1, and
    // Ctrl+F1 with Enter for the special characters), the editor's index
    // choice and browser (Shift+F2), its copy browser (F2), the print menu,
    // the list menu (empty and with documents), its special actions and
    // ISBN options, the group modification, the sort and the browse by
    // list, the mask prompt and view, the import's questions and its form
    // choice, and the export's form choice.
    {"QelDatabaseList", Site::kDemo, "QEL", {"bazospis"}, "", kF1, "HELP użytkownika: katalog demonstracyjny"},
    {"QelMenu", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE", kF1, "HELP OPERATORA"},
    {"QelIndexChoice", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F7", kF1, "WYBÓR INDEKSU"},
    {"QelIndexBrowser", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F7 \\ENTE", kF1, "PRZEGLĄDANIE INDEKSU"},
    {"QelQuestionChoice", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F6", kF1, "WYBÓR PYTANIA"},
    {"QelCriteria", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F6 I", kF1, "USTAWIANIE KRYTERIUM"},
    {"QelDocument", Site::kDemo, "QEL", {"bazospis"}, kShown, kF1, "ZNALEZIONY DOKUMENT"},
    {"QelModify", Site::kDemo, "QEL", {"bazospis"}, kShown + " \\F3", kF1, "EDYCJA DOKUMENTU"},
    {"QelModifySpecialCharacters", Site::kDemo, "QEL", {"bazospis"}, kShown + " \\F3", "\\FC1 \\ENTE",
     "ZNAKI SPECJALNE"},
    {"QelEntry", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F2", kF1, "EDYCJA DOKUMENTU"},
    {"QelEntrySpecialCharacters", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F2", "\\FC1 \\ENTE",
     "ZNAKI SPECJALNE"},
    {"QelEntryIndexChoice", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F2 \\FS2", kF1, "WYBÓR INDEKSU"},
    {"QelEntryIndexBrowser", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F2 \\FS2 \\ENTE", kF1,
     "INDEKS W EDYTORZE"},
    {"QelEntryCopyBrowser", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F2 \\F2", kF1,
     "INDEKS W EDYTORZE"},
    {"QelPrintMenu", Site::kDemo, "QEL", {"bazospis"}, kShown + " \\FC8", kF1, "JAK DRUKOWAĆ"},
    // The views of a found document's superior (Shift+F6 on Ogniem i
    // mieczem, 15) and of its subordinates (Ctrl+F6 on Trylogia, 14).
    {"QelSuperior", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F5 1 5 \\ENTE \\FS6", kF1, "DOKUMENT NADRZĘDNY"},
    {"QelSubordinates", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F5 1 4 \\ENTE \\FC6", kF1,
     "DOKUMENTY PODRZĘDNE"},
    {"QelListMenuEmpty", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F8", kF1, "LISTA DOKUMENTÓW ZAZNACZONYCH"},
    {"QelListMenu", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8", kF1, "LISTA DOKUMENTÓW ZAZNACZONYCH"},
    {"QelListSpecialActions", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8", "?", "DZIAŁANIA SPECJALNE"},
    {"QelListIsbn", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F8 >", "?", "ZAZNACZANIE WG WARTOŚCI W INDEKSIE"},
    {"QelListSort", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8 \\F7", kF1, "SORTOWANIE"},
    {"QelListBrowse", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8 \\FS8", kF1, "OGLĄDANIE LISTY"},
    // The group modification of the listed documents: the text mode's
    // menu, the replacement list's name (a "?" answered) and the fields'
    // operations.
    {"QelGroupTextMode", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8 m o T 2 4 5 \\ENTE a \\ENTE \\ENTE T",
     "?", "MODYFIKACJA GRUPOWA - ZAMIANA TEKSTU"},
    {"QelGroupReplacementList", Site::kDemo, "QEL", {"bazospis"},
     kMarked + " \\F8 m o T 2 4 5 \\ENTE a \\ENTE \\ENTE T L", "? \\ENTE", "MODYFIKACJA GRUPOWA - ZBIÓR ZAMIAN"},
    {"QelGroupFields", Site::kDemo, "QEL", {"bazospis"}, kMarked + " \\F8 r z T", "?",
     "MODYFIKACJA GRUPOWA - POLA I PODPOLA"},
    {"QelMaskPrompt", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F3", kF1, "WYBÓR MASKI"},
    {"QelMaskView", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F3 \\ESC", kF1, "MASKI"},
    {"QelImportKind", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F4", kF1, "WCZYTYWANIE DANYCH"},
    {"QelImportErrors", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F4 P", kF1, "WCZYTYWANIE DANYCH"},
    {"QelImportFirstError", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F4 P R", kF1, "WCZYTYWANIE DANYCH"},
    {"QelImportForm", Site::kDemo, "QEL", {"bazospis"}, "\\ENTE \\F4 P R N", kF1, "POSTAĆ DANYCH WCZYTYWANYCH"},
    {"QelExportForm", Site::kDemoReading, "QEL", {"szukanie"}, "\\ENTE \\F4", kF1, "POSTAĆ DANYCH WYPISYWANYCH"},
    // DAQ: the main menu, the export's form, mask and field-008 question,
    // the import's questions, form, coding ("?", and "@" for when the
    // questions are asked) and field-008 question, a document shown and
    // the mask view.
    {"DaqMenu", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE", kF1, "HELP OPERATORA PROGRAMU DAQ"},
    {"DaqExportForm", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F4", kF1, "SPOSÓB WYPISYWANIA DANYCH"},
    {"DaqExportMask", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F4 U", kF1, "WYBÓR MASKI"},
    {"DaqExportField008", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE T N", "?", "POLE 008"},
    {"DaqImportKind", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3", kF1, "WCZYTYWANIE DANYCH"},
    {"DaqImportFirstError", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R", kF1, "WCZYTYWANIE DANYCH"},
    {"DaqImportForm", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N", kF1, "POSTAĆ DANYCH WEJŚCIOWYCH"},
    {"DaqImportMask", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N Z", kF1, "WYBÓR MASKI"},
    {"DaqImportMaskView", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N Z \\ESC", kF1, "MASKI"},
    {"DaqImportCoding", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N Z \\ENTE", "?", "KODOWANIE ZNAKÓW"},
    {"DaqImportQuestionsAsked", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N Z \\ENTE", "@",
     "PYTANIA O KODOWANIE I POLE 008"},
    {"DaqImportField008", Site::kDemo, "DAQ", {"bazospis"}, "\\ENTE \\F3 P R N Z \\ENTE U", "?", "POLE 008"},
    {"DaqDocument", Site::kDemo, "DAQ", {"bazospis"}, kShown, kF1, "ZNALEZIONY DOKUMENT"},
    // The maintenance programs on the catalogue (KALO's index choices
    // offer "?"; TEVA's menu with a link declared).
    {"NuxIndexFill", Site::kCatalogue, "NUX", {}, "kat \\ENTE T \\F4 \\F7", kF1, "WYPEŁNIANIE INDEKSÓW"},
    {"FeqMenu", Site::kCatalogue, "FEQ", {"bazospis"}, "\\ENTE", kF1, "HELP OPERATORA PROGRAMU FEQ"},
    {"KaloMenu", Site::kCatalogue, "KALO", {"kalo"}, "\\ENTE", kF1, "HELP OPERATORA PROGRAMU KALO"},
    {"KaloIndexChoiceLinks", Site::kCatalogue, "KALO", {"kalo"}, "\\ENTE \\F7", "?", "HELP OPERATORA PROGRAMU KALO"},
    {"KaloIndexChoiceBuild", Site::kCatalogue, "KALO", {"kalo"}, "\\ENTE \\F8", "?", "HELP OPERATORA PROGRAMU KALO"},
    {"TevaMenu", Site::kCatalogue, "TEVA", {"tevamenu"}, "\\ENTE", kF1, "HELP OPERATORA PROGRAMU TEVA"},
    {"GozWarning", Site::kCatalogue, "GOZ", {"kat"}, "", kF1, "PROGRAM GOZ - NAPRAWA BAZY PO AWARII"},
    // JOX: the main menu, the desk's index choice, the identifier typed
    // after Esc, the key browser (F1, and Ctrl+F1 for the criteria), the
    // desk's keys, the lend
    // period (chosen and typed), the browsing menus, the reminders'
    // question (H), the statistic's kind, and the loan browser.
    {"JoxMenu", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE", kF1,
     "HELP OPERATORA - stanowisko wypożyczeń (demonstracja)"},
    {"JoxIndexChoice", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE D", kF1, "HELP OPERATORA - wybór indeksu"},
    {"JoxIdentifier", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE D \\ESC", kF1,
     "HELP OPERATORA - klawisze stanowiska wypożyczeń"},
    {"JoxKeyBrowser", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE D \\ENTE", kF1,
     "HELP OPERATORA - przeglądanie indeksu"},
    {"JoxKeyBrowserCriteria", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE D \\ENTE", "\\FC1",
     "HELP OPERATORA - kryteria szukania"},
    {"JoxDesk", Site::kLoans, "JOX", {"bazospis"}, kDesk, kF1, "HELP OPERATORA - klawisze stanowiska wypożyczeń"},
    {"JoxLendPeriod", Site::kLoans, "JOX", {"bazospis"}, kDesk + " \\F8", kF1,
     "HELP OPERATORA - na jak długo wypożyczamy"},
    {"JoxLendPeriodTyped", Site::kLoans, "JOX", {"bazospis"}, kDesk + " \\F8 \\END \\ENTE", kF1,
     "HELP OPERATORA - na jak długo wypożyczamy"},
    // The lend's comment, and F6's number of days on a loan.
    {"JoxComment", Site::kLoans, "JOX", {"bazospis"}, kDesk + " \\F8 \\ENTE", kF1,
     "HELP OPERATORA - komentarz wypożyczenia"},
    {"JoxProlong", Site::kLoans, "JOX", {"bazospis"}, kDesk + " \\F6", kF1, "HELP OPERATORA - nowy termin zwrotu", kLend},
    {"JoxBrowsingMenu", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P", kF1,
     "HELP OPERATORA - przeglądanie, monity, statystyka, zestawienia"},
    {"JoxBrowseMenu", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P P", kF1,
     "HELP OPERATORA - przeglądanie, historia, eksport, ranking"},
    {"JoxHistoryMenu", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P P I", kF1,
     "HELP OPERATORA - przeglądanie, historia, eksport, ranking"},
    {"JoxStatementsMenu", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P Z", kF1,
     "HELP OPERATORA - zestawienia i statystyka"},
    {"JoxReminders", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P W", "H",
     "HELP OPERATORA - monity i zawiadomienia"},
    {"JoxStatisticKind", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P Z S", "?",
     "HELP OPERATORA - statystyka wypożyczeń"},
    {"JoxStatisticKindF1", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P Z S", kF1,
     "HELP OPERATORA - statystyka wypożyczeń"},
    {"JoxLoanBrowser", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P P P", kF1,
     "HELP OPERATORA - przeglądanie wypożyczeń", kLend},
    // JOXADM: the main menu, the administrator's menu and the second one
    // (F1 and its letter H), and the browser of one book's loans for
    // their removal by hand (P-201 lent by JOX before).
    {"JoxadmMenu", Site::kLoans, "JOXADM", {"bazospis"}, "\\ENTE", kF1,
     "HELP ADMINISTRATORA - menu główne programu JOXADM"},
    {"JoxadmAdministrator", Site::kLoans, "JOXADM", {"bazospis"}, "\\ENTE A", kF1,
     "HELP ADMINISTRATORA (demonstracja)"},
    {"JoxadmSecondMenu", Site::kLoans, "JOXADM", {"bazospis"}, "\\ENTE A M", kF1,
     "HELP ADMINISTRATORA - monity, rewersy, kompresja"},
    {"JoxadmForcedDeletion", Site::kLoans, "JOXADM", {"bazospis"}, "\\ENTE A B 1 P-201 \\ENTE", kF1,
     "HELP ADMINISTRATORA - usuwanie wypożyczeń i rezerwacji", kLend, "JOX"},
    {"JoxadmSecondMenuH", Site::kLoans, "JOXADM", {"bazospis"}, "\\ENTE A M", "H",
     "HELP ADMINISTRATORA - monity, rewersy, kompresja"},
    // LAX: the statistic description's question and a row's algorithm
    // ("?"; the parameters' rows follow the table).
    {"LaxDescription", Site::kLoans, "LAX", {"bazospis"}, "\\ENTE S", kF1,
     "Opis statystyki: w każdym wierszu pole, podpole, algorytm i jego parametr"},
    {"LaxAlgorithm", Site::kLoans, "LAX", {"bazospis"}, kLaxRow, "?",
     "Algorytmy (tekst, który nie pasuje do żadnej klasy, liczony jest pod \"?\"):"},
    // JOX's statistic of the books database: its description's question
    // and a row's algorithm.
    {"JoxStatisticDescription", Site::kLoans, "JOX", {"bazospis"}, "\\ENTE P Z S K", kF1,
     "HELP OPERATORA - statystyka wypożyczeń"},
    {"JoxStatisticAlgorithm", Site::kLoans, "JOX", {"bazospis"}, kJoxStatisticRow, "?",
     "Algorytmy (tekst, który nie pasuje do żadnej klasy, liczony jest pod \"?\"):"},
};

// The classifiers that take a parameter (typed as their digits) and the
// first row of the parameter's page, asked by "?" in LAX's description and
// in JOX's statistic.
const struct {
  const char* digits;
  const char* heading;
} kParameters[] = {
    {"1", "Parametr algorytmu 1 (pierwsza litera lub liczba na początku tekstu):"},
    {"2", "Parametr algorytmu 2 (płeć), klasą jest pierwszy znak tekstu:"},
    {"3", "Parametr algorytmu 3 (wiek z roku urodzenia: tekst zaczyna się od roku),"},
    {"4", "Parametr algorytmu 4 (zawód, litera):"},
    {"5", "Parametr algorytmu 5 (wieś lub miasto): ile znaków tekstu pominąć"},
    {"6", "Parametr algorytmu 6 (symbol UKD i oznaczenia zbiorów), 0-19: lista,"},
    {"8", "Parametr algorytmu 8 (kolejne różne teksty): ile pierwszych znaków"},
    {"9", "Parametr algorytmu 9 (data w okresie): tekst RRRR.MM.DD (dla 4 i 9"},
    {"1 0", "Parametr algorytmu 10 (liczba w przedziałach), 0-7: cyfry tekstu"},
};

// The table: the screens above, then a parameter's question of each
// classifier in LAX and in JOX.
std::vector<HelpScreen> helpScreens() {
  std::vector<HelpScreen> all(std::begin(kHelpScreens), std::end(kHelpScreens));
  for (const auto& p : kParameters) {
    std::string number = p.digits;
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    for (const char* program : {"LAX", "JOX"}) {
      const std::string row = std::string(program) == "LAX" ? kLaxRow : kJoxStatisticRow;
      all.push_back({std::string(program) == "LAX" ? "LaxParameter" + number : "JoxParameter" + number,
                     Site::kLoans, program, {"bazospis"}, row + " " + p.digits + " \\ENTE", "?", p.heading});
    }
  }
  return all;
}

// ---------------------------------------------- the manuals' key tables

// A table of a manual's section "Keys of each screen": the manual
// (docs/<manual>.md) and the table's title.
struct ManualTable {
  std::string manual;
  std::string title;
};

// The tables of each screen of the sweep: every function key the screen
// shows is in their first columns (a dialog over another screen, whose
// bar stays, takes that screen's table too).  The parameters' questions
// of LAX and JOX take their statistic's description.
const struct {
  const char* name;
  std::vector<ManualTable> tables;
} kScreenTables[] = {
    {"QelDatabaseList", {{"QEL", "The database list"}}},
    {"QelMenu", {{"QEL", "The main menu"}}},
    {"QelIndexChoice", {{"QEL", "The index choice"}}},
    {"QelIndexBrowser", {{"QEL", "The index browser"}}},
    {"QelQuestionChoice", {{"QEL", "The question choice"}}},
    {"QelCriteria", {{"QEL", "The criteria form"}}},
    {"QelDocument", {{"QEL", "A found document"}}},
    {"QelModify", {{"QEL", "The document editor"}}},
    {"QelModifySpecialCharacters", {{"QEL", "The document editor"}}},
    {"QelEntry", {{"QEL", "The document editor"}}},
    {"QelEntrySpecialCharacters", {{"QEL", "The document editor"}}},
    {"QelEntryIndexChoice", {{"QEL", "The index choice"}, {"QEL", "The document editor"}}},
    {"QelEntryIndexBrowser", {{"QEL", "The editor's index browser"}, {"QEL", "The document editor"}}},
    {"QelEntryCopyBrowser", {{"QEL", "The editor's index browser"}, {"QEL", "The document editor"}}},
    {"QelPrintMenu", {{"QEL", "The print menu"}, {"QEL", "A found document"}}},
    {"QelSuperior", {{"QEL", "The superior document"}}},
    {"QelSubordinates", {{"QEL", "The subordinate documents"}}},
    {"QelListMenuEmpty", {{"QEL", "The list menu"}}},
    {"QelListMenu", {{"QEL", "The list menu"}}},
    {"QelListSpecialActions", {{"QEL", "The list menu"}}},
    {"QelListIsbn", {{"QEL", "Marking by index values"}}},
    {"QelListSort", {{"QEL", "The sort"}}},
    {"QelListBrowse", {{"QEL", "The list view"}}},
    {"QelGroupTextMode", {{"QEL", "The group modification"}}},
    {"QelGroupReplacementList", {{"QEL", "The group modification"}}},
    {"QelGroupFields", {{"QEL", "The group modification"}}},
    {"QelMaskPrompt", {{"QEL", "The mask choice"}}},
    {"QelMaskView", {{"QEL", "The mask's elements"}}},
    {"QelImportKind", {{"QEL", "The import (F4)"}}},
    {"QelImportErrors", {{"QEL", "The import (F4)"}}},
    {"QelImportFirstError", {{"QEL", "The import (F4)"}}},
    {"QelImportForm", {{"QEL", "The import (F4)"}}},
    {"QelExportForm", {{"QEL", "The export (F4)"}}},
    {"DaqMenu", {{"DAQ", "The main menu"}}},
    {"DaqExportForm", {{"DAQ", "The export's kinds"}}},
    {"DaqExportMask", {{"QEL", "The mask choice"}}},
    {"DaqExportField008", {{"DAQ", "The field 008 question"}}},
    {"DaqImportKind", {{"QEL", "The import (F4)"}}},
    {"DaqImportFirstError", {{"QEL", "The import (F4)"}}},
    {"DaqImportForm", {{"DAQ", "The import's kinds"}}},
    {"DaqImportMask", {{"QEL", "The mask choice"}}},
    {"DaqImportMaskView", {{"QEL", "The mask's elements"}}},
    {"DaqImportCoding", {{"DAQ", "The coding question"}}},
    {"DaqImportQuestionsAsked", {{"DAQ", "The coding question"}}},
    {"DaqImportField008", {{"DAQ", "The field 008 question"}}},
    {"DaqDocument", {{"DAQ", "A found document"}}},
    {"NuxIndexFill", {{"NUX", "The index filling (F4, F7)"}}},
    {"FeqMenu", {{"FEQ", "The menu"}}},
    {"KaloMenu", {{"KALO", "The menu"}}},
    {"KaloIndexChoiceLinks", {{"KALO", "The index choice"}}},
    {"KaloIndexChoiceBuild", {{"KALO", "The index choice"}}},
    {"TevaMenu", {{"TEVA", "The menu"}}},
    {"GozWarning", {{"GOZ", "The warning screen"}}},
    {"JoxMenu", {{"JOX", "The main menu"}}},
    {"JoxIndexChoice", {{"JOX", "The desk's index choice"}}},
    {"JoxIdentifier", {{"JOX", "The desk's index choice"}}},
    {"JoxKeyBrowser", {{"JOX", "The desk's key browser"}}},
    {"JoxKeyBrowserCriteria", {{"JOX", "The desk's key browser"}}},
    {"JoxDesk", {{"JOX", "The desk"}}},
    {"JoxLendPeriod", {{"JOX", "The lend period"}, {"JOX", "The desk"}}},
    {"JoxLendPeriodTyped", {{"JOX", "The lend period"}, {"JOX", "The desk"}}},
    {"JoxComment", {{"JOX", "The comment"}, {"JOX", "The desk"}}},
    {"JoxProlong", {{"JOX", "The new due day"}, {"JOX", "The desk"}}},
    {"JoxBrowsingMenu", {{"JOX", "Item 4"}}},
    {"JoxBrowseMenu", {{"JOX", "Browsing, history, export, rankings"}}},
    {"JoxHistoryMenu", {{"JOX", "The history"}}},
    {"JoxStatementsMenu", {{"JOX", "The statements and statistics"}}},
    {"JoxReminders", {{"JOX", "The reminders"}}},
    {"JoxStatisticKind", {{"JOX", "The statistic"}}},
    {"JoxStatisticKindF1", {{"JOX", "The statistic"}}},
    {"JoxLoanBrowser", {{"JOX", "The loan browser"}}},
    {"JoxadmMenu", {{"JOXADM", "The main menu"}}},
    {"JoxadmAdministrator", {{"JOXADM", "The administrator's menu"}}},
    {"JoxadmSecondMenu", {{"JOXADM", "The second menu"}}},
    {"JoxadmForcedDeletion", {{"JOXADM", "The forced deletion"}}},
    {"JoxadmSecondMenuH", {{"JOXADM", "The second menu"}}},
    {"LaxDescription", {{"LAX", "The statistic's description"}}},
    {"LaxAlgorithm", {{"LAX", "The statistic's description"}}},
    {"JoxStatisticDescription", {{"JOX", "The statistic's description"}}},
    {"JoxStatisticAlgorithm", {{"JOX", "The statistic's description"}}},
};

// The tables of a screen of the sweep; empty when it has none.
std::vector<ManualTable> tablesOf(const std::string& name) {
  for (const auto& t : kScreenTables)
    if (name == t.name) return t.tables;
  if (name.rfind("LaxParameter", 0) == 0) return {{"LAX", "The statistic's description"}};
  if (name.rfind("JoxParameter", 0) == 0) return {{"JOX", "The statistic's description"}};
  return {};
}

// The function keys the first columns of the tables name; a missing table
// is said.
std::set<std::string> keysOfTables(const std::vector<ManualTable>& tables) {
  std::set<std::string> keys;
  for (const ManualTable& t : tables) {
    const std::vector<std::string> column = qeltest::keyTable(qeltest::manualText(t.manual), t.title);
    EXPECT_FALSE(column.empty()) << "docs/" << t.manual << ".md has no table \"" << t.title << "\"";
    std::string joined;
    for (const std::string& c : column) joined += c + "\n";
    const std::set<std::string> k = qeltest::functionKeys(joined);
    keys.insert(k.begin(), k.end());
  }
  return keys;
}

// Every function key the screen shows is in the manual's tables of it.
void expectKeysInManual(const RunResult& at, const std::vector<ManualTable>& tables) {
  ASSERT_FALSE(tables.empty()) << "the screen has no table in a manual";
  const std::set<std::string> manual = keysOfTables(tables);
  for (const std::string& k : qeltest::functionKeys(at.screen_text()))
    EXPECT_EQ(manual.count(k), 1u) << k << " is on the screen, not in docs/" << tables.front().manual << ".md \""
                                    << tables.front().title << "\"\n"
                                    << at.screen_text();
}

// A help page says something: at least three rows of text (its heading
// one of them) and 80 characters, the footer row left out.
void expectNonTrivialPage(const RunResult& page) {
  int rows = 0;
  size_t characters = 0;
  for (int i = 0; i < 24; ++i) {
    std::string r = page.row(i);
    size_t n = 0;
    for (char c : r)
      if (c != ' ') ++n;
    if (n > 0) ++rows;
    characters += n;
  }
  EXPECT_GE(rows, 3) << page.screen_text();
  EXPECT_GE(characters, 80u) << page.screen_text();
}

// A screen with its times of day blanked (the clock of a bar or a menu
// moves a second with every key) and the arrow that marks a menu's item
// taken off (F1 on a menu marks its help item).
std::vector<std::string> steady(const RunResult& r) {
  static const std::regex kTime(R"(\d\d:\d\d(:\d)?\d?)");
  std::vector<std::string> rows;
  for (int i = 0; i < static_cast<int>(r.screen.size()); ++i) {
    std::string row = std::regex_replace(r.row(i), kTime, "--:--");
    for (const char* arrow : {"->", "→"})
      for (size_t at; (at = row.find(arrow)) != std::string::npos;) row.replace(at, std::strlen(arrow), " ");
    rows.push_back(row);
  }
  return rows;
}

class HelpScreenPage : public ::testing::TestWithParam<HelpScreen> {};

// The export's page names the keys of the choice of documents that comes
// after the kind (F5 by number, F7 from a number to a number, F8 by the
// list), as that screen offers no page of its own.
TEST(DaqExportPage, NamesTheKeysOfTheDocumentsChoice) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  const RunResult page = box.run("DAQ", {"bazospis"}, "\\ENTE \\F4 \\F1");
  const std::string text = page.screen_text();
  EXPECT_NE(text.find("SPOSÓB WYPISYWANIA DANYCH"), std::string::npos) << text;
  EXPECT_NE(text.find("F5 - według numeru, F7 - od numeru do"), std::string::npos) << text;
  EXPECT_NE(text.find("numeru, F8 - według listy zaznaczonych; F10 - koniec."), std::string::npos) << text;
}

// The keys each program's help pages name, each on the row that says what
// it does: NUX's keys with Shift and Alt of the menus without a page of
// their own (on the second page of the index filling's help), the key
// GOZ's protocol sends the user to in NUX for a broken duplicate-detection
// index (on GOZ's second page), and DAQ's keys of the documents' choice.
struct HelpKey {
  const char* program;
  std::vector<std::string> args;
  const char* keys;  // from the start to the page
  const char* key;   // as the page names it
  const char* does;  // on the key's row
};

void PrintTo(const HelpKey& k, std::ostream* os) { *os << k.program << " " << k.key << ": " << k.does; }

const std::string kNuxSecondPage = "kat \\ENTE T \\F4 \\F7 \\F1 N";

const HelpKey kHelpKeys[] = {
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Alt+F1", "zamiana nazw pól na duże / małe litery"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F2", "usunięcie zawartości indeksu (definicja zostaje)"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F2", "badanie identyczności masek 0 obu baz"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F2", "odstępstwa od ogólnych reguł wyświetlania"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F2", "długość dokumentów wpisana do zbioru qel.log"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F5", "liczba wystąpień pól i podpól, wpisane do qel.log"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F7", "wypełnienie indeksu i usunięcie pojedynczych wystąpień"},
    {"NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1 N", "Shift+F7", "jednakowe znaki umowne dla wszystkich podpól"},
    {"GOZ", {"kat"}, "\\F1 N", "Shift+F2", "usunięcie zawartości indeksu (definicja zostaje)"},
    {"GOZ", {"kat"}, "\\F1 N", "F7", "wypełnienie indeksu według dokumentów"},
    {"DAQ", {"bazospis"}, "\\ENTE \\F4 \\F1", "F7", "od numeru do"},
};

class HelpPageKey : public ::testing::TestWithParam<HelpKey> {};

TEST_P(HelpPageKey, IsNamedWithWhatItDoes) {
  const HelpKey& k = GetParam();
  Sandbox box;
  build(box);
  const RunResult page = box.run(k.program, k.args, k.keys);
  EXPECT_EQ(page.exit_code, qeltest::kKeysUsedUp) << page.screen_text();
  bool found = false;
  for (int i = 0; i < 24 && !found; ++i) {
    const std::string row = page.row(i);
    const size_t does = row.find(k.does);
    const size_t key = row.find(k.key);
    found = does != std::string::npos && key != std::string::npos && key < does;
  }
  EXPECT_TRUE(found) << k.key << " - " << k.does << "\n" << page.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpPageKey, ::testing::ValuesIn(kHelpKeys));

// The page before the keys' page says there is one; the keys' page closes
// with Esc and gives the screen of the index filling back.
TEST(NuxKeysPage, FollowsTheIndexFillingsPage) {
  Sandbox box;
  build(box);
  const RunResult first = box.run("NUX", {}, "kat \\ENTE T \\F4 \\F7 \\F1");
  EXPECT_TRUE(first.screen_contains("N - następna strona: klawisze z Shift i Alt")) << first.screen_text();
  const RunResult second = box.run("NUX", {}, kNuxSecondPage);
  EXPECT_EQ(second.row(0), "     PROGRAM NUX - KLAWISZE Z SHIFT I ALT") << second.screen_text();
  const RunResult at = box.run("NUX", {}, "kat \\ENTE T \\F4 \\F7");
  const RunResult back = box.run("NUX", {}, kNuxSecondPage + " \\ESC");
  EXPECT_EQ(steady(back), steady(at)) << back.screen_text();
}

// The files a site's screens need.
void prepare(const Sandbox& box, Site site) {
  switch (site) {
    case Site::kCatalogue: build(box); break;
    case Site::kDemo: ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo")); break;
    case Site::kDemoReading:
      ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
      box.write("szukanie", "SYS\nKatalog R katalog\n");
      break;
    case Site::kLoans: ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo")); break;
    case Site::kMenu: box.write("menu", "SYS\nprogram qel\nprogram nux\n"); break;
  }
}

TEST_P(HelpScreenPage, ShowsTheScreensOwnPageAndEscGivesTheScreenBack) {
  const HelpScreen& s = GetParam();
  Sandbox box;
  prepare(box, s.site);
  qeltest::RunOptions clock;
  clock.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  if (!s.setup.empty()) box.run(s.setupProgram ? s.setupProgram : s.program, s.args, s.setup, clock);
  const RunResult at = box.run(s.program, s.args, s.keys, clock);
  const RunResult page = box.run(s.program, s.args, s.keys + " " + s.help, clock);
  const RunResult back = box.run(s.program, s.args, s.keys + " " + s.help + " \\ESC", clock);
  for (const RunResult* r : {&at, &page, &back}) EXPECT_EQ(r->exit_code, qeltest::kKeysUsedUp) << r->screen_text();
  std::string heading = page.row(0);
  heading.erase(0, heading.find_first_not_of(' '));
  EXPECT_EQ(heading, s.heading) << page.screen_text();
  EXPECT_EQ(steady(back), steady(at)) << "before:\n" << at.screen_text() << "\nafter:\n" << back.screen_text();
  expectNonTrivialPage(page);
  expectKeysInManual(at, tablesOf(s.name));
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpScreenPage, ::testing::ValuesIn(helpScreens()),
                         [](const auto& info) { return info.param.name; });

// The screens the manuals walk that offer no help page: the way to each
// and its tables.  Every function key the screen shows is in them.
struct PlainScreen {
  std::string name;
  Site site;
  const char* program;
  std::vector<std::string> args;
  std::string keys;
  std::vector<ManualTable> tables;
};

void PrintTo(const PlainScreen& s, std::ostream* os) { *os << s.name; }

const std::string kNux = "kat \\ENTE T";
const std::string kNuxw = "\\ENTE K";
const std::string kLaxResults = kLaxRow + " 1 \\ENTE 1 \\ENTE \\ENTE N D w \\ENTE";

const PlainScreen kPlainScreens[] = {
    {"RixvMenu", Site::kMenu, "RIXV", {"menu"}, "", {{"RIXV", "The menu"}}},
    {"NuxDatabase", Site::kCatalogue, "NUX", {}, "kat \\ENTE", {{"NUX", "The database's choice"}}},
    {"NuxMenu", Site::kCatalogue, "NUX", {}, kNux, {{"NUX", "The main menu"}}},
    {"NuxView", Site::kCatalogue, "NUX", {}, kNux + " \\F1", {{"NUX", "The structure viewing (F1)"}}},
    {"NuxStructure", Site::kCatalogue, "NUX", {}, kNux + " \\F2", {{"NUX", "The document structure (F2)"}}},
    {"NuxSubfields", Site::kCatalogue, "NUX", {}, kNux + " \\F3", {{"NUX", "The subfields' parameters (F3)"}}},
    {"NuxIndexes", Site::kCatalogue, "NUX", {}, kNux + " \\F4", {{"NUX", "The indexes (F4)"}}},
    {"NuxMasks", Site::kCatalogue, "NUX", {}, kNux + " \\F8", {{"NUX", "The masks (F8)"}}},
    {"NuxStandards", Site::kCatalogue, "NUX", {}, kNux + " \\F9", {{"NUX", "The standards (F9)"}}},
    {"NuxSystem", Site::kCatalogue, "NUX", {}, kNux + " \\FS9", {{"NUX", "The system actions (Shift+F9)"}}},
    {"HuvMenu", Site::kCatalogue, "HUV", {"bazospis"}, "\\ENTE", {{"HUV", "The menu"}}},
    {"XebQuestions", Site::kCatalogue, "XEB", {}, "kat \\ENTE nowa \\ENTE", {{"XEB", "The questions"}}},
    {"NuxwMenu", Site::kLoans, "NUXW", {"bazospis"}, kNuxw, {{"NUXW", "The menu"}}},
    {"NuxwFlags", Site::kLoans, "NUXW", {"bazospis"}, kNuxw + " \\F7", {{"NUXW", "The loan flags (F7)"}}},
    {"NuxwStandards", Site::kLoans, "NUXW", {"bazospis"}, kNuxw + " \\F9", {{"NUXW", "The loan standards (F9)"}}},
    {"TevaList", Site::kCatalogue, "TEVA", {"tevamenu"}, "\\ENTE \\F8", {{"TEVA", "The list screen"}}},
    {"TevaListHeld", Site::kCatalogue, "TEVA", {"tevamenu"}, "\\ENTE \\F8 \\F6", {{"TEVA", "The list screen"}}},
    {"LaxMenu", Site::kLoans, "LAX", {"bazospis"}, "\\ENTE", {{"LAX", "The menu"}}},
    {"LaxList", Site::kLoans, "LAX", {"bazospis"}, "\\ENTE Z", {{"LAX", "The marked list"}}},
    {"LaxResults", Site::kLoans, "LAX", {"bazospis"}, kLaxResults, {{"LAX", "The results"}}},
};

class PlainScreenKeys : public ::testing::TestWithParam<PlainScreen> {};

TEST_P(PlainScreenKeys, EveryKeyShownIsInTheManual) {
  const PlainScreen& s = GetParam();
  Sandbox box;
  prepare(box, s.site);
  qeltest::RunOptions clock;
  clock.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  const RunResult at = box.run(s.program, s.args, s.keys, clock);
  EXPECT_EQ(at.exit_code, qeltest::kKeysUsedUp) << at.screen_text();
  expectKeysInManual(at, s.tables);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlainScreenKeys, ::testing::ValuesIn(kPlainScreens),
                         [](const auto& info) { return info.param.name; });

// Every table of keys a manual gives is a screen the sweeps walk (so that
// none drifts unchecked), and every screen of the help sweep has its table.
TEST(ManualKeyTables, EveryTableIsAScreenTheSweepsWalk) {
  std::set<std::pair<std::string, std::string>> walked;
  for (const HelpScreen& h : helpScreens()) {
    const std::vector<ManualTable> t = tablesOf(h.name);
    EXPECT_FALSE(t.empty()) << h.name << " has no table in a manual";
    for (const ManualTable& m : t) walked.insert({m.manual, m.title});
  }
  for (const PlainScreen& p : kPlainScreens)
    for (const ManualTable& m : p.tables) walked.insert({m.manual, m.title});
  namespace fs = std::filesystem;
  int tables = 0;
  for (const auto& e : fs::directory_iterator(qeltest::source_path("docs"))) {
    if (e.path().extension() != ".md") continue;
    const std::string manual = e.path().stem().string();
    for (const std::string& title : qeltest::keyTableTitles(qeltest::manualText(manual))) {
      ++tables;
      EXPECT_EQ(walked.count({manual, title}), 1u) << "docs/" << manual << ".md \"" << title << "\" is walked by no sweep";
      EXPECT_FALSE(qeltest::keyTable(qeltest::manualText(manual), title).empty()) << manual << ": " << title;
    }
  }
  EXPECT_GE(tables, 60);
}

// The editor's table in docs/QEL.md names every key of the editor's key
// map (the map the key bar and the macros take).
TEST(ManualKeyTables, TheEditorsTableNamesEveryKeyOfItsMap) {
  const std::vector<std::string> column = qeltest::keyTable(qeltest::manualText("QEL"), "The document editor");
  std::string joined;
  for (const std::string& c : column) joined += c + "\n";
  const std::set<std::string> manual = qeltest::functionKeys(joined);
  for (int i = 0; i < kEditKeyCount; ++i) {
    const std::string name = kEditKeys[i].name;
    // F11 and F12 and their companions are no keys of the function-key
    // notation the manual's first column is read by: looked for as text.
    if (name.find("F11") != std::string::npos || name.find("F12") != std::string::npos)
      EXPECT_NE(joined.find(name), std::string::npos) << name;
    else
      EXPECT_EQ(manual.count(name), 1u) << name;
  }
}

}  // namespace

}  // namespace help_e2e_test
