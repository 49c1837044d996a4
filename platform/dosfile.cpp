// The file layer's handles, reads, writes, names and locks (see
// platform/dosfile.h): the opens by DOS path, the closes (at once, settled,
// or in the background on one thread per process), the checked writes that
// note their failures in the latch, the exclusive creates that show a name
// only with its content, the names of files, and the region locks; and the
// fault injector every call asks first.  The one state is FileLayer.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dospath.h"
#include "platform/fileparts.h"

namespace plat {

namespace {
// A write past the file-size limit the program was started under (ulimit
// -f) fails with EFBIG, as any failed write does, and takes the same way:
// undone, closed, said, a nonzero end.  The signal the system sends for it
// would otherwise end the program on the spot, its files open for the
// repair.  Set before main, in every program (each writes through here).
const bool g_fileLimitIsAWriteFailure = [] {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGXFSZ, &sa, nullptr) == 0;
}();
}  // namespace

namespace {

struct Closer;

// The part's state.
struct FileLayer {
  // Whether descriptors 0, 1 and 2 are known to be taken.
  bool stdReserved = false;
  // The fault injector of the tests; nullptr none.
  FaultInjector injector = nullptr;
  // This process's closer (close_later) and the process that made it.
  Closer* closer = nullptr;
  pid_t closerOwner = 0;
  // Whether settleBeforeFork is registered.
  bool forkHandled = false;
};
FileLayer g_layer;

}  // namespace

void reserve_std_handles() {
  if (g_layer.stdReserved) return;
  g_layer.stdReserved = true;
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int n = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (n >= 0 && n != fd) {
        ::dup2(n, fd);
        ::close(n);
      }
    }
  }
}

bool inject(FileOp op, int h, uint32_t n, uint32_t* short_write) {
  if (!g_layer.injector) return false;
  uint32_t dummy = UINT32_MAX;
  int e = g_layer.injector(op, h, n, short_write ? short_write : &dummy);
  if (e == 0) return false;
  errno = e;
  return true;
}

int lift(int fd) {
  if (fd >= 0 && fd < 3) {
    int n = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return n;
  }
  return fd;
}

void set_fault_injector(FaultInjector injector) { g_layer.injector = injector; }

bool faults_injected() { return g_layer.injector != nullptr; }

// open(2) by DOS path, tried again when a signal interrupts it.  No open
// waits: a pipe with nobody at its other end would hold an open until
// someone came (a pipe named as an output with no reader is refused,
// ENXIO); the handle then reads and writes as one opened without the
// flag.
// The flag is taken off again where it could matter: not for a file made
// by an exclusive create, which is a plain file, nor where the caller
// (plain) refuses anything but a plain file, for which the flag changes
// nothing.
int openResolved(const std::string& p, int flags, int mode, bool plain) {
  const bool waits = (flags & O_NONBLOCK) == 0;
  const bool made = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  int fd;
  do fd = ::open(p.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0 && waits && !made && !plain) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  fd = lift(fd);
  noteOpened(fd, p, flags);
  return fd;
}

int openLoop(const std::string& path, int flags, int mode, bool plain) {
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  return openResolved(to_linux(path), flags, mode, plain);
}

int open(const std::string& path, int flags, int mode) { return openLoop(path, flags, mode); }

int create_new(const std::string& path, int mode, std::string* made) {
  made->clear();
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  // Made exclusively, the file is a new plain file: nothing there to wait
  // for, so the open needs no O_NONBLOCK taken off again.
  const std::string p = to_linux(path);
  int fd;
  do fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  fd = lift(fd);
  noteOpened(fd, p, O_WRONLY);
  if (fd >= 0 && !p.empty() && p[0] == '/') *made = p;
  return fd;
}

int remove_made(const std::string& path, const std::string& made) {
  if (made.empty()) return remove(path);
  return ::unlink(made.c_str());
}

int close(int h) {
  forgetOpened(h);
  if (::close(h) == 0) return 0;
  const int err = errno;
  note_write_failure(err);
  errno = err;
  return -1;
}

void close_settled(int h) {
  forgetOpened(h);
  ::close(h);
}

namespace {

// The closes close_later hands over, and the one thread that makes them.
// Each process has its own, made at its first such close: a child made by
// fork has a copy of its parent's without the thread, and leaves it alone
// (its lock may have been copied held).
struct Closer {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<int> handles;
  // The thread's batch, kept here rather than on its stack, and the
  // parent's closer a child made by fork replaced: both stay reachable in
  // a child, which has no copy of the thread (a leak check would take the
  // memory for lost).
  std::vector<int> batch;
  Closer* inherited = nullptr;
  // Handles handed over and not yet closed, and the signal that they are.
  size_t pending = 0;
  std::condition_variable settled;
};

// A removed file's blocks go back at its close here even where something
// else still holds the file a moment longer (the system's worker that ran
// an asynchronous sync of it, a child process between its start and the
// program it runs): a wait for these closes is a wait for their space.
void emptyRemoved(int h) {
  struct stat st;
  if (::fstat(h, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 && ::ftruncate(h, 0) != 0) {
    // Nothing more to do: the space comes back when the last holder lets go.
  }
}

void closeLoop(Closer* c) {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(c->lock);
      c->wake.wait(hold, [c] { return !c->handles.empty(); });
      c->batch.swap(c->handles);
    }
    for (int h : c->batch) {
      emptyRemoved(h);
      ::close(h);
    }
    {
      std::lock_guard<std::mutex> hold(c->lock);
      c->pending -= c->batch.size();
    }
    c->settled.notify_all();
    c->batch.clear();
  }
}

// Waits until every close handed to the background is made: true when
// some were still pending (the space of the files they end may be free
// now), false when none was.
bool closesSettle() {
  if (g_layer.closer == nullptr || g_layer.closerOwner != selfPid()) return false;
  std::unique_lock<std::mutex> hold(g_layer.closer->lock);
  if (g_layer.closer->pending == 0) return false;
  g_layer.closer->settled.wait(hold, [] { return g_layer.closer->pending == 0; });
  return true;
}

// A process about to fork waits for its closes under way: the child then
// holds no copy of a handle its parent has handed over (the space of a
// removed file would wait for the child's end), and the closer's thread is
// idle, outside every call, when the child is copied (a sanitized child
// could otherwise find a lock of the runtime copied held by that thread).
// Registered once; a child keeps it (and settles only a closer of its own).
void settleBeforeFork() { closesSettle(); }

}  // namespace

void close_later(int h) {
  forgetOpened(h);
  const pid_t self = selfPid();
  if (!g_layer.forkHandled) {
    g_layer.forkHandled = ::pthread_atfork(settleBeforeFork, nullptr, nullptr) == 0;
  }
  if (g_layer.closerOwner != self) {
    // Never destroyed: its thread runs until the process ends.
    auto* c = new Closer;
    c->inherited = g_layer.closer;
    // The thread takes no signal: a stop signal must reach the thread that
    // waits for the next key, whose wait it ends.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    bool made = true;
    try {
      std::thread(closeLoop, c).detach();
    } catch (...) {
      made = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!made) {
      delete c;
      ::close(h);
      return;
    }
    g_layer.closer = c;
    g_layer.closerOwner = self;
  }
  {
    std::lock_guard<std::mutex> hold(g_layer.closer->lock);
    g_layer.closer->handles.push_back(h);
    ++g_layer.closer->pending;
  }
  g_layer.closer->wake.notify_one();
}

int32_t read(int h, void* buf, uint32_t n) { return readLoop(h, buf, n, false); }

int32_t pread(int h, void* buf, uint32_t n, int64_t offset) {
  if (inject(FileOp::Read, h, n)) return -1;
  ssize_t r;
  do {
    r = ::pread(h, buf, n, offset);
  } while (r < 0 && errno == EINTR);
  return static_cast<int32_t>(r);
}

namespace {
// Whether the file system of handle h has less room than want bytes and a
// margin: a write refused for want of space there may get it from the
// closes under way.  A refusal on a file system with room does not wait
// for them, whatever closes are pending.  errno kept.
bool roomShort(int h, uint32_t want) {
  constexpr uint64_t kMargin = 1u << 20;
  const int e = errno;
  struct statvfs s {};
  const bool shortOf = ::fstatvfs(h, &s) != 0 || static_cast<uint64_t>(s.f_bavail) * s.f_frsize < want + kMargin;
  errno = e;
  return shortOf;
}

// Writes n bytes at the handle's position (offset < 0) or at offset.
int32_t raw_write(int h, const void* buf, uint32_t n, int64_t offset) {
  const char* p = static_cast<const char*>(buf);
  uint32_t done = 0;
  bool settled = false;
  while (done < n) {
    ssize_t r = offset < 0 ? ::write(h, p + done, n - done) : ::pwrite(h, p + done, n - done, offset + done);
    if (r < 0) {
      if (errno == EINTR) continue;
      // A full disk may only wait for the space of files this process has
      // removed and closes in the background: once those closes are made,
      // the write is tried again, so that it fails only on a disk really
      // full, not by how soon a close came.  Tried again once whatever the
      // look finds: the last close may have ended between the refusal and
      // the look, its space given back after the write was refused (the
      // disk then has room, and nothing is left to wait for).  Only a disk
      // still short of room waits for the closes.  (No write open waits
      // for them beforehand: that wait cost each save the close of its
      // journals.)
      if (errno == ENOSPC && !settled) {
        if (roomShort(h, n - done)) closesSettle();
        settled = true;
        continue;
      }
      return done ? static_cast<int32_t>(done) : -1;
    }
    if (r == 0) break;
    done += static_cast<uint32_t>(r);
  }
  return static_cast<int32_t>(done);
}

int32_t faulty_write(int h, const void* buf, uint32_t n, int64_t offset) {
  uint32_t cut = UINT32_MAX;
  if (inject(FileOp::Write, h, n, &cut)) {
    if (cut == UINT32_MAX || cut >= n || cut == 0) return -1;
    int e = errno;
    int32_t w = raw_write(h, buf, cut, offset);
    errno = e;
    return w > 0 ? w : -1;
  }
  return raw_write(h, buf, n, offset);
}

// The checked write's outcome: one that did not take all n bytes is noted
// (a short write leaves no reason of its own: the disk is full).
int32_t noted(int32_t put, uint32_t n) {
  if (put == static_cast<int32_t>(n)) return put;
  const int err = errno != 0 ? errno : ENOSPC;
  note_write_failure(err);
  errno = err;
  return put;
}
}  // namespace

int32_t write(int h, const void* buf, uint32_t n) { return noted(faulty_write(h, buf, n, -1), n); }

int32_t pwrite(int h, const void* buf, uint32_t n, int64_t offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  return noted(faulty_write(h, buf, n, offset), n);
}

int32_t write_text(int h, const void* buf, uint32_t n) {
  const char* p = static_cast<const char*>(buf);
  uint32_t start = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] == '\n') {
      if (i > start && write(h, p + start, i - start) != static_cast<int32_t>(i - start)) return -1;
      if (write(h, "\r\n", 2) != 2) return -1;
      start = i + 1;
    }
  }
  if (n > start && write(h, p + start, n - start) != static_cast<int32_t>(n - start)) return -1;
  return static_cast<int32_t>(n);
}

bool write_whole(int h, const void* buf, uint32_t n) {
  if (n == 0) return true;
  const int64_t before = filelength(h);
  const int32_t put = write(h, buf, n);
  if (put == static_cast<int32_t>(n)) return true;
  // A short write leaves no reason of its own: it is the disk that is full.
  const int err = put < 0 ? errno : ENOSPC;
  if (before >= 0 && truncate(h, before) == 0) lseek(h, before, SEEK_SET);
  errno = err;
  return false;
}

bool write_whole_text(int h, const void* buf, uint32_t n) {
  const char* p = static_cast<const char*>(buf);
  std::string bytes;
  bytes.reserve(n + n / 8 + 2);
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] == '\n') bytes += '\r';
    bytes += p[i];
  }
  return write_whole(h, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int64_t lseek(int h, int64_t offset, int whence) {
  if (inject(FileOp::Seek, h, 0)) return -1;
  return ::lseek(h, offset, whence);
}

int64_t filelength(int h) {
  struct stat st;
  if (::fstat(h, &st) != 0) return -1;
  // Its device comes along: a later sync of the handle needs no look of
  // its own.
  noteDevice(h, static_cast<int64_t>(st.st_dev));
  return st.st_size;
}

int64_t data_from(int h, int64_t offset) {
  const off_t was = ::lseek(h, 0, SEEK_CUR);
  if (was < 0) return offset;
  const off_t at = ::lseek(h, offset, SEEK_DATA);
  const int err = errno;
  int64_t found = offset;
  if (at >= offset) {
    found = at;
  } else if (at < 0 && err == ENXIO) {
    // Nothing but a hole from offset on (or offset past the end).
    found = std::max<int64_t>(offset, filelength(h));
  }
  ::lseek(h, was, SEEK_SET);
  return found;
}

int truncate(int h, int64_t length) { return ::ftruncate(h, length); }

const volatile uint8_t* map_view(int h, uint32_t length) {
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, h, 0);
  if (p == MAP_FAILED) return nullptr;
  return static_cast<const volatile uint8_t*>(p);
}

void unmap_view(const volatile uint8_t* view, uint32_t length) {
  if (view) ::munmap(const_cast<uint8_t*>(view), length);
}

void map_view_whole(const volatile uint8_t* view, uint32_t length) {
  // An older system refuses the advice (EINVAL): the pages come as looked at.
  if (view) ::madvise(const_cast<uint8_t*>(view), length, MADV_POPULATE_READ);
}

uint8_t* large_block(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Refused where large pages are off: then the usual ones.
  ::madvise(p, bytes, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

void free_large_block(uint8_t* block, size_t bytes) {
  if (block) ::munmap(block, bytes == 0 ? 1 : bytes);
}

namespace {

// The directory part of an absolute Linux path.
std::string dir_of(const std::string& p) {
  size_t slash = p.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : p.substr(0, slash);
}

// A new file gets its lock first (where the file system has locks), then
// its content; false with errno.
bool fill_new(int fd, const void* data, uint32_t n, bool lock_whole) {
  if (lock_whole) lock(fd, 0, 0, true, true);
  if (write(fd, data, n) != static_cast<int32_t>(n)) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

// The file system has no unnamed files, or no links: the next way is tried.
bool unsupported(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL || e == EPERM || e == ENOSYS; }

// A new file's name that could not be made: a failure of the write unless
// the name exists (a lock held by another) or the way is not supported
// here (the next way is tried).  errno kept.
void linkFailed() {
  const int e = errno;
  if (e != EEXIST && e != ENOENT && !unsupported(e)) note_write_failure(e);
  errno = e;
}

// A new file that could not be opened: a failure of the write only when
// the disk did not take it (no room, no free inode, a failing or a
// read-only disk), not a refusal of rights.  errno kept.
void openFailed() {
  const int e = errno;
  if (store_failed(e)) note_write_failure(e);
  errno = e;
}

// Closes the handle of a failed step, keeping errno; -1.
int drop(int fd) {
  int e = errno;
  ::close(fd);
  errno = e;
  return -1;
}

// An unnamed file in the directory of p, linked to p through /proc.  -2
// when the file system (or a missing /proc) does not allow it.
int publish_unnamed(const std::string& p, const void* data, uint32_t n, int mode, bool lock_whole) {
  int fd = -1;
  if (!inject(FileOp::Open, -1, 0)) fd = lift(::open(dir_of(p).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (fd < 0) {
    if (unsupported(errno)) return -2;
    openFailed();
    return -1;
  }
  if (!fill_new(fd, data, n, lock_whole)) return drop(fd);
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!inject(FileOp::Link, fd, 0) &&
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    noteOpened(fd, p, O_WRONLY);
    return fd;
  }
  drop(fd);
  if (unsupported(errno) || errno == ENOENT) return -2;  // ENOENT: no /proc
  linkFailed();
  return -1;
}

// A temporary file beside p, linked to p and unlinked again.  -2 when the
// file system has no links.
int publish_named(const std::string& p, const void* data, uint32_t n, int mode, bool lock_whole) {
  char host[64] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string tmp = p + "~" + host + "." + std::to_string(static_cast<long>(::getpid()));
  // A leftover of an earlier process with this number is no one's.
  ::unlink(tmp.c_str());
  int fd = -1;
  if (!inject(FileOp::Open, -1, 0)) fd = lift(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd < 0) {
    openFailed();
    return -1;
  }
  int rc = fd;
  if (!fill_new(fd, data, n, lock_whole)) {
    rc = drop(fd);
  } else if (inject(FileOp::Link, fd, 0) || ::link(tmp.c_str(), p.c_str()) != 0) {
    // Over NFS a link whose reply was lost is reported as EEXIST although
    // it was made: the file's second name tells.
    struct stat st;
    bool made = errno == EEXIST && ::fstat(fd, &st) == 0 && st.st_nlink == 2;
    if (!made) {
      rc = unsupported(errno) ? -2 : -1;
      if (rc == -1) linkFailed();
      drop(fd);
    }
  }
  int e = errno;
  ::unlink(tmp.c_str());
  noteOpened(rc, p, O_WRONLY);
  errno = e;
  return rc;
}

}  // namespace

int create_with_content(const std::string& path, const void* data, uint32_t n, int mode, bool lock_whole) {
  reserve_std_handles();
  std::string p = to_linux(path);
  int fd = publish_unnamed(p, data, n, mode, lock_whole);
  if (fd == -2) fd = publish_named(p, data, n, mode, lock_whole);
  if (fd != -2) return fd;
  // No links at all: the name comes first and the content just after it.
  fd = open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) {
    openFailed();
    return -1;
  }
  if (!fill_new(fd, data, n, lock_whole)) {
    int e = errno;
    close_settled(fd);
    ::unlink(p.c_str());
    errno = e;
    return -1;
  }
  return fd;
}

int remove(const std::string& path) { return ::unlink(to_linux(path).c_str()); }

int remove_freeing(const std::string& path) {
  const std::string p = to_linux(path);
  const int fd = lift(::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    // Nothing more to do: the space comes back when the last holder lets go.
  }
  const int rc = ::unlink(p.c_str());
  const int err = errno;
  if (fd >= 0) ::close(fd);
  errno = err;
  return rc;
}

int rename(const std::string& from, const std::string& to) {
  if (inject(FileOp::Rename, -1, 0)) return -1;
  return ::rename(to_linux(from).c_str(), to_linux(to).c_str());
}

int link(const std::string& from, const std::string& to) {
  if (inject(FileOp::Link, -1, 0)) return -1;
  return ::link(to_linux(from).c_str(), to_linux(to).c_str());
}

int keep_second_name(const std::string& from, const std::string& to) {
  if (link(from, to) == 0) return 0;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV) return -1;
  if (copy_file(from, to) != 0) return -1;
  const int h = open(to, O_RDONLY);
  int rc = h < 0 || datasync(h) != 0 ? -1 : 0;
  const int err = errno;
  if (rc != 0) note_write_failure(err);
  if (h >= 0) close_settled(h);
  errno = err;
  return rc;
}

int sync_directory(const std::string& path) {
  std::string dir = to_linux(path);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = inject(FileOp::Sync, fd, 0) ? -1 : ::fsync(fd);
  const int err = errno;
  ::close(fd);
  errno = err;
  return rc;
}

int mkdir(const std::string& path) { return ::mkdir(to_linux(path).c_str(), 0777); }

int rmdir(const std::string& path) { return ::rmdir(to_linux(path).c_str()); }

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(to_linux(path).c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(to_linux(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(to_linux(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t modified(const std::string& path) {
  struct stat st;
  if (::stat(to_linux(path).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(to_linux(a).c_str(), &sa) == 0 && ::stat(to_linux(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool is_open_file(int handle, const std::string& path) {
  struct stat sh, sp;
  return ::fstat(handle, &sh) == 0 && ::stat(to_linux(path).c_str(), &sp) == 0 && sh.st_dev == sp.st_dev &&
         sh.st_ino == sp.st_ino;
}

std::string file_identity(int handle) {
  struct stat sh;
  if (::fstat(handle, &sh) != 0) return "";
  return std::to_string(static_cast<unsigned long long>(sh.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(sh.st_ino));
}

int copy_file(const std::string& from, const std::string& to) {
  int in = open(from, O_RDONLY);
  if (in < 0) return -1;
  // From here on the copy not made whole is a failed write.
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    int e = errno;
    close_settled(in);
    note_write_failure(e);
    errno = e;
    return -1;
  }
  char buf[65536];
  int rc = 0;
  int e = 0;
  for (;;) {
    int32_t n = read(in, buf, sizeof buf);
    if (n < 0) {
      e = errno;
      note_write_failure(e);
      rc = -1;
      break;
    }
    if (n == 0) break;
    if (write(out, buf, static_cast<uint32_t>(n)) != n) {
      e = errno;
      rc = -1;
      break;
    }
  }
  close_settled(in);
  if (close(out) != 0 && rc == 0) {
    e = errno;
    rc = -1;
  }
  errno = e;
  return rc;
}

namespace {

// The description of a byte range lock of the given type (F_RDLCK, F_WRLCK,
// F_UNLCK) from offset for length bytes.
struct flock rangeLock(short type, int64_t offset, int64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  return fl;
}

}  // namespace

int lock(int h, int64_t offset, int64_t length, bool exclusive, bool wait) {
  struct flock fl = rangeLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  int r;
  do {
    r = ::fcntl(h, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (r < 0 && wait && errno == EINTR);
  return r < 0 ? -1 : 0;
}

int lock_conflicts(int h, int64_t offset, int64_t length, bool exclusive) {
  struct flock fl = rangeLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  if (::fcntl(h, F_OFD_GETLK, &fl) < 0) return -1;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

int unlock(int h, int64_t offset, int64_t length) {
  struct flock fl = rangeLock(F_UNLCK, offset, length);
  return ::fcntl(h, F_OFD_SETLK, &fl) < 0 ? -1 : 0;
}


}  // namespace plat
