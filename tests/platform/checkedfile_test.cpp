// Checked outputs in whole pieces, and inputs read to a limit: what lands
// on the disk in each mode, a full device, a disk that fills part way.
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "support/harness.h"
#include "support/smalldisk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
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

// A plain file that holds the bytes already is left as it is: the same
// file, nothing beside it, and no room asked for on a full disk.  One
// whose bytes differ by one byte, by its length, or that is a link to a
// file of those bytes is replaced by a plain file of them.
TEST(ReplaceWithContent, TheSameBytesAreNotWrittenAgain) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 128 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string data = "KAT#0##2#T#1#KART#1#*#N###";
  const auto inode = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(::lstat(box.path(name).c_str(), &st), 0);
    return st.st_ino;
  };
  box.write("QELD.PAR", data);
  const ino_t before = inode("QELD.PAR");
  ASSERT_TRUE(disk.leaveFree(0));
  EXPECT_EQ(plat::replace_with_content(box.path("QELD.PAR"), data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(inode("QELD.PAR"), before);
  EXPECT_EQ(box.read("QELD.PAR"), data);
  disk.unfill();
  EXPECT_EQ(box.files(), std::vector<std::string>({"QELD.PAR"}));
  struct Case {
    const char* what;
    std::string held;
    bool link;
  };
  const Case cases[] = {
      {"one byte differs", "KAT#0##2#T#1#KART#1#*#T###", false},
      {"one byte more", data + "#", false},
      {"one byte less", data.substr(1), false},
      {"empty", "", false},
      {"a link to a file of the same bytes", data, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(box.path("QELD.PAR").c_str());
    if (c.link) {
      box.write("OTHER.PAR", c.held);
      ASSERT_EQ(::symlink("OTHER.PAR", box.path("QELD.PAR").c_str()), 0);
    } else {
      box.write("QELD.PAR", c.held);
    }
    const ino_t old = inode("QELD.PAR");
    EXPECT_EQ(plat::replace_with_content(box.path("QELD.PAR"), data.data(), static_cast<uint32_t>(data.size())), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(box.path("QELD.PAR").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(st.st_ino, old);
    EXPECT_EQ(box.read("QELD.PAR"), data);
    if (c.link) {
      EXPECT_EQ(box.read("OTHER.PAR"), c.held);
    }
  }
}

TEST(ReadFileUpto, ReadsAPlainFileToTheEndOrToTheLimit) {
  Sandbox box;
  box.write("SHORT", "0102");
  box.mkdir("DIR");
  ASSERT_EQ(::mkfifo(box.path("PIPE").c_str(), 0644), 0);
  struct Case {
    std::string path;
    size_t max;
    bool ok;
    int err;  // when not ok
    std::string expected;
  };
  const std::vector<Case> cases = {
      {box.path("SHORT"), 20, true, 0, "0102"},
      {box.path("SHORT"), 2, true, 0, "01"},
      // Anything but a plain file is refused at once, never read to the
      // limit nor waited for.
      {"/dev/full", 20, false, ENXIO, ""},
      {"/dev/zero", 200000, false, ENXIO, ""},
      {box.path("PIPE"), 20, false, ENXIO, ""},
      {box.path("DIR"), 20, false, EISDIR, ""},
      {box.path("MISSING"), 20, false, ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string data = "junk";
    errno = 0;
    EXPECT_EQ(plat::read_file_upto(c.path, c.max, data), c.ok);
    if (!c.ok) EXPECT_EQ(errno, c.err);
    if (!c.ok) EXPECT_EQ(plat::not_plain(errno), c.err == ENXIO || c.err == EISDIR);
    EXPECT_EQ(data, c.expected);
  }
}

// An input that must be a plain file: anything else is refused at once - a
// pipe nobody writes does not hold the open - (ENXIO, a folder EISDIR:
// not_plain), a plain file (also through a link) is opened and reads as
// written; a bound refuses a longer file (EFBIG) before it is read.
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
      {box.path("PIPE"), ENXIO, ""},       {box.path("ZERO"), ENXIO, ""},    {"/dev/null", ENXIO, ""},
      {box.path("DIR"), EISDIR, ""},       {box.path("NONE"), ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    const int h = plat::open_plain(c.path);
    if (c.err != 0) {
      EXPECT_LT(h, 0);
      EXPECT_EQ(errno, c.err);
      EXPECT_EQ(plat::not_plain(errno), c.err != ENOENT);
      std::FILE* f = plat::fopen_plain(c.path);
      EXPECT_EQ(f, nullptr);
      if (f) std::fclose(f);
      // A pipe opened for writing too is never waited for.
      EXPECT_LT(plat::open_plain(c.path, O_RDWR), 0);
      continue;
    }
    ASSERT_GE(h, 3);
    char buf[16] = {};
    EXPECT_EQ(plat::read_input(h, buf, sizeof buf), static_cast<int32_t>(c.content.size()));
    EXPECT_EQ(std::string(buf), c.content);
    plat::close_settled(h);
    std::FILE* f = plat::fopen_plain(c.path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), c.content.size());
    std::fclose(f);
  }
  // The bound: a file of its length is opened, one byte more is refused.
  const struct {
    int64_t max;
    int err;
  } bounds[] = {{4, 0}, {3, EFBIG}, {0, EFBIG}};
  for (const auto& b : bounds) {
    SCOPED_TRACE(b.max);
    errno = 0;
    const int h = plat::open_input(box.path("PLAIN"), b.max);
    if (b.err == 0) {
      EXPECT_GE(h, 3);
      plat::close_settled(h);
    } else {
      EXPECT_LT(h, 0);
      EXPECT_EQ(errno, b.err);
      EXPECT_FALSE(plat::not_plain(errno));
      EXPECT_EQ(plat::fopen_input(box.path("PLAIN"), b.max), nullptr);
    }
  }
  EXPECT_LT(plat::open_input(box.path("PIPE"), 100), 0);
  EXPECT_EQ(errno, ENXIO);
}

// A stream of an outside input: binary or in text mode (CR LF read as
// "\n"), it seeks (a caller that reads a file twice), and its lines are
// read to a bound, the rest of a longer line passed over.
TEST(OpenPlain, StreamsAndBoundedLines) {
  Sandbox box;
  box.write("TEXT", "ab\r\ncd\r\n" + std::string(5000, 'x') + "\nlast");
  std::FILE* t = plat::fopen_input(box.path("TEXT"), 1 << 20, true);
  ASSERT_NE(t, nullptr);
  std::string line;
  bool longer = true;
  ASSERT_TRUE(plat::read_line(t, 100, line, &longer));
  EXPECT_EQ(line, "ab");
  EXPECT_FALSE(longer);
  ASSERT_TRUE(plat::read_line(t, 100, line, &longer));
  EXPECT_EQ(line, "cd");
  ASSERT_TRUE(plat::read_line(t, 100, line, &longer));
  EXPECT_EQ(line, std::string(100, 'x'));
  EXPECT_TRUE(longer);
  ASSERT_TRUE(plat::read_line(t, 100, line, &longer));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(longer);
  EXPECT_FALSE(plat::read_line(t, 100, line, &longer));
  ASSERT_EQ(std::fseek(t, 0, SEEK_SET), 0);
  ASSERT_TRUE(plat::read_line(t, 100, line));
  EXPECT_EQ(line, "ab");
  std::fclose(t);
  // Binary: the CR stays.
  std::FILE* b = plat::fopen_input(box.path("TEXT"), 1 << 20);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(plat::read_line(b, 100, line));
  EXPECT_EQ(line, "ab\r");
  std::fclose(b);
  // Past its bound the stream is not opened.
  EXPECT_EQ(plat::fopen_input(box.path("TEXT"), 10, true), nullptr);
  EXPECT_EQ(errno, EFBIG);
}

// The sanitizer build's leak check, when the run has it (null otherwise):
// nonzero when it finds memory nothing points to any more.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

// Streams still open are no lost memory: a program may end with a key
// script or an input open (a stop taken while it is read), and the leak
// check run then must find each stream's state.  Streams of each kind are
// opened, some closed in an order that takes them from the middle, the
// newest and the oldest of those open, and the check runs with the rest
// open (only in the sanitizer build, which has it); they still read and
// write as before.
TEST(OpenPlain, StreamsLeftOpenAreNoLostMemory) {
  Sandbox box;
  box.write("IN", "ab\r\ncd\r\n");
  std::vector<std::FILE*> open;
  for (int i = 0; i < 6; ++i) {
    std::FILE* f = i % 3 == 0   ? plat::fopen_input(box.path("IN"), 100)
                   : i % 3 == 1 ? plat::fopen_input(box.path("IN"), 100, true)
                                : plat::fopen(box.path("OUT" + std::to_string(i)), "w");
    ASSERT_NE(f, nullptr) << i;
    open.push_back(f);
  }
  // The third (in the middle), then the sixth (the newest), then the first
  // (the oldest).
  for (const size_t at : {2, 4, 0}) {
    std::fclose(open[at]);
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (__lsan_do_recoverable_leak_check) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a stream's state taken for lost";
  }
  std::string line;
  ASSERT_TRUE(plat::read_line(open[0], 100, line));  // the second, text mode
  EXPECT_EQ(line, "ab");
  for (std::FILE* f : open) EXPECT_EQ(std::fclose(f), 0);
}

// Every read of an outside input (read_input, pread_input, the streams'
// refills, read_file_upto's blocks) looks at a stop first, once per
// block: the stop layer's way of taking it is called before each.
int g_looks = 0;
void countLook() { ++g_looks; }

TEST(OpenPlain, EveryBlockOfAnInputLooksAtAStop) {
  Sandbox box;
  box.write("DATA", std::string(200000, 'd'));
  plat::set_read_stop(countLook);
  g_looks = 0;
  std::string data;
  ASSERT_TRUE(plat::read_file_upto(box.path("DATA"), 1 << 20, data));
  EXPECT_EQ(data.size(), 200000u);
  // Four blocks of 64 KB and the read that finds the end.
  EXPECT_EQ(g_looks, 5);
  g_looks = 0;
  const int h = plat::open_plain(box.path("DATA"));
  char buf[16];
  EXPECT_EQ(plat::read_input(h, buf, sizeof buf), 16);
  EXPECT_EQ(plat::pread_input(h, buf, sizeof buf, 100), 16);
  EXPECT_EQ(plat::read(h, buf, sizeof buf), 16) << "a read of the program's own file";
  plat::close_settled(h);
  EXPECT_EQ(g_looks, 2);
  g_looks = 0;
  std::FILE* f = plat::fopen_plain(box.path("DATA"));
  ASSERT_NE(f, nullptr);
  size_t total = 0;
  for (int c = std::getc(f); c != EOF; c = std::getc(f)) ++total;
  std::fclose(f);
  EXPECT_EQ(total, 200000u);
  EXPECT_GE(g_looks, 2);
  // Back to the stop layer's way (it takes nothing while no stop is asked).
  plat::set_read_stop(plat::take_stop);
}

// A program may end with its streams open: a stop taken in the middle of a
// read of an input (the reader never gets to its close), or an end while a
// key script or an output is still open.  The end loses nothing and the
// process ends with its own code, also in the sanitizer build, whose leak
// check at the end would otherwise find the state of each stream lost and
// end the process with its own code instead.
TEST(OpenPlain, StreamsOpenAtTheEndOfTheRunAreNoLoss) {
  struct Case {
    const char* name;
    bool text;  // the input read in text mode
    bool stop;  // a stop taken at the input's read; else an end with all open
  };
  const Case cases[] = {
      {"a stop in a binary input's read", false, true},
      {"a stop in a text input's read", true, true},
      {"an end with the streams open", false, false},
      {"an end with the streams open, text", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("INPUT", std::string(100000, '5'));
    const std::string input = box.path("INPUT"), output = box.path("OUT.TXT");
    EXPECT_EXIT(
        {
          plat::install_stop_signals();
          std::FILE* out = plat::fopen(output, "w");
          std::FILE* in = plat::fopen_input(input, 1 << 20, c.text);
          if (out == nullptr || in == nullptr) std::_Exit(3);
          if (std::fputs("x\n", out) < 0 || std::fflush(out) != 0) std::_Exit(4);
          if (std::getc(in) != '5') std::_Exit(5);
          if (!c.stop) std::exit(0);
          plat::request_stop(SIGTERM);
          // The next refill of the input's buffer takes the stop.
          for (int k = 0; k < 100000; ++k) std::getc(in);
          std::_Exit(6);
        },
        ::testing::ExitedWithCode(c.stop ? 128 + SIGTERM : 0), "");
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
