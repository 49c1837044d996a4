// Crash repair: journal replay, length test and free-list mending.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"
#include "support/smalldisk.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace repair_test {

using namespace storetest;

namespace {

class Repair : public StoreTest {};

// A data file with n one-block records of L bytes and `extraFree` of them
// deleted again (so more than the 4 reserve blocks are free).
void makeFile(const std::string& name, int L, int n, int extraFree) {
  ASSERT_EQ(MAKEF(name.c_str(), L), 0);
  int32_t h = openOk(name, 'W');
  std::vector<int32_t> recs;
  for (int i = 0; i < n; ++i) {
    Bytes d = pattern(L, static_cast<uint32_t>(100 + i));
    int32_t r = 0;
    ASSERT_EQ(ADDREC(h, &r, d.data(), L, 0), 0);
    recs.push_back(r);
  }
  for (int i = 0; i < extraFree; ++i) ASSERT_EQ(DELREC(h, recs[static_cast<size_t>(n - 1 - i)]), 0);
  ASSERT_EQ(CLOSEF(h), 0);
}

// A journal as a write open of the file in its present state would start it.
Bytes journalFor(const Bytes& file) {
  Bytes j(128, 0);
  std::copy(file.begin(), file.begin() + 126, j.begin());
  j[28] = 'Z';
  setLe16(j, 126, 126);
  return j;
}

void addRecord(Bytes& j, int32_t block, const Bytes& image, int16_t trailer = 0) {
  int16_t len = static_cast<int16_t>(image.size() + (image.size() & 1) + 6);
  size_t at = j.size();
  j.resize(at + static_cast<size_t>(len) + 2, 0);
  setLe16(j, at, len);
  setLe32(j, at + 2, block);
  std::copy(image.begin(), image.end(), j.begin() + static_cast<long>(at + 6));
  setLe16(j, at + static_cast<size_t>(len), trailer ? trailer : len);
}

Bytes blockImage(const Bytes& file, int32_t n, int L) {
  size_t off = 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10);
  return Bytes(file.begin() + static_cast<long>(off), file.begin() + static_cast<long>(off + L + 10));
}

TEST_F(Repair, ASoundClosedFileIsLeftAsItWas) {
  makeFile("S.DAT", 20, 6, 2);
  Bytes before = readFile("S.DAT");
  int32_t list[50];
  EXPECT_EQ(btREST("s.dat", sizeof list, list), 0);
  EXPECT_EQ(diff(readFile("S.DAT"), before), "");
  for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
}

TEST_F(Repair, TheReplayUndoesAnInterruptedWriteOpen) {
  const int L = 16;
  makeFile("U.DAT", L, 4, 1);  // blocks 1..8, five free: 8 at the head
  Bytes atOpen = readFile("U.DAT");
  RawHeader h0 = rawHeader(atOpen);
  ASSERT_EQ(h0.freeCount, 5);
  std::vector<int32_t> recs;
  ASSERT_EQ(checkSound("U.DAT", &recs), "");
  int status = runChild([&] {
    int32_t h = 0, l = 0, r = 0;
    if (OPENF("u.dat", 'V', &h, &l) != 0) ::_exit(1);
    Bytes d = pattern(3 * L, 7);
    if (PUTREC(h, recs[0], d.data(), L) != 0) ::_exit(2);      // a changed block
    if (ADDREC(h, &r, d.data(), 3 * L, 0) != 0) ::_exit(3);    // one taken, two appended
    if (btFlushHeld(SZUFD(h)) != 0) ::_exit(4);               // the blocks reach the file
    ::_exit(0);                                                // stops without closing
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(rawHeader(readFile("U.DAT")).state, 'M');
  int32_t h = 0, l = 0;
  EXPECT_EQ(OPENF("u.dat", 'R', &h, &l), 769);

  EXPECT_EQ(btREST("u.dat", 0, nullptr), 0);
  Bytes f = readFile("U.DAT");
  RawHeader h1 = rawHeader(f);
  EXPECT_EQ(h1.state, 'Z');
  // The two blocks appended are cut off again: the file has its length,
  // counts and free list of the open.
  EXPECT_EQ(f.size(), atOpen.size());
  EXPECT_EQ(h1.blocks, h0.blocks);
  EXPECT_EQ(h1.freeCount, h0.freeCount);
  EXPECT_EQ(h1.records, h0.records);
  EXPECT_EQ(h1.freeHead, h0.freeHead);
  // Every block of the open is back, the taken one free with its old link.
  EXPECT_EQ(Bytes(f.begin() + 30, f.begin() + 126), Bytes(atOpen.begin() + 30, atOpen.begin() + 126));
  for (int32_t n = 1; n <= h0.blocks; ++n) {
    RawBlock was = rawBlock(atOpen, n, L), is = rawBlock(f, n, L);
    EXPECT_EQ(is.nextFree, was.nextFree) << n;
    EXPECT_EQ(is.next, was.next) << n;
    EXPECT_EQ(is.length, was.length) << n;
    if (was.nextFree == 0) {
      EXPECT_EQ(is.data, was.data) << n;
    }
  }
  EXPECT_EQ(checkSound("U.DAT"), "");
  // The journal went with the repair: the next V open works.
  EXPECT_FALSE(fileExists("U.DA~"));
  h = openOk("u.dat", 'V');
  EXPECT_EQ(CLOSEF(h), 0);
}

TEST_F(Repair, BlocksAppendedByTheTopUpAreCutOffAgain) {
  const int L = 8;
  ASSERT_EQ(MAKEF("Q.DAT", L), 0);
  int32_t h = openOk("q.dat", 'W');
  Bytes d = pattern(8, 13);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  Bytes f = readFile("Q.DAT");
  setLe32(f, 12, 3);
  setLe32(f, 128 + 2 * (L + 10), -1);
  writeFile("Q.DAT", f);
  RawHeader h0 = rawHeader(f);
  int status = runChild([&] {
    int32_t hh = 0, l = 0;
    if (OPENF("q.dat", 'V', &hh, &l) != 0) ::_exit(1);
    // The top-up's blocks are held like any other: they reach the file
    // with the open's first flush.
    if (btFlushHeld(SZUFD(hh)) != 0) ::_exit(2);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(btREST("q.dat", 0, nullptr), 0);
  // The file as at the open: the blocks the top-up appended are cut off.
  EXPECT_EQ(readFile("Q.DAT").size(), f.size());
  RawHeader h1 = rawHeader(readFile("Q.DAT"));
  EXPECT_EQ(h1.blocks, h0.blocks);
  EXPECT_EQ(h1.freeCount, 3);
  EXPECT_EQ(checkSound("Q.DAT", nullptr, true), "");
}

// A write open on a really full disk (every growing write fails once the
// space is gone) that appended blocks and stopped in the middle of writing
// them: the replay needs no new space.  It cuts the file back to its length
// at the open instead of writing the appended blocks again as free ones, so
// at every free size the file comes back byte for byte as it was.
TEST_F(Repair, AReplayOnAFullDiskNeedsNoNewSpace) {
  const int L = 1000;
  ASSERT_EQ(::mkdir((dir + "/disk").c_str(), 0755), 0);
  qeltest::SmallDisk disk(dir + "/disk", 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  makeFile("disk/F.DAT", L, 6, 0);
  const Bytes atOpen = readFile("disk/F.DAT");
  std::vector<int32_t> recs;
  ASSERT_EQ(checkSound("disk/F.DAT", &recs), "");
  int cut = 0;
  for (int kb = 0; kb <= 64; kb += 4) {
    SCOPED_TRACE(std::to_string(kb) + " KB free");
    writeFile("disk/F.DAT", atOpen);
    ::unlink("disk/F.DA~");
    ASSERT_TRUE(disk.leaveFree(static_cast<uint64_t>(kb) * 1024));
    // A record changed and one of 30 blocks added; the held blocks flushed
    // as far as the disk takes them, the program stopped without a close.
    const int status = runChild([&] {
      int32_t h = 0, l = 0, r = 0;
      if (OPENF("disk/f.dat", 'V', &h, &l) != 0) ::_exit(1);
      const Bytes d = pattern(30 * L, 5);
      if (PUTREC(h, recs[0], d.data(), L) != 0) ::_exit(2);
      if (ADDREC(h, &r, d.data(), 30 * L, 1) != 0) ::_exit(3);
      ::_exit(btFlushHeld(SZUFD(h)) == 0 ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // 1: the journal could not be made, nothing was changed.
    if (code == 1) {
      EXPECT_EQ(readFile("disk/F.DAT"), atOpen);
      continue;
    }
    ASSERT_TRUE(code == 0 || code == 4) << code;
    if (code == 4) ++cut;
    ASSERT_EQ(rawHeader(readFile("disk/F.DAT")).state, 'M');
    EXPECT_EQ(btREST("disk/f.dat", 0, nullptr), 0) << "btRESTerr " << btRESTerr;
    EXPECT_EQ(diff(readFile("disk/F.DAT"), atOpen), "");
    EXPECT_FALSE(fileExists("disk/F.DA~"));
  }
  // Some sizes stopped the writing of the appended blocks half-way.
  EXPECT_GT(cut, 0);
  disk.unfill();
}

// A long write open: the journal grows many times, and a record that runs
// past the zero-filled end must survive the next growth.
TEST_F(Repair, ALongJournalIsReplayedWhole) {
  const int L = 4096;
  makeFile("G.DAT", L, 5, 0);
  Bytes atOpen = readFile("G.DAT");
  std::vector<int32_t> recs;
  ASSERT_EQ(checkSound("G.DAT", &recs), "");
  ASSERT_EQ(recs.size(), 5u);
  int status = runChild([&] {
    int32_t h = 0, l = 0, r = 0;
    if (OPENF("g.dat", 'V', &h, &l) != 0) ::_exit(1);
    Bytes d = pattern(L, 77);
    for (int i = 0; i < 4; ++i)
      if (PUTREC(h, recs[static_cast<size_t>(i)], d.data(), L) != 0) ::_exit(2);
    for (int i = 0; i < 485; ++i)
      if (ADDREC(h, &r, d.data(), 10, 1) != 0) ::_exit(3);
    if (PUTREC(h, recs[4], d.data(), L) != 0) ::_exit(4);
    if (ADDREC(h, &r, d.data(), 10, 1) != 0) ::_exit(5);
    if (btFlushHeld(SZUFD(h)) != 0) ::_exit(6);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(btREST("g.dat", 0, nullptr), 0);
  Bytes f = readFile("G.DAT");
  // Every block of the open is back as it was; the blocks added are gone.
  ASSERT_EQ(f.size(), atOpen.size());
  EXPECT_EQ(diff(Bytes(f.begin() + 128, f.end()), Bytes(atOpen.begin() + 128, atOpen.end())), "");
  EXPECT_EQ(checkSound("G.DAT"), "");
}

// A journal kept by an X open describes that open only: a later open
// without a journal that stops half-way must not be rolled back with it.
TEST_F(Repair, AKeptJournalIsNeverReplayedOverALaterOpen) {
  const int L = 16;
  makeFile("K.DAT", L, 3, 0);
  std::vector<int32_t> recs;
  ASSERT_EQ(checkSound("K.DAT", &recs), "");
  Bytes a = pattern(L, 21), b = pattern(L, 22);
  int32_t h = openOk("k.dat", 'X');
  ASSERT_EQ(PUTREC(h, recs[0], a.data(), L), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  ASSERT_TRUE(fileExists("K.DA~"));
  int status = runChild([&] {
    int32_t hh = 0, l = 0;
    if (OPENF("k.dat", 'W', &hh, &l) != 0) ::_exit(1);
    if (PUTREC(hh, recs[0], b.data(), L) != 0) ::_exit(2);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fileExists("K.DA~"));
  EXPECT_EQ(btREST("k.dat", 0, nullptr), 22);
  EXPECT_EQ(rawBlock(readFile("K.DAT"), recs[0], L).data, b);
}

TEST_F(Repair, AJournalWithoutItsMarkIsNotTrusted) {
  makeFile("N.DAT", 16, 3, 0);
  Bytes file = readFile("N.DAT");
  Bytes j = journalFor(file);
  setLe16(j, 126, 0);
  addRecord(j, 5, pattern(26, 1));
  j.resize(4096, 0);
  writeFile("N.DA~", j);
  setState("N.DAT", 'M');
  Bytes marked = readFile("N.DAT");
  EXPECT_EQ(btREST("n.dat", 0, nullptr), 24);
  EXPECT_EQ(diff(readFile("N.DAT"), marked), "");  // still M, nothing applied
  EXPECT_TRUE(fileExists("N.DA~"));
}

// A V open syncs its journal only at its first flush: a machine that stops
// before then may leave the state M on the disk beside a journal without its
// header image or without a record.  No block was written: the file is
// closed as it stands.
TEST_F(Repair, AJournalWithoutARecordIsAnOpenThatChangedNothing) {
  const struct {
    const char* what;
    int kept;  // bytes of the header image that reached the disk
    size_t length;
  } cases[] = {
      {"zero-filled", 0, 4096},
      {"empty", 0, 0},
      {"header image cut short", 60, 4096},
      {"header image whole", 128, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("E.DAT");
    makeFile("E.DAT", 16, 3, 0);
    const Bytes file = readFile("E.DAT");
    Bytes j(c.length, 0);
    const Bytes image = journalFor(file);
    std::copy(image.begin(), image.begin() + std::min(static_cast<size_t>(c.kept), c.length), j.begin());
    writeFile("E.DA~", j);
    setState("E.DAT", 'M');
    EXPECT_EQ(btREST("e.dat", 0, nullptr), 0);
    EXPECT_EQ(diff(readFile("E.DAT"), file), "");
    EXPECT_FALSE(fileExists("E.DA~"));
  }
}

TEST_F(Repair, OnlyTheOldestImageOfABlockIsApplied) {
  const int L = 16;
  makeFile("O.DAT", L, 3, 0);
  Bytes file = readFile("O.DAT");
  Bytes j = journalFor(file);
  Bytes first = blockImage(file, 5, L), second = first;
  first[12] ^= 0x5A;
  second[13] ^= 0x33;
  addRecord(j, 5, first);
  addRecord(j, 5, second);
  j.resize(4096, 0);
  writeFile("O.DA~", j);
  setState("O.DAT", 'M');
  EXPECT_EQ(btREST("o.dat", 0, nullptr), 0);
  EXPECT_EQ(blockImage(readFile("O.DAT"), 5, L), first);
}

TEST_F(Repair, ARecordCutShortByTheStopEndsTheReplay) {
  const int L = 16;
  makeFile("C.DAT", L, 3, 0);
  Bytes file = readFile("C.DAT");
  Bytes j = journalFor(file);
  Bytes img5 = blockImage(file, 5, L);
  img5[11] = 0x77;
  addRecord(j, 5, img5);
  addRecord(j, 6, pattern(L + 10, 3), 1);  // its trailer never arrived
  j.resize(4096, 0);
  writeFile("C.DA~", j);
  setState("C.DAT", 'M');
  EXPECT_EQ(btREST("c.dat", 0, nullptr), 0);
  Bytes f = readFile("C.DAT");
  EXPECT_EQ(blockImage(f, 5, L), img5);
  EXPECT_EQ(blockImage(f, 6, L), blockImage(file, 6, L));
}

// A stop in the middle of a journal write that made the journal longer:
// five whole records, then a record that runs past the journal's end.  Its
// block was never written (a block is written only once its record is on
// the disk): the five records are replayed and the file is closed.
TEST_F(Repair, ARecordRunningPastTheJournalsEndEndsTheReplay) {
  const int L = 2050;  // a record of 2066 bytes
  makeFile("T.DAT", L, 8, 0);
  const Bytes atOpen = readFile("T.DAT");
  Bytes j = journalFor(atOpen);
  Bytes changed = atOpen;
  for (int32_t n = 5; n <= 10; ++n) addRecord(j, n, blockImage(atOpen, n, L));
  const size_t whole = j.size() - (L + 16 + 2);
  j.resize(whole + 1824);  // 1824 of the last record's 2066 bytes
  for (int32_t n = 5; n <= 9; ++n) changed[128 + static_cast<size_t>(n - 1) * (L + 10) + 10 + 7] ^= 0xFF;
  writeFile("T.DAT", changed);
  writeFile("T.DA~", j);
  setState("T.DAT", 'M');
  EXPECT_EQ(btREST("t.dat", 0, nullptr), 0);
  EXPECT_EQ(diff(readFile("T.DAT"), atOpen), "");
  EXPECT_FALSE(fileExists("T.DA~"));
}

// A journal that cannot be read is not the end of the replay: 26, and the
// file stays marked for the repair with its journal.
TEST_F(Repair, AJournalThatCannotBeReadLeavesTheFileMarked) {
  const int L = 16;
  for (int nth : {1, 2, 3}) {
    SCOPED_TRACE("read " + std::to_string(nth) + " after the header image fails");
    ::unlink("R.DAT");
    makeFile("R.DAT", L, 3, 0);
    const Bytes file = readFile("R.DAT");
    Bytes j = journalFor(file);
    for (int32_t n = 5; n <= 6; ++n) addRecord(j, n, blockImage(file, n, L));
    j.resize(4096, 0);
    writeFile("R.DA~", j);
    setState("R.DAT", 'M');
    FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Read);
    plan.nth = nth + 2;  // the file's header, the journal's header image
    plan.err = EIO;
    installFaults(plan);
    EXPECT_EQ(btREST("r.dat", 0, nullptr), 26);
    removeFaults();
    EXPECT_EQ(rawHeader(readFile("R.DAT")).state, 'M');
    EXPECT_TRUE(fileExists("R.DA~"));
    EXPECT_EQ(btREST("r.dat", 0, nullptr), 0);
  }
}

struct Damage {
  const char* what;
  int32_t block;
  int imageLen;    // -1: a length field that fits no block
  bool truncate;   // the journal ends inside the record
};

TEST_F(Repair, ADamagedJournalIsReportedAndNothingIsDeclaredClean) {
  const int L = 16;
  const Damage cases[] = {
      {"block beyond the file", 99, L + 10, false},
      {"block zero", 0, 4, false},
      {"negative block", -7, L + 10, false},
      {"new block not at the end", 20, 0, false},
      {"impossible length", 5, 40, false},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("D.DAT");
    makeFile("D.DAT", L, 3, 0);
    Bytes file = readFile("D.DAT");
    Bytes j = journalFor(file);
    addRecord(j, c.block, pattern(c.imageLen, 4));
    if (c.truncate) j.resize(j.size() - 5);
    else j.resize(4096, 0);
    writeFile("D.DA~", j);
    setState("D.DAT", 'M');
    Bytes marked = readFile("D.DAT");
    EXPECT_EQ(btREST("d.dat", 0, nullptr), 26);
    EXPECT_EQ(rawHeader(readFile("D.DAT")).state, 'M');
    EXPECT_EQ(readFile("D.DAT").size(), marked.size());
    EXPECT_TRUE(fileExists("D.DA~"));
  }
}

TEST_F(Repair, AJournalOfAnotherFileIsNotTrusted) {
  makeFile("A.DAT", 16, 3, 0);
  makeFile("B.DAT", 32, 3, 0);
  writeFile("A.DA~", journalFor(readFile("B.DAT")));
  setState("A.DAT", 'M');
  EXPECT_EQ(btREST("a.dat", 0, nullptr), 24);
  EXPECT_EQ(rawHeader(readFile("A.DAT")).state, 'M');
}

TEST_F(Repair, AFileLeftInStateMWithoutAJournal) {
  makeFile("W.DAT", 16, 2, 0);
  setState("W.DAT", 'M');
  EXPECT_EQ(btREST("w.dat", 0, nullptr), 22);
  EXPECT_EQ(rawHeader(readFile("W.DAT")).state, 'M');
}

// A write open stopped by the machine before its journal reached the disk,
// while the system had written the file's state M back: the file is in
// state M with no journal beside it.  An open with a journal had written no
// block yet (the held ones wait for the journal's sync), so the file is
// closed as it was; an open without one may have written anything and is
// left for the repair by hand.
TEST_F(Repair, AStateMWrittenBackBeforeTheJournalReachedTheDisk) {
  const int L = 16;
  const struct {
    const char* what;
    char letter;
    bool rewrite;  // a record rewritten in the open before the stop
    int result;
  } cases[] = {
      {"V, nothing written", 'V', false, 0},
      {"V, a record rewritten and held", 'V', true, 0},
      {"W, nothing written", 'W', false, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("S.DAT");
    ::unlink("S.DA~");
    makeFile("S.DAT", L, 3, 0);
    std::vector<int32_t> recs;
    ASSERT_EQ(checkSound("S.DAT", &recs), "");
    const Bytes before = readFile("S.DAT");
    const Bytes other = pattern(L, 77);
    int status = runChild([&] {
      int32_t h = 0, l = 0;
      if (OPENF("s.dat", c.letter, &h, &l) != 0) ::_exit(1);
      if (c.rewrite && PUTREC(h, recs[0], other.data(), L) != 0) ::_exit(2);
      ::_exit(0);  // stopped: never closed
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(rawHeader(readFile("S.DAT")).state, 'M');
    ::unlink("S.DA~");  // the journal never reached the disk
    EXPECT_EQ(btREST("s.dat", 0, nullptr), c.result);
    if (c.result == 0) {
      EXPECT_EQ(diff(readFile("S.DAT"), before), "");
    } else {
      EXPECT_EQ(rawHeader(readFile("S.DAT")).state, 'M');
    }
  }
}

TEST_F(Repair, NothingIsDoneWhileAFileIsOpen) {
  makeFile("F.DAT", 16, 2, 0);
  makeFile("G.DAT", 16, 2, 0);
  int32_t h = openOk("g.dat", 'R');
  EXPECT_EQ(btREST("f.dat", 0, nullptr), 2);
  EXPECT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(btREST("f.dat", 0, nullptr), 0);
}

TEST_F(Repair, AStaleJournalBesideAClosedFileIsRemoved) {
  makeFile("J.DAT", 16, 2, 0);
  writeFile("J.DA~", journalFor(readFile("J.DAT")));
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF("j.dat", 'V', &h, &L), 536);
  EXPECT_EQ(btREST("j.dat", 0, nullptr), 0);
  EXPECT_FALSE(fileExists("J.DA~"));
  h = openOk("j.dat", 'V');
  EXPECT_EQ(CLOSEF(h), 0);
}

TEST_F(Repair, FreeListsThatEndEarlyOrRunInACircle) {
  const int L = 8;
  struct Case {
    const char* what;
    bool callerList;
  } cases[] = {{"with a list", true}, {"without a list", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t list[100];
    int32_t size = c.callerList ? static_cast<int32_t>(sizeof list) : 0;

    // Ends after 3 blocks while the header says 5.
    ::unlink("L.DAT");
    makeFile("L.DAT", L, 6, 3);
    Bytes f = readFile("L.DAT");
    RawHeader h = rawHeader(f);
    ASSERT_EQ(h.freeCount, 7);
    int32_t n = h.freeHead;
    for (int i = 0; i < 2; ++i) n = rawBlock(f, n, L).nextFree;
    setLe32(f, 128 + static_cast<size_t>(n - 1) * (L + 10), -1);
    writeFile("L.DAT", f);
    EXPECT_EQ(btREST("l.dat", size, c.callerList ? list : nullptr), 4);
    EXPECT_EQ(rawHeader(readFile("L.DAT")).freeCount, 3);
    EXPECT_EQ(rawHeader(readFile("L.DAT")).state, 'Z');

    // Returns to a block already visited.
    ::unlink("L.DAT");
    makeFile("L.DAT", L, 6, 3);
    f = readFile("L.DAT");
    h = rawHeader(f);
    int32_t a = h.freeHead, b = rawBlock(f, a, L).nextFree, third = rawBlock(f, b, L).nextFree;
    setLe32(f, 128 + static_cast<size_t>(third - 1) * (L + 10), a);  // a, b, third, a, ...
    writeFile("L.DAT", f);
    EXPECT_EQ(btREST("l.dat", size, c.callerList ? list : nullptr), 4);
    f = readFile("L.DAT");
    EXPECT_EQ(rawHeader(f).freeCount, 3);
    EXPECT_EQ(rawBlock(f, third, L).nextFree, -1);
    EXPECT_EQ(btREST("l.dat", size, c.callerList ? list : nullptr), 0);

    // A head outside the file, and an empty list with a wrong count.
    ::unlink("L.DAT");
    makeFile("L.DAT", L, 2, 0);
    f = readFile("L.DAT");
    setLe32(f, 16, 9999);
    writeFile("L.DAT", f);
    EXPECT_EQ(btREST("l.dat", size, c.callerList ? list : nullptr), 4);
    f = readFile("L.DAT");
    EXPECT_EQ(rawHeader(f).freeCount, 0);
    EXPECT_EQ(rawHeader(f).freeHead, -1);
  }
}

TEST_F(Repair, LengthsThatDoNotFitTheBlockCount) {
  makeFile("Z.DAT", 16, 2, 0);
  Bytes f = readFile("Z.DAT");
  Bytes longer = f;
  longer.resize(f.size() + 26 + 3, 0);
  writeFile("Z.DAT", longer);
  EXPECT_EQ(btREST("z.dat", 0, nullptr), 34);
  writeFile("Z.DAT", Bytes(f.begin(), f.begin() + 128));
  EXPECT_EQ(btREST("z.dat", 0, nullptr), 32);
  writeFile("Z.DAT", Bytes(f.begin(), f.begin() + 100));
  EXPECT_EQ(btREST("z.dat", 0, nullptr), 14);
  EXPECT_EQ(btREST("nosuch.dat", 0, nullptr), 12);
}

struct CountCase {
  const char* what;
  size_t offset;  // of the i32 header field
  int32_t value;
  int rc;
  int32_t freeAfter;  // the mended free count (results 0 and 4)
};

// The repair applies the checks of every open before it calls a file
// sound: a record count no file can have is refused and the file stays
// marked for repair; a free count or head no file can have is the free
// list's to mend.
TEST_F(Repair, CountsNoFileCanHaveAreNeverCalledSound) {
  const CountCase cases[] = {
      {"negative record count", 4, -1, 14, 0},
      {"more records than blocks", 4, 8, 14, 0},
      {"free count 0x80000004", 12, static_cast<int32_t>(0x80000004u), 4, 0},
      {"more free blocks than blocks", 12, 8, 4, 4},
      {"free-list head past the end", 16, 8, 4, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("C.DAT");
    makeFile("C.DAT", 16, 3, 0);  // blocks 1-4 free, records 5-7
    Bytes f = readFile("C.DAT");
    ASSERT_EQ(rawHeader(f).blocks, 7);
    setLe32(f, c.offset, c.value);
    writeFile("C.DAT", f);
    EXPECT_EQ(btREST("c.dat", 0, nullptr), c.rc);
    RawHeader h = rawHeader(readFile("C.DAT"));
    int32_t handle = 0, L = 0;
    if (c.rc == 14) {
      EXPECT_EQ(h.state, 'M');
      EXPECT_EQ(OPENF("c.dat", 'R', &handle, &L), 769);
      continue;
    }
    EXPECT_EQ(h.state, 'Z');
    EXPECT_EQ(h.freeCount, c.freeAfter);
    handle = openOk("c.dat", 'W');
    EXPECT_EQ(CLOSEF(handle), 0);
    EXPECT_EQ(btREST("c.dat", 0, nullptr), 0);
  }
}

TEST_F(Repair, AJournalImageWithImpossibleCountsIsNotTrusted) {
  const CountCase cases[] = {
      {"more records than blocks", 4, 99, 24, 0},
      {"block count beyond the file's length", 0, 9, 24, 0},
      {"negative free count", 12, -1, 24, 0},
      {"free-list head 0", 16, 0, 24, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("I.DAT");
    makeFile("I.DAT", 16, 3, 0);
    Bytes j = journalFor(readFile("I.DAT"));
    setLe32(j, c.offset, c.value);
    j.resize(4096, 0);
    writeFile("I.DA~", j);
    setState("I.DAT", 'M');
    Bytes marked = readFile("I.DAT");
    EXPECT_EQ(btREST("i.dat", 0, nullptr), c.rc);
    EXPECT_EQ(diff(readFile("I.DAT"), marked), "");
  }
}

TEST_F(Repair, TooManyRestoredBlocksForTheList) {
  const int L = 16;
  makeFile("T.DAT", L, 3, 0);
  Bytes file = readFile("T.DAT");
  Bytes j = journalFor(file);
  addRecord(j, 5, blockImage(file, 5, L));
  addRecord(j, 6, blockImage(file, 6, L));
  j.resize(4096, 0);
  writeFile("T.DA~", j);
  setState("T.DAT", 'M');
  int32_t list[4];
  EXPECT_EQ(btREST("t.dat", sizeof list, list), 30);  // 4 entries: full after 2
  EXPECT_EQ(rawHeader(readFile("T.DAT")).state, 'M');
  int32_t big[10];
  EXPECT_EQ(btREST("t.dat", sizeof big, big), 0);
  EXPECT_EQ(blockImage(readFile("T.DAT"), 6, L), blockImage(file, 6, L));
}

// ------------------------------------------------- a journal's fit

// A file of 5 one-block records (blocks 5 to 9; 1 to 4 free) and the
// journal of a write open of it that changed block 5 and took block 1 off
// the free list, as the repair finds them: the file in state M.
struct Journaled {
  Bytes atOpen;  // the file at the open (state Z)
  Bytes j;
};
Journaled journaledFile(const std::string& name, const std::string& journal) {
  const int L = 16;
  makeFile(name, L, 5, 0);
  Journaled r;
  r.atOpen = readFile(name);
  r.j = journalFor(r.atOpen);
  addRecord(r.j, 5, blockImage(r.atOpen, 5, L));
  const Bytes free1 = blockImage(r.atOpen, 1, L);
  addRecord(r.j, 1, Bytes(free1.begin(), free1.begin() + 4));
  writeFile(journal, r.j);
  Bytes f = r.atOpen;
  f[128 + 10 + 3] ^= 0x55;                          // block 1 now holds data
  setLe32(f, 128, 0);
  setLe16(f, 128 + 8, 7);
  f[128 + 4 * 26 + 10] ^= 0x55;                     // block 5 changed
  f[28] = 'M';
  writeFile(name, f);
  return r;
}

// A journal that does not belong to its file, or one record of it that
// the file could not have held, is refused before any byte is written:
// neither the file nor the journal changes, whatever records come first.
TEST_F(Repair, AJournalThatDoesNotFitItsFileWritesNothing) {
  const int L = 16;
  const struct {
    const char* what;
    int result;
    std::function<void(Bytes& journal, const Bytes& atOpen)> unfit;
  } cases[] = {
      {"the image of another database's file of the same name and length", 24,
       [](Bytes& j, const Bytes&) {
         setLe32(j, 4, le32(j, 4) + 1);  // counts of another file
         setLe32(j, 0, le32(j, 0) + 1);
       }},
      {"another auto-numbering set", 24, [](Bytes& j, const Bytes&) { j[110] ^= 0x01; }},
      {"a change count the file has not reached", 24, [](Bytes& j, const Bytes&) { j[94] += 1; }},
      {"a block in use whose length exceeds a block", 26,
       [](Bytes& j, const Bytes& atOpen) { addRecord(j, 6, [&] {
         Bytes b = blockImage(atOpen, 6, L);
         setLe16(b, 8, L + 1);
         return b;
       }()); }},
      {"a block in use linked outside the file", 26,
       [](Bytes& j, const Bytes& atOpen) { addRecord(j, 7, [&] {
         Bytes b = blockImage(atOpen, 7, L);
         setLe32(b, 4, 40);
         return b;
       }()); }},
      {"a free block linked outside the file", 26,
       [](Bytes& j, const Bytes&) { addRecord(j, 2, Bytes{40, 0, 0, 0}); }},
      {"a block the file did not have", 26,
       [](Bytes& j, const Bytes& atOpen) { addRecord(j, 11, blockImage(atOpen, 6, L)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("F.DAT");
    Journaled jf = journaledFile("F.DAT", "F.DA~");
    c.unfit(jf.j, jf.atOpen);
    jf.j.resize(4096, 0);
    writeFile("F.DA~", jf.j);
    const Bytes left = readFile("F.DAT");
    int called = 0;
    EXPECT_EQ(btJournalFits("f.dat", [&](int32_t, const uint8_t*) { return ++called > 0; }), c.result);
    EXPECT_EQ(btREST("f.dat", 0, nullptr), c.result);
    EXPECT_EQ(diff(readFile("F.DAT"), left), "");
    EXPECT_EQ(diff(readFile("F.DA~"), jf.j), "");
  }
}

// A journal that fits: the check names every block of the file the replay
// overwrites, the oldest record of each, with what the replay writes there
// (a free block's link and nothing else); a block added during the open is
// not one of the file's.  The replay then writes exactly that.
TEST_F(Repair, TheFitCheckNamesTheBlocksTheReplayOverwrites) {
  const int L = 16;
  Journaled jf = journaledFile("P.DAT", "P.DA~");
  Bytes later = blockImage(jf.atOpen, 5, L);
  later[12] ^= 0x11;
  addRecord(jf.j, 5, later);                 // a later image of block 5
  addRecord(jf.j, 10, Bytes());              // a block added past the end
  jf.j.resize(4096, 0);
  writeFile("P.DA~", jf.j);
  Bytes f = readFile("P.DAT");
  f.resize(f.size() + L + 10, 0x33);
  f[94] += 2;  // the change count of two opens since the journal's
  writeFile("P.DAT", f);
  std::vector<std::pair<int32_t, Bytes>> named;
  EXPECT_EQ(btJournalFits("p.dat",
                          [&](int32_t n, const uint8_t* image) {
                            named.emplace_back(n, Bytes(image, image + L + 10));
                            return true;
                          }),
            0);
  Bytes freed(L + 10, 0);
  setLe32(freed, 0, 2);  // block 1's link at the open
  const std::vector<std::pair<int32_t, Bytes>> want = {{5, blockImage(jf.atOpen, 5, L)}, {1, freed}};
  EXPECT_EQ(named, want);
  EXPECT_EQ(btREST("p.dat", 0, nullptr), 0);
  const Bytes after = readFile("P.DAT");
  for (const auto& [n, image] : want) EXPECT_EQ(blockImage(after, n, L), image) << n;
}

// A journal beside a closed file is set aside under a name no earlier one
// holds, unless the file is not closed or another process writes it.
TEST_F(Repair, AStaleJournalIsSetAsideOnlyBesideAClosedFileNoOneWrites) {
  makeFile("A.DAT", 16, 2, 0);
  const Bytes j1 = journalFor(readFile("A.DAT"));
  Bytes j2 = j1;
  j2[40] ^= 1;
  std::string kept;
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 1);  // no journal
  writeFile("A.DA~", j1);
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 0);
  EXPECT_EQ(readFile(kept), j1);
  EXPECT_EQ(kept.substr(kept.size() - 9), "A.DA~.GOZ");
  writeFile("A.DA~", j2);
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 0);
  EXPECT_EQ(kept.substr(kept.size() - 10), "A.DA~.GOZ1");
  EXPECT_EQ(readFile("A.DA~.GOZ"), j1);
  EXPECT_EQ(readFile(kept), j2);
  EXPECT_FALSE(fileExists("A.DA~"));
  // Beside a file left open it is the repair's.
  writeFile("A.DA~", j1);
  setState("A.DAT", 'M');
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 1);
  EXPECT_TRUE(fileExists("A.DA~"));
  // While another writer holds the file.
  setState("A.DAT", 'Z');
  const int held = plat::open("A.DAT", O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(btTakeWriteLock(held), 0);
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 1);
  EXPECT_TRUE(fileExists("A.DA~"));
  plat::close_settled(held);
  EXPECT_EQ(btStaleJournalAside("a.dat", &kept), 0);
}

}  // namespace

}  // namespace repair_test
