/*
 * Gives the storage fuzz targets a scratch directory and a repeatable random sequence. A target
 * calls enter before put, drop, exists or length, since these resolve bare names against the
 * current directory. It calls seed for each input, because next advances one state shared by the
 * whole process.
 */
#include "fuzzwork.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzwork {

namespace {

std::string g_dir;
uint32_t g_rng;

void removeDir() {
  if (g_dir.empty()) return;
  if (DIR* d = ::opendir(g_dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ::unlink((g_dir + "/" + e->d_name).c_str());
    ::closedir(d);
  }
  ::rmdir(g_dir.c_str());
}

}  // namespace

void enter() {
  if (!g_dir.empty()) return;
  std::string root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = root + "/qelfz-XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated buffer.
  t.push_back(0);
  if (!::mkdtemp(t.data()) || ::chdir(t.data()) != 0) {
    std::perror("fuzz work directory");
    std::abort();
  }
  g_dir = t.data();
  std::atexit(removeDir);
}

void put(const char* name, const uint8_t* p, size_t n) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (n && ::write(fd, p, n) != static_cast<ssize_t>(n)) std::abort();
  ::close(fd);
}

void drop(const char* name) { ::unlink(name); }

bool exists(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0;
}

int64_t length(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "storage fuzz: %s\n", what);
    std::abort();
  }
}

void seed(const uint8_t* data, size_t size) {
  g_rng = static_cast<uint32_t>(size) * 2654435761u;
  // The size and every seventh byte enter the state: 15 bytes give offsets 0, 7 and 14.
  for (size_t i = 0; i < size; i += 7) g_rng = g_rng * 31u + data[i];
}

uint32_t next() {
  g_rng = g_rng * 1103515245u + 12345u;
  // The low bits of such a generator repeat quickly, and callers take small remainders such as
  // next() % 4.
  return g_rng >> 8;
}

}  // namespace fuzzwork
