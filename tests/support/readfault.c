/* Read errors on demand for the end-to-end tests, preloaded into a program
 * under test (RunOptions::read_fault).  QEL_READ_FAULT=NAME:OFFSET makes
 * every read of a file whose name ends with "/NAME" fail with EIO once the
 * file position reaches OFFSET; a read that would cross OFFSET returns the
 * bytes before it.  OFFSET 0 makes the file unreadable from its first byte.
 * Other files read as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void*, size_t);
typedef ssize_t (*pread_fn)(int, void*, size_t, off_t);

/* The bytes of fd that may still be read from offset at, or -1 when fd is
 * not the file named by QEL_READ_FAULT. */
static long long allowed(int fd, long long at) {
  const char* spec = getenv("QEL_READ_FAULT");
  const char* colon = spec ? strrchr(spec, ':') : NULL;
  if (!colon || colon == spec) return -1;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return -1;
  target[n] = 0;
  size_t name_len = (size_t)(colon - spec);
  if ((size_t)n <= name_len || target[(size_t)n - name_len - 1] != '/' ||
      strncmp(target + (size_t)n - name_len, spec, name_len) != 0)
    return -1;
  long long limit = atoll(colon + 1);
  return at >= limit ? 0 : limit - at;
}

ssize_t read(int fd, void* buf, size_t count) {
  static read_fn real = NULL;
  if (!real) real = (read_fn)dlsym(RTLD_NEXT, "read");
  long long left = allowed(fd, (long long)lseek(fd, 0, SEEK_CUR));
  if (left == 0 && count > 0) {
    errno = EIO;
    return -1;
  }
  if (left > 0 && (long long)count > left) count = (size_t)left;
  return real(fd, buf, count);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  static pread_fn real = NULL;
  if (!real) real = (pread_fn)dlsym(RTLD_NEXT, "pread");
  long long left = allowed(fd, (long long)offset);
  if (left == 0 && count > 0) {
    errno = EIO;
    return -1;
  }
  if (left > 0 && (long long)count > left) count = (size_t)left;
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off_t offset) { return pread(fd, buf, count, offset); }
