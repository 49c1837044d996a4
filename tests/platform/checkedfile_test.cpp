// Checked outputs in whole pieces, and inputs read to a limit: what lands
// on the disk in each mode, a full device, a disk that fills part way.
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "support/harness.h"
#include "support/smalldisk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace checkedfile_test {

namespace {

using qeltest::Sandbox;

// Each mode over a file that held "old\n" (raw): what the file holds after
// "a\nb" and a put of "\n" were written and the file closed.
TEST(CheckedFile, ModesWriteWhatFopenWould) {
  struct Case {
    const char* mode;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"w", "a\r\nb\r\n"},
      {"wb", "a\nb\n"},
      {"a", "old\na\r\nb\r\n"},
      {"ab", "old\na\nb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Sandbox box;
    box.write("F.TXT", "old\n");
    plat::CheckedFile f;
    ASSERT_TRUE(f.open(box.path("F.TXT"), c.mode));
    f.write("a\nb");
    f.put('\n');
    EXPECT_TRUE(f.close());
    EXPECT_EQ(f.error(), 0);
    EXPECT_EQ(box.read("F.TXT"), c.expected);
  }
}

TEST(CheckedFile, AFileThatCannotBeMadeIsNoWriteFailure) {
  Sandbox box;
  plat::CheckedFile f;
  EXPECT_FALSE(f.open(box.path("no/such/dir/F.TXT"), "w"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.error(), 0);
  EXPECT_FALSE(f.open(box.path("F.TXT"), "r")) << "not an output mode";
}

// A full device takes nothing: the first flush fails with its errno, the
// failure is kept and noted for the run, and later writes are dropped.
TEST(CheckedFile, AFullDeviceFailsTheFlushAndTheClose) {
  plat::CheckedFile f;
  ASSERT_TRUE(f.open("/dev/full", "a"));
  f.format("**** DATA: %s\n", "x");
  EXPECT_FALSE(f.flush());
  EXPECT_EQ(f.error(), ENOSPC);
  EXPECT_NE(plat::write_failure(), 0);
  f.write("more");
  EXPECT_FALSE(f.flush());
  EXPECT_FALSE(f.close());
  EXPECT_EQ(f.error(), ENOSPC);
}

// On a disk that fills part way, each flushed piece lands whole or not at
// all: the file ends with the last line that fitted, never part of one.
TEST(CheckedFile, ADiskThatFillsKeepsTheLastWholePiece) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 128 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string line(999, 'x');
  for (uint64_t free : {0u, 4096u, 8192u}) {
    SCOPED_TRACE(free);
    ::unlink(box.path("LOG").c_str());
    ASSERT_TRUE(disk.leaveFree(free));
    plat::CheckedFile f;
    ASSERT_TRUE(f.open(box.path("LOG"), "ab"));
    int written = 0;
    for (int i = 0; i < 20; ++i) {
      f.format("%s\n", line.c_str());
      if (!f.flush()) break;
      ++written;
    }
    EXPECT_FALSE(f.close());
    EXPECT_EQ(f.error(), ENOSPC);
    EXPECT_EQ(written, static_cast<int>(free / 1000));
    EXPECT_EQ(box.read("LOG").size(), static_cast<size_t>(written) * 1000);
  }
}

// A rewrite the disk does not take whole leaves the file as it was and no
// file beside it; with room it replaces the file.
TEST(ReplaceWithContent, WholeOrNotAtAll) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 128 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  box.write("QELD.PAR", "old#");
  const std::string data(10000, 'n');
  ASSERT_TRUE(disk.leaveFree(4096));
  EXPECT_EQ(plat::replace_with_content(box.path("QELD.PAR"), data.data(), 10000), -2);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_NE(plat::write_failure(), 0);
  EXPECT_EQ(box.read("QELD.PAR"), "old#");
  disk.unfill();
  EXPECT_EQ(box.files(), std::vector<std::string>({"QELD.PAR"}));
  EXPECT_EQ(plat::replace_with_content(box.path("QELD.PAR"), data.data(), 10000), 0);
  EXPECT_EQ(box.read("QELD.PAR"), data);
  EXPECT_EQ(box.files(), std::vector<std::string>({"QELD.PAR"}));
  EXPECT_EQ(plat::replace_with_content(box.path("no/QELD.PAR"), data.data(), 10000), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(ReadFileUpto, ReadsToTheEndOrToTheLimit) {
  Sandbox box;
  box.write("SHORT", "0102");
  struct Case {
    std::string path;
    size_t max;
    bool ok;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {box.path("SHORT"), 20, true, "0102"},
      {box.path("SHORT"), 2, true, "01"},
      {"/dev/full", 20, true, std::string(20, '\0')},
      {"/dev/zero", 200000, true, std::string(200000, '\0')},
      {box.path("MISSING"), 20, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string data = "junk";
    EXPECT_EQ(plat::read_file_upto(c.path, c.max, data), c.ok);
    EXPECT_EQ(data, c.expected);
  }
}

// An input that must be a plain file: anything else is refused (EINVAL)
// at once - a pipe nobody writes does not hold the open -, a plain file
// (also through a link) is opened for reading and reads as written.
TEST(OpenPlain, APlainFileOrNothingAndNeverAWait) {
  Sandbox box;
  box.write("PLAIN", "0102");
  box.write("EMPTY", "");
  box.mkdir("DIR");
  ASSERT_EQ(::mkfifo(box.path("PIPE").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(box.path("PLAIN").c_str(), box.path("LINK").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", box.path("ZERO").c_str()), 0);
  struct Case {
    std::string path;
    int err;  // 0: opened
    std::string content;
  };
  const std::vector<Case> cases = {
      {box.path("PLAIN"), 0, "0102"},      {box.path("LINK"), 0, "0102"},    {box.path("EMPTY"), 0, ""},
      {box.path("PIPE"), EINVAL, ""},      {box.path("ZERO"), EINVAL, ""},   {"/dev/null", EINVAL, ""},
      {box.path("DIR"), EINVAL, ""},       {box.path("NONE"), ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    const int h = plat::open_plain(c.path);
    if (c.err != 0) {
      EXPECT_LT(h, 0);
      EXPECT_EQ(errno, c.err);
      std::FILE* f = plat::fopen_plain(c.path);
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      continue;
    }
    ASSERT_GE(h, 3);
    char buf[16] = {};
    EXPECT_EQ(plat::read(h, buf, sizeof buf), static_cast<int32_t>(c.content.size()));
    EXPECT_EQ(std::string(buf), c.content);
    plat::close_settled(h);
    std::FILE* f = plat::fopen_plain(c.path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), c.content.size());
    std::fclose(f);
  }
}

// Only a missing name or a plain file is an output's to replace.
TEST(MayReplace, APlainFileOrNothing) {
  Sandbox box;
  box.write("PLAIN", "x");
  box.mkdir("DIR");
  ASSERT_EQ(::symlink(box.path("PLAIN").c_str(), box.path("LINK").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/full", box.path("FULL").c_str()), 0);
  struct Case {
    std::string path;
    bool expected;
  };
  const std::vector<Case> cases = {
      {box.path("PLAIN"), true}, {box.path("NONE"), true},  {box.path("DIR"), false},
      {box.path("LINK"), false}, {box.path("FULL"), false}, {"/dev/null", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::may_replace(c.path), c.expected) << c.path;
}

}  // namespace

}  // namespace checkedfile_test
