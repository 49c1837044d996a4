// The outside inputs (see platform/input.h): the plain opens, the bounded
// opens and whole reads, the reads that take a stop asked, and the reader
// of a line.  The one state is Inputs, the way a stop is taken.
#include "platform/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fileparts.h"

namespace plat {

namespace {

// The part's state.
struct Inputs {
  // A read of an outside input may be long (a huge file, a slow disk): a
  // stop asked meanwhile is taken before each block, as at a key read,
  // nothing being written then.  The stop layer sets the way it is taken
  // (set_read_stop); nullptr while none.
  void (*readStop)() = nullptr;
};
Inputs g_inputs;

}  // namespace

// The open of open_plain once the name is resolved (p), and the file's
// identity.
int openPlainResolved(const std::string& p, int flags, FileId* id) {
  const int h = openResolved(p, flags | O_NOCTTY, 0664, true);
  if (h < 0) return -1;
  struct stat st;
  if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    close_settled(h);
    errno = folder ? EISDIR : ENXIO;
    return -1;
  }
  const FileId found{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  noteIdentity(h, found);
  if (id) *id = found;
  return h;
}

// read(2), tried again when a signal interrupts it; with stoppable, a stop
// asked is taken first.
int32_t readLoop(int h, void* buf, uint32_t n, bool stoppable) {
  if (inject(FileOp::Read, h, n)) return -1;
  ssize_t r;
  do {
    if (stoppable && g_inputs.readStop) g_inputs.readStop();
    r = ::read(h, buf, n);
  } while (r < 0 && errno == EINTR);
  return static_cast<int32_t>(r);
}

int open_plain(const std::string& path, int flags) {
  // Opened without waiting, and looked at through the handle, so that what
  // is checked is what is read.
  reserve_std_handles();
  if (inject(FileOp::Open, -1, 0)) return -1;
  return openPlainResolved(to_linux(path), flags, nullptr);
}

bool not_plain(int err) { return err == ENXIO || err == EISDIR; }

int open_input(const std::string& path, int64_t max) {
  const int h = open_plain(path, O_RDONLY);
  if (h < 0) return -1;
  struct stat st;
  if (::fstat(h, &st) != 0 || st.st_size > max) {
    close_settled(h);
    errno = EFBIG;
    return -1;
  }
  return h;
}

int32_t read_input(int h, void* buf, uint32_t n) { return readLoop(h, buf, n, true); }

int32_t pread_input(int h, void* buf, uint32_t n, int64_t offset) {
  if (g_inputs.readStop) g_inputs.readStop();
  return pread(h, buf, n, offset);
}

void set_read_stop(void (*take)()) { g_inputs.readStop = take; }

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

}  // namespace plat
