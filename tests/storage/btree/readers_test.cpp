// A program that reads an index file while another program writes it: its
// cached pages and descriptors follow the writer's committed changes, it
// never meets a half-made change, and a writer that died is reported.

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace btree_readers_test {

using namespace bttest;

namespace {

Bytes key8(const char* prefix, int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%s%07d", prefix, n % 10000000);
  return Bytes(s, s + 8);
}

class Readers : public BtTest {
 protected:
  void SetUp() override {
    BtTest::SetUp();
    ASSERT_EQ(MAKEX("rw.ind", 160), 0);
    int32_t h = 0;
    ASSERT_EQ(OPENX("rw.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "RW", 8, "A ", 'D', 0), 0);
    for (int n = 0; n < 300; ++n) ASSERT_EQ(ADDKEY(h, "RW", key8("k", n * 10).data(), 1, nullptr), 0);
    ASSERT_EQ(CLOSEX(h), 0);
  }

  // Counts the entries of the index by walking it.
  static int walkCount(int32_t h) {
    Bytes k(8);
    int32_t ref = 0;
    int n = 0;
    int rc = GETKEY(h, "RW", k.data(), &ref, 'A', nullptr, 0, nullptr);
    while (rc == 0 && n <= 100000) {
      ++n;
      rc = GETKEY(h, "RW", k.data(), &ref, 'N', nullptr, 0, nullptr);
    }
    return rc == ST_NOKEY ? n : -rc;
  }
};

TEST_F(Readers, CachedPagesFollowAnotherProgramsChanges) {
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  // Pages in the middle of the tree and on the way to it are now cached.
  int32_t ref = 0;
  Bytes k = key8("k", 1500);
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
  ASSERT_EQ(walkCount(h), 300);

  // Another program deletes the middle (its pages are joined and freed),
  // and adds keys elsewhere.
  int status = runChild([] {
    forgetInheritedFiles();
    int32_t w = 0;
    if (OPENX("rw.ind", 'V', &w) != 0) ::_exit(1);
    for (int n = 50; n < 250; ++n)
      if (DELKEY(w, "RW", key8("k", n * 10).data(), 1) != 0) ::_exit(2);
    for (int n = 0; n < 100; ++n)
      if (ADDKEY(w, "RW", key8("m", n).data(), 1, nullptr) != 0) ::_exit(3);
    ::_exit(CLOSEX(w) == 0 ? 0 : 4);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), ST_NOKEY);
  k = key8("k", 490);
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'N', nullptr, 0, nullptr), 0);
  EXPECT_EQ(k, key8("k", 2500));
  int32_t count = 0;
  EXPECT_EQ(INFORB(h, "RW", &count), 'D');
  EXPECT_EQ(count, 200);
  EXPECT_EQ(walkCount(h), 200);
  int32_t keys = 0, pages = 0;
  EXPECT_EQ(INFORi2(0, h, "RW", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, 200);
  // A reader never writes: the file is as the writer left it.
  ASSERT_EQ(CLOSEX(h), 0);
  std::vector<Entry> es;
  EXPECT_EQ(walkTree("rw.ind", "RW", true, &es), "");
  EXPECT_EQ(es.size(), 200u);
}

// A reader sees its file's pages through a mapping made at its first look:
// blocks another program adds after it (the file several times as long)
// are read as well, and every key in them is found.
TEST_F(Readers, PagesAddedAfterTheFirstLookAreRead) {
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  ASSERT_EQ(walkCount(h), 300);
  int32_t blocksBefore = 0;
  {
    const int64_t length = plat::filelength(metrpo[SZUFD(static_cast<int16_t>(h))].handle);
    ASSERT_GT(length, 0);
    blocksBefore = static_cast<int32_t>((length - kHeaderSize) / (160 + kBlockHead));
  }
  int status = runChild([] {
    forgetInheritedFiles();
    int32_t w = 0;
    if (OPENX("rw.ind", 'V', &w) != 0) ::_exit(1);
    for (int n = 0; n < 3000; ++n)
      if (ADDKEY(w, "RW", key8("n", n).data(), 1, nullptr) != 0) ::_exit(2);
    ::_exit(CLOSEX(w) == 0 ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const int64_t length = plat::filelength(metrpo[SZUFD(static_cast<int16_t>(h))].handle);
  EXPECT_GT((length - kHeaderSize) / (160 + kBlockHead), 4 * static_cast<int64_t>(blocksBefore));
  EXPECT_EQ(walkCount(h), 3300);
  for (int n = 0; n < 3000; n += 7) {
    Bytes k = key8("n", n);
    int32_t ref = 0;
    ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), 0) << n;
    EXPECT_EQ(ref, 1);
  }
  ASSERT_EQ(CLOSEX(h), 0);
}

// A long walk over a file open for reading only (some hundreds of pages,
// seen through the mapping) while another program changes the file
// between two of its steps: the walk goes on over the file as the change
// left it, whether the change freed pages ahead of it or made the file
// longer (the mapping made again).
struct WalkChange {
  const char* name;
  bool grows;  // adds 3000 keys after the last; else deletes every odd p key past p0002499
};

class LongWalk : public Readers, public ::testing::WithParamInterface<WalkChange> {};

TEST_P(LongWalk, GoesOnOverTheFileAsAnotherProgramLeftIt) {
  const WalkChange& c = GetParam();
  // The 300 k keys, then 5000 p keys: some hundreds of pages.
  int32_t w = 0;
  ASSERT_EQ(OPENX("rw.ind", 'V', &w), 0);
  for (int n = 0; n < 5000; ++n) ASSERT_EQ(ADDKEY(w, "RW", key8("p", n).data(), 1, nullptr), 0);
  ASSERT_EQ(CLOSEX(w), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  Bytes k(8);
  int32_t ref = 0;
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'A', nullptr, 0, nullptr), 0);
  for (int n = 1; n < 2800; ++n) ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'N', nullptr, 0, nullptr), 0) << n;
  ASSERT_EQ(k, key8("p", 2499));

  const bool grows = c.grows;
  int status = runChild([grows] {
    forgetInheritedFiles();
    int32_t v = 0;
    if (OPENX("rw.ind", 'V', &v) != 0) ::_exit(1);
    for (int n = 0; n < 3000; ++n) {
      const int rc = grows ? ADDKEY(v, "RW", key8("q", n).data(), 1, nullptr)
                     : n % 2 == 1 && n < 2500 ? DELKEY(v, "RW", key8("p", 2500 + n).data(), 1)
                                              : 0;
      if (rc != 0) ::_exit(2);
    }
    ::_exit(CLOSEX(v) == 0 ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // The rest of the walk: p0002500..p0004999 (but the odd ones deleted),
  // then the q keys added.
  std::vector<Bytes> rest;
  while (GETKEY(h, "RW", k.data(), &ref, 'N', nullptr, 0, nullptr) == 0 && rest.size() <= 10000) rest.push_back(k);
  std::vector<Bytes> want;
  for (int n = 2500; n < 5000; ++n)
    if (grows || n % 2 == 0) want.push_back(key8("p", n));
  for (int n = 0; grows && n < 3000; ++n) want.push_back(key8("q", n));
  EXPECT_EQ(rest.size(), want.size());
  EXPECT_TRUE(rest == want);
  EXPECT_EQ(walkCount(h), static_cast<int>(300 + want.size() + 2500));
  ASSERT_EQ(CLOSEX(h), 0);
}

const WalkChange kWalkChanges[] = {
    {"PagesFreed", false},
    {"FileGrown", true},
};

INSTANTIATE_TEST_SUITE_P(Changes, LongWalk, ::testing::ValuesIn(kWalkChanges),
                         [](const ::testing::TestParamInfo<WalkChange>& i) { return std::string(i.param.name); });

TEST_F(Readers, ReadingWhileAnotherProgramWritesFindsEveryCommittedKey) {
  struct Shared {
    std::atomic<int> committed;
    std::atomic<int> done;
    std::atomic<int> failure;
    std::atomic<int> acked;  // rounds the reader has checked
  };
  void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  Shared* sh = new (mem) Shared{};
  const int kRounds = 60, kPerRound = 20;
  auto pkey = [](int i) { return key8("p", i * 7919 % 9999991); };

  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  pid_t writer = ::fork();
  if (writer == 0) {
    // The writer: each write open adds committed keys, adds scratch keys and
    // deletes the scratch keys of the round before (pages split and join).
    forgetInheritedFiles();
    for (int r = 0; r < kRounds; ++r) {
      int32_t w = 0;
      int rc = OPENX("rw.ind", 'V', &w);
      for (int j = 0; rc == 0 && j < kPerRound; ++j) rc = ADDKEY(w, "RW", pkey(r * kPerRound + j).data(), 1, nullptr);
      for (int j = 0; rc == 0 && j < 40; ++j) rc = ADDKEY(w, "RW", key8("p", (r * 40 + j) * 104729 + 13).data(), 2, nullptr);
      for (int j = 0; rc == 0 && r > 0 && j < 40; ++j)
        rc = DELKEY(w, "RW", key8("p", ((r - 1) * 40 + j) * 104729 + 13).data(), 2);
      if (rc == 0) rc = CLOSEX(w);
      if (rc != 0) {
        sh->failure.store(rc);
        break;
      }
      sh->committed.store((r + 1) * kPerRound);
      // The next write open starts once the reader has looked at this one's
      // keys; its reads then overlap the next write open.
      for (int wait = 0; sh->acked.load() < r + 1 && wait < 200000; ++wait) ::usleep(200);
    }
    sh->done.store(1);
    ::_exit(0);
  }
  ASSERT_GT(writer, 0);

  std::mt19937 rng(3);
  int loops = 0, checked = 0;
  std::string fault;
  while (fault.empty() && (sh->done.load() == 0 || loops < 5)) {
    if (++loops > 2000000) fault = "the writer does not finish";
    const int c = sh->committed.load();
    if (c == 0) {
      ::usleep(200);
      continue;
    }
    for (int j = 0; j < 30; ++j) {
      int i = std::uniform_int_distribution<int>(0, c - 1)(rng);
      Bytes k = pkey(i);
      int32_t ref = 1;
      int rc = GETKEY(h, "RW", k.data(), &ref, 'G', nullptr, 0, nullptr);
      if (rc != 0 || ref != 1) fault = "key " + std::to_string(i) + " of " + std::to_string(c) + ": " + std::to_string(rc);
      ++checked;
    }
    if (loops % 8 == 0 && fault.empty()) {
      // A whole walk in order sees at least every committed key.
      Bytes k(8), prev;
      int32_t ref = 0;
      int committed = 0;
      int rc = GETKEY(h, "RW", k.data(), &ref, 'A', nullptr, 0, nullptr);
      for (int steps = 0; rc == 0 && fault.empty(); ++steps) {
        if (!prev.empty() && comparePairs('A', prev, 0, k, 0) > 0) fault = "walk out of order";
        if (steps > 100000) fault = "walk without end";
        prev = k;
        if (ref == 1 && k[0] == 'p') ++committed;
        rc = GETKEY(h, "RW", k.data(), &ref, 'N', nullptr, 0, nullptr);
      }
      if (rc != ST_NOKEY && fault.empty()) fault = "walk ended with " + std::to_string(rc);
      if (committed < c) fault = "walk saw " + std::to_string(committed) + " of " + std::to_string(c);
    }
    if (loops % 16 == 0 && fault.empty()) {
      int32_t keys = 0, pages = 0;
      int rc = INFORi2(0, h, "RW", &keys, &pages, 0, 0, 0);
      if (rc != 0) fault = "tree check " + std::to_string(rc);
    }
    sh->acked.store(c / kPerRound);
  }
  if (!fault.empty()) ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(sh->failure.load(), 0);
  EXPECT_EQ(sh->committed.load(), kRounds * kPerRound);
  EXPECT_GE(checked, kRounds * 30);
  EXPECT_EQ(walkCount(h), 300 + kRounds * kPerRound + 40);
  ::munmap(mem, sizeof(Shared));
}

// The other program's whole write open falls between two page reads of
// one search: the search must not act on the pages it read before.
namespace interleave {
int g_fd = 0;
uint32_t g_blockSize = 0;
bool g_armed = false;
int g_go = -1, g_done = -1;

int inject(plat::FileOp op, int handle, uint32_t count, uint32_t*) {
  if (g_armed && op == plat::FileOp::Read && handle == g_fd && count == g_blockSize) {
    g_armed = false;
    char c = 'g';
    if (::write(g_go, &c, 1) != 1 || ::read(g_done, &c, 1) != 1) return EIO;
  }
  return 0;
}
}  // namespace interleave

TEST_F(Readers, AWriteOpenBetweenTwoPageReadsOfOneSearch) {
  namespace il = interleave;
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  const int kRounds = 12;
  pid_t writer = ::fork();
  if (writer == 0) {
    // Each round empties the index and fills it with a new generation of
    // keys: the old pages are freed and their blocks taken again.
    plat::set_fault_injector(nullptr);
    forgetInheritedFiles();
    for (int r = 1; r <= kRounds; ++r) {
      char c;
      if (::read(go[0], &c, 1) != 1) ::_exit(1);
      int32_t w = 0;
      if (OPENX("rw.ind", 'V', &w) != 0) ::_exit(2);
      const char* old = r == 1 ? "k" : (r % 2 ? "a" : "b");
      int step = r == 1 ? 10 : 1;
      for (int n = 0; n < 300; ++n)
        if (DELKEY(w, "RW", key8(old, n * step).data(), 1) != 0) ::_exit(3);
      for (int n = 0; n < 300; ++n)
        if (ADDKEY(w, "RW", key8(r % 2 ? "b" : "a", n).data(), 1, nullptr) != 0) ::_exit(4);
      if (CLOSEX(w) != 0) ::_exit(5);
      if (::write(done[1], &c, 1) != 1) ::_exit(6);
    }
    ::_exit(0);
  }
  ASSERT_GT(writer, 0);
  il::g_fd = metrpo[SZUFD(h)].handle;
  il::g_blockSize = 160 + 10;
  il::g_go = go[1];
  il::g_done = done[0];
  plat::set_fault_injector(il::inject);
  std::string fault;
  for (int r = 1; r <= kRounds && fault.empty(); ++r) {
    const char* oldGen = r == 1 ? "k" : (r % 2 ? "a" : "b");
    const int oldStep = r == 1 ? 10 : 1;
    const char* newGen = r % 2 ? "b" : "a";
    // Only the root is cached: the search reads on from the file.
    btReaderForget(SZUFD(h));
    int32_t ref = 0;
    Bytes k = key8(oldGen, 0);
    if (GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr) != 0) fault = "prime";
    k = key8(oldGen, 299 * oldStep);
    il::g_armed = true;
    int rc = GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr);
    if (il::g_armed) fault = "round " + std::to_string(r) + ": the search read no page";
    // Before or after the write open, nothing else.
    if (rc != 0 && rc != ST_NOKEY) fault = "round " + std::to_string(r) + ": " + std::to_string(rc);
    rc = GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr);
    if (rc != ST_NOKEY) fault = "round " + std::to_string(r) + ": an old key after the change: " + std::to_string(rc);
    k = key8(newGen, 150);
    rc = GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr);
    if (rc != 0) fault = "round " + std::to_string(r) + ": a new key: " + std::to_string(rc);
  }
  plat::set_fault_injector(nullptr);
  il::g_armed = false;
  if (!fault.empty()) ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(walkCount(h), 300);
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
}

TEST_F(Readers, AWriterThatDiedIsReported) {
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  int32_t ref = 0;
  Bytes k = key8("k", 10);
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
  int status = runChild([] {
    forgetInheritedFiles();
    int32_t w = 0;
    if (OPENX("rw.ind", 'V', &w) != 0) ::_exit(1);
    ADDKEY(w, "RW", key8("z", 1).data(), 1, nullptr);
    ::kill(::getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  // The file waits for its repair; the reader says so instead of guessing.
  EXPECT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), ST_NOTCLOSED);
  ASSERT_EQ(CLOSEX(h), 0);
  EXPECT_EQ(btREST("rw.ind", 0, nullptr), RS_OK);
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  EXPECT_EQ(walkCount(h), 300);
}

// The writer closes between the reader's look at the header (state M) and
// its question whether a writer lives: the reader must take the closed file,
// not report it dead.  This process plays the writer through a descriptor of
// its own; the injector runs just before the reader's header reads, so the
// lock goes after the header read that still shows M and the state Z is
// there for the next read, as when a writer closes in between.
namespace closing {
int g_reader = 0;
int g_writer = -1;
int g_headerReads = 0;

int inject(plat::FileOp op, int handle, uint32_t count, uint32_t*) {
  if (op != plat::FileOp::Read || handle != g_reader || count != kHeaderRead) return 0;
  ++g_headerReads;
  if (g_headerReads == 500) {
    ::close(g_writer);  // the writer's close lets its lock go
    g_writer = -1;
  } else if (g_headerReads == 501) {
    int fd = ::open("RW.IND", O_RDWR);
    if (fd < 0 || ::pwrite(fd, "Z", 1, 28) != 1) return EIO;
    ::close(fd);
  }
  return 0;
}
}  // namespace closing

TEST_F(Readers, AWriterClosingWhileTheReaderLooksIsNotTakenForDead) {
  namespace cl = closing;
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  int32_t ref = 0;
  Bytes k = key8("k", 10);
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
  cl::g_writer = ::open("RW.IND", O_RDWR);
  ASSERT_GE(cl::g_writer, 0);
  ASSERT_EQ(plat::lock(cl::g_writer, 0, 0, true, false), 0);
  ASSERT_EQ(::pwrite(cl::g_writer, "M", 1, 28), 1);
  cl::g_reader = metrpo[SZUFD(h)].handle;
  cl::g_headerReads = 0;
  plat::set_fault_injector(cl::inject);
  int rc = GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr);
  plat::set_fault_injector(nullptr);
  if (cl::g_writer >= 0) ::close(cl::g_writer);
  EXPECT_GT(cl::g_headerReads, 501);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ref, 1);
}


// ---- Pages this program's last close left, taken by its next open

// What happens to the index between this program's committed close and
// its next open of the file.
enum class Gap { Nothing, AnotherProgramWrites, ReplacedByAnotherIndex, OwnWriteFailed };

struct CarryCase {
  const char* name;
  char letter;  // of the next open
  Gap gap;
};

// Refuses the first sync (the commit's), lets the rest through (the put
// back's).
int g_syncsRefused = 0;
int refuseSyncs(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op != plat::FileOp::Sync) return 0;
  return ++g_syncsRefused == 1 ? EIO : 0;
}

class CarriedPages : public Readers, public ::testing::WithParamInterface<CarryCase> {
 protected:
  void TearDown() override {
    plat::set_fault_injector(nullptr);
    plat::forget_write_failures();
    Readers::TearDown();
  }
};

// The next open within the span takes the pages only while the file is as
// this program left it: after another program's write (the change counter
// moved), a file put in the name's place, or a write of its own put back,
// every key read is the file's.  Taken, they are read from no file again;
// outside a span they are read again.
TEST_P(CarriedPages, AreTakenOnlyWhileTheFileIsAsTheCloseLeftIt) {
  const CarryCase& c = GetParam();
  const Bytes z = key8("z", 1);
  int32_t h = 0;
  ASSERT_EQ(OPENX("rw.ind", 'V', &h), 0);
  ASSERT_EQ(ADDKEY(h, "RW", z.data(), 7, nullptr), 0);
  // The span of a save's close and reopen, the gap inside it.
  const BtCarryPages span;
  ASSERT_EQ(CLOSEX(h), 0);
  // Another open in between makes the pages cached the file's as read.
  ASSERT_EQ(OPENX("rw.ind", 'R', &h), 0);
  int32_t ref = 0;
  Bytes k = z;
  ASSERT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  int status = 0;
  switch (c.gap) {
    case Gap::Nothing: break;
    case Gap::AnotherProgramWrites:
      status = runChild([&] {
        forgetInheritedFiles();
        int32_t w = 0;
        if (OPENX("rw.ind", 'V', &w) != 0) ::_exit(1);
        if (DELKEY(w, "RW", z.data(), 7) != 0) ::_exit(2);
        for (int n = 0; n < 200; ++n)
          if (ADDKEY(w, "RW", key8("m", n).data(), 1, nullptr) != 0) ::_exit(3);
        ::_exit(CLOSEX(w) == 0 ? 0 : 4);
      });
      break;
    case Gap::ReplacedByAnotherIndex:
      status = runChild([&] {
        forgetInheritedFiles();
        int32_t w = 0;
        if (MAKEX("nw.ind", 160) != 0 || OPENX("nw.ind", 'W', &w) != 0) ::_exit(1);
        if (CREATXa(w, "RW", 8, "A ", 'D', 0) != 0) ::_exit(2);
        for (int n = 0; n < 200; ++n)
          if (ADDKEY(w, "RW", key8("m", n).data(), 1, nullptr) != 0) ::_exit(3);
        if (CLOSEX(w) != 0) ::_exit(4);
        const std::string from = plat::to_linux("nw.ind"), to = plat::to_linux("rw.ind");
        ::_exit(::rename(from.c_str(), to.c_str()) == 0 ? 0 : 5);
      });
      break;
    case Gap::OwnWriteFailed: {
      ASSERT_EQ(OPENX("rw.ind", 'V', &h), 0);
      ASSERT_EQ(DELKEY(h, "RW", z.data(), 7), 0);
      for (int n = 0; n < 200; ++n) ASSERT_EQ(ADDKEY(h, "RW", key8("m", n).data(), 1, nullptr), 0);
      g_syncsRefused = 0;
      plat::set_fault_injector(refuseSyncs);
      EXPECT_NE(CLOSEX(h), 0);
      plat::set_fault_injector(nullptr);
      EXPECT_GT(g_syncsRefused, 0);
      break;
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The file as the gap left it: z there (ref 7) and no m key, or z gone
  // and 200 m keys (the old keys too unless the file was replaced).
  const bool kept = c.gap == Gap::Nothing || c.gap == Gap::OwnWriteFailed;
  const int count = kept ? 301 : c.gap == Gap::AnotherProgramWrites ? 500 : 200;
  const uint32_t before = btPageReads;
  ASSERT_EQ(OPENX("rw.ind", c.letter, &h), 0);
  k = z;
  ref = 0;
  EXPECT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), kept ? 0 : ST_NOKEY);
  if (kept) EXPECT_EQ(ref, 7);
  if (c.gap == Gap::Nothing) EXPECT_EQ(btPageReads, before) << "the pages of the last close are taken";
  else EXPECT_GT(btPageReads, before) << "the pages are read from the file";
  k = key8("m", 150);
  EXPECT_EQ(GETKEY(h, "RW", k.data(), &ref, 'E', nullptr, 0, nullptr), kept ? ST_NOKEY : 0);
  EXPECT_EQ(walkCount(h), count);
  ASSERT_EQ(CLOSEX(h), 0);
  EXPECT_EQ(walkTree("rw.ind", "RW", true), "");
}

const CarryCase kCarryCases[] = {
    {"ReadNothingBetween", 'R', Gap::Nothing},
    {"WriteNothingBetween", 'V', Gap::Nothing},
    {"ReadAfterAnotherProgramsWrite", 'R', Gap::AnotherProgramWrites},
    {"WriteAfterAnotherProgramsWrite", 'V', Gap::AnotherProgramWrites},
    {"ReadAfterTheFileWasReplaced", 'R', Gap::ReplacedByAnotherIndex},
    {"WriteAfterTheFileWasReplaced", 'V', Gap::ReplacedByAnotherIndex},
    {"ReadAfterOwnWritePutBack", 'R', Gap::OwnWriteFailed},
    {"WriteAfterOwnWritePutBack", 'V', Gap::OwnWriteFailed},
};

INSTANTIATE_TEST_SUITE_P(NextOpen, CarriedPages, ::testing::ValuesIn(kCarryCases),
                         [](const ::testing::TestParamInfo<CarryCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace btree_readers_test
