// The syncs and the device facts (see platform/filesync.h): datasync and
// datasync_together (their requests issued together, the handles whose
// rewrites another's flush covers), the hints about cached pages, and the
// facts of the file system under a handle, looked up once per handle and
// once per device.  The one state is Syncs.
#include "platform/filesync.h"

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fileparts.h"
#include "platform/number.h"

namespace plat {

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

// The part's state.
struct Syncs {
  std::mutex factsLock;
  std::vector<DeviceFacts> devices;
  // The syncs made and the ones another sync's flush covered (sync_counts).
  SyncCounts syncCounts;
  // The asynchronous I/O context of datasync_together, made at its first
  // use in this process (a child made by fork has none of its parent's).
  aio_context_t aio = 0;
  pid_t aioOwner = 0;
  // When processorsBusy last looked at the count of runnable tasks, and
  // what it found.
  int64_t lookedAt = 0;
  bool busy = false;
};
Syncs g_syncs;

void learnMount(DeviceFacts& f);

// The facts of the file system under handle h, its device looked at once
// for the handle (kept in its record, platform/openfile.h) and the
// device's facts once for the process; false when the system cannot tell.
bool factsOf(int h, DeviceFacts* out) {
  int64_t dev = knownDevice(h);
  if (dev < 0) {
    struct stat st;
    if (::fstat(h, &st) != 0) return false;
    dev = static_cast<int64_t>(st.st_dev);
    noteDevice(h, dev);
  }
  {
    std::lock_guard<std::mutex> hold(g_syncs.factsLock);
    for (const DeviceFacts& f : g_syncs.devices)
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
  std::lock_guard<std::mutex> hold(g_syncs.factsLock);
  g_syncs.devices.push_back(f);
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

void read_soon(int h, int64_t offset, int64_t length) { ::posix_fadvise(h, offset, length, POSIX_FADV_WILLNEED); }

void start_writeback(int h, int64_t offset, int64_t length) {
  ::sync_file_range(h, offset, length, SYNC_FILE_RANGE_WRITE);
}

void drop_cached(int h, int64_t offset, int64_t length) { ::posix_fadvise(h, offset, length, POSIX_FADV_DONTNEED); }

int discard_range(int h, int64_t offset, int64_t length) {
  return ::fallocate(h, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
}

int datasync(int h) {
  if (!inject(FileOp::Sync, h, 0) && (inMemory(h) || ::fdatasync(h) == 0)) {
    ++g_syncs.syncCounts.synced;
    return 0;
  }
  const int err = errno;
  note_write_failure(err);
  errno = err;
  return -1;
}

namespace {

bool aioReady() {
  const pid_t self = selfPid();
  if (g_syncs.aio != 0 && g_syncs.aioOwner == self) return true;
  g_syncs.aio = 0;
  if (::syscall(SYS_io_setup, 2 * 16, &g_syncs.aio) != 0) {
    g_syncs.aio = 0;
    return false;
  }
  g_syncs.aioOwner = self;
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
  long submitted = ::syscall(SYS_io_submit, g_syncs.aio, n, list);
  if (submitted <= 0) return false;
  // Requests the system did not take are synced here.
  for (long i = submitted; i < n; ++i) errs[i] = ::fdatasync(handles[i]) == 0 ? 0 : (errno ? errno : EIO);
  struct io_event ev[kMax];
  long got = 0;
  while (got < submitted) {
    long k = ::syscall(SYS_io_getevents, g_syncs.aio, submitted - got, submitted - got, ev + got, nullptr);
    if (k < 0) {
      if (errno == EINTR) continue;
      // The answers cannot be had: every request still out counts as failed,
      // and the context goes (its end waits for them), so that no late
      // answer is taken for one of a later call.
      for (long i = 0; i < submitted; ++i) errs[i] = EIO;
      ::syscall(SYS_io_destroy, g_syncs.aio);
      g_syncs.aio = 0;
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
  const int64_t now = coarse_clock_ns();
  if (g_syncs.lookedAt != 0 && now - g_syncs.lookedAt < 100000000) return g_syncs.busy;
  g_syncs.lookedAt = now;
  g_syncs.busy = false;
  // "0.52 0.58 0.59 3/1234 5678": runnable tasks before the slash.
  char text[128];
  const ssize_t n = ::pread(loadavg, text, sizeof text - 1, 0);
  if (n <= 0) return false;
  text[n] = 0;
  // The fourth word's digits, read whole (a count past what a count of
  // tasks holds is no count).
  const char* w = text;
  for (int words = 0; words < 3 && *w; ++words) {
    while (*w == ' ') ++w;
    while (*w && *w != ' ') ++w;
  }
  while (*w == ' ') ++w;
  int64_t running = 0;
  g_syncs.busy = number_digits(w, INT32_MAX, &running) == kNumberRead && running > cpus;
  return g_syncs.busy;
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
    if (inMemory(given[i].handle)) ++g_syncs.syncCounts.synced;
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
    ++g_syncs.syncCounts.covered;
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
  g_syncs.syncCounts.synced += n;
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

SyncCounts sync_counts() { return g_syncs.syncCounts; }

int64_t coarse_clock_ns() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace plat
