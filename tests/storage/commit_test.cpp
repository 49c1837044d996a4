// The commit of several block files written under journals (btCloseFiles):
// all or nothing.  Two files are changed in one write open each and closed
// together; a write or a sync of the changes or of the commit fails, with
// every errno a disk gives (full disk, full quota, file past its size
// limit, I/O error, read-only disk), one failure at each step in turn.
// Afterwards the two files are both as they were before the opens, or
// (the failure came after the commit, or never) both as the changes left
// them: never one old and the other new.  Either way both read as closed,
// no journal is left beside them and no entry of the table stays open:
// nothing is left for the repair.
#include "storage/blockfile.h"
#include "storage/storetest.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace commit_test {

using namespace storetest;

namespace {

class Commit : public StoreTest {};

const char* const kFiles[] = {"A.DAT", "B.DAT"};
const char* const kJournals[] = {"A.DA~", "B.DA~"};

// Whether a handle is one of the two files or their journals.
bool ours(int handle) {
  const std::string base = handleName(handle);
  for (int f = 0; f < 2; ++f)
    if (base == kFiles[f] || base == kJournals[f]) return true;
  return false;
}

// The injector: counts the writes and syncs of the two files and their
// journals, and fails the one numbered g_failAt with g_err.
int g_calls = 0;
int g_failAt = 0;
int g_err = 0;
bool g_syncsToo = true;

int failOne(plat::FileOp op, int handle, uint32_t, uint32_t*) {
  const bool counted = op == plat::FileOp::Write || (g_syncsToo && op == plat::FileOp::Sync);
  if (!counted || !ours(handle)) return 0;
  return ++g_calls == g_failAt ? g_err : 0;
}

// Each file with records 1..records of 20 bytes (the second file's of
// another pattern), closed.
void prepare(int records) {
  for (int f = 0; f < 2; ++f) {
    ::unlink(kFiles[f]);
    ASSERT_EQ(MAKEF(kFiles[f], 24), 0);
    const int32_t h = openOk(kFiles[f], 'W');
    for (int r = 0; r < records; ++r) {
      Bytes d = pattern(20, static_cast<uint32_t>(100 * f + r));
      int32_t rec = 0;
      ASSERT_LE(ADDREC(h, &rec, d.data(), 20, 0), ST_FEWFREE);
    }
    ASSERT_EQ(CLOSEF(h), 0);
  }
}

// The changes of one group: in each file new records (some of several
// blocks), one record rewritten longer and one deleted; then the commit.
// The status of the first call that failed, 0 when all succeeded.
int changeAndCommit(int added) {
  int32_t h[2] = {};
  for (int f = 0; f < 2; ++f) {
    int32_t L = 0;
    if (int rc = OPENF(kFiles[f], 'V', &h[f], &L); rc != ST_OK) {
      for (int g = 0; g < f; ++g) CLOSEF(h[g]);
      return rc;
    }
  }
  int failed = ST_OK;
  for (int f = 0; f < 2; ++f) {
    for (int r = 0; r < added; ++r) {
      Bytes d = pattern(r % 3 == 0 ? 70 : 20, static_cast<uint32_t>(1000 * (f + 1) + r));
      int32_t rec = 0;
      const int rc = ADDREC(h[f], &rec, d.data(), static_cast<int32_t>(d.size()), 0);
      if (rc != ST_OK && rc != ST_FEWFREE && failed == ST_OK) failed = rc;
    }
    Bytes longer = pattern(90, static_cast<uint32_t>(7 + f));
    int rc = PUTREC(h[f], 5, longer.data(), 90);
    if (rc != ST_OK && rc != ST_FEWFREE && failed == ST_OK) failed = rc;
    rc = DELREC(h[f], 6);
    if (rc != ST_OK && failed == ST_OK) failed = rc;
  }
  const int rc = btCloseFiles(h, 2);
  return failed != ST_OK ? failed : rc;
}

struct Files {
  Bytes of[2];
};
Files current() { return Files{{readFile(kFiles[0]), readFile(kFiles[1])}}; }

// One group whose changes fit the held blocks (the commit writes them all)
// and one so large that the open flushes blocks before its close.
struct Size {
  const char* name;
  int records;
  int added;
  int every;  // the failure tried at every every-th call (and the last 40)
};
const Size kSizes[] = {{"small", 12, 6, 1}, {"large", 12, 700, 61}};

struct Err {
  const char* name;
  int err;
};
const Err kErrs[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG}, {"EIO", EIO}, {"EROFS", EROFS}};

TEST_F(Commit, AFailureAtAnyStepLeavesBothFilesOldElseBothAreNew) {
  for (const Size& size : kSizes) {
    // The calls of a group that nothing stops, and both files after it.
    prepare(size.records);
    g_calls = 0;
    g_failAt = 0;
    plat::set_fault_injector(failOne);
    ASSERT_EQ(changeAndCommit(size.added), ST_OK);
    plat::set_fault_injector(nullptr);
    const int calls = g_calls;
    const Files after = current();
    ASSERT_GT(calls, 8);
    for (const Err& e : kErrs) {
      for (int k = 1; k <= calls + 1; ++k) {
        if (k % size.every != 0 && k < calls - 40 && k > 1) continue;
        SCOPED_TRACE(std::string(size.name) + ", " + e.name + " at call " + std::to_string(k) + " of " +
                     std::to_string(calls));
        prepare(size.records);
        const Files prepared = current();
        plat::forget_write_failures();
        g_calls = 0;
        g_failAt = k;
        g_err = e.err;
        plat::set_fault_injector(failOne);
        const int rc = changeAndCommit(size.added);
        plat::set_fault_injector(nullptr);
        for (const auto& entry : metrpo) EXPECT_EQ(entry.handle, 0);
        for (int f = 0; f < 2; ++f) {
          EXPECT_FALSE(fileExists(kJournals[f])) << kJournals[f];
          EXPECT_EQ(rawHeader(readFile(kFiles[f])).state, 'Z') << kFiles[f];
          EXPECT_EQ(checkSound(kFiles[f]), "") << kFiles[f];
        }
        const Files now = current();
        if (k > calls) {
          EXPECT_EQ(rc, ST_OK);
          for (int f = 0; f < 2; ++f) EXPECT_EQ(diff(now.of[f], after.of[f]), "") << kFiles[f];
        } else {
          // A failure is never a commit, and the run knows of it.
          EXPECT_NE(rc, ST_OK);
          EXPECT_NE(plat::write_failure(), 0);
          for (int f = 0; f < 2; ++f) EXPECT_EQ(diff(now.of[f], prepared.of[f]), "") << kFiles[f];
        }
        if (HasFailure()) return;
      }
    }
  }
  plat::forget_write_failures();
}

// The closing header of the second file is the last write of the commit:
// when it fails the first file, already closed, is marked open again and
// put back with the second.
TEST_F(Commit, TheLastClosingHeaderFailingPutsTheFirstFileBackToo) {
  prepare(12);
  g_syncsToo = false;
  g_calls = 0;
  g_failAt = 0;
  plat::set_fault_injector(failOne);
  ASSERT_EQ(changeAndCommit(6), ST_OK);
  plat::set_fault_injector(nullptr);
  const int writes = g_calls;
  // Unused bytes of a block keep what the buffer held before, so the
  // files are compared with what this second preparation wrote.
  prepare(12);
  const Files before = current();
  g_calls = 0;
  g_failAt = writes;
  g_err = EIO;
  plat::set_fault_injector(failOne);
  EXPECT_EQ(changeAndCommit(6), 512);
  EXPECT_EQ(errno, EIO);
  plat::set_fault_injector(nullptr);
  g_syncsToo = true;
  const Files now = current();
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(diff(now.of[f], before.of[f]), "") << kFiles[f];
    EXPECT_FALSE(fileExists(kJournals[f]));
  }
  plat::forget_write_failures();
}

}  // namespace

}  // namespace commit_test
