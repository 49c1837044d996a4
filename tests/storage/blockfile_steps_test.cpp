// The steps of opening a block file, taking the free-list head and starting
// and growing the journal, each called on its own.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace blockfile_steps_test {

using namespace storetest;

namespace {

// Runs the inner steps of opening, free-list and journal work one at a time, checking what each
// leaves in the entry table metrpo, in the header and on disk. The steps share state: CONNAZ
// leaves the full path that OPENF1 looks up, and wskext tells whether the next call may touch an
// index file. An open goes through OPENF2, OPENF5 and, for a write that needs free blocks, OPENF4.
// As whole opens are bypassed, tests set, restore or clear entry fields by hand so that the
// closing calls and checkSound find a consistent file.
class OpenSteps : public StoreTest {};

// A free entry of the table, its path set from name (as OPENF does).
int takeEntry(const std::string& name) {
  // CONNAZ has to run first: it builds the full path that btSetEntryPath then puts into the
  // cleared entry.
  CONNAZ(name.c_str());
  for (int i = 0; i < kOpenFiles; ++i)
    if (metrpo[i].handle == 0) {
      // The handle stays 0 here, so the entry still counts as free and a second call would return
      // the same index until OPENF5 stores a descriptor.
      std::memset(&metrpo[i], 0, sizeof metrpo[i]);
      btSetEntryPath(metrpo[i]);
      return i;
    }
  return -1;
}

struct OpenAgainCase {
  const char* name;
  char first;      // the letter of the open already made
  bool write;      // the second open writes
  bool index;      // the file is an index file (wskext set at MAKEF)
  bool flag;       // wskext set for the second open
  int expected;    // OPENF1's result
};

class OpenAgain : public OpenSteps, public ::testing::WithParamInterface<OpenAgainCase> {};

// Opens a file, then asks OPENF1 for the same path again. A match must hand back the same handle
// and raise openCount to 2; a refusal must leave the count at 1.
TEST_P(OpenAgain, SameEntryOrTheRefusal) {
  const OpenAgainCase& c = GetParam();
  wskext = c.index ? 1 : 0;
  ASSERT_EQ(MAKEF("A.DAT", 16), 0);
  int32_t h = 0, L = 0;
  // The flag lasts for one call: MAKEF has cleared it, so it is set again for the open, and again
  // below before each close of an index file.
  wskext = c.index ? 1 : 0;
  ASSERT_EQ(OPENF("A.DAT", c.first, &h, &L), 0);
  const int idx = SZUFD(h);
  ASSERT_GE(idx, 0);
  // The lower-case name gives the same upper-case full path as A.DAT, so OPENF1, which takes no
  // name, must find the entry already open.
  CONNAZ("a.dat");
  wskext = c.flag ? 1 : 0;
  int32_t h2 = 0, L2 = 0;
  EXPECT_EQ(OPENF1(c.write, &h2, &L2), c.expected);
  if (c.expected == 0) {
    EXPECT_EQ(h2, h);
    EXPECT_EQ(L2, 16);
    EXPECT_EQ(metrpo[idx].openCount, 2);
    EXPECT_EQ(wskext, 0);
    wskext = c.index ? 1 : 0;
    // This close undoes the second open and brings the count from 2 to 1; the one after the
    // branches is the last close and frees the entry.
    EXPECT_EQ(CLOSEF(h), 0);
  } else {
    EXPECT_EQ(metrpo[idx].openCount, 1);
  }
  wskext = c.index ? 1 : 0;
  EXPECT_EQ(CLOSEF(h), 0);
  // With A.DAT closed and another path set, no entry matches. The -1 differs from both 0 and the
  // refusal codes, so a caller can tell that the file has still to be opened.
  CONNAZ("B.DAT");
  EXPECT_EQ(OPENF1(false, &h2, &L2), -1) << "a path not open";
}

// Access is decided by the first open: a writer may be joined by readers and writers, while a
// reader's entry refuses a write with ST_READONLY. An index file is refused without wskext even
// though it is already open.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenAgain,
    ::testing::Values(OpenAgainCase{"ReadThenRead", 'R', false, false, false, 0},
                      OpenAgainCase{"WriteThenRead", 'W', false, false, false, 0},
                      OpenAgainCase{"WriteThenWrite", 'V', true, false, false, 0},
                      OpenAgainCase{"ReadThenWrite", 'R', true, false, false, ST_READONLY},
                      OpenAgainCase{"IndexWithoutFlag", 'R', false, true, false, ST_ISINDEX},
                      OpenAgainCase{"IndexWithFlag", 'R', false, true, true, 0}),
    [](const auto& i) { return std::string(i.param.name); });

struct HeaderCase {
  const char* name;
  char state;     // written into the header before the open ('Z' leaves it)
  bool index;     // an index file
  bool flag;      // wskext set for the open
  bool write;
  int expected;
};

class OpenHeader : public OpenSteps, public ::testing::WithParamInterface<HeaderCase> {};

// OPENF2 opens the file and reads its header into h, and OPENF5 then fills the table entry from
// both. On a refusal fd must still be -1, so the caller has nothing to close.
TEST_P(OpenHeader, OpensAndReadsOrClosesAgain) {
  const HeaderCase& c = GetParam();
  wskext = c.index ? 1 : 0;
  ASSERT_EQ(MAKEF("H.DAT", 24), 0);
  if (c.state != 'Z') setState("H.DAT", c.state);
  const int idx = takeEntry("H.DAT");
  ASSERT_GE(idx, 0);
  wskext = c.flag ? 1 : 0;
  int fd = -1;
  BlockFileHeader h{};
  ASSERT_EQ(OPENF2(idx, c.write, &fd, h), c.expected);
  if (c.expected != 0) {
    EXPECT_EQ(fd, -1) << "a refused file is closed again";
  } else {
    ASSERT_GE(fd, 0);
    // These are the values MAKEF gives a new file: four blocks, all free, chained from block 1.
    EXPECT_EQ(h.blocks, 4);
    EXPECT_EQ(h.freeCount, 4);
    EXPECT_EQ(h.freeHead, 1);
    EXPECT_EQ(h.blockLen, 24);
    EXPECT_EQ(wskext, 0);
    OPENF5(idx, fd, c.write, h);
    const OpenFileEntry& e = metrpo[idx];
    EXPECT_EQ(e.handle, fd);
    EXPECT_EQ(e.access, c.write ? 2 : 0);
    EXPECT_EQ(e.blockLen, 24);
    EXPECT_EQ(e.blocks, 4);
    EXPECT_EQ(e.records, 0);
    EXPECT_EQ(e.freeCount, 4);
    EXPECT_EQ(e.freeHead, 1);
    EXPECT_EQ(e.type, c.index ? 'B' : 'D');
    // The lock is let go before the descriptor is closed, since a close need not end it at once
    // and the next write open would then find it held.
    btLetGoWriteLock(fd);
    EXPECT_EQ(plat::close(fd), 0);
  }
  // CLOSEF was not used, so the entry is cleared by hand; otherwise it would stay taken, holding
  // the number of a closed descriptor.
  std::memset(&metrpo[idx], 0, sizeof metrpo[idx]);
  wskext = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenHeader,
    ::testing::Values(HeaderCase{"ClosedForReading", 'Z', false, false, false, 0},
                      HeaderCase{"ClosedForWriting", 'Z', false, false, true, 0},
                      HeaderCase{"LeftOpenForWriting", 'M', false, false, true, ST_NOTCLOSED},
                      HeaderCase{"IndexWithoutFlag", 'Z', true, false, false, ST_ISINDEX},
                      HeaderCase{"IndexWithFlag", 'Z', true, true, false, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(OpenSteps, WriteOpenMarksTheFileAndTopsUpTheFreeList) {
  // A file with one record (block 5) and 3 free blocks (2, 3, 4; block 1
  // left out of the list) gets blocks until 15 are free.
  ASSERT_EQ(MAKEF("T.DAT", 16), 0);
  // With just four free blocks a record goes past the end, so this one becomes block 5 and blocks
  // 1 to 4 stay free.
  int32_t h = openOk("T.DAT", 'W');
  Bytes d = pattern(16, 3);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 16, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  Bytes f = readFile("T.DAT");
  // Block 2 already links to 3 and 3 to 4, so moving the head to 2 and the count to 3 gives a
  // valid shorter list without touching any block.
  setLe32(f, 12, 3);  // free count
  setLe32(f, 16, 2);  // free head
  writeFile("T.DAT", f);
  const int idx = takeEntry("T.DAT");
  int fd = -1;
  BlockFileHeader hd{};
  ASSERT_EQ(OPENF2(idx, true, &fd, hd), 0);
  OPENF5(idx, fd, true, hd);
  bool keep = false;
  ASSERT_EQ(OPENF4(idx, fd, hd, &keep), 0);
  EXPECT_TRUE(keep);
  EXPECT_EQ(metrpo[idx].freeCount, 15);
  // 15 wanted less 3 present makes 12 new blocks, so the file grows from 5 to 17.
  EXPECT_EQ(metrpo[idx].blocks, 5 + 12);
  RawHeader raw = rawHeader(readFile("T.DAT"));
  // The file is still open here, so state M and the new free count must have reached the disk
  // during the open, not at the close.
  EXPECT_EQ(raw.state, 'M');
  EXPECT_EQ(raw.freeCount, 15);
  // Set by hand so that CLOSEF takes this for the last close and writes the header back.
  metrpo[idx].openCount = 1;
  ASSERT_EQ(CLOSEF(fd), 0);
  // Block 1 is still in neither the free list nor a record, which is why the check is called with
  // its third argument true.
  EXPECT_EQ(checkSound("T.DAT", nullptr, true), "");
}

struct FreeHeadCase {
  const char* name;
  int32_t head;      // the entry's free-list head before the take (0: keep)
  int expected;
  int32_t block;     // the block taken
  int32_t newHead;
};

class FreeHead : public StoreTest, public ::testing::WithParamInterface<FreeHeadCase> {};

// Takes one block with DAJPUS1 from a file of five blocks, 1 to 4 free and 5 a record. A good head
// is returned and replaced by its link, with the count one lower; a bad head leaves the count
// alone.
TEST_P(FreeHead, TakesTheHeadOrReportsTheBrokenList) {
  const FreeHeadCase& c = GetParam();
  ASSERT_EQ(MAKEF("F.DAT", 16), 0);
  int32_t h = openOk("F.DAT", 'W');
  Bytes d = pattern(16, 5);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 16, 1), 0);  // block 5, past the end
  ASSERT_EQ(rec, 5);
  const int idx = SZUFD(h);
  OpenFileEntry& e = metrpo[idx];
  const int32_t head = e.freeHead, count = e.freeCount;
  // The head is changed in the table entry alone; the links in the blocks on disk stay sound.
  if (c.head != 0) e.freeHead = c.head;
  int32_t got = 0;
  EXPECT_EQ(DAJPUS1(idx, &got), c.expected);
  if (c.expected == 0) {
    EXPECT_EQ(got, c.block);
    EXPECT_EQ(e.freeHead, c.newHead);
    EXPECT_EQ(e.freeCount, count - 1);
    // Given back (with its old link), the file is whole again.
    ASSERT_EQ(WEZPUS(idx, got), 0);
    // Set after WEZPUS, so that they replace the values it left. With head 4, for example, the
    // list again runs 1, 2, 3, 4 instead of holding block 4 alone.
    e.freeHead = head;
    e.freeCount = count;
  } else {
    EXPECT_EQ(e.freeCount, count);
    // The true head goes back before the close, which writes the entry's values into the header.
    e.freeHead = head;
  }
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("F.DAT"), "");
}

// Block 4 ends the list, so taking it leaves head -1. Block 5 lies in the file but belongs to a
// record, giving ST_FREEHEAD; 6 and -7 are outside 1 to 5, giving ST_FREEOUTSIDE.
INSTANTIATE_TEST_SUITE_P(Rows, FreeHead,
                         ::testing::Values(FreeHeadCase{"Head", 0, 0, 1, 2},
                                           FreeHeadCase{"EndOfTheList", 4, 0, 4, -1},
                                           FreeHeadCase{"InsideARecord", 5, ST_FREEHEAD, 0, 0},
                                           FreeHeadCase{"PastTheEnd", 6, ST_FREEOUTSIDE, 0, 0},
                                           FreeHeadCase{"Negative", -7, ST_FREEOUTSIDE, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ journal

struct KeptJournalCase {
  const char* name;
  int64_t length;   // the journal's length before the start (-1: none)
  int64_t zeroed;   // the bytes overwritten with zeros
};

class KeptJournal : public StoreTest, public ::testing::WithParamInterface<KeptJournalCase> {};

// A journal left from before is filled with 0x5A, so any byte that WZkro0a misses shows up as
// nonzero.
TEST_P(KeptJournal, IsZeroedOverItsWholeLength) {
  const KeptJournalCase& c = GetParam();
  if (c.length >= 0) writeFile("K.DA~", Bytes(static_cast<size_t>(c.length), 0x5A));
  // Starts at -1 so that the expected 0 for a missing or empty journal proves the call stored it.
  int64_t zeroed = -1;
  int jh = WZkro0a("K.DA~", &zeroed);
  ASSERT_GE(jh, 0);
  EXPECT_EQ(plat::close(jh), 0);
  EXPECT_EQ(zeroed, c.zeroed);
  Bytes j = readFile("K.DA~");
  ASSERT_EQ(static_cast<int64_t>(j.size()), c.zeroed);
  for (size_t i = 0; i < j.size(); ++i) ASSERT_EQ(j[i], 0) << i;
}

// Zeroing goes in whole steps of 4096 and may lengthen the file: 1 byte becomes 4096, and 4097
// bytes need two steps, 8192.
INSTANTIATE_TEST_SUITE_P(Rows, KeptJournal,
                         ::testing::Values(KeptJournalCase{"None", -1, 0},
                                           KeptJournalCase{"Empty", 0, 0},
                                           KeptJournalCase{"OneByte", 1, 4096},
                                           KeptJournalCase{"OneStep", 4096, 4096},
                                           KeptJournalCase{"OneStepAndOne", 4097, 8192}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(OpenSteps, NewJournalIsCreatedOnlyWhenNoneIsThere) {
  int jh = WZkro0b("N.DA~");
  ASSERT_GE(jh, 0);
  // The handle is closed first, so the refusal that follows comes from the file's existence and
  // not from an open descriptor.
  EXPECT_EQ(plat::close(jh), 0);
  EXPECT_EQ(WZkro0b("N.DA~"), -1);
  EXPECT_EQ(errno, EEXIST);
}

struct RoomCase {
  const char* name;
  int64_t pos, end;  // the journal's position and length before
  int64_t newEnd;
};

class JournalRoom : public StoreTest, public ::testing::WithParamInterface<RoomCase> {};

// WZkro2a adds 5 * 4096 bytes at a time until more than 4096 lie between position and end. It
// works on a local entry, outside the table.
TEST_P(JournalRoom, GrowsBySeveralStepsWhenOneOrLessIsLeft) {
  const RoomCase& c = GetParam();
  OpenFileEntry e{};
  e.journalHandle = static_cast<int16_t>(plat::open("R.DA~", O_WRONLY | O_CREAT, 0664));
  ASSERT_GT(e.journalHandle, 0);
  // The file's real length is made to match journalEnd, because the growth is checked both in the
  // entry and on disk.
  ASSERT_EQ(plat::truncate(e.journalHandle, c.end), 0);
  e.journalPos = c.pos;
  e.journalEnd = c.end;
  EXPECT_EQ(WZkro2a(e), 0);
  EXPECT_EQ(e.journalEnd, c.newEnd);
  EXPECT_EQ(e.journalPos, c.pos);
  EXPECT_EQ(plat::close(e.journalHandle), 0);
  EXPECT_EQ(fileSize("R.DA~"), c.newEnd);
}

// With 4097 bytes left nothing is added; with exactly 4096 the journal grows once. In the last row
// the position is 24575: one growth ends at 24576 and leaves 1 byte, so a second takes the end to
// 45056.
INSTANTIATE_TEST_SUITE_P(Rows, JournalRoom,
                         ::testing::Values(RoomCase{"MoreThanAStepLeft", 128, 4096 + 129, 4096 + 129},
                                           RoomCase{"ExactlyAStepLeft", 128, 4096 + 128, 4096 + 128 + 5 * 4096},
                                           RoomCase{"NothingLeft", 4096, 4096, 4096 + 5 * 4096},
                                           RoomCase{"TwoStepsNeeded", 4096 + 5 * 4096 - 1, 4096,
                                                    4096 + 2 * 5 * 4096}),
                         [](const auto& i) { return std::string(i.param.name); });

// WZkro2 returns true when the block's old image has still to be saved. Blocks past the end have
// no old content, so they are noted as marks, and noting block 6 also covers 5.
TEST_F(OpenSteps, BlockStepNotesABlockOnceAndNewBlocksAsMarks) {
  ASSERT_EQ(MAKEF("S.DAT", 16), 0);
  int32_t h = openOk("S.DAT", 'V');
  const int idx = SZUFD(h);
  EXPECT_TRUE(WZkro2(idx, 2)) << "the first write of a block of the file";
  EXPECT_FALSE(WZkro2(idx, 2)) << "its image is due once";
  EXPECT_FALSE(WZkro2(idx, 6)) << "a block past the end gets a mark, no image";
  EXPECT_TRUE(btJournaled(idx, 5)) << "so does every block before it";
  EXPECT_TRUE(btJournaled(idx, 6));
  EXPECT_FALSE(btJournaled(idx, 3));
  // The marks of blocks 5 and 6 and the image of block 2 (free: its link
  // alone, as WZkro2b stages it) are written at the journal's position.
  int32_t blocks[1] = {2};
  // Read before the write, which may move the position.
  const int64_t at = metrpo[idx].journalPos;
  ASSERT_EQ(WZkroWrite(idx, blocks, 1), 0);
  Bytes j = readFile("S.DA~");
  ASSERT_GE(j.size(), static_cast<size_t>(at + 8 + 8 + 12));
  const size_t p = static_cast<size_t>(at);
  // Each entry starts with its size less 2: the marks take 8 bytes and hold 6, the image takes 12
  // and holds 10. The image repeats its 10 in its last two bytes, at p + 26.
  EXPECT_EQ(le16(j, p), 6);
  EXPECT_EQ(le32(j, p + 2), 5);
  EXPECT_EQ(le16(j, p + 8), 6);
  EXPECT_EQ(le32(j, p + 10), 6);
  EXPECT_EQ(le16(j, p + 16), 10);
  EXPECT_EQ(le32(j, p + 18), 2);
  EXPECT_EQ(le32(j, p + 22), 3) << "block 2's free link";
  EXPECT_EQ(le16(j, p + 26), 10);
  WZkroSynced(idx);
  btKRONdrop(idx);
  // Blocks 5 and 6 were noted but never added to the file, so both values return to the real block
  // count, 4, before the close.
  metrpo[idx].markTop = metrpo[idx].markDone = metrpo[idx].blocks;
  ASSERT_EQ(CLOSEF(h), 0);
}

}  // namespace

}  // namespace blockfile_steps_test
