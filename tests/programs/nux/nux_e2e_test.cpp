// NUX end to end: the start-up and its exit codes, the name dialog, the
// creation of a database checked byte by byte against the rules (and
// opened and written by QEL), creations that fail leaving nothing behind,
// the main menu and the database-list menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace nux_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::actual;
using qeltest::filesLower;
using qeltest::lower;
using qeltest::Sandbox;

using qeltest::kKeysUsedUp;

const char* const kHelp = qeltest::kOperatorHelp;

// Keys that create "kat": record length S, code page W, field 245 with the
// subfields ? (indicators), a and b, field 100 with a; then Esc for the
// message that the database was made.
const std::string kCreateKat =
    "kat \\ENTE T S W "
    "2 4 5 \\ENTE ? \\ENTE a \\ENTE b \\ENTE \\ENTE "
    "1 0 0 \\ENTE a \\ENTE \\ENTE "
    "\\ENTE \\ESC ";
// Leaves the new database's main menu and ends at the empty name.
const std::string kLeave = "\\F0 \\ENTE";

// The block data length in a block file's header (bytes 20-21).
int blockLength(const Sandbox& box, const std::string& name) {
  const std::string b = box.read(actual(box, name));
  if (b.size() < 22) return -1;
  return static_cast<uint8_t>(b[20]) | static_cast<uint8_t>(b[21]) << 8;
}

// A golden file of the tests' folder.
std::string golden(const std::string& file) { return qeltest::hexGolden("tests/programs/nux/golden/" + file); }

// What the created database holds, read through the storage engine.
struct Stored {
  bool opened = false;
  std::string org, structure, mask0, indexTable;
  int32_t documents = -1;
  int hierarchy = -1;  // INFORB of the hierarchy index "00"
};

std::string record(int32_t h, int32_t rec) {
  std::vector<uint8_t> buf(kMaskRoom + 1);
  int32_t len = static_cast<int32_t>(buf.size());
  if (rec <= 0 || GETREC(h, rec, buf.data(), &len) != ST_OK) return "";
  return std::string(buf.begin(), buf.begin() + len);
}

Stored readBack(const Sandbox& box, const std::string& name) {
  return inDir(box, [&] {
    Stored s;
    if (qelfix::open(name, 'r') != 0) return s;
    s.opened = true;
    s.org = record(id[0][2], kOrgRecordNo);
    s.structure = record(id[0][2], OPIorg.structRec);
    s.mask0 = record(id[0][2], OPIorg.maskRec[0]);
    s.indexTable = record(id[0][2], OPIorg.indexRec);
    int32_t docs = 0, idx = 0;
    if (DAJinf(0, &docs, &idx) == 0) s.documents = docs;
    int32_t keys = 0;
    s.hierarchy = INFORB(id[0][1], "00", &keys);
    qelfix::close();
    return s;
  });
}

int32_t le32(const std::string& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                              static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

Sandbox& withHelp(Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  return box;
}

// ------------------------------------------------------------- creation

// The state letter of a block file's header (byte 28): Z closed, M open.
char state(const Sandbox& box, const std::string& name) {
  const std::string b = box.read(actual(box, name));
  return b.size() > 28 ? b[28] : '?';
}

TEST(NuxCreate, TheNewDatabaseIsWhatTheRulesMake) {
  Sandbox box;
  withHelp(box);
  // The creation leads to the new database's main menu, which waits with
  // the database closed.
  RunResult r = box.run("NUX", {}, kCreateKat);
  ASSERT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("F10:koniec modyfikacji struktury tej bazy")) << r.screen_text();
  for (const char* f : {"kat.org", "kat.baz", "kat.ind"}) EXPECT_EQ(state(box, f), 'Z') << f;
  EXPECT_EQ(blockLength(box, "kat.org"), 256);
  EXPECT_EQ(blockLength(box, "kat.baz"), 502);
  EXPECT_EQ(blockLength(box, "kat.ind"), 2048);

  const Stored s = readBack(box, "kat");
  ASSERT_TRUE(s.opened);
  EXPECT_EQ(s.mask0, golden("mask0.hex"));
  EXPECT_EQ(s.structure, golden("structure.hex"));
  // The OrgRecord: the three record numbers, the code page word 3
  // (Windows 1250) and nothing else.
  ASSERT_EQ(s.org.size(), 256u);
  std::string rest = s.org;
  EXPECT_GT(le32(rest, 0), 0);    // structure
  EXPECT_GT(le32(rest, 4), 0);    // index table
  EXPECT_GT(le32(rest, 128), 0);  // mask 0
  EXPECT_EQ(rest.substr(24, 2), std::string("\x03\x00", 2));
  for (size_t at : {0, 4, 128}) rest.replace(at, 4, 4, '\0');
  rest.replace(24, 2, 2, '\0');
  EXPECT_EQ(rest, std::string(256, '\0')) << "fields other than the record numbers and the code page";
  // The index table holds the hierarchy index alone, and the index file
  // has it.
  ASSERT_EQ(s.indexTable.size(), 26u);
  EXPECT_EQ(s.indexTable.substr(4, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(s.indexTable.substr(6 + 13, 2), "00");
  EXPECT_GE(s.hierarchy, 0);
  EXPECT_EQ(s.documents, 0);
}

TEST(NuxCreate, QelOpensTheNewDatabaseAndSavesADocumentInIt) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(box.run("NUX", {}, kCreateKat + kLeave).exit_code, 0);
  RunResult menu = box.run("QEL", {}, "kat \\ENTE N");
  EXPECT_EQ(menu.exit_code, kKeysUsedUp);
  EXPECT_TRUE(menu.screen_contains("KONIEC PRACY")) << menu.screen_text();
  RunResult saved = box.run("QEL", {}, "kat \\ENTE T N \\F2 L a l k a \\F8 \\F0 \\F0 \\ENTE");
  EXPECT_EQ(saved.exit_code, 0) << saved.screen_text();
  EXPECT_EQ(readBack(box, "kat").documents, 1);
}

struct LengthCase {
  const char* what;
  const char* lengthKeys;  // at the record-length prompt
  const char* pageKeys;    // at the code-page prompt
  int blockLen;            // of the .baz
  int codePage;            // OrgRecord word at 24
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.what; }

class NuxRecordLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(NuxRecordLength, SetsTheDocumentBlocksAndTheCodePage) {
  const LengthCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  const std::string keys = std::string("kat \\ENTE T ") + c.lengthKeys + " " + c.pageKeys +
                           " x \\ENTE a \\ENTE \\ENTE \\ENTE \\ESC " + kLeave;
  RunResult r = box.run("NUX", {}, keys);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(blockLength(box, "kat.baz"), c.blockLen);
  EXPECT_EQ(blockLength(box, "kat.org"), 256);
  EXPECT_EQ(blockLength(box, "kat.ind"), 2048);
  const Stored s = readBack(box, "kat");
  ASSERT_EQ(s.org.size(), 256u);
  EXPECT_EQ(static_cast<uint8_t>(s.org[24]) | static_cast<uint8_t>(s.org[25]) << 8, c.codePage);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NuxRecordLength,
    ::testing::Values(LengthCase{"short, Mazovia", "K", "M", 246, 0},
                      LengthCase{"long, IBM Latin 2", "D", "L", 758, 1},
                      LengthCase{"very long, ISO Latin 2", "B", "I", 1014, 2},
                      LengthCase{"typed length, Enter for Mazovia", "X 6 0 0 \\ENTE", "\\ENTE", 600, 0},
                      LengthCase{"Enter refused, then short", "\\ENTE K", "W", 246, 3}),
    [](const ::testing::TestParamInfo<LengthCase>& i) { return std::to_string(i.index); });

// --------------------------------------------------------- failed creation

// The keys up to the creation refused (385) show the refusal; Esc and an
// empty name then end NUX with nothing made but the input history, with
// the exit code given: 5 when a file of the new database could not be made
// (a failed write of the run), 0 when only a length was refused.
void expectCreationRefused(const Sandbox& box, const std::string& upTo385, int exitCode) {
  RunResult shown = box.run("NUX", {}, upTo385);
  EXPECT_EQ(shown.exit_code, kKeysUsedUp);
  EXPECT_TRUE(shown.screen_contains("Nie można założyć bazy")) << shown.screen_text();
  RunResult r = box.run("NUX", {}, upTo385 + " \\ESC \\ENTE");
  EXPECT_EQ(r.exit_code, exitCode) << r.screen_text();
  EXPECT_EQ(filesLower(box), (std::vector<std::string>{"qel.ini", "qelv.hlp"}));
}

TEST(NuxCreateFails, InAMissingDirectoryNothingIsMadeAndTheNameIsAskedAgain) {
  Sandbox box;
  withHelp(box);
  const std::string upTo385 = "b r a k \\\\ k a t \\ENTE T S";
  expectCreationRefused(box, upTo385, 5);
}

TEST(NuxCreateFails, ALengthTheBlockFilesCannotTakeLeavesNothing) {
  // The description file is made first; the document file's block length
  // (above 4096 bytes) is refused, and the description file goes again.
  Sandbox box;
  withHelp(box);
  const std::string upTo385 = "kat \\ENTE T X 5 0 0 0 \\ENTE";
  expectCreationRefused(box, upTo385, 0);
}

TEST(NuxCreateFails, TheFilesMadeBeforeTheFailureAreRemoved) {
  // The index file's name is taken by a link to nowhere: the name dialog
  // sees no file there, the description and document files are made, and
  // the index file cannot be.
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(symlink("nowhere/x", box.path("KAT.IND").c_str()), 0);
  RunResult r = box.run("NUX", {}, "kat \\ENTE T S \\ESC \\ENTE");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_EQ(filesLower(box), (std::vector<std::string>{"kat.ind", "qel.ini", "qelv.hlp"}));
  char target[64] = {};
  EXPECT_GT(readlink(box.path("KAT.IND").c_str(), target, sizeof target - 1), 0) << "the link stays";
}

TEST(NuxCreateFails, EndingInTheFieldDialogueLeavesNoDatabase) {
  Sandbox box;
  withHelp(box);
  RunResult r = box.run("NUX", {}, "kat \\ENTE T S W 2 4 5 \\ENTE a \\ENTE");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("podaj nazwę podpola")) << r.screen_text();
  // The end of the keys ends NUX as F10 does: the input history is saved.
  EXPECT_EQ(filesLower(box), (std::vector<std::string>{"qel.ini", "qelv.hlp"}));
}

TEST(NuxCreateFails, InAReadOnlyDirectoryNothingIsMade) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  Sandbox box;
  withHelp(box);
  box.mkdir("ro");
  ASSERT_EQ(chmod(box.path("ro").c_str(), 0555), 0);
  RunResult r = box.run("NUX", {}, "r o \\\\ k a t \\ENTE T S \\ESC \\ENTE");
  chmod(box.path("ro").c_str(), 0755);
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_EQ(box.files(), (std::vector<std::string>{"qel.ini", "qelv.hlp", "ro"}));
}

// ----------------------------------------------------------- the name dialog

struct NameCase {
  const char* what;
  const char* keys;     // run until they are used up
  const char* shown;    // on the screen then
  const char* present;  // a file there before, "" none
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NuxName : public ::testing::TestWithParam<NameCase> {};

TEST_P(NuxName, AnswersAndLeavesTheFilesAlone) {
  const NameCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  if (*c.present) box.write(c.present, "x");
  // Only the input history is added: the end of the keys ends NUX as F10
  // does.
  auto expected = filesLower(box);
  expected.push_back("qel.ini");
  std::sort(expected.begin(), expected.end());
  RunResult r = box.run("NUX", {}, c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
  EXPECT_EQ(filesLower(box), expected);
  if (*c.present) {
    EXPECT_EQ(box.read(c.present), "x");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, NuxName,
    ::testing::Values(
        NameCase{"a missing database is offered", "kat \\ENTE", "Nie ma takiej bazy. Czy ją zakładać? [N/T, Enter = N]", ""},
        NameCase{"N asks the name again", "kat \\ENTE N", "podaj nazwę bazy (\"Enter\" - kończyć)", ""},
        NameCase{"Enter answers N", "kat \\ENTE \\ENTE", "podaj nazwę bazy (\"Enter\" - kończyć)", ""},
        NameCase{"only some files exist", "kat \\ENTE", "Tylko niektóre zbiory istnieją", "kat.baz"},
        NameCase{"only the index file exists", "kat \\ENTE", "Tylko niektóre zbiory istnieją", "kat.ind"},
        NameCase{"a name ending in ?", "k a t ? \\ENTE", "Niepoprawna nazwa", ""},
        NameCase{"a first structure without fields is asked again", "kat \\ENTE T S W \\ENTE",
                 "Dokument musi zawierać jakieś pola", ""},
        NameCase{"a creation stopped at the message of no fields leaves nothing", "kat \\ENTE T S W \\ENTE \\ESC",
                 "ZAKŁADANIE STRUKTURY DOKUMENTU", ""},
        NameCase{"a lone ? runs the code-page test", "? \\ENTE \\ESC", "Ktory tekst jest poprawnie", ""},
        // A name no database can have is refused, not cut into "kat" or
        // into 45 of its characters.
        NameCase{"a path longer than 45 characters", "katalogi_glowne/ksiegozbior_biblioteki_miejskiej \\ENTE",
                 "Nazwa bazy dłuższa niż 45 znaków", ""},
        // A dot in a directory's name is that directory's: the database
        // there is offered, under its own name.
        NameCase{"a dot in a directory's name", "kat.2024/nowa \\ENTE", "Nie ma takiej bazy. Czy ją zakładać? [N/T, Enter = N]",
                 ""}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::to_string(i.index); });

// A name within its 45 characters that climbs above the folder NUX was
// started in has the whole path before it: past the block files' 64
// characters it is refused with that limit.
TEST(NuxName, AFullPathPastTheBlockFilesLimitIsRefusedWithIt) {
  Sandbox box;
  const std::string deep = "folder_o_dlugiej_nazwie_dla_zbiorow_bazy/b";
  box.mkdir("folder_o_dlugiej_nazwie_dla_zbiorow_bazy");
  box.mkdir(deep);
  const RunResult r = box.run("/bin/sh", {"-c", "cd " + deep + " && exec \"$0\"", qeltest::program_path("NUX")},
                              "../kat \\ENTE");
  EXPECT_TRUE(r.screen_contains("Ścieżka zbioru bazy z bieżącym katalogiem dłuższa niż 64 znaki")) << r.screen_text();
  EXPECT_FALSE(box.exists(deep + "/../kat.baz"));
}

TEST(NuxName, AnExistingDatabaseLeadsToItsMainMenu) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\ndoc\n245 $a Lalka\n"); }), "");
  RunResult asked = box.run("NUX", {}, "kat \\ENTE");
  EXPECT_TRUE(asked.screen_contains("Jest taka baza. Czy ją reorganizować? [N/T, Enter = N]")) << asked.screen_text();
  RunResult menu = box.run("NUX", {}, "kat \\ENTE T");
  EXPECT_EQ(menu.exit_code, kKeysUsedUp);
  EXPECT_TRUE(menu.screen_contains("F10:koniec modyfikacji struktury tej bazy")) << menu.screen_text();
  EXPECT_TRUE(menu.screen_contains("PROGRAM ZAKŁADANIA I MODYFIKACJI STRUKTURY BAZY"));
  RunResult ended = box.run("NUX", {}, "kat \\ENTE T \\F0 \\ENTE");
  EXPECT_EQ(ended.exit_code, 0) << ended.screen_text();
}

// ------------------------------------------------------------- exit codes

struct StartCase {
  const char* what;
  std::vector<std::string> args;
  bool help;
  const char* keys;
  int code;
  const char* shown;  // "" nothing checked
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class NuxStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(NuxStart, EndsWithItsCode) {
  const StartCase& c = GetParam();
  Sandbox box;
  if (c.help) withHelp(box);
  // Without a help file of its own the program runs where none lies beside
  // it either.
  RunResult r = box.run(c.help ? std::string("NUX") : qeltest::programAlone(box, "NUX"), c.args, c.keys);
  EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
  if (*c.shown) {
    EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NuxStart,
    ::testing::Values(StartCase{"no help file", {}, false, "\\ESC \\ESC \\ESC", 2, ""},
                      StartCase{"an empty name ends", {}, true, "\\ENTE", 0, ""},
                      StartCase{"? shows the substituted keys", {"?"}, false, "", kKeysUsedUp, "naciskamy"},
                      StartCase{"? ends after a key, help or not", {"?"}, false, "\\ESC", 0, ""},
                      StartCase{"/? too", {"/?"}, false, "\\ESC", 0, ""},
                      StartCase{"-? too", {"-?"}, false, "\\ESC", 0, ""},
                      StartCase{"? with a second argument is a list name", {"?", "1"}, false, "\\ESC \\ESC", 2,
                                ""}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::to_string(i.index); });

TEST(NuxStart, TheHelpBesideTheProgramIsReadWhereItLies) {
  // No help in the working directory: the one in the program's directory
  // serves, and nothing of it is left behind (no copy, nothing to delete).
  Sandbox box;
  box.mkdir("prog");
  // A copy: the program's own file lies in prog, beside the help (a link
  // would lead to the build's folder, which has a help file of its own).
  std::filesystem::copy_file(qeltest::program_path("NUX"), box.path("prog/NUX"));
  box.write("prog/qelv.hlp", kHelp);
  RunResult r = box.run(box.path("prog/NUX"), {}, "\\ENTE");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.files(), (std::vector<std::string>{"prog", "qel.ini"}));
}

// ------------------------------------------------------------ the main menu

struct MenuCase {
  const char* what;
  const char* keys;   // after the database was chosen
  const char* shown;  // on the screen when they are used up
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.what; }

class NuxMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(NuxMenu, Keys) {
  const MenuCase& c = GetParam();
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\n"); }), "");
  RunResult r = box.run("NUX", {}, std::string("kat \\ENTE T ") + c.keys);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Main, NuxMenu,
    ::testing::Values(MenuCase{"F7 shows the NUXW notice", "\\F7", "przeniesiono do programu NUXW"},
                      MenuCase{"keys without an operation are passed over", "\\F5 \\F6 a \\ENTE \\F7",
                               "przeniesiono do programu NUXW"},
                      MenuCase{"after the notice the menu is back", "\\F7 \\ESC", "F8: opracowanie masek"},
                      MenuCase{"Alt+K opens the colour chooser", "\\<A-K>", "Esc: nie zmieniaj koloru"}),
    [](const ::testing::TestParamInfo<MenuCase>& i) { return std::to_string(i.index); });

TEST(NuxList, TheListLeadsToTheMenuAndF10EndsIt) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\n"); }), "");
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  RunResult menu = box.run("NUX", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(menu.screen_contains("MODYFIKACJA STRUKTURY BAZY")) << menu.screen_text();
  RunResult ended = box.run("NUX", {"bazospis"}, "\\ENTE \\F0 \\F0");
  EXPECT_EQ(ended.exit_code, 0) << ended.screen_text();
}

TEST(NuxList, OneDatabaseModeEndsAfterItsDatabase) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\n"); }), "");
  box.write("bazospis", "SYS 1\nKatalog TWMU kat\n");
  RunResult r = box.run("NUX", {"bazospis"}, "\\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
}

}  // namespace

}  // namespace nux_e2e_test
