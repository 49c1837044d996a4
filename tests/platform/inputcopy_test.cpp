// The copy of an outside input: what it reads is refused as every outside
// input is (no plain file, past its bound), before anything is made; a
// target that cannot be written is a failed write of the run.
#include "platform/inputcopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dosfile.h"

namespace inputcopy_test {

namespace {

// Each case works in a new directory under /tmp: it writes a source there, runs plat::copy_input
// on it, then checks the returned code, the target and plat::write_failure(). That failure record
// is kept in plat and not in the fixture, so it is cleared before and after each case, or one
// case's failure would show up in the next.
class InputCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the template must be a writable array.
    char tmpl[] = "/tmp/qelcopy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    plat::forget_write_failures();
  }
  void TearDown() override {
    plat::forget_write_failures();
    std::system(("rm -rf " + root_).c_str());
  }
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are in
    // the file before the copy starts.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& name) const {
    struct stat st {};
    // lstat does not follow links, so even a dangling link left under the name counts as existing.
    return ::lstat(path(name).c_str(), &st) == 0;
  }
  std::string root_;
};

TEST_F(InputCopy, APlainFileUpToItsBoundIsCopiedWhole) {
  const struct {
    const char* what;
    std::string bytes;
    int64_t max;
  } cases[] = {
      {"empty", "", 10},
      {"at its bound", std::string(10, 'a'), 10},
      {"several blocks", std::string(200000, 'b') + "end", 300000},
  };
  // The bound is inclusive: 10 bytes pass with max 10, while the next test has 11 refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("in", c.bytes);
    EXPECT_EQ(plat::copy_input(path("in"), path("out"), c.max), plat::kCopyDone);
    EXPECT_EQ(read("out"), c.bytes);
    EXPECT_EQ(plat::write_failure(), 0);
  }
}

TEST_F(InputCopy, WhatIsNoPlainFileOrPastItsBoundIsRefusedAndNothingMade) {
  // Nothing writes to this pipe, so a plain blocking open for reading would hang here.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", path("zero").c_str()), 0);
  write("long", std::string(11, 'x'));
  write("huge", "start");
  // Extends the 5 bytes to a sparse 3 GiB; cut to a signed 32-bit int, that size would be negative
  // and slip under the bound of 10.
  ASSERT_EQ(::truncate(path("huge").c_str(), 3LL << 30), 0);
  const struct {
    const char* name;
    int err;
  } cases[] = {
      {"pipe", ENXIO}, {"folder", EISDIR}, {"zero", ENXIO}, {"long", EFBIG}, {"huge", EFBIG}, {"none", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "long" and "huge" both expect EFBIG, so a value left from the case before could pass for a
    // new one.
    errno = 0;
    EXPECT_EQ(plat::copy_input(path(c.name), path("out"), 10), plat::kCopyInputFailed);
    EXPECT_EQ(errno, c.err);
    EXPECT_FALSE(exists("out"));
    // A refused input is no failed write.
    EXPECT_EQ(plat::write_failure(), 0);
  }
}

TEST_F(InputCopy, ATargetThatCannotBeMadeIsAFailedWrite) {
  write("in", "text");
  errno = 0;
  // ENOENT is also what the absent input "none" gives; the returned code tells the two sides
  // apart.
  EXPECT_EQ(plat::copy_input(path("in"), path("missing/out"), 10), plat::kCopyOutputFailed);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(plat::write_failure(), ENOENT);
  EXPECT_EQ(read("in"), "text");
}

}  // namespace

}  // namespace inputcopy_test
