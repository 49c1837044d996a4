// Programs started by argument list: nothing in an argument reaches a shell.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace process_test {

namespace {

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Process, ArgumentsAreNeverInterpretedByAShell) {
  char tmpl[] = "/tmp/qelproc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string marker = dir + "/pwned";
  // An argument full of shell syntax is only text to the program.
  int rc = plat::spawn({"/bin/echo", "x; touch " + marker + " $(touch " + marker + ")"}, true);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(plat::spawn({"/no/such/program"}, true), -1);
  EXPECT_EQ(plat::spawn({"/bin/sh", "-c", "exit 3"}, true), 3);
  std::system(("rm -rf " + dir).c_str());
}

TEST(Process, SiteScriptsRunByPathWithArguments) {
  char tmpl[] = "/tmp/qelproc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // A script without the executable bit is run by /bin/sh as a file.
  std::ofstream(dir + "/Druk.bat") << "echo \"$1\" > \"$(dirname \"$0\")/out.txt\"\nexit 4\n";
  EXPECT_EQ(plat::run_script(dir + "/DRUK.BAT", {"a b;c"}), 4);
  EXPECT_EQ(slurp(dir + "/out.txt"), "a b;c\n");
  EXPECT_EQ(plat::run_script(dir + "/none.bat", {}), -1);
  std::system(("rm -rf " + dir).c_str());
}

// A site script finds the programs lying beside the program that runs it
// whatever PATH that program was given: cron's bare one, none at all, or
// one holding the folder already (not put there twice).
TEST(Process, ASiteScriptHasTheProgramsFolderFirstOnPath) {
  char tmpl[] = "/tmp/qelproc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/druk.bat") << "printf '%s\\n' \"${PATH-none}\" > '" + dir + "/path.txt'\n";
  const std::string self = plat::program_path(nullptr);
  const std::string own = self.substr(0, self.rfind('/'));
  const char* was = std::getenv("PATH");
  const std::string saved = was ? was : "";
  struct Case {
    const char* path;  // nullptr: PATH unset
    std::string seen;
  };
  const Case cases[] = {
      {"/usr/bin:/bin", own + ":/usr/bin:/bin"},
      {nullptr, own + ":/usr/bin:/bin"},
      {"", own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(unset)");
    if (c.path) setenv("PATH", c.path, 1);
    else unsetenv("PATH");
    EXPECT_EQ(plat::run_script(dir + "/druk.bat", {}), 0);
    EXPECT_EQ(slurp(dir + "/path.txt"), c.seen + "\n");
  }
  setenv("PATH", (own + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(plat::run_script(dir + "/druk.bat", {}), 0);
  EXPECT_EQ(slurp(dir + "/path.txt"), own + ":/usr/bin:/bin\n");
  // The program's own PATH stays as it was.
  EXPECT_EQ(std::string(std::getenv("PATH")), own + ":/usr/bin:/bin");
  setenv("PATH", saved.c_str(), 1);
  std::system(("rm -rf " + dir).c_str());
}

TEST(Process, StartsAreRecordedForTheTests) {
  char tmpl[] = "/tmp/qelproc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  setenv("QEL_SPAWN_LOG", (dir + "/spawn.log").c_str(), 1);
  plat::spawn({"/bin/true", "a", "b"}, true);
  unsetenv("QEL_SPAWN_LOG");
  EXPECT_EQ(slurp(dir + "/spawn.log"), "/bin/true\ta\tb\n");
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace

}  // namespace process_test
