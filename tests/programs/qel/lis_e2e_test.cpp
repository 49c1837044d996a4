// QEL's list menu end to end: marking a range and turning it into numbers,
// saving the list, the hand-off files for the print-out program, printing
// through the print script, a blocked print, a batch operation over the
// list, and marking documents by values read from a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "platform/console.h"
#include "support/harness.h"

namespace lis_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// Five documents (the third one deleted when built, so its number is
// free) with titles and ISBNs indexed; the change log is on.
const char* const kCatalogue =
    "settings 2000\n"
    "index TW tytul 30 flags 0A\n"
    "index IS isbn 20 flags 00\n"
    "field 245\n"
    "sub a index TW\n"
    "field 020\n"
    "sub a index IS\n"
    "doc\n"
    "245 $a Lalka\n"
    "020 $a 83-01-00001-1\n"
    "doc\n"
    "245 $a Potop\n"
    "020 $a 83-01-00002-2\n"
    "doc deleted\n"
    "245 $a Skreslony\n"
    "doc\n"
    "245 $a Quo vadis\n"
    "020 $a 83-01-00004-4\n"
    "doc\n"
    "245 $a Ogniem i mieczem\n"
    "020 $a 83-01-00004-4\n";

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// Each test works in its own sandbox, which is also the test process's
// current directory while it runs (the fixture builder and the index
// audit work on relative names).
class ListMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    char old[4096];
    if (getcwd(old, sizeof old)) old_ = old;
    ASSERT_EQ(chdir(box_.dir().c_str()), 0);
  }
  void TearDown() override {
    if (!old_.empty()) (void)!chdir(old_.c_str());
  }

  // The catalogue "kat" under a list whose first line is `head`, with an
  // entry option block `options` and the auxiliary databases `aux`; the
  // numbers of its documents.
  std::vector<int32_t> catalogue(const std::string& head = "SYS", const std::string& options = "",
                                 const std::string& aux = "") {
    box_.write("bazospis", head + "\nKatalog TWMU " + options + (options.empty() ? "" : " ") + "kat" +
                               (aux.empty() ? "" : " " + aux) + "\n");
    box_.write("qelv.hlp", kHelp);
    box_.mkdir("TMP");
    EXPECT_EQ(qelfix::build("kat", kCatalogue), "");
    return qelfix::built();
  }

  // Keys rebuilt from the documents equal the index file.
  void expectIndexesWhole() {
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    const std::vector<qelfix::Key> stored = qelfix::dumpIndexes();
    qelfix::close();
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored, qelfix::rebuiltKeys("kat", "audit"));
  }

  RunResult run(const std::string& keys, const RunOptions& options = {}) {
    return box_.run("QEL", {"bazospis"}, keys, options);
  }

  Sandbox box_;
  std::string old_;
};

// The exit code of a run that ends because its keys are used up.
constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// From the database list into the list menu.
const char* const kToList = "\\ENTE \\F8";
// From the list menu out of the program (main menu, database list).
const char* const kLeave = " \\F0 \\F0 \\F0";

// The list file of numbers as the list writer lays it out.
std::string listFile(const std::vector<int32_t>& numbers) {
  std::string s = "kat\r\n";
  for (size_t i = 0; i < numbers.size(); ++i) s += (i ? ", " : "") + std::to_string(numbers[i]);
  return s + (numbers.empty() ? "" : "\r\n");
}

std::string n(int32_t v) { return std::to_string(v); }

// From the list menu: F4 marks the range from..to (typed), and with "\\F4"
// after it the range is turned into numbers.
std::string range(int32_t from, int32_t to) { return " \\F4 " + n(from) + " \\ENTE " + n(to) + " \\ENTE"; }
std::string numbers(int32_t from, int32_t to) { return range(from, to) + " \\F4"; }

// F4 with an empty list marks a range (the whole catalogue here); F4 again
// turns it into the numbers of the readable documents; F5 saves them.
TEST_F(ListMenu, RangeTurnedIntoNumbersIsSaved) {
  const auto d = catalogue();
  const std::string keys = std::string(kToList) + numbers(d[0], d[4]) + " \\F5 l i s t a \\ENTE" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box_.exists("lista.zaz")) << r.screen_text();
  EXPECT_EQ(box_.read("lista.zaz"), listFile({d[0], d[1], d[3], d[4]}));
}

// Saving into a file that exists is refused and the name is asked again.
TEST_F(ListMenu, SavingIntoAnExistingFileAsksAgain) {
  const auto d = catalogue();
  box_.write("stara.zaz", "stara");
  const std::string keys =
      std::string(kToList) + numbers(d[0], d[1]) + " \\F5 s t a r a \\ENTE \\ESC n o w a \\ENTE" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("stara.zaz"), "stara");
  EXPECT_EQ(box_.read("nowa.zaz"), listFile({d[0], d[1]}));
}

// A range that ends before it starts is refused with message 0450.
TEST_F(ListMenu, BackwardRangeIsRefused) {
  const auto d = catalogue();
  RunResult r = run(std::string(kToList) + range(d[4], d[0]));
  EXPECT_TRUE(r.screen_contains("Niepoprawnie zaznaczone dokumenty")) << r.screen_text();
}

// Leaving the database with the header letter J2 hands the list over: the
// list as ".\tmp.zaz" and ".\qeld.par" naming it, byte for byte.
TEST_F(ListMenu, HandOffWhenTheDatabaseIsLeft) {
  const auto d = catalogue("SYS J2");
  const std::string keys = std::string(kToList) + numbers(d[0], d[1]) + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("tmp.zaz"), listFile({d[0], d[1]}));
  EXPECT_EQ(box_.read("qeld.par"), "kat##.\\tmp.zaz#");
}

// J2 with an empty list still hands over; J1 with an unchanged list writes
// the parameter file alone, without a list.
TEST_F(ListMenu, HandOffOfAnEmptyList) {
  catalogue("SYS J2");
  RunResult r = run(std::string("\\ENTE") + " \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("tmp.zaz"), "kat\r\n");
  EXPECT_EQ(box_.read("qeld.par"), "kat##.\\tmp.zaz#");
}

TEST_F(ListMenu, HandOffWithoutAList) {
  catalogue("SYS J1");
  RunResult r = run(std::string("\\ENTE") + " \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(box_.exists("tmp.zaz"));
  EXPECT_EQ(box_.read("qeld.par"), "kat##");
}

// F9 prints through the print script of the print method: it runs once,
// after both hand-off files are written (it records what it finds).
TEST_F(ListMenu, PrintRunsTheScriptAfterTheHandOff) {
  const auto d = catalogue("SYS", "{DW=druk}");
  box_.write("druk.bat", "echo run >> wywolania\ncat qeld.par >> wywolania\necho >> wywolania\ncat tmp.zaz >> wywolania\n");
  const std::string keys =
      std::string(kToList) + numbers(d[3], d[4]) + " \\F9 \\ENTE \\ESC" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box_.exists("wywolania")) << r.screen_text();
  const std::string calls = box_.read("wywolania");
  EXPECT_EQ(calls.find("run"), 0u) << calls;
  EXPECT_EQ(calls.find("run", 1), std::string::npos) << calls;
  EXPECT_NE(calls.find(box_.read("qeld.par")), std::string::npos) << calls;
  EXPECT_NE(calls.find(box_.read("tmp.zaz")), std::string::npos) << calls;
  EXPECT_EQ(box_.read("qeld.par").substr(0, 18), "kat#2#.\\tmp.zaz###");
}

// A range is handed over up to and including its last number.
TEST_F(ListMenu, PrintOfARangeHandsOverItsLastDocument) {
  const auto d = catalogue("SYS", "{DW=druk}");
  box_.write("druk.bat", "true\n");
  RunResult r = run(std::string(kToList) + range(d[3], d[4]) + " \\F9 \\ENTE \\ESC" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("tmp.zaz"), "kat\r\n" + n(d[3]) + ", " + n(d[4]) + ", \r\n");
}

// Without a print script for the print method, printing is blocked: the
// message, no hand-off, and a print into a file asks for no file and
// creates none.
struct BlockedCase {
  std::string name;
  std::string keys;  // from the list menu with a range turned into numbers
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.name; }

class BlockedPrint : public ListMenu, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedPrint, OpensNothing) {
  const auto d = catalogue("SYS", "{DW=}");
  RunResult r = run(std::string(kToList) + numbers(d[0], d[1]) + GetParam().keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Drukowanie zablokowane")) << r.screen_text();
  EXPECT_FALSE(box_.exists("qeld.par"));
  EXPECT_FALSE(box_.exists("tmp.zaz"));
  EXPECT_FALSE(box_.exists("wydruk"));
  EXPECT_FALSE(box_.exists("wydruk.zaz"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlockedPrint,
                         ::testing::Values(BlockedCase{"Print", " \\F9"},
                                           BlockedCase{"IntoAFile", " \\FS9 w y d r u k \\ENTE"},
                                           BlockedCase{"Marc", " \\FC9"}),
                         [](const auto& info) { return info.param.name; });

// A hand-off file the disk does not take (its first write fails with
// ENOSPC, as on a full disk): the print through the script (F9) and the
// hand-off when the database is left (J2).  Said with its message, the
// script not run, no hand-off file left half written for the print-out
// program, and QEL, ended with F10, does not end with 0.
struct HandOffCase {
  std::string name;
  std::string head;     // the list's first line
  std::string options;  // the entry's option block
  std::string file;     // the file whose first write fails
  std::string toMessage;  // from the list menu with two numbers listed
  std::string leave;    // after Esc, out of the program
  std::string message;
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class HandOffNotWritten : public ListMenu, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOffNotWritten, IsSaidNotRunAndNotLeft) {
  const HandOffCase& c = GetParam();
  const auto d = catalogue(c.head, c.options);
  box_.write("druk.bat", "echo run >> wywolania\n");
  RunOptions o;
  o.write_fault = c.file + ":" + std::to_string(ENOSPC) + ":1";
  const std::string keys = std::string(kToList) + numbers(d[3], d[4]) + c.toMessage;
  RunResult r = run(keys, o);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(24).rfind(c.message, 0), 0u) << r.screen_text();
  r = run(keys + " \\ESC" + c.leave, o);
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_FALSE(box_.exists("wywolania"));
  EXPECT_FALSE(box_.exists(c.file)) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    OnAFullDisk, HandOffNotWritten,
    ::testing::Values(HandOffCase{"PrintParameters", "SYS", "{DW=druk}", "qeld.par", " \\F9 \\ENTE", kLeave,
                                  "Nie można założyć \"qeld.par\""},
                      HandOffCase{"PrintList", "SYS", "{DW=druk}", "tmp.zaz", " \\F9 \\ENTE", kLeave,
                                  "Błąd przy pisaniu listy"},
                      HandOffCase{"ParametersOnLeaving", "SYS J2", "", "qeld.par", " \\F0 \\F0", " \\F0",
                                  "Nie można założyć \"qeld.par\""},
                      HandOffCase{"ListOnLeaving", "SYS J2", "", "tmp.zaz", " \\F0 \\F0", " \\F0",
                                  "Błąd przy pisaniu listy"}),
    [](const auto& info) { return info.param.name; });

// A group operation ends saying how many documents it changed: the list
// menu it returns to shows the count of the documents deleted.
TEST_F(ListMenu, AGroupDeletionEndsWithItsCount) {
  const auto d = catalogue();
  RunResult r = run(std::string(kToList) + numbers(d[0], d[1]) + " u s T A K");
  EXPECT_EQ(r.row(24), "Skreślono dokumentów: 2") << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Działania na liście")) << r.screen_text();
}

// A group modification leaves the list and its special actions, whose
// last line takes the message row: the count stands alone on the blank
// row under the notice and every menu line stays whole.
TEST_F(ListMenu, AGroupModificationsCountLeavesTheMenuWhole) {
  const auto d = catalogue();
  // 245 $a: "a" replaced by "O", confirmed in "Lalka" ("Potop" holds none).
  const std::string keys = std::string(kToList) + numbers(d[0], d[1]) +
                           " m o T 245 \\ENTE a \\ENTE \\ENTE T K P a \\ENTE O \\ENTE T";
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.row(2), "Zmieniono dokumentów: 1") << r.screen_text();
  EXPECT_EQ(r.row(1), "Uwaga:  lista zawiera numery dokumentów, a nie same dokumenty");
  EXPECT_EQ(r.row(3), "        F1:  help");
  EXPECT_EQ(r.row(23), "        nu, nx, nr: numeruj (patrz help dla działań specjalnych)");
  EXPECT_EQ(r.row(24), "        na: różne (ustal nadrzędny, ...)") << r.screen_text();
  const std::string screen = r.screen_text();
  EXPECT_EQ(screen.find("Zmieniono"), screen.rfind("Zmieniono")) << "the count said once";
}

// A group operation over a marked range asks about as many documents as
// the range holds (the numbers in it that start a document: the third
// document of the catalogue is deleted, and a range may run past the
// last), never " ???"; TAK deletes that many.
struct RangeCase {
  const char* name;
  int from, to;   // indexes of the catalogue's documents
  int32_t past;   // added to the range's end
  const char* count;  // the box's row 9 from column 30
  const char* done;   // the count the run ends with
};

class RangeDeletion : public ListMenu, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeDeletion, AsksAboutTheRangesCount) {
  const RangeCase& c = GetParam();
  const auto d = catalogue();
  const std::string marked = std::string(kToList) + range(d[c.from], d[c.to] + c.past) + " u s";
  RunResult asked = run(marked);
  EXPECT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
  EXPECT_TRUE(asked.screen_contains("SKREŚLIĆ")) << asked.screen_text();
  const std::string row9 = asked.row(9);
  EXPECT_EQ(row9.compare(30, std::string(c.count).size(), c.count), 0) << asked.screen_text();
  EXPECT_EQ(row9.find("???"), std::string::npos) << asked.screen_text();
  RunResult done = run(marked + " T A K");
  EXPECT_EQ(done.row(24), c.done) << done.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeDeletion,
    ::testing::Values(RangeCase{"Whole", 0, 4, 0, "    4 DOKUMENTÓW", "Skreślono dokumentów: 4"},
                      RangeCase{"OverTheDeletedOne", 1, 3, 0, "    2 DOKUMENTÓW", "Skreślono dokumentów: 2"},
                      RangeCase{"PastTheLast", 3, 4, 500, "    2 DOKUMENTÓW", "Skreślono dokumentów: 2"},
                      RangeCase{"TheDeletedOneAlone", 2, 2, 0, "    0 DOKUMENTÓW", "Skreślono dokumentów: 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The special action "us" deletes the listed documents; the others stay,
// and the index file agrees with the documents afterwards.
TEST_F(ListMenu, DeletingTheListedDocumentsKeepsTheIndexesWhole) {
  const auto d = catalogue();
  const std::string keys =
      std::string(kToList) + numbers(d[0], d[1]) + " u s T A K" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  std::vector<int32_t> titles;
  for (const qelfix::Key& k : qelfix::dumpIndexes())
    if (std::get<0>(k) == "TW") titles.push_back(std::get<2>(k));
  qelfix::close();
  std::sort(titles.begin(), titles.end());
  titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
  EXPECT_EQ(titles, (std::vector<int32_t>{d[3], d[4]}));
  expectIndexesWhole();
}

// Shift+F9 prints the listed documents into a new file, which is closed
// when the print ends.
TEST_F(ListMenu, PrintIntoAFile) {
  const auto d = catalogue();
  const std::string keys = std::string(kToList) + numbers(d[0], d[1]) +
                           " \\FS9 w y d r u k \\ENTE \\ENTE" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box_.exists("wydruk")) << r.screen_text();
  const std::string out = box_.read("wydruk");
  EXPECT_LT(out.find("Lalka"), out.find("Potop")) << out;
  EXPECT_NE(out.find("Potop"), std::string::npos) << out;
  EXPECT_EQ(out.find("Quo vadis"), std::string::npos) << out;
}

// A print into a file that the disk does not take (its first write fails
// with ENOSPC) is said once, the print stops there, and QEL ends with 5.
TEST_F(ListMenu, PrintIntoAFullDiskIsSaidOnceAndTheRunEndsWith5) {
  const auto d = catalogue();
  RunOptions o;
  o.write_fault = "wydruk:" + std::to_string(ENOSPC) + ":1";
  const std::string print = std::string(kToList) + numbers(d[0], d[1]) + " \\FS9 w y d r u k \\ENTE \\ENTE";
  // Each run prints into a new file.
  auto fresh = [&](const std::string& keys) {
    std::remove(box_.path("wydruk").c_str());
    return run(keys, o);
  };
  RunResult r = fresh(print);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(24).rfind("Błąd przy wyprowadzaniu dokumentu", 0), 0u) << r.screen_text();
  // Esc passes the message: the list menu, not the message again.
  r = fresh(print + " \\ESC");
  EXPECT_FALSE(r.screen_contains("Błąd przy wyprowadzaniu dokumentu")) << r.screen_text();
  r = fresh(print + " \\ESC" + kLeave);
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// The print parameters: a width below 30 becomes 30, a spacing above 8
// becomes 1; pages numbered, documents not.  The print hands them over.
TEST_F(ListMenu, PrintParametersAreKeptInTheirBoundsAndHandedOver) {
  const auto d = catalogue("SYS", "{DW=druk}");
  box_.write("druk.bat", "true\n");
  const std::string keys =
      std::string(kToList) + " \\FA9 W 2 5 \\ENTE 9 \\ENTE T N" + numbers(d[0], d[1]) + " \\F9 \\ENTE \\ESC" + kLeave;
  RunResult r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string par = box_.read("qeld.par");
  EXPECT_NE(par.find("1 numstr\r\n#0 numdok\r\n#30 lzn\r\n#1 lwmd\r\n#"), std::string::npos) << par;
}

// Shift+F8 shows the listed documents as one text; "x" puts a number line
// before each.  After the last page the next page starts again (0225).
TEST_F(ListMenu, OneTextDisplayWithNumberLines) {
  const auto d = catalogue();
  RunResult r = run(std::string(kToList) + numbers(d[0], d[1]) + " x");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  const std::string s = r.screen_text();
  const size_t first = s.find("Dok.: " + n(d[0])), second = s.find("Dok.: " + n(d[1]));
  ASSERT_NE(first, std::string::npos) << s;
  ASSERT_NE(second, std::string::npos) << s;
  EXPECT_LT(first, s.find("Lalka")) << s;
  EXPECT_LT(s.find("Lalka"), second) << s;
  EXPECT_LT(second, s.find("Potop")) << s;
}

TEST_F(ListMenu, OneTextDisplayStartsAgainAfterTheEnd) {
  const auto d = catalogue();
  RunResult r = run(std::string(kToList) + numbers(d[0], d[1]) + " \\FS8 \\ENTE");
  EXPECT_TRUE(r.screen_contains("Koniec listy dokumentów - ciąg dalszy od początku")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Dok.:")) << r.screen_text();
}

// ------------------------------------------------ marking by values

// A values file with blank lines between the values and no line end after
// the last one; two of its values are in the ISBN index, one twice.
const char* const kValues = "83-01-00001-1\r\n\r\n   99-99-99999-9\n83-01-00004-4";

// The keys of marking by values from the list menu: "v" (or ">" for the
// extra options), the options, the index, the values file.
std::string markByValues(const std::string& options, const std::string& file = "wartosci") {
  const bool extra = !options.empty();
  std::string typed;
  for (char c : file) typed += std::string(" ") + c;
  return std::string(extra ? " >" : " v") + options + " i s b n \\ENTE" + typed + " \\ENTE";
}

TEST_F(ListMenu, MarkingByValuesMarksTheFoundDocuments) {
  const auto d = catalogue();
  box_.write("wartosci", kValues);
  RunResult r = run(std::string(kToList) + markByValues("") + " \\ESC \\F5 z n a l e z i o n e \\ENTE" + kLeave);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("znalezione.zaz"), listFile({d[0], d[3], d[4]}));
}

// A values file longer than a values file can be (a huge plain file, of
// zeros) is read only to that limit and refused with message 1490 naming
// it; nothing is marked.
TEST_F(ListMenu, MarkingByValuesFromAHugeFileIsRefused) {
  catalogue();
  box_.write("wartosci", "");
  ASSERT_EQ(::truncate(box_.path("wartosci").c_str(), (16 << 20) + 1), 0);
  RunOptions o;
  o.timeout_seconds = 60;
  RunResult r = run(std::string(kToList) + markByValues(""), o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.row(24).rfind("Zbiór dłuższy, niż może być zbiór tego rodzaju: ", 0), 0u) << r.screen_text();
  EXPECT_NE(r.row(24).find("wartosci"), std::string::npos) << r.screen_text();
}

// The values file must be a plain file: a device (one that never ends), a
// pipe nobody writes or a folder in its place is refused at once with
// message 1491 naming it, never read nor waited for; nothing is marked.
TEST_F(ListMenu, MarkingByValuesFromNoPlainFileIsRefusedAtOnce) {
  catalogue();
  int round = 0;
  for (const char* kind : {"device", "pipe", "folder"}) {
    SCOPED_TRACE(kind);
    const std::string name = "wart" + std::to_string(round++);
    const std::string path = box_.path(name);
    if (std::string(kind) == "device") {
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    }
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    if (std::string(kind) == "folder") box_.mkdir(name);
    RunOptions o;
    o.timeout_seconds = 60;
    RunResult r = run(std::string(kToList) + markByValues("", name), o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.row(24).rfind("To nie jest zwykły zbiór (potok, urządzenie lub katalog): ", 0), 0u) << r.screen_text();
    EXPECT_NE(r.row(24).find(name), std::string::npos) << r.screen_text();
  }
}

// Answer 3: every value looked up, not found ones reported, nothing marked.
TEST_F(ListMenu, MarkingByValuesOnlyReporting) {
  catalogue();
  box_.write("wartosci", kValues);
  RunResult r = run(std::string(kToList) + markByValues(" 3"));
  EXPECT_TRUE(r.screen_contains("Brak szukanego tekstu")) << r.screen_text();
  // The value as the index codes it, on row 13.
  EXPECT_EQ(r.row(13), "99 99 99999 9") << r.screen_text();
}

struct ReportCase {
  std::string name;
  std::string order;     // the key of the report order
  std::string files;     // keys naming the report file(s)
  std::string found;     // the expected report (or file of found values)
  std::string notFound;  // the expected file of values not found ("" none)
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class MarkingReport : public ListMenu, public ::testing::WithParamInterface<ReportCase> {};

// The report's head; the time of day (the virtual clock moves a second per
// key) is shown as HH:MM:SS.
const std::string kHead =
    "\r\n\r\n2026.03.14  HH:MM:SS  \r\nznakami \"++++  \" zaznaczono pozycje znalezione w indeksie"
    "\r\nznakami \"----  \" zaznaczono pozycje nie znalezione w indeksie";

// The report with the time of its head masked, after checking its form.
std::string maskTime(std::string report) {
  if (report.size() < 24) return report;
  const std::string t = report.substr(16, 8);
  const bool form = t.size() == 8 && t[2] == ':' && t[5] == ':' && std::isdigit(t[0]) && std::isdigit(t[7]);
  if (form && report.compare(0, 4, "\r\n\r\n") == 0) report.replace(16, 8, "HH:MM:SS");
  return report;
}

TEST_P(MarkingReport, WritesTheValuesInItsOrder) {
  const ReportCase& c = GetParam();
  catalogue();
  box_.write("wartosci", kValues);
  RunOptions at;
  at.env = {{"QEL_CLOCK", "2026-03-14 10:20:30"}};
  // The keys end at the closing message, the report files closed by then.
  RunResult r = run(std::string(kToList) + markByValues(" 4 " + c.order) + c.files, at);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(maskTime(box_.read("raport")), c.found) << r.screen_text();
  if (!c.notFound.empty()) {
    EXPECT_EQ(box_.read("brak"), c.notFound);
  }
  EXPECT_TRUE(r.screen_contains("Operację wykonano")) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, MarkingReport,
    ::testing::Values(
        ReportCase{"InputOrder", "1", " r a p o r t \\ENTE T",
                   kHead + "\r\n++++  83-01-00001-1\r\n----  99-99-99999-9\r\n++++  83-01-00004-4", ""},
        ReportCase{"FoundFirst", "2", " r a p o r t \\ENTE T",
                   kHead + "\r\n++++  83-01-00001-1\r\n++++  83-01-00004-4\r\n----  99-99-99999-9", ""},
        ReportCase{"TwoFiles", "3", " r a p o r t \\ENTE T b r a k \\ENTE T", "\r\n83-01-00001-1\r\n83-01-00004-4",
                   "\r\n99-99-99999-9"}),
    [](const auto& info) { return info.param.name; });

// A new report file is made only on T: the question says what Enter gives,
// and Enter makes nothing and asks for the name again.
TEST_F(ListMenu, TheReportFileQuestionSaysEnterIsNo) {
  catalogue();
  box_.write("wartosci", kValues);
  const std::string toQuestion = std::string(kToList) + markByValues(" 4 1") + " r a p o r t \\ENTE";
  RunResult asked = run(toQuestion);
  EXPECT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(11), "Taki zbiór nie istnieje, czy zakładać (N/T, Enter = N)") << asked.screen_text();
  RunResult enter = run(toQuestion + " \\ENTE");
  EXPECT_EQ(enter.exit_code, kKeysUsedUp) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("Taki zbiór")) << enter.screen_text();
  EXPECT_FALSE(box_.exists("raport"));
  // Asked again, the name given with T makes the report.
  run(toQuestion + " \\ENTE r a p o r t \\ENTE T");
  EXPECT_TRUE(box_.exists("raport"));
}

// The printer settings (Alt+F9) begin with the way of printing: its row
// says that Enter gives the settings up, and Enter leaves them to the list
// menu untouched; W or P goes on to the values.
TEST_F(ListMenu, TheWayOfPrintingSaysEnterGivesUp) {
  catalogue();
  const std::string toQuestion = std::string(kToList) + " \\<A-F9>";
  RunResult asked = run(toQuestion);
  EXPECT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(3), "Jak drukować: za pomocą WORDA (W) czy PDF (P), Enter = rezygnacja") << asked.screen_text();
  RunResult enter = run(toQuestion + " \\ENTE");
  EXPECT_EQ(enter.exit_code, kKeysUsedUp) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("Podaj nowe")) << enter.screen_text();
  EXPECT_TRUE(enter.screen_contains("zmień parametry wydruku")) << enter.screen_text();
  RunResult word = run(toQuestion + " W");
  EXPECT_TRUE(word.screen_contains("Podaj nowe")) << word.screen_text();
}

// Ctrl+K, G, V, Y and U reach every dialog as Alt keys; at the marking
// questions they are no answer: the question waits for one of its digits
// (the answer's text is shown on row 4, the order's on row 5).
struct CtrlCase {
  std::string name;
  std::string key;
};

void PrintTo(const CtrlCase& c, std::ostream* os) { *os << c.name; }

class MarkingQuestionKeys : public ListMenu, public ::testing::WithParamInterface<CtrlCase> {};

TEST_P(MarkingQuestionKeys, AreNoMarkingAnswer) {
  const std::string k = " " + GetParam().key;
  catalogue();
  box_.write("wartosci", kValues);
  RunResult r = run(std::string(kToList) + markByValues(k + " 3"));
  EXPECT_EQ(r.row(4), "Nie zaznaczać dokumentów tylko sygnalizować na ekranie błędy") << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Brak szukanego tekstu")) << r.screen_text();
  EXPECT_EQ(r.row(13), "99 99 99999 9") << r.screen_text();
}

TEST_P(MarkingQuestionKeys, AreNoOrder) {
  const std::string k = " " + GetParam().key;
  catalogue();
  box_.write("wartosci", kValues);
  RunOptions at;
  at.env = {{"QEL_CLOCK", "2026-03-14 10:20:30"}};
  RunResult r = run(std::string(kToList) + markByValues(" 4" + k + k + " 2") + " r a p o r t \\ENTE T", at);
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(maskTime(box_.read("raport")),
            kHead + "\r\n++++  83-01-00001-1\r\n++++  83-01-00004-4\r\n----  99-99-99999-9")
      << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(CtrlKeys, MarkingQuestionKeys,
                         ::testing::Values(CtrlCase{"CtrlK", "\\<C-K>"}, CtrlCase{"CtrlG", "\\<C-G>"},
                                           CtrlCase{"CtrlV", "\\<C-V>"}, CtrlCase{"CtrlY", "\\<C-Y>"},
                                           CtrlCase{"CtrlU", "\\<C-U>"}),
                         [](const auto& info) { return info.param.name; });

// A value is cut to 72 kept characters, for the search and the report.
TEST_F(ListMenu, LongValueIsCutToSeventyTwo) {
  catalogue();
  const std::string value(80, 'x');
  box_.write("wartosci", value + "\n");
  RunResult r = run(std::string(kToList) + markByValues(" 4 3") + " r a p o r t \\ENTE T b r a k \\ENTE T");
  EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(box_.read("raport"), "");
  EXPECT_EQ(box_.read("brak"), "\r\n" + value.substr(0, 72));
}

// An index of an auxiliary database holds numbers of that database's
// documents: it is refused for marking the list (0235) and for reading a
// list file of keys.
struct AuxIndexCase {
  std::string name;
  std::string keys;  // from the list menu, naming the index "autor"
};

void PrintTo(const AuxIndexCase& c, std::ostream* os) { *os << c.name; }

class AuxiliaryIndex : public ListMenu, public ::testing::WithParamInterface<AuxIndexCase> {};

TEST_P(AuxiliaryIndex, IsRefused) {
  catalogue("SYS", "", "inna");
  ASSERT_EQ(qelfix::build("inna", "index AU autor 30\nfield 100\nsub a index AU\ndoc\n100 $a Prus\n"), "");
  box_.write("wartosci", "prus\n");
  box_.write("klucze.zaz", "prus\n");
  RunResult r = run(std::string(kToList) + GetParam().keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Kryterium dotyczy innej bazy")) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Uses, AuxiliaryIndex,
    ::testing::Values(AuxIndexCase{"MarkingByValues", " v a u t o r \\ENTE"},
                      AuxIndexCase{"ListFileOfKeys", " q k l u c z e \\ENTE a u t o r \\ENTE"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace lis_e2e_test
