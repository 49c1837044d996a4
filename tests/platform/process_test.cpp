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
