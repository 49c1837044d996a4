// The write window of the loans file seen from several desks: a full disk
// at each write of a return, a desk stopped inside a window, a message
// waiting for its Esc while another desk reads, the reader's loan limit and
// reservations in one second checked under the lock, and a file put in the
// loans file's place between two look-ups.  Each desk is a process of its
// own (fork), as at a library.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXSPR.h"
#include "joxdump.h"
#include "loansfile.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/harness.h"

namespace window_test {

namespace {

using loanstest::LoansTest;

// The state letter of the loans file's header.
char state() {
  std::string bytes;
  if (!plat::read_file("kat.jox", bytes) || bytes.size() < 29) return '?';
  return bytes[28];
}

// The exit code of a child, -1 when it did not end by itself.
int exitOf(pid_t p) {
  int status = 0;
  if (waitpid(p, &status, 0) != p || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The exit code of a child that must end within the time given, or -1
// (killed) when it still waits then.
int exitWithin(pid_t p, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(p, &status, WNOHANG) == p) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > until) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A desk of its own in a child: the loans file opened afresh, the engine's
// pages of the parent forgotten.
void ownDesk() {
  loans::ZAMjox();
  btCacheReset();
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(90);
}

// ---------------------------------------------------------------- full disk

// The write that fails: the n-th write of the loans file or its journal
// (told by the name the handle has).
int g_failAt = 0;
int g_writes = 0;
int writeFails(plat::FileOp op, int h, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Write) return 0;
  char path[64], link[512] = {};
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", h);
  if (readlink(path, link, sizeof link - 1) < 0) return 0;
  const std::string name(link);
  if (name.size() < 7) return 0;
  const std::string tail = name.substr(name.size() - 7);
  if (tail != "KAT.JOX" && tail != "KAT.JO~" && tail != "kat.jox" && tail != "kat.jo~") return 0;
  return ++g_writes == g_failAt ? ENOSPC : 0;
}

// A return whose writes meet a full disk, at each of them in turn: the
// return is done whole or refused whole with message 0110, the window
// undone, the file closed (Z) and open for reading, no lock, no log line;
// the desk goes on (never ended).
TEST_F(LoansTest, ReturnOnAFullDiskAtEachWriteIsDoneWholeOrRefusedWhole) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\nlend k2 c1 6 7 11750 14\n"), "");
  const std::string before = dump();
  const std::string logBefore = log();
  std::string after;
  int refused = 0;
  for (int n = 1; n < 200 && after.empty(); ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    pid_t p = fork();
    if (p == 0) {
      returnOf("k1", "c1", 5);
      qeltest::feed_keys("\\ESC \\ESC \\ESC");
      loans::BLAnr = 0;
      g_failAt = n;
      g_writes = 0;
      plat::set_fault_injector(writeFails);
      const int rc = loans::SKRindW();
      plat::set_fault_injector(nullptr);
      // Still a desk: the file open for reading, no lock.
      const int idx = SZUFD(loans::FDjox);
      if (loans::FDjox <= 0 || idx < 0 || metrpo[idx].access != 0 || FDsem != -1) _exit(20);
      if (rc == 0) _exit(g_writes < n ? 10 : 11);
      _exit(loans::BLAnr == 110 ? 12 : 13);
    }
    const int code = exitOf(p);
    // 11: done although a write of the file failed.
    ASSERT_TRUE(code == 10 || code == 12) << "exit " << code;
    EXPECT_FALSE(lockLeft());
    EXPECT_EQ(state(), 'Z');
    EXPECT_FALSE(plat::exists("kat.jo~"));
    loans::ZAMjox();
    btCacheReset();
    ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
    if (code == 12) {
      ++refused;
      EXPECT_EQ(dump(), before) << "a return refused is wholly absent";
      EXPECT_EQ(log(), logBefore);
    } else {
      // Written whole: the writes are all behind.
      after = dump();
      EXPECT_NE(after, before);
      EXPECT_NE(after.find("pw key=64 data=47 dups=N keys=1\n"), std::string::npos) << after;
      EXPECT_NE(after.find("lw key=32 data=79 dups=N keys=1\n"), std::string::npos) << after;
    }
  }
  EXPECT_FALSE(after.empty()) << "the return never went through";
  EXPECT_GE(refused, 3) << "the return's writes were not all met";
}

// --------------------------------------------------------------- messages

// A key script that tells, through a pipe, each time the desk reads from
// it, and hands it the keys the test writes into another.
struct Gate {
  int ready;
  int keys;
};

ssize_t gateRead(void* cookie, char* buf, size_t) {
  Gate* g = static_cast<Gate*>(cookie);
  const char r = 'r';
  if (write(g->ready, &r, 1) != 1) return -1;
  return read(g->keys, buf, 1);
}

// A return refused (the loan was returned at another desk) shows 0485 and
// waits for its Esc: meanwhile another desk opens the loans file and reads
// it, no lock is held and the file is closed.
TEST_F(LoansTest, AMessageWaitsWithTheLockReleasedAndTheFileClosed) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\n"), "");
  const std::string before = dump();
  int ready[2], keys[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(keys), 0);
  pid_t a = fork();
  if (a == 0) {
    close(ready[0]);
    close(keys[1]);
    ownDesk();
    static Gate gate{ready[1], keys[0]};
    cookie_io_functions_t io{gateRead, nullptr, nullptr, nullptr};
    qeltest::drop_script();
    FDskr = fopencookie(&gate, "rb", io);
    setvbuf(FDskr, nullptr, _IONBF, 0);
    // The desk shows k2 lent to c1, which it is not (any more).
    std::memset(loans::OPIindWP, 0, sizeof loans::OPIindWP);
    std::memcpy(loans::PTRideWP, loanstest::ident("c1").data(), 32);
    std::memcpy(loans::PTRsygWP, loanstest::ident("k2").data(), 32);
    loans::nrdok[0] = 6;
    loans::BLAnr = 0;
    const int rc = loans::SKRindW();
    _exit(rc == -1 && loans::BLAnr == 485 ? 0 : 1);
  }
  close(ready[1]);
  close(keys[0]);
  // The desk waits for a key: its message.
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_FALSE(lockLeft()) << "the lock is held while the message waits";
  EXPECT_EQ(state(), 'Z') << "the loans file is open for writing while the message waits";
  // Another desk reads the loans file meanwhile.
  pid_t b = fork();
  if (b == 0) {
    ownDesk();
    _exit(loans::SPRwyp(reinterpret_cast<const uint8_t*>(loanstest::ident("k1").data())) == 0 ? 0 : 1);
  }
  EXPECT_EQ(exitWithin(b, 10), 0) << "the other desk could not read while the message waited";
  const char* esc = "\\ESC \\ESC \\ESC ";
  ASSERT_EQ(write(keys[1], esc, std::strlen(esc)), static_cast<ssize_t>(std::strlen(esc)));
  close(keys[1]);
  EXPECT_EQ(exitWithin(a, 10), 0);
  close(ready[0]);
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  EXPECT_EQ(dump(), before);
}

// ------------------------------------------------------------ killed desk

// A desk stopped inside a write window (killed after the engine wrote its
// pages) leaves the file for the repair.  The desks already running say so
// at their next read and go on (their menu takes over); a desk opening the
// file is refused with the same words; after the repair both read again.
TEST_F(LoansTest, ADeskKilledInsideAWriteIsNamedForTheRepairAndTheOthersGoOn) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\n"), "");
  const std::string before = dump();
  pid_t p = fork();
  if (p == 0) {
    ownDesk();
    loan("k2", "c1", 6, 7);
    loans::MOVstrWP();
    if (loans::OTWbazRw('w') != 0) _exit(3);
    if (loans::INDadde("lw", 7, 1) != 0) _exit(4);
    btWriteBackFile(static_cast<int16_t>(loans::FDjox));
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(p, &status, 0), p);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(state(), 'M');
  // A desk that had the file open: its look-up stops with the repair named.
  pid_t running = fork();
  if (running == 0) {
    qeltest::feed_keys("\\ESC \\ESC");
    try {
      loans::SPRwyp(reinterpret_cast<const uint8_t*>(loanstest::ident("k1").data()));
    } catch (const loans::JOXprzerwa&) {
      _exit(std::strcmp(loans::BLAtek, loans::kJoxNaprawa) == 0 && FDsem == -1 ? 0 : 2);
    }
    _exit(1);
  }
  EXPECT_EQ(exitWithin(running, 20), 0) << "the running desk did not say the file needs the repair";
  // A desk opening the file now.
  pid_t opening = fork();
  if (opening == 0) {
    qeltest::feed_keys("\\ESC \\ESC");
    loans::ZAMjox();
    btCacheReset();
    const int rc = loans::OTWbazw(loans::JOXnaz(), 'R');
    _exit(rc == -1 && std::strcmp(loans::BLAtek, loans::kJoxNaprawa) == 0 ? 0 : 1);
  }
  EXPECT_EQ(exitWithin(opening, 20), 0);
  // The repair puts the file back as it was; the desk reads again.
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(btREST("kat.jox", 0, nullptr), 0);
  EXPECT_EQ(loans::SPRwyp(reinterpret_cast<const uint8_t*>(loanstest::ident("k1").data())), 0);
  EXPECT_EQ(dump(), before);
}

// ------------------------------------------------------------ left journal

// The loans file's journal left beside the closed file by a desk stopped
// around a write (after the journal was made but before the file changed,
// or after the commit but before the journal went): the next desk's write
// open sets it aside (.GOZ) with a line in the session log and lends, as
// a database file's write open does, instead of sending the desks to the
// repair.
char stateOf(const std::string& bytes) { return bytes.size() > 28 ? bytes[28] : '?'; }

TEST(LoansJournal, AJournalBesideTheClosedFileIsSetAsideByTheNextDesk) {
  qeltest::Sandbox box;
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::makeLoansFile("kat", 3); }), "");
  const std::string name = box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  const std::string original = box.read(name);
  // The journal and what it is set aside as, by their names on the disk.
  const auto there = [&](const std::string& f) { return qeltest::inDir(box, [&] { return plat::exists(f); }); };
  int left = 0;
  for (int k = 1; k < 200; ++k) {
    SCOPED_TRACE("write or sync " + std::to_string(k));
    qeltest::inDir(box, [] {
      for (const char* f : {"kat.jo~", "kat.jo~.GOZ", "TMP/kat.tmp", "qel.log"}) plat::remove(f);
      return 0;
    });
    box.write(name, original);
    int rc = -1;
    qeltest::inDir(box, [&] { return rc = loanstest::deskOperation("kat", 'W', k, true); });
    ASSERT_GE(rc, 0) << "the lend failed at its step " << -rc;
    if (rc == 0) break;
    const std::string bytes = box.read(name);
    // A file left open for writing is the repair's (GOZ's tests); a closed
    // one with its journal beside it is the case here.
    if (stateOf(bytes) != 'Z' || !there("kat.jo~")) continue;
    ++left;
    const bool lent = bytes != original;
    // The next desk returns the loan of B1: done, the journal set aside and
    // logged, the file not left open.
    qeltest::inDir(box, [&] { return rc = loanstest::deskOperation("kat", 'Z', 0); });
    ASSERT_EQ(rc, 0) << "the next desk was refused";
    EXPECT_FALSE(there("kat.jo~"));
    EXPECT_TRUE(there("kat.jo~.GOZ"));
    const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
    EXPECT_NE(log.find(".GOZ"), std::string::npos) << log;
    const std::string d = loanstest::dumpJox(box.path(name));
    EXPECT_EQ(d.find("book=\"B1\" ref=2"), std::string::npos) << d;
    // The stopped lend is whole or absent, as its commit reached the disk.
    EXPECT_EQ(d.find("book=\"B9\" ref=2 reader=\"R1\"") != std::string::npos, lent) << d;
  }
  // Stops before the file changed and after the commit.
  EXPECT_GE(left, 2);
}

// ------------------------------------------------------------ loan limit

class LimitTest : public LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    keepStd_ = loans::OPIstdD;
    keepC_ = loans::StatuC;
    keepLim_ = loans::CzyLim;
    // Category 0 of the readers: at most two loans.
    loans::OPIstdD.rows[0][4] = 2;
    loans::StatuC = 0;
    loans::CzyLim = 0;
    loans::OPIsygD[1].count = 0;
  }
  void TearDown() override {
    loans::OPIstdD = keepStd_;
    loans::StatuC = keepC_;
    loans::CzyLim = keepLim_;
    LoansTest::TearDown();
  }
  LoanStandards keepStd_{};
  int keepC_ = 0, keepLim_ = 0;
};

// The desk showed the reader with no loan; meanwhile another desk lent the
// reader two copies: the limit is reached, so the lend asks first, with
// the lock released; Enter refuses, T lends all the same.
TEST_F(LimitTest, ALimitReachedAtAnotherDeskIsAskedUnderTheLock) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\nlend k2 c1 6 7 11750 14\n"), "");
  const std::string before = dump();
  loan("k3", "c1", 8, 7);
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::SPRwpi(0), -1);
  EXPECT_EQ(dump(), before);
  expectIdle();
  loan("k3", "c1", 8, 7);
  qeltest::feed_keys("T");
  EXPECT_EQ(loans::SPRwpi(0), 0);
  EXPECT_NE(dump().find("lw key=32 data=79 dups=N keys=3\n"), std::string::npos);
  expectIdle();
}

// Another desk that lends the reader c1 one more copy each time the desk
// under test reads a key, before it hands it that key (T).
struct LendingDesk {
  int lent = 0;
  std::string pending;
};

ssize_t lendingRead(void* cookie, char* buf, size_t) {
  LendingDesk* d = static_cast<LendingDesk*>(cookie);
  if (d->pending.empty()) {
    if (d->lent >= 8) return 0;
    const pid_t p = fork();
    if (p == 0) {
      ownDesk();
      loanstest::fillLoan("k" + std::to_string(20 + d->lent), "c1", 20 + d->lent, 7, loanstest::kToday, 30, "");
      _exit(loans::WPIindW() == 0 ? 0 : 1);
    }
    if (exitWithin(p, 30) != 0) return -1;
    ++d->lent;
    d->pending = "T ";
  }
  buf[0] = d->pending[0];
  d->pending.erase(0, 1);
  return 1;
}

// The reader's loans change at another desk at every attempt of a lend:
// each time the limit is found reached anew, asked and accepted, another
// copy is lent to the reader meanwhile.  After five attempts the lend is
// given up with 1550, nothing lent on a state it did not judge, and no
// lock left.
TEST_F(LimitTest, ALendWhoseStateChangesAtEveryAttemptIsGivenUp) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 14\nlend k2 c1 6 7 11750 14\n"), "");
  static LendingDesk other;
  other = LendingDesk{};
  cookie_io_functions_t io{lendingRead, nullptr, nullptr, nullptr};
  qeltest::drop_script();
  FDskr = fopencookie(&other, "rb", io);
  ASSERT_NE(FDskr, nullptr);
  setvbuf(FDskr, nullptr, _IONBF, 0);
  loan("k9", "c1", 9, 7);
  loans::BLAnr = 0;
  EXPECT_EQ(loans::SPRwpi(0), -1);
  EXPECT_EQ(loans::BLAnr, 1550);
  // Shown (in the desk's code page) on the message line.
  EXPECT_NE(std::string(loans::BLAtek).find(MZ("Baza chwilowo zajęta - nie wypożyczono")), std::string::npos);
  // Asked at each of the five attempts, a copy lent by the other desk each
  // time (and at the keys read after them: the message's wait).
  EXPECT_GE(other.lent, 5);
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  const std::string d = dump();
  EXPECT_EQ(d.find("book=\"K9\""), std::string::npos) << d;
  EXPECT_NE(d.find("lw key=32 data=79 dups=N keys=" + std::to_string(2 + other.lent) + "\n"), std::string::npos) << d;
  expectIdle();
}

// Two desks lend to one reader at the same moment, each the reader's loans
// shown as none, the limit one loan, warnings answered with Enter: one
// loan is made in every round.
TEST_F(LimitTest, TwoDesksLendingToOneReaderKeepItsLimit) {
  loans::OPIstdD.rows[0][4] = 1;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string b0 = "k" + std::to_string(2 * round), b1 = "k" + std::to_string(2 * round + 1);
    const std::string reader = "c" + std::to_string(round);
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    pid_t pids[2];
    for (int n = 0; n < 2; ++n) {
      pids[n] = fork();
      if (pids[n] != 0) continue;
      ownDesk();
      qeltest::feed_keys("\\ENTE \\ESC \\ENTE \\ESC \\ENTE \\ESC");
      loanstest::fillLoan(n == 0 ? b0 : b1, reader, 2 * round + n + 1, 100 + round, loanstest::kToday, 30, "");
      std::this_thread::sleep_until(start);
      _exit(loans::SPRwpi(0) == 0 ? 0 : 1);
    }
    const int r0 = exitWithin(pids[0], 30), r1 = exitWithin(pids[1], 30);
    EXPECT_TRUE((r0 == 0 && r1 == 1) || (r0 == 1 && r1 == 0)) << r0 << " " << r1;
  }
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  EXPECT_NE(dump().find("pw key=64 data=47 dups=N keys=6\n"), std::string::npos) << dump();
  EXPECT_FALSE(lockLeft());
}

// ----------------------------------------------------------- reservations

// Two readers reserve one copy in the same second, each at a desk of its
// own: both are queued, the first to come first, the second a second
// later; the first reader reserving again is refused with 0165.
TEST_F(LoansTest, TwoReservationsOfOneCopyInOneSecondAreBothQueued) {
  for (const char* reader : {"c1", "c2"}) {
    pid_t p = fork();
    if (p == 0) {
      ownDesk();
      qeltest::feed_keys("\\ESC \\ESC");
      reservation("k1", reader, 5, reader[1] == '1' ? 7 : 8, loanstest::kToday6, "235958");
      loans::BLAnr = 0;
      _exit(loans::WPIindR() == 0 && loans::BLAnr == 0 ? 0 : 1);
    }
    EXPECT_EQ(exitWithin(p, 20), 0) << reader;
  }
  loans::ZAMjox();
  btCacheReset();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  const std::string d = dump();
  const size_t first = d.find("date=240305 time=235958 ref=7 reader=\"C1\"");
  const size_t second = d.find("date=240305 time=235959 ref=8 reader=\"C2\"");
  EXPECT_NE(first, std::string::npos) << d;
  EXPECT_NE(second, std::string::npos) << d;
  EXPECT_LT(first, second);
  EXPECT_NE(d.find("pr key=64 data=44 dups=N keys=2\n"), std::string::npos) << d;
  // The same reader again in the same second: 0165, nothing added.
  reservation("k1", "c1", 5, 7, loanstest::kToday6, "235958");
  qeltest::feed_keys("\\ESC");
  loans::BLAnr = 0;
  EXPECT_EQ(loans::WPIindR(), -1);
  EXPECT_EQ(loans::BLAnr, 165);
  EXPECT_EQ(dump(), d);
  expectIdle();
}

// ------------------------------------------------- a file put in its place

// Another program puts a new loans file in place (as the compression does,
// the old one kept aside) and a desk lends in it: a desk that had the old
// file open reads the new one at its next look-up and sees the loan.
TEST_F(LoansTest, AFilePutInTheLoansFilesPlaceIsReadAtTheNextLookUp) {
  const std::string keep = loanstest::ident("k1");
  const auto key = reinterpret_cast<const uint8_t*>(keep.data());
  ASSERT_EQ(loans::SPRwyp(key), -1);
  pid_t p = fork();
  if (p == 0) {
    ownDesk();
    loans::ZAMjox();
    if (plat::copy_file("kat.jox", "rob.jox") != 0) _exit(2);
    if (plat::rename("kat.jox", "kat.jxs") != 0 || plat::rename("rob.jox", "kat.jox") != 0) _exit(3);
    if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) _exit(4);
    loan("k1", "c1", 5, 7);
    _exit(loans::WPIindW() == 0 ? 0 : 5);
  }
  ASSERT_EQ(exitWithin(p, 20), 0);
  EXPECT_EQ(loans::SPRwyp(key), 0) << "the desk still reads the file put aside";
  EXPECT_TRUE(plat::is_open_file(loans::FDjox, "kat.jox"));
  expectIdle();
}

}  // namespace

}  // namespace window_test
