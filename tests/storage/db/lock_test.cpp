// Lock files: the database lock and the document lock between processes,
// stale locks of processes that no longer run, and the switch that turns
// them off.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace {

class LockTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_EQ(mkdir("TMP", 0755), 0);
    std::strcpy(NAZbaz, "kat");
    wskop3 = 0x40;
  }
  void TearDown() override {
    for (pid_t p : children_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    DbTest::TearDown();
  }

  // A child process that takes a lock and holds it until it is killed
  // (or, with die, is killed at once without releasing it).  Returns once
  // the lock is held.
  pid_t holder(const char* base, int document, bool die) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t p = fork();
    if (p == 0) {
      close(fds[0]);
      std::strcpy(NAZbaz, base);
      nrdok = document;
      int rc = document ? SemaNr(0) : Sema(256);
      char ok = rc == 0 ? 'y' : 'n';
      (void)!write(fds[1], &ok, 1);
      if (die) raise(SIGKILL);
      for (;;) pause();
    }
    close(fds[1]);
    char ok = 0;
    EXPECT_EQ(read(fds[0], &ok, 1), 1);
    close(fds[0]);
    EXPECT_EQ(ok, 'y');
    if (die) {
      waitpid(p, nullptr, 0);
    } else {
      children_.push_back(p);
    }
    return p;
  }

  void kill_holder(pid_t p) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
    children_.erase(std::remove(children_.begin(), children_.end(), p), children_.end());
  }

 private:
  std::vector<pid_t> children_;
};

TEST_F(LockTest, DatabaseLockIsHeldByOneProcessAtATime) {
  pid_t other = holder("kat", 0, false);
  EXPECT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.tmp"});
  std::string owner = dbtest::readFile("TMP/kat.tmp");
  EXPECT_NE(owner.find(" " + std::to_string(other)), std::string::npos) << owner;

  std::strcpy(BLAtek, "-");
  EXPECT_EQ(Sema(256), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Bazy nie można modyfikować; sprawdź uprawnienia sieciowe"));
  EXPECT_EQ(FDsem, -1);
  // A release by a program that does not hold the lock leaves it alone.
  EXPECT_EQ(Sema(1), 0);
  EXPECT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.tmp"});

  kill_holder(other);  // its lock file stays behind: a stale lock
  EXPECT_EQ(Sema(256), 0);
  EXPECT_NE(FDsem, -1);
  EXPECT_NE(dbtest::readFile("TMP/kat.tmp").find(" " + std::to_string(getpid())), std::string::npos);
  EXPECT_EQ(Sema(1), 0);
  EXPECT_EQ(FDsem, -1);
  EXPECT_TRUE(dbtest::listDir("TMP").empty());
}

TEST_F(LockTest, StaleLockOfAKilledProcessIsTakenOver) {
  holder("kat", 0, true);
  ASSERT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.tmp"});
  EXPECT_EQ(Sema(0), 0);
  EXPECT_EQ(Sema(1), 0);
  EXPECT_TRUE(dbtest::listDir("TMP").empty());
}

TEST_F(LockTest, LockOfAnotherHostIsNeverTakenOver) {
  dbtest::writeFile("TMP/kat.tmp", "no-such-host.example 1\n");
  EXPECT_EQ(Sema(256), -1);
  // Nor is a lock file that names no owner.
  dbtest::writeFile("TMP/kat.tmp", "");
  EXPECT_EQ(Sema(256), -1);
  EXPECT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.tmp"});
}

TEST_F(LockTest, DocumentLockIsTriedOnceAndNamesItsDatabase) {
  pid_t other = holder("kat", 1234, false);
  EXPECT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.1234"});

  nrdok = 1234;
  std::strcpy(BLAtek, "-");
  EXPECT_EQ(SemaNr(0), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Dokument niedostępny, być może modyfikowany przez kogoś innego"));
  // The same document of another database in the same directory is free.
  std::strcpy(NAZbaz, "inna");
  EXPECT_EQ(SemaNr(0), 0);
  EXPECT_EQ(dbtest::listDir("TMP"), (std::vector<std::string>{"inna.1234", "kat.1234"}));
  nrdok = 99;  // the release removes the lock taken, whatever the current document
  EXPECT_EQ(SemaNr(1), 0);
  EXPECT_EQ(FDnrd, -1);
  kill_holder(other);
  std::strcpy(NAZbaz, "kat");
  nrdok = 1234;
  EXPECT_EQ(SemaNr(0), 0);
  EXPECT_EQ(SemaNr(1), 0);
  EXPECT_TRUE(dbtest::listDir("TMP").empty());
}

TEST_F(LockTest, LocksPathsFollowTheDatabasePath) {
  std::strcpy(NAZbaz, "C:\\DB\\CAT");
  EXPECT_EQ(SemaNaz(), 10);
  EXPECT_STREQ(ROBtmp, "C:\\DB\\TMP\\CAT");
  std::strcpy(NAZbaz, "CAT");
  EXPECT_EQ(SemaNaz(), 4);
  EXPECT_STREQ(ROBtmp, "TMP\\CAT");
}

TEST_F(LockTest, WithLocksOffNothingIsTouched) {
  wskop3 = 0;
  ASSERT_EQ(rmdir("TMP"), 0);
  EXPECT_EQ(Sema(0), 0);
  EXPECT_EQ(Sema(1), 0);
  EXPECT_EQ(SemaNr(0), 0);
  EXPECT_EQ(SemaNr(1), 0);
  EXPECT_EQ(FDsem, -1);
  EXPECT_EQ(FDnrd, -1);
  EXPECT_FALSE(dbtest::fileExists("TMP"));
}

TEST_F(LockTest, MissingTmpDirectoryRefusesTheProbe) {
  ASSERT_EQ(rmdir("TMP"), 0);
  EXPECT_EQ(Sema(256), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Bazy nie można modyfikować; sprawdź uprawnienia sieciowe"));
}

}  // namespace
