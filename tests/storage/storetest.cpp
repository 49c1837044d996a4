/*
 * Gives each storage test a private directory and the means to inspect, alter and break block
 * files in it. Files are read whole into byte vectors and decoded at fixed offsets. For crash
 * tests, runChild forks and an injector installed in the child counts file calls and fails, cuts
 * short or kills at the chosen one. Plan, counter and log are globals of the process, so what a
 * child records must be sent back, as writesIn does through a pipe.
 */
#include "storage/storetest.h"

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/blockfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace storetest {

void StoreTest::SetUp() {
  char buf[PATH_MAX];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  oldCwd_ = buf;
  std::string root = "/tmp";
  if (::access("/dev/shm", W_OK) == 0) root = "/dev/shm";
  std::string tmpl = root + "/qelst-XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  ASSERT_NE(::mkdtemp(t.data()), nullptr);
  dir = t.data();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  CLOSEG();
  btKRON.count = 0;
  saved_.emplace(wskext, metrda);
}

void StoreTest::TearDown() {
  // Faults go first so that the closing calls below are not failed or killed by a leftover plan;
  // the directory is left before it is deleted. The emptiness guards matter because TearDown also
  // runs after a failed assertion in SetUp.
  removeFaults();
  CLOSEG();
  btKRON.count = 0;
  saved_.reset();
  if (!oldCwd_.empty()) (void)::chdir(oldCwd_.c_str());
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

std::string dosBase() {
  std::string cwd = plat::dos_getcwd();
  return cwd.back() == '\\' ? cwd : cwd + "\\";
}

Bytes readFile(const std::string& name) {
  std::ifstream in(plat::to_linux(name), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string diff(const Bytes& a, const Bytes& b) {
  if (a == b) return "";
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::string s = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  if (i < a.size() && i < b.size())
    s += ", first difference at " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
  return s;
}

void writeFile(const std::string& name, const Bytes& b) {
  std::ofstream out(plat::to_linux(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

bool fileExists(const std::string& name) {
  struct stat st;
  // The name goes to stat as given, without the to_linux mapping readFile uses, so it must be
  // spelled as on the disk.
  return ::stat(name.c_str(), &st) == 0;
}

int64_t fileSize(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? st.st_size : -1;
}

int32_t le32(const Bytes& b, size_t off) {
  // Widening to unsigned first keeps the shift by 24 from overflowing a signed int; FF FF FF FF
  // comes out as -1. at() throws when the file is too short.
  return static_cast<int32_t>(static_cast<uint32_t>(b.at(off)) | (static_cast<uint32_t>(b.at(off + 1)) << 8) |
                              (static_cast<uint32_t>(b.at(off + 2)) << 16) |
                              (static_cast<uint32_t>(b.at(off + 3)) << 24));
}

int16_t le16(const Bytes& b, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(b.at(off) | (b.at(off + 1) << 8)));
}

void setLe32(Bytes& b, size_t off, int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(off + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

void setLe16(Bytes& b, size_t off, int16_t v) {
  b.at(off) = static_cast<uint8_t>(static_cast<uint16_t>(v));
  b.at(off + 1) = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

RawHeader rawHeader(const Bytes& f) {
  RawHeader h{};
  h.blocks = le32(f, 0);
  h.records = le32(f, 4);
  h.firstDir = le32(f, 8);
  h.freeCount = le32(f, 12);
  h.freeHead = le32(f, 16);
  h.L = le16(f, 20);
  h.indexCount = le16(f, 22);
  h.state = static_cast<char>(f.at(28));
  h.type = static_cast<char>(f.at(29));
  return h;
}

RawBlock rawBlock(const Bytes& f, int32_t n, int L) {
  // Blocks are numbered from 1 after a 128-byte header, each with 10 bytes before its data. For L
  // = 24, block 3 starts at 128 + 2 * 34 = 196 and its data at 206.
  size_t off = 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10);
  RawBlock b{};
  b.nextFree = le32(f, off);
  b.next = le32(f, off + 4);
  b.length = le16(f, off + 8);
  b.data.assign(f.begin() + static_cast<long>(off + 10), f.begin() + static_cast<long>(off + 10 + L));
  return b;
}

void setState(const std::string& name, char state) {
  Bytes f = readFile(name);
  f.at(28) = static_cast<uint8_t>(state);
  writeFile(name, f);
}

std::string checkSound(const std::string& name, std::vector<int32_t>* records, bool allowOrphans) {
  return btCheckFile(name.c_str(), records, allowOrphans);
}

int runChild(const std::function<void()>& fn) {
  // Unflushed output would be copied into the child, where a flush could print it a second time.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  if (pid == 0) {
    fn();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int32_t writesIn(const std::function<void()>& fn) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const int status = runChild([&] {
    // The default plan matches no operation, so the injector only logs.
    installFaults(FaultPlan{});
    fn();
    int32_t writes = 0;
    for (const LoggedCall& c : faultLog())
      if (c.op == static_cast<int>(plat::FileOp::Write)) ++writes;
    (void)!::write(pipefd[1], &writes, sizeof writes);
  });
  // The writing end closed first: a child that ended without writing
  // gives the end of the pipe, not a wait for ever.
  ::close(pipefd[1]);
  int32_t writes = -1;
  if (!WIFEXITED(status) || ::read(pipefd[0], &writes, sizeof writes) != sizeof writes) writes = -1;
  ::close(pipefd[0]);
  return writes;
}

int runKilledAtWrite(int32_t nth, const std::function<void()>& fn, bool half) {
  return runChild([&] {
    FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Write);
    plan.nth = nth;
    if (half) {
      // Half of a 34-byte write is 17 bytes; the child then dies at its next hooked call, or at
      // the kill below if fn makes none.
      plan.half = true;
      plan.err = EIO;
      plan.killAfter = true;
    } else {
      plan.killAt = true;
    }
    installFaults(plan);
    fn();
    ::kill(::getpid(), SIGKILL);
  });
}

int32_t openOk(const std::string& name, char letter, int32_t* L) {
  int32_t h = 0, l = 0;
  int rc = OPENF(name.c_str(), letter, &h, &l);
  EXPECT_EQ(rc, 0) << "OPENF " << name << " " << letter;
  if (L) *L = l;
  return h;
}

Bytes pattern(int32_t length, uint32_t seed) {
  Bytes b(static_cast<size_t>(length));
  // Same seed, same bytes, and a shorter length gives a prefix of a longer one, so records that
  // must differ need different seeds.
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

namespace {

FaultPlan g_plan;
int g_seen = 0;
bool g_fired = false;
std::vector<LoggedCall> g_log;

int injector(plat::FileOp op, int handle, uint32_t count, uint32_t* shortWrite) {
  // Comes before the log and the filters, so that after the fault a call of whatever operation or
  // handle ends the process.
  if (g_fired && g_plan.killAfter) ::kill(::getpid(), SIGKILL);
  g_log.push_back(LoggedCall{static_cast<int>(op), handle, count});
  if (g_fired || g_plan.op != static_cast<int>(op)) return 0;
  if (g_plan.handle != -1 && g_plan.handle != handle) return 0;
  // Only calls that passed both filters count. With nth = 3 the first two return 0 and proceed,
  // the third fires, and g_fired then lets later ones through.
  if (++g_seen < g_plan.nth) return 0;
  g_fired = true;
  if (g_plan.killAt) ::kill(::getpid(), SIGKILL);
  if (g_plan.shortBy >= 0) *shortWrite = static_cast<uint32_t>(g_plan.shortBy);
  if (g_plan.half) *shortWrite = count / 2;
  return g_plan.err;
}

}  // namespace

void installFaults(const FaultPlan& plan) {
  g_plan = plan;
  g_seen = 0;
  g_fired = false;
  g_log.clear();
  plat::set_fault_injector(injector);
}

void removeFaults() { plat::set_fault_injector(nullptr); }

const std::vector<LoggedCall>& faultLog() { return g_log; }

void clearFaultLog() { g_log.clear(); }

std::string handleName(int handle) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return "";
  // readlink adds no terminator, hence the explicit length. A target without a slash, such as a
  // pipe's, is returned whole, since npos + 1 wraps to 0.
  const std::string path(target, static_cast<size_t>(n));
  return path.substr(path.rfind('/') + 1);
}

}  // namespace storetest
