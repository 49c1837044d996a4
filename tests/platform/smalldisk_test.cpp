// The full-disk tests' small disk: the free space it is told to leave is
// what a program finds, and a write beyond it fails as on a full disk,
// every later growing write too.
#include "support/smalldisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/harness.h"

namespace smalldisk_test {

// Appends n bytes to the file; the bytes written before a failure.
size_t append(const std::string& path, size_t n) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return 0;
  const std::string block(n, 'x');
  const ssize_t w = ::write(fd, block.data(), n);
  ::close(fd);
  return w < 0 ? 0 : static_cast<size_t>(w);
}

TEST(SmallDisk, LeavesTheFreeSpaceAskedAndThenFills) {
  qeltest::Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  for (uint64_t free : {0u, 4096u, 8192u, 65536u}) {
    SCOPED_TRACE(free);
    ASSERT_TRUE(disk.leaveFree(free));
    EXPECT_EQ(disk.freeBytes(), free);
    // Exactly what is free fits; one page more does not, nor does any
    // later write.
    ::unlink(box.path("f").c_str());
    EXPECT_EQ(append(box.path("f"), free), free);
    EXPECT_EQ(append(box.path("f"), 4096), 0u);
    EXPECT_EQ(append(box.path("f"), 1), 0u);
    ::unlink(box.path("f").c_str());
  }
  EXPECT_FALSE(disk.leaveFree(1024 * 1024));
  disk.unfill();
  EXPECT_GE(disk.freeBytes(), 250u * 1024);
}

}  // namespace smalldisk_test
