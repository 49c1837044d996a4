// Database-list entries that name their database by a Linux path, absolute
// or relative, or by a relative DOS path that climbs above the folder QEL
// was started in: the database opens, and with the letters W, M or U its
// lock files are made in the TMP folder beside it; a failure names the
// path it could not use, in Polish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace paths_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// A catalogue with the change log on (settings bit 13), its first field the
// title.
const char* const kCatalogue =
    "settings 2000\n"
    "index TW tytul 30 flags 0A\n"
    "field 245\n"
    "sub a index TW\n"
    "doc\n"
    "245 $a Lalka\n";

// The catalogue "kat" built in the sandbox's folder dir, with its TMP
// folder beside it unless told otherwise.
void makeCatalogue(const Sandbox& box, const std::string& dir, bool tmp = true) {
  std::filesystem::create_directories(box.path(dir));
  if (tmp) box.mkdir(dir + "/TMP");
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build(dir + "/kat", kCatalogue); }), "");
}

// QEL's drives for a relative path: D: is the folder it starts in, and a
// path that climbs above D: goes on in C:, by default the whole Linux tree,
// where the database's DOS path (64 characters at most) would carry the
// sandbox's own path.  C: is put at the sandbox, so that the path is as
// long wherever the machine keeps its temporary files.
RunOptions drivesInSandbox(const Sandbox& box) {
  RunOptions o;
  o.env = {{"QEL_DRIVES", "C=" + box.dir()}};
  return o;
}

// QEL run in the sandbox's folder "work" (its list and help there) by its
// full path.
RunResult runInWork(const Sandbox& box, const std::string& entry, const std::string& keys,
                    const RunOptions& options = {}) {
  box.mkdir("work");
  box.write("work/qelv.hlp", kHelp);
  box.write("work/bazospis", "SYS\n" + entry + "\n");
  return box.run("/bin/sh", {"-c", "cd work && exec \"$0\" bazospis", qeltest::program_path("QEL")}, keys, options);
}

// The letters of the change log's lines (column 32 of each).
std::string changeLetters(const Sandbox& box, const std::string& log) {
  std::string out;
  if (!box.exists(log)) return out;
  const std::string text = box.read(log);
  for (size_t p = 0; p + 33 <= text.size();) {
    out += text[p + 32];
    const size_t e = text.find('\n', p);
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

// An absolute path that names the sandbox's folder and stays short wherever
// the machine keeps its temporary files (a database path holds at most 45
// characters): the folder held open by this process and named through its
// descriptor, "/proc/<pid>/fd/<n>".
class ShortRoot {
 public:
  explicit ShortRoot(const Sandbox& box) : fd_(::open(box.dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << box.dir();
    path_ = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_);
  }
  ~ShortRoot() {
    if (fd_ >= 0) ::close(fd_);
  }
  ShortRoot(const ShortRoot&) = delete;
  ShortRoot& operator=(const ShortRoot&) = delete;
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// A new document typed and saved, then the end.
const char* const kEnterOne = "\\ENTE \\F2 N o w y \\F8 \\F0 \\F0 \\F0";

struct PathCase {
  const char* what;
  const char* path;    // the entry's path; "@" stands for the sandbox (ShortRoot)
  const char* access;  // the access letter and its modifiers
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class ListPath : public ::testing::TestWithParam<PathCase> {};

// The database lies in srv/bazy: named by an absolute Linux path, and by
// relative paths from work (Linux and DOS form), with and without the lock
// letters.  A document entered is saved, the locks are made beside the
// database and gone at the end, and nothing is made in work.
TEST_P(ListPath, OpensAndSavesWithItsLocksBesideIt) {
  const PathCase& c = GetParam();
  Sandbox box;
  makeCatalogue(box, "srv/bazy");
  const ShortRoot root(box);
  std::string path = c.path;
  const bool absolute = path[0] == '@';
  if (absolute) path = root.path() + path.substr(1);
  const RunResult r = runInWork(box, std::string("Katalog ") + c.access + " " + path, kEnterOne,
                                absolute ? RunOptions() : drivesInSandbox(box));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(changeLetters(box, "srv/bazy/kat.log"), "W") << r.screen_text();
  EXPECT_TRUE(box.exists("srv/bazy/TMP"));
  EXPECT_EQ(qeltest::sh(box, "ls -A srv/bazy/TMP").out, "") << "no lock left";
  EXPECT_EQ(qeltest::sh(box, "ls -A work").out, "bazospis\nqel.ini\nqelv.hlp\n");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ListPath,
    ::testing::Values(PathCase{"absolute", "@/srv/bazy/kat", "T"}, PathCase{"absolute, W", "@/srv/bazy/kat", "TW"},
                      PathCase{"absolute, M", "@/srv/bazy/kat", "TM"}, PathCase{"absolute, U", "@/srv/bazy/kat", "TU"},
                      PathCase{"absolute, WMU", "@/srv/bazy/kat", "TWMU"},
                      PathCase{"relative", "../srv/bazy/kat", "T"},
                      PathCase{"relative, WMU", "../srv/bazy/kat", "TWMU"},
                      PathCase{"relative DOS", "..\\srv\\bazy\\kat", "T"},
                      PathCase{"relative DOS, WMU", "..\\srv\\bazy\\kat", "TWMU"}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::to_string(i.index); });

std::string hostName() {
  char h[256] = {};
  gethostname(h, sizeof h - 1);
  return h;
}

// The lock is the one beside the database: held there by a live program
// (this test), QEL's open waits for it, showing so, whether the path is
// absolute or relative; when the operator gives the wait up (F10) the
// database is busy, not refused for rights, and opened read-only.  One
// catalogue for both: the fixture builds in this process, whose drives are
// set where it first builds.
TEST(ListPathLock, ALockHeldBesideTheDatabaseKeepsItReadOnly) {
  Sandbox box;
  makeCatalogue(box, "srv/bazy");
  box.write("srv/bazy/TMP/kat.tmp", hostName() + " " + std::to_string(getpid()) + "\n");
  const ShortRoot root(box);
  for (const char* path : {"@/srv/bazy/kat", "../srv/bazy/kat"}) {
    SCOPED_TRACE(path);
    const bool absolute = path[0] == '@';
    const std::string p = absolute ? root.path() + (path + 1) : std::string(path);
    RunOptions o = absolute ? RunOptions() : drivesInSandbox(box);
    o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
    ::unlink(box.path("waits").c_str());
    const RunResult r = runInWork(box, "Katalog TWMU " + p, "\\ENTE \\<ahead> \\F0 \\</ahead>", o);
    EXPECT_NE(box.read("waits").find("baza chwilowo zajęta, proszę czekać"), std::string::npos);
    EXPECT_EQ(r.row(24).find("baza chwilowo zajęta"), 0u) << r.screen_text();
    EXPECT_EQ(r.row(21), "") << "held, not impossible to make";
    EXPECT_TRUE(box.exists("srv/bazy/TMP/kat.tmp"));
  }
}

// Without a TMP folder beside the database the lock cannot be made: the
// message says so and names the lock's path, in Polish.
TEST(ListPathLock, AMissingLockFolderIsNamed) {
  Sandbox box;
  makeCatalogue(box, "srv/bazy", false);
  const ShortRoot root(box);
  const RunResult r = runInWork(box, "Katalog TWMU " + root.path() + "/srv/bazy/kat", "\\ENTE");
  EXPECT_EQ(r.row(24).find("Bazy nie można modyfikować; sprawdź uprawnienia sieciowe"), 0u) << r.screen_text();
  EXPECT_EQ(r.row(21), "Nie można założyć blokady: nie ma takiego zbioru lub katalogu") << r.screen_text();
  EXPECT_EQ(r.row(22), root.path() + "/srv/bazy/TMP/kat.tmp") << r.screen_text();
}

// A file of the database the system refuses is named with the reason in
// Polish, not in the system's English.
TEST(ListPathOpen, AFileThatCannotBeOpenedIsNamedInPolish) {
  Sandbox box;
  makeCatalogue(box, "srv/bazy");
  RunOptions o = drivesInSandbox(box);
  o.read_fault = "KAT.ORG:0";
  box.mkdir("work");
  box.write("work/qelv.hlp", kHelp);
  box.write("work/bazospis", "SYS\nKatalog T ../srv/bazy/kat\n");
  const RunResult r =
      box.run("/bin/sh", {"-c", "cd work && exec \"$0\" bazospis", qeltest::program_path("QEL")}, "\\ENTE", o);
  EXPECT_EQ(r.row(22), "zbiór: ../srv/bazy/kat.org") << r.screen_text();
  EXPECT_EQ(r.row(23).find("NIE MOŻNA OTWORZYĆ BAZY: błąd odczytu lub zapisu dysku"), 0u) << r.screen_text();
}

// An entry whose database is not there names the first file missing.
TEST(ListPathOpen, AMissingDatabaseIsNamed) {
  Sandbox box;
  const RunResult r = runInWork(box, "Katalog TWMU ../srv/bazy/kat", "\\ENTE", drivesInSandbox(box));
  EXPECT_EQ(r.row(24).find("Nie ma takiej bazy"), 0u) << r.screen_text();
  EXPECT_EQ(r.row(23), "nie ma zbioru ../srv/bazy/kat.baz") << r.screen_text();
}

}  // namespace

}  // namespace paths_e2e_test
