// Stops and failures in the middle of a write open: a writer killed at every
// write of its run, a live writer seen from another process, and failures of
// the file calls injected at the places that matter.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"
#include "support/harness.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace crash_test {

using namespace storetest;

namespace {

class Crash : public StoreTest {};

const int kL = 32;
const char* kName = "RUN.DAT";
const char* kJournal = "RUN.DA~";

// Ten records of 10 to 280 bytes; with room, four of them deleted again so
// that the run takes all its blocks from the free list.
std::vector<int32_t> prepare(bool room) {
  std::vector<int32_t> recs;
  EXPECT_EQ(MAKEF(kName, kL), 0);
  int32_t h = openOk(kName, 'W');
  for (int i = 0; i < 10; ++i) {
    Bytes d = pattern(10 + 30 * i, static_cast<uint32_t>(i));
    int32_t r = 0;
    EXPECT_EQ(ADDREC(h, &r, d.data(), static_cast<int32_t>(d.size()), 0), 0);
    recs.push_back(r);
  }
  if (room) {
    for (int i = 5; i < 9; ++i) EXPECT_EQ(DELREC(h, recs[static_cast<size_t>(i)]), 0);
  }
  EXPECT_EQ(CLOSEF(h), 0);
  return recs;
}

// The records of a closed file as the library reads them.
std::map<int32_t, Bytes> contents(const std::vector<int32_t>& numbers) {
  std::map<int32_t, Bytes> out;
  int32_t h = openOk(kName, 'R');
  for (int32_t n : numbers) {
    Bytes b(4000);
    int32_t len = 4000;
    EXPECT_EQ(GETREC(h, n, b.data(), &len), 0) << n;
    b.resize(static_cast<size_t>(len));
    out[n] = b;
  }
  EXPECT_EQ(CLOSEF(h), 0);
  return out;
}

// The run: rewrites, a deletion and additions under a V journal, then the
// close.  The result is the number of the step that failed, 0 for none.
int runWrites(const std::vector<int32_t>& recs, bool grow) {
  int32_t h = 0, L = 0, r = 0;
  if (OPENF(kName, 'V', &h, &L) != 0) return 1;
  Bytes a = pattern(10, 50), b = pattern(110, 51), c = pattern(grow ? 200 : 50, 52), d = pattern(20, 53);
  if (PUTREC(h, recs[0], a.data(), 10) != 0) return 2;
  if (PUTREC(h, recs[1], b.data(), 110) != 0) return 3;
  if (DELREC(h, recs[2]) != 0) return 4;
  if (ADDREC(h, &r, c.data(), static_cast<int32_t>(c.size()), 0) != 0) return 5;
  if (PUTREC(h, recs[3], d.data(), 20) != 0) return 6;
  if (grow && ADDREC(h, &r, b.data(), 110, 1) != 0) return 7;
  if (CLOSEF(h) != 0) return 8;
  return 0;
}

TEST_F(Crash, AWriterKilledAtAnyWriteLeavesTheOldOrTheNewState) {
  for (bool grow : {false, true}) {
    for (bool half : {false, true}) {
      SCOPED_TRACE(std::string(grow ? "growing" : "in place") + (half ? ", write cut in half" : ""));
      ::unlink(kName);
      ::unlink(kJournal);
      std::vector<int32_t> recs = prepare(!grow);
      std::vector<int32_t> live;
      ASSERT_EQ(checkSound(kName, &live), "");
      std::map<int32_t, Bytes> oldRecords = contents(live);
      Bytes atOpen = readFile(kName);

      // A full run, counting its writes; the last header write is the one
      // that declares the file closed.
      int pipefd[2];
      ASSERT_EQ(::pipe(pipefd), 0);
      int status = runChild([&] {
        installFaults(FaultPlan{});
        int rc = runWrites(recs, grow);
        int32_t writes = 0, headerAt = 0;
        for (const LoggedCall& c : faultLog()) {
          if (c.op != static_cast<int>(plat::FileOp::Write)) continue;
          ++writes;
          if (c.count == 128) headerAt = writes;
        }
        int32_t msg[3] = {rc, writes, headerAt};
        (void)!::write(pipefd[1], msg, sizeof msg);
      });
      int32_t msg[3] = {-1, 0, 0};
      ASSERT_EQ(::read(pipefd[0], msg, sizeof msg), static_cast<ssize_t>(sizeof msg));
      ::close(pipefd[0]);
      ::close(pipefd[1]);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(msg[0], 0);
      const int32_t writes = msg[1], closedAt = msg[2];
      ASSERT_GT(writes, 10);
      ASSERT_GT(closedAt, 3);
      Bytes afterRun = readFile(kName);
      ASSERT_EQ(checkSound(kName), "");

      // Every write; in the sanitizer build's run the first and last few,
      // those round the closing header and every third between.
      const bool every = !qeltest::sanitizer_run();
      for (int32_t n = 1; n <= writes; ++n) {
        if (!every && n > 4 && n < writes - 3 && std::abs(n - closedAt) > 2 && n % 3 != 0) continue;
        SCOPED_TRACE("killed at write " + std::to_string(n));
        writeFile(kName, atOpen);
        ::unlink(kJournal);
        status = runKilledAtWrite(n, [&] { runWrites(recs, grow); }, half);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);

        ASSERT_EQ(btREST(kName, 0, nullptr), 0);
        EXPECT_FALSE(fileExists(kJournal));
        Bytes f = readFile(kName);
        if (n > closedAt) {
          EXPECT_EQ(diff(f, afterRun), "");
        } else if (f != afterRun || n < closedAt) {
          if (!grow) {
            EXPECT_EQ(diff(f, atOpen), "");
          } else {
            // Blocks added during the open come back as free blocks.
            EXPECT_EQ(checkSound(kName), "");
            EXPECT_EQ(rawHeader(f).records, rawHeader(atOpen).records);
            EXPECT_EQ(contents(live), oldRecords);
          }
        }
        int32_t h = openOk(kName, 'V');
        ASSERT_EQ(CLOSEF(h), 0);
      }
    }
  }
}

// A write open that writes more blocks than it can hold flushes on the way:
// a stop at any of its writes (or in the middle of one) still leaves,
// after the repair, the file of the open or the file of the close.  The
// run rewrites 700 one-block records (before-images) and adds 600 (new
// blocks), 1300 blocks in all.  The sweep stops the run at every write that
// is not a block write (journal records, headers) and at the writes around
// them, at the first and last writes, and at every 29th write between.
TEST_F(Crash, AWriteOpenLongerThanTheHeldBlocksIsUndoneWhole) {
  const int L = 8, kOld = 700, kNew = 600;
  ASSERT_GT(kOld + kNew, kHeldBlocks);
  ::unlink(kName);
  ::unlink(kJournal);
  ASSERT_EQ(MAKEF(kName, L), 0);
  std::vector<int32_t> recs;
  {
    int32_t h = openOk(kName, 'W');
    for (int i = 0; i < kOld; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(i));
      int32_t r = 0;
      ASSERT_LE(ADDREC(h, &r, d.data(), L, 0), ST_FEWFREE);
      recs.push_back(r);
    }
    ASSERT_EQ(CLOSEF(h), 0);
  }
  const Bytes atOpen = readFile(kName);
  auto run = [&] {
    int32_t h = 0, len = 0, r = 0;
    if (OPENF(kName, 'V', &h, &len) != 0) return 1;
    for (int i = 0; i < kOld; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(5000 + i));
      if (PUTREC(h, recs[static_cast<size_t>(i)], d.data(), L) > ST_FEWFREE) return 2;
    }
    for (int i = 0; i < kNew; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(9000 + i));
      if (ADDREC(h, &r, d.data(), L, 0) > ST_FEWFREE) return 3;
    }
    return CLOSEF(h) == 0 ? 0 : 4;
  };

  // The whole run: its writes, by size (a block write carries L + 10 bytes).
  const int kMaxWrites = 4096;
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int status = runChild([&] {
    installFaults(FaultPlan{});
    int32_t msg[kMaxWrites + 1] = {run()};
    int32_t n = 0;
    for (const LoggedCall& c : faultLog())
      if (c.op == static_cast<int>(plat::FileOp::Write) && n < kMaxWrites) msg[1 + n++] = static_cast<int32_t>(c.count);
    (void)!::write(pipefd[1], msg, sizeof msg);
  });
  std::vector<int32_t> msg(kMaxWrites + 1, -1);
  size_t got = 0;
  while (got < msg.size() * 4) {
    ssize_t r = ::read(pipefd[0], reinterpret_cast<char*>(msg.data()) + got, msg.size() * 4 - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(pipefd[0]);
  ::close(pipefd[1]);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(msg[0], 0);
  std::vector<int32_t> sizes;
  for (int i = 1; i <= kMaxWrites && msg[static_cast<size_t>(i)] > 0; ++i) sizes.push_back(msg[static_cast<size_t>(i)]);
  const int32_t writes = static_cast<int32_t>(sizes.size());
  int32_t closedAt = 0, others = 0;
  for (int32_t i = 0; i < writes; ++i) {
    if (sizes[static_cast<size_t>(i)] == 128) closedAt = i + 1;
    if (sizes[static_cast<size_t>(i)] != L + 10) ++others;
  }
  // The held blocks were flushed before the close: more block writes than
  // the held set takes, and two journal writes at least.
  ASSERT_GT(writes - others, kHeldBlocks);
  ASSERT_GE(others, 5);
  const Bytes afterRun = readFile(kName);
  ASSERT_EQ(checkSound(kName), "");
  ASSERT_NE(afterRun, atOpen);

  // The sanitizer build's run takes every 97th block write, not every 29th.
  const int32_t stride = qeltest::scaled(29, 97);
  auto swept = [&](int32_t n) {
    if (n <= 8 || n > writes - 8 || n % stride == 0) return true;
    for (int32_t d = -3; d <= 3; ++d) {
      int32_t i = n + d;
      if (i >= 1 && i <= writes && sizes[static_cast<size_t>(i - 1)] != L + 10) return true;
    }
    return false;
  };
  for (bool half : {false, true}) {
    for (int32_t n = 1; n <= writes; ++n) {
      if (!swept(n) || (half && sizes[static_cast<size_t>(n - 1)] < 2)) continue;
      SCOPED_TRACE(std::string(half ? "cut in half at write " : "killed at write ") + std::to_string(n));
      writeFile(kName, atOpen);
      ::unlink(kJournal);
      status = runKilledAtWrite(n, [&] { run(); }, half);
      ASSERT_TRUE(WIFSIGNALED(status));
      ASSERT_EQ(btREST(kName, 0, nullptr), 0);
      Bytes f = readFile(kName);
      if (n > closedAt) {
        ASSERT_EQ(diff(f, afterRun), "");
      } else if (n < closedAt || f != afterRun) {
        // The blocks added come back free: the file may be longer than at
        // the open, but every block of the open is as it was.
        ASSERT_EQ(checkSound(kName), "");
        ASSERT_EQ(rawHeader(f).records, rawHeader(atOpen).records);
        ASSERT_GE(f.size(), atOpen.size());
        ASSERT_EQ(diff(Bytes(f.begin() + 128, f.begin() + static_cast<long>(atOpen.size())),
                       Bytes(atOpen.begin() + 128, atOpen.end())),
                  "");
      }
    }
  }
}

// A stop in the middle of a journal write that makes the journal longer:
// the second flush of a write open writes fifteen records of 2066 bytes in
// one write, which runs past the journal's end and is cut there in the
// middle of a record.  The blocks of that flush are never written (they
// wait for their records to be on the disk); the repair replays the whole
// records, the first flush's among them, and gives the file of the open.
TEST_F(Crash, AStopInAJournalWriteThatGrowsTheJournal) {
  const int L = 2050;
  ::unlink(kName);
  ::unlink(kJournal);
  ASSERT_EQ(MAKEF(kName, L), 0);
  std::vector<int32_t> recs;
  {
    int32_t h = openOk(kName, 'W');
    for (int i = 0; i < 20; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(i));
      int32_t r = 0;
      ASSERT_LE(ADDREC(h, &r, d.data(), L, 0), ST_FEWFREE);
      recs.push_back(r);
    }
    ASSERT_EQ(CLOSEF(h), 0);
  }
  const Bytes atOpen = readFile(kName);
  int status = runChild([&] {
    int32_t h = 0, len = 0;
    if (OPENF(kName, 'V', &h, &len) != 0) ::_exit(1);
    for (int i = 0; i < 5; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(100 + i));
      if (PUTREC(h, recs[static_cast<size_t>(i)], d.data(), L) > ST_FEWFREE) ::_exit(2);
    }
    if (btFlushAllHeld() != 0) ::_exit(3);
    const OpenFileEntry& e = metrpo[SZUFD(h)];
    const int64_t room = e.journalEnd - e.journalPos;
    for (int i = 5; i < 20; ++i) {
      Bytes d = pattern(L, static_cast<uint32_t>(100 + i));
      if (PUTREC(h, recs[static_cast<size_t>(i)], d.data(), L) > ST_FEWFREE) ::_exit(4);
    }
    // 15 records need more than the room left: the write is cut 1000
    // bytes past the journal's end, inside a record.
    if (15 * (L + 16) <= room + 1000 || (room + 1000) % (L + 16) == 0) ::_exit(5);
    FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Write);
    plan.handle = e.journalHandle;
    plan.shortBy = static_cast<int32_t>(room + 1000);
    plan.err = EIO;
    plan.killAfter = true;
    installFaults(plan);
    btFlushAllHeld();
    ::kill(::getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  ASSERT_EQ(rawHeader(readFile(kName)).state, 'M');
  EXPECT_EQ(btREST(kName, 0, nullptr), 0);
  EXPECT_EQ(diff(readFile(kName), atOpen), "");
  EXPECT_FALSE(fileExists(kJournal));
}

// A process that holds a file open for writing, until told to close or
// killed.
struct Writer {
  pid_t pid = -1;
  int go = -1;

  void start(char letter) {
    int ready[2], cmd[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(cmd), 0);
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(cmd[1]);
      int32_t h = 0, L = 0, r = 0;
      if (OPENF(kName, letter, &h, &L) != 0) ::_exit(1);
      Bytes d = pattern(70, 60);
      if (ADDREC(h, &r, d.data(), 70, 0) != 0) ::_exit(2);
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      if (::read(cmd[0], &c, 1) != 1) ::_exit(3);
      ::_exit(CLOSEF(h) == 0 ? 0 : 4);
    }
    ::close(ready[1]);
    ::close(cmd[0]);
    go = cmd[1];
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
  }

  int finish(bool kill) {
    if (kill) ::kill(pid, SIGKILL);
    else (void)!::write(go, "c", 1);
    ::close(go);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(Crash, ALiveWriterIsBusyNotBroken) {
  for (char letter : {'W', 'V'}) {
    for (bool kill : {false, true}) {
      SCOPED_TRACE(std::string(1, letter) + (kill ? " killed" : " closing"));
      ::unlink(kName);
      ::unlink(kJournal);
      prepare(true);
      Bytes atOpen = readFile(kName);
      Writer w;
      w.start(letter);
      Bytes during = readFile(kName);
      ASSERT_EQ(rawHeader(during).state, 'M');
      // A write open is refused at once; a read open waits for the
      // writer's close, answering 264 only when its wait is given up.
      static int32_t waits = 0;
      bool (*keep)(int32_t) = btReaderWaits;
      btReaderWaits = [](int32_t call) { return (waits = call + 1) < 3; };
      for (char c : {'R', 'W', 'V', 'X'}) {
        int32_t h = 0, L = 0;
        waits = 0;
        EXPECT_EQ(OPENF(kName, c, &h, &L), 264) << c;
        EXPECT_EQ(h, 0);
        EXPECT_EQ(waits, c == 'R' ? 3 : 0) << c;
      }
      btReaderWaits = keep;
      EXPECT_EQ(btREST(kName, 0, nullptr), 12);
      EXPECT_EQ(diff(readFile(kName), during), "");
      EXPECT_EQ(fileExists(kJournal), letter == 'V');
      for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);

      int status = w.finish(kill);
      int32_t h = 0, L = 0;
      if (!kill) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(OPENF(kName, 'R', &h, &L), 0);
        EXPECT_EQ(CLOSEF(h), 0);
        EXPECT_EQ(checkSound(kName), "");
      } else {
        // Nobody writes it any more: now it needs the repair.
        EXPECT_EQ(OPENF(kName, 'R', &h, &L), 769);
        if (letter == 'V') {
          EXPECT_EQ(btREST(kName, 0, nullptr), 0);
          EXPECT_EQ(diff(readFile(kName), atOpen), "");
        } else {
          EXPECT_EQ(btREST(kName, 0, nullptr), 22);
        }
      }
    }
  }
}

// A reader that opens while another process ends its write open must never
// take the file for one left open by a crash: it sees the file closed (0),
// waiting for the write open's close when it meets one, whatever the
// moment.
TEST_F(Crash, AReadOpenRacingTheEndOfAWriteOpenIsNeverToldToRepair) {
  std::vector<int32_t> recs = prepare(true);
  auto* stop = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(stop, MAP_FAILED);
  new (stop) std::atomic<int>(0);
  // The writer saves without pause: open, rewrite one record, close.
  ::fflush(nullptr);
  pid_t writer = ::fork();
  if (writer == 0) {
    Bytes d = pattern(40, 80);
    int32_t saves = 0;
    while (stop->load() == 0) {
      int32_t h = 0, L = 0;
      if (OPENF(kName, 'W', &h, &L) != 0) ::_exit(1);
      if (PUTREC(h, recs[0], d.data(), 40) != 0) ::_exit(2);
      if (CLOSEF(h) != 0) ::_exit(3);
      ++saves;
    }
    ::_exit(saves > 0 ? 0 : 4);
  }
  std::map<int, int> answers;
  for (int i = 0; i < 10000; ++i) {
    int32_t h = 0, L = 0;
    int rc = OPENF(kName, 'R', &h, &L);
    ++answers[rc];
    if (rc == 0) CLOSEF(h);
  }
  stop->store(1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ::munmap(stop, sizeof(std::atomic<int>));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(answers[0], 10000);
  EXPECT_EQ(checkSound(kName), "");
}

// Failures of single file calls during the operations of a V open.  The
// open holds the blocks it writes until its close: a failure of the
// journal or of a block write strikes the close, which then puts the file
// back from its journal as it was at the open (nothing of the open is
// committed) and lets it go; a failure of a read strikes the operation,
// which may be made again, and the close commits.
struct OpFault {
  const char* what;
  plat::FileOp op;
  bool onJournal;  // the call on the journal (else on the data file)
  int nth;         // counted from the open on, or from the close on
  int err;
  bool half;       // a write cut in half
  int action;      // 0 PUTREC longer, 1 ADDREC, 2 DELREC, 3 GETREC
  bool atClose;    // the fault strikes the close after the action
};

const OpFault kOpFaults[] = {
    {"journal record write, disk full", plat::FileOp::Write, true, 1, ENOSPC, false, 0, true},
    {"journal record cut short", plat::FileOp::Write, true, 1, ENOSPC, true, 1, true},
    {"journal sync fails", plat::FileOp::Sync, true, 1, EIO, false, 2, true},
    {"before-image read fails", plat::FileOp::Read, false, 1, EIO, false, 2, true},
    {"block write, disk full", plat::FileOp::Write, false, 1, ENOSPC, false, 1, true},
    {"block write cut short", plat::FileOp::Write, false, 2, ENOSPC, true, 0, true},
    {"block read fails", plat::FileOp::Read, false, 1, EIO, false, 3, false},
    {"a record's second block read fails", plat::FileOp::Read, false, 2, EIO, false, 3, false},
    {"free-list head read fails", plat::FileOp::Read, false, 1, EIO, false, 1, false},
};

int doAction(int32_t h, int action, const std::vector<int32_t>& recs, int32_t* added) {
  Bytes big = pattern(150, 70), small = pattern(40, 71);
  switch (action) {
    case 0: return PUTREC(h, recs[1], big.data(), 150);
    case 1: return ADDREC(h, added, small.data(), 40, 0);
    case 2: return DELREC(h, recs[4]);
    default: {
      Bytes b(400);
      int32_t len = 400;
      return GETREC(h, recs[2], b.data(), &len);
    }
  }
}

TEST_F(Crash, InjectedFailuresGiveTheirCodesAndLeaveTheFileRepairable) {
  for (const OpFault& c : kOpFaults) {
    // A close that fails leaves nothing open to stop.
    for (bool crash : {true, false}) {
      if (c.atClose && crash) continue;
      SCOPED_TRACE(std::string(c.what) + (crash ? ", then a stop" : ", then a close"));
      ::unlink(kName);
      ::unlink(kJournal);
      std::vector<int32_t> recs = prepare(true);
      Bytes atOpen = readFile(kName);
      int status = runChild([&] {
        int32_t h = 0, L = 0, added = 0;
        if (OPENF(kName, 'V', &h, &L) != 0) ::_exit(10);
        int idx = SZUFD(h);
        int32_t blocksBefore = metrpo[idx].blocks;
        if (c.atClose && doAction(h, c.action, recs, &added) != 0) ::_exit(16);
        FaultPlan plan;
        plan.op = static_cast<int>(c.op);
        plan.handle = c.onJournal ? metrpo[idx].journalHandle : metrpo[idx].handle;
        plan.nth = c.nth;
        plan.err = c.err;
        plan.half = c.half;
        installFaults(plan);
        errno = 0;
        int rc = c.atClose ? CLOSEF(h) : doAction(h, c.action, recs, &added);
        int err = errno;
        removeFaults();
        if (rc != 512) ::_exit(11);
        if (err != c.err) ::_exit(12);
        // The failed close let the file go.
        if (c.atClose) ::_exit(SZUFD(h) < 0 ? 0 : 17);
        // A failed block read does not count a new block.
        if (c.action == 1 && metrpo[idx].blocks > blocksBefore + 1) ::_exit(13);
        if (doAction(h, c.action, recs, &added) != 0) ::_exit(14);
        if (!crash && CLOSEF(h) != 0) ::_exit(15);
        ::_exit(0);
      });
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
      if (c.atClose) {
        // Put back whole: closed as it was at the open.
        EXPECT_EQ(rawHeader(readFile(kName)).state, 'Z');
        EXPECT_EQ(diff(readFile(kName), atOpen), "");
      } else if (crash) {
        EXPECT_EQ(rawHeader(readFile(kName)).state, 'M');
        EXPECT_EQ(btREST(kName, 0, nullptr), 0);
        EXPECT_EQ(diff(readFile(kName), atOpen), "");
      } else {
        // Blocks that a failed operation had already written stay behind
        // unlinked; the free list and every record are sound.
        EXPECT_EQ(checkSound(kName, nullptr, true), "");
        EXPECT_EQ(btREST(kName, 0, nullptr), 0);
        if (c.action == 0) {
          Bytes b(400);
          int32_t h = openOk(kName, 'R'), len = 400;
          ASSERT_EQ(GETREC(h, recs[1], b.data(), &len), 0);
          EXPECT_EQ(Bytes(b.begin(), b.begin() + len), pattern(150, 70));
          CLOSEF(h);
        }
      }
      EXPECT_FALSE(fileExists(kJournal));
    }
  }
}

// Failures while a V open prepares the file.
struct OpenFault {
  const char* what;
  plat::FileOp op;
  int nth;  // among all calls of op from the open on
  int err;
  bool half;
  int rc;
  char stateAfter;   // the file's state after the failed open
  bool journalKept;
};

TEST_F(Crash, FailuresWhileOpeningForWriting) {
  const OpenFault cases[] = {
      {"journal cannot be cleared", plat::FileOp::Write, 1, ENOSPC, false, 536, 'Z', false},
      {"journal header image", plat::FileOp::Write, 2, ENOSPC, false, 512, 'Z', false},
      {"state M not written", plat::FileOp::Write, 3, EIO, false, 512, 'Z', false},
      // The state M may be on the disk: the failed open puts the file back
      // from its journal at once, rather than leave it for the repair.
      {"state M written in part", plat::FileOp::Write, 3, ENOSPC, true, 512, 'Z', false},
  };
  for (const OpenFault& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(kName);
    ::unlink(kJournal);
    prepare(true);
    Bytes atOpen = readFile(kName);
    FaultPlan plan;
    plan.op = static_cast<int>(c.op);
    plan.nth = c.nth;
    plan.err = c.err;
    plan.half = c.half;
    installFaults(plan);
    int32_t h = 0, L = 0;
    EXPECT_EQ(OPENF(kName, 'V', &h, &L), c.rc);
    EXPECT_EQ(errno, c.err);
    removeFaults();
    EXPECT_EQ(h, 0);
    for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
    EXPECT_EQ(rawHeader(readFile(kName)).state, c.stateAfter);
    EXPECT_EQ(fileExists(kJournal), c.journalKept);
    if (c.stateAfter == 'Z') {
      EXPECT_EQ(diff(readFile(kName), atOpen), "");
      h = openOk(kName, 'V');
      EXPECT_EQ(CLOSEF(h), 0);
    } else {
      EXPECT_EQ(btREST(kName, 0, nullptr), 0);
      EXPECT_EQ(diff(readFile(kName), atOpen), "");
      EXPECT_FALSE(fileExists(kJournal));
    }
  }
}

// A V open syncs its journal's header image and its state M only when it
// first writes blocks (or at its close): a failure of either sync fails the
// close before any block is written, and the close puts the file back as
// it was at the open (its header: nothing else was written).
TEST_F(Crash, FailuresOfTheSyncsBeforeTheFirstBlockWrite) {
  const struct {
    const char* what;
    int nth;  // syncs counted from the close on: the journal's, then the data's
  } cases[] = {{"journal not synced", 1}, {"state M not synced", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(kName);
    ::unlink(kJournal);
    prepare(true);
    const Bytes atOpen = readFile(kName);
    int32_t h = openOk(kName, 'V');
    EXPECT_EQ(rawHeader(readFile(kName)).state, 'M');  // other programs see a writer
    Bytes d = pattern(40, 77);
    int32_t rec = 0;
    ASSERT_LE(ADDREC(h, &rec, d.data(), 40, 0), ST_FEWFREE);
    FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Sync);
    plan.nth = c.nth;
    plan.err = EIO;
    installFaults(plan);
    EXPECT_EQ(CLOSEF(h), 512);
    EXPECT_EQ(errno, EIO);
    removeFaults();
    EXPECT_LT(SZUFD(h), 0);
    EXPECT_FALSE(fileExists(kJournal));
    EXPECT_EQ(diff(readFile(kName), atOpen), "");
    EXPECT_EQ(checkSound(kName), "");
  }
}

}  // namespace

}  // namespace crash_test
