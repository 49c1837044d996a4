// The small disk (smalldisk.h): a tmpfs mounted in the test process's own
// mount namespace, with a filler file.
#include "support/smalldisk.h"

#include "platform/dosfile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qeltest {
namespace {

constexpr uint64_t kPage = 4096;

// The process's own mount namespace, made once; "" or why it failed.  Its
// mounts are private, so the host's tree never sees them, and they go when
// the process (the namespace's last member) ends.
const std::string& privateNamespace() {
  static const std::string why = [] () -> std::string {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    return "";
  }();
  return why;
}

std::string fillerPath(const std::string& dir) { return dir + "/.filler"; }

}  // namespace

SmallDisk::SmallDisk(const std::string& dir, uint64_t bytes) : dir_(dir) {
  why_ = privateNamespace();
  if (!why_.empty()) return;
  const uint64_t size = (bytes + kPage - 1) / kPage * kPage;
  const std::string opts = "size=" + std::to_string(size) + ",mode=0777";
  if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, opts.c_str()) != 0) {
    why_ = "mount tmpfs " + dir + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  unfill();
  // A program the test started may still hold a file open (a killed run's
  // child): a lazy unmount lets go once it ends.
  if (umount2(dir_.c_str(), 0) != 0) umount2(dir_.c_str(), MNT_DETACH);
}

uint64_t SmallDisk::freeBytes() const {
  struct statvfs s{};
  if (statvfs(dir_.c_str(), &s) != 0) return 0;
  return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

void SmallDisk::unfill() { ::unlink(fillerPath(dir_).c_str()); }

bool SmallDisk::readOnly(bool on) {
  if (!mounted_) return false;
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0);
  return mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
}

bool SmallDisk::leaveFree(uint64_t bytes) {
  if (!mounted_) return false;
  unfill();
  const uint64_t all = freeBytes();
  if (bytes > all) return false;
  const uint64_t fill = (all - bytes) / kPage * kPage;
  if (fill == 0) return freeBytes() == bytes;
  const int fd = ::open(fillerPath(dir_).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  // Written, not fallocated: tmpfs counts written pages.
  static const std::string chunk(64 * kPage, 'F');
  uint64_t left = fill;
  bool good = true;
  while (left > 0 && good) {
    const size_t n = static_cast<size_t>(left < chunk.size() ? left : chunk.size());
    const ssize_t w = ::write(fd, chunk.data(), n);
    if (w <= 0) good = false;
    else left -= static_cast<uint64_t>(w);
  }
  if (::close(fd) != 0) good = false;
  return good && freeBytes() == bytes;
}

bool waitForHandedCloses() {
  int p[2];
  if (::pipe(p) != 0) return false;
  plat::close_later(p[1]);
  char c;
  ssize_t n;
  while ((n = ::read(p[0], &c, 1)) > 0 || (n < 0 && errno == EINTR)) {
  }
  ::close(p[0]);
  return true;
}

}  // namespace qeltest
