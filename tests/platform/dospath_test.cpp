// DOS paths mapped to Linux paths, names resolved without regard to case.
#include "platform/dospath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dosfile.h"
#include "support/freshprocess.h"

namespace dospath_test {

namespace {

// The cases run in a process of their own, started in root_ with drive D:
// for root_ and E: for root_/Dane (QEL_DRIVES), as a program is started:
// the drive table is read once per process.  Each case begins with
// ranElsewhere(), which in the test's own process runs it there.
class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qeltest::in_fresh_process()) {
      root_ = plat::drive_dir('D');
      return;
    }
    char tmpl[] = "/tmp/qeldos-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(::realpath(tmpl, real), nullptr);
    root_ = real;
    ASSERT_EQ(::mkdir((root_ + "/Dane").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((root_ + "/Dane/sub").c_str(), 0777), 0);
    std::ofstream(root_ + "/Dane/Kat.BAZ") << "x";
    std::ofstream(root_ + "/qel.ini") << "x";
  }
  void TearDown() override {
    if (!qeltest::in_fresh_process()) std::system(("rm -rf " + root_).c_str());
  }
  bool ranElsewhere() {
    if (qeltest::in_fresh_process()) return false;
    qeltest::run_in_fresh_process(root_, {{"QEL_DRIVES", "D=" + root_ + ";E=" + root_ + "/Dane"}});
    return true;
  }
  std::string root_;
};

TEST_F(DosPath, MapsDosFormsToLinuxPaths) {
  if (ranElsewhere()) return;
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"D:\\DANE\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},
      {"d:\\dane\\kat.baz", root_ + "/Dane/Kat.BAZ"},
      {"DANE\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},
      {"dane/kat.baz", root_ + "/Dane/Kat.BAZ"},
      {"\\DANE\\SUB", root_ + "/Dane/sub"},
      {"E:\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},
      {"E:KAT.BAZ", root_ + "/Dane/Kat.BAZ"},
      {"D:KAT.BAZ", root_ + "/KAT.BAZ"},
      {".\\QEL.INI", root_ + "/qel.ini"},
      {"DANE\\SUB\\..\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},
      {"E:\\..\\..\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},  // never above the drive's root
      {"DANE\\NOWY.ORG", root_ + "/Dane/NOWY.ORG"},       // not there yet: kept as written
      {"NOWA\\X.BAZ", root_ + "/NOWA/X.BAZ"},
      {root_ + "/DANE/kat.baz", root_ + "/Dane/Kat.BAZ"},  // a Linux path, any case
  };
  for (const auto& c : cases) EXPECT_EQ(plat::to_linux(c.in), c.want) << c.in;
}

TEST_F(DosPath, CurrentDirectoryIsShortWhateverTheLinuxDepth) {
  if (ranElsewhere()) return;
  EXPECT_EQ(plat::dos_getcwd(), "D:\\");
  ASSERT_EQ(::chdir(plat::to_linux("dane\\SUB").c_str()), 0);
  EXPECT_EQ(plat::dos_getcwd(), "E:\\SUB");  // the drive with the longest root
  EXPECT_EQ(plat::to_linux("X.TXT"), root_ + "/Dane/sub/X.TXT");
  EXPECT_LE(plat::dos_getcwd().size(), 64u);
}

TEST_F(DosPath, LinuxPathsHaveADosForm) {
  if (ranElsewhere()) return;
  EXPECT_EQ(plat::to_dos(root_ + "/Dane/Kat.BAZ"), "E:\\KAT.BAZ");
  EXPECT_EQ(plat::to_dos(root_), "D:\\");
  EXPECT_EQ(plat::to_dos("/usr/share"), "C:\\USR\\SHARE");
  // And back again.
  EXPECT_EQ(plat::to_linux(plat::to_dos(root_ + "/Dane/sub")), root_ + "/Dane/sub");
}

// Where a name leads once every link on the way is followed.
TEST_F(DosPath, RealPathFollowsEveryLink) {
  if (ranElsewhere()) return;
  ASSERT_EQ(::symlink("Dane/Kat.BAZ", (root_ + "/plik").c_str()), 0);
  ASSERT_EQ(::symlink("Dane/sub/../Kat.BAZ", (root_ + "/okrezny").c_str()), 0);
  ASSERT_EQ(::symlink("Dane", (root_ + "/katalog").c_str()), 0);
  ASSERT_EQ(::symlink("sub/NOWY.LOG", (root_ + "/Dane/wiszacy").c_str()), 0);
  ASSERT_EQ(::symlink((root_ + "/Dane/sub").c_str(), (root_ + "/wprost").c_str()), 0);
  ASSERT_EQ(::symlink("petla2", (root_ + "/petla1").c_str()), 0);
  ASSERT_EQ(::symlink("petla1", (root_ + "/petla2").c_str()), 0);
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"D:\\DANE\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},  // no link: as to_linux gives it
      {"PLIK", root_ + "/Dane/Kat.BAZ"},                 // the last part a link
      {"OKREZNY", root_ + "/Dane/Kat.BAZ"},              // its target through ".."
      {"KATALOG\\KAT.BAZ", root_ + "/Dane/Kat.BAZ"},     // a directory on the way
      {"KATALOG\\..\\qel.ini", root_ + "/qel.ini"},    // ".." of the name itself first
      {"DANE\\WISZACY", root_ + "/Dane/sub/NOWY.LOG"},  // a target not there yet
      {"KATALOG\\WISZACY", root_ + "/Dane/sub/NOWY.LOG"},
      {"WPROST\\..\\X", root_ + "/X"},                  // ".." lexically, before the link
      {"WPROST\\X", root_ + "/Dane/sub/X"},              // a link to an absolute path
      {"NOWA\\X.BAZ", root_ + "/NOWA/X.BAZ"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::real_path(c.in), c.want) << c.in;
  // A loop of links ends.
  EXPECT_EQ(plat::real_path("PETLA1").compare(0, root_.size(), root_), 0);
}

// The directory part of a path ends at its last "\\", "/" or ":" alike.
TEST(DosPathName, DirectoryPartTakesEverySeparator) {
  const struct {
    const char* path;
    const char* dir;
  } cases[] = {
      {"C:\\BAZY\\KAT", "C:\\BAZY\\"}, {"/srv/bazy/katalog", "/srv/bazy/"}, {"../demo/katalog", "../demo/"},
      {"..\\demo/katalog", "..\\demo/"}, {"C:KAT", "C:"},                     {"katalog", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::dir_part(c.path), c.dir) << c.path;
    EXPECT_EQ(plat::dir_length(c.path, std::string(c.path).size()), std::string(c.dir).size()) << c.path;
  }
}

// The extension dot is the name's own: the last lone dot after the last
// separator.  Dots in the directories above stay theirs, ".." and "." are
// never an extension.
TEST(DosPathName, TheExtensionDotIsTheNamesOwn) {
  const struct {
    const char* path;
    int dot;  // -1: none
  } cases[] = {
      {"katalog", -1},
      {"katalog.baz", 7},
      {"data.v2.baz", 7},
      {"wynik.baz.txt", 9},
      {"kat.old.baz", 7},
      {"/home/jan.kowalski/bazy/kat", -1},
      {"/srv/bazy.2026/kat.baz", 18},
      {"C:\\BAZY.26\\KAT", -1},
      {"C:\\BAZY.26\\KAT.ORG", 14},
      {"kat.2024\\nowa", -1},
      {"../demo/kat", -1},
      {"./kat", -1},
      {"..", -1},
      {"a..b", -1},
      {"C:KAT.IND", 5},
  };
  for (const auto& c : cases) {
    const size_t n = std::string(c.path).size();
    EXPECT_EQ(plat::ext_dot(c.path, n), c.dot < 0 ? n : static_cast<size_t>(c.dot)) << c.path;
  }
  // Only the first n bytes count.
  EXPECT_EQ(plat::ext_dot("kat.baz", 3), 3u);
  EXPECT_EQ(plat::ext_dot("a.b.c", 3), 1u);
}

// Names with no, one and two dots in folders with none, one and two: the
// extension is what follows the name's last dot, whatever the folders hold.
TEST(DosPathName, TheExtensionFollowsTheLastDotOfTheName) {
  const struct {
    const char* name;
    const char* stem;  // the name before its extension dot
  } names[] = {{"kopia", "kopia"}, {"kopia.txt", "kopia"}, {"kopia.org.txt", "kopia.org"}};
  const char* const folders[] = {"", "bazy/", "/srv/bazy.2026/", "wyniki.stare.d/", "C:\\BAZY.26\\", "C:"};
  for (const char* folder : folders) {
    for (const auto& n : names) {
      const std::string path = std::string(folder) + n.name;
      const size_t want = std::string(folder).size() + std::string(n.stem).size();
      EXPECT_EQ(plat::ext_dot(path.c_str(), path.size()), want == path.size() ? path.size() : want) << path;
    }
  }
}

TEST_F(DosPath, ProgramDirectoryInDosForm) {
  if (ranElsewhere()) return;
  // An absolute Linux path in its DOS form on the drive whose folder holds
  // it; a relative one as it is; a bare drive at its root.
  EXPECT_EQ(plat::dos_dir(root_ + "/Dane/QEL"), "E:\\");
  EXPECT_EQ(plat::dos_dir("/usr/bin/QEL"), "C:\\USR\\BIN\\");
  EXPECT_EQ(plat::dos_dir("bin/QEL"), "bin/");
  EXPECT_EQ(plat::dos_dir("C:QEL"), "C:\\");
  EXPECT_EQ(plat::dos_dir("QEL"), "");
}

TEST(DosPathName, BaseName) {
  EXPECT_EQ(plat::base_name("C:\\BAZY\\KAT.BAZ"), "KAT.BAZ");
  EXPECT_EQ(plat::base_name("C:KAT"), "KAT");
  EXPECT_EQ(plat::base_name("a/b/c"), "c");
  EXPECT_EQ(plat::base_name("KAT"), "KAT");
  EXPECT_EQ(plat::base_name("C:\\BAZY\\"), "");
}

}  // namespace

namespace {

TEST(DosMatch, PatternsAsDirReadsThem) {
  const struct {
    const char* name;
    const char* pattern;
    bool want;
  } cases[] = {
      {"KAT.BAZ", "*.baz", true},      // letters without regard to case
      {"kat.baz", "KAT.*", true},
      {"kat.baz", "k?t", true},        // no "." in the pattern: any extension
      {"kat.baz", "ka", false},
      {"kat.baz", "k?.baz", false},    // "?" is exactly one character
      {"kat.baz", "kat.", false},      // a trailing "." means no extension
      {"kat", "kat.", true},
      {"kat", "*.lax", false},
      {"stat1.lax", "stat*.lax", true},
      {"stat1.lax", "*1*.l?x", true},
      {"a.b.lax", "*.lax", true},      // the last "." starts the extension
      {"a.b.lax", "a.*", false},
      {"stat.laxx", "*.lax", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::dos_match(c.name, c.pattern), c.want) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace

TEST_F(DosPath, ListsTheEntriesMatchingAPattern) {
  if (ranElsewhere()) return;
  ASSERT_EQ(::mkdir((root_ + "/Dane/old.lax").c_str(), 0777), 0);
  std::ofstream(root_ + "/Dane/stat1.LAX") << "x";
  std::ofstream(root_ + "/Dane/Stat2.lax") << "x";
  std::ofstream(root_ + "/Dane/wyn.wyn") << "x";
  const struct {
    const char* path;
    const char* want;  // names in order, "/" after a directory
  } cases[] = {
      {"E:\\*.lax", "old.lax/ stat1.LAX Stat2.lax"},
      {"e:\\STAT*.LAX", "stat1.LAX Stat2.lax"},
      {"D:\\dane\\*", "Kat.BAZ old.lax/ stat1.LAX Stat2.lax sub/ wyn.wyn"},
      {"E:\\", "Kat.BAZ old.lax/ stat1.LAX Stat2.lax sub/ wyn.wyn"},
      {"dane\\k*", "Kat.BAZ"},  // relative to the current directory
      {"E:\\s*", "stat1.LAX Stat2.lax sub/"},
      {"E:\\brak*", ""},
      {"D:\\NIEMA\\*", ""},  // no such directory
      {"E:\\KAT.BAZ\\*", ""},  // a file, not a directory
  };
  for (const auto& c : cases) {
    std::string got;
    for (const plat::DosDirEntry& e : plat::dos_list(c.path)) {
      if (!got.empty()) got += ' ';
      got += e.name + (e.directory ? "/" : "");
    }
    EXPECT_EQ(got, c.want) << c.path;
  }
}

// The working folder removed under the program: a name relative to it (a
// bare name, ".\\name", the current drive's root "\\name" or "D:name")
// is never resolved against another folder, the root above all: the system
// resolves it against the removed folder, where no file can be made (the
// write fails with ENOENT) and none is read; the current folder's DOS form
// is then unknown ("").  A name from a folder that stands still works.
TEST_F(DosPath, ARemovedWorkingFolderTakesNoFileAndNoOtherFolderDoes) {
  if (ranElsewhere()) return;
  const std::string gone = root_ + "/gone";
  ASSERT_EQ(::mkdir(gone.c_str(), 0777), 0);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_EQ(plat::dos_getcwd(), "");
  struct stat before {};
  const bool rootHad = ::stat("/qel.ini", &before) == 0;
  for (const char* name : {"qel.ini", ".\\qel.ini", "sub\\..\\qel.ini"}) {
    SCOPED_TRACE(name);
    const std::string linux = plat::to_linux(name);
    EXPECT_NE(linux[0], '/') << linux << ": relative to the removed folder";
    errno = 0;
    const int h = plat::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0664);
    EXPECT_LT(h, 0);
    EXPECT_EQ(errno, ENOENT);
    if (h >= 0) (void)plat::close(h);
    EXPECT_FALSE(plat::exists(name));
  }
  // The start folder's drive still names the start folder (here the
  // sandbox, which stands): its names are made there.
  const int d = plat::open("D:\\made.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
  EXPECT_GE(d, 3);
  if (d >= 0) EXPECT_EQ(plat::close(d), 0);
  EXPECT_TRUE(plat::exists(root_ + "/made.txt"));
  // Nothing landed in the root.
  struct stat after {};
  const bool rootHas = ::stat("/qel.ini", &after) == 0;
  EXPECT_EQ(rootHas, rootHad);
  if (rootHad && rootHas) EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(::access(("/qel.in~" + std::to_string(::getpid())).c_str(), F_OK), -1);
}

}  // namespace dospath_test
