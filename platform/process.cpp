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

int32_t process_id() { return static_cast<int32_t>(::getpid()); }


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

namespace {

// The environment of a print script: this one, with the folder of the
// running program first on PATH.  The programs a script calls (QELD, FALM,
// KRUP) lie beside the program that runs it, and a night job's PATH (cron
// gives /usr/bin:/bin) holds no folder of them.
std::vector<std::string> scriptEnvironment() {
  std::vector<std::string> env;
  const std::string self = program_path(nullptr);
  const size_t slash = self.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : self.substr(0, slash == 0 ? 1 : slash);
  bool pathSeen = false;
  for (char** e = environ; *e; ++e) {
    std::string v(*e);
    if (v.rfind("PATH=", 0) == 0 && !pathSeen) {
      pathSeen = true;
      const std::string rest = v.substr(5);
      if (!dir.empty() && rest != dir && rest.rfind(dir + ":", 0) != 0)
        v = "PATH=" + dir + (rest.empty() ? std::string() : ":" + rest);
    } else if (v.rfind("PATH=", 0) == 0) {
      continue;
    }
    env.push_back(v);
  }
  // No PATH at all: the folder, then the system's default.
  if (!pathSeen && !dir.empty()) env.push_back("PATH=" + dir + ":/usr/bin:/bin");
  return env;
}

// spawn, with the environment given (nullptr: this one).
int spawnIn(const std::vector<std::string>& argv, bool wait, const std::vector<std::string>* environment) {
  if (argv.empty()) return -1;
  record_spawn(argv);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A program waited for has the terminal to itself while it runs.
  if (wait) console_release();
  pid_t pid;
  std::vector<char*> envp;
  if (environment) {
    for (const auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environment ? envp.data() : environ);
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

}  // namespace

int spawn(const std::vector<std::string>& argv, bool wait) { return spawnIn(argv, wait, nullptr); }

int run_script(const std::string& path, const std::vector<std::string>& args) {
  std::string p = to_linux(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  std::vector<std::string> argv;
  if (::access(p.c_str(), X_OK) != 0) argv.push_back("/bin/sh");
  argv.push_back(p);
  argv.insert(argv.end(), args.begin(), args.end());
  const std::vector<std::string> env = scriptEnvironment();
  return spawnIn(argv, true, &env);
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
