// The open handles of this process (see platform/openfile.h): one record a
// handle, filled by the opens of the file layer and forgotten by its
// closes, and the handles kept for a reopen, which are records marked
// kept.  The one state is OpenFiles: the table of records under its lock,
// and this process's id.
#include "platform/openfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/fileparts.h"

namespace plat {

namespace {

// What the layer knows of one open handle.
struct OpenFile {
  pid_t by = 0;             // the process that opened it; 0: no record
  std::string path;         // the name it was opened by, resolved
  FileId id;                // the file's identity; {} not looked at
  bool writable = false;    // opened for writing
  bool reopenable = false;  // opened by reopen_plain: it may be kept
  uint64_t keptAt = 0;      // kept for a reopen: the keep's number (the
                            // oldest has the lowest); 0 while in use
  bool retaken = false;     // its open took it kept
  int64_t device = -1;      // the device it lies on; -1 not known
};

constexpr size_t kKeptHandles = 2;

// The part's state.
struct OpenFiles {
  // The records by handle number, and the one lock over them.
  std::mutex lock;
  std::vector<OpenFile> byHandle;
  // The keeps made so far: the number of the next is one more.
  uint64_t keeps = 0;
  // This process's id, kept: a child made by fork learns its own at once
  // (the handler the first look registers), and every look after is no
  // call into the system.
  bool pidKept = false;
  pid_t pid = 0;
};
OpenFiles g_files;

// The record of handle h (>= 0), made empty when there is none; the lock
// held.
OpenFile& recordAt(int h) {
  if (g_files.byHandle.size() <= static_cast<size_t>(h)) g_files.byHandle.resize(static_cast<size_t>(h) + 1);
  return g_files.byHandle[static_cast<size_t>(h)];
}

// A copy of the record of handle h (an empty one when none).
OpenFile recordOf(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  if (h < 0 || static_cast<size_t>(h) >= g_files.byHandle.size()) return OpenFile{};
  return g_files.byHandle[static_cast<size_t>(h)];
}

void forkedChild() { g_files.pid = ::getpid(); }

// Closes a kept handle: a close the system refuses is a failed close of
// the run, as the close it stood for would have been.
void closeKept(int h) { (void)close(h); }

// The kept handles of this process, the oldest first.  A child made by
// fork has copies of its parent's, sharing with the parent what each open
// holds (its lock among it): it closes its copies and takes none of them
// again.
std::vector<int> keptHere() {
  const pid_t self = selfPid();
  std::vector<std::pair<uint64_t, int>> mine;
  std::vector<int> inherited;
  {
    std::lock_guard<std::mutex> hold(g_files.lock);
    for (size_t h = 0; h < g_files.byHandle.size(); ++h) {
      const OpenFile& r = g_files.byHandle[h];
      if (r.keptAt == 0) continue;
      if (r.by == self) mine.emplace_back(r.keptAt, static_cast<int>(h));
      else inherited.push_back(static_cast<int>(h));
    }
  }
  for (int h : inherited) close_settled(h);
  std::sort(mine.begin(), mine.end());
  std::vector<int> kept;
  for (const auto& k : mine) kept.push_back(k.second);
  return kept;
}

}  // namespace

pid_t selfPid() {
  if (!g_files.pidKept) {
    if (::pthread_atfork(nullptr, nullptr, forkedChild) != 0) return ::getpid();
    g_files.pid = ::getpid();
    g_files.pidKept = true;
  }
  return g_files.pid;
}

void noteOpened(int h, const std::string& path, int flags) {
  if (h < 0) return;
  const pid_t self = selfPid();
  std::lock_guard<std::mutex> hold(g_files.lock);
  OpenFile& r = recordAt(h);
  r = OpenFile{};
  r.by = self;
  r.path = path;
  r.writable = (flags & O_ACCMODE) != O_RDONLY;
}

void noteIdentity(int h, const FileId& id) {
  if (h < 0) return;
  std::lock_guard<std::mutex> hold(g_files.lock);
  recordAt(h).id = id;
}

void forgetOpened(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  if (h >= 0 && static_cast<size_t>(h) < g_files.byHandle.size()) g_files.byHandle[static_cast<size_t>(h)] = OpenFile{};
}

int64_t knownDevice(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  return h >= 0 && static_cast<size_t>(h) < g_files.byHandle.size() ? g_files.byHandle[static_cast<size_t>(h)].device
                                                                      : -1;
}

void noteDevice(int h, int64_t dev) {
  if (h < 0) return;
  std::lock_guard<std::mutex> hold(g_files.lock);
  if (static_cast<size_t>(h) >= g_files.byHandle.size() && dev < 0) return;
  recordAt(h).device = dev;
}

FileId handle_identity(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  return h >= 0 && static_cast<size_t>(h) < g_files.byHandle.size() ? g_files.byHandle[static_cast<size_t>(h)].id
                                                                      : FileId{};
}

bool handle_writable(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  return h >= 0 && static_cast<size_t>(h) < g_files.byHandle.size() && g_files.byHandle[static_cast<size_t>(h)].writable;
}

bool handle_retaken(int h) {
  std::lock_guard<std::mutex> hold(g_files.lock);
  return h >= 0 && static_cast<size_t>(h) < g_files.byHandle.size() && g_files.byHandle[static_cast<size_t>(h)].retaken;
}

int reopen_plain(const std::string& path, int flags, FileId* id, bool* writable, bool* taken) {
  *taken = false;
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  const std::string p = to_linux(path);
  const bool write = (flags & O_ACCMODE) != O_RDONLY;
  const std::vector<int> kept = keptHere();
  if (!kept.empty()) {
    FileId now;
    struct stat st;
    bool known = found_as_written(p, &now);
    if (!known && ::stat(p.c_str(), &st) == 0) {
      now = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      known = true;
    }
    for (const int h : kept) {
      const OpenFile k = recordOf(h);
      if (!known || !(k.id == now)) {
        // Another file at the name now: the one kept is let go.
        if (k.path == p) closeKept(h);
        continue;
      }
      if (write && !k.writable) {
        // The same file, kept from a read: opened anew for writing.
        closeKept(h);
        break;
      }
      {
        std::lock_guard<std::mutex> hold(g_files.lock);
        OpenFile& r = recordAt(h);
        r.keptAt = 0;
        r.retaken = true;
      }
      *id = k.id;
      *writable = k.writable;
      *taken = true;
      return h;
    }
  }
  const int h = openPlainResolved(p, flags, id);
  *writable = write;
  if (h >= 0) {
    std::lock_guard<std::mutex> hold(g_files.lock);
    recordAt(h).reopenable = true;
  }
  return h;
}

int keep_handle(int h, const FileId& id, bool writable) {
  const std::vector<int> kept = keptHere();
  const OpenFile r = recordOf(h);
  if (h < 0 || id == FileId{} || r.by != selfPid() || !r.reopenable || !(r.id == id) || r.writable != writable)
    return close(h);
  if (kept.size() >= kKeptHandles) closeKept(kept.front());
  std::lock_guard<std::mutex> hold(g_files.lock);
  OpenFile& k = recordAt(h);
  k.keptAt = ++g_files.keeps;
  k.retaken = false;
  return 0;
}

void close_kept() {
  for (const int h : keptHere()) closeKept(h);
}

bool kept_handle(int h) {
  for (const int k : keptHere())
    if (k == h) return true;
  return false;
}

}  // namespace plat
