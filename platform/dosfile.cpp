#include "platform/dosfile.h"

#include "platform/dospath.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <linux/aio_abi.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <ctime>
#include <cstdio>
#include <cstring>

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

void reserve_std_handles() {
  static bool done = false;
  if (done) return;
  done = true;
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

namespace {
FaultInjector g_injector = nullptr;

// Asks the injector; true (errno set) when the call is to fail.
bool inject(FileOp op, int h, uint32_t n, uint32_t* short_write = nullptr) {
  if (!g_injector) return false;
  uint32_t dummy = UINT32_MAX;
  int e = g_injector(op, h, n, short_write ? short_write : &dummy);
  if (e == 0) return false;
  errno = e;
  return true;
}

// Never hand out 0..2, even if something closed them after start.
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
}  // namespace

void set_fault_injector(FaultInjector injector) { g_injector = injector; }

bool faults_injected() { return g_injector != nullptr; }

namespace {
// The errno of the run's first failed write (0 while none), and how many
// failures the run noted.
int g_writeFailure = 0;
int g_writeFailures = 0;
int g_latestFailure = 0;
// The innermost write trial, nullptr while none.
WriteTrial* g_trial = nullptr;
}  // namespace

struct TrialAccess {
  static void take(WriteTrial& t, int err) {
    if (t.first_ == 0) t.first_ = err;
  }
};

namespace {
// A failure for the run: the first stays.
void latch(int err) {
  if (err == 0) err = EIO;
  if (g_writeFailure == 0) g_writeFailure = err;
  g_latestFailure = err;
  ++g_writeFailures;
}
}  // namespace

void note_write_failure(int err) {
  if (err == 0) err = EIO;
  if (g_trial != nullptr) TrialAccess::take(*g_trial, err);
  else latch(err);
}

int write_failure() { return g_writeFailure; }

int write_failures() { return g_writeFailures; }

int latest_write_failure() { return g_latestFailure; }

void forget_write_failures() {
  g_writeFailure = 0;
  g_writeFailures = 0;
  g_latestFailure = 0;
}

WriteTrial::WriteTrial() : outer_(g_trial) { g_trial = this; }

WriteTrial::~WriteTrial() { g_trial = outer_; }

void WriteTrial::fail() { latch(first_ != 0 ? first_ : errno); }

bool disk_full(int err) { return err == ENOSPC || err == EDQUOT; }

bool store_failed(int err) {
  return disk_full(err) || err == EFBIG || err == EIO || err == EROFS || (err == ENOENT && working_folder_gone());
}

namespace {

// A read of an outside input may be long (a huge file, a slow disk): a
// stop asked meanwhile is taken before each block, as at a key read,
// nothing being written then.  The stop layer sets the way it is taken
// (set_read_stop); nullptr while none.
void (*g_readStop)() = nullptr;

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
  return lift(fd);
}

int openLoop(const std::string& path, int flags, int mode, bool plain = false) {
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  return openResolved(to_linux(path), flags, mode, plain);
}

// The open of open_plain once the name is resolved (p), and the file's
// identity.
int openPlainResolved(const std::string& p, int flags, FileId* id) {
  const int h = openResolved(p, flags | O_NOCTTY, 0664, true);
  if (h < 0) return -1;
  struct stat st;
  if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(h);
    errno = folder ? EISDIR : ENXIO;
    return -1;
  }
  if (id) *id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return h;
}

// read(2), tried again when a signal interrupts it; with stoppable, a stop
// asked is taken first.
int32_t readLoop(int h, void* buf, uint32_t n, bool stoppable) {
  if (inject(FileOp::Read, h, n)) return -1;
  ssize_t r;
  do {
    if (stoppable && g_readStop) g_readStop();
    r = ::read(h, buf, n);
  } while (r < 0 && errno == EINTR);
  return static_cast<int32_t>(r);
}

}  // namespace

int open(const std::string& path, int flags, int mode) { return openLoop(path, flags, mode); }

int open_plain(const std::string& path, int flags) {
  // Opened without waiting, and looked at through the handle, so that what
  // is checked is what is read.
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  return openPlainResolved(to_linux(path), flags, nullptr);
}

namespace {

// The handles kept for a reopen (keep_handle), the oldest first.
struct Kept {
  int handle;
  FileId id;
  bool writable;
  std::string path;  // the name it was opened by
};
constexpr size_t kKeptHandles = 2;
std::vector<Kept> g_kept;
// The process that kept them.
pid_t g_keptBy = 0;
// By handle, the process that opened it through reopen_plain and the name
// it was opened by: only such a handle is kept.  One a child made by fork
// has from its parent shares with the parent what the open holds (its
// lock among it): the child closes it as it always did.  A handle closed
// here is forgotten (its number may come back for another file).
struct Opened {
  pid_t by = 0;
  std::string path;
};
std::vector<Opened> g_openedBy;

void forgetOpened(int h) {
  if (h >= 0 && static_cast<size_t>(h) < g_openedBy.size()) g_openedBy[static_cast<size_t>(h)] = Opened{};
}

pid_t selfPid();

// Closes a kept handle: a close the system refuses is a failed close of
// the run, as the close it stood for would have been.
void closeKept(const Kept& k) { (void)close(k.handle); }

// The kept handles of this process.  A child made by fork has copies of
// its parent's, sharing with the parent what each open holds (its lock
// among it): it closes its copies and takes none of them again.
std::vector<Kept>& keptHere() {
  const pid_t self = selfPid();
  if (g_keptBy != self) {
    for (const Kept& k : g_kept) close_settled(k.handle);
    g_kept.clear();
    g_keptBy = self;
  }
  return g_kept;
}

}  // namespace

int reopen_plain(const std::string& path, int flags, FileId* id, bool* writable, bool* taken) {
  *taken = false;
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  const std::string p = to_linux(path);
  const bool write = (flags & O_ACCMODE) != O_RDONLY;
  std::vector<Kept>& kept = keptHere();
  if (!kept.empty()) {
    FileId now;
    struct stat st;
    bool known = found_as_written(p, &now);
    if (!known && ::stat(p.c_str(), &st) == 0) {
      now = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      known = true;
    }
    for (size_t i = 0; i < kept.size(); ++i) {
      if (!known || !(kept[i].id == now)) {
        // Another file at the name now: the one kept is let go.
        if (kept[i].path == p) {
          closeKept(kept[i]);
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i--));
        }
        continue;
      }
      const Kept k = kept[i];
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      if (write && !k.writable) {
        // The same file, kept from a read: opened anew for writing.
        closeKept(k);
        break;
      }
      *id = k.id;
      *writable = k.writable;
      *taken = true;
      return k.handle;
    }
  }
  const int h = openPlainResolved(p, flags, id);
  *writable = write;
  if (h >= 0) {
    if (g_openedBy.size() <= static_cast<size_t>(h)) g_openedBy.resize(static_cast<size_t>(h) + 1);
    g_openedBy[static_cast<size_t>(h)] = Opened{selfPid(), p};
  }
  return h;
}

int keep_handle(int h, const FileId& id, bool writable) {
  std::vector<Kept>& kept = keptHere();
  if (h < 0 || id == FileId{} || static_cast<size_t>(h) >= g_openedBy.size() ||
      g_openedBy[static_cast<size_t>(h)].by != selfPid())
    return close(h);
  if (kept.size() >= kKeptHandles) {
    closeKept(kept.front());
    kept.erase(kept.begin());
  }
  kept.push_back(Kept{h, id, writable, g_openedBy[static_cast<size_t>(h)].path});
  return 0;
}

void close_kept() {
  for (const Kept& k : keptHere()) closeKept(k);
  g_kept.clear();
}

bool kept_handle(int h) {
  for (const Kept& k : keptHere())
    if (k.handle == h) return true;
  return false;
}

bool not_plain(int err) { return err == ENXIO || err == EISDIR; }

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
  if (fd >= 0 && !p.empty() && p[0] == '/') *made = p;
  return fd;
}

int remove_made(const std::string& path, const std::string& made) {
  if (made.empty()) return remove(path);
  return ::unlink(made.c_str());
}

int open_input(const std::string& path, int64_t max) {
  const int h = open_plain(path, O_RDONLY);
  if (h < 0) return -1;
  struct stat st;
  if (::fstat(h, &st) != 0 || st.st_size > max) {
    ::close(h);
    errno = EFBIG;
    return -1;
  }
  return h;
}

int32_t read_input(int h, void* buf, uint32_t n) { return readLoop(h, buf, n, true); }

int32_t pread_input(int h, void* buf, uint32_t n, int64_t offset) {
  if (g_readStop) g_readStop();
  return pread(h, buf, n, offset);
}

void set_read_stop(void (*take)()) { g_readStop = take; }

namespace {

// What is known of the file system of a device, looked up once per device
// (its type through a handle on it, its mount options in the system's table
// of mounts).
struct DeviceFacts {
  dev_t dev = 0;
  // A file system in memory (tmpfs, ramfs): its files live in the page
  // cache alone, which a killed program leaves whole, and nothing survives
  // the machine's stop: a data sync there has nothing to do.
  bool memory = false;
  // An ext2/3/4 mounted without data journalling or direct access
  // (learnMount).
  bool plain = false;
  // Whether the last close of a removed file may wait for the device there:
  // a mount that tells the disk of every freed block (discard), or one whose
  // options could not be read.
  bool discards = true;
};

std::mutex g_factsLock;
std::vector<DeviceFacts> g_devices;

// The device of each handle this layer has looked at (a file's length, a
// sync), by handle number, until the handle is closed here: a handle number
// given again later is another file's.  -1: not known.
std::vector<int64_t> g_handleDevice;

int64_t knownDevice(int h) {
  std::lock_guard<std::mutex> hold(g_factsLock);
  return h >= 0 && static_cast<size_t>(h) < g_handleDevice.size() ? g_handleDevice[static_cast<size_t>(h)] : -1;
}

void noteDevice(int h, int64_t dev) {
  if (h < 0) return;
  std::lock_guard<std::mutex> hold(g_factsLock);
  if (static_cast<size_t>(h) >= g_handleDevice.size()) {
    if (dev < 0) return;
    g_handleDevice.resize(static_cast<size_t>(h) + 1, -1);
  }
  g_handleDevice[static_cast<size_t>(h)] = dev;
}

// The handle is closed (or handed over to be): its number says nothing more.
void forgetHandle(int h) { noteDevice(h, -1); }

void learnMount(DeviceFacts& f);

// The facts of the file system under handle h, its device looked at once
// for the handle and the device's facts once for the process; false when
// the system cannot tell.
bool factsOf(int h, DeviceFacts* out) {
  int64_t dev = knownDevice(h);
  if (dev < 0) {
    struct stat st;
    if (::fstat(h, &st) != 0) return false;
    dev = static_cast<int64_t>(st.st_dev);
    noteDevice(h, dev);
  }
  {
    std::lock_guard<std::mutex> hold(g_factsLock);
    for (const DeviceFacts& f : g_devices)
      if (f.dev == static_cast<dev_t>(dev)) {
        *out = f;
        return true;
      }
  }
  struct statfs fs;
  if (::fstatfs(h, &fs) != 0) return false;
  DeviceFacts f;
  f.dev = static_cast<dev_t>(dev);
  f.memory = fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
  if (f.memory) {
    f.discards = false;
  } else {
    learnMount(f);
    f.plain = f.plain && fs.f_type == EXT4_SUPER_MAGIC;
  }
  std::lock_guard<std::mutex> hold(g_factsLock);
  g_devices.push_back(f);
  *out = f;
  return true;
}

// Whether handle h lies on a file system in memory (where a data sync has
// nothing to do).  An unknown one is taken for a disk.
bool inMemory(int h) {
  DeviceFacts f;
  return factsOf(h, &f) && f.memory;
}

}  // namespace

void lies_with(int h, int file) {
  const int64_t dev = knownDevice(file);
  if (dev >= 0) noteDevice(h, dev);
}

int close(int h) {
  forgetOpened(h);
  forgetHandle(h);
  if (::close(h) == 0) return 0;
  const int err = errno;
  note_write_failure(err);
  errno = err;
  return -1;
}

void close_settled(int h) {
  forgetOpened(h);
  forgetHandle(h);
  ::close(h);
}

namespace {

// This process's id, kept: a child made by fork learns its own at once
// (the handler the first look registers), and every look after is no call
// into the system.
bool g_pidKept = false;
pid_t g_pid = 0;

void forkedChild() { g_pid = ::getpid(); }

pid_t selfPid() {
  if (!g_pidKept) {
    if (::pthread_atfork(nullptr, nullptr, forkedChild) != 0) return ::getpid();
    g_pid = ::getpid();
    g_pidKept = true;
  }
  return g_pid;
}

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

Closer* g_closer = nullptr;
pid_t g_closerOwner = 0;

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
  if (g_closer == nullptr || g_closerOwner != selfPid()) return false;
  std::unique_lock<std::mutex> hold(g_closer->lock);
  if (g_closer->pending == 0) return false;
  g_closer->settled.wait(hold, [] { return g_closer->pending == 0; });
  return true;
}

// A process about to fork waits for its closes under way: the child then
// holds no copy of a handle its parent has handed over (the space of a
// removed file would wait for the child's end), and the closer's thread is
// idle, outside every call, when the child is copied (a sanitized child
// could otherwise find a lock of the runtime copied held by that thread).
// Registered once; a child keeps it (and settles only a closer of its own).
void settleBeforeFork() { closesSettle(); }
bool g_forkHandled = false;

}  // namespace

void close_later(int h) {
  forgetOpened(h);
  forgetHandle(h);
  const pid_t self = selfPid();
  if (!g_forkHandled) {
    g_forkHandled = ::pthread_atfork(settleBeforeFork, nullptr, nullptr) == 0;
  }
  if (g_closerOwner != self) {
    // Never destroyed: its thread runs until the process ends.
    auto* c = new Closer;
    c->inherited = g_closer;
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
    g_closer = c;
    g_closerOwner = self;
  }
  {
    std::lock_guard<std::mutex> hold(g_closer->lock);
    g_closer->handles.push_back(h);
    ++g_closer->pending;
  }
  g_closer->wake.notify_one();
}

void close_removed(int h) {
  // Where the device is not told of freed blocks the last close frees them
  // without waiting for it: made here, with no thread to wake.
  DeviceFacts f;
  if (factsOf(h, &f) && !f.discards) {
    close_settled(h);
    return;
  }
  close_later(h);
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

void read_soon(int h, int64_t offset, int64_t length) { ::posix_fadvise(h, offset, length, POSIX_FADV_WILLNEED); }

void start_writeback(int h, int64_t offset, int64_t length) {
  ::sync_file_range(h, offset, length, SYNC_FILE_RANGE_WRITE);
}

void drop_cached(int h, int64_t offset, int64_t length) { ::posix_fadvise(h, offset, length, POSIX_FADV_DONTNEED); }

int discard_range(int h, int64_t offset, int64_t length) {
  return ::fallocate(h, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
}

namespace {
// The syncs made and the ones another sync's flush covered (sync_counts).
SyncCounts g_syncCounts;
}  // namespace

int datasync(int h) {
  if (!inject(FileOp::Sync, h, 0) && (inMemory(h) || ::fdatasync(h) == 0)) {
    ++g_syncCounts.synced;
    return 0;
  }
  const int err = errno;
  note_write_failure(err);
  errno = err;
  return -1;
}

namespace {

// The asynchronous I/O context of datasync_together, made at its first use
// in this process (a child made by fork has none of its parent's).
aio_context_t g_aio = 0;
pid_t g_aioOwner = 0;

bool aioReady() {
  const pid_t self = selfPid();
  if (g_aio != 0 && g_aioOwner == self) return true;
  g_aio = 0;
  if (::syscall(SYS_io_setup, 2 * 16, &g_aio) != 0) {
    g_aio = 0;
    return false;
  }
  g_aioOwner = self;
  return true;
}

// The data syncs of handles[0..n) issued at once as asynchronous requests
// and waited for: false when the system takes none of them (nothing was
// done), else true with each one's errno (0 done) in errs.
bool syncTogether(const int* handles, int n, int* errs) {
  constexpr int kMax = 32;
  if (n > kMax || !aioReady()) return false;
  struct iocb cb[kMax];
  struct iocb* list[kMax];
  for (int i = 0; i < n; ++i) {
    std::memset(&cb[i], 0, sizeof cb[i]);
    cb[i].aio_fildes = static_cast<uint32_t>(handles[i]);
    cb[i].aio_lio_opcode = IOCB_CMD_FDSYNC;
    cb[i].aio_data = static_cast<uint64_t>(i);
    list[i] = &cb[i];
    errs[i] = 0;
  }
  long submitted = ::syscall(SYS_io_submit, g_aio, n, list);
  if (submitted <= 0) return false;
  // Requests the system did not take are synced here.
  for (long i = submitted; i < n; ++i) errs[i] = ::fdatasync(handles[i]) == 0 ? 0 : (errno ? errno : EIO);
  struct io_event ev[kMax];
  long got = 0;
  while (got < submitted) {
    long k = ::syscall(SYS_io_getevents, g_aio, submitted - got, submitted - got, ev + got, nullptr);
    if (k < 0) {
      if (errno == EINTR) continue;
      // The answers cannot be had: every request still out counts as failed,
      // and the context goes (its end waits for them), so that no late
      // answer is taken for one of a later call.
      for (long i = 0; i < submitted; ++i) errs[i] = EIO;
      ::syscall(SYS_io_destroy, g_aio);
      g_aio = 0;
      return true;
    }
    got += k;
  }
  for (long i = 0; i < got; ++i) {
    const size_t at = static_cast<size_t>(ev[i].data);
    if (at < static_cast<size_t>(n) && ev[i].res < 0) errs[at] = static_cast<int>(-ev[i].res);
  }
  return true;
}

// Whether every processor has a task ready to run besides the caller (the
// system's count of runnable tasks, taken from /proc/loadavg, above the
// number of processors).  The file stays open, read afresh at each call
// (a child made by fork reads it through its copy of the handle); any
// failure reads as "not busy".
bool processorsBusy() {
  static const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  static const int loadavg = lift(::open("/proc/loadavg", O_RDONLY | O_CLOEXEC));
  if (loadavg < 0 || cpus <= 0) return false;
  // The count moves slower than saves follow one another: one look serves
  // for a tenth of a second.
  static int64_t lookedAt = 0;
  static bool busy = false;
  const int64_t now = coarse_clock_ns();
  if (lookedAt != 0 && now - lookedAt < 100000000) return busy;
  lookedAt = now;
  busy = false;
  // "0.52 0.58 0.59 3/1234 5678": runnable tasks before the slash.
  char text[128];
  const ssize_t n = ::pread(loadavg, text, sizeof text - 1, 0);
  if (n <= 0) return false;
  text[n] = 0;
  long running = 0;
  busy = std::sscanf(text, "%*s %*s %*s %ld", &running) == 1 && running > cpus;
  return busy;
}

}  // namespace

namespace {

// What the system's table of mounts says of device f.dev: whether it is an
// ext2/3/4 mounted without data journalling or direct access (the super
// options), where a rewrite of blocks the file holds goes where they lie,
// with nothing of the file system's own records changed; and whether it is
// mounted to tell the disk of every freed block (discard), which the last
// close of a removed file then waits for.  A device the table does not
// show is taken to discard.
void learnMount(DeviceFacts& f) {
  f.plain = false;
  f.discards = true;
  if (std::FILE* file = std::fopen("/proc/self/mountinfo", "re")) {
    char line[4096];
    const std::string id = std::to_string(major(f.dev)) + ":" + std::to_string(minor(f.dev));
    while (std::fgets(line, sizeof line, file)) {
      // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
      char* fields[64];
      int n = 0;
      for (char* save = nullptr, *t = strtok_r(line, " \n", &save); t && n < 64; t = strtok_r(nullptr, " \n", &save))
        fields[n++] = t;
      if (n < 3 || id != fields[2]) continue;
      int dash = 3;
      while (dash < n && std::strcmp(fields[dash], "-") != 0) ++dash;
      if (dash + 3 >= n) break;
      const std::string type = fields[dash + 1];
      const std::string opts = "," + std::string(fields[dash + 3]) + ",";
      f.plain = (type == "ext4" || type == "ext3" || type == "ext2") && opts.find(",data=journal,") == std::string::npos &&
                opts.find(",dax") == std::string::npos;
      f.discards = opts.find(",discard,") != std::string::npos || opts.find(",discard=") != std::string::npos;
      break;
    }
    std::fclose(file);
  }
}

// Whether the bytes [offset, offset + length) of h lie in blocks the file
// system holds for the file as written data: no hole, nothing reserved
// and not yet placed, no extent written in advance (unwritten), shared or
// kept in any other form.
bool placedAsWritten(int h, int64_t offset, int64_t length) {
  constexpr uint32_t kAsked = 4;
  alignas(struct fiemap) uint8_t room[sizeof(struct fiemap) + kAsked * sizeof(struct fiemap_extent)];
  auto* map = reinterpret_cast<struct fiemap*>(room);
  const int64_t end = offset + length;
  int64_t at = offset;
  while (at < end) {
    std::memset(room, 0, sizeof room);
    map->fm_start = static_cast<uint64_t>(at);
    map->fm_length = static_cast<uint64_t>(end - at);
    map->fm_extent_count = kAsked;
    if (::ioctl(h, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) return false;
    for (uint32_t i = 0; i < map->fm_mapped_extents && i < kAsked; ++i) {
      const struct fiemap_extent& x = map->fm_extents[i];
      if (static_cast<int64_t>(x.fe_logical) > at) return false;
      if ((x.fe_flags & ~static_cast<uint32_t>(FIEMAP_EXTENT_LAST | FIEMAP_EXTENT_MERGED)) != 0) return false;
      at = static_cast<int64_t>(x.fe_logical + x.fe_length);
      if (at >= end) return true;
      if (x.fe_flags & FIEMAP_EXTENT_LAST) return false;
    }
  }
  return true;
}

// Whether the rewrites of part p lie where the file held them, so that
// writing them out needs no change of the file system's records: then
// they are on the disk once written and a flush of the disk follows.
// Its device in *dev.
// rewrites_stay_in_place, giving the file's device and length.
bool stayInPlace(int h, struct stat* st) {
  DeviceFacts f;
  if (!factsOf(h, &f) || !f.plain) return false;
  if (::fstat(h, st) != 0 || !S_ISREG(st->st_mode)) return false;
  // A file whose data goes through the file system's journal, or is kept
  // in its inode, is not written where it lies.
  int flags = 0;
  return ::ioctl(h, FS_IOC_GETFLAGS, &flags) == 0 &&
         (flags & (FS_JOURNAL_DATA_FL | FS_INLINE_DATA_FL | FS_DAX_FL | FS_COMPR_FL)) == 0;
}

bool rewrittenInPlace(const SyncPart& p, dev_t* dev) {
  if (p.rewrites < 0 || (p.rewrites > 0 && p.rewritten == nullptr)) return false;
  struct stat st;
  if (!stayInPlace(p.handle, &st)) return false;
  for (int r = 0; r < p.rewrites; ++r) {
    const int64_t at = p.rewritten[2 * r];
    const int64_t n = p.rewritten[2 * r + 1];
    if (at < 0 || n < 0 || at + n > st.st_size) return false;
    if (n > 0 && !placedAsWritten(p.handle, at, n)) return false;
  }
  *dev = st.st_dev;
  return true;
}

}  // namespace

bool rewrites_stay_in_place(int h) {
  struct stat st;
  return stayInPlace(h, &st);
}

int datasync_together(const int* handles, int count) {
  std::vector<SyncPart> parts(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) parts[static_cast<size_t>(i)].handle = handles[i];
  return datasync_together(parts.data(), count);
}

int datasync_together(const SyncPart* given, int count) {
  // The fault injector is asked in the order given, and the syncs it lets
  // through up to the first refusal are then made.
  int asked = 0;
  int refused = 0;
  for (; asked < count; ++asked)
    if (inject(FileOp::Sync, given[asked].handle, 0)) {
      refused = errno;
      break;
    }
  // A handle on a file system in memory has nothing to sync: it counts as
  // synced, and the others go on without it.
  std::vector<SyncPart> onDisk;
  onDisk.reserve(static_cast<size_t>(asked));
  for (int i = 0; i < asked; ++i) {
    if (inMemory(given[i].handle)) ++g_syncCounts.synced;
    else onDisk.push_back(given[i]);
  }
  const SyncPart* parts = onDisk.data();
  const int allowed = static_cast<int>(onDisk.size());
  std::vector<int> handles(static_cast<size_t>(allowed));
  for (int i = 0; i < allowed; ++i) handles[static_cast<size_t>(i)] = parts[i].handle;
  std::vector<int> errs(static_cast<size_t>(allowed), 0);
  // A handle whose writes only rewrote blocks the file held, where they
  // lie, needs no sync of its own: its writes are made and waited for, and
  // the flush of the disk that another handle's sync on the same disk
  // makes after them puts them on the disk with its own.  At least one
  // handle of each disk is synced.
  std::vector<char> covered(static_cast<size_t>(allowed), 0);
  std::vector<dev_t> devs(static_cast<size_t>(allowed), 0);
  bool anyCovered = false;
  if (allowed > 1) {
    for (int i = 0; i < allowed; ++i) {
      dev_t d = 0;
      if (rewrittenInPlace(parts[i], &d)) {
        covered[static_cast<size_t>(i)] = 1;
        devs[static_cast<size_t>(i)] = d;
        anyCovered = true;
      }
    }
  }
  if (anyCovered) {
    std::vector<char> known(static_cast<size_t>(allowed), 0);
    for (int i = 0; i < allowed; ++i) {
      DeviceFacts f;
      if (covered[static_cast<size_t>(i)]) {
        known[static_cast<size_t>(i)] = 1;
      } else if (factsOf(handles[static_cast<size_t>(i)], &f)) {
        devs[static_cast<size_t>(i)] = f.dev;
        known[static_cast<size_t>(i)] = 1;
      }
    }
    // A disk with no handle synced gets its last covered one synced.
    for (int i = allowed - 1; i >= 0; --i) {
      if (!covered[static_cast<size_t>(i)]) continue;
      bool flushed = false;
      for (int j = 0; j < allowed && !flushed; ++j)
        flushed = !covered[static_cast<size_t>(j)] && known[static_cast<size_t>(j)] &&
                  devs[static_cast<size_t>(j)] == devs[static_cast<size_t>(i)];
      if (!flushed) covered[static_cast<size_t>(i)] = 0;
    }
  }
  // The writes of all of them are started first, so that they travel to
  // the disk together.
  if (allowed > 1)
    for (int h : handles) ::sync_file_range(h, 0, 0, SYNC_FILE_RANGE_WRITE);
  std::vector<int> synced;
  std::vector<size_t> at;
  for (int i = 0; i < allowed; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!covered[k]) {
      synced.push_back(handles[k]);
      at.push_back(k);
      continue;
    }
    // Written and waited for before any sync of the call flushes the disk.
    if (::sync_file_range(handles[k], 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
      errs[k] = errno ? errno : EIO;
    ++g_syncCounts.covered;
  }
  // The syncs issued at once, as asynchronous requests that the system
  // carries out side by side: the disk gets their writes and flushes
  // together rather than one after another.  Those requests are carried
  // out by the system's workers on the caller's processor, and when every
  // processor is taken each of them waits its turn there; then, and where
  // the system takes no such request, the syncs are made one after the
  // other here.  The call returns when every one has ended.
  const int n = static_cast<int>(synced.size());
  std::vector<int> syncErrs(synced.size(), 0);
  g_syncCounts.synced += n;
  if (n > 1 && !processorsBusy() && syncTogether(synced.data(), n, syncErrs.data())) {
    // done
  } else {
    for (int i = 0; i < n; ++i) {
      if (::fdatasync(synced[static_cast<size_t>(i)]) == 0) continue;
      syncErrs[static_cast<size_t>(i)] = errno ? errno : EIO;
      break;
    }
  }
  for (size_t i = 0; i < synced.size(); ++i) errs[at[i]] = syncErrs[i];
  int err = 0;
  for (int e : errs)
    if (e != 0) {
      err = e;
      break;
    }
  if (err == 0) err = refused;
  if (err == 0) return 0;
  note_write_failure(err);
  errno = err;
  return -1;
}

SyncCounts sync_counts() { return g_syncCounts; }

int64_t coarse_clock_ns() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const volatile uint8_t* map_view(int h, uint32_t length) {
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, h, 0);
  if (p == MAP_FAILED) return nullptr;
  return static_cast<const volatile uint8_t*>(p);
}

void unmap_view(const volatile uint8_t* view, uint32_t length) {
  if (view) ::munmap(const_cast<uint8_t*>(view), length);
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
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return fd;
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
    ::close(fd);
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
    ::close(in);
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
  ::close(in);
  if (close(out) != 0 && rc == 0) {
    e = errno;
    rc = -1;
  }
  errno = e;
  return rc;
}

namespace {

// Reads an open handle from where it stands to its end or until max bytes
// are in data; with stoppable, a stop asked is taken before each block.
// The handle is closed.  false (errno set) when a read fails.
bool readAll(int h, size_t max, std::string& data, bool stoppable) {
  char buf[65536];
  while (data.size() < max) {
    const size_t want = max - data.size() < sizeof buf ? max - data.size() : sizeof buf;
    const int32_t n = readLoop(h, buf, static_cast<uint32_t>(want), stoppable);
    if (n < 0) {
      const int err = errno;
      close_settled(h);
      errno = err;
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close_settled(h);
  return true;
}

}  // namespace

bool read_file_upto(const std::string& path, size_t max, std::string& data) {
  data.clear();
  const int h = open_plain(path, O_RDONLY);
  if (h < 0) return false;
  return readAll(h, max, data, true);
}

bool read_file(const std::string& path, std::string& data) {
  data.clear();
  const int h = openLoop(path, O_RDONLY, 0);
  if (h < 0) return false;
  return readAll(h, SIZE_MAX, data, false);
}

namespace {

// Text-mode stream: CR LF on disk, "\n" in the program.
struct TextCookie {
  int fd;
  bool pending_cr = false;  // a CR read at the end of the last chunk
  bool input = false;       // an outside input: read by read_input
  TextCookie* prev = nullptr;  // the list of open streams (g_openStreams)
  TextCookie* next = nullptr;
};

// Every stream of ours that is open, its state listed here from
// newCookie until the stream's close.  The C library is handed only the
// state's address; under the sanitizer build its fopencookie keeps that
// address in the sanitizer's own memory, which the leak check does not
// look through, and a stream still open when the program ends (a key
// script not played to its end, an input read when a stop ends the run)
// would be reported as lost memory.  A plain head pointer: nothing to
// destroy at exit, so the list stands while the leak check runs.
TextCookie* g_openStreams = nullptr;
std::mutex g_openStreamsLock;

TextCookie* newCookie(int fd, bool input) {
  auto* t = new TextCookie{fd, false, input};
  std::lock_guard<std::mutex> hold(g_openStreamsLock);
  t->next = g_openStreams;
  if (g_openStreams) g_openStreams->prev = t;
  g_openStreams = t;
  return t;
}

void dropCookie(TextCookie* t) {
  {
    std::lock_guard<std::mutex> hold(g_openStreamsLock);
    if (t->prev) t->prev->next = t->next;
    else g_openStreams = t->next;
    if (t->next) t->next->prev = t->prev;
  }
  delete t;
}

ssize_t text_read(void* c, char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  size_t out = 0;
  while (out == 0) {
    char raw[4096];
    size_t want = size < sizeof raw ? size : sizeof raw;
    ssize_t n = t->input ? read_input(t->fd, raw, static_cast<uint32_t>(want)) : ::read(t->fd, raw, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      if (t->pending_cr) {
        t->pending_cr = false;
        buf[out++] = '\r';
      }
      return static_cast<ssize_t>(out);
    }
    for (ssize_t i = 0; i < n; ++i) {
      char ch = raw[i];
      if (t->pending_cr) {
        t->pending_cr = false;
        if (ch != '\n') buf[out++] = '\r';
      }
      if (ch == '\r') {
        t->pending_cr = true;
        continue;
      }
      buf[out++] = ch;
    }
  }
  return static_cast<ssize_t>(out);
}

ssize_t text_write(void* c, const char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  if (write_text(t->fd, buf, static_cast<uint32_t>(size)) < 0) return -1;
  return static_cast<ssize_t>(size);
}

int text_seek(void* c, off64_t* pos, int whence) {
  auto* t = static_cast<TextCookie*>(c);
  t->pending_cr = false;
  off64_t r = ::lseek(t->fd, *pos, whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

int text_close(void* c) {
  auto* t = static_cast<TextCookie*>(c);
  int r = 0;
  if (t->input) close_settled(t->fd);
  else r = close(t->fd);
  dropCookie(t);
  return r;
}

// A binary stream of an outside input: its buffer refilled by read_input.
ssize_t input_read(void* c, char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  return read_input(t->fd, buf, size > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(size));
}

}  // namespace

std::FILE* fopen_input(const std::string& path, int64_t max, bool text) {
  const int h = open_input(path, max);
  if (h < 0) return nullptr;
  TextCookie* cookie = newCookie(h, true);
  cookie_io_functions_t io{};
  io.read = text ? text_read : input_read;
  io.seek = text_seek;
  io.close = text_close;
  std::FILE* f = ::fopencookie(cookie, "r", io);
  if (f == nullptr) {
    const int err = errno;
    ::close(h);
    dropCookie(cookie);
    errno = err;
  }
  return f;
}

std::FILE* fopen_plain(const std::string& path) { return fopen_input(path, INT64_MAX, false); }

bool read_line(std::FILE* f, size_t max, std::string& line, bool* longer) {
  line.clear();
  bool cut = false, any = false;
  for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
    any = true;
    if (c == '\n') break;
    if (line.size() < max) line.push_back(static_cast<char>(c));
    else cut = true;
  }
  if (longer) *longer = cut;
  return any && !std::ferror(f);
}

std::FILE* fopen(const std::string& path, const char* mode) {
  reserve_std_handles();
  std::string m(mode);
  bool binary = m.find('b') != std::string::npos;
  bool plus = m.find('+') != std::string::npos;
  int flags = 0;
  switch (m.empty() ? 'r' : m[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  std::string cmode = m.substr(0, 1) + (plus ? "+" : "");
  if (binary) {
    std::FILE* f = ::fdopen(fd, cmode.c_str());
    if (!f) ::close(fd);
    return f;
  }
  TextCookie* cookie = newCookie(fd, false);
  cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
  std::FILE* f = ::fopencookie(cookie, cmode.c_str(), io);
  if (!f) {
    ::close(fd);
    dropCookie(cookie);
  }
  return f;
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
