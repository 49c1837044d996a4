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

}  // namespace

}  // namespace btree_crash_test
