#include "platform/process.h"

#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace plat {

std::string program_path(const char* argv0) {
  // The running executable, not the name it was called by: a relative name
  // or one through a link says nothing of where the program lies once it
  // is put in DOS form against the start directory.
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0 && self[0] == '/') return std::string(self, static_cast<size_t>(n));
  const std::string given = argv0 ? argv0 : "";
  if (given.empty() || given[0] == '/' || given.find('/') == std::string::npos) return given;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return given;
  return std::string(cwd) + "/" + given;
}

void record_spawn(const std::vector<std::string>& argv) {
  const char* log = std::getenv("QEL_SPAWN_LOG");
  if (!log || !*log) return;
  if (std::FILE* f = std::fopen(log, "a")) {
    for (size_t i = 0; i < argv.size(); ++i) {
      std::fputs(argv[i].c_str(), f);
      std::fputc(i + 1 < argv.size() ? '\t' : '\n', f);
    }
    std::fclose(f);
  }
}

int spawn(const std::vector<std::string>& argv, bool wait) {
  if (argv.empty()) return -1;
  record_spawn(argv);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A program waited for has the terminal to itself while it runs.
  if (wait) console_release();
  pid_t pid;
  int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (wait) console_reclaim();
    errno = rc;
    return -1;
  }
  if (!wait) return 0;
  int status = 0;
  bool waited = true;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      waited = false;
      break;
    }
  }
  console_reclaim();
  if (waited && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

int run_script(const std::string& path, const std::vector<std::string>& args) {
  std::string p = to_linux(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  std::vector<std::string> argv;
  if (::access(p.c_str(), X_OK) != 0) argv.push_back("/bin/sh");
  argv.push_back(p);
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(argv, true);
}

int view_text(const std::string& path) {
  std::string p = to_linux(path);
  const char* viewer = std::getenv("QEL_VIEWER");
  if (!viewer || !*viewer) viewer = std::getenv("VISUAL");
  if (!viewer || !*viewer) viewer = std::getenv("EDITOR");
  if (!viewer || !*viewer) viewer = "less";
  // Without a terminal nobody can look at the text: the viewer is not run
  // (it would only copy the text to standard output).
  if (console_is_headless() || console_input_closed()) {
    record_spawn({viewer, p});
    return 0;
  }
  return spawn({viewer, p}, false);
}

}  // namespace plat
