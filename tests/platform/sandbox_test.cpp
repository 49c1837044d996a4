// Where the end-to-end tests' sandboxes live: wherever TMPDIR points, a
// sandbox's path keeps to kSandboxPathMax and holds no blank, so that the
// tests that write it into a database list or a command line do not depend
// on TMPDIR; a TMPDIR that keeps to it is where they go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/harness.h"

namespace sandbox_test {

namespace {

// TMPDIR as it was, put back at the scope's end.
class KeepTmpdir {
 public:
  KeepTmpdir() {
    const char* t = std::getenv("TMPDIR");
    had_ = t != nullptr;
    if (had_) value_ = t;
  }
  ~KeepTmpdir() {
    if (had_) ::setenv("TMPDIR", value_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string value_;
};

TEST(SandboxPlace, KeepsToItsLimitsWhereverTmpdirPoints) {
  KeepTmpdir keep;
  // Folders for TMPDIR to name: too long (150 characters), and short but
  // with a blank; each removed at the end only when made here.
  std::string longDir = "/tmp/" + std::string(139, 'x') + "XXXXXX";
  const bool madeLong = ::mkdtemp(longDir.data()) != nullptr;
  const std::string blank = "/tmp/q b";
  const bool madeBlank = ::mkdir(blank.c_str(), 0777) == 0;
  struct Case {
    const char* what;
    const char* tmpdir;  // nullptr: unset
    std::string parent;  // where the sandbox is made
  } cases[] = {{"unset", nullptr, "/tmp"},
               {"empty", "", "/tmp"},
               {"short", "/var/tmp", "/var/tmp"},
               {"150 characters", longDir.c_str(), "/tmp"},
               {"a blank", blank.c_str(), "/tmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tmpdir && *c.tmpdir && ::access(c.tmpdir, W_OK) != 0) continue;  // no such folder here
    if (c.tmpdir) ::setenv("TMPDIR", c.tmpdir, 1);
    else ::unsetenv("TMPDIR");
    const qeltest::Sandbox box;
    EXPECT_EQ(box.dir().substr(0, box.dir().rfind('/')), c.parent);
    EXPECT_LE(box.dir().size(), qeltest::kSandboxPathMax) << box.dir();
    EXPECT_EQ(box.dir().find(' '), std::string::npos) << box.dir();
  }
  if (madeLong) ::rmdir(longDir.c_str());
  if (madeBlank) ::rmdir(blank.c_str());
}

// A write held by the fault library (RunOptions::write_pause) until the
// test lets it go, while another run works in the same sandbox under its
// own tag: the held write is made whole after the go, nothing of it before,
// and each run keeps its own output.
TEST(SandboxRun, AWriteIsHeldUntilTheTestLetsItGo) {
  qeltest::Sandbox box;
  qeltest::RunOptions held;
  held.run_tag = "held";
  held.write_pause = "f:2:" + box.path("hit") + ":" + box.path("go");
  qeltest::RunResult first;
  std::thread t([&] { first = box.run("/bin/sh", {"-c", "printf a > f; printf b >> f; echo held"}, "", held); });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!box.exists("hit") && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(box.exists("hit"));
  EXPECT_EQ(box.read("f"), "a");
  qeltest::RunOptions other;
  other.run_tag = "other";
  const qeltest::RunResult second = box.run("/bin/sh", {"-c", "echo other"}, "", other);
  EXPECT_EQ(box.read("f"), "a");
  box.write("go", "");
  t.join();
  EXPECT_EQ(box.read("f"), "ab");
  EXPECT_EQ(first.out, "held\n");
  EXPECT_EQ(second.out, "other\n");
}

}  // namespace

}  // namespace sandbox_test
