// Block files: layout of a new file, names, opens, the record operations and
// the free-list rules.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/BLADY.h"
#include "support/freshprocess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace blockfile_test {

using namespace storetest;

namespace {

class BlockFile : public StoreTest {};

TEST_F(BlockFile, NewFileHasFourChainedFreeBlocksAndAZeroedTail) {
  for (int L : {1, 7, 246, 1014, 4096}) {
    SCOPED_TRACE(L);
    std::string name = "N" + std::to_string(L) + ".DAT";
    // Whatever the shared header image held before does not reach the file.
    std::memset(metrda, 0xAA, sizeof metrda);
    ASSERT_EQ(MAKEF(name.c_str(), L), 0);
    EXPECT_EQ(errno, 0);
    Bytes f = readFile(name);
    ASSERT_EQ(f.size(), 128u + 4u * (L + 10));
    RawHeader h = rawHeader(f);
    EXPECT_EQ(h.blocks, 4);
    EXPECT_EQ(h.records, 0);
    EXPECT_EQ(h.firstDir, 0);
    EXPECT_EQ(h.freeCount, 4);
    EXPECT_EQ(h.freeHead, 1);
    EXPECT_EQ(h.L, L);
    EXPECT_EQ(h.indexCount, 0);
    EXPECT_EQ(le16(f, 24), 0);
    EXPECT_EQ(le16(f, 26), 0);
    EXPECT_EQ(h.state, 'Z');
    EXPECT_EQ(h.type, 'D');
    std::string path(reinterpret_cast<const char*>(&f[30]), 64);
    EXPECT_EQ(path, std::string(nazw, 64));
    EXPECT_EQ(path.substr(0, path.find('\0')), dosBase() + name);
    for (int i = 94; i < 128; ++i) EXPECT_EQ(f[i], 0) << "header byte " << i;
    int32_t links[] = {2, 3, 4, -1};
    for (int32_t n = 1; n <= 4; ++n) {
      RawBlock b = rawBlock(f, n, L);
      EXPECT_EQ(b.nextFree, links[n - 1]);
      EXPECT_EQ(b.next, 0);
      EXPECT_EQ(b.length, 0);
      EXPECT_EQ(b.data, Bytes(static_cast<size_t>(L), 0));
    }
    EXPECT_EQ(checkSound(name), "");
  }
}

TEST_F(BlockFile, MakefRefusesBadLengthsAndExistingFiles) {
  EXPECT_EQ(MAKEF("A.DAT", 0), 531);
  EXPECT_EQ(MAKEF("A.DAT", 4097), 531);
  EXPECT_FALSE(fileExists("A.DAT"));
  ASSERT_EQ(MAKEF("A.DAT", 16), 0);
  EXPECT_EQ(MAKEF("a.dat", 16), 512);
  EXPECT_EQ(errno, EEXIST);
  wskext = 1;
  ASSERT_EQ(MAKEF("I.IND", 64), 0);
  EXPECT_EQ(wskext, 0);
  EXPECT_EQ(rawHeader(readFile("I.IND")).type, 'B');
}

struct NameCase {
  const char* name;
  const char* path;  // "$" stands for the current directory with its "\"
  const char* journal;
};

TEST_F(BlockFile, FullPathsAndJournalExtensions) {
  std::string base = dosBase();
  std::string root = base.substr(0, 3);
  const NameCase cases[] = {
      {"kat.baz", "$KAT.BAZ", "BA~"},
      {"abc", "$ABC.   ", "~~~"},
      {"d:x.ba", "D:\\X.BA ", "BA~"},
      {"x.a", "$X.A  ", "A~~"},
      {".\\sub\\..\\q.org", "$Q.ORG", "OR~"},
      {"a.b.c", "$A.B.C  ", "C~~"},
      // The extension follows the name's last dot: the files of a database
      // named with a dot keep journals of their own.
      {"kat.old.baz", "$KAT.OLD.BAZ", "BA~"},
      {"kat.old.ind", "$KAT.OLD.IND", "IN~"},
      {"name.extension", "$NAME.EXT", "EX~"},
      {"c:\\..\\y.ind", "C:\\Y.IND", "IN~"},
      {"e:\\data\\cat.baz", "E:\\DATA\\CAT.BAZ", "BA~"},
      {"\\top.jox", "#TOP.JOX", "JO~"},
      {"sub/dir/z.org", "$SUB\\DIR\\Z.ORG", "OR~"},
      {"/srv/bazy/k.baz", "C:\\SRV\\BAZY\\K.BAZ", "BA~"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string want = c.path;
    if (want[0] == '$') want = base + want.substr(1);
    if (want[0] == '#') want = root + want.substr(1);
    EXPECT_EQ(CONNAZ(c.name), 0);
    EXPECT_EQ(std::string(nazw), want);
    for (size_t i = want.size(); i < sizeof nazw; ++i) EXPECT_EQ(nazw[i], 0);
    EXPECT_EQ(std::string(nazv, 3), c.journal);
  }
}

// D: stands for the folder the program started in; a relative name that
// climbs above it reaches the folder's parent, in the DOS form of the drive
// that holds it (C:, the Linux root), and a file made so lies there.
// The case runs in a process of its own started in the test's folder, as
// a program is started there: the drive table is read once per process.
TEST_F(BlockFile, AboveTheStartFolderIsItsParent) {
  namespace fs = std::filesystem;
  if (!qeltest::in_fresh_process()) {
    qeltest::run_in_fresh_process(dir, {{"QEL_DRIVES", "D=" + dir}});
    return;
  }
  const std::string start = plat::drive_dir('D');
  ASSERT_EQ(::chdir(start.c_str()), 0);
  fs::create_directories("sub");
  ASSERT_EQ(::chdir("sub"), 0);
  EXPECT_EQ(CONNAZ("..\\..\\up.baz"), 0);
  EXPECT_EQ(std::string(nazw), plat::to_dos(fs::path(start).parent_path().string()) + "\\UP.BAZ");
  EXPECT_EQ(CONNAZ("../demo/k.baz"), 0);
  EXPECT_EQ(std::string(nazw), "D:\\DEMO\\K.BAZ");
  ASSERT_EQ(::chdir(".."), 0);
  ASSERT_EQ(MAKEF("..\\sub2.dat", 16), 0);
  EXPECT_TRUE(fs::exists(fs::path(start).parent_path() / "SUB2.DAT"));
  fs::remove(fs::path(start).parent_path() / "SUB2.DAT");
}

TEST_F(BlockFile, NamesLongerThanTheirFieldAreRefused) {
  std::string longName(70, 'x');
  EXPECT_EQ(MAKEF((longName + ".dat").c_str(), 16), 512);
  EXPECT_EQ(errno, ENAMETOOLONG);
  // The reason a message gives says the limit.
  EXPECT_EQ(BLAsys(errno), MZ("ścieżka zbioru z bieżącym katalogiem dłuższa niż 64 znaki"));
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF((longName + ".dat").c_str(), 'R', &h, &L), 512);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(btREST((longName + ".dat").c_str(), 0, nullptr), 12);
}

TEST_F(BlockFile, OpenLetters) {
  ASSERT_EQ(MAKEF("L.DAT", 32), 0);
  struct {
    char letter;
    int rc;
    char access;
    char journal;
  } cases[] = {{'r', 0, 0, 0}, {'R', 0, 0, 0}, {'w', 0, 2, 0}, {'W', 0, 2, 0}, {'v', 0, 2, 1},
               {'V', 0, 2, 1}, {'x', 0, 2, 2}, {'X', 0, 2, 2}, {'Q', 513, 0, 0}, {'1', 513, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.letter);
    int32_t h = -5, L = 0;
    int rc = OPENF("l.dat", c.letter, &h, &L);
    ASSERT_EQ(rc, c.rc);
    if (rc != 0) {
      EXPECT_EQ(h, 0);
      continue;
    }
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(L, 32);
    int idx = SZUFD(h);
    ASSERT_GE(idx, 0);
    EXPECT_EQ(metrpo[idx].access, c.access);
    EXPECT_EQ(metrpo[idx].journalMode, c.journal);
    EXPECT_EQ(fileExists("L.DA~"), c.journal != 0);
    EXPECT_EQ(rawHeader(readFile("L.DAT")).state, c.access ? 'M' : 'Z');
    ASSERT_EQ(CLOSEF(h), 0);
    EXPECT_EQ(rawHeader(readFile("L.DAT")).state, 'Z');
    EXPECT_EQ(fileExists("L.DA~"), c.journal == 2);
    EXPECT_EQ(SZUFD(h), -1);
  }
}

TEST_F(BlockFile, OpensOfOnePathShareOneEntry) {
  ASSERT_EQ(MAKEF("S.DAT", 32), 0);
  int32_t a = openOk("s.dat", 'R');
  int32_t b = openOk("S.DAT", 'r');
  EXPECT_EQ(a, b);
  EXPECT_EQ(metrpo[SZUFD(a)].openCount, 2);
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF("s.dat", 'W', &h, &L), 256);
  EXPECT_EQ(CLOSEF(a), 0);
  EXPECT_GE(SZUFD(a), 0);
  EXPECT_EQ(CLOSEF(b), 0);
  EXPECT_EQ(SZUFD(a), -1);
  EXPECT_EQ(CLOSEF(a), 515);

  // Written first, then read: the same entry; the header is written at the
  // second close only.
  int32_t w = openOk("s.dat", 'W');
  int32_t r = openOk("s.dat", 'R');
  EXPECT_EQ(w, r);
  int32_t rec = 0;
  Bytes d = pattern(10, 1);
  ASSERT_EQ(ADDREC(w, &rec, d.data(), 10, 0), 0);
  ASSERT_EQ(CLOSEF(r), 0);
  EXPECT_EQ(rawHeader(readFile("S.DAT")).state, 'M');
  ASSERT_EQ(CLOSEF(w), 0);
  EXPECT_EQ(rawHeader(readFile("S.DAT")).records, 1);
}

// Several write opens closed as one commit: each file ends closed with
// its record.  A list that names a file twice is refused before anything
// is closed (the second time the file would no longer be open).
TEST_F(BlockFile, FilesClosedTogether) {
  ASSERT_EQ(MAKEF("A.DAT", 16), 0);
  ASSERT_EQ(MAKEF("B.DAT", 16), 0);
  const int32_t a = openOk("a.dat", 'V');
  const int32_t b = openOk("b.dat", 'V');
  int32_t rec = 0;
  const Bytes d = pattern(10, 3);
  ASSERT_EQ(ADDREC(a, &rec, d.data(), 10, 0), 0);
  ASSERT_EQ(ADDREC(b, &rec, d.data(), 10, 0), 0);

  const int32_t twice[] = {a, b, a};
  EXPECT_EQ(btCloseFiles(twice, 3), 515);
  EXPECT_GE(SZUFD(a), 0);
  EXPECT_GE(SZUFD(b), 0);
  const int32_t unknown[] = {a, 999};
  EXPECT_EQ(btCloseFiles(unknown, 2), 515);
  EXPECT_GE(SZUFD(a), 0);

  const int32_t both[] = {a, b};
  ASSERT_EQ(btCloseFiles(both, 2), 0);
  EXPECT_EQ(SZUFD(a), -1);
  EXPECT_EQ(SZUFD(b), -1);
  for (const char* name : {"A.DAT", "B.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(rawHeader(readFile(name)).state, 'Z');
    EXPECT_EQ(rawHeader(readFile(name)).records, 1);
  }
  EXPECT_NE(::access("A.DA~", F_OK), 0);  // the journals are gone
  EXPECT_NE(::access("B.DA~", F_OK), 0);
}

// The write lock belongs to the open file, and closing the handle does not
// always end that at once: a sync handed to the system keeps the file a
// moment longer.  A second reference to the file (dup) stands for that
// moment here; the next write open must not find the lock held.
TEST_F(BlockFile, AClosedWriteOpenLeavesNoLockBehind) {
  struct Way {
    const char* name;
    char letter;
    bool together;
  };
  for (const Way& w : {Way{"CLOSEF W", 'W', false}, Way{"CLOSEF V", 'V', false}, Way{"btCloseFiles V", 'V', true}}) {
    SCOPED_TRACE(w.name);
    std::filesystem::remove("K.DAT");
    std::filesystem::remove("J.DAT");
    ASSERT_EQ(MAKEF("K.DAT", 16), 0);
    ASSERT_EQ(MAKEF("J.DAT", 16), 0);
    const int32_t a = openOk("k.dat", w.letter);
    const int32_t b = openOk("j.dat", w.letter);
    int32_t rec = 0;
    const Bytes d = pattern(10, 5);
    ASSERT_EQ(ADDREC(a, &rec, d.data(), 10, 0), 0);
    ASSERT_EQ(ADDREC(b, &rec, d.data(), 10, 0), 0);
    const int kept = ::dup(metrpo[SZUFD(a)].handle);
    ASSERT_GE(kept, 0);
    if (w.together) {
      const int32_t both[] = {a, b};
      ASSERT_EQ(btCloseFiles(both, 2), 0);
    } else {
      ASSERT_EQ(CLOSEF(a), 0);
      ASSERT_EQ(CLOSEF(b), 0);
    }
    int32_t again = 0, L = 0;
    EXPECT_EQ(OPENF("k.dat", 'W', &again, &L), 0);
    if (again != 0) {
      EXPECT_EQ(CLOSEF(again), 0);
    }
    ::close(kept);
  }
}

TEST_F(BlockFile, FifteenFilesAtMost) {
  std::vector<int32_t> handles;
  for (int i = 0; i < 16; ++i) {
    std::string n = "F" + std::to_string(i) + ".DAT";
    ASSERT_EQ(MAKEF(n.c_str(), 8), 0);
    int32_t h = 0, L = 0;
    int rc = OPENF(n.c_str(), 'R', &h, &L);
    if (i < 15) {
      ASSERT_EQ(rc, 0);
      handles.push_back(h);
    } else {
      EXPECT_EQ(rc, 257);
    }
  }
  for (int32_t h : handles) EXPECT_EQ(CLOSEF(h), 0);
}

TEST_F(BlockFile, StateMIsRefusedForEveryLetter) {
  ASSERT_EQ(MAKEF("M.DAT", 16), 0);
  setState("M.DAT", 'M');
  for (char c : {'R', 'W', 'V', 'X'}) {
    int32_t h = 0, L = 0;
    EXPECT_EQ(OPENF("m.dat", c, &h, &L), 769) << c;
    EXPECT_EQ(h, 0);
  }
  EXPECT_FALSE(fileExists("M.DA~"));
  for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
}

TEST_F(BlockFile, IndexFilesNeedTheIndexFlag) {
  wskext = 1;
  ASSERT_EQ(MAKEF("I.IND", 64), 0);
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF("i.ind", 'R', &h, &L), 519);
  wskext = 1;
  ASSERT_EQ(OPENF("i.ind", 'W', &h, &L), 0);
  EXPECT_EQ(wskext, 0);
  int32_t again = 0;
  EXPECT_EQ(OPENF("i.ind", 'R', &again, &L), 519);
  EXPECT_EQ(CLOSEF(h), 519);
  wskext = 1;
  EXPECT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(wskext, 0);
}

TEST_F(BlockFile, HeaderWithAnImpossibleBlockLengthIsRefused) {
  ASSERT_EQ(MAKEF("B.DAT", 16), 0);
  for (int16_t L : {0, -3, 4097, 32767}) {
    Bytes f = readFile("B.DAT");
    setLe16(f, 20, L);
    writeFile("B.DAT", f);
    int32_t h = 0, l = 0;
    EXPECT_EQ(OPENF("b.dat", 'R', &h, &l), 531) << L;
  }
}

struct BadCount {
  const char* what;
  size_t offset;  // of the i32 field in the header
  int32_t value;
  int rc;
};

// Counts that no file written by the library can have are refused at every
// open, before anything is appended or marked: the file stays as it was.
TEST_F(BlockFile, HeadersWithImpossibleCountsAreRefusedAtEveryOpen) {
  ASSERT_EQ(MAKEF("H.DAT", 16), 0);
  int32_t h = openOk("h.dat", 'W');
  Bytes d = pattern(16, 30);
  int32_t rec = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ADDREC(h, &rec, d.data(), 16, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  const Bytes sound = readFile("H.DAT");
  RawHeader raw = rawHeader(sound);
  ASSERT_EQ(raw.blocks, 7);  // four free blocks and three records past them
  ASSERT_EQ(raw.records, 3);
  ASSERT_EQ(raw.freeCount, 4);
  ASSERT_EQ(sound.size(), 128u + 7 * 26);

  const BadCount cases[] = {
      {"negative block count", 0, -1, 531},
      {"block count beyond the file's length", 0, 8, 531},
      {"block count near 2^31", 0, 0x7FFFFFFF, 531},
      {"negative record count", 4, -1, 531},
      {"more records than blocks", 4, 8, 531},
      {"negative free count", 12, -1, 768},
      {"free count near -2^31", 12, static_cast<int32_t>(0x80000004u), 768},
      {"more free blocks than blocks", 12, 8, 768},
      {"free-list head 0", 16, 0, 780},
      {"free-list head past the end", 16, 8, 780},
      {"free-list head below -1", 16, -2, 780},
  };
  for (const BadCount& c : cases) {
    for (bool index : {false, true}) {
      Bytes bad = sound;
      setLe32(bad, c.offset, c.value);
      if (index) bad[29] = 'B';
      writeFile("H.DAT", bad);
      for (char letter : {'R', 'W', 'V', 'X'}) {
        SCOPED_TRACE(std::string(c.what) + (index ? ", index file, " : ", data file, ") + letter);
        int32_t handle = -5, L = 0;
        wskext = index ? 1 : 0;
        EXPECT_EQ(OPENF("h.dat", letter, &handle, &L), c.rc);
        wskext = 0;
        EXPECT_EQ(handle, 0);
        for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
        CLOSEG();  // an open that wrongly succeeded does not spoil the next case
        EXPECT_EQ(diff(readFile("H.DAT"), bad), "");
        EXPECT_FALSE(fileExists("H.DA~"));
      }
    }
  }
}

// A file whose length is not 128 + blocks x (L + 10) is refused by every
// open and left as it is: its block length or count was damaged (a block
// length one block off puts every block but the first elsewhere, and a
// small file still "holds" its count), or something was written past its
// blocks.  The refusal is 531, whatever the letter.
TEST_F(BlockFile, AFileWhoseLengthDisagreesWithItsHeaderIsRefused) {
  ASSERT_EQ(MAKEF("E.DAT", 16), 0);
  const Bytes sound = readFile("E.DAT");
  ASSERT_EQ(sound.size(), 128u + 4 * 26);
  struct Row {
    const char* what;
    size_t tail;       // bytes added after the blocks
    int16_t blockLen;  // the header's block length
  };
  const Row rows[] = {
      {"a torn tail of 11 bytes", 11, 16},
      {"a whole block and 11 bytes more", 26 + 11, 16},
      {"a whole block more", 26, 16},
      {"block length one less (4 blocks of 25 fit, with 4 bytes over)", 0, 15},
      {"block length 3 less (4 blocks of 23 fit, 12 bytes over)", 0, 13},
  };
  for (const Row& r : rows) {
    Bytes bad = sound;
    bad.resize(bad.size() + r.tail, 0x5A);
    setLe16(bad, 20, r.blockLen);
    writeFile("E.DAT", bad);
    for (char letter : {'R', 'W', 'V', 'X'}) {
      SCOPED_TRACE(std::string(r.what) + ", " + letter);
      int32_t handle = -5, L = 0;
      EXPECT_EQ(OPENF("e.dat", letter, &handle, &L), 531);
      EXPECT_EQ(handle, 0);
      for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
      CLOSEG();
      EXPECT_EQ(diff(readFile("E.DAT"), bad), "");
      EXPECT_FALSE(fileExists("E.DA~"));
    }
  }
}

// A new block written only in part (the disk full in the middle of it) is
// cut off again: the file keeps exactly its counted blocks, the record is
// refused with 512, and the file opens again after the close.
TEST_F(BlockFile, ATornAppendIsCutBackAndTheFileStillOpens) {
  ASSERT_EQ(MAKEF("T.DAT", 16), 0);
  int32_t h = openOk("t.dat", 'W');
  Bytes d = pattern(16, 33);
  int32_t rec = 0;
  FaultPlan plan;
  plan.op = static_cast<int>(plat::FileOp::Write);
  plan.err = ENOSPC;
  plan.shortBy = 11;
  installFaults(plan);
  EXPECT_EQ(ADDREC(h, &rec, d.data(), 16, 1), 512);
  removeFaults();
  ASSERT_EQ(CLOSEF(h), 0);
  const Bytes f = readFile("T.DAT");
  EXPECT_EQ(f.size(), 128u + 4 * 26);
  EXPECT_EQ(rawHeader(f).blocks, 4);
  h = openOk("t.dat", 'W');
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 16, 1), 0);
  EXPECT_EQ(rec, 5);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(rawBlock(readFile("T.DAT"), 5, 16).data, d);
}

// A record count that drifted from the records really there (a record
// head the count missed, or a count too high) never leaves 0..blocks, so a
// write open never leaves a header that the next open refuses.
TEST_F(BlockFile, TheRecordCountStaysWithinTheFile) {
  ASSERT_EQ(MAKEF("D.DAT", 8), 0);
  int32_t h = openOk("d.dat", 'W');
  Bytes d = pattern(8, 32);
  int32_t kept = 0, gone = 0;
  ASSERT_EQ(ADDREC(h, &kept, d.data(), 8, 0), 0);
  ASSERT_EQ(ADDREC(h, &gone, d.data(), 8, 0), 0);
  ASSERT_EQ(DELREC(h, gone), 0);  // six blocks, five of them free, one record
  ASSERT_EQ(CLOSEF(h), 0);

  Bytes f = readFile("D.DAT");
  setLe32(f, 4, 0);  // the count missed the record
  writeFile("D.DAT", f);
  h = openOk("d.dat", 'W');
  ASSERT_EQ(DELREC(h, kept), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(rawHeader(readFile("D.DAT")).records, 0);

  f = readFile("D.DAT");
  setLe32(f, 4, 6);  // as many records as blocks
  writeFile("D.DAT", f);
  h = openOk("d.dat", 'W');
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);  // a free block: no new one
  ASSERT_EQ(CLOSEF(h), 0);
  RawHeader raw = rawHeader(readFile("D.DAT"));
  EXPECT_EQ(raw.blocks, 6);
  EXPECT_EQ(raw.records, 6);
  h = openOk("d.dat", 'R');
  EXPECT_EQ(CLOSEF(h), 0);
}

// The header of a (sparse) file whose length does hold a block count near
// 2^31: up to kMaxBlocks it opens, but no append goes beyond it; above it
// the file is refused.
TEST_F(BlockFile, NoFileHoldsMoreThanTheBlockLimit) {
  ASSERT_EQ(MAKEF("K.DAT", 1), 0);
  Bytes head = readFile("K.DAT");  // never read whole again: it becomes huge
  head.resize(128);
  for (int32_t blocks : {kMaxBlocks, kMaxBlocks + 1, 0x7FFFFFFF}) {
    SCOPED_TRACE(blocks);
    setLe32(head, 0, blocks);
    int fd = ::open("K.DAT", O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), 128, 0), 128);
    ASSERT_EQ(::ftruncate(fd, 128 + static_cast<off_t>(blocks) * 11), 0);
    ::close(fd);
    int32_t h = 0, L = 0;
    if (blocks > kMaxBlocks) {
      for (char letter : {'R', 'W'}) EXPECT_EQ(OPENF("k.dat", letter, &h, &L), 531) << letter;
      continue;
    }
    h = openOk("k.dat", 'W');
    int32_t rec = 0;
    uint8_t byte = 7;
    EXPECT_EQ(ADDREC(h, &rec, &byte, 1, 1), 512);
    EXPECT_EQ(errno, EFBIG);
    ASSERT_EQ(CLOSEF(h), 0);
    EXPECT_EQ(fileSize("K.DAT"), 128 + static_cast<int64_t>(blocks) * 11);
  }
}

TEST_F(BlockFile, NewDataTakesTheFreeListOnlyAboveFourBlocks) {
  ASSERT_EQ(MAKEF("F.DAT", 8), 0);
  int32_t h = openOk("f.dat", 'W');
  int32_t rec = 0;
  Bytes d = pattern(8, 2);
  // Four free blocks: the record goes past the end.
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);
  EXPECT_EQ(rec, 5);
  int32_t blocks = 0;
  ASSERT_EQ(INFORMr(h, &blocks), 0);
  EXPECT_EQ(blocks, 5);
  ASSERT_EQ(DELREC(h, rec), 0);  // five free now
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);
  EXPECT_EQ(rec, 5);  // the head of the list
  ASSERT_EQ(INFORMr(h, &blocks), 0);
  EXPECT_EQ(blocks, 5);
  ASSERT_EQ(DELREC(h, rec), 0);
  // The append flag always takes a new block.
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 1), 0);
  EXPECT_EQ(rec, 6);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("F.DAT"), "");
}

// A file with records and only 3 free blocks (a mended free list) gets free
// blocks appended at its next write open, 15 in all; the blocks appended
// under a journal come back as free blocks when the open is undone.
TEST_F(BlockFile, AWriteOpenTopsUpAShortFreeList) {
  for (char letter : {'W', 'V'}) {
    SCOPED_TRACE(letter);
    ::unlink("T.DAT");
    ASSERT_EQ(MAKEF("T.DAT", 8), 0);
    int32_t h = openOk("t.dat", 'W');
    Bytes d = pattern(8, 12);
    int32_t rec = 0;
    ASSERT_EQ(ADDREC(h, &rec, d.data(), 8, 0), 0);
    ASSERT_EQ(CLOSEF(h), 0);
    // Cut the free list after three blocks, as the repair leaves it.
    Bytes f = readFile("T.DAT");
    setLe32(f, 12, 3);
    setLe32(f, 128 + 2 * 18, -1);  // block 3 ends the list
    writeFile("T.DAT", f);
    int32_t blocksBefore = rawHeader(f).blocks;

    h = openOk("t.dat", letter);
    int32_t blocks = 0;
    ASSERT_EQ(INFORMr(h, &blocks), 0);
    EXPECT_EQ(blocks, blocksBefore + 12);
    EXPECT_EQ(metrpo[SZUFD(h)].freeCount, 15);
    ASSERT_EQ(CLOSEF(h), 0);
    std::string sound = checkSound("T.DAT", nullptr, true);  // block 4 was cut off
    EXPECT_EQ(sound, "");
    EXPECT_EQ(rawHeader(readFile("T.DAT")).freeCount, 15);
  }
  // Without a record there is no top-up, and the open fails.
  ::unlink("T.DAT");
  ASSERT_EQ(MAKEF("T.DAT", 8), 0);
  Bytes f = readFile("T.DAT");
  setLe32(f, 12, 3);
  setLe32(f, 128 + 2 * 18, -1);
  writeFile("T.DAT", f);
  int32_t h = 0, L = 0;
  EXPECT_EQ(OPENF("t.dat", 'W', &h, &L), 512);
  EXPECT_EQ(errno, ENOSPC);
  for (const auto& e : metrpo) EXPECT_EQ(e.handle, 0);
}

// The descriptors this process has open.
int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& d : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

struct FailedOpen {
  const char* what;
  char letter;
  int rc;
  int err;      // errno after the open, -1 not checked
  int faultAt;  // the write that fails (plat::FileOp::Write, 1-based), 0 none
};

// Whichever step of an open fails, nothing of it stays: no descriptor of the
// file or its journal, no entry in the table (not even in part).
TEST_F(BlockFile, AFailedOpenLeavesNothingOpen) {
  const FailedOpen cases[] = {
      {"left open (state M), for writing", 'W', 769, -1, 0},
      {"left open (state M), for reading", 'R', 769, -1, 0},
      {"an index without the index flag", 'R', 519, -1, 0},
      {"an impossible block count", 'X', 531, -1, 0},
      {"no free blocks to be had", 'W', 512, ENOSPC, 0},
      {"no free blocks to be had, under a journal", 'V', 512, ENOSPC, 0},
      {"the journal cannot be cleared", 'V', 536, ENOSPC, 1},
      {"state M not written", 'V', 512, EIO, 3},
      {"state M not written, no journal", 'W', 512, EIO, 1},
  };
  static const uint8_t empty[sizeof(OpenFileEntry)] = {};
  for (const FailedOpen& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink("F.DAT");
    ::unlink("F.DA~");
    std::string what = c.what;
    wskext = what.find("index") != std::string::npos ? 1 : 0;
    ASSERT_EQ(MAKEF("F.DAT", 16), 0);
    wskext = 0;
    if (what.find("state M)") != std::string::npos) setState("F.DAT", 'M');
    Bytes f = readFile("F.DAT");
    if (what.find("block count") != std::string::npos) setLe32(f, 0, -1);
    if (what.find("free blocks") != std::string::npos) {
      setLe32(f, 12, 3);  // three free blocks and no record: no top-up
      setLe32(f, 128 + 2 * 26, -1);
    }
    writeFile("F.DAT", f);

    const int before = openDescriptors();
    if (c.faultAt != 0) {
      FaultPlan plan;
      plan.op = static_cast<int>(plat::FileOp::Write);
      plan.nth = c.faultAt;
      plan.err = c.err;
      installFaults(plan);
    }
    int32_t h = -5, L = 0;
    EXPECT_EQ(OPENF("f.dat", c.letter, &h, &L), c.rc);
    if (c.err >= 0) {
      EXPECT_EQ(errno, c.err);
    }
    removeFaults();
    EXPECT_EQ(h, 0);
    EXPECT_EQ(openDescriptors(), before);
    for (const auto& e : metrpo) EXPECT_EQ(std::memcmp(&e, empty, sizeof e), 0);
    CLOSEG();
  }
}

TEST_F(BlockFile, ChunksOfARecord) {
  ASSERT_EQ(MAKEF("C.DAT", 10), 0);
  int32_t h = openOk("c.dat", 'W');
  Bytes d = pattern(30, 3);
  int32_t r0 = 0, r30 = 0, r25 = 0;
  ASSERT_EQ(ADDREC(h, &r0, d.data(), 0, 0), 0);  // one block of L bytes
  ASSERT_EQ(ADDREC(h, &r30, d.data(), 30, 0), 0);
  ASSERT_EQ(ADDREC(h, &r25, d.data(), 25, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  Bytes f = readFile("C.DAT");
  RawBlock b0 = rawBlock(f, r0, 10);
  EXPECT_EQ(b0.length, 10);
  EXPECT_EQ(b0.next, 0);
  EXPECT_EQ(b0.data, Bytes(d.begin(), d.begin() + 10));
  std::vector<int16_t> lengths30, lengths25;
  for (int32_t n = r30; n; n = rawBlock(f, n, 10).next) lengths30.push_back(rawBlock(f, n, 10).length);
  for (int32_t n = r25; n; n = rawBlock(f, n, 10).next) lengths25.push_back(rawBlock(f, n, 10).length);
  EXPECT_EQ(lengths30, (std::vector<int16_t>{10, -10, -10}));
  EXPECT_EQ(lengths25, (std::vector<int16_t>{10, -10, -5}));
  EXPECT_EQ(checkSound("C.DAT"), "");
}

TEST_F(BlockFile, GetrecCutsARecordToTheBuffer) {
  ASSERT_EQ(MAKEF("G.DAT", 16), 0);
  int32_t h = openOk("g.dat", 'W');
  Bytes d = pattern(50, 4);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 50, 0), 0);
  for (int32_t cap : {0, 1, 16, 17, 49, 50, 51, 4000}) {
    SCOPED_TRACE(cap);
    Bytes out(4000, 0xEE);
    int32_t len = cap;
    ASSERT_EQ(GETREC(h, rec, out.data(), &len), 0);
    int32_t want = cap < 50 ? cap : 50;
    EXPECT_EQ(len, want);
    EXPECT_TRUE(std::equal(d.begin(), d.begin() + want, out.begin()));
    EXPECT_EQ(out[static_cast<size_t>(want)], 0xEE);
  }
}

TEST_F(BlockFile, NumbersThatAreNotRecords) {
  ASSERT_EQ(MAKEF("R.DAT", 8), 0);
  int32_t h = openOk("r.dat", 'W');
  Bytes d = pattern(20, 5);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 20, 0), 0);
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  int32_t continuation = rec == blocks ? rec - 1 : rec + 1;  // a block of its chain
  Bytes f;
  struct {
    int32_t n;
    int rc;
  } cases[] = {{0, 516}, {blocks + 1, 516}, {-1, 516}, {1, 517}, {continuation, 517}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.n);
    Bytes out(100);
    int32_t len = 100;
    EXPECT_EQ(GETREC(h, c.n, out.data(), &len), c.rc);
    EXPECT_EQ(PUTREC(h, c.n, d.data(), 5), c.rc);
    EXPECT_EQ(DELREC(h, c.n), c.rc);
  }
  EXPECT_EQ(ADDREC(h, &rec, d.data(), -1, 0), 531);
  EXPECT_EQ(PUTREC(h, rec, d.data(), -1), 531);
  EXPECT_EQ(ADDREC(999, &rec, d.data(), 1, 0), 515);
  Bytes out(8);
  int32_t len = 8;
  EXPECT_EQ(GETREC(999, rec, out.data(), &len), 515);
  EXPECT_EQ(PUTREC(999, rec, d.data(), 1), 515);
  EXPECT_EQ(DELREC(999, rec), 515);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("R.DAT"), "");

  int32_t r = openOk("r.dat", 'R');
  EXPECT_EQ(ADDREC(r, &rec, d.data(), 1, 0), 256);
  EXPECT_EQ(PUTREC(r, rec, d.data(), 1), 256);
  EXPECT_EQ(DELREC(r, rec), 256);
}

// Chains damaged into a circle end in an error, never in an endless walk.
TEST_F(BlockFile, ACircularChainIsReportedNotFollowedForever) {
  for (int16_t contLength : {-8, 0}) {
    SCOPED_TRACE(contLength);
    ::unlink("Y.DAT");
    ASSERT_EQ(MAKEF("Y.DAT", 8), 0);
    int32_t h = openOk("y.dat", 'W');
    Bytes d = pattern(24, 14);
    int32_t rec = 0;
    ASSERT_EQ(ADDREC(h, &rec, d.data(), 24, 0), 0);
    ASSERT_EQ(CLOSEF(h), 0);
    Bytes f = readFile("Y.DAT");
    int32_t second = rawBlock(f, rec, 8).next, third = rawBlock(f, second, 8).next;
    size_t at = 128 + static_cast<size_t>(third - 1) * 18;
    setLe32(f, at + 4, second);  // the last block leads back to the second
    setLe16(f, at + 8, contLength);
    setLe16(f, 128 + static_cast<size_t>(second - 1) * 18 + 8, contLength);
    writeFile("Y.DAT", f);

    h = openOk("y.dat", 'W');
    Bytes out(100000);
    int32_t len = static_cast<int32_t>(out.size());
    EXPECT_EQ(GETREC(h, rec, out.data(), &len), 798);
    EXPECT_EQ(PUTREC(h, rec, d.data(), 8), 0);  // the old chain is freed up to the circle
    len = static_cast<int32_t>(out.size());
    EXPECT_EQ(GETREC(h, rec, out.data(), &len), 0);
    EXPECT_EQ(len, 8);
    ASSERT_EQ(CLOSEF(h), 0);
    EXPECT_EQ(btREST("y.dat", 0, nullptr), 0);
  }
}

TEST_F(BlockFile, PutrecKeepsTheNumberAndFreesTheSurplus) {
  ASSERT_EQ(MAKEF("P.DAT", 10), 0);
  int32_t h = openOk("p.dat", 'W');
  Bytes big = pattern(95, 6), small = pattern(12, 7), bigger = pattern(300, 8);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, big.data(), 95, 0), 0);
  int32_t path = 0, freeBefore = 0, freeAfter = 0, records = 0, L = 0, ix = 0;
  char name[64], type;
  ASSERT_EQ(INFORD(h, name, &type, &L, &records, &freeBefore, &ix), 0);
  EXPECT_EQ(type, 'D');
  EXPECT_EQ(records, 1);
  ASSERT_EQ(PUTREC(h, rec, small.data(), 12), 0);
  ASSERT_EQ(INFORD(h, name, &type, &L, &records, &freeAfter, &ix), 0);
  // Ten blocks became two: the second chunk went to a new block and the nine
  // old continuation blocks were freed.
  EXPECT_EQ(freeAfter, freeBefore + 9);
  Bytes out(400);
  int32_t len = 400;
  ASSERT_EQ(GETREC(h, rec, out.data(), &len), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + len), small);
  ASSERT_EQ(PUTREC(h, rec, bigger.data(), 300), 0);
  len = 400;
  ASSERT_EQ(GETREC(h, rec, out.data(), &len), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + len), bigger);
  (void)path;
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("P.DAT"), "");
}

TEST_F(BlockFile, AReaderSeesRecordsAddedByAnotherProgram) {
  ASSERT_EQ(MAKEF("V.DAT", 16), 0);
  int32_t r = openOk("v.dat", 'R');
  Bytes d = pattern(40, 9);
  int32_t added = 0;
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int status = runChild([&] {
    // The child has its own table: the parent's open entry is not its own.
    std::memset(metrpo, 0, sizeof metrpo);
    int32_t h = 0, L = 0, rec = 0;
    if (OPENF("v.dat", 'W', &h, &L) != 0) ::_exit(1);
    if (ADDREC(h, &rec, d.data(), 40, 0) != 0) ::_exit(2);
    if (CLOSEF(h) != 0) ::_exit(3);
    (void)!::write(pipefd[1], &rec, sizeof rec);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(::read(pipefd[0], &added, sizeof added), static_cast<ssize_t>(sizeof added));
  ::close(pipefd[0]);
  ::close(pipefd[1]);
  int32_t blocks = 0;
  INFORMr(r, &blocks);
  EXPECT_GT(added, blocks);
  Bytes out(100);
  int32_t len = 100;
  ASSERT_EQ(GETREC(r, added, out.data(), &len), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + len), d);
}

TEST_F(BlockFile, AWriterKeepsItsOwnCountsWhenAskedBeyondTheFile) {
  ASSERT_EQ(MAKEF("W.DAT", 8), 0);
  int32_t h = openOk("w.dat", 'W');
  Bytes d = pattern(30, 10);
  int32_t rec = 0;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ADDREC(h, &rec, d.data(), 30, 0), 0);
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  Bytes out(64);
  int32_t len = 64;
  // The header on the disk still says 4 blocks; the writer must not take it.
  EXPECT_EQ(GETREC(h, blocks + 3, out.data(), &len), 516);
  int32_t after = 0;
  INFORMr(h, &after);
  EXPECT_EQ(after, blocks);
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 30, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  EXPECT_EQ(checkSound("W.DAT"), "");
}

TEST_F(BlockFile, EachFileKeepsItsOwnHeaderTail) {
  ASSERT_EQ(MAKEF("A.BAZ", 16), 0);
  ASSERT_EQ(MAKEF("B.ORG", 16), 0);
  Bytes a = readFile("A.BAZ");
  for (int i = 94; i < 126; ++i) a[i] = static_cast<uint8_t>(i);
  writeFile("A.BAZ", a);

  int32_t ha = openOk("a.baz", 'W');
  // Right after the open the image holds the file's own bytes 94-125.
  for (int i = 94; i < 126; ++i) EXPECT_EQ(metrda[i], i);
  int32_t hb = openOk("b.org", 'W');
  for (int i = 94; i < 126; ++i) EXPECT_EQ(metrda[i], 0);
  // A second open of a file brings its tail back into the image.
  int32_t ha2 = openOk("a.baz", 'R');
  EXPECT_EQ(ha2, ha);
  for (int i = 94; i < 126; ++i) EXPECT_EQ(metrda[i], i);
  ASSERT_EQ(CLOSEF(ha2), 0);
  // The image now holds A's bytes; B's last close keeps B's own zeros.
  ASSERT_EQ(CLOSEF(hb), 0);
  Bytes b = readFile("B.ORG");
  for (int i = 94; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
  // The document layer puts its numbering back before A's last close.
  for (int i = 94; i < 126; ++i) metrda[i] = static_cast<uint8_t>(200 - i);
  ASSERT_EQ(USTmetrda(ha), 0);
  std::memset(metrda + 94, 0x55, 32);  // someone else uses the image meanwhile
  ASSERT_EQ(CLOSEF(ha), 0);
  a = readFile("A.BAZ");
  for (int i = 94; i < 126; ++i) EXPECT_EQ(a[i], 200 - i) << i;
  EXPECT_EQ(USTmetrda(ha), 515);
}

TEST_F(BlockFile, InformationCalls) {
  ASSERT_EQ(MAKEF("INF.DAT", 100), 0);
  int32_t h = openOk("inf.dat", 'W');
  Bytes d = pattern(250, 11);
  int32_t rec = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 250, 0), 0);
  char path[64];
  char type = 0;
  int32_t L = 0, records = 0, freeCount = 0, indexCount = -1, blocks = 0;
  ASSERT_EQ(INFORD(h, path, &type, &L, &records, &freeCount, &indexCount), 0);
  EXPECT_EQ(std::string(path, strnlen(path, 64)), dosBase() + "INF.DAT");
  EXPECT_EQ(type, 'D');
  EXPECT_EQ(L, 100);
  EXPECT_EQ(records, 1);
  EXPECT_EQ(freeCount, 4);
  EXPECT_EQ(indexCount, 0);
  ASSERT_EQ(INFORMr(h, &blocks), 0);
  EXPECT_EQ(blocks, 7);
  EXPECT_EQ(INFORD(h + 1000, path, &type, &L, &records, &freeCount, &indexCount), 515);
  EXPECT_EQ(INFORMr(0, &blocks), 515);
  EXPECT_EQ(SZUFD(0), -1);
  EXPECT_EQ(SZUFD(h + 65536), SZUFD(h));  // compared as 16-bit values
}

// The whole-file check holds each block of a record to the length the
// layout gives it: the head of a longer record L, a block after it that
// the chain goes on from -L, the last -1..-L, a record of one block
// 1..L.  Any other length is named, whichever way it is off.
TEST_F(BlockFile, TheWholeFileCheckHoldsEveryBlockToItsLength) {
  ::unlink("K.DAT");
  ASSERT_EQ(MAKEF("K.DAT", 8), 0);
  int32_t h = openOk("k.dat", 'W');
  Bytes d = pattern(20, 5), one = pattern(3, 6);
  int32_t rec = 0, single = 0;
  ASSERT_EQ(ADDREC(h, &rec, d.data(), 20, 0), 0);
  ASSERT_EQ(ADDREC(h, &single, one.data(), 3, 0), 0);
  ASSERT_EQ(CLOSEF(h), 0);
  ASSERT_EQ(checkSound("K.DAT"), "");
  const Bytes sound = readFile("K.DAT");
  std::vector<int32_t> chain;
  for (int32_t b = rec; b != 0; b = rawBlock(sound, b, 8).next) chain.push_back(b);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(rawBlock(sound, chain[2], 8).length, -4);
  struct Case {
    const char* what;
    int32_t block;
    int16_t length;
  };
  const Case cases[] = {
      {"head one short", chain[0], 7},    {"head one long", chain[0], 9},     {"head doubled", chain[0], 16},
      {"middle one short", chain[1], -7}, {"middle one long", chain[1], -9},  {"middle doubled", chain[1], -16},
      {"last past L", chain[2], -9},      {"single past L", single, 9},       {"single empty", single, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes f = sound;
    setLe16(f, 128 + static_cast<size_t>(c.block - 1) * 18 + 8, c.length);
    writeFile("K.DAT", f);
    EXPECT_NE(checkSound("K.DAT"), "");
  }
  // The last block's every length from -1 to -L is sound.
  for (int16_t len = -1; len >= -8; --len) {
    Bytes f = sound;
    setLe16(f, 128 + static_cast<size_t>(chain[2] - 1) * 18 + 8, len);
    writeFile("K.DAT", f);
    EXPECT_EQ(checkSound("K.DAT"), "") << len;
  }
}

}  // namespace

}  // namespace blockfile_test
