// Whole pieces written a block at a time (see blockwriter.h).
#include "platform/blockwriter.h"

#include <cerrno>
#include <cstdint>

#include "platform/dosfile.h"

namespace plat {

void BlockWriter::attach(int h) {
  handle_ = h;
  error_ = 0;
  landed_ = 0;
  drop();
}

void BlockWriter::drop() {
  buf_.clear();
  buffered_ = 0;
}

bool BlockWriter::fail(int err) {
  if (err == 0) err = EIO;
  if (error_ == 0) error_ = err;
  drop();
  errno = error_;
  return false;
}

bool BlockWriter::put(const void* data, uint32_t n, bool text) {
  if (error_ != 0) return fail(error_);
  if (handle_ < 0) return fail(EBADF);
  const char* p = static_cast<const char*>(data);
  if (!text) {
    buf_.append(p, n);
  } else {
    uint32_t from = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (p[i] != '\n') continue;
      buf_.append(p + from, i - from);
      buf_ += "\r\n";
      from = i + 1;
    }
    buf_.append(p + from, n - from);
  }
  ++buffered_;
  return buf_.size() < kBlock || flush();
}

bool BlockWriter::flush() {
  if (error_ != 0) return fail(error_);
  if (buf_.empty()) return true;
  if (handle_ < 0) return fail(EBADF);
  // One write for the block: at most a block and a piece, far below what
  // one write takes.
  if (buf_.size() > INT32_MAX) return fail(EFBIG);
  if (!write_whole(handle_, buf_.data(), static_cast<uint32_t>(buf_.size()))) return fail(errno);
  landed_ += buffered_;
  drop();
  return true;
}

}  // namespace plat
