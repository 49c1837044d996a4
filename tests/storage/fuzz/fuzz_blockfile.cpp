// Fuzz target: an arbitrary block file, and maybe a journal beside it, are
// read, repaired, written and repaired again.  Nothing may crash or hang;
// a file the repair declares sound must open for writing (its journal
// gone) and stay sound after a write open and its close.
//
// Input: byte 0 flags (1 a journal follows, 2 an index file, 4 the repair
// gets a list of its own, 8 write with the journal letter V), bytes 1-2 the
// length n of the file (little-endian), n bytes of file, the rest journal.

#include "storage/blockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_dir;

void removeDir() {
  if (g_dir.empty()) return;
  ::unlink((g_dir + "/F.DAT").c_str());
  ::unlink((g_dir + "/F.DA~").c_str());
  ::rmdir(g_dir.c_str());
}

bool setUp() {
  std::string root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = root + "/qelfz-XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  if (!::mkdtemp(t.data()) || ::chdir(t.data()) != 0) {
    std::perror("fuzz work directory");
    std::abort();
  }
  g_dir = t.data();
  std::atexit(removeDir);
  return true;
}

void put(const char* name, const uint8_t* p, size_t n) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (n && ::write(fd, p, n) != static_cast<ssize_t>(n)) std::abort();
  ::close(fd);
}

bool exists(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "storage fuzz: %s\n", what);
    std::abort();
  }
}

uint32_t g_rng;
uint32_t next() {
  g_rng = g_rng * 1103515245u + 12345u;
  return g_rng >> 8;
}

uint8_t g_buf[20000];

void closeFile(int32_t h, bool index) {
  wskext = index ? 1 : 0;
  CLOSEF(h);
  wskext = 0;
}

// Reads what can be read, as any reader of the file would.
void readAll(bool index) {
  int32_t h = 0, L = 0;
  wskext = index ? 1 : 0;
  int rc = OPENF("f.dat", 'R', &h, &L);
  wskext = 0;
  if (rc != 0) return;
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  for (int32_t n = 1; n <= blocks && n <= 64; ++n) {
    int32_t len = static_cast<int32_t>(sizeof g_buf);
    GETREC(h, n, g_buf, &len);
  }
  closeFile(h, index);
}

// A write open with a few record operations, closed again.
bool writeSome(bool index, char letter) {
  int32_t h = 0, L = 0;
  wskext = index ? 1 : 0;
  int rc = OPENF("f.dat", letter, &h, &L);
  wskext = 0;
  check(rc != ST_NOJOURNAL, "a sound file kept a journal that refuses the write open");
  if (rc != 0) return false;
  int32_t blocks = 0;
  INFORMr(h, &blocks);
  for (int i = 0; i < 12; ++i) {
    int32_t n = blocks > 0 ? static_cast<int32_t>(next() % static_cast<uint32_t>(blocks)) + 1 : 1;
    int32_t len = static_cast<int32_t>(next() % (3u * static_cast<uint32_t>(L) + 40u));
    if (len > static_cast<int32_t>(sizeof g_buf)) len = sizeof g_buf;
    std::memset(g_buf, static_cast<int>(next()), static_cast<size_t>(len < L ? L : len));
    int32_t rec = 0;
    switch (next() % 4) {
      case 0: ADDREC(h, &rec, g_buf, len, static_cast<int>(next() % 2)); break;
      case 1: PUTREC(h, n, g_buf, len); break;
      case 2: DELREC(h, n); break;
      default: {
        int32_t cap = static_cast<int32_t>(sizeof g_buf);
        GETREC(h, n, g_buf, &cap);
      }
    }
  }
  wskext = index ? 1 : 0;
  rc = CLOSEF(h);
  wskext = 0;
  check(rc == 0, "the close of a write open failed");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setUp();
  (void)ready;
  if (size < 3) return 0;
  uint8_t flags = data[0];
  size_t n = static_cast<size_t>(data[1] | (data[2] << 8));
  if (n > size - 3) n = size - 3;
  put("F.DAT", data + 3, n);
  if (flags & 1) put("F.DA~", data + 3 + n, size - 3 - n);
  else ::unlink("F.DA~");
  bool index = flags & 2;
  g_rng = static_cast<uint32_t>(size) * 2654435761u;
  for (size_t i = 0; i < size; i += 7) g_rng = g_rng * 31u + data[i];

  readAll(index);
  static int32_t list[256];
  int rc = btREST("f.dat", (flags & 4) ? static_cast<int32_t>(sizeof list) : 0, list);
  check(rc != RS_FILEOPEN, "the repair found a file left open");
  if (rc == RS_OK || rc == RS_MENDED) {
    check(!exists("F.DA~"), "a repaired file kept its journal");
    readAll(index);
    if (writeSome(index, (flags & 8) ? 'V' : 'W')) {
      check(!exists("F.DA~"), "a V journal outlived its close");
      rc = btREST("f.dat", 0, nullptr);
      check(rc == RS_OK, "a write open left a broken free list behind");
    }
  }
  CLOSEG();
  btKRON.count = 0;
  return 0;
}
