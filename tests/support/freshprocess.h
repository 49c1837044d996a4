// A test run again in a process of its own.  What the platform reads once
// per process, as the drives (the folder the program started in and
// QEL_DRIVES), is then what that start gives, whatever the cases before it
// in the same process did: the way a test sets up what a program is
// started with, and nothing else.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace qeltest {

// True in the process run_in_fresh_process started.
inline bool in_fresh_process() { return std::getenv("QEL_FRESH_PROCESS") != nullptr; }

// Runs the current test again in a new process of the test executable,
// started in folder dir with the variables env set (and no gtest sharding,
// which could leave the test out), and expects it to run and pass there.
inline void run_in_fresh_process(const std::string& dir,
                                 const std::vector<std::pair<std::string, std::string>>& env) {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(t->test_suite_name()) + "." + t->name();
  char report[] = "/tmp/qelfresh-XXXXXX";
  const int fd = mkstemp(report);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Everything the child needs is made before the fork: after it, in a
  // process that may have threads, only chdir and exec.
  const std::string filter = "--gtest_filter=" + name;
  const std::string output = std::string("--gtest_output=json:") + report;
  std::vector<std::string> vars{"QEL_FRESH_PROCESS=1"};
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  auto given = [&](const std::string& v) {
    for (const auto& [k, unused] : env)
      if (v.rfind(k + "=", 0) == 0) return true;
    return v.rfind("QEL_FRESH_PROCESS=", 0) == 0 || v.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
           v.rfind("GTEST_SHARD_INDEX=", 0) == 0;
  };
  for (char** e = environ; *e; ++e)
    if (!given(*e)) vars.push_back(*e);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, const_cast<char*>(filter.c_str()), const_cast<char*>(output.c_str()), nullptr};
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(dir.c_str()) == 0) ::execve(self, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(report);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " failed in its own process";
  // The report names the test: it did run there.
  EXPECT_NE(text.str().find("\"name\": \"" + std::string(t->name()) + "\""), std::string::npos) << text.str();
}

}  // namespace qeltest
