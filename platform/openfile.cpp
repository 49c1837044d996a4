// The handles kept for a reopen (see platform/openfile.h): which handle of
// which file, opened by this process through reopen_plain, is kept in
// place of its close, and which reopen takes it again.  The one state is
// OpenFiles.
#include "platform/openfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fileparts.h"

namespace plat {

namespace {

// The handles kept for a reopen (keep_handle), the oldest first.
struct Kept {
  int handle;
  FileId id;
  bool writable;
  std::string path;  // the name it was opened by
};
constexpr size_t kKeptHandles = 2;
// By handle, the process that opened it through reopen_plain and the name
// it was opened by: only such a handle is kept.  One a child made by fork
// has from its parent shares with the parent what the open holds (its
// lock among it): the child closes it as it always did.  A handle closed
// here is forgotten (its number may come back for another file).
struct Opened {
  pid_t by = 0;
  std::string path;
};

// The part's state.
struct OpenFiles {
  std::vector<Kept> kept;
  // The process that kept them.
  pid_t keptBy = 0;
  std::vector<Opened> openedBy;
  // This process's id, kept: a child made by fork learns its own at once
  // (the handler the first look registers), and every look after is no
  // call into the system.
  bool pidKept = false;
  pid_t pid = 0;
};
OpenFiles g_files;

// Closes a kept handle: a close the system refuses is a failed close of
// the run, as the close it stood for would have been.
void closeKept(const Kept& k) { (void)close(k.handle); }

// The kept handles of this process.  A child made by fork has copies of
// its parent's, sharing with the parent what each open holds (its lock
// among it): it closes its copies and takes none of them again.
std::vector<Kept>& keptHere() {
  const pid_t self = selfPid();
  if (g_files.keptBy != self) {
    for (const Kept& k : g_files.kept) close_settled(k.handle);
    g_files.kept.clear();
    g_files.keptBy = self;
  }
  return g_files.kept;
}

void forkedChild() { g_files.pid = ::getpid(); }

}  // namespace

void forgetOpened(int h) {
  if (h >= 0 && static_cast<size_t>(h) < g_files.openedBy.size()) g_files.openedBy[static_cast<size_t>(h)] = Opened{};
}

pid_t selfPid() {
  if (!g_files.pidKept) {
    if (::pthread_atfork(nullptr, nullptr, forkedChild) != 0) return ::getpid();
    g_files.pid = ::getpid();
    g_files.pidKept = true;
  }
  return g_files.pid;
}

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
    if (g_files.openedBy.size() <= static_cast<size_t>(h)) g_files.openedBy.resize(static_cast<size_t>(h) + 1);
    g_files.openedBy[static_cast<size_t>(h)] = Opened{selfPid(), p};
  }
  return h;
}

int keep_handle(int h, const FileId& id, bool writable) {
  std::vector<Kept>& kept = keptHere();
  if (h < 0 || id == FileId{} || static_cast<size_t>(h) >= g_files.openedBy.size() ||
      g_files.openedBy[static_cast<size_t>(h)].by != selfPid())
    return close(h);
  if (kept.size() >= kKeptHandles) {
    closeKept(kept.front());
    kept.erase(kept.begin());
  }
  kept.push_back(Kept{h, id, writable, g_files.openedBy[static_cast<size_t>(h)].path});
  return 0;
}

void close_kept() {
  for (const Kept& k : keptHere()) closeKept(k);
  g_files.kept.clear();
}

bool kept_handle(int h) {
  for (const Kept& k : keptHere())
    if (k.handle == h) return true;
  return false;
}

}  // namespace plat
