/*
 * Copies an input block by block through a fixed buffer to an output first cut to nothing, holding
 * the first failure's result and errno in locals until both handles are closed.
 */
#include "platform/inputcopy.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dosfile.h"

namespace plat {

int copy_input(const std::string& from, const std::string& to, int64_t max) {
  const int in = open_input(from, max);
  if (in < 0) return kCopyInputFailed;
  const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    const int err = errno;
    close_settled(in);
    note_write_failure(err);
    errno = err;
    return kCopyOutputFailed;
  }
  char buf[65536];
  int rc = kCopyDone;
  int err = 0;
  // A file that grows past the bound while it is copied is refused too.
  for (int64_t copied = 0;;) {
    const int32_t n = read_input(in, buf, sizeof buf);
    if (n < 0) {
      err = errno;
      rc = kCopyInputFailed;
      break;
    }
    if (n == 0) break;
    copied += n;
    // Counted before the write, so the output never gets more than max bytes: with max 100000,
    // blocks of 65536 and 40000 make 105536, and the second is not written.
    if (copied > max) {
      err = EFBIG;
      rc = kCopyInputFailed;
      break;
    }
    if (!write_whole(out, buf, static_cast<uint32_t>(n))) {
      err = errno;
      rc = kCopyOutputFailed;
      break;
    }
  }
  close_settled(in);
  if (close(out) != 0 && rc == kCopyDone) {
    err = errno;
    rc = kCopyOutputFailed;
  }
  errno = err;
  return rc;
}

}  // namespace plat
