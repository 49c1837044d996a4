// The full-disk sweeps of the end-to-end tests, in one place: an operation
// of a program run on a small disk of its own (a tmpfs per case, see
// smalldisk.h) at each free size of a table, and an output put on
// /dev/full, where every write fails.
//
//   class ImportSweep : public ::testing::TestWithParam<int> {};
//   TEST_P(ImportSweep, SaidOnceOrDone) {
//     qeltest::TightBox box;
//     if (!box.ok()) GTEST_SKIP() << box.why();
//     ... write the database into box (all the disk's space free) ...
//     ASSERT_TRUE(box.leave(GetParam()));
//     const RunResult r = box.run("DAQ", {"bazospis"}, keys);
//     box.unfill();  // the space back, for the checks that read files
//     ...
//   }
//   INSTANTIATE_TEST_SUITE_P(FreeSizes, ImportSweep,
//                            ::testing::ValuesIn(qeltest::freeSizes()), qeltest::freeSizeName);
//
// A sweep that says "the message once" counts the bells of the run
// (RunResult::bells): every numbered message waiting for Esc rings one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/smalldisk.h"

namespace qeltest {

// The free sizes of a sweep in KB: 0 up to `to` in steps of `step`.
std::vector<int> freeSizes(int to = 128, int step = 4);
// A case's name for its free size: "Free12KB".
std::string freeSizeName(const ::testing::TestParamInfo<int>& info);

// A sandbox on a small disk of its own (1 MB unless asked otherwise).
class TightBox : public Sandbox {
 public:
  explicit TightBox(uint64_t bytes = 1 << 20);
  // Whether the disk could be had (root, a mount namespace); why not.
  bool ok() const { return disk_.ok(); }
  const std::string& why() const { return disk_.why(); }
  // Leaves kb KB free for what the program writes: false (with a failure
  // added to the test) when the disk cannot be brought there.
  bool leave(int kb);
  // Gives the disk's space back (the filler removed), so that the checks
  // after a run may read and open what it left.
  void unfill() { disk_.unfill(); }
  // The disk read-only (every write fails with EROFS) or writable again.
  bool readOnly(bool on) { return disk_.readOnly(on); }

 private:
  SmallDisk disk_;
};

// Puts /dev/full in the place of the sandbox's file `name` (a link): every
// write of it fails with ENOSPC, reads find nothing.  False when the link
// cannot be made.
bool onFullDevice(const Sandbox& box, const std::string& name);

}  // namespace qeltest
