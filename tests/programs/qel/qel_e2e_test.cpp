// QEL end to end: choosing a database, entering, modifying and deleting
// documents, finding them, the change log, the index audit, the lock files
// of shared work, the exit codes, and the program on a real terminal.
#include <gtest/gtest.h>
#include <strings.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "platform/console.h"
#include "support/harness.h"
#include "support/tmux.h"

namespace qel_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// A database list with one writable entry with shared work (lock files).
const char* const kList = "SYS\nKatalog TWMU kat\n";

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n";

// A small catalogue whose first field is the title, so typed text lands in
// 245 $a; the change log is on (settings bit 13).
const char* const kFixture =
    "settings 2000\n"
    "index TW tytul 30 flags 0A\n"
    "index SU haslo 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "field 650\n"
    "sub a index SU sorted\n"
    "doc\n"
    "245 $a Przedwiośnie\n"
    "650 $a Powieść polska\n"
    "doc\n"
    "245 $a Lalka\n"
    "650 $a Powieść polska\n";

// The fixture database "kat" with the list and help beside it; the numbers
// of its documents.
std::vector<int32_t> makeCatalogue(const Sandbox& box, const char* text = kFixture) {
  box.write("bazospis", kList);
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  const std::string err = inDir(box, [&] { return qelfix::build("kat", text); });
  EXPECT_EQ(err, "");
  return qelfix::built();
}

// Keys rebuilt from the documents equal the index file, hierarchy included.
void expectIndexesWhole(const Sandbox& box, const std::string& name) {
  auto stored = inDir(box, [&] {
    std::vector<qelfix::Key> k;
    if (qelfix::open(name, 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  auto rebuilt = inDir(box, [&] { return qelfix::rebuiltKeys(name, "audit"); });
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, rebuilt);
}

using qeltest::changeLog;

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::string cmd = "ls -A '" + dir + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, p)) {
      std::string s = line;
      if (!s.empty() && s.back() == '\n') s.pop_back();
      out.push_back(s);
    }
    pclose(p);
  }
  return out;
}

// Whether the built QEL defines the symbol strongly (a real module, not a
// weak stand-in).
bool linkedStrong(const std::string& symbol) {
  const std::string cmd = "nm -C '" + qeltest::program_path("QEL") + "' 2>/dev/null";
  bool found = false;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      std::string s = line;
      if (!s.empty() && s.back() == '\n') s.pop_back();
      if (s.size() > 19 && s[17] == 'T' && s.substr(19) == symbol) found = true;
    }
    pclose(p);
  }
  return found;
}

// A pid that has ended: a child that exits at once, reaped.
long deadPid() {
  const pid_t p = fork();
  if (p == 0) _exit(0);
  int st = 0;
  waitpid(p, &st, 0);
  return static_cast<long>(p);
}

std::string hostName() {
  char h[256] = {};
  gethostname(h, sizeof h - 1);
  return h;
}

// ------------------------------------------------------------ the demo

// The demo catalogue of `make run`, built in the sandbox by its builder.
bool makeDemo(const Sandbox& box) { return qeltest::buildDemo(box, "qeldemo"); }

TEST(QelDemo, EnterADocumentThenLeave) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  // The list, then the editor with the typed text saved.
  RunResult saved = box.run("QEL", {"bazospis"}, "\\Ente \\F2 Z a ż ó ł ć \\F8");
  EXPECT_EQ(saved.exit_code, kKeysUsedUp);
  EXPECT_TRUE(saved.screen_contains("WPROWADZANIE")) << saved.screen_text();
  EXPECT_TRUE(saved.screen_contains("poprzednio wprowadzony dokument:")) << saved.screen_text();
}

TEST(QelDemo, ChangeLogIndexesAndCleanEnd) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 Z a ż ó ł ć \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto log = changeLog(box, "katalog.log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].back(), 'W');
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  expectIndexesWhole(box, "katalog");
}

// ------------------------------------------------------- start and end

TEST(QelStart, NoHelpFileEndsWithTwo) {
  Sandbox box;
  box.write("bazospis", kList);
  RunResult r = box.run(qeltest::programAlone(box, "QEL"), {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 2) << r.screen_text();
}

TEST(QelStart, OneDatabaseModeWithAMissingDatabaseEndsWithOne) {
  Sandbox box;
  box.write("bazospis", "SYS 1\nKatalog T brak\n");
  box.write("qelv.hlp", kHelp);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
}

// A document file whose header disagrees with its length (its block
// length four bytes short: the small file still holds its block count, but
// every block but the first lies elsewhere) is refused: the message names
// the file and GOZ, and nothing is written to it.
TEST(QelStart, AFileWhoseHeaderDisagreesWithItsLengthIsRefused) {
  Sandbox box;
  makeCatalogue(box);
  // The files are named as the storage engine names them.
  const std::string file = box.exists("kat.baz") ? "kat.baz" : "KAT.BAZ";
  std::string baz = box.read(file);
  ASSERT_GT(baz.size(), 128u);
  const int L = static_cast<unsigned char>(baz[20]) | static_cast<unsigned char>(baz[21]) << 8;
  baz[20] = static_cast<char>((L - 4) & 0xFF);
  baz[21] = static_cast<char>((L - 4) >> 8);
  box.write(file, baz);
  // The entry is chosen; the screen is taken at the message's wait for Esc.
  RunOptions o;
  o.signal_at_pause = SIGTERM;
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\<pause>", o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(r.signal_sent);
  EXPECT_EQ(r.row(21), "Zbiór jest uszkodzony, należy naprawić bazę programem GOZ; zbiór:") << r.screen_text();
  EXPECT_NE(r.row(22).find("kat.baz"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.row(24).rfind("NIE MOŻNA OTWORZYĆ BAZY: zbiór uszkodzony (rc = 2531)", 0), 0u) << r.screen_text();
  EXPECT_EQ(box.read(file), baz);
}

TEST(QelStart, QuestionMarkShowsTheKeysAndEnds) {
  Sandbox box;
  RunResult r = box.run("QEL", {"?"}, "x");
  EXPECT_EQ(r.exit_code, 0);
}

// ------------------------------------------------ auxiliary databases

struct AuxCase {
  const char* what;
  const char* entry;  // the database-list entry
  const char* keys;
  const char* shown;  // on the screen at the end
};

void PrintTo(const AuxCase& c, std::ostream* os) { *os << c.what; }

class Auxiliary : public ::testing::TestWithParam<AuxCase> {};

// Groups after the first of a list entry are auxiliary databases, opened
// read-only in slots 2 to 5 beside the main one.
TEST_P(Auxiliary, OpenedBesideTheMainDatabase) {
  const AuxCase& c = GetParam();
  Sandbox box;
  makeCatalogue(box);
  EXPECT_EQ(inDir(box, [] { return qelfix::build("inna", kFixture); }), "");
  box.write("bazospis", std::string("SYS\n") + c.entry + "\n");
  RunResult r = box.run("QEL", {"bazospis"}, c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << c.what;
  EXPECT_TRUE(r.screen_contains(c.shown)) << c.what << "\n" << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Slots, Auxiliary,
    ::testing::Values(AuxCase{"another database", "Katalog T kat inna", "\\ENTE", "SZUKANIE wg kryterium"},
                      AuxCase{"the main database again", "Katalog T kat kat", "\\ENTE",
                              "Baza główna i pomocnicze muszą być różne"},
                      AuxCase{"a missing one, asked about", "Katalog T kat brak", "\\ENTE",
                              "NIE MOŻNA OTWORZYĆ BAZY POMOCNICZEJ"},
                      AuxCase{"a missing one, left out", "Katalog T kat brak inna", "\\ENTE T",
                              "SZUKANIE wg kryterium"},
                      AuxCase{"a missing one, given up", "Katalog T kat brak", "\\ENTE \\ENTE",
                              "Wybierz bazę"}),
    [](const ::testing::TestParamInfo<AuxCase>& i) { return std::to_string(i.index); });

// ------------------------------------------------- entering and locks

// The number the next new document of the fixture gets: each document is
// one block, numbered after the last.
int32_t nextNumber(const std::vector<int32_t>& built) { return built.back() + 1; }

// A document of the auxiliary database copied into a new one (Ctrl+F6,
// its number, P): the question whether to copy it with its number stands
// in the frame on row 13, its keys and Enter's answer below it on row 14.
// T links the copy to its source (the number negated), N copies it alone,
// Enter gives the copy up.
TEST(QelEntering, TheCopyWithNumberQuestionSaysEnterGivesUp) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  EXPECT_EQ(inDir(box, [] { return qelfix::build("inna", kFixture); }), "");
  const int32_t source = qelfix::built().front();
  box.write("bazospis", "SYS\nKatalog T kat inna\n");
  const std::string toQuestion = "\\ENTE \\F2 \\FC6 " + qeltest::typed(std::to_string(source)) + "\\ENTE P";
  const RunResult asked = box.run("QEL", {"bazospis"}, toQuestion);
  EXPECT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(13).find("czy kopiować z numerem dokumentu"), 18u) << asked.screen_text();
  EXPECT_EQ(asked.row(14).find("(T lub N, Enter = rezygnacja)"), 18u) << asked.screen_text();

  const RunResult givenUp = box.run("QEL", {"bazospis"}, toQuestion + " \\ENTE");
  EXPECT_FALSE(givenUp.screen_contains("KOPIOWANIE DOKUMENTU Z INNEGO")) << givenUp.screen_text();
  EXPECT_FALSE(givenUp.screen_contains("Przedwiośnie")) << givenUp.screen_text();

  // The copy saved: its link to the source with T, none with N.
  const int32_t n = nextNumber(built);
  for (const auto& [answer, superior] : {std::pair<const char*, int32_t>{"T", -source}, {"N", 0}}) {
    SCOPED_TRACE(answer);
    const RunResult r = box.run("QEL", {"bazospis"}, toQuestion + " " + answer + " \\F8 \\F0 \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const int32_t saved = answer[0] == 'T' ? n : n + 1;
    const int32_t link = inDir(box, [&] {
      int32_t l = 1;
      if (qelfix::open("kat", 'r') != 0) return l;
      if (CZYTbaz(0, saved) == 0) l = OPIdok1.h.superior;
      qelfix::close();
      return l;
    });
    EXPECT_EQ(link, superior);
  }
}

// The copy dialog's other questions: whether the copy is added to the
// edited text or replaces it (asked when the document has text) and which
// database it comes from.  Each says its keys and that Enter gives the copy
// up on row 14 inside the frame, with nothing left there of the keys of the
// question before, and Enter gives the copy up.
TEST(QelEntering, TheCopyDialogsQuestionsSayEnterGivesUp) {
  Sandbox box;
  makeCatalogue(box);
  EXPECT_EQ(inDir(box, [] { return qelfix::build("inna", kFixture); }), "");
  const int32_t source = qelfix::built().front();
  box.write("bazospis", "SYS\nKatalog T kat inna\n");
  const std::string number = " \\FC6 " + qeltest::typed(std::to_string(source)) + "\\ENTE";
  const std::string withText = "\\ENTE \\F2 C h ł o p i" + number;
  struct Case {
    const char* name;
    std::string keys;
    int row;
    const char* question;
    const char* said;
  };
  const Case cases[] = {
      {"added or replacing", withText, 11, "Dopisać dokument czy Zastąpić", "(D lub Z, Enter = rezygnacja)"},
      {"which database", "\\ENTE \\F2" + number, 12, "z bazy Aktywnej czy Pomocniczej", "(Enter = rezygnacja)"},
      {"which database after it", withText + " Z", 12, "z bazy Aktywnej czy Pomocniczej", "(Enter = rezygnacja)"},
      {"with its number after both", withText + " Z P", 13, "czy kopiować z numerem dokumentu",
       "(T lub N, Enter = rezygnacja)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult asked = box.run("QEL", {"bazospis"}, c.keys);
    EXPECT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
    EXPECT_EQ(asked.row(c.row).find(c.question), 18u) << asked.screen_text();
    // Within the frame (the row is given without its trailing blanks).
    std::string keys = (asked.row(14) + std::string(80, ' ')).substr(18, 47);
    keys.erase(keys.find_last_not_of(' ') + 1);
    EXPECT_EQ(keys, c.said) << asked.screen_text();

    const RunResult givenUp = box.run("QEL", {"bazospis"}, c.keys + " \\ENTE");
    EXPECT_FALSE(givenUp.screen_contains("KOPIOWANIE DOKUMENTU Z INNEGO")) << givenUp.screen_text();
    EXPECT_FALSE(givenUp.screen_contains("Przedwiośnie")) << givenUp.screen_text();
  }
}

void plantLock(const Sandbox& box, int32_t n, long pid) {
  box.write("TMP/kat." + std::to_string(n), hostName() + " " + std::to_string(pid) + "\n");
}

TEST(QelEntering, SaveThenModifyThePreviousWithAltF10) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  // Save "Chłopi", then Alt+F10 in the next empty document modifies it:
  // "Chłopi" gains " tom" and is saved again.
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END \\SPAC t o m \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto log = changeLog(box, "kat.log");
  const std::vector<std::string> want = {std::to_string(n) + " W", std::to_string(n) + " M"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  expectIndexesWhole(box, "kat");
}

TEST(QelLocks, LiveDocumentLockRefusesTheModification) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  plantLock(box, n, static_cast<long>(getpid()));
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10>");
  EXPECT_TRUE(r.screen_contains("Dokument niedostępny, być może modyfikowany przez kogoś innego")) << r.screen_text();
  // The lock is still the other owner's.
  EXPECT_TRUE(box.exists("TMP/kat." + std::to_string(n)));
}

TEST(QelLocks, LockOfADeadProcessIsTakenOver) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  plantLock(box, n, deadPid());
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END \\SPAC t o m \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {std::to_string(n) + " W", std::to_string(n) + " M"};
  EXPECT_EQ(changeLog(box, "kat.log"), want);
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
}

// A modification whose packed form is empty writes nothing and keeps the
// stored version with all its keys (the keys of the changed indexes were
// removed before the packing).
TEST(QelEntering, EmptiedModificationKeepsTheStoredVersionAndItsKeys) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  // Ctrl+Y deletes the text of the current element in the editor; then F8.
  std::string keys = "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END";
  for (int i = 0; i < 8; ++i) keys += " \\COF";
  keys += " \\F8 \\ESC \\F0 \\F0 \\F0";
  RunResult r = box.run("QEL", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {std::to_string(n) + " W"};
  EXPECT_EQ(changeLog(box, "kat.log"), want);
  expectIndexesWhole(box, "kat");
}

// ------------------------------------------------ the real modules linked

// The action menu, browsing, the criteria dialog, the editor of criteria
// and the ordering of occurrences are the core's real modules, not weak
// stand-ins that a static library would let win.
TEST(QelBinary, LinksTheRealCoreModules) {
  for (const char* symbol :
       {"WYPdok(int*, int*)", "WYPdok1(int*)", "SZUkol()", "SZUnr()", "USTkry()", "OPRkry()", "LISprzW3(int, int)"})
    EXPECT_TRUE(linkedStrong(symbol)) << symbol;
}

// ------------------------------------------- the demo catalogue at work

// Numbers in the demo catalogue: its documents are numbered from 5 in the
// order of katalog.txt.
constexpr int kPrzedwiosnie = 5;  // Żeromski, the first document
constexpr int kTrylogia = 14;     // the superior of the next two
constexpr int kPotop = 16;
constexpr int kFreed = 20;        // deleted when built: a free number
constexpr int kCesarz = 34;       // subjects stored out of order

// A text as keys: every character one key, blanks spelled out.
std::string text(const std::string& utf8) {
  std::string k;
  for (char c : utf8) k += c == ' ' ? std::string(" \\SPAC ") : std::string(1, c);
  return k;
}

// From the main menu: the document of that number, in its browse screen.
std::string byNumber(int n) { return " \\F5 " + std::to_string(n) + " \\ENTE"; }

// From the main menu: the standard question (one row per index: 0 autor,
// 1 tytuł, 2 hasło) with the value on one row, searched; Esc passes the
// count of the hits when it is shown.
std::string byCriteria(int row, const std::string& value) {
  std::string k = " \\F6 I";
  for (int i = 0; i < row; ++i) k += " \\STD";
  return k + " " + text(value) + " \\ENTE \\ESC";
}

// Row 20 of the criteria editor.
const char* const kCriteriaScreen = "============================    USTAW KRYTERIUM";

// From a browse by number, by criteria: back to the main menu and out.
const char* const kLeaveNumberWalk = " \\F0 \\ENTE \\F0 \\F0";
const char* const kLeaveCriteriaWalk = " \\F0 \\F0 \\F0 \\F0";

std::string num(int n) { return std::to_string(n); }

TEST(QelDemo, EnterFindModifyDeleteSearchAndLeave) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  // The new document takes the freed number; it is found by number,
  // modified and deleted from the action menu; then a search by criteria.
  const std::string keys = "\\ENTE \\F2 " + text("Zażółć") + " \\F8 \\F0" + byNumber(kFreed) + " \\F3 \\END " +
                           text(" gęślą") + " \\F8 \\F7 T \\F0 \\ENTE" + byCriteria(1, "Przedwiośnie") +
                           kLeaveCriteriaWalk;
  RunResult r = box.run("QEL", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {num(kFreed) + " W", num(kFreed) + " M", num(kFreed) + " U"};
  EXPECT_EQ(changeLog(box, "katalog.log"), want);
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  expectIndexesWhole(box, "katalog");
  // The line editor's history is saved at the end: six lists of twelve
  // 100-byte lines.
  ASSERT_TRUE(box.exists("qel.ini"));
  EXPECT_EQ(box.read("qel.ini").size(), 7200u);
}

// Screens along the way, each on a fresh catalogue.
struct DemoScreenCase {
  const char* name;
  const char* what;
  std::string keys;        // after choosing the database
  std::string header;      // row 20 begins with it
  std::vector<std::string> shown;  // texts on the screen
  std::vector<std::string> log;    // the change log afterwards
};

void PrintTo(const DemoScreenCase& c, std::ostream* os) { *os << c.what; }

class DemoScreens : public ::testing::TestWithParam<DemoScreenCase> {};

TEST_P(DemoScreens, ShowTheDocumentReached) {
  const DemoScreenCase& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE" + c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << c.what;
  EXPECT_EQ(r.row(20).rfind(c.header, 0), 0u) << c.what << "\n" << r.screen_text();
  for (const std::string& t : c.shown) EXPECT_TRUE(r.screen_contains(t)) << c.what << ": " << t << "\n" << r.screen_text();
  EXPECT_EQ(changeLog(box, "katalog.log"), c.log) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoScreens,
    ::testing::Values(
        DemoScreenCase{"EnteredThenFoundByNumber", "entered, then found by number",
                       " \\F2 " + text("Zażółć") + " \\F8 \\F0" + byNumber(kFreed),
                       "dokument     20", {"Zażółć"}, {"20 W"}},
        DemoScreenCase{"ByTheAuthor", "by the author, Polish letters typed", byCriteria(0, "Żeromski Stefan"),
                       "dokument      5", {"aŻeromski, Stefan", "aPrzedwiośnie"}, {}},
        DemoScreenCase{"ByASubject", "by a subject", byCriteria(2, "Reportaż polski"), "dokument     34",
                       {"aKapuściński, Ryszard"}, {}},
        DemoScreenCase{"ModifiedFromTheActionMenu", "modified from the action menu", byCriteria(1, "Przedwiośnie") + " \\F3 \\END " +
                           text(" gęślą") + " \\F8",
                       "dokument      5", {"WYSZUKIWANIE", "dm gęślą"}, {"5 M"}},
        // Cesarz was stored with its subjects out of order: saved, they are
        // in order.
        DemoScreenCase{"SubjectsKeptInOrder", "a modification puts the subjects in order",
                       byNumber(kCesarz) + " \\F3 \\END " + text(" x") + " \\F8", "dokument     34",
                       {"650   aEtiopia aReportaż polski"}, {"34 M"}},
        DemoScreenCase{"DeletedFromTheActionMenu", "deleted from the action menu: the next one follows",
                       byNumber(kPrzedwiosnie) + " \\F7 T", "dokument      6", {"aLudzie bezdomni"}, {"5 U"}},
        // The superior is rewritten with its count after the deletion: U,
        // then M.
        DemoScreenCase{"DeletedSubordinate", "a deleted subordinate leaves its superior one fewer",
                       byNumber(kPotop) + " \\F7 T \\F0 " + num(kTrylogia) + " \\ENTE", "dokument     14",
                       {"l. podrz.      1"}, {"16 U", "14 M"}},
        DemoScreenCase{"SuperiorNotDeleted", "a superior with subordinates is not deleted", byNumber(kTrylogia) + " \\F7 T",
                       "dokument     14", {"Dokument zawiera dokumenty podrzędne", "l. podrz.      2"}, {}},
        // F10 from a hit goes back to the whole form of the question: the
        // author's value kept, Down reaches the title row, whose value is
        // typed as on a fresh form; both rows are searched (AND).
        DemoScreenCase{"FormAfterASearchKeepsEveryRow", "back from a hit, the form has every row",
                       byCriteria(0, "Żeromski Stefan") + " \\F0 \\STD " + text("Przedwiośnie"), kCriteriaScreen,
                       {"autor                       =  ŻEROMSKI STEFAN░", "tytuł                       =  Przedwiośnie░",
                        "hasło                       ░░ ░"},
                       {}},
        DemoScreenCase{"FormAfterASearchSearchesBothRows", "the author kept and a title added find that book",
                       byCriteria(0, "Żeromski Stefan") + " \\F0 \\STD " + text("Przedwiośnie") + " \\ENTE",
                       "dokument      5", {"aŻeromski, Stefan", "aPrzedwiośnie"}, {}},
        DemoScreenCase{"FormAfterASearchKeepsTheAuthor", "the author kept and another's title find nothing",
                       byCriteria(0, "Żeromski Stefan") + " \\F0 \\STD " + text("Lalka") + " \\ENTE", "",
                       {"Nie ma takich dokumentów"}, {}},
        // An invalid combination ('>' on two indexes, message 0445): the
        // editor goes on with the form as it was, every row.
        DemoScreenCase{"FormAfterAnInvalidCombination", "after message 0445 the form has every row",
                       " \\F6 I > A \\STD > B \\ENTE \\ESC", kCriteriaScreen,
                       {"autor                       >░ A░", "tytuł                       >░ B░",
                        "hasło                       ░░ ░"},
                       {}},
        // Home, Home and a blank clear the author row; typed again, with a
        // title below, it finds that author's book.
        DemoScreenCase{"FormAfterASearchRetyped", "the author cleared and typed again, a title below",
                       byCriteria(0, "Żeromski Stefan") + " \\F0 \\HOM \\SPAC " + text("Prus Bolesław") + " \\STD " +
                           text("Lalka") + " \\ENTE",
                       "dokument", {"aPrus, Bolesław", "aLalka"}, {}},
        // The operators as the criteria's help gives them: '>' on an index
        // row walks the keys from a beginning on; '@' on a field row (added
        // with Esc and its name) takes a pattern with '*'; on an index row a
        // '*' is no character of the value, so "Żerom*" is the key "Żerom",
        // which no document has.
        DemoScreenCase{"GreaterOnAnIndexRow", "'>' and a beginning on the author row", " \\F6 I > " + text("Żerom") + " \\ENTE",
                       "dokument      5", {"aŻeromski, Stefan"}, {}},
        DemoScreenCase{"PatternOnAFieldRow", "'@' and a pattern on the row of 100 a",
                       " \\F6 I \\ESC " + text("100 a") + " \\ENTE @ " + text("*romski") + " \\ENTE 1 \\ENTE",
                       "dokument      5", {"aŻeromski, Stefan"}, {}},
        // A field row is searched by reading the documents: from the
        // number asked; Enter alone there goes back to the form.
        DemoScreenCase{"PatternAsksWhereToStart", "a field row's search asks the first document's number",
                       " \\F6 I \\ESC " + text("100 a") + " \\ENTE @ " + text("*romski") + " \\ENTE", "",
                       {"podaj początkowy nr dokumentu (\"Enter\" - rezygnować)"}, {}},
        DemoScreenCase{"PatternStartLeftEmpty", "Enter at the first number goes back to the form",
                       " \\F6 I \\ESC " + text("100 a") + " \\ENTE @ " + text("*romski") + " \\ENTE \\ENTE",
                       kCriteriaScreen, {"100           a             @  *ROMSKI░"}, {}},
        DemoScreenCase{"NoStarOnAnIndexRow", "a '*' typed on an index row is not taken",
                       " \\F6 I " + text("Żerom*") + " \\ENTE", "", {"Nie ma takich dokumentów"}, {}}),
    [](const ::testing::TestParamInfo<DemoScreenCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------- real terminals

// QEL processes on real terminals, sessions of one tmux server: keys are
// sent while the test watches each screen, so two processes can be held at
// chosen points of their work.
class Terminals {
 public:
  Terminals() : socket_("qeltest" + std::to_string(getpid()) + "_" + std::to_string(++count_)) {}
  ~Terminals() { qeltest::tmux(socket_, {"kill-server"}); }

  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Starts a session running the command in the directory.
  void start(const std::string& name, const std::string& dir, const std::string& command) {
    qeltest::tmux(socket_, {"new-session", "-d", "-s", name, "-x", "80", "-y", "25", "-c", dir,
                            "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command});
  }
  // Named keys (tmux's names: Enter, F5, End, ...).
  void keys(const std::string& name, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name};
    args.insert(args.end(), keys.begin(), keys.end());
    qeltest::tmux(socket_, args);
  }
  // Text typed as it stands.
  void type(const std::string& name, const std::string& text) {
    qeltest::tmux(socket_, {"send-keys", "-t", name, "-l", text});
  }
  bool waitFor(const std::string& name, const std::string& text) {
    return qeltest::tmux_wait_for(socket_, name, text, &screen_, 200);
  }
  // Whether the program of the session ended (its session with it).
  bool ended(const std::string& name) {
    for (int i = 0; i < 100; ++i) {
      if (qeltest::tmux(socket_, {"list-sessions", "-F", "#{session_name}"}).find(name) == std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  const std::string& screen() const { return screen_; }
  // Closes the session's terminal under its program.
  void kill(const std::string& name) { qeltest::tmux(socket_, {"kill-session", "-t", name}); }

 private:
  static inline int count_ = 0;
  std::string socket_;
  std::string screen_;
};

// `make run`'s command: the demo catalogue built and QEL started on it in
// a terminal; a search by criteria with Polish letters typed.
TEST(QelTerminal, MakeRunFindsADemoDocumentByCriteria) {
  if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  Terminals t;
  t.start("qel", box.dir(),
          "sh " + qeltest::source_path("programs/qel/demo/run.sh") + " " + qeltest::program_path("") + " " +
              box.path("demo"));
  ASSERT_TRUE(t.waitFor("qel", "Katalog demonstracyjny QEL")) << t.screen();
  t.keys("qel", {"Enter"});
  ASSERT_TRUE(t.waitFor("qel", "SZUKANIE wg kryterium")) << t.screen();
  t.keys("qel", {"F6"});
  ASSERT_TRUE(t.waitFor("qel", "standardowe")) << t.screen();
  t.type("qel", "I");
  ASSERT_TRUE(t.waitFor("qel", "USTAW KRYTERIUM")) << t.screen();
  t.type("qel", "Żeromski Stefan");
  ASSERT_TRUE(t.waitFor("qel", "Żeromski Stefan")) << t.screen();
  t.keys("qel", {"Enter"});
  ASSERT_TRUE(t.waitFor("qel", "WYSZUKIWANIE")) << t.screen();
  EXPECT_NE(t.screen().find("dokument      5"), std::string::npos) << t.screen();
  EXPECT_NE(t.screen().find("aPrzedwiośnie cStefan Żeromski"), std::string::npos) << t.screen();
  t.keys("qel", {"F10"});
  t.keys("qel", {"F10"});
  t.keys("qel", {"F10"});
  t.keys("qel", {"F10"});
  EXPECT_TRUE(t.ended("qel")) << t.screen();
  EXPECT_TRUE(filesIn(box.path("demo/TMP")).empty());
}

// Ctrl+Space on a terminal sends the byte 0: a blank, never the prefix of
// an extended key, so Ctrl+Space and "D" in the database list do not end
// QEL as F10 would; the list stays and Enter opens the catalogue.
TEST(QelTerminal, CtrlSpaceThenALetterDoesNotEndQel) {
  if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  makeCatalogue(box);
  Terminals t;
  t.start("q", box.dir(), qeltest::program_path("QEL") + " bazospis");
  ASSERT_TRUE(t.waitFor("q", "Katalog")) << t.screen();
  t.keys("q", {"C-Space", "D", "Enter"});
  ASSERT_TRUE(t.waitFor("q", "SZUKANIE wg numeru")) << t.screen();
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  EXPECT_TRUE(t.ended("q")) << t.screen();
}

// The fixture catalogue for two programs at once: access C (search with
// modification), so that each opens the files for writing only around a
// write; W, M and U allow entering, modifying and deleting and turn the
// lock files on.
std::vector<int32_t> makeSharedCatalogue(const Sandbox& box) {
  const auto built = makeCatalogue(box);
  box.write("bazospis", "SYS\nKatalog CWMU kat\n");
  return built;
}

// A session on the shared catalogue, from the database list to the editor
// of a modification of document n (Shift+F2 lets the shown document be
// changed).
void openModification(Terminals& t, const std::string& name, int32_t n) {
  ASSERT_TRUE(t.waitFor(name, "Katalog")) << t.screen();
  t.keys(name, {"Enter"});
  ASSERT_TRUE(t.waitFor(name, "SZUKANIE wg numeru")) << t.screen();
  t.keys(name, {"F5"});
  ASSERT_TRUE(t.waitFor(name, "ostatni dokument")) << t.screen();
  t.type(name, num(n));
  t.keys(name, {"Enter"});
  ASSERT_TRUE(t.waitFor(name, "WYSZUKIWANIE")) << t.screen();
  t.keys(name, {"S-F2"});
  ASSERT_TRUE(t.waitFor(name, "F3 MOD")) << t.screen();
  t.keys(name, {"F3"});
}

// Types the text at the end of the first line of the edited document and
// saves it: back in the browse screen.
void appendAndSave(Terminals& t, const std::string& name, const std::string& text) {
  t.keys(name, {"End"});
  t.type(name, text);
  ASSERT_TRUE(t.waitFor(name, text)) << t.screen();
  t.keys(name, {"F8"});
  ASSERT_TRUE(t.waitFor(name, "WYSZUKIWANIE")) << t.screen();
}

void leaveNumberWalk(Terminals& t, const std::string& name) {
  t.keys(name, {"F10"});
  t.keys(name, {"Enter"});
  t.keys(name, {"F10"});
  t.keys(name, {"F10"});
  EXPECT_TRUE(t.ended(name)) << t.screen();
}

// The first line of document n as QEL shows it (the last run on the box).
std::string firstLineOf(const Sandbox& box, int32_t n) {
  RunResult r = box.run("QEL", {"bazospis"}, "\\ENTE" + byNumber(n));
  return r.row(0);
}

// Two QEL sessions, a and b, on the shared fixture catalogue.
class QelShared : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
    built_ = makeSharedCatalogue(box_);
    const std::string qel = qeltest::program_path("QEL") + " bazospis";
    t_.start("a", box_.dir(), qel);
    t_.start("b", box_.dir(), qel);
  }
  // After both have left: the change log, no lock file left, the indexes
  // whole, and document n's first line with what a typed.
  void expectEnd(const std::vector<std::string>& log, int32_t n, const std::string& line) {
    EXPECT_EQ(changeLog(box_, "kat.log"), log);
    EXPECT_TRUE(filesIn(box_.path("TMP")).empty());
    expectIndexesWhole(box_, "kat");
    EXPECT_EQ(firstLineOf(box_, n), line);
  }

  Sandbox box_;
  Terminals t_;
  std::vector<int32_t> built_;
};

TEST_F(QelShared, TwoProcessesModifyDifferentDocuments) {
  // A edits Przedwiośnie and holds it while B edits and saves Lalka.
  openModification(t_, "a", built_[0]);
  ASSERT_TRUE(t_.waitFor("a", "MODYFIKACJA")) << t_.screen();
  openModification(t_, "b", built_[1]);
  ASSERT_TRUE(t_.waitFor("b", "MODYFIKACJA")) << t_.screen();
  appendAndSave(t_, "b", " Bbb");
  appendAndSave(t_, "a", " Aaa");
  leaveNumberWalk(t_, "a");
  leaveNumberWalk(t_, "b");
  expectEnd({num(built_[1]) + " M", num(built_[0]) + " M"}, built_[0], "245   aPrzedwiośnie Aaa");
}

TEST_F(QelShared, TheSameDocumentIsRefusedToTheSecondAndNothingIsLost) {
  openModification(t_, "a", built_[0]);
  ASSERT_TRUE(t_.waitFor("a", "MODYFIKACJA")) << t_.screen();
  openModification(t_, "b", built_[0]);
  EXPECT_TRUE(t_.waitFor("b", "Dokument niedostępny, być może modyfikowany przez kogoś innego")) << t_.screen();
  t_.keys("b", {"Escape"});
  ASSERT_TRUE(t_.waitFor("b", "WYSZUKIWANIE")) << t_.screen();
  leaveNumberWalk(t_, "b");
  appendAndSave(t_, "a", " Aaa");
  leaveNumberWalk(t_, "a");
  expectEnd({num(built_[0]) + " M"}, built_[0], "245   aPrzedwiośnie Aaa");
}

// The terminal closed under QEL (its session killed: the program gets
// SIGHUP) while a modification is being typed: the program ends on its own,
// its document and database locks go, the catalogue is closed, the earlier
// save is kept and the text being typed is not saved.
TEST(QelTerminal, AClosedTerminalLeavesTheCatalogueClosed) {
  if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  const auto built = makeSharedCatalogue(box);
  Terminals t;
  t.start("a", box.dir(), qeltest::program_path("QEL") + " bazospis");
  openModification(t, "a", built[0]);
  ASSERT_TRUE(t.waitFor("a", "MODYFIKACJA")) << t.screen();
  appendAndSave(t, "a", " Aaa");
  t.keys("a", {"S-F2"});
  ASSERT_TRUE(t.waitFor("a", "F3 MOD")) << t.screen();
  t.keys("a", {"F3"});
  ASSERT_TRUE(t.waitFor("a", "MODYFIKACJA")) << t.screen();
  t.keys("a", {"End"});
  t.type("a", " Bbb");
  ASSERT_TRUE(t.waitFor("a", " Bbb")) << t.screen();
  ASSERT_FALSE(filesIn(box.path("TMP")).empty());  // the document's lock
  t.kill("a");
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = filesIn(box.path("TMP")).empty();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(gone) << "lock files left";
  // The program has closed its files by the time its locks are gone; give
  // its exit a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    std::string name;
    for (const std::string& g : box.files())
      if (strcasecmp(g.c_str(), f) == 0) name = g;
    ASSERT_FALSE(name.empty()) << f;
    EXPECT_EQ(box.read(name).at(28), 'Z') << f;
  }
  EXPECT_EQ(changeLog(box, "kat.log"), std::vector<std::string>{num(built[0]) + " M"});
  expectIndexesWhole(box, "kat");
  EXPECT_EQ(firstLineOf(box, built[0]), "245   aPrzedwiośnie Aaa");
}

// The terminal closed under QEL waiting at its main menu (showing the
// clock) when its hang-up never reaches it: here a wrapper ignores it, and
// so does QEL, which inherits that.  QEL finds the terminal gone at its
// next poll (the read fails) and ends as the hang-up would have ended it:
// exit code 129, the catalogue closed, its locks gone, the save before
// kept.
TEST(QelTerminal, ALostTerminalEndsQelAsAHangUpWould) {
  if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  const auto built = makeSharedCatalogue(box);
  // The wrapper waits for QEL and writes its exit code; QEL's process
  // number is kept, so that a QEL left running is ended by the test.
  box.write("wrapper.sh",
            "trap '' HUP\n"
            "sh -c 'echo $$ > qel.pid; exec \"$0\" bazospis' " + qeltest::program_path("QEL") + "\n"
            "echo $? > rc\n");
  Terminals t;
  t.start("a", box.dir(), "sh wrapper.sh");
  openModification(t, "a", built[0]);
  ASSERT_TRUE(t.waitFor("a", "MODYFIKACJA")) << t.screen();
  appendAndSave(t, "a", " Aaa");
  t.keys("a", {"F10"});
  t.keys("a", {"Enter"});
  ASSERT_TRUE(t.waitFor("a", "SZUKANIE wg numeru")) << t.screen();
  t.kill("a");
  std::string rc;
  for (int i = 0; i < 200 && rc.empty(); ++i) {
    if (box.exists("rc")) rc = box.read("rc");
    if (rc.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (rc.empty() && box.exists("qel.pid")) ::kill(std::stoi(box.read("qel.pid")), SIGKILL);
  ASSERT_EQ(rc, "129\n") << "QEL was still running";
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    std::string name;
    for (const std::string& g : box.files())
      if (strcasecmp(g.c_str(), f) == 0) name = g;
    ASSERT_FALSE(name.empty()) << f;
    EXPECT_EQ(box.read(name).at(28), 'Z') << f;
  }
  EXPECT_EQ(changeLog(box, "kat.log"), std::vector<std::string>{num(built[0]) + " M"});
  expectIndexesWhole(box, "kat");
  EXPECT_EQ(firstLineOf(box, built[0]), "245   aPrzedwiośnie Aaa");
}

}  // namespace

}  // namespace qel_e2e_test
