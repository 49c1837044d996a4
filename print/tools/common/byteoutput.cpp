// Buffered byte files of the print utilities; every write is checked, so a
// full disk stops the run instead of leaving a short output, and a failure
// is noted in the run's latch.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"
#include "print/tools/common/printtools.h"

namespace ptools {
namespace {
constexpr size_t kInSize = 1 << 18;
}

InFile::~InFile() { close(); }

bool InFile::open(const std::string& path, FailHandler on_fail) {
  close();
  // Only a plain file is read: a directory opens for reading but has no
  // bytes to read, and a device or a pipe may never end (plat::not_plain).
  fd_ = plat::open_plain(path);
  if (fd_ < 0) {
    if (plat::not_plain(errno)) Say("\nTo nie jest zwykly zbior: %s", path.c_str());
    return false;
  }
  buf_ = static_cast<unsigned char*>(std::malloc(kInSize));
  if (!buf_) {
    close();
    return false;
  }
  len_ = pos_ = 0;
  base_ = 0;
  on_fail_ = on_fail;
  path_ = path;
  return true;
}

void InFile::close() {
  if (fd_ >= 0) plat::close_settled(fd_);
  fd_ = -1;
  std::free(buf_);
  buf_ = nullptr;
  len_ = pos_ = 0;
}

int InFile::refill() {
  if (fd_ < 0) return -1;
  base_ += static_cast<int64_t>(len_);
  len_ = pos_ = 0;
  int32_t n = plat::read_input(fd_, buf_, kInSize);
  if (n < 0) {
    if (on_fail_) on_fail_(*this);
    return -1;
  }
  if (n == 0) return -1;
  len_ = static_cast<size_t>(n);
  return buf_[pos_++];
}

int InFile::ReadUntil(uint8_t stop, std::string& out, size_t max) {
  for (;;) {
    if (pos_ == len_) {
      int c = refill();
      if (c < 0) return -1;
      --pos_;
    }
    if (out.size() >= max) return 1;
    size_t room = std::min(len_ - pos_, max - out.size());
    const unsigned char* start = buf_ + pos_;
    const void* hit = std::memchr(start, stop, room);
    if (hit) {
      size_t n = static_cast<const unsigned char*>(hit) - start;
      out.append(reinterpret_cast<const char*>(start), n);
      pos_ += n + 1;
      return 0;
    }
    out.append(reinterpret_cast<const char*>(start), room);
    pos_ += room;
  }
}

int InFile::ReadUntilEither(uint8_t stop1, uint8_t stop2, std::string& out, size_t max) {
  for (;;) {
    if (pos_ == len_) {
      int c = refill();
      if (c < 0) return -1;
      --pos_;
    }
    if (out.size() >= max) return -2;
    size_t room = std::min(len_ - pos_, max - out.size());
    const unsigned char* start = buf_ + pos_;
    // The first of the two stops: the first stop2, then any stop1 before it.
    size_t n = room;
    if (const void* hit = std::memchr(start, stop2, n)) n = static_cast<const unsigned char*>(hit) - start;
    if (const void* hit = std::memchr(start, stop1, n)) n = static_cast<const unsigned char*>(hit) - start;
    out.append(reinterpret_cast<const char*>(start), n);
    pos_ += n;
    if (n < room) return buf_[pos_++];
  }
}

bool InFile::seek(int64_t offset) {
  if (fd_ < 0 || offset < 0) return false;
  if (offset >= base_ && offset <= base_ + static_cast<int64_t>(len_)) {
    pos_ = static_cast<size_t>(offset - base_);
    return true;
  }
  if (plat::lseek(fd_, offset, SEEK_SET) != offset) return false;
  base_ = offset;
  len_ = pos_ = 0;
  return true;
}

// An output still open here was given up (close() checks the one kept).
OutFile::~OutFile() {
  if (fd_ >= 0) plat::close_settled(fd_);
  std::free(buf_);
}

bool OutFile::open(const std::string& path, FailHandler on_fail) {
  fd_ = plat::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd_ < 0) return false;
  buf_ = static_cast<unsigned char*>(std::malloc(kSize));
  if (!buf_) {
    plat::close_settled(fd_);
    fd_ = -1;
    return false;
  }
  len_ = 0;
  written_ = 0;
  on_fail_ = on_fail;
  path_ = path;
  return true;
}

void OutFile::flush() {
  if (len_ == 0 || fd_ < 0) return;
  int32_t n = plat::write(fd_, buf_, static_cast<uint32_t>(len_));
  if (n != static_cast<int32_t>(len_)) {
    len_ = 0;
    if (on_fail_) on_fail_(*this);
    return;
  }
  written_ += n;
  len_ = 0;
}

void OutFile::write(const void* data, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (n >= kSize) {
    // A large piece goes to the file as it is, without the buffer.
    flush();
    while (n > 0 && fd_ >= 0) {
      uint32_t piece = static_cast<uint32_t>(std::min<size_t>(n, 1u << 30));
      if (plat::write(fd_, p, piece) != static_cast<int32_t>(piece)) {
        if (on_fail_) on_fail_(*this);
        return;
      }
      written_ += piece;
      p += piece;
      n -= piece;
    }
    return;
  }
  while (n > 0) {
    if (len_ == kSize) flush();
    size_t take = std::min(n, kSize - len_);
    std::memcpy(buf_ + len_, p, take);
    len_ += take;
    p += take;
    n -= take;
  }
}

void OutFile::close() {
  if (fd_ < 0) return;
  flush();
  int r = plat::close(fd_);
  fd_ = -1;
  std::free(buf_);
  buf_ = nullptr;
  if (r != 0 && on_fail_) on_fail_(*this);
}

void ByteOutputFailed(const OutFile&) { WriteFailed(); }

bool OpenByteOutput(OutFile& f, const std::string& path) { return f.open(path, ByteOutputFailed); }

namespace {
[[noreturn]] void InputFailed(const std::string& path) {
  Say("\nNie mozna otworzyc zbioru wejsciowego: %s", path.c_str());
  FatalStop(8);
}
}  // namespace

void OpenInputOrStop(InFile& in, const std::string& path) {
  if (!in.open(path, [](const InFile& f) { InputFailed(f.path()); })) InputFailed(path);
}

void OpenOutputOrStop(OutFile& out, const std::string& path) {
  if (OpenByteOutput(out, path)) return;
  Say("\nNie mozna otworzyc zbioru wyjsciowego: %s", path.c_str());
  FatalStop(9);
}

bool ReadInputLine(InFile& in, std::string& line, size_t max, int number) {
  line.clear();
  for (;;) {
    int c = in.get();
    if (c < 0) return false;
    if (c == '\n') return true;
    if (c == '\r') continue;
    line += static_cast<char>(c);
    if (line.size() == max) break;
  }
  int next;
  while ((next = in.get()) == '\r') {
  }
  if (next < 0) return false;
  if (next != '\n') {
    // The rest is read as a further line; nothing is lost.
    Say("\nza dluga linia nr:%d", number);
    in.seek(in.tell() - 1);
  }
  return true;
}

}  // namespace ptools
