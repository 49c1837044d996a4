// Files by DOS path: handles, text mode, exclusive create, locks, faults.
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/smalldisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace dosfile_test {

namespace {

class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qelfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    plat::set_fault_injector(nullptr);
    plat::forget_write_failures();
    std::system(("rm -rf " + root_).c_str());
  }
  std::string raw(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string root_;
};

TEST_F(DosFile, HandlesAreNeverTheStandardOnes) {
  // Even with standard input closed the first open gets a handle above 2.
  int saved = dup(0);
  close(0);
  int h = plat::open(root_ + "/a", O_RDWR | O_CREAT, 0666);
  EXPECT_GE(h, 3);
  plat::close_settled(h);
  dup2(saved, 0);
  close(saved);
}

// A sparse file: a hole of 1 MiB, 4 KiB of data, a hole to 3 MiB.  The
// next data is found from anywhere before it (a file system that cannot
// tell gives the offset asked), the length past it, the handle's position
// kept.
TEST_F(DosFile, DataFromPassesOverTheHolesOfASparseFile) {
  const int h = plat::open(root_ + "/sparse", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(h, 0);
  const std::string data(4096, 'x');
  ASSERT_EQ(plat::pwrite(h, data.data(), 4096, 1 << 20), 4096);
  ASSERT_EQ(plat::truncate(h, 3 << 20), 0);
  ASSERT_EQ(plat::lseek(h, 77, SEEK_SET), 77);
  const int64_t first = plat::data_from(h, 0);
  EXPECT_TRUE(first == 0 || first == (1 << 20)) << first;
  if (first != 0) {
    EXPECT_EQ(plat::data_from(h, 4096), 1 << 20);
    EXPECT_EQ(plat::data_from(h, (1 << 20) + 10), (1 << 20) + 10);  // inside the data
    // Only a hole follows (a file system keeping its data in larger
    // pieces may still count the next few KiB as data).
    const int64_t past = plat::data_from(h, 2 << 20);
    EXPECT_EQ(past, 3 << 20);
    EXPECT_EQ(plat::data_from(h, 5 << 20), 5 << 20);                // past the end
  }
  EXPECT_EQ(plat::lseek(h, 0, SEEK_CUR), 77);
  EXPECT_EQ(plat::close(h), 0);
}

TEST_F(DosFile, ExclusiveCreateRefusesAnExistingFile) {
  int h = plat::open(root_ + "/LOCK.TMP", O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(h, 3);
  EXPECT_EQ(plat::open(root_ + "/lock.tmp", O_WRONLY | O_CREAT | O_EXCL, 0666), -1);
  EXPECT_EQ(errno, EEXIST);
  plat::close_settled(h);
}

TEST_F(DosFile, TextModeWritesCrLfAndReadsItBack) {
  std::FILE* f = plat::fopen(root_ + "/t.log", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("ab\ncd\n", f);
  std::fclose(f);
  EXPECT_EQ(raw("t.log"), "ab\r\ncd\r\n");
  f = plat::fopen(root_ + "/T.LOG", "a");
  std::fputs("e\n", f);
  std::fclose(f);
  EXPECT_EQ(raw("t.log"), "ab\r\ncd\r\ne\r\n");
  f = plat::fopen(root_ + "/t.log", "r");
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "ab\n");
  std::fclose(f);
  // Binary mode leaves the bytes alone.
  f = plat::fopen(root_ + "/b.dat", "wb");
  std::fputs("x\ny", f);
  std::fclose(f);
  EXPECT_EQ(raw("b.dat"), "x\ny");
  // A handle in text mode.
  int h = plat::open(root_ + "/h.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  EXPECT_EQ(plat::write_text(h, "1\n2", 3), 3);
  plat::close_settled(h);
  EXPECT_EQ(raw("h.txt"), "1\r\n2");
}

TEST_F(DosFile, LocksSurviveClosingAnotherHandleOfTheFile) {
  std::string p = root_ + "/k.baz";
  int a = plat::open(p, O_RDWR | O_CREAT, 0666);
  int b = plat::open(p, O_RDWR);
  int c = plat::open(p, O_RDWR);
  ASSERT_EQ(plat::lock(a, 0, 1, true, false), 0);
  EXPECT_EQ(plat::lock(b, 0, 1, true, false), -1);
  plat::close_settled(b);  // closing another handle does not drop a's lock
  EXPECT_EQ(plat::lock(c, 0, 1, true, false), -1);
  // Asking takes nothing: the holder keeps its lock.
  EXPECT_EQ(plat::lock_conflicts(c, 0, 1, false), 1);
  EXPECT_EQ(plat::lock_conflicts(c, 1, 1, true), 0);
  EXPECT_EQ(plat::unlock(a, 0, 1), 0);
  EXPECT_EQ(plat::lock_conflicts(c, 0, 1, true), 0);
  EXPECT_EQ(plat::lock(c, 0, 1, true, false), 0);
  plat::close_settled(a);
  plat::close_settled(c);
}

// A file that must never be seen without its content (a lock file naming
// its owner) is made in one of three ways, by what the file system offers.
struct PublishWay {
  const char* what;
  int unnamedErr;  // the answer to the open of an unnamed file, 0 none
  int linkErr;     // the answer to every link, 0 none
};
const PublishWay kWays[] = {
    {"an unnamed file linked to its name", 0, 0},
    {"a temporary file linked to its name", EOPNOTSUPP, 0},
    {"no links: created and written at once", EOPNOTSUPP, EPERM},
};

namespace publish {
const PublishWay* g_way = nullptr;
int g_calls = 0, g_opens = 0;
int g_killAt = 0;  // the call to be killed at, 0 none

int inject(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (++g_calls == g_killAt) ::kill(::getpid(), SIGKILL);
  if (op == plat::FileOp::Open && ++g_opens == 1) return g_way->unnamedErr;
  if (op == plat::FileOp::Link) return g_way->linkErr;
  return 0;
}

void use(const PublishWay& way, int killAt) {
  g_way = &way;
  g_calls = g_opens = 0;
  g_killAt = killAt;
  plat::set_fault_injector(inject);
}
}  // namespace publish

TEST_F(DosFile, APublishedFileAppearsWithItsContentAndLock) {
  const std::string owner = "host 123\n";
  for (const PublishWay& way : kWays) {
    SCOPED_TRACE(way.what);
    std::string p = root_ + "/TMP.LCK";
    publish::use(way, 0);
    int h = plat::create_with_content(p, owner.data(), static_cast<uint32_t>(owner.size()), 0664, true);
    ASSERT_GE(h, 3);
    EXPECT_EQ(raw("TMP.LCK"), owner);
    int other = plat::open(p, O_RDWR);
    EXPECT_EQ(plat::lock_conflicts(other, 0, 0, false), 1);
    // A second create, under any case of the name, finds it.
    publish::use(way, 0);
    EXPECT_EQ(plat::create_with_content(root_ + "/tmp.lck", "x", 1, 0664, true), -1);
    EXPECT_EQ(errno, EEXIST);
    plat::set_fault_injector(nullptr);
    EXPECT_EQ(raw("TMP.LCK"), owner);
    plat::close_settled(other);
    plat::close_settled(h);
    EXPECT_EQ(names(), std::vector<std::string>{"TMP.LCK"});
    plat::remove(p);
  }
}

TEST_F(DosFile, APublisherKilledAtAnyStepLeavesNoFileWithoutItsContent) {
  const std::string owner = "host 123\n";
  std::string p = root_ + "/TMP.LCK";
  for (const PublishWay& way : kWays) {
    // A run to the end counts the calls.
    publish::use(way, 0);
    int h = plat::create_with_content(p, owner.data(), static_cast<uint32_t>(owner.size()), 0664, true);
    plat::set_fault_injector(nullptr);
    ASSERT_GE(h, 3) << way.what;
    plat::close_settled(h);
    plat::remove(p);
    const int calls = publish::g_calls;
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(way.what) + ", killed at call " + std::to_string(n));
      pid_t pid = ::fork();
      if (pid == 0) {
        publish::use(way, n);
        plat::create_with_content(p, owner.data(), static_cast<uint32_t>(owner.size()), 0664, true);
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      // The name is absent or carries the whole content; only where there
      // are no links can a stop between the two leave it empty.
      if (plat::exists(p)) {
        std::string got = raw("TMP.LCK");
        if (way.linkErr == 0 || !got.empty()) {
          EXPECT_EQ(got, owner);
        }
      }
      // A temporary file may stay beside it, under a name of its own.
      for (const std::string& name : names()) {
        EXPECT_EQ(name.rfind("TMP.LCK", 0), 0u) << name;
        plat::remove(root_ + "/" + name);
      }
    }
  }
}

TEST_F(DosFile, SeekAndLengthAreSixtyFourBit) {
  int h = plat::open(root_ + "/big", O_RDWR | O_CREAT, 0666);
  const int64_t far = int64_t{5} << 30;  // 5 GiB, sparse
  ASSERT_EQ(plat::lseek(h, far, SEEK_SET), far);
  ASSERT_EQ(plat::write(h, "z", 1), 1);
  EXPECT_EQ(plat::filelength(h), far + 1);
  EXPECT_EQ(plat::close(h), 0);
}

int g_fail_after = 0;
int inject_disk_full(plat::FileOp op, int, uint32_t, uint32_t* short_write) {
  if (op != plat::FileOp::Write) return 0;
  if (g_fail_after-- > 0) return 0;
  *short_write = 2;
  return ENOSPC;
}

TEST_F(DosFile, InjectedFaultsFailTheCallWithTheirErrno) {
  int h = plat::open(root_ + "/f", O_RDWR | O_CREAT, 0666);
  g_fail_after = 1;
  plat::set_fault_injector(inject_disk_full);
  EXPECT_EQ(plat::write(h, "abcd", 4), 4);
  EXPECT_EQ(plat::write(h, "efgh", 4), 2);  // cut short
  EXPECT_EQ(errno, ENOSPC);
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(plat::filelength(h), 6);
  plat::close_settled(h);
}

namespace together {
int g_syncs = 0;
int g_refuseAt = 0;  // the sync refused with EIO, 0 none

int inject(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Sync) return 0;
  return ++g_syncs == g_refuseAt ? EIO : 0;
}
}  // namespace together

// Syncs issued together give the same answers whether the processors are
// free (requests carried out side by side) or all taken (one after the
// other in the caller): every one made, the first refusal stops the list,
// a bad handle fails the call.
TEST_F(DosFile, SyncsTogetherAnswerAlikeWithProcessorsFreeOrTaken) {
  int h[3];
  for (int i = 0; i < 3; ++i) {
    h[i] = plat::open(root_ + "/F" + std::to_string(i), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(h[i], 3);
    ASSERT_EQ(plat::pwrite(h[i], "data", 4, 0), 4);
  }
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "processors taken" : "processors free");
    // The count of tasks ready to run is looked at anew after a tenth of a
    // second.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    std::atomic<bool> spin{taken};
    std::vector<std::thread> spinners;
    if (taken) {
      const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
      for (unsigned i = 0; i < n; ++i)
        spinners.emplace_back([&spin] {
          while (spin.load(std::memory_order_relaxed)) {
          }
        });
    }
    together::g_syncs = 0;
    together::g_refuseAt = 0;
    plat::set_fault_injector(together::inject);
    EXPECT_EQ(plat::datasync_together(h, 3), 0);
    EXPECT_EQ(together::g_syncs, 3);
    // The second is refused: the first alone is synced, the call fails
    // with the refusal's errno.
    together::g_syncs = 0;
    together::g_refuseAt = 2;
    errno = 0;
    EXPECT_EQ(plat::datasync_together(h, 3), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(together::g_syncs, 2);
    plat::set_fault_injector(nullptr);
    // A handle that is not open fails the call.
    const int bad[3] = {h[0], 999, h[2]};
    errno = 0;
    EXPECT_EQ(plat::datasync_together(bad, 3), -1);
    EXPECT_EQ(errno, EBADF);
    spin = false;
    for (auto& t : spinners) t.join();
  }
  for (int f : h) plat::close_settled(f);
}

// A part of datasync_together whose writes rewrote, in place, bytes its
// file held needs no sync of its own where the file system writes such a
// rewrite where it lies: another handle's sync on the same disk flushes it
// with its own.  Anything else is synced: a file that grew, a range past
// the end, over a hole or over space taken in advance, a part alone.
// Every part's data is in its file after the call, and the fault injector
// is asked for each part in order.
namespace cover {

// One file of a case: its content (written and synced before), then the
// write since (at offset), and what the caller tells of it.
struct File {
  int64_t size = 8192;       // bytes written and synced first
  int64_t sparseTo = 0;      // > size: the file is made this long, the rest a hole
  int64_t reservedTo = 0;    // > size: space taken in advance up to there
  int64_t writeAt = 100;     // the write since, of 100 bytes; -1 none
  int told = 1;              // rewrites told (-1 not known)
  int64_t toldAt = -1;       // the range told, at (default: the write's)
  int64_t toldLength = 100;
};

struct Case {
  const char* name;
  std::vector<File> files;
  int coveredWhereInPlace;  // parts covered where the file system keeps rewrites in place
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

const Case kCases[] = {
    {"rewritten beside a file that grew", {{.told = -1}, {}}, 1},
    {"nothing written beside a file synced", {{.told = -1}, {.writeAt = -1, .told = 0}}, 1},
    {"two rewritten: the last synced", {{}, {.writeAt = 4000}}, 1},
    {"three rewritten, one file grown", {{}, {.told = -1, .toldLength = 0}, {.writeAt = 8000, .toldAt = 8000}}, 2},
    {"alone: synced", {{}}, 0},
    {"the file grew", {{.told = -1}, {.writeAt = 8192, .told = -1}}, 0},
    {"a range told past the end", {{.told = -1}, {.writeAt = 8100, .toldAt = 8100, .toldLength = 200}}, 0},
    {"a rewrite into a hole", {{.told = -1}, {.sparseTo = 65536, .writeAt = 20000}}, 0},
    {"a rewrite into space taken in advance", {{.told = -1}, {.reservedTo = 65536, .writeAt = 20000}}, 0},
    {"an unknown count of rewrites", {{.told = -1}, {.told = -1}}, 0},
};

int g_asked = 0;
int count(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Sync) ++g_asked;
  return 0;
}

}  // namespace cover

class SyncCover : public DosFile, public ::testing::WithParamInterface<cover::Case> {};

TEST_P(SyncCover, ARewriteInPlaceIsTakenByAnotherFlush) {
  const cover::Case& c = GetParam();
  const size_t n = c.files.size();
  std::vector<int> h(n);
  std::vector<std::string> want(n);
  std::vector<int64_t> ranges(2 * n);
  std::vector<plat::SyncPart> parts(n);
  for (size_t i = 0; i < n; ++i) {
    const cover::File& f = c.files[i];
    h[i] = plat::open(root_ + "/C" + std::to_string(i), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(h[i], 3);
    want[i].assign(static_cast<size_t>(f.size), static_cast<char>('a' + i));
    ASSERT_EQ(plat::pwrite(h[i], want[i].data(), static_cast<uint32_t>(f.size), 0), f.size);
    if (f.sparseTo > f.size) {
      ASSERT_EQ(plat::truncate(h[i], f.sparseTo), 0);
      want[i].resize(static_cast<size_t>(f.sparseTo), '\0');
    }
    if (f.reservedTo > f.size) {
      if (::fallocate(h[i], 0, f.size, f.reservedTo - f.size) != 0) GTEST_SKIP() << "no space taken in advance here";
      want[i].resize(static_cast<size_t>(f.reservedTo), '\0');
    }
    ASSERT_EQ(plat::datasync(h[i]), 0);
    if (f.writeAt >= 0) {
      const std::string put(100, static_cast<char>('A' + i));
      ASSERT_EQ(plat::pwrite(h[i], put.data(), 100, f.writeAt), 100);
      if (want[i].size() < static_cast<size_t>(f.writeAt + 100)) want[i].resize(static_cast<size_t>(f.writeAt + 100));
      want[i].replace(static_cast<size_t>(f.writeAt), 100, put);
    }
    ranges[2 * i] = f.toldAt >= 0 ? f.toldAt : f.writeAt;
    ranges[2 * i + 1] = f.toldLength;
    parts[i].handle = h[i];
    parts[i].rewrites = f.told;
    parts[i].rewritten = &ranges[2 * i];
  }
  const bool inPlace = plat::rewrites_stay_in_place(h[0]);
  cover::g_asked = 0;
  plat::set_fault_injector(cover::count);
  const plat::SyncCounts before = plat::sync_counts();
  EXPECT_EQ(plat::datasync_together(parts.data(), static_cast<int>(n)), 0);
  const plat::SyncCounts after = plat::sync_counts();
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(cover::g_asked, static_cast<int>(n));
  const int covered = inPlace ? c.coveredWhereInPlace : 0;
  EXPECT_EQ(after.covered - before.covered, covered) << (inPlace ? "rewrites stay in place" : "they do not here");
  EXPECT_EQ(after.synced - before.synced, static_cast<int>(n) - covered);
  for (size_t i = 0; i < n; ++i) {
    plat::close_settled(h[i]);
    EXPECT_EQ(raw("C" + std::to_string(i)), want[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncCover, ::testing::ValuesIn(cover::kCases));

// A part refused by the injector stops the list there, as for handles: the
// parts before it are made (covered or synced), the call fails with the
// refusal's errno.
TEST_F(DosFile, ARefusedPartStopsTheSyncsTogether) {
  int h[3];
  int64_t range[2] = {0, 4};
  plat::SyncPart parts[3];
  for (int i = 0; i < 3; ++i) {
    h[i] = plat::open(root_ + "/P" + std::to_string(i), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(h[i], 3);
    ASSERT_EQ(plat::pwrite(h[i], "data", 4, 0), 4);
    ASSERT_EQ(plat::datasync(h[i]), 0);
    ASSERT_EQ(plat::pwrite(h[i], "DATA", 4, 0), 4);
    parts[i].handle = h[i];
    parts[i].rewrites = 1;
    parts[i].rewritten = range;
  }
  together::g_syncs = 0;
  together::g_refuseAt = 3;
  plat::set_fault_injector(together::inject);
  errno = 0;
  EXPECT_EQ(plat::datasync_together(parts, 3), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(together::g_syncs, 3);
  plat::set_fault_injector(nullptr);
  for (int f : h) plat::close_settled(f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(raw("P" + std::to_string(i)), "DATA");
}

TEST_F(DosFile, CopyRemoveRenameByDosPath) {
  std::ofstream(root_ + "/Help.HLP") << "tekst";
  EXPECT_EQ(plat::copy_file(root_ + "/HELP.hlp", root_ + "/QEL1234.TMP"), 0);
  EXPECT_EQ(raw("QEL1234.TMP"), "tekst");
  EXPECT_TRUE(plat::exists(root_ + "/qel1234.tmp"));
  EXPECT_EQ(plat::rename(root_ + "/qel1234.tmp", root_ + "/x.tmp"), 0);
  EXPECT_EQ(plat::remove(root_ + "/X.TMP"), 0);
  EXPECT_FALSE(plat::exists(root_ + "/x.tmp"));
  EXPECT_EQ(plat::copy_file(root_ + "/none", root_ + "/y"), -1);
}

}  // namespace

namespace {

// Waits (up to ten seconds) for handle h to be closed.
bool closedSoon(int h) {
  for (int i = 0; i < 10000; ++i) {
    if (fcntl(h, F_GETFD) == -1 && errno == EBADF) return true;
    usleep(1000);
  }
  return false;
}

}  // namespace

// A handle given to close_later is closed, by the process that gave it:
// also in a child made by fork after the parent's closer began, whose copy
// of that closer has no thread.
TEST_F(DosFile, AHandleClosedLaterIsClosedInParentAndChild) {
  int h = plat::open(root_ + "/J.TM~", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(h, 3);
  ASSERT_EQ(plat::pwrite(h, "journal", 7, 0), 7);
  ASSERT_EQ(plat::datasync(h), 0);
  ASSERT_EQ(plat::remove(root_ + "/j.tm~"), 0);
  plat::close_later(h);
  EXPECT_TRUE(closedSoon(h));
  EXPECT_TRUE(names().empty());
  // The closer takes no stop signal: it goes to the thread waiting for a key.
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  int others = 0;
  for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
    if (t.path().filename() == std::to_string(self)) continue;
    std::ifstream status(t.path() / "status");
    std::string line;
    unsigned long long blocked = 0;
    while (std::getline(status, line))
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_TRUE(blocked & (1ULL << (SIGTERM - 1))) << t.path();
    EXPECT_TRUE(blocked & (1ULL << (SIGHUP - 1))) << t.path();
    ++others;
  }
  EXPECT_GE(others, 1);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int c = plat::open(root_ + "/K.TM~", O_WRONLY | O_CREAT, 0666);
    plat::close_later(c);
    _exit(c >= 3 && closedSoon(c) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A fork waits for the closes handed to the background: the child holds
// none of those handles (a removed file's space would wait for its end).
TEST_F(DosFile, AForkWaitsForTheClosesUnderWay) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int> handed;
    for (int i = 0; i < 64; ++i) {
      int h = plat::open(root_ + "/H" + std::to_string(i) + ".TM~", O_WRONLY | O_CREAT, 0666);
      ASSERT_GE(h, 3);
      handed.push_back(h);
    }
    for (int h : handed) plat::close_later(h);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int open = 0;
      for (int h : handed) open += fcntl(h, F_GETFD) != -1;
      _exit(open == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child held handles handed over before the fork";
    for (int h : handed) EXPECT_TRUE(closedSoon(h));
  }
}

// A write that finds the disk full while files this process removed still
// wait for their close in the background waits for those closes, which give
// their space back, and goes on: a disk is full for it only when it really
// is, not by how soon the background closes came.
TEST_F(DosFile, AWriteOnAFullDiskWaitsForTheClosesGivenToTheBackground) {
  constexpr uint32_t kMB = 1024 * 1024;
  qeltest::SmallDisk disk(root_, 64 * kMB);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::vector<char> chunk(kMB, 'j');
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A file filling most of the disk, removed and closed in the background.
    int old = plat::open(root_ + "/OLD.TM~", O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(old, 3);
    for (int i = 0; i < 56; ++i) ASSERT_EQ(plat::write(old, chunk.data(), kMB), static_cast<int32_t>(kMB));
    ASSERT_EQ(plat::remove(root_ + "/old.tm~"), 0);
    plat::close_later(old);
    // At once a file needing the space the removed one held.
    int fresh = plat::open(root_ + "/NEW.TM~", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fresh, 3);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(plat::write(fresh, chunk.data(), kMB), static_cast<int32_t>(kMB)) << i;
    ASSERT_EQ(plat::close(fresh), 0);
    ASSERT_EQ(plat::remove(root_ + "/new.tm~"), 0);
  }
  // The writes that waited and went on failed nothing of the run.
  EXPECT_EQ(plat::write_failure(), 0);
}

// The same when something else holds the removed file a moment after its
// close (here a child process started before the removal): the background
// close gives its space back all the same.
TEST_F(DosFile, ARemovedFileStillHeldElsewhereGivesItsSpaceBackAtItsBackgroundClose) {
  constexpr uint32_t kMB = 1024 * 1024;
  qeltest::SmallDisk disk(root_, 64 * kMB);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::vector<char> chunk(kMB, 'j');
  int old = plat::open(root_ + "/OLD.TM~", O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(old, 3);
  for (int i = 0; i < 56; ++i) ASSERT_EQ(plat::write(old, chunk.data(), kMB), static_cast<int32_t>(kMB));
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    usleep(500 * 1000);
    _exit(0);
  }
  ASSERT_EQ(plat::remove(root_ + "/old.tm~"), 0);
  plat::close_later(old);
  int fresh = plat::open(root_ + "/NEW.TM~", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fresh, 3);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(plat::write(fresh, chunk.data(), kMB), static_cast<int32_t>(kMB)) << i;
  EXPECT_EQ(plat::close(fresh), 0);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(plat::write_failure(), 0);
}

// A file closed here and removed while something else still holds it (the
// system's worker of a sync issued together holds a journal so a moment
// after the sync answered; here a child process started before the
// removal): removed with remove_freeing its space is back at once, and a
// write that needs it succeeds; the plain removal leaves the space to the
// last holder, whenever it lets go.
TEST_F(DosFile, AFileRemovedFreeingGivesItsSpaceBackWhileStillHeldElsewhere) {
  constexpr uint32_t kMB = 1024 * 1024;
  qeltest::SmallDisk disk(root_, 64 * kMB);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::vector<char> chunk(kMB, 'j');
  for (const bool freeing : {true, false}) {
    SCOPED_TRACE(freeing ? "remove_freeing" : "remove");
    plat::forget_write_failures();
    int old = plat::open(root_ + "/OLD.BA~", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(old, 3);
    for (int i = 0; i < 56; ++i) ASSERT_EQ(plat::write(old, chunk.data(), kMB), static_cast<int32_t>(kMB));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      // Holds its copy of the handle until the parent has written.
      char c;
      close(pipeEnds[1]);
      (void)!read(pipeEnds[0], &c, 1);
      _exit(0);
    }
    close(pipeEnds[0]);
    plat::close_settled(old);
    ASSERT_EQ(freeing ? plat::remove_freeing(root_ + "/old.ba~") : plat::remove(root_ + "/old.ba~"), 0);
    EXPECT_FALSE(plat::exists(root_ + "/old.ba~"));
    int fresh = plat::open(root_ + "/NEW.TM~", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fresh, 3);
    bool written = true;
    for (int i = 0; i < 32 && written; ++i) written = plat::write(fresh, chunk.data(), kMB) == static_cast<int32_t>(kMB);
    EXPECT_EQ(written, freeing);
    plat::close_settled(fresh);
    ASSERT_EQ(plat::remove(root_ + "/new.tm~"), 0);
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
  }
  plat::forget_write_failures();
}

// ------------------------------------------------ the run's write failures

// Each checked output that fails notes its errno in the run's latch, the
// first failure staying; the same calls that succeed note nothing.  The
// failures: /dev/full (ENOSPC), a sync refused by the injector (EIO), a
// handle that is not open (EBADF).
namespace latch {
int g_refuse = 0;  // the errno the injector gives syncs and writes, 0 none

int inject(plat::FileOp op, int, uint32_t, uint32_t*) {
  return op == plat::FileOp::Sync || op == plat::FileOp::Write ? g_refuse : 0;
}

struct Output {
  const char* name;
  // The call on a fresh file of the sandbox: true when it succeeded.
  bool (*call)(const std::string& path);
};

int openOut(const std::string& path) { return plat::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666); }

const Output kOutputs[] = {
    {"write", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::write(h, "abc", 3) == 3;
       plat::close_settled(h);
       return ok;
     }},
    {"pwrite", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::pwrite(h, "abc", 3, 0) == 3;
       plat::close_settled(h);
       return ok;
     }},
    {"write_text", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::write_text(h, "a\nb", 3) == 3;
       plat::close_settled(h);
       return ok;
     }},
    {"write_whole", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::write_whole(h, "abc", 3);
       plat::close_settled(h);
       return ok;
     }},
    {"write_whole_text", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::write_whole_text(h, "a\nb", 3);
       plat::close_settled(h);
       return ok;
     }},
    {"datasync", [](const std::string& p) {
       const int h = openOut(p);
       const bool ok = plat::datasync(h) == 0;
       plat::close_settled(h);
       return ok;
     }},
    {"datasync_together", [](const std::string& p) {
       const int h[2] = {openOut(p), openOut(p + "2")};
       const bool ok = plat::datasync_together(h, 2) == 0;
       plat::close_settled(h[0]);
       plat::close_settled(h[1]);
       return ok;
     }},
    {"copy_file", [](const std::string& p) {
       const std::string from = p + ".src";
       std::ofstream(from) << "abc";
       return plat::copy_file(from, p) == 0;
     }},
    {"create_with_content", [](const std::string& p) {
       const int h = plat::create_with_content(p + ".new", "abc", 3, 0666, false);
       if (h >= 0) plat::close_settled(h);
       return h >= 0;
     }},
    {"text stream", [](const std::string& p) {
       std::FILE* f = plat::fopen(p, "w");
       if (f == nullptr) return false;
       const bool put = std::fputs("abc\n", f) >= 0;
       return std::fclose(f) == 0 && put;
     }},
};

std::ostream& operator<<(std::ostream& o, const Output& c) { return o << c.name; }

}  // namespace latch

class WriteLatch : public DosFile, public ::testing::WithParamInterface<latch::Output> {
 protected:
  void TearDown() override {
    latch::g_refuse = 0;
    DosFile::TearDown();
  }
};

TEST_P(WriteLatch, AFailureIsNotedTheFirstStays) {
  const latch::Output& c = GetParam();
  ASSERT_TRUE(c.call(root_ + "/ok"));
  EXPECT_EQ(plat::write_failure(), 0);
  EXPECT_EQ(plat::write_failures(), 0);
  // Writes refused with EIO (syncs too): the first failure.
  latch::g_refuse = EIO;
  plat::set_fault_injector(latch::inject);
  EXPECT_FALSE(c.call(root_ + "/refused"));
  plat::set_fault_injector(nullptr);
  latch::g_refuse = 0;
  EXPECT_EQ(plat::write_failure(), EIO);
  const int after = plat::write_failures();
  EXPECT_GE(after, 1);
  // A later failure of another kind counts, and the first stays.
  EXPECT_EQ(plat::close(-1), -1);
  EXPECT_EQ(plat::write_failure(), EIO);
  EXPECT_EQ(plat::write_failures(), after + 1);
}

// Where the output itself is /dev/full, writing it fails with ENOSPC, a
// full disk.
TEST_F(DosFile, AnOutputOnDevFullIsAFullDisk) {
  ASSERT_EQ(::symlink("/dev/full", (root_ + "/full").c_str()), 0);
  for (const char* name : {"write", "pwrite", "write_text", "write_whole", "write_whole_text", "copy_file",
                           "text stream"}) {
    SCOPED_TRACE(name);
    const latch::Output* c = nullptr;
    for (const latch::Output& o : latch::kOutputs)
      if (std::string(o.name) == name) c = &o;
    ASSERT_NE(c, nullptr);
    plat::forget_write_failures();
    EXPECT_FALSE(c->call(root_ + "/full"));
    EXPECT_EQ(plat::write_failure(), ENOSPC);
    EXPECT_TRUE(plat::disk_full(plat::write_failure()));
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, WriteLatch, ::testing::ValuesIn(latch::kOutputs),
                         [](const ::testing::TestParamInfo<latch::Output>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// A close that fails (a handle not open) is noted; one whose file needs
// nothing more (close_settled) is not.
TEST_F(DosFile, AFailedCloseIsNoted) {
  plat::close_settled(-1);
  EXPECT_EQ(plat::write_failure(), 0);
  EXPECT_EQ(plat::close(-1), -1);
  EXPECT_EQ(plat::write_failure(), EBADF);
}

// Reads, opens that find nothing and a name that exists already are no
// failed writes.
TEST_F(DosFile, ReadsOpensAndTakenNamesAreNoFailedWrites) {
  char b[4];
  EXPECT_LT(plat::read(-1, b, sizeof b), 0);
  EXPECT_LT(plat::open(root_ + "/none/x", O_WRONLY | O_CREAT, 0666), 0);
  const int h = plat::create_with_content(root_ + "/lock", "x", 1, 0666, true);
  ASSERT_GE(h, 3);
  EXPECT_LT(plat::create_with_content(root_ + "/lock", "y", 1, 0666, true), 0);
  EXPECT_EQ(errno, EEXIST);
  plat::close_settled(h);
  EXPECT_LT(plat::copy_file(root_ + "/none", root_ + "/y"), 0);
  EXPECT_EQ(plat::write_failure(), 0);
  EXPECT_EQ(plat::write_failures(), 0);
}

// Inside a trial the failures are the trial's: let go, nothing counts for
// the run; given up (fail), the trial's first failure is the run's.  Trials
// nest, the innermost taking the failures.
TEST_F(DosFile, ATrialKeepsItsFailuresUntilItIsGivenUp) {
  ASSERT_EQ(::symlink("/dev/full", (root_ + "/full").c_str()), 0);
  const int h = latch::openOut(root_ + "/full");
  ASSERT_GE(h, 3);
  {
    plat::WriteTrial outer;
    {
      plat::WriteTrial inner;
      EXPECT_LT(plat::write(h, "abc", 3), 0);
      EXPECT_EQ(inner.failure(), ENOSPC);
    }
    EXPECT_EQ(outer.failure(), 0);
    EXPECT_EQ(plat::write_failure(), 0);
    EXPECT_EQ(plat::close(-1), -1);
    EXPECT_EQ(outer.failure(), EBADF);
  }
  EXPECT_EQ(plat::write_failure(), 0);
  EXPECT_EQ(plat::write_failures(), 0);
  {
    plat::WriteTrial trial;
    EXPECT_LT(plat::write(h, "abc", 3), 0);
    EXPECT_LT(plat::write(h, "abc", 3), 0);
    trial.fail();
  }
  EXPECT_EQ(plat::write_failure(), ENOSPC);
  EXPECT_EQ(plat::write_failures(), 1);
  plat::close_settled(h);
}

// The folders a file may lie in for the syncs and closes: the test's own on
// the disk, and one in memory (/dev/shm) where the machine has it.  Each
// with whether it is in memory; the memory folder is made here (removed
// by the caller).
std::vector<std::pair<std::string, bool>> syncPlaces(const std::string& disk) {
  std::vector<std::pair<std::string, bool>> places{{disk, false}};
  char tmpl[] = "/dev/shm/qelfile-XXXXXX";
  if (::access("/dev/shm", W_OK) == 0 && mkdtemp(tmpl) != nullptr) places.emplace_back(tmpl, true);
  return places;
}

// A sync asks the fault injector and counts alike wherever the file lies,
// on the disk or in memory (where it has nothing to do): a refusal fails
// it and is noted, and a refusal among syncs made together stops the list
// there.  What was written stays.
TEST(DosFileSyncs, AskTheInjectorAndCountAlikeOnTheDiskAndInMemory) {
  char tmpl[] = "/tmp/qelfile-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  for (const auto& [folder, memory] : syncPlaces(tmpl)) {
    SCOPED_TRACE(folder);
    int h[3];
    for (int i = 0; i < 3; ++i) {
      h[i] = plat::open(folder + "/S" + std::to_string(i), O_RDWR | O_CREAT, 0666);
      ASSERT_GE(h[i], 3);
      ASSERT_EQ(plat::pwrite(h[i], "data", 4, 0), 4);
    }
    plat::set_fault_injector(together::inject);
    together::g_syncs = 0;
    together::g_refuseAt = 0;
    plat::SyncCounts before = plat::sync_counts();
    EXPECT_EQ(plat::datasync(h[0]), 0);
    EXPECT_EQ(plat::datasync_together(h, 3), 0);
    plat::SyncCounts after = plat::sync_counts();
    EXPECT_EQ(together::g_syncs, 4);
    EXPECT_EQ(after.synced - before.synced, 4);
    EXPECT_EQ(after.covered - before.covered, 0);
    EXPECT_EQ(plat::write_failure(), 0);

    together::g_syncs = 0;
    together::g_refuseAt = 1;
    errno = 0;
    EXPECT_EQ(plat::datasync(h[1]), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(plat::write_failure(), EIO);
    plat::forget_write_failures();

    together::g_syncs = 0;
    together::g_refuseAt = 2;
    before = plat::sync_counts();
    errno = 0;
    EXPECT_EQ(plat::datasync_together(h, 3), -1);
    EXPECT_EQ(errno, EIO);
    after = plat::sync_counts();
    EXPECT_EQ(together::g_syncs, 2) << "the refusal stops the list";
    EXPECT_EQ(after.synced - before.synced, 1);
    EXPECT_EQ(plat::write_failure(), EIO);
    plat::forget_write_failures();
    plat::set_fault_injector(nullptr);
    for (int i = 0; i < 3; ++i) {
      plat::close_settled(h[i]);
      std::ifstream in(folder + "/S" + std::to_string(i), std::ios::binary);
      std::stringstream got;
      got << in.rdbuf();
      EXPECT_EQ(got.str(), "data") << i;
    }
    if (memory) std::filesystem::remove_all(folder);
  }
  std::filesystem::remove_all(tmpl);
}

// A new file is made once, whatever the case of the letters of a file of
// that name already there, and removed by the name it was made under; the
// last handle of a removed file is closed at once in memory, where nothing
// waits for a disk, and soon (at once or in the background) on the disk.
TEST(DosFileSyncs, ANewFileMadeOnceIsRemovedByItsNameAndClosed) {
  char tmpl[] = "/tmp/qelfile-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  for (const auto& [folder, memory] : syncPlaces(tmpl)) {
    SCOPED_TRACE(folder);
    std::string made = "stale";
    const int h = plat::create_new(folder + "/J.TM~", 0666, &made);
    ASSERT_GE(h, 3);
    EXPECT_EQ(made, folder + "/J.TM~");
    ASSERT_EQ(plat::pwrite(h, "journal", 7, 0), 7);
    std::string again = "stale";
    errno = 0;
    EXPECT_EQ(plat::create_new(folder + "/j.tm~", 0666, &again), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(again, "");
    EXPECT_EQ(plat::remove_made(folder + "/j.tm~", made), 0);
    EXPECT_FALSE(plat::exists(folder + "/J.TM~"));
    plat::close_removed(h);
    if (memory) {
      errno = 0;
      EXPECT_EQ(fcntl(h, F_GETFD), -1) << "closed at once";
      EXPECT_EQ(errno, EBADF);
    } else {
      bool closed = false;
      for (int i = 0; i < 10000 && !closed; ++i) {
        closed = fcntl(h, F_GETFD) == -1 && errno == EBADF;
        if (!closed) usleep(1000);
      }
      EXPECT_TRUE(closed);
    }
    // Without the name it was made under, the file is removed by its path.
    const int k = plat::create_new(folder + "/K.TM~", 0666, &made);
    ASSERT_GE(k, 3);
    plat::close_settled(k);
    EXPECT_EQ(plat::remove_made(folder + "/k.tm~", ""), 0);
    EXPECT_FALSE(plat::exists(folder + "/K.TM~"));
    // A refused open makes nothing.
    plat::set_fault_injector([](plat::FileOp op, int, uint32_t, uint32_t*) { return op == plat::FileOp::Open ? EACCES : 0; });
    made = "stale";
    errno = 0;
    EXPECT_EQ(plat::create_new(folder + "/L.TM~", 0666, &made), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(made, "");
    plat::set_fault_injector(nullptr);
    EXPECT_FALSE(plat::exists(folder + "/L.TM~"));
    if (memory) std::filesystem::remove_all(folder);
  }
  std::filesystem::remove_all(tmpl);
}

// The one test of a full disk, and of a disk that did not take a write.
TEST(DiskFull, NamesNoRoomForTheDataOnly) {
  for (int e : {ENOSPC, EDQUOT}) EXPECT_TRUE(plat::disk_full(e)) << e;
  for (int e : {0, EFBIG, EIO, EACCES, EROFS, EBADF, ENOENT}) EXPECT_FALSE(plat::disk_full(e)) << e;
  for (int e : {ENOSPC, EDQUOT, EFBIG, EIO, EROFS}) EXPECT_TRUE(plat::store_failed(e)) << e;
  for (int e : {0, EACCES, EPERM, EEXIST, EBADF, ENOENT}) EXPECT_FALSE(plat::store_failed(e)) << e;
}

// ---- Handles kept for a reopen

namespace {

// The handles of this process open on the file at path.
int handlesOn(const std::string& path) {
  std::error_code ec;
  const std::string want = std::filesystem::canonical(path, ec).string();
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target == want) ++n;
  }
  return n;
}

// What happens to the file's name between the keep and the reopen.
enum class Between { Nothing, OtherCase, Replaced, RemovedAndMadeAgain };

struct KeptCase {
  const char* name;
  int keptFlags;     // how the kept handle was opened
  int reopenFlags;   // what the reopen asks
  Between between;
  bool taken;        // the kept handle is taken again
};

class KeptHandles : public DosFile, public ::testing::WithParamInterface<KeptCase> {
 protected:
  void TearDown() override {
    plat::close_kept();
    DosFile::TearDown();
  }
};

// A reopen takes the kept handle only for the same file (whatever case its
// name is given in) and only for the access it was opened with or less; a
// file put in the name's place is opened anew and the kept handle closed.
TEST_P(KeptHandles, AReopenTakesTheKeptHandleOnlyOfTheSameFile) {
  const KeptCase& c = GetParam();
  const std::string path = root_ + "/KAT.BAZ";
  {
    std::ofstream(path, std::ios::binary) << "old";
  }
  plat::FileId id;
  bool writable = false, taken = true;
  const int h = plat::reopen_plain(path, c.keptFlags, &id, &writable, &taken);
  ASSERT_GE(h, 3);
  EXPECT_FALSE(taken);
  EXPECT_EQ(writable, c.keptFlags == O_RDWR);
  ASSERT_EQ(plat::keep_handle(h, id, writable), 0);
  EXPECT_TRUE(plat::kept_handle(h));
  EXPECT_EQ(handlesOn(path), 1);
  std::string reopened = path;
  switch (c.between) {
    case Between::Nothing: break;
    case Between::OtherCase: reopened = root_ + "/kat.baz"; break;
    case Between::Replaced: {
      std::ofstream(root_ + "/new", std::ios::binary) << "new";
      ASSERT_EQ(::rename((root_ + "/new").c_str(), path.c_str()), 0);
      break;
    }
    case Between::RemovedAndMadeAgain:
      ASSERT_EQ(::unlink(path.c_str()), 0);
      std::ofstream(path, std::ios::binary) << "new";
      break;
  }
  plat::FileId again;
  const int r = plat::reopen_plain(reopened, c.reopenFlags, &again, &writable, &taken);
  ASSERT_GE(r, 3);
  EXPECT_EQ(taken, c.taken);
  EXPECT_FALSE(plat::kept_handle(h));
  if (c.taken) {
    EXPECT_EQ(r, h);
    EXPECT_EQ(again, id);
  }
  EXPECT_EQ(writable, c.taken ? c.keptFlags == O_RDWR : c.reopenFlags == O_RDWR);
  // What the handle reads is what the name holds now; no other handle of
  // this process stays open on the file.
  char got[3] = {};
  ASSERT_EQ(plat::pread(r, got, 3, 0), 3);
  EXPECT_EQ(std::string(got, 3), c.between == Between::Replaced || c.between == Between::RemovedAndMadeAgain ? "new" : "old");
  EXPECT_EQ(handlesOn(path), 1);
  EXPECT_EQ(plat::close(r), 0);
  EXPECT_EQ(handlesOn(path), 0);
}

const KeptCase kKeptCases[] = {
    {"WrittenThenRead", O_RDWR, O_RDONLY, Between::Nothing, true},
    {"WrittenThenWritten", O_RDWR, O_RDWR, Between::Nothing, true},
    {"ReadThenRead", O_RDONLY, O_RDONLY, Between::Nothing, true},
    {"ReadThenWritten", O_RDONLY, O_RDWR, Between::Nothing, false},
    {"NameInOtherCase", O_RDWR, O_RDWR, Between::OtherCase, true},
    {"ReplacedByRename", O_RDWR, O_RDONLY, Between::Replaced, false},
    {"RemovedAndMadeAgain", O_RDWR, O_RDWR, Between::RemovedAndMadeAgain, false},
};

INSTANTIATE_TEST_SUITE_P(Reopen, KeptHandles, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

// Two handles are kept: a third closes the oldest; close_kept closes all;
// a handle not opened by reopen_plain is closed, never kept.
TEST_F(DosFile, TwoHandlesAreKeptAndTheRestClosed) {
  int h[3];
  plat::FileId id[3];
  for (int i = 0; i < 3; ++i) {
    const std::string p = root_ + "/F" + std::to_string(i);
    std::ofstream(p, std::ios::binary) << "x";
    bool w = false, t = false;
    h[i] = plat::reopen_plain(p, O_RDONLY, &id[i], &w, &t);
    ASSERT_GE(h[i], 3);
  }
  for (int i = 0; i < 3; ++i) ASSERT_EQ(plat::keep_handle(h[i], id[i], false), 0);
  EXPECT_EQ(handlesOn(root_ + "/F0"), 0);
  EXPECT_EQ(handlesOn(root_ + "/F1"), 1);
  EXPECT_EQ(handlesOn(root_ + "/F2"), 1);
  plat::close_kept();
  EXPECT_EQ(handlesOn(root_ + "/F1"), 0);
  EXPECT_EQ(handlesOn(root_ + "/F2"), 0);
  std::ofstream(root_ + "/G", std::ios::binary) << "x";
  const int g = plat::open_plain(root_ + "/G", O_RDONLY);
  ASSERT_GE(g, 3);
  EXPECT_EQ(plat::keep_handle(g, plat::FileId{1, 1}, false), 0);
  EXPECT_FALSE(plat::kept_handle(g));
  EXPECT_EQ(handlesOn(root_ + "/G"), 0);
}

// A child made by fork shares with its parent what each inherited open
// holds, its lock among it: it never takes a handle its parent kept (a
// lock it took there would outlive the child), nor keeps one it inherited.
TEST_F(DosFile, AChildNeverTakesOrKeepsItsParentsHandles) {
  const std::string path = root_ + "/KAT.IND";
  std::ofstream(path, std::ios::binary) << "index";
  plat::FileId id;
  bool w = false, t = false;
  const int kept = plat::reopen_plain(path, O_RDWR, &id, &w, &t);
  const int open = plat::reopen_plain(path, O_RDWR, &id, &w, &t);
  ASSERT_GE(kept, 3);
  ASSERT_GE(open, 3);
  ASSERT_EQ(plat::keep_handle(kept, id, true), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    plat::FileId cid;
    bool cw = false, ct = true;
    const int c = plat::reopen_plain(path, O_RDWR, &cid, &cw, &ct);
    if (c < 0 || ct) _exit(1);
    if (plat::lock(c, 0, 0, true, false) != 0) _exit(2);
    // The inherited open handle, let go: closed, not kept.
    if (plat::keep_handle(open, id, true) != 0 || plat::kept_handle(open)) _exit(3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's lock ended with it.
  EXPECT_EQ(plat::lock_conflicts(open, 0, 0, true), 0);
  EXPECT_TRUE(plat::kept_handle(kept));
  EXPECT_EQ(plat::close(open), 0);
  plat::close_kept();
}

// A view set up whole shows the file's bytes as a view looked at piece by
// piece does; a large block takes every byte written to it, over several
// of the system's large pages.
TEST_F(DosFile, AViewSetUpWholeAndALargeBlockHoldTheirBytes) {
  const std::string path = root_ + "/whole.bin";
  std::vector<uint8_t> bytes(3 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const int fd = plat::open(path, O_RDONLY);
  ASSERT_GE(fd, 0);
  const auto length = static_cast<uint32_t>(bytes.size());
  const volatile uint8_t* view = plat::map_view(fd, length);
  ASSERT_NE(view, nullptr);
  plat::map_view_whole(view, length);
  EXPECT_EQ(std::memcmp(const_cast<const uint8_t*>(view), bytes.data(), bytes.size()), 0);
  plat::unmap_view(view, length);
  EXPECT_EQ(plat::close(fd), 0);

  const size_t size = (5 << 20) + 3;
  uint8_t* block = plat::large_block(size);
  ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i % 251);
  size_t wrong = 0;
  for (size_t i = 0; i < size; ++i) wrong += block[i] != static_cast<uint8_t>(i % 251);
  EXPECT_EQ(wrong, 0u);
  plat::free_large_block(block, size);
}

}  // namespace

}  // namespace dosfile_test
