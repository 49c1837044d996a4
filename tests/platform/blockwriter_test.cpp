// Whole pieces written a block at a time: what reaches the file and when,
// the count of pieces landed, a full device, a disk that fills part way,
// a write that fails at the n-th block.
#include "platform/blockwriter.h"
#include "platform/dosfile.h"
#include "support/harness.h"
#include "support/smalldisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace blockwriter_test {

namespace {

using qeltest::Sandbox;

int64_t lengthOf(int h) { return plat::filelength(h); }

// Pieces wait for a full block or flush(); the file then holds each piece
// once, in order, and the count says how many landed.  With text each
// "\n" goes as CR LF.
TEST(BlockWriter, PiecesReachTheFileAtAFullBlockOrAFlush) {
  Sandbox box;
  const int h = plat::open(box.path("OUT"), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(h, 3);
  plat::BlockWriter w;
  w.attach(h);
  ASSERT_TRUE(w.put("ab\n", 3));
  ASSERT_TRUE(w.put("c\nd\n", 4, true));
  EXPECT_EQ(lengthOf(h), 0) << "nothing written before the block is full";
  EXPECT_EQ(w.landed(), 0);
  ASSERT_TRUE(w.flush());
  EXPECT_EQ(w.landed(), 2);
  EXPECT_EQ(box.read("OUT"), "ab\nc\r\nd\r\n");
  // Pieces of 1000 bytes: the block goes out once it reaches kBlock.
  const std::string piece(1000, 'p');
  const size_t perBlock = (plat::BlockWriter::kBlock + piece.size() - 1) / piece.size();
  for (size_t i = 0; i + 1 < perBlock; ++i) ASSERT_TRUE(w.put(piece.data(), 1000));
  EXPECT_EQ(lengthOf(h), 9);
  ASSERT_TRUE(w.put(piece.data(), 1000));
  EXPECT_EQ(lengthOf(h), static_cast<int64_t>(9 + perBlock * 1000));
  EXPECT_EQ(w.landed(), static_cast<int64_t>(2 + perBlock));
  ASSERT_TRUE(w.flush());
  EXPECT_EQ(w.error(), 0);
  EXPECT_EQ(plat::close(h), 0);
}

// A full device takes nothing: the block's write fails with ENOSPC, the
// failure is noted for the run, no piece is counted, and every later put
// and flush answers false without writing.
TEST(BlockWriter, AFullDeviceFailsTheBlockAndEverythingAfter) {
  plat::forget_write_failures();
  const int h = plat::open("/dev/full", O_WRONLY | O_APPEND);
  ASSERT_GE(h, 3);
  plat::BlockWriter w;
  w.attach(h);
  ASSERT_TRUE(w.put("record", 6));
  EXPECT_FALSE(w.flush());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(w.error(), ENOSPC);
  EXPECT_EQ(plat::write_failure(), ENOSPC);
  EXPECT_EQ(plat::write_failures(), 1);
  EXPECT_FALSE(w.put("more", 4));
  EXPECT_FALSE(w.flush());
  EXPECT_EQ(plat::write_failures(), 1) << "nothing written after the failure";
  EXPECT_EQ(w.landed(), 0);
  plat::close_settled(h);
  plat::forget_write_failures();
}

// The n-th block's write fails (refused, or cut short): the file ends with
// the last whole block before it, the count is the pieces of those
// blocks, and the failure's errno is kept (ENOSPC, EDQUOT, EFBIG, EIO;
// ENOSPC for a write cut short).
TEST(BlockWriter, AFailedBlockLeavesTheWholeBlocksBeforeIt) {
  static int target = -1, failAt = 0, writes = 0, error = 0;
  static uint32_t cut = 0;
  for (int e : {ENOSPC, EDQUOT, EFBIG, EIO})
    for (uint32_t c : {0u, 100u})
      for (int nth : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(e) + " cut " + std::to_string(c) + " block " + std::to_string(nth));
        plat::forget_write_failures();
        Sandbox box;
        const int h = plat::open(box.path("OUT"), O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_GE(h, 3);
        target = h;
        failAt = nth;
        writes = 0;
        error = e;
        cut = c;
        plat::set_fault_injector([](plat::FileOp op, int handle, uint32_t, uint32_t* short_write) -> int {
          if (op != plat::FileOp::Write || handle != target || ++writes != failAt) return 0;
          if (cut) *short_write = cut;
          return error;
        });
        plat::BlockWriter w;
        w.attach(h);
        // Pieces of 10,000 bytes: seven make a block.
        const size_t perBlock = (plat::BlockWriter::kBlock + 9999) / 10000;
        bool ok = true;
        int handed = 0;
        for (int i = 0; i < 30 && ok; ++i) {
          const std::string piece(10000, static_cast<char>('a' + i % 26));
          ok = w.put(piece.data(), 10000);
          ++handed;
        }
        if (ok) ok = w.flush();
        plat::set_fault_injector(nullptr);
        // Thirty pieces make four blocks and a rest: each of the first
        // three blocks fails in turn.
        // A write cut short leaves no reason of its own: the disk is full.
        EXPECT_FALSE(ok);
        EXPECT_EQ(w.error(), c ? ENOSPC : e);
        EXPECT_NE(plat::write_failure(), 0);
        EXPECT_EQ(handed, static_cast<int>(nth * perBlock));
        const int64_t whole = static_cast<int64_t>((nth - 1) * perBlock);
        EXPECT_EQ(w.landed(), whole);
        const std::string file = box.read("OUT");
        ASSERT_EQ(file.size(), static_cast<size_t>(whole) * 10000);
        for (int64_t i = 0; i < whole; ++i)
          EXPECT_EQ(file[static_cast<size_t>(i) * 10000 + 9999], static_cast<char>('a' + i % 26));
        plat::close_settled(h);
      }
  plat::forget_write_failures();
}

// A disk that fills part way: the file holds whole blocks only, as many
// as the room took, and the count says so.
TEST(BlockWriter, ADiskThatFillsKeepsWholeBlocks) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string piece(999, 'x');
  for (uint64_t free : {0u, 4096u, 24u * 4096, 73u * 4096}) {
    SCOPED_TRACE(free);
    plat::forget_write_failures();
    ::unlink(box.path("OUT").c_str());
    ASSERT_TRUE(disk.leaveFree(free));
    const int h = plat::open(box.path("OUT"), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(h, 3);
    plat::BlockWriter w;
    w.attach(h);
    bool ok = true;
    for (int i = 0; i < 1000 && ok; ++i) ok = w.put(piece.data(), 999);
    if (ok) ok = w.flush();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(plat::disk_full(w.error()));
    const size_t perBlock = (plat::BlockWriter::kBlock + 998) / 999;
    EXPECT_EQ(w.landed() % static_cast<int64_t>(perBlock), 0);
    EXPECT_LE(static_cast<uint64_t>(w.landed()) * 999, free);
    EXPECT_EQ(box.read("OUT").size(), static_cast<size_t>(w.landed()) * 999);
    plat::close_settled(h);
    disk.unfill();
  }
  plat::forget_write_failures();
}

}  // namespace

}  // namespace blockwriter_test
