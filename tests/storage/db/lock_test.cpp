// Lock files: the database lock and the document lock between processes,
// stale locks of processes that no longer run, and the switch that turns
// them off.
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/inproc.h"

namespace db_lock_test {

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

  // Sets a file's times that many seconds into the past.
  static void setAge(const char* name, int seconds) {
    struct utimbuf t;
    t.actime = t.modtime = std::time(nullptr) - seconds;
    ASSERT_EQ(utime(name, &t), 0);
  }

  static std::string hostName() {
    char h[256] = {};
    gethostname(h, sizeof h - 1);
    return h;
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

  EXPECT_EQ(SemaProba(), -1);
  EXPECT_EQ(FDsem, -1);
  // A release by a program that does not hold the lock leaves it alone.
  EXPECT_EQ(Sema(1), 0);
  EXPECT_EQ(dbtest::listDir("TMP"), std::vector<std::string>{"kat.tmp"});

  // The probe (may this workstation write?) waits for the lock the other
  // holds, showing so, and never takes it for missing rights.  The other
  // ends meanwhile, once the wait shows (killed: its lock file stays
  // behind, a stale lock), and the probe takes the lock.
  ASSERT_EQ(setenv("QEL_FLUSHES", "waits", 1), 0);
  std::thread ender([&] {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (dbtest::readFile("waits").find("baza chwilowo zajęta") == std::string::npos &&
           std::chrono::steady_clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill_holder(other);
  });
  std::strcpy(BLAtek, "-");
  EXPECT_EQ(Sema(256), 0);
  ender.join();
  unsetenv("QEL_FLUSHES");
  EXPECT_EQ(dbtest::lastMessage(), "-");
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

// Which lock files found in the way are taken over, by what they hold,
// their age and whether someone holds their lock.
TEST_F(LockTest, ALockFileInTheWayIsTakenOverOnlyWhenNobodyCanOwnIt) {
  struct Case {
    const char* what;
    std::string content;
    int age;    // seconds since the file was last written
    bool held;  // someone holds the file's lock
    bool taken;
  };
  const std::string me = hostName() + " " + std::to_string(getpid()) + "\n";
  const Case cases[] = {
      {"the lock of another host", "no-such-host.example 1\n", 600, false, false},
      {"the lock of a live process of this host", me, 600, false, false},
      {"an empty lock file just made", "", 0, false, false},
      {"an empty lock file a minute old", "", 60, false, true},
      {"an empty lock file a minute old whose lock is held", "", 60, true, false},
      {"a lock file naming no owner, a minute old", "?\n", 60, false, true},
      // A process number is read whole: 2^32 + this process's number names
      // no process (never this live one), so the file a minute old has no
      // owner.
      {"a pid past what a pid holds, a minute old", hostName() + " " + std::to_string(4294967296LL + getpid()) + "\n",
       60, false, true},
      {"a pid of 20 digits, a minute old", hostName() + " 99999999999999999999\n", 60, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dbtest::writeFile("TMP/kat.tmp", c.content);
    setAge("TMP/kat.tmp", c.age);
    int other = -1;
    if (c.held) {
      other = plat::open("TMP/kat.tmp", O_RDWR);
      ASSERT_EQ(plat::lock(other, 0, 0, true, false), 0);
    }
    EXPECT_EQ(SemaProba(), c.taken ? 0 : -1);
    if (other != -1) plat::close_settled(other);
    if (c.taken) {
      EXPECT_EQ(dbtest::readFile("TMP/kat.tmp"), me);
      EXPECT_EQ(Sema(1), 0);
      EXPECT_TRUE(dbtest::listDir("TMP").empty());
    } else {
      EXPECT_EQ(dbtest::readFile("TMP/kat.tmp"), c.content);
      ::unlink("TMP/kat.tmp");
    }
  }
}

// A program killed at any step of taking a lock leaves nothing that stops
// the next one: no lock file, or one that names it (dead) as its owner.
namespace sweep {
int g_calls = 0;
int g_killAt = 0;  // the file call to be killed at; 0 none

int inject(plat::FileOp, int, uint32_t, uint32_t*) {
  if (++g_calls == g_killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}
}  // namespace sweep

TEST_F(LockTest, ATakerKilledAtAnyStepLeavesALockTheNextTakesOver) {
  enum Start { kFree, kDeadOwner, kOwnerless };
  const char* const startNames[] = {"no lock file", "the lock of a killed process", "an empty lock file a minute old"};
  for (int document : {0, 1234}) {
    const char* file = document ? "TMP/kat.1234" : "TMP/kat.tmp";
    auto take = [document] { return document ? SemaNr(0) : Sema(256); };
    auto release = [document] { return document ? SemaNr(1) : Sema(1); };
    for (Start start : {kFree, kDeadOwner, kOwnerless}) {
      auto prepare = [&] {
        if (start == kDeadOwner) holder("kat", document, true);
        if (start == kOwnerless) {
          dbtest::writeFile(file, "");
          setAge(file, 60);
        }
      };
      // A taker that runs to the end, to count its file calls; after
      // the last call comes the moment it holds the lock.
      int calls = 0;
      {
        prepare();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t p = fork();
        if (p == 0) {
          nrdok = document;
          sweep::g_calls = 0;
          sweep::g_killAt = 0;
          plat::set_fault_injector(sweep::inject);
          int rc = take();
          plat::set_fault_injector(nullptr);
          int msg = rc == 0 ? sweep::g_calls : -1;
          (void)!write(fds[1], &msg, sizeof msg);
          _exit(0);
        }
        close(fds[1]);
        ASSERT_EQ(read(fds[0], &calls, sizeof calls), static_cast<ssize_t>(sizeof calls));
        close(fds[0]);
        waitpid(p, nullptr, 0);
        ASSERT_GT(calls, 0) << startNames[start];
        ::unlink(file);
      }
      for (int n = 1; n <= calls + 1; ++n) {
        SCOPED_TRACE(std::string(document ? "document lock, " : "database lock, ") + startNames[start] +
                     ", killed at step " + std::to_string(n));
        prepare();
        pid_t p = fork();
        if (p == 0) {
          nrdok = document;
          sweep::g_calls = 0;
          sweep::g_killAt = n;
          plat::set_fault_injector(sweep::inject);
          take();
          ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(p, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        nrdok = document;
        ASSERT_EQ(take(), 0);
        EXPECT_EQ(dbtest::readFile(file), hostName() + " " + std::to_string(getpid()) + "\n");
        EXPECT_EQ(release(), 0);
        EXPECT_TRUE(dbtest::listDir("TMP").empty());
      }
    }
  }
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
  // A Linux path's directory ends at its last "/", as a DOS one's at "\\".
  std::strcpy(NAZbaz, "/srv/bazy/katalog");
  EXPECT_EQ(SemaNaz(), 14);
  EXPECT_STREQ(ROBtmp, "/srv/bazy/TMP/katalog");
  std::strcpy(NAZbaz, "../demo/katalog");
  EXPECT_EQ(SemaNaz(), 12);
  EXPECT_STREQ(ROBtmp, "../demo/TMP/katalog");
  std::strcpy(NAZbaz, "..\\demo/katalog");
  EXPECT_STREQ((SemaNaz(), ROBtmp), "..\\demo/TMP/katalog");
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

// The errno the lock files' creates fail with, and at which step: no room
// fails the content's write or the name's link, a refusal of the file
// system (no rights, a read-only disk) the create itself; with
// g_lockAtWrite the content's write (a failing disk, a file-size limit).
int g_lockErr = 0;
bool g_lockAtWrite = false;
int g_lockCreates = 0;  // the creates of lock files tried
int lockFault(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Open) ++g_lockCreates;
  if (plat::disk_full(g_lockErr)) return op == plat::FileOp::Write || op == plat::FileOp::Link ? g_lockErr : 0;
  if (g_lockAtWrite) return op == plat::FileOp::Write ? g_lockErr : 0;
  return op == plat::FileOp::Open ? g_lockErr : 0;
}

// No room for a lock file (a full disk, a full quota): said at once as the
// full disk (0105), without the retries of a lock held elsewhere and
// without blaming the network rights, and a failed write of the run (noted
// in its latch), whichever lock it was: the database lock and the document
// lock of a write, and the probe of whether this workstation may write at
// all.  A disk that refuses the lock otherwise (a failing disk, a read-only
// one, a file-size limit) fails the write the same way, said with the
// system's reason above the message of a failed write.  Only the refusal of
// the rights is no failed write: the probe says that the database cannot be
// modified (1265) and notes nothing.
TEST_F(LockTest, NoRoomForALockIsSaidAtOnceAsTheFullDisk) {
  plat::set_fault_injector(lockFault);
  const char* const full = MZ("Brak pamięci dyskowej");
  const char* const rights = MZ("Bazy nie można modyfikować; sprawdź uprawnienia sieciowe");
  auto probe = [] { return Sema(256); };
  auto database = [] { return Sema(0); };
  auto document = [] {
    nrdok = 77;
    return SemaNr(0);
  };
  const char* const failed = MZ("Wystąpił błąd wejścia - wyjścia");
  struct Case {
    const char* what;
    int (*take)();
    int err;
    const char* message;
    bool counted;
    bool atWrite = false;     // the content's write fails, not the create
    const char* reason = "";  // a plain part of the system's reason said above it
  };
  std::vector<Case> cases;
  for (const auto& [what, take] : {std::pair<const char*, int (*)()>{"the probe of the database lock", probe},
                                   {"the database lock", database},
                                   {"the document lock", document}}) {
    cases.push_back({what, take, ENOSPC, full, true});
    cases.push_back({what, take, EDQUOT, full, true});
    cases.push_back({what, take, EIO, failed, true, false, "odczytu lub zapisu dysku"});
    cases.push_back({what, take, EIO, failed, true, true, "odczytu lub zapisu dysku"});
    cases.push_back({what, take, EROFS, failed, true, false, "dysk tylko do odczytu"});
    cases.push_back({what, take, EFBIG, failed, true, true, "dopuszczaln"});
  }
  cases.push_back({"the probe of the database lock", probe, EACCES, rights, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::strerror(c.err) + (c.atWrite ? " at the write" : ""));
    g_lockErr = c.err;
    g_lockAtWrite = c.atWrite;
    plat::forget_write_failures();
    std::strcpy(BLAtek, "-");
    std::memset(ekranZ, ' ', 25 * 80);
    g_lockCreates = 0;
    EXPECT_EQ(c.take(), -1);
    EXPECT_EQ(dbtest::lastMessage(), c.message);
    // The reason stays on the screen above the message while it waits
    // (the database lock's screen is put back after it).
    if (*c.reason && c.take == document) {
      EXPECT_EQ(qeltest::screen_row(21).rfind("Nie mo", 0), 0u) << qeltest::screen_row(21);
      EXPECT_NE(qeltest::screen_row(21).find(c.reason), std::string::npos) << qeltest::screen_row(21);
    }
    // No room is not waited for: one attempt, not the rounds of a lock
    // held elsewhere.
    if (c.counted) {
      EXPECT_LE(g_lockCreates, 2);
    }
    EXPECT_EQ(plat::write_failure(), c.counted ? c.err : 0);
  }
  plat::set_fault_injector(nullptr);
  g_lockAtWrite = false;
  plat::forget_write_failures();
  EXPECT_EQ(FDsem, -1);
  EXPECT_EQ(FDnrd, -1);
  EXPECT_TRUE(dbtest::listDir("TMP").empty());
}

TEST_F(LockTest, MissingTmpDirectoryRefusesTheProbe) {
  ASSERT_EQ(rmdir("TMP"), 0);
  EXPECT_EQ(Sema(256), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Bazy nie można modyfikować; sprawdź uprawnienia sieciowe"));
}

// What lies at the lock's path when it is no lock file at all (a pipe, a
// device, a folder, a link that loops): nobody holds it, so it is not
// waited for as a lock another program holds; the lock cannot be made
// there, at once, with the reason, and the thing is left as it lies.
TEST_F(LockTest, ALockPathHoldingNoLockFileIsRefusedAtOnceAndLeftAsItLies) {
  struct Case {
    const char* what;
    std::function<void()> make;
    int err;
  };
  const Case cases[] = {
      {"a pipe nobody writes", [] { ASSERT_EQ(::mkfifo("TMP/kat.tmp", 0644), 0); }, ENXIO},
      {"a link to /dev/zero", [] { ASSERT_EQ(::symlink("/dev/zero", "TMP/kat.tmp"), 0); }, ENXIO},
      {"a folder", [] { ASSERT_EQ(::mkdir("TMP/kat.tmp", 0755), 0); }, EISDIR},
      {"a link that loops", [] { ASSERT_EQ(::symlink("kat.tmp", "TMP/kat.tmp"), 0); }, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    struct stat before {};
    ASSERT_EQ(::lstat("TMP/kat.tmp", &before), 0);
    const auto start = std::chrono::steady_clock::now();
    errno = 0;
    EXPECT_EQ(SemaProba(), -1);
    EXPECT_EQ(errno, c.err);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(FDsem, -1);
    struct stat after {};
    ASSERT_EQ(::lstat("TMP/kat.tmp", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    std::error_code ec;
    std::filesystem::remove("TMP/kat.tmp", ec);
  }
}

namespace readstop {
int g_reads = 0;
void count() { ++g_reads; }
}  // namespace readstop

// The owner line of a lock file in the way is read as every outside input
// is: a stop asked meanwhile is taken there; and only its start is read,
// whatever its length (a 3 GB file naming a live owner of another host
// is that owner's lock, read at once).
TEST_F(LockTest, TheOwnerLineIsReadAsAnOutsideInput) {
  dbtest::writeFile("TMP/kat.tmp", "no-such-host.example 1\n");
  ASSERT_EQ(::truncate("TMP/kat.tmp", 3LL << 30), 0);
  readstop::g_reads = 0;
  plat::set_read_stop(readstop::count);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SemaProba(), -1);
  plat::set_read_stop(nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_GE(readstop::g_reads, 1);
  struct stat st {};
  ASSERT_EQ(::stat("TMP/kat.tmp", &st), 0);
  EXPECT_EQ(st.st_size, 3LL << 30);
}

}  // namespace

}  // namespace db_lock_test
