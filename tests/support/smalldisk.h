// A small disk for the full-disk tests: a tmpfs of its own, mounted over a
// directory (a sandbox's, before anything is written to it) in a mount
// namespace private to the test process, so that nothing is left mounted
// when the process ends, however it ends.  A filler file leaves exactly the
// free space a case wants; unlike a single failing write, every later
// growing write then fails too, as on a real full disk.
//
//   qeltest::Sandbox box;
//   qeltest::SmallDisk disk(box.dir(), 1 << 20);
//   if (!disk.ok()) GTEST_SKIP() << disk.why();
//   ... write the database into box ...
//   disk.leaveFree(16 * 1024);
//   auto r = box.run("qel", ...);
//
// Mounting needs the right to make a mount namespace (root, as in CI); where
// it is missing ok() is false and why() says so.
#pragma once

#include <cstdint>
#include <string>

namespace qeltest {

class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` (rounded up to whole pages) over `dir`.
  SmallDisk(const std::string& dir, uint64_t bytes);
  ~SmallDisk();  // the filler removed, the tmpfs unmounted
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& dir() const { return dir_; }

  // The bytes free for a new file's data now.
  uint64_t freeBytes() const;
  // Grows or shrinks the filler file (".filler" in the directory) so that
  // `bytes` (a multiple of the page size) stay free; false when the disk
  // cannot be brought there (more asked than it has without the filler).
  bool leaveFree(uint64_t bytes);
  // Removes the filler: all the disk's space is free again.
  void unfill();
  // Mounts the disk again read-only (every write and create fails with
  // EROFS), or writable again: false when the remount fails.
  bool readOnly(bool on);

 private:
  std::string dir_;
  std::string why_;
  bool mounted_ = false;
};

// Waits until every close handed to plat::close_later so far is made, so
// that the space of the files they end is free again (a fork waits for them
// by itself).  The closes are made in the order handed over: one more
// handed over now, a pipe's writing end, is made after them, and the
// pipe's reader sees its end only then.  False when no pipe could be made
// (nothing waited for).
bool waitForHandedCloses();

}  // namespace qeltest
