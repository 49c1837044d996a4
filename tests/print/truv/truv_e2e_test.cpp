// TRUV end to end: the answer comes back as the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace truv_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

RunResult Truv(const Sandbox& box, const std::vector<std::string>& args, const std::string& keys) {
  qeltest::RunOptions o;
  o.headless = false;
  // The answer goes in on standard input, not as a key script; an empty text means the input ends
  // at once.
  o.stdin_data = keys;
  return box.run("TRUV", args, "", o);
}

TEST(Truv, Questions) {
  struct Case {
    std::string mode, keys;
    int exit_code;
    std::string question;
  };
  // Exit code 0 is yes and 1 is no. Either case of T is a yes here, while Enter, another letter
  // and the end of the input are a no. An empty question marks a mode that must ask nothing.
  const std::vector<Case> cases = {
      {"2", "n", 1, "\nCzy drukowac? (T,N, Enter = N)"},
      {"2", "t", 0, "\nCzy drukowac? (T,N, Enter = N)"},
      {"2", "\n", 1, "\nCzy drukowac? (T,N, Enter = N)"},
      {"3", "T", 0, "\nCzy kontynuowac? (T,N, Enter = N)"},
      {"4", "x", 1, "\nCzy pol-automat? (T,N, Enter = N)"},
      {"5", "t", 0, "\nCzy zmiana globalna? (T,N, Enter = N)"},
      {"6", "T", 0, "\nCzy przeniesc do schowka? (T,N, Enter = N)"},
      {"6", "", 1, "\nCzy przeniesc do schowka? (T,N, Enter = N)"},
      {"7", "T", 1, ""},
      // A mode past what a number holds is none of the modes (no), never
      // its low bits: 2^32 + 2 asks nothing.
      {"4294967298", "T", 1, ""},
      {"99999999999999999999", "T", 1, ""},
      {"-2", "T", 1, ""},
  };
  for (const Case& c : cases) {
    Sandbox box;
    RunResult r = Truv(box, {c.mode}, c.keys);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.mode << " " << c.keys;
    EXPECT_NE(r.out.find("\nTest REZOZOZ - Wer.W.2\n"), std::string::npos);
    if (!c.question.empty()) {
      EXPECT_NE(r.out.find(c.question), std::string::npos) << c.mode;
    } else {
      // The questions in the table all begin with "Czy", so its absence shows that none of them
      // was asked.
      EXPECT_EQ(r.out.find("Czy"), std::string::npos) << c.mode << r.out;
    }
  }
}

// Mode 1, run from a subdirectory of the sandbox.
RunResult InDirectory(const Sandbox& box, const std::string& dir, const std::string& keys) {
  // The test calls this repeatedly with "other", so mkdir has to accept a directory that already
  // exists.
  box.mkdir(dir);
  qeltest::RunOptions o;
  o.headless = false;
  o.stdin_data = keys;
  // The shell only changes the directory; exec then replaces it with TRUV, which takes over the
  // input and gives the exit code. No mode argument is passed.
  return box.run("/bin/sh", {"-c", "cd " + dir + " && exec " + qeltest::program_path("TRUV")}, "", o);
}

TEST(Truv, WorkingDirectory) {
  Sandbox box;
  RunResult r = InDirectory(box, "rezozoz", "");
  // With no input a question would end in 1, as the "other" case below shows, so 0 means that none
  // was asked.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.find("Katalogiem"), std::string::npos);
  box.mkdir("Rezozoz2");
  // Accepted although the last directory is "x": a parent matches, with a capital letter and a "2"
  // after the name.
  EXPECT_EQ(InDirectory(box, "Rezozoz2/x", "").exit_code, 0);

  r = InDirectory(box, "other", "T");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\nKatalogiem roboczym powinien byc REZOZOZ."), std::string::npos);
  // Only the tail of the path is compared, since the part before it depends on the sandbox. The
  // separator is shown as a backslash.
  EXPECT_NE(r.out.find("\\other (T,N, Enter = N)"), std::string::npos);
  // Only the capital T counts here.
  EXPECT_EQ(InDirectory(box, "other", "t").exit_code, 1);
  EXPECT_EQ(InDirectory(box, "other", "").exit_code, 1);
  EXPECT_EQ(InDirectory(box, "other", "\n").exit_code, 1);
}

}  // namespace

}  // namespace truv_e2e_test
