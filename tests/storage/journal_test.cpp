// The before-image journal of write opens.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace journal_test {

using namespace storetest;

namespace {

class Journal : public StoreTest {};

struct JRecord {
  int16_t length;
  int32_t block;
  Bytes image;
  int16_t trailer;
};

// The records of a journal, up to the first zero length.
std::vector<JRecord> journalRecords(const Bytes& j) {
  std::vector<JRecord> out;
  size_t pos = 128;
  while (pos + 6 <= j.size()) {
    int16_t len = le16(j, pos);
    if (len == 0) break;
    JRecord r;
    r.length = len;
    r.block = le32(j, pos + 2);
    r.image.assign(j.begin() + static_cast<long>(pos + 6), j.begin() + static_cast<long>(pos + len));
    r.trailer = le16(j, pos + static_cast<size_t>(len));
    out.push_back(r);
    pos += static_cast<size_t>(len) + 2;
  }
  return out;
}

Bytes blockBytes(const Bytes& file, int32_t n, int L) {
  size_t off = 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10);
  return Bytes(file.begin() + static_cast<long>(off), file.begin() + static_cast<long>(off + L + 10));
}

TEST_F(Journal, RecordsBeforeImagesOnceEachAndGoesAtTheClose) {
  for (int L : {16, 15}) {
    SCOPED_TRACE(L);
    std::string name = "T" + std::to_string(L) + ".DAT";
    std::string jname = "T" + std::to_string(L) + ".DA~";
    ASSERT_EQ(MAKEF(name.c_str(), L), 0);
    int32_t h = openOk(name, 'W');
    Bytes d = pattern(L, 1);
    int32_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    ASSERT_EQ(ADDREC(h, &r1, d.data(), L, 0), 0);  // block 5
    ASSERT_EQ(ADDREC(h, &r2, d.data(), L, 0), 0);  // block 6
    ASSERT_EQ(DELREC(h, r2), 0);                   // 6 heads the free list
    ASSERT_EQ(CLOSEF(h), 0);
    Bytes before = readFile(name);

    h = openOk(name, 'V');
    ASSERT_TRUE(fileExists(jname));
    Bytes d2 = pattern(L, 2);
    ASSERT_EQ(PUTREC(h, r1, d2.data(), L), 0);     // block in use: whole image
    ASSERT_EQ(PUTREC(h, r1, d.data(), L), 0);      // the same block: nothing more
    ASSERT_EQ(ADDREC(h, &r3, d.data(), L, 0), 0);  // free block 6: its link only
    ASSERT_EQ(ADDREC(h, &r4, d.data(), L, 0), 0);  // new block 7: a mark
    ASSERT_EQ(PUTREC(h, r4, d2.data(), L), 0);     // added in this open: nothing more
    EXPECT_EQ(r3, 6);
    EXPECT_EQ(r4, 7);
    EXPECT_EQ(btKRON.count, 3);

    // The blocks are held: the journal has only its header image and the
    // file's blocks are those of the open.
    Bytes j = readFile(jname);
    EXPECT_TRUE(journalRecords(j).empty());
    Bytes held = readFile(name);
    EXPECT_EQ(Bytes(held.begin() + 128, held.end()), Bytes(before.begin() + 128, before.end()));
    EXPECT_EQ(held[28], 'M');

    // The flush writes the records, then the blocks.
    ASSERT_EQ(btFlushHeld(SZUFD(h)), 0);
    j = readFile(jname);
    // The journal grows by 4096 bytes at the start and 5 * 4096 with the
    // first records.
    EXPECT_EQ(j.size(), 6u * 4096u);
    EXPECT_EQ(Bytes(j.begin(), j.begin() + 126), Bytes(before.begin(), before.begin() + 126));
    EXPECT_EQ(j[28], 'Z');
    EXPECT_EQ(le16(j, 126), 126);
    std::vector<JRecord> recs = journalRecords(j);
    ASSERT_EQ(recs.size(), 3u);
    // The new block's mark comes first, then the before-images by block.
    EXPECT_EQ(recs[0].length, 6);
    EXPECT_EQ(recs[0].block, 7);
    EXPECT_TRUE(recs[0].image.empty());
    EXPECT_EQ(recs[0].trailer, 6);
    int16_t full = static_cast<int16_t>(L % 2 ? L + 17 : L + 16);
    EXPECT_EQ(recs[1].length, full);
    EXPECT_EQ(recs[1].block, r1);
    Bytes img(recs[1].image.begin(), recs[1].image.begin() + L + 10);
    EXPECT_EQ(img, blockBytes(before, r1, L));
    EXPECT_EQ(recs[1].trailer, full);
    EXPECT_EQ(recs[2].length, 10);
    EXPECT_EQ(recs[2].block, 6);
    EXPECT_EQ(le32(recs[2].image, 0), 1);  // its old link in the free list
    EXPECT_EQ(recs[2].trailer, 10);
    Bytes b4 = blockBytes(readFile(name), r4, L);
    EXPECT_EQ(Bytes(b4.begin() + 10, b4.end()), d2);

    // Written again after the flush: no second record.
    ASSERT_EQ(PUTREC(h, r1, d2.data(), L), 0);
    ASSERT_EQ(btFlushHeld(SZUFD(h)), 0);
    EXPECT_EQ(journalRecords(readFile(jname)).size(), 3u);
    EXPECT_EQ(btKRON.count, 3);

    ASSERT_EQ(CLOSEF(h), 0);
    EXPECT_FALSE(fileExists(jname));
    EXPECT_EQ(btKRON.count, 0);
    EXPECT_EQ(checkSound(name), "");
  }
}

TEST_F(Journal, ABlockReadInTheOpenIsJournaledAsTheFileHeldItAndReadAsWritten) {
  // A write open reads blocks, changes them and reads them again, with
  // flushes between or none: every read gives what the open last wrote,
  // every before-image in the journal is the block as the file held it at
  // the open, and the close commits what was written or the undo gives
  // back the file as it was.
  struct Row {
    bool flushes;
    bool undo;
  };
  for (const Row row : {Row{false, false}, Row{false, true}, Row{true, false}, Row{true, true}}) {
    SCOPED_TRACE(std::string(row.flushes ? "flushes" : "no flush") + (row.undo ? ", undone" : ", closed"));
    constexpr int32_t kL = 64;
    ASSERT_EQ(MAKEF("R.DAT", kL), 0);
    int32_t r1 = 0, r2 = 0, r3 = 0;
    const Bytes d1 = pattern(kL, 1), d2 = pattern(kL, 2), d3 = pattern(kL, 3), d4 = pattern(kL, 4);
    {
      const int32_t h = openOk("r.dat", 'W');
      ASSERT_EQ(ADDREC(h, &r1, d1.data(), kL, 0), 0);
      ASSERT_EQ(ADDREC(h, &r2, d1.data(), kL, 0), 0);
      ASSERT_EQ(ADDREC(h, &r3, d1.data(), kL, 0), 0);
      ASSERT_EQ(CLOSEF(h), 0);
    }
    const Bytes atOpen = readFile("R.DAT");
    const int32_t h = openOk("r.dat", 'V');
    Bytes got(kL);
    int32_t len = 0;
    auto readsAs = [&](int32_t rec, const Bytes& want) {
      len = kL;
      std::fill(got.begin(), got.end(), 0);
      ASSERT_EQ(GETREC(h, rec, got.data(), &len), 0);
      ASSERT_EQ(len, kL);
      EXPECT_EQ(got, want) << "record " << rec;
    };
    auto flush = [&] {
      if (row.flushes) ASSERT_EQ(btFlushHeld(SZUFD(h)), 0);
    };
    readsAs(r1, d1);
    readsAs(r2, d1);
    ASSERT_EQ(PUTREC(h, r1, d2.data(), kL), 0);
    flush();
    readsAs(r1, d2);
    readsAs(r2, d1);
    // r2 read before r1's flush, changed only after it.
    ASSERT_EQ(PUTREC(h, r2, d3.data(), kL), 0);
    readsAs(r2, d3);
    flush();
    readsAs(r1, d2);
    readsAs(r2, d3);
    // Changed again after its bytes reached the file, and read.
    ASSERT_EQ(PUTREC(h, r1, d4.data(), kL), 0);
    flush();
    readsAs(r1, d4);
    readsAs(r3, d1);
    if (row.flushes) {
      // Each block changed is journaled once, as the file held it.
      const std::vector<JRecord> recs = journalRecords(readFile("R.DA~"));
      ASSERT_EQ(recs.size(), 2u);
      for (const JRecord& r : recs) {
        SCOPED_TRACE(r.block);
        ASSERT_GE(r.image.size(), static_cast<size_t>(kL + 10));
        EXPECT_EQ(Bytes(r.image.begin(), r.image.begin() + kL + 10), blockBytes(atOpen, r.block, kL));
      }
    }
    if (row.undo) {
      ASSERT_EQ(btUndoOpen(h), 0);
      EXPECT_EQ(diff(readFile("R.DAT"), atOpen), "");
    } else {
      ASSERT_EQ(CLOSEF(h), 0);
      const int32_t again = openOk("r.dat", 'R');
      for (const auto& [rec, want] : {std::pair{r1, d4}, std::pair{r2, d3}, std::pair{r3, d1}}) {
        len = kL;
        ASSERT_EQ(GETREC(again, rec, got.data(), &len), 0);
        EXPECT_EQ(got, want) << "record " << rec;
      }
      ASSERT_EQ(CLOSEF(again), 0);
    }
    EXPECT_FALSE(fileExists("R.DA~"));
    EXPECT_EQ(checkSound("R.DAT"), "");
    ::unlink("R.DAT");
  }
}

TEST_F(Journal, AnExistingJournalRefusesAVOpen) {
  ASSERT_EQ(MAKEF("E.DAT", 16), 0);
  Bytes junk = pattern(300, 3);
  writeFile("E.DA~", junk);
  Bytes file = readFile("E.DAT");
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF("e.dat", 'V', &h, &L), 536);
  EXPECT_EQ(h, 0);
  for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
  EXPECT_EQ(readFile("E.DA~"), junk);  // not ours to remove
  EXPECT_EQ(readFile("E.DAT"), file);
}

TEST_F(Journal, AKeptJournalIsClearedAtTheNextXOpen) {
  ASSERT_EQ(MAKEF("X.DAT", 16), 0);
  writeFile("X.DA~", pattern(5000, 4));
  int32_t h = openOk("x.dat", 'X');
  Bytes j = readFile("X.DA~");
  ASSERT_EQ(j.size(), 8192u);
  EXPECT_EQ(le16(j, 126), 126);
  for (size_t i = 128; i < j.size(); ++i) ASSERT_EQ(j[i], 0) << i;
  Bytes d = pattern(40, 5);
  int32_t rec = 0;
  for (int i = 0; i < 6; ++i) ASSERT_EQ(ADDREC(h, &rec, d.data(), 40, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  ASSERT_TRUE(fileExists("X.DA~"));
  EXPECT_FALSE(journalRecords(readFile("X.DA~")).empty());

  // The next X open starts a new journal over the old one.
  h = openOk("x.dat", 'X');
  EXPECT_TRUE(journalRecords(readFile("X.DA~")).empty());
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("X.DAT"), "");
}

// A link in the journal's place is never written through, whatever open
// meets it: a new journal (V) finds the name taken, a kept one (X) is not
// cleared through it, and a plain write open (W), which marks and removes
// an earlier journal, leaves it too.  The open is refused, the file the
// link names and the database file stay as they were.
TEST_F(Journal, ALinkInTheJournalsPlaceIsNeverWrittenThrough) {
  for (const char letter : {'V', 'X', 'W'}) {
    SCOPED_TRACE(letter);
    ASSERT_EQ(MAKEF("L.DAT", 16), 0);
    const Bytes victim = pattern(5000, 6);
    writeFile("OTHER.BIN", victim);
    ASSERT_EQ(::symlink("OTHER.BIN", "L.DA~"), 0);
    const Bytes file = readFile("L.DAT");
    int32_t h = 0, L = 0;
    EXPECT_NE(OPENF("l.dat", letter, &h, &L), 0);
    EXPECT_EQ(h, 0);
    for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
    EXPECT_EQ(readFile("OTHER.BIN"), victim);
    EXPECT_EQ(readFile("L.DAT"), file);
    ::unlink("L.DA~");
    ::unlink("OTHER.BIN");
    ::unlink("L.DAT");
  }
}

TEST_F(Journal, BeyondTwoHundredBlocksEachIsStillJournaledOnce) {
  ASSERT_EQ(MAKEF("B.DAT", 8), 0);
  int32_t h = openOk("b.dat", 'X');
  Bytes d = pattern(8, 6);
  int32_t rec = 0;
  for (int i = 0; i < 250; ++i) {
    ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);
    ASSERT_EQ(btKRON.count, i + 1);
  }
  ASSERT_EQ(PUTREC(h, rec, d.data(), 8), 0);
  ASSERT_EQ(PUTREC(h, rec, d.data(), 8), 0);
  EXPECT_EQ(btKRON.count, 250);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(btKRON.count, 0);
  // The kept journal: one mark for each new block, in order, and nothing
  // for the rewrites.
  std::vector<JRecord> recs = journalRecords(readFile("B.DA~"));
  ASSERT_EQ(recs.size(), 250u);
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].length, 6);
    EXPECT_EQ(recs[i].block, static_cast<int32_t>(5 + i));
  }
  EXPECT_EQ(checkSound("B.DAT"), "");
}

TEST_F(Journal, TheListIsSharedAndEachCloseTakesOnlyItsOwnEntries) {
  ASSERT_EQ(MAKEF("P.DAT", 8), 0);
  ASSERT_EQ(MAKEF("Q.DAT", 8), 0);
  int32_t p = openOk("p.dat", 'V');
  int32_t q = openOk("q.dat", 'X');
  Bytes d = pattern(20, 7);
  int32_t rec = 0, qrec = 0;
  ASSERT_EQ(ADDREC(p, &rec, d.data(), 20, 0), 0);  // 3 new blocks
  ASSERT_EQ(ADDREC(q, &qrec, d.data(), 8, 0), 0);  // 1 new block
  ASSERT_EQ(ADDREC(p, &rec, d.data(), 8, 0), 0);   // 1 more
  EXPECT_EQ(btKRON.count, 5);
  ASSERT_EQ(CLOSEF(p), 0);
  EXPECT_EQ(btKRON.count, 1);
  EXPECT_TRUE(btJournaled(SZUFD(q), qrec));
  ASSERT_EQ(CLOSEF(q), 0);
  EXPECT_EQ(btKRON.count, 0);
}

// The order of the calls that reach the disk: the journal is synced before a
// block is overwritten, the state M before any block is written, the data
// before the header in state Z, and that header before the journal goes.
TEST_F(Journal, BeforeImagesReachTheDiskBeforeTheBlocksTheyProtect) {
  ASSERT_EQ(MAKEF("O.DAT", 32), 0);
  int32_t h = openOk("o.dat", 'W');
  Bytes d = pattern(100, 8);
  int32_t recs[6];
  for (int32_t& r : recs) ASSERT_EQ(ADDREC(h, &r, d.data(), 100, 0), 0);
  for (int i = 0; i < 6; i += 2) ASSERT_EQ(DELREC(h, recs[i]), 0);
  ASSERT_EQ(CLOSEF(h), 0);

  installFaults(FaultPlan{});  // log only
  h = openOk("o.dat", 'V');
  int dataFd = metrpo[SZUFD(h)].handle;
  int journalFd = metrpo[SZUFD(h)].journalHandle;
  Bytes e = pattern(70, 9);
  ASSERT_EQ(PUTREC(h, recs[1], e.data(), 70), 0);
  ASSERT_EQ(PUTREC(h, recs[3], d.data(), 100), 0);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 100, 0), 0);
  ASSERT_EQ(DELREC(h, recs[5]), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  removeFaults();

  const uint32_t blockSize = 42, headerSize = 128;
  bool journalDirty = false, dataDirty = false, mSynced = false, headerZ = false, zSynced = false;
  int blockWrites = 0, journalRecordWrites = 0;
  for (const LoggedCall& c : faultLog()) {
    auto op = static_cast<plat::FileOp>(c.op);
    if (c.handle == journalFd) {
      if (op == plat::FileOp::Write && c.count != 4096) {
        journalDirty = true;
        ++journalRecordWrites;
      }
      if (op == plat::FileOp::Sync) journalDirty = false;
    } else if (c.handle == dataFd) {
      // Neighbouring blocks may go in one write.
      if (op == plat::FileOp::Write && c.count != headerSize && c.count % blockSize == 0) {
        EXPECT_TRUE(mSynced) << "a block written before the state M reached the disk";
        EXPECT_FALSE(journalDirty) << "a block written before its journal record reached the disk";
        EXPECT_FALSE(headerZ);
        dataDirty = true;
        blockWrites += static_cast<int>(c.count / blockSize);
      }
      if (op == plat::FileOp::Write && c.count == headerSize && blockWrites > 0) {
        EXPECT_FALSE(dataDirty) << "header Z written before the blocks reached the disk";
        headerZ = true;
      }
      if (op == plat::FileOp::Sync) {
        if (blockWrites == 0) {
          EXPECT_FALSE(journalDirty) << "state M synced before the journal's header image is on the disk";
          mSynced = true;
        }
        dataDirty = false;
        if (headerZ) zSynced = true;
      }
    }
  }
  EXPECT_GT(blockWrites, 5);
  EXPECT_GE(journalRecordWrites, 1);
  EXPECT_TRUE(headerZ);
  EXPECT_TRUE(zSynced);
  EXPECT_FALSE(fileExists("O.DA~"));
  EXPECT_EQ(checkSound("O.DAT"), "");
}

TEST_F(Journal, AFailedCloseIsUndone) {
  // The first sync of the close fails (the data), then the one after the
  // header: either way the close puts the file back from its journal as it
  // was at the open, lets it go and removes the journal; nothing of the
  // open is committed, and no close is left to finish it.
  for (int which = 1; which <= 2; ++which) {
    SCOPED_TRACE(which);
    ASSERT_EQ(MAKEF("K.DAT", 16), 0);
    const Bytes atOpen = readFile("K.DAT");
    int32_t h = openOk("k.dat", 'V');
    Bytes d = pattern(16, 10);
    int32_t rec = 0;
    ASSERT_EQ(ADDREC(h, &rec, d.data(), 16, 0), 0);
    FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Sync);
    plan.handle = metrpo[SZUFD(h)].handle;
    plan.nth = which;
    plan.err = EIO;
    installFaults(plan);
    EXPECT_EQ(CLOSEF(h), 512);
    EXPECT_EQ(errno, EIO);
    removeFaults();
    EXPECT_LT(SZUFD(h), 0);
    EXPECT_FALSE(fileExists("K.DA~"));
    EXPECT_EQ(rawHeader(readFile("K.DAT")).state, 'Z');
    EXPECT_EQ(diff(readFile("K.DAT"), atOpen), "");
    EXPECT_EQ(checkSound("K.DAT"), "");
    ::unlink("K.DAT");
  }
}

TEST_F(Journal, AWriteOpenUndoneUnderAFileSizeLimitComesBackWhole) {
  // Under a file-size limit (ulimit -f, SIGXFSZ ignored) the write of a
  // block past it fails with EFBIG, and would again when its before-image
  // was written back: the commit fails and its undo must not.  The block
  // changed lies past the limit, or across it (the part below the limit
  // written).  Either way the failed close puts the file back byte for
  // byte as at the open, lets it go and removes the journal.
  constexpr int32_t kL = 512;
  for (const int64_t cut : {int64_t{0}, int64_t{5}, int64_t{kL}}) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(MAKEF("K.DAT", kL), 0);
    // Eighty records of one block each; the 70th lies past the journal's
    // first growth (24 KB), which the limit must leave room for.
    int32_t changed = 0;
    {
      const int32_t h = openOk("k.dat", 'W');
      for (int r = 1; r <= 80; ++r) {
        Bytes d = pattern(400, static_cast<uint32_t>(r));
        int32_t rec = 0;
        ASSERT_LE(ADDREC(h, &rec, d.data(), 400, 0), ST_FEWFREE);
        if (r == 70) changed = rec;
      }
      ASSERT_EQ(CLOSEF(h), 0);
    }
    const Bytes atOpen = readFile("K.DAT");
    // The record's block: where its bytes lie, past the block's head.
    const Bytes was = pattern(400, 70);
    const auto at = std::search(atOpen.begin(), atOpen.end(), was.begin(), was.end());
    ASSERT_NE(at, atOpen.end());
    const int64_t block = (at - atOpen.begin()) - kBlockHead;
    ASSERT_GT(block, 24576);
    const int32_t h = openOk("k.dat", 'V');
    Bytes d = pattern(400, 999);
    ASSERT_EQ(PUTREC(h, changed, d.data(), 400), 0);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(block + cut);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int rc = CLOSEF(h);
    const int err = errno;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(rc, 512);
    EXPECT_EQ(err, EFBIG);
    EXPECT_LT(SZUFD(h), 0);
    EXPECT_FALSE(fileExists("K.DA~"));
    EXPECT_EQ(rawHeader(readFile("K.DAT")).state, 'Z');
    EXPECT_EQ(diff(readFile("K.DAT"), atOpen), "");
    ::unlink("K.DAT");
  }
}

}  // namespace

}  // namespace journal_test
