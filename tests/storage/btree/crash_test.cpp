// Crash-point sweep: a child process runs a write open full of splits,
// borrows, joins and root changes and is killed at its n-th write to any
// file; the repair then puts the index file back exactly as it was at the
// write open (or leaves it as the completed close left it), and the tree
// check finds it sound.

#include "platform/dosfile.h"
#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace btree_crash_test {

using namespace bttest;

namespace {

Bytes key8(int n) {
  std::string s = "c" + std::to_string(1000000 + n);
  return Bytes(s.begin(), s.begin() + 8);
}

// The changes of one write open: additions that split leaves, inner pages
// and the root, and deletions that borrow, join and shrink the tree.
int script(char letter) {
  int32_t h = 0;
  int rc = OPENX("cr.ind", letter, &h);
  if (rc != 0) return rc;
  for (int n = 0; n < 45; ++n) {
    Bytes k = key8(1000 + n * 7);
    uint8_t d = static_cast<uint8_t>(n);
    if ((rc = ADDKEY(h, "CR", k.data(), n, &d)) != 0) return rc;
  }
  for (int n = 0; n < 200; n += 4) {
    Bytes k = key8(n * 5);
    if ((rc = DELKEY(h, "CR", k.data(), 1)) != 0) return rc;
  }
  Bytes k = key8(50);
  if ((rc = MODKEY(h, "CR", k.data(), 1, "Z")) != 0) return rc;
  return CLOSEX(h);
}

std::vector<Entry> entriesOf(const std::string& name) {
  std::vector<Entry> es;
  EXPECT_EQ(walkTree(name, "CR", true, &es), "");
  return es;
}

bool same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].ref != b[i].ref || a[i].data != b[i].data) return false;
  return true;
}

int g_writes = 0;
int g_killAt = 0;

int countWrites(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Write && ++g_writes == g_killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}

class CrashSweep : public BtTest, public ::testing::WithParamInterface<char> {};

TEST_P(CrashSweep, RepairGivesTheTreeAtTheOpenOrAtTheClose) {
  const char letter = GetParam();
  ASSERT_EQ(MAKEX("cr.ind", 160), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("cr.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "CR", 8, "A ", 'D', 1), 0);
  for (int n = 0; n < 200; ++n) {
    Bytes k = key8(n * 5);
    uint8_t d = 0xA0;
    ASSERT_EQ(ADDKEY(h, "CR", k.data(), 1, &d), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  const Bytes base = readFile("cr.ind");
  const std::vector<Entry> before = entriesOf("cr.ind");

  // The completed write open, and how many writes it makes.
  g_writes = 0;
  g_killAt = 0;
  int status = runChild([&] {
    plat::set_fault_injector(countWrites);
    int rc = script(letter);
    plat::set_fault_injector(nullptr);
    // The count goes back through the exit code's bits: in units of 4.
    ::_exit(rc != 0 ? 255 : g_writes / 4);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 255);
  // Rounded up past the last write, so that the sweep ends with a run that
  // completes.
  const int total = WEXITSTATUS(status) * 4 + 4;
  const std::vector<Entry> after = entriesOf("cr.ind");
  ASSERT_FALSE(same(before, after));
  ASSERT_GT(total, 50);

  int atOpen = 0, atClose = 0;
  for (int n = 1; n <= total; ++n) {
    writeFile("cr.ind", base);
    plat::remove("cr.in~");
    status = runChild([&] {
      g_writes = 0;
      g_killAt = n;
      plat::set_fault_injector(countWrites);
      script(letter);
      ::_exit(0);
    });
    const bool killed = WIFSIGNALED(status);
    int rc = btREST("cr.ind", 0, nullptr);
    ASSERT_TRUE(rc == RS_OK || rc == RS_MENDED) << "write " << n << ": btREST " << rc;
    ASSERT_EQ(OPENX("cr.ind", 'R', &h), 0) << "write " << n;
    int32_t keys = 0, pages = 0;
    ASSERT_EQ(INFORi2(0, h, "CR", &keys, &pages, 0, 0, 0), 0) << "write " << n;
    int32_t count = 0;
    INFORB(h, "CR", &count);
    EXPECT_EQ(keys, count) << "write " << n;
    ASSERT_EQ(CLOSEX(h), 0);
    std::vector<Entry> now = entriesOf("cr.ind");
    if (same(now, before)) {
      ++atOpen;
    } else {
      ASSERT_TRUE(same(now, after)) << "write " << n << (killed ? " (killed)" : "");
      ++atClose;
    }
    if (!killed) break;
  }
  // Most crash points fall inside the write open.
  EXPECT_GT(atOpen, total / 2);
  EXPECT_GE(atClose, 1);
}

INSTANTIATE_TEST_SUITE_P(Journal, CrashSweep, ::testing::Values('V'),
                         [](const ::testing::TestParamInfo<char>& i) { return std::string(1, i.param); });

// A write open whose close writes back more changed pages than the block
// layer holds at once: the pages go as one batch, their before-images and
// new-block marks to the journal with one sync and then the pages, and a
// stop anywhere in it leaves the tree of the open or of the close.
constexpr int kBatchL = 160;
constexpr int kBatchKeys = 6000;

int batchScript() {
  int32_t h = 0;
  int rc = OPENX("bw.ind", 'V', &h);
  if (rc != 0) return rc;
  // Every leaf of the tree gets keys, most of them split.
  for (int n = 0; n < kBatchKeys; ++n) {
    Bytes k = key8(2 * n + 1);
    uint8_t d = 0xB1;
    if ((rc = ADDKEY(h, "BW", k.data(), 1, &d)) != 0) return rc;
  }
  return CLOSEX(h);
}

// The calls of one whole run in a child: for each write its byte count,
// and 0 for a sync.
std::vector<int32_t> g_calls;
int logCalls(plat::FileOp op, int, uint32_t count, uint32_t*) {
  if (op == plat::FileOp::Write) g_calls.push_back(static_cast<int32_t>(count));
  if (op == plat::FileOp::Sync) g_calls.push_back(0);
  return 0;
}

TEST_F(BtTest, ACloseWritingBackMorePagesThanAreHeldIsOneJournalSyncAndUndoneWhole) {
  ASSERT_EQ(MAKEX("bw.ind", kBatchL), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("bw.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "BW", 8, "A ", 'D', 1), 0);
  for (int n = 0; n < kBatchKeys; ++n) {
    Bytes k = key8(2 * n);
    uint8_t d = 0xA0;
    ASSERT_EQ(ADDKEY(h, "BW", k.data(), 1, &d), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  const Bytes base = readFile("bw.ind");
  std::vector<Entry> before;
  ASSERT_EQ(walkTree("bw.ind", "BW", false, &before), "");

  // The whole run, its calls sent back through a pipe.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int status = runChild([&] {
    g_calls.clear();
    plat::set_fault_injector(logCalls);
    const int rc = batchScript();
    plat::set_fault_injector(nullptr);
    g_calls.insert(g_calls.begin(), rc);
    const int32_t n = static_cast<int32_t>(g_calls.size());
    (void)!::write(pipefd[1], &n, sizeof n);
    (void)!::write(pipefd[1], g_calls.data(), g_calls.size() * sizeof(int32_t));
    ::_exit(0);
  });
  ::close(pipefd[1]);
  int32_t n = 0;
  ASSERT_EQ(::read(pipefd[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
  std::vector<int32_t> calls(static_cast<size_t>(n));
  size_t got = 0;
  while (got < calls.size() * sizeof(int32_t)) {
    ssize_t r = ::read(pipefd[0], reinterpret_cast<char*>(calls.data()) + got, calls.size() * sizeof(int32_t) - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(pipefd[0]);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(got, calls.size() * sizeof(int32_t));
  ASSERT_EQ(calls[0], 0);
  calls.erase(calls.begin());
  std::vector<Entry> after;
  ASSERT_EQ(walkTree("bw.ind", "BW", false, &after), "");
  ASSERT_EQ(after.size(), before.size() + kBatchKeys);

  // The page writes (L + 10 bytes each) of the close: more than the held
  // set takes, with no sync among them.
  int32_t firstPage = -1, pageWrites = 0, writes = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(calls.size()); ++i) {
    if (calls[static_cast<size_t>(i)] != 0) ++writes;
    if (calls[static_cast<size_t>(i)] != kBatchL + 10) continue;
    if (firstPage < 0) firstPage = i;
    ++pageWrites;
  }
  ASSERT_GE(firstPage, 0);
  int32_t unsynced = 0;
  for (size_t i = static_cast<size_t>(firstPage); i < calls.size() && calls[i] != 0; ++i)
    if (calls[i] == kBatchL + 10) ++unsynced;
  EXPECT_GT(unsynced, kHeldBlocks);

  // Killed at writes before, in and after the batch: the repair gives the
  // tree of the open, or of the close once the close wrote its header.
  std::vector<int32_t> points;
  for (int32_t w = 1; w <= writes; w += std::max(1, writes / 8)) points.push_back(w);
  int32_t pageWrite = 0;
  for (int32_t i = 0, w = 0; i < static_cast<int32_t>(calls.size()); ++i) {
    if (calls[static_cast<size_t>(i)] == 0) continue;
    ++w;
    if (calls[static_cast<size_t>(i)] != kBatchL + 10) continue;
    ++pageWrite;
    if (pageWrite == 1 || pageWrite == 2 || pageWrite == kHeldBlocks + 1 || pageWrite == pageWrites) points.push_back(w);
  }
  // Past the last write the run completes.
  points.push_back(writes + 1);
  int atOpen = 0, atClose = 0;
  for (int32_t w : points) {
    SCOPED_TRACE("killed at write " + std::to_string(w) + " of " + std::to_string(writes));
    writeFile("bw.ind", base);
    plat::remove("bw.in~");
    status = runChild([&] {
      g_writes = 0;
      g_killAt = w;
      plat::set_fault_injector(countWrites);
      batchScript();
      ::_exit(0);
    });
    ASSERT_EQ(WIFSIGNALED(status), w <= writes);
    const int rc = btREST("bw.ind", 0, nullptr);
    ASSERT_TRUE(rc == RS_OK || rc == RS_MENDED) << rc;
    std::vector<Entry> now;
    ASSERT_EQ(walkTree("bw.ind", "BW", false, &now), "");
    ASSERT_EQ(OPENX("bw.ind", 'R', &h), 0);
    int32_t keys = 0, pages = 0, count = 0;
    ASSERT_EQ(INFORi2(0, h, "BW", &keys, &pages, 0, 0, 0), 0);
    INFORB(h, "BW", &count);
    EXPECT_EQ(keys, count);
    ASSERT_EQ(CLOSEX(h), 0);
    if (same(now, before)) {
      ++atOpen;
    } else {
      ASSERT_TRUE(same(now, after));
      ++atClose;
    }
  }
  EXPECT_GT(atOpen, 4);
  EXPECT_GE(atClose, 1);
}

}  // namespace

}  // namespace btree_crash_test
