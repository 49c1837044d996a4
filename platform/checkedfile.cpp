// Checked outputs in whole pieces and bounded inputs (see checkedfile.h).
#include "platform/checkedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/input.h"

namespace plat {

namespace {
// A piece grows to this size before it goes to the file on its own; a
// caller's flush() ends one sooner (a log line, a document's labels).
constexpr size_t kPiece = 1 << 16;

// Whether path is a plain file (not a link) of exactly these n bytes.  Read
// without waiting: a pipe or a device in its place is not read at all.
bool holds(const std::string& path, const void* data, uint32_t n) {
  const std::string name = to_linux(path);
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(n)) return false;
  std::string bytes;
  if (!read_file_upto(path, static_cast<size_t>(n) + 1, bytes)) return false;
  return bytes.size() == n && std::memcmp(bytes.data(), data, n) == 0;
}
}  // namespace

CheckedFile::~CheckedFile() { abandon(); }

bool CheckedFile::open(const std::string& path, const char* mode) {
  abandon();
  const std::string m(mode);
  int flags = O_WRONLY | O_CREAT;
  if (!m.empty() && m[0] == 'a') {
    flags |= O_APPEND;
  } else if (!m.empty() && m[0] == 'w') {
    flags |= O_TRUNC;
  } else {
    errno = EINVAL;
    return false;
  }
  const int h = plat::open(path, flags, 0666);
  if (h < 0) return false;
  fd_ = h;
  text_ = m.find('b') == std::string::npos;
  error_ = 0;
  buf_.clear();
  path_ = path;
  return true;
}

void CheckedFile::fail(int err) {
  if (err == 0) err = EIO;
  if (error_ == 0) error_ = err;
  note_write_failure(err);
  buf_.clear();
}

void CheckedFile::append(const char* p, size_t n) {
  if (fd_ < 0 || error_ != 0) return;
  if (!text_) {
    buf_.append(p, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') buf_ += '\r';
      buf_ += p[i];
    }
  }
  if (buf_.size() >= kPiece) (void)flush();
}

void CheckedFile::put(char c) { append(&c, 1); }

void CheckedFile::write(const void* data, size_t n) { append(static_cast<const char*>(data), n); }

void CheckedFile::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n > 0) {
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, ap);
    append(text.data(), static_cast<size_t>(n));
  }
  va_end(ap);
}

bool CheckedFile::flush() {
  if (fd_ < 0 || error_ != 0) return error_ == 0;
  size_t at = 0;
  while (at < buf_.size()) {
    // The checked writer takes at most 2 GB at once.
    const size_t n = buf_.size() - at < (size_t{1} << 30) ? buf_.size() - at : size_t{1} << 30;
    if (!write_whole(fd_, buf_.data() + at, static_cast<uint32_t>(n))) {
      fail(errno);
      return false;
    }
    at += n;
  }
  buf_.clear();
  return true;
}

bool CheckedFile::close() {
  if (fd_ < 0) return error_ == 0;
  const bool flushed = flush();
  const int h = fd_;
  fd_ = -1;
  if (!flushed) {
    // What failed is kept already; the close adds nothing to say.
    close_settled(h);
    return false;
  }
  if (plat::close(h) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

void CheckedFile::abandon() {
  buf_.clear();
  if (fd_ >= 0) close_settled(fd_);
  fd_ = -1;
}

int replace_with_content(const std::string& path, const void* data, uint32_t n) {
  // What the file holds already is not written again: a run that leaves
  // its parameters as it found them waits for no sync of them.
  {
    const int saved = errno;
    const bool same = holds(path, data, n);
    errno = saved;
    if (same) return 0;
  }
  const std::string temp = path + "." + std::to_string(::getpid()) + "~";
  const int h = plat::open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (h < 0) return -1;
  // On the disk before it takes the name, so that a power cut leaves the
  // old file or the new one.
  const bool written = write_whole(h, data, n) && datasync(h) == 0;
  int err = errno;
  if (!written) {
    close_settled(h);
  } else if (plat::close(h) != 0) {
    err = errno;
  } else if (rename(temp, path) == 0) {
    return 0;
  } else {
    err = errno;
  }
  remove(temp);
  note_write_failure(err);
  errno = err;
  return -2;
}

bool may_replace(const std::string& path) {
  struct stat st;
  if (::lstat(to_linux(path).c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

}  // namespace plat
