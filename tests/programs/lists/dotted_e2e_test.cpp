// Databases under folders with a dot in their names (a home folder such as
// /home/jan.kowalski, a year's folder such as /srv/bazy.2026): only the
// database's own name is a DOS name, the folders above it are taken as
// they are.  Every program that opens a database from a list takes such an
// entry, by its absolute path with the lock letters and by a relative one
// without them; the menu launcher reads its menu file from such a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace dotted_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

// The folder of the databases, inside the sandbox, and the folder the
// programs run in, beside it.  The sandbox's own path is short enough
// (harness.h) for the absolute path of a database to stay within the 45 of
// a stored name.
constexpr char kDir[] = "j.kowalski/b.2026";
static_assert(qeltest::kSandboxPathMax + sizeof "/" + sizeof kDir + sizeof "/kat" - 3 <= 45);

// A catalogue with the change log on, an index on the title, and a copy
// identifier with the loans flag (the stocktaking program's); and an
// authority database for the programs that take one.
const char* const kCatalogue =
    "settings 2000\n"
    "index TW tytul 30\n"
    "index ID sygnatura 20 unique\n"
    "field 245\n"
    "sub a index TW\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "doc\n245 $a Lalka\n852 $h A-1\n";
const char* const kAuthority =
    "index HO hasla 40\n"
    "field 100\n"
    "sub a index HO\n"
    "doc\n100 $a Prus Bolesław\n";

void makeDatabases(const Sandbox& box) {
  std::filesystem::create_directories(box.path(std::string(kDir) + "/TMP"));
  box.mkdir("work");
  ASSERT_EQ(qeltest::inDir(box.path(kDir), [] { return qelfix::build("kat", kCatalogue); }), "");
  ASSERT_EQ(qeltest::inDir(box.path(kDir), [] { return qelfix::build("khw", kAuthority); }), "");
}

// The path of a database of the folder as the list entry gives it.
std::string pathOf(const Sandbox& box, const char* name, bool absolute) {
  return (absolute ? box.path(kDir) : std::string("../") + kDir) + "/" + name;
}

// A program started in the folder "work", by its full path.
RunResult runInWork(const Sandbox& box, const char* program, const std::vector<std::string>& args,
                    const std::string& keys) {
  std::vector<std::string> all = {"-c", "cd work && exec \"$0\" \"$@\"", qeltest::program_path(program)};
  all.insert(all.end(), args.begin(), args.end());
  return box.run("/bin/sh", all, keys);
}

struct ListCase {
  const char* program;
  const char* access;   // the access letters with the lock letters
  const char* plain;    // the same without them
  const char* options;  // an option block after the access, "" none
  bool authority;       // the authority database is the second group
  const char* keys;     // from the list to a screen only an opened database shows
  const char* shown;
};

// The screens each program shows once the database is open: its main menu,
// or the page of help its main menu's F1 opens (the help files lie beside
// the programs).
const ListCase kPrograms[] = {
    {"QEL", "TWMU", "T", "", false, "\\ENTE \\F1", "HELP OPERATORA"},
    {"NUX", "TWMU", "T", "", false, "\\ENTE", "F10:koniec modyfikacji struktury tej bazy"},
    {"DAQ", "TWMU", "T", "", false, "\\ENTE", "wybierz operację, którą chcesz wykonywać"},
    {"HUV", "TWMU", "T", "", false, "\\ENTE", "F7:  wypełnianie wybranych indeksów"},
    {"FEQ", "TWMU", "T", "", false, "\\ENTE \\F1", "HELP OPERATORA PROGRAMU FEQ"},
    {"NUXW", "TWMU", "T", "", false, "\\ENTE", "PRZYGOTOWANIE DO WYPOŻYCZEŃ"},
    // TEVA: after its notices on punctuation and on the missing link, a
    // key each, its help.
    {"TEVA", "TWMU", "T", "", true, "\\ENTE x y", "HELP OPERATORA PROGRAMU TEVA"},
    {"KALO", "RWMU", "R", "{S1=2hw1} ", true, "\\ENTE \\F1", "HELP OPERATORA PROGRAMU KALO"},
};

TEST(DottedFolders, EveryProgramOpensTheListsEntry) {
  for (const ListCase& c : kPrograms) {
    for (const bool absolute : {true, false}) {
      SCOPED_TRACE(std::string(c.program) + (absolute ? " absolute" : " relative"));
      Sandbox box;
      makeDatabases(box);
      std::string entry = std::string("Katalog ") + (absolute ? c.access : c.plain) + " " + c.options +
                          pathOf(box, "kat", absolute);
      if (c.authority) entry += " " + pathOf(box, "khw", absolute);
      box.write("work/bazospis", "SYS\n" + entry + "\n");
      const RunResult r = runInWork(box, c.program, {"bazospis"}, c.keys);
      EXPECT_TRUE(r.screen_contains(c.shown)) << r.screen_text();
      EXPECT_FALSE(r.screen_contains("Nie ma takiej bazy")) << r.screen_text();
      // Nothing is made under a name cut at a folder's dot.
      EXPECT_FALSE(std::filesystem::exists(box.path("j.baz")));
      EXPECT_FALSE(std::filesystem::exists(box.path("work/j.baz")));
    }
  }
}

// The index-filling program given its list by its absolute path with its
// option after it: the path is the list, not an option.
TEST(DottedFolders, HuvTakesItsListByItsAbsolutePathBeforeItsOption) {
  Sandbox box;
  makeDatabases(box);
  box.write("work/bazospis", "SYS\nKatalog T " + pathOf(box, "kat", true) + "\n");
  const RunResult r = runInWork(box, "HUV", {box.path("work/bazospis"), "/N"}, "\\ENTE");
  EXPECT_TRUE(r.screen_contains("F7:  wypełnianie wybranych indeksów")) << r.screen_text();
}

// Its option first and the list by its absolute path after it: /N is the
// option and the path the list, in either order; a list that is not there
// is named in the message.
TEST(DottedFolders, HuvTakesItsOptionBeforeAListByItsAbsolutePath) {
  Sandbox box;
  makeDatabases(box);
  box.write("work/bazospis", "SYS\nKatalog T " + pathOf(box, "kat", true) + "\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/N", box.path("work/bazospis")},
                                               std::vector<std::string>{"/n", box.path("work/bazospis"), "/P"}}) {
    const RunResult r = runInWork(box, "HUV", args, "\\ENTE");
    EXPECT_TRUE(r.screen_contains("F7:  wypełnianie wybranych indeksów")) << r.screen_text();
  }
  const RunResult missing = runInWork(box, "HUV", {"/N", box.path("work/brak")}, "\\ENTE");
  EXPECT_TRUE(missing.screen_contains("Nie można otworzyć zbioru z nazwami: ")) << missing.screen_text();
  EXPECT_TRUE(missing.screen_contains("work/brak")) << missing.screen_text();
}

// A folder whose name has a blank cannot stand in an entry (its words are
// separated by blanks): a drive letter mapped to it names the database,
// as the manual says.
TEST(BlankFolders, ADriveLetterNamesTheFolder) {
  Sandbox box;
  // A long name too: past the 45 characters of a path in an entry.
  const std::string folder = "moje bazy " + std::string(40, 'k');
  // Made in a short folder and moved there: the fixture's own path rules
  // would refuse the long one.
  box.mkdir("made");
  ASSERT_EQ(qeltest::inDir(box.path("made"), [] { return qelfix::build("kat", kCatalogue); }), "");
  std::filesystem::rename(box.path("made"), box.path(folder));
  std::filesystem::create_directories(box.path(folder + "/TMP"));
  box.mkdir("work");
  box.write("work/bazospis", "SYS\nKatalog TWMU E:\\kat\n");
  std::vector<std::string> args = {"-c", "cd work && exec \"$0\" \"$@\"", qeltest::program_path("QEL"), "bazospis"};
  qeltest::RunOptions drive;
  drive.env = {{"QEL_DRIVES", "E=" + box.path(folder)}};
  const RunResult r = box.run("/bin/sh", args, "\\ENTE \\F1", drive);
  EXPECT_TRUE(r.screen_contains("HELP OPERATORA")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Nie ma takiej bazy")) << r.screen_text();
  // The entry names the database: its main menu.
  const RunResult menu = box.run("/bin/sh", args, "\\ENTE", drive);
  EXPECT_TRUE(menu.screen_contains("KONIEC PRACY")) << menu.screen_text();
}

// A document entered and saved through such an entry: the change log
// beside the database has its line, the locks were made in the TMP folder
// beside it and are gone, and nothing was made where QEL runs.
TEST(DottedFolders, QelSavesThroughTheEntry) {
  const struct {
    bool absolute;
    const char* access;
  } cases[] = {{true, "TWMU"}, {true, "T"}, {false, "TWMU"}, {false, "T"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.absolute ? "absolute " : "relative ") + c.access);
    Sandbox box;
    makeDatabases(box);
    box.write("work/bazospis", std::string("SYS\nKatalog ") + c.access + " " + pathOf(box, "kat", c.absolute) + "\n");
    const RunResult r = runInWork(box, "QEL", {"bazospis"}, "\\ENTE \\F2 N o w y \\F8 \\F0 \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string log = box.read(std::string(kDir) + "/kat.log");
    EXPECT_NE(log.find(" W "), std::string::npos) << log;
    EXPECT_EQ(qeltest::sh(box, std::string("ls -A ") + kDir + "/TMP").out, "") << "no lock left";
    EXPECT_EQ(qeltest::sh(box, "ls -A work").out, "bazospis\nqel.ini\n");
  }
}

// The menu launcher's menu file in such a folder, by its absolute and its
// relative path (and an option after it): its lines are shown and Enter
// chooses the first.
TEST(DottedFolders, TheMenuLauncherReadsItsMenuFileThere) {
  for (const bool absolute : {true, false}) {
    SCOPED_TRACE(absolute ? "absolute" : "relative");
    Sandbox box;
    makeDatabases(box);
    box.write(std::string(kDir) + "/menu", "SYS\nprogram qel\nprogram nux\n");
    const std::string menu = absolute ? box.path(kDir) + "/menu" : std::string("../") + kDir + "/menu";
    const RunResult r = runInWork(box, "RIXV", {menu, "1", "/S"}, "\\ENTE");
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  }
}

}  // namespace

}  // namespace dotted_e2e_test
