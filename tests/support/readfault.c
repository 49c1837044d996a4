/* Faults on demand for the end-to-end tests, preloaded into a program under
 * test: read errors (RunOptions::read_fault), a signal at a read of an
 * input (read_signal), a signal at the first write
 * of a file, a failing write, a write held until a test lets it go and a
 * failing close (write_signal, write_fault, write_pause and close_fault,
 * further down).  QEL_READ_FAULT=NAME:OFFSET makes every
 * read of a file whose name ends with "/NAME" fail with EIO once the file
 * position reaches OFFSET; a read that would cross OFFSET returns the bytes
 * before it.  OFFSET 0 makes the file unreadable from its first byte.
 * Other files read as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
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

/* QEL_READ_SIGNAL=NAME:SIG:NTH: the NTH read (read or pread, counted from
 * 1) of a file whose name ends with "/NAME" (any case) first sends the
 * signal SIG to the program itself, then reads as usual: a stop asked
 * while an input is read.  NAME:SIG:@FROM does it at the first read at an
 * offset of FROM or more instead: a stop asked while a long check reads
 * the file.  QEL_FAULT_MARK=PATH makes the file PATH as it strikes (its
 * time is the signal's). */
static void signal_on_read(int fd, long long at) {
  static int seen = 0;
  static int fired = 0;
  const char* wanted = getenv("QEL_READ_SIGNAL");
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const char* nth = colon ? strchr(colon + 1, ':') : NULL;
  if (!nth || colon == wanted) return;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = 0;
  size_t name_len = (size_t)(colon - wanted);
  if ((size_t)n <= name_len || target[(size_t)n - name_len - 1] != '/' ||
      strncasecmp(target + (size_t)n - name_len, wanted, name_len) != 0)
    return;
  if (nth[1] == '@') {
    if (fired || at < atoll(nth + 2)) return;
    fired = 1;
  } else if (++seen != atoi(nth + 1)) {
    return;
  }
  const char* mark = getenv("QEL_FAULT_MARK");
  if (mark) {
    const int m = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m >= 0) close(m);
  }
  kill(getpid(), atoi(colon + 1));
}

ssize_t read(int fd, void* buf, size_t count) {
  static read_fn real = NULL;
  if (!real) real = (read_fn)dlsym(RTLD_NEXT, "read");
  const long long at = (long long)lseek(fd, 0, SEEK_CUR);
  signal_on_read(fd, at);
  long long left = allowed(fd, at);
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
  signal_on_read(fd, (long long)offset);
  long long left = allowed(fd, (long long)offset);
  if (left == 0 && count > 0) {
    errno = EIO;
    return -1;
  }
  if (left > 0 && (long long)count > left) count = (size_t)left;
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off_t offset) { return pread(fd, buf, count, offset); }

/* Whether a write of count bytes at offset at reaches the offset mark: it
 * starts at the mark or past it, or starts before it and passes over it (a
 * write of several blocks at once holds the block at the mark too). */
static int reaches(long long at, size_t count, long long mark) {
  return at >= mark || at + (long long)count > mark;
}

/* Whether a write of count bytes at offset at covers the offset mark: it
 * starts there, or starts before it and passes over it. */
static int covers(long long at, size_t count, long long mark) {
  return at == mark || (at < mark && at + (long long)count > mark);
}

/* QEL_WRITE_SIGNAL=NAME:SIG:FROM: the first write to a file whose name ends
 * with "/NAME" (any case) that reaches the offset FROM (starts there or
 * past it, or passes over it) first sends the signal SIG to the program
 * itself, then writes as usual: a signal that arrives in the middle of a
 * save.  NAME:SIG:FROM:NTH does it at the NTH such write (a small file
 * written whole first and then rewritten in place). */
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);

static void signal_on_write(int fd, long long at, size_t count) {
  static int fired = 0;
  static int seen = 0;
  if (fired) return;
  const char* wanted = getenv("QEL_WRITE_SIGNAL");
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const char* from = colon ? strchr(colon + 1, ':') : NULL;
  const char* nth = from ? strchr(from + 1, ':') : NULL;
  if (!colon || colon == wanted || (from && !reaches(at, count, atoll(from + 1)))) return;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = 0;
  size_t name_len = (size_t)(colon - wanted);
  if ((size_t)n <= name_len || target[(size_t)n - name_len - 1] != '/' ||
      strncasecmp(target + (size_t)n - name_len, wanted, name_len) != 0)
    return;
  if (++seen < (nth ? atoi(nth + 1) : 1)) return;
  fired = 1;
  kill(getpid(), atoi(colon + 1));
}

/* Whether fd is the file whose name ends with "/NAME" (any case), NAME
 * being the first name_len characters of wanted. */
static int names(int fd, const char* wanted, size_t name_len) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = 0;
  return (size_t)n > name_len && target[(size_t)n - name_len - 1] == '/' &&
         strncasecmp(target + (size_t)n - name_len, wanted, name_len) == 0;
}

/* Whether fd is a file whose name starts with the n bytes of prefix (any
 * case). */
static int starts(int fd, const char* prefix, size_t n) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t len = readlink(link, target, sizeof target - 1);
  if (len <= 0) return 0;
  target[len] = 0;
  const char* base = strrchr(target, '/');
  base = base ? base + 1 : target;
  return strncasecmp(base, prefix, n) == 0;
}

/* QEL_WRITE_FAULT=NAME:ERRNO:NTH: the NTH write (counted from 1) to a file
 * whose name ends with "/NAME" (any case) fails with ERRNO and writes
 * nothing, as a write to a full disk does; the writes after it succeed
 * (but for the same write tried again at once: below).
 * NAME:ERRNO:NTH@OFFSET counts only the writes that cover that offset of
 * the file, starting there or passing over it (@0: its header, written at
 * each open for writing and each commit).
 * Several such faults, each counted on its own, are separated by commas
 * (one write failing in each of two files).
 * With QEL_FAULT_MARK=PATH the file PATH is made when the failure strikes,
 * so that a sweep over NTH knows when it has passed the last write.
 * NAME:ERRNO:NTH+ fails the NTH write and every later one, as a disk gone
 * read-only does; a NAME ending with "*" stands for every file whose name
 * starts with what comes before it ("KAT.*": a database's files, their
 * journals and its run files), and "*" alone for every file of the run:
 * each plain file in the folder the program was started in or below it
 * (its databases, their journals, its lock files, its logs and outputs;
 * not the test's screen dump or the standard outputs kept elsewhere).
 * QEL_WRITE_LOG=PATH appends a line "NAME OFFSET COUNT" to PATH for each
 * write of such a file (NAME its base name): a run without a fault so
 * counts the writes a sweep then fails one by one.
 * A negative ERRNO, -SIG, sends the signal SIG to the program itself in
 * place of the NTH write (after the mark is made): SIGKILL there stops
 * the program at that write, nothing of it written.
 * NAME:ERRNO:NTH!SIG (NTH+!SIG) fails the NTH write as above and sends the
 * signal SIG to the program itself as it fails: a stop asked from outside
 * while the failure's message waits.
 * The errno of the failure, 0 for a write to make. */
enum { kWriteFaults = 4 };

/* The folder the program was started in, with a "/" after it ("" when it
 * cannot be told). */
static char start_dir[4096];

__attribute__((constructor)) static void note_start_dir(void) {
  if (!getcwd(start_dir, sizeof start_dir - 1)) {
    start_dir[0] = 0;
    return;
  }
  if (strcmp(start_dir, "/") != 0) strcat(start_dir, "/");
}

/* Whether fd is a file of the run: a plain file (an unnamed one too) in
 * the start folder or below it. */
static int of_run(int fd) {
  struct stat st;
  if (!start_dir[0] || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = 0;
  return strncmp(target, start_dir, strlen(start_dir)) == 0;
}

typedef ssize_t (*write_fn)(int, const void*, size_t);

/* QEL_WRITE_LOG: the line of a write of a file of the run. */
static void log_write(int fd, long long at, size_t count) {
  const char* path = getenv("QEL_WRITE_LOG");
  if (!path || !*path || !of_run(fd)) return;
  static write_fn real = NULL;
  if (!real) real = (write_fn)dlsym(RTLD_NEXT, "write");
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return;
  target[n] = 0;
  const char* base = strrchr(target, '/');
  base = base ? base + 1 : target;
  char line[4200];
  const int len = snprintf(line, sizeof line, "%s %lld %zu\n", base, at, count);
  const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return;
  if (len > 0 && real(log, line, (size_t)len) < 0) {
    /* A line lost: the count is short, and the sweep's last rows find
     * nothing to fail. */
  }
  close(log);
}

/* One fault of the list: the text from spec up to end. */
static int one_write_fault(const char* spec, const char* end, int* seen, int fd, long long at, size_t count) {
  const char* colon = memchr(spec, ':', (size_t)(end - spec));
  const char* nth = colon ? memchr(colon + 1, ':', (size_t)(end - colon - 1)) : NULL;
  if (!nth || colon == spec) return 0;
  const int prefix = colon[-1] == '*';
  if (prefix && colon - spec == 1) {
    if (!of_run(fd)) return 0;
  } else if (prefix ? !starts(fd, spec, (size_t)(colon - spec) - 1) : !names(fd, spec, (size_t)(colon - spec))) {
    return 0;
  }
  const char* offset = memchr(nth + 1, '@', (size_t)(end - nth - 1));
  if (offset && !covers(at, count, atoll(offset + 1))) return 0;
  const char* tail = nth + 1 + strspn(nth + 1, "0123456789");
  if (tail < end && *tail == '+') {
    if (++*seen < atoi(nth + 1)) return 0;
    if (*seen > atoi(nth + 1)) return atoi(colon + 1);
  } else if (++*seen != atoi(nth + 1)) {
    return 0;
  }
  const char* mark = getenv("QEL_FAULT_MARK");
  if (mark) {
    const int m = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m >= 0) close(m);
  }
  const int err = atoi(colon + 1);
  if (err < 0) kill(getpid(), -err);
  const char* bang = memchr(nth + 1, '!', (size_t)(end - nth - 1));
  if (bang) kill(getpid(), atoi(bang + 1));
  return err;
}

static int write_fault(int fd, long long at, size_t count) {
  static int seen[kWriteFaults];
  const char* spec = getenv("QEL_WRITE_FAULT");
  for (int i = 0; spec && *spec && i < kWriteFaults; ++i) {
    const char* comma = strchr(spec, ',');
    const char* end = comma ? comma : spec + strlen(spec);
    const int err = one_write_fault(spec, end, &seen[i], fd, at, count);
    if (err) return err;
    spec = comma ? comma + 1 : NULL;
  }
  return 0;
}

/* A full disk stays full for the same write tried again at once: the
 * write that follows a failure of QEL_WRITE_FAULT with ENOSPC or EDQUOT on
 * the same handle, at the same offset and of the same length (a write of
 * several blocks tried again whole, too), fails the same way (and counts
 * as no write of its own).  The checked writer tries
 * a write refused for space once more, as the space of a file closed
 * meanwhile may have come back; here nothing has come back. */
static int refused_fd = -1;
static long long refused_at;
static size_t refused_count;
static int refused_err;

static int refused_again(int fd, long long at, size_t count) {
  const int again = refused_err && fd == refused_fd && at == refused_at && count == refused_count;
  const int err = again ? refused_err : 0;
  refused_err = 0;
  return err;
}

static void note_refused(int fd, long long at, size_t count, int err) {
  if (err != ENOSPC && err != EDQUOT) return;
  refused_fd = fd;
  refused_at = at;
  refused_count = count;
  refused_err = err;
}

/* QEL_WRITE_PAUSE=NAME:NTH:MARK:GO: the NTH write (counted from 1) to a
 * file whose name ends with "/NAME" (any case) first makes the file MARK
 * and then waits, nothing of it written yet, until the file GO exists;
 * then it is made as usual.  The program is held at that very write while
 * a test starts another program beside it, and goes on when the test
 * says so. */
static void write_pause(int fd) {
  static int seen = 0;
  const char* wanted = getenv("QEL_WRITE_PAUSE");
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const char* mark_at = colon ? strchr(colon + 1, ':') : NULL;
  const char* go = mark_at ? strchr(mark_at + 1, ':') : NULL;
  if (!go || colon == wanted || !names(fd, wanted, (size_t)(colon - wanted))) return;
  if (++seen != atoi(colon + 1)) return;
  char mark[4096];
  snprintf(mark, sizeof mark, "%.*s", (int)(go - mark_at - 1), mark_at + 1);
  const int m = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (m >= 0) close(m);
  while (access(go + 1, F_OK) != 0) usleep(2000);
}

ssize_t write(int fd, const void* buf, size_t count) {
  static write_fn real = NULL;
  if (!real) real = (write_fn)dlsym(RTLD_NEXT, "write");
  const long long at = (long long)lseek(fd, 0, SEEK_CUR);
  const int again = refused_again(fd, at, count);
  if (again) {
    errno = again;
    return -1;
  }
  log_write(fd, at, count);
  write_pause(fd);
  signal_on_write(fd, at, count);
  const int err = write_fault(fd, at, count);
  if (err) {
    note_refused(fd, at, count, err);
    errno = err;
    return -1;
  }
  return real(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static pwrite_fn real = NULL;
  if (!real) real = (pwrite_fn)dlsym(RTLD_NEXT, "pwrite");
  const int again = refused_again(fd, (long long)offset, count);
  if (again) {
    errno = again;
    return -1;
  }
  log_write(fd, (long long)offset, count);
  write_pause(fd);
  signal_on_write(fd, (long long)offset, count);
  const int err = write_fault(fd, (long long)offset, count);
  if (err) {
    note_refused(fd, (long long)offset, count, err);
    errno = err;
    return -1;
  }
  return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) { return pwrite(fd, buf, count, offset); }

/* QEL_CLOSE_FAULT=NAME:ERRNO: every close of a handle of a file whose name
 * ends with "/NAME" (any case) closes it and then fails with ERRNO, as the
 * close of a file on a network or a full disk does when the data held back
 * until then cannot be written; other closes as usual. */
typedef int (*close_fn)(int);

int close(int fd) {
  static close_fn real = NULL;
  if (!real) real = (close_fn)dlsym(RTLD_NEXT, "close");
  const char* wanted = getenv("QEL_CLOSE_FAULT");
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const int fails = colon && colon != wanted && names(fd, wanted, (size_t)(colon - wanted));
  const int rc = real(fd);
  if (!fails || rc != 0) return rc;
  errno = atoi(colon + 1);
  return -1;
}

/* QEL_CALL_FAULT=CALL:ERRNO:NTH: the NTH call (counted from 1) of CALL,
 * one of "link", "linkat" (the name given to a file made without one, as
 * a lock file is), "rename" and "dirsync" (an fsync of a directory: the
 * step that puts a file's new name on the disk), fails with ERRNO and does
 * nothing; the calls before and after it are made as usual.  The steps by
 * which a program puts a new file in an old one's place; "unlink~" counts
 * only the removals (unlink, unlinkat, remove) of a name ending with "~",
 * a journal's (its commit's last step).  QEL_FAULT_MARK as for
 * QEL_WRITE_FAULT. */
static int call_fault(const char* call) {
  static int seen = 0;
  const char* wanted = getenv("QEL_CALL_FAULT");
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const char* nth = colon ? strchr(colon + 1, ':') : NULL;
  if (!nth || (size_t)(colon - wanted) != strlen(call) || strncmp(wanted, call, strlen(call)) != 0) return 0;
  if (++seen != atoi(nth + 1)) return 0;
  const char* mark = getenv("QEL_FAULT_MARK");
  if (mark) {
    const int m = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m >= 0) close(m);
  }
  return atoi(colon + 1);
}

typedef int (*link_fn)(const char*, const char*);
typedef int (*fsync_fn)(int);

/* The pause both take: at the NTH call (counted in *seen) whose path ends
 * with "/NAME" (any case), or is NAME itself where bare is set, make the
 * file MARK and wait until the file GO exists.  variable holds
 * NAME:NTH:MARK:GO. */
static void pause_named(const char* variable, const char* path, int* seen, int bare) {
  const char* wanted = getenv(variable);
  const char* colon = wanted ? strchr(wanted, ':') : NULL;
  const char* mark_at = colon ? strchr(colon + 1, ':') : NULL;
  const char* go = mark_at ? strchr(mark_at + 1, ':') : NULL;
  if (!go || colon == wanted || !path) return;
  const size_t name_len = (size_t)(colon - wanted), n = strlen(path);
  if (n < name_len || strncasecmp(path + n - name_len, wanted, name_len) != 0) return;
  if (n == name_len ? !bare : path[n - name_len - 1] != '/') return;
  if (++*seen != atoi(colon + 1)) return;
  char mark[4096];
  snprintf(mark, sizeof mark, "%.*s", (int)(go - mark_at - 1), mark_at + 1);
  const int m = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (m >= 0) close(m);
  while (access(go + 1, F_OK) != 0) usleep(2000);
}

/* QEL_LINK_PAUSE=NAME:NTH:MARK:GO: the NTH link (link or linkat, counted
 * from 1) that puts a file in place under a name ending with "/NAME" (any
 * case) first makes the file MARK and then waits, nothing linked yet,
 * until the file GO exists; then it is linked as usual.  A lock file is
 * put in place so: the program is held just before it takes the lock,
 * while a test takes it as another program would. */
static void link_pause(const char* to) {
  static int seen = 0;
  pause_named("QEL_LINK_PAUSE", to, &seen, 0);
}

int link(const char* from, const char* to) {
  static link_fn real = NULL;
  if (!real) real = (link_fn)dlsym(RTLD_NEXT, "link");
  link_pause(to);
  const int err = call_fault("link");
  if (err) {
    errno = err;
    return -1;
  }
  return real(from, to);
}

typedef int (*linkat_fn)(int, const char*, int, const char*, int);

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
  static linkat_fn real = NULL;
  if (!real) real = (linkat_fn)dlsym(RTLD_NEXT, "linkat");
  link_pause(to);
  const int err = call_fault("linkat");
  if (err) {
    errno = err;
    return -1;
  }
  return real(fromdir, from, todir, to, flags);
}

int rename(const char* from, const char* to) {
  static link_fn real = NULL;
  if (!real) real = (link_fn)dlsym(RTLD_NEXT, "rename");
  const int err = call_fault("rename");
  if (err) {
    errno = err;
    return -1;
  }
  return real(from, to);
}

int fsync(int fd) {
  static fsync_fn real = NULL;
  if (!real) real = (fsync_fn)dlsym(RTLD_NEXT, "fsync");
  struct stat st;
  const int err = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? call_fault("dirsync") : 0;
  if (err) {
    errno = err;
    return -1;
  }
  return real(fd);
}

/* QEL_UNLINK_PAUSE=NAME:NTH:MARK:GO: the NTH unlink (unlink, unlinkat or
 * remove, counted from 1) of a file named NAME (any case; a path ending with "/NAME")
 * first makes the file MARK and then waits, the file still there, until the
 * file GO exists; then it is removed as usual.  A program ending its work
 * removes its journals and its lock file so: it is held at that very
 * removal while a test starts another program beside it. */
static void unlink_pause(const char* path) {
  static int seen = 0;
  pause_named("QEL_UNLINK_PAUSE", path, &seen, 1);
}

/* The removal of a journal failing (QEL_CALL_FAULT=unlink~:ERRNO:NTH). */
static int journal_unlink_fault(const char* path) {
  const size_t n = path ? strlen(path) : 0;
  return n > 0 && path[n - 1] == '~' ? call_fault("unlink~") : 0;
}

typedef int (*unlink_fn)(const char*);
typedef int (*unlinkat_fn)(int, const char*, int);

int unlink(const char* path) {
  static unlink_fn real = NULL;
  if (!real) real = (unlink_fn)dlsym(RTLD_NEXT, "unlink");
  unlink_pause(path);
  const int err = journal_unlink_fault(path);
  if (err) {
    errno = err;
    return -1;
  }
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static unlinkat_fn real = NULL;
  if (!real) real = (unlinkat_fn)dlsym(RTLD_NEXT, "unlinkat");
  if ((flags & AT_REMOVEDIR) == 0) unlink_pause(path);
  const int err = (flags & AT_REMOVEDIR) == 0 ? journal_unlink_fault(path) : 0;
  if (err) {
    errno = err;
    return -1;
  }
  return real(dir, path, flags);
}

int remove(const char* path) {
  static unlink_fn real = NULL;
  if (!real) real = (unlink_fn)dlsym(RTLD_NEXT, "remove");
  unlink_pause(path);
  const int err = journal_unlink_fault(path);
  if (err) {
    errno = err;
    return -1;
  }
  return real(path);
}

/* QEL_OPEN_FAULT=NAME:ERRNO: every open of a file whose base name is NAME
 * (any case; a NAME ending with "*" stands for every name starting with
 * what comes before it) fails with ERRNO, nothing opened: EACCES as a file
 * the user may not open, and as a process that is not root meets one.
 * NAME:ERRNO:w fails only the opens for writing (O_WRONLY, O_RDWR, O_CREAT):
 * EROFS as a read-only disk refuses them while it still lets the file be
 * read.  Several, separated by commas.  The errno of the failure, 0 for
 * an open to make. */
static int one_open_fault(const char* wanted, const char* end, const char* path, int flags) {
  const char* colon = memchr(wanted, ':', (size_t)(end - wanted));
  if (!colon || colon == wanted) return 0;
  const char* only = memchr(colon + 1, ':', (size_t)(end - colon - 1));
  if (only && only[1] == 'w' && (flags & (O_WRONLY | O_RDWR | O_CREAT)) == 0) return 0;
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  size_t name_len = (size_t)(colon - wanted);
  const int prefix = wanted[name_len - 1] == '*';
  if (prefix) --name_len;
  if (prefix ? strncasecmp(base, wanted, name_len) != 0
             : strlen(base) != name_len || strncasecmp(base, wanted, name_len) != 0)
    return 0;
  return atoi(colon + 1);
}

static int open_fault(const char* path, int flags) {
  const char* wanted = getenv("QEL_OPEN_FAULT");
  if (!wanted || !path) return 0;
  while (*wanted) {
    const char* end = strchr(wanted, ',');
    if (!end) end = wanted + strlen(wanted);
    const int err = one_open_fault(wanted, end, path, flags);
    if (err) return err;
    wanted = *end ? end + 1 : end;
  }
  return 0;
}

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);

static int open_through(const char* symbol, const char* path, int flags, mode_t mode) {
  const int err = open_fault(path, flags);
  if (err) {
    errno = err;
    return -1;
  }
  open_fn real = (open_fn)dlsym(RTLD_NEXT, symbol);
  return real(path, flags, mode);
}

static mode_t mode_of(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return open_through("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  return open_through("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  const int err = open_fault(path, flags);
  if (err) {
    errno = err;
    return -1;
  }
  openat_fn real = (openat_fn)dlsym(RTLD_NEXT, "openat");
  return real(dir, path, flags, mode);
}
