// The shared start-up's routine that tells an option of a program whose
// options begin with "/" (GOZ, HUV, RIXV) from a path.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/START.h"

namespace start_test {

namespace {

// A word is an option when it begins with "/" and is not a path: a second
// "/" makes it a path, and so does a file or folder of that name.  An
// option whose argument is free text (RIXV's /Z, its letter given) is
// that option with any "/" in its argument; other letters keep the path
// rule, and an existing file or folder stays a path.
TEST(StartOptions, APathIsNeverAnOption) {
  char dir[] = "/tmp/qelopcjaXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const struct {
    std::string word;
    const char* wholeArg;
    bool option;
  } cases[] = {
      {"/N", "", true},
      {"/p", "", true},
      // "/" and one letter alone is an option whatever the disk holds (a
      // folder "p" at the root included); a longer word keeps the path rule.
      {"/r", "", true},
      {"/Z", "", true},
      {"/t", "", true},
      {"/D", "", true},
      {"/ZPodaj^kod#KOD#ustaw#", "", true},
      {"/?", "", true},
      {"/srv/bazy/katalog", "", false},       // a second "/", whether it exists or not
      {"/home/jan.kowalski/bazy/kat", "", false},
      {"/N/", "", false},
      // A database named like an option, given with its folder.
      {"//p", "", false},
      {"/./p", "", false},
      {dir, "", false},                       // an existing folder under the root
      {"/tmp", "", false},                    // an existing folder, one "/"
      {"/tm", "", true},                      // no such file or folder: an option
      {"katalog", "", false},                 // no "/" first: a name
      {"../bazy/katalog", "", false},
      {"-N", "", false},
      {"", "", false},
      {"/ZPodaj#KOD#wyniki/ustaw#", "", false},  // no free-text letter: a path
      {"/ZData^(dd/mm/rr)#DATA#ustaw#", "Z", true},
      {"/ZPodaj#KOD#wyniki/ustaw#", "Z", true},
      {"/zPodaj#KOD#/tmp/ustaw#", "Z", true},    // either case
      {"/Z/", "Z", true},
      {"/Z", "Z", true},
      {"/S/x", "Z", false},                      // not the free-text letter
      {"/srv/bazy/katalog", "Z", false},
      {dir, "Z", false},                         // an existing folder
      {"Z/x", "Z", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(STARTopcja(c.word.c_str(), c.wholeArg), c.option) << c.word << " with \"" << c.wholeArg << "\"";
  rmdir(dir);
}

// A folder named "p" at the root of the disk: "/p" stays an option (GOZ
// katalog /N /P /D must not take /P for the database).  Shown in a child
// whose root is a folder of its own that holds "p" (a mount namespace of
// its own, so nothing is made at the machine's root); skipped where the
// system does not give one.
TEST(StartOptions, AFolderAtTheRootNamedLikeAnOptionIsNoPath) {
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    char result = 's';
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("none", "/mnt", "tmpfs", 0, nullptr) == 0 && mkdir("/mnt/p", 0755) == 0 &&
        mkdir("/mnt/dane", 0755) == 0 && chroot("/mnt") == 0 && chdir("/") == 0) {
      // "/p" an option, "/dane" (an existing folder, a longer word) a path.
      result = STARTopcja("/p") && STARTopcja("/P") && !STARTopcja("/dane") ? 'y' : 'n';
    }
    (void)!write(pipefd[1], &result, 1);
    _exit(0);
  }
  close(pipefd[1]);
  char result = 0;
  (void)!read(pipefd[0], &result, 1);
  close(pipefd[0]);
  waitpid(pid, nullptr, 0);
  if (result == 's') GTEST_SKIP() << "no mount namespace of its own here";
  EXPECT_EQ(result, 'y');
}

}  // namespace

}  // namespace start_test
