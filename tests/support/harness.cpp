/*
 * Runs a program as a child process in a temporary directory and collects its exit status, output
 * and screen dump for a test to check. Sandbox makes the directory; its run method writes the key
 * and input files, builds the environment and arguments, spawns the child and polls it until it
 * ends or its time is up. parse_dump then fills the RunResult that the screen accessors read. The
 * harness's own files lie in a sibling folder ending in .meta, which keeps them out of what
 * files() lists.
 */
#include "support/harness.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dirent.h>
#include <spawn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qeltest {
namespace {

// A file that cannot be opened reads as an empty string, so a run that left no screen dump needs
// no special case.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

void remove_tree(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string p = path + "/" + n;
      struct stat st;
      // lstat does not follow links, so a symbolic link to a directory is unlinked itself and the
      // tree it points to stays untouched.
      if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(p);
      else unlink(p.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

// Variables that would make a run depend on the developer's shell.
bool scrubbed(const std::string& name) {
  static const char* kNames[] = {"QELW", "QELK", "LN", "QELDFORM", "QEL_CONSOLE", "QEL_KEYS",
                                 "QEL_SCREEN", "QEL_CLOCK", "QEL_DRIVES", "QEL_SPAWN_LOG",
                                 "QEL_VIEWER"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// Expects 25 screen rows, a line "attributes:", 25 attribute rows, then the cursor and bells
// lines. Parsing stops at a missing heading, and the fields not reached keep their defaults, such
// as -1 for the cursor.
void parse_dump(const std::string& dump, RunResult& r) {
  std::istringstream in(dump);
  std::string line;
  int n = 0;
  while (n < 25 && std::getline(in, line)) {
    r.screen.push_back(line);
    ++n;
  }
  if (!std::getline(in, line) || line != "attributes:") return;
  for (int i = 0; i < 25 && std::getline(in, line); ++i) r.attrs.push_back(line);
  if (std::getline(in, line) && line.rfind("cursor: ", 0) == 0) {
    // The 8 skips "cursor: ", as the 7 below skips "bells: ".
    std::sscanf(line.c_str() + 8, "%d %d %d", &r.cursor_row, &r.cursor_col, &r.cursor_size);
  }
  if (std::getline(in, line) && line.rfind("bells: ", 0) == 0) std::sscanf(line.c_str() + 7, "%d", &r.bells);
}

}  // namespace

std::string RunResult::screen_text() const {
  std::string s;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (i) s += '\n';
    s += screen[i];
  }
  return s;
}

bool RunResult::screen_contains(const std::string& utf8) const {
  return screen_text().find(utf8) != std::string::npos;
}

std::string RunResult::row(int r) const {
  // Rows count from 0. A row outside the dump gives an empty string, so message_row also works
  // when there is no dump.
  if (r < 0 || r >= static_cast<int>(screen.size())) return "";
  std::string s = screen[r];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string RunResult::message_row() const {
  const std::string last = row(24);
  return last.rfind(" naciśnij", 0) == 0 ? row(23) : last;
}

int RunResult::attr(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(attrs.size())) return -1;
  const std::string& a = attrs[row];
  // Both hex digits of the cell must be there. In "1F07" column 1 takes the digits at 2 and 3 and
  // gives 7, while column 2 would need index 5 and gives -1.
  if (column < 0 || static_cast<size_t>(column) * 2 + 1 >= a.size()) return -1;
  return static_cast<int>(std::strtol(a.substr(column * 2, 2).c_str(), nullptr, 16));
}

std::string program_path(const std::string& name) {
  // A name with a slash is taken as a path already, which lets faultable_program hand its result
  // to run.
  if (name.find('/') != std::string::npos) return name;
  const char* other = std::getenv("QEL_TEST_BIN_DIR");
  return std::string(other && *other ? other : QEL_BIN_DIR) + "/" + name;
}

std::string source_path(const std::string& relative) { return std::string(QEL_SOURCE_DIR) + "/" + relative; }

bool sanitizer_run() {
  const char* run = std::getenv("QEL_SANITIZER_RUN");
  return run && *run && std::strcmp(run, "0") != 0;
}

int32_t scaled(int32_t full, int32_t small) { return sanitizer_run() ? small : full; }

bool faults_reach(const std::string& program) {
  // A program loaded by the dynamic loader names it in a PT_INTERP header.
  std::ifstream in(program_path(program), std::ios::binary);
  Elf64_Ehdr eh{};
  // A file that cannot be read or is not ELF, such as a script, counts as out of reach.
  if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return false;
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    // The offset and the size of a table entry come from the file's own header, and a table cut
    // short ends the search with false.
    in.seekg(static_cast<std::streamoff>(eh.e_phoff + static_cast<uint64_t>(i) * eh.e_phentsize));
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) return false;
    if (ph.p_type == PT_INTERP) return true;
  }
  return false;
}

std::string faultable_program(const std::string& program) {
  if (faults_reach(program)) return program;
  const std::string own = std::string(QEL_FAULTABLE_DIR) + "/" + program;
  // Without an executable build there the name comes back unchanged, so the caller still has to
  // ask faults_reach if the run depends on a fault.
  return ::access(own.c_str(), X_OK) == 0 ? own : program;
}

namespace {

// The folder the sandboxes are made in: TMPDIR when a sandbox there keeps
// to kSandboxPathMax and holds no blank, else /tmp (see harness.h).
std::string sandboxBase() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  // The name part has 15 characters, so the base may have 8: "/var/tmp" gives exactly 23 and is
  // taken, while a base of 9 characters gives 24 and falls back to /tmp.
  if (base.size() + kSandboxName.size() > kSandboxPathMax || base.find(' ') != std::string::npos) return "/tmp";
  return base;
}

}  // namespace

Sandbox::Sandbox() {
  std::string tmpl = sandboxBase() + std::string(kSandboxName);
  // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy. The length
  // does not change, and the limit checked by sandboxBase still holds.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = buf.data();
}

Sandbox::~Sandbox() {
  const char* keep = std::getenv("QEL_KEEP_SANDBOX");
  // An unset or empty variable, or a value starting with 0, means the directories are removed.
  if (keep && *keep && *keep != '0') return;
  remove_tree(dir_);
  remove_tree(dir_ + ".meta");
}

void Sandbox::write(const std::string& name, const std::string& content) const { spit(path(name), content); }
std::string Sandbox::read(const std::string& name) const { return slurp(path(name)); }
bool Sandbox::exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }
// The result is ignored, so a directory that already exists is no error. The leading :: picks the
// system call over this method.
void Sandbox::mkdir(const std::string& name) const { ::mkdir(path(name).c_str(), 0777); }
void Sandbox::write_or_mkdir(const std::string& name, const std::string& content, bool directory) const {
  if (directory) {
    mkdir(name);
  } else {
    write(name, content);
  }
}

std::vector<std::string> Sandbox::files() const {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // Names starting with a dot and subdirectories are listed too; only the two standard entries
      // are left out.
      if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

RunResult Sandbox::run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& keys, const RunOptions& options) const {
  std::string meta = dir_ + ".meta";
  ::mkdir(meta.c_str(), 0777);
  // The tag is a plain prefix of the file names: run_tag "a" gives "akeys" and "ascreen". Runs
  // going on at once in one sandbox need different tags, or they overwrite each other's files.
  const std::string tag = meta + "/" + options.run_tag;
  const std::string key_file = tag + "keys", screen_file = tag + "screen", out_file = tag + "stdout",
                    err_file = tag + "stderr", in_file = tag + "stdin";
  spit(key_file, keys);
  spit(in_file, options.stdin_data);
  // A dump left by an earlier run must go first: the file's appearance is what tells the loop
  // below that the program has paused, and an old one would send the signal too early.
  unlink(screen_file.c_str());

  std::vector<std::string> env;
  if (options.night) {
    env = {"PATH=/usr/bin:/bin", "HOME=" + dir_, "LOGNAME=noc", "SHELL=/bin/sh"};
    for (char** e = environ; *e; ++e) {
      const std::string v(*e);
      if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 ||
          v.rfind("LSAN_OPTIONS=", 0) == 0 || v.rfind("QEL_SANITIZER_RUN=", 0) == 0)
        env.push_back(v);
    }
  } else {
    for (char** e = environ; *e; ++e) {
      std::string v(*e);
      // Only the part before the "=" is compared, so a variable whose name merely starts like a
      // scrubbed one is passed on.
      if (!scrubbed(v.substr(0, v.find('=')))) env.push_back(v);
    }
  }
  if (options.headless && !options.night) {
    env.push_back("QEL_CONSOLE=headless");
    env.push_back("QEL_KEYS=" + key_file);
    env.push_back("QEL_SCREEN=" + screen_file);
  }
  // Kept apart from env so that these entries are applied last and replace inherited ones of the
  // same name. Where extra itself holds a name twice, the later entry wins.
  std::vector<std::pair<std::string, std::string>> extra = options.env;
  if (!options.read_fault.empty() || !options.read_signal.empty() || !options.write_signal.empty() ||
      !options.write_fault.empty() ||
      !options.write_pause.empty() || !options.link_pause.empty() || !options.unlink_pause.empty() || !options.close_fault.empty() ||
      !options.call_fault.empty() || !options.write_log.empty() || !options.open_fault.empty()) {
    // The fault library comes before the sanitizer's run-time, which would
    // refuse to start after it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    extra.emplace_back("LD_PRELOAD", QEL_READ_FAULT_LIB);
    if (!options.read_fault.empty()) extra.emplace_back("QEL_READ_FAULT", options.read_fault);
    if (!options.read_signal.empty()) extra.emplace_back("QEL_READ_SIGNAL", options.read_signal);
    if (!options.write_signal.empty()) extra.emplace_back("QEL_WRITE_SIGNAL", options.write_signal);
    if (!options.write_fault.empty()) extra.emplace_back("QEL_WRITE_FAULT", options.write_fault);
    if (!options.write_pause.empty()) extra.emplace_back("QEL_WRITE_PAUSE", options.write_pause);
    if (!options.link_pause.empty()) extra.emplace_back("QEL_LINK_PAUSE", options.link_pause);
    if (!options.unlink_pause.empty()) extra.emplace_back("QEL_UNLINK_PAUSE", options.unlink_pause);
    if (!options.close_fault.empty()) extra.emplace_back("QEL_CLOSE_FAULT", options.close_fault);
    if (!options.call_fault.empty()) extra.emplace_back("QEL_CALL_FAULT", options.call_fault);
    if (!options.open_fault.empty()) extra.emplace_back("QEL_OPEN_FAULT", options.open_fault);
    if (!options.write_log.empty()) extra.emplace_back("QEL_WRITE_LOG", options.write_log);
    // Built from this process's own setting, with the new option added after a colon. Coming last,
    // it replaces an ASAN_OPTIONS given in options.env.
    extra.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? asan : "") + ":verify_asan_link_order=0");
  }
  for (const auto& [k, v] : extra) {
    // The old entry is removed because a lookup could find it before the new one. The "=" in the
    // pattern keeps the name A from also matching AB.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [&](const std::string& s) { return s.rfind(k + "=", 0) == 0; }),
              env.end());
    env.push_back(k + "=" + v);
  }
  // The named pipe of fifo_signal, in the file's place.
  std::pair<std::string, int> fifo;
  // Split at the last colon, so the name may hold colons itself: "in:a:15" is the file "in:a" and
  // signal 15.
  if (const size_t colon = options.fifo_signal.rfind(':'); colon != std::string::npos) {
    fifo = {options.fifo_signal.substr(0, colon), std::atoi(options.fifo_signal.c_str() + colon + 1)};
    // mkfifo fails if the name exists, so a file the test wrote there is removed first.
    unlink(path(fifo.first).c_str());
    if (mkfifo(path(fifo.first).c_str(), 0666) != 0) ADD_FAILURE() << "mkfifo " << fifo.first;
  }
  std::string exe = program_path(program);
  std::vector<std::string> argv{exe};
  if (options.file_limit > 0) {
    // prlimit sets the limit and starts the program with its own name as
    // its first argument, as the program is started without it.
    argv = {"/usr/bin/prlimit", "--fsize=" + std::to_string(options.file_limit), "--", exe};
    exe = argv.front();
  }
  argv.insert(argv.end(), args.begin(), args.end());

  // These arrays point into the strings of argv and env, so neither may be changed until
  // posix_spawn has returned. Both end with a null pointer, as exec requires.
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  // Started by posix_spawn, not fork: a fork of this process (large, and
  // under the sanitizers larger still) copies its page tables and leaves
  // every page it writes afterwards to fault once more (a shard of QEL's
  // end-to-end tests under the sanitizers took 50.5 s with it, 43.6 s
  // without).
  // The child takes its own process group, the sandbox as its folder and
  // the three files; a failed start exits 127, as a failed exec did.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (options.night) {
    // A session of its own is a process group of its own too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  } else {
    // Group 0 means a new group numbered by the child's own process id. That holds for the night
    // session as well, so the kill of -pid below fits both.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  }
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, options.night ? "/dev/null" : in_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno; 0 means the child was started.
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, &attr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  RunResult r;
  int status = 0;
  // The exit code sits in the second byte of a wait status, so WEXITSTATUS reads 127 from this.
  // The loop below is skipped, as there is no child to wait for.
  if (spawned != 0) status = 127 << 8;  // as a child's _exit(127)
  // The named pipe's writing end: opened (without waiting) once the
  // program holds the reading end, closed when the program has ended.
  int fifo_writer = -1;
  // The steady clock keeps the time limit unaffected by changes to the system's time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (spawned == 0) {
    // Stops are reported only when at_stop is set. Without it a program that stops itself stays
    // stopped until the time limit kills it.
    pid_t w = waitpid(pid, &status, WNOHANG | (options.at_stop ? WUNTRACED : 0));
    if (w == pid && WIFSTOPPED(status)) {
      options.at_stop(pid);
      kill(pid, SIGCONT);
      continue;
    }
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    // signal_sent makes this happen once, although the screen file stays there on later rounds.
    if (options.signal_at_pause != 0 && !r.signal_sent && access(screen_file.c_str(), F_OK) == 0) {
      kill(pid, options.signal_at_pause);
      r.signal_sent = true;
    }
    if (!fifo.first.empty() && !r.signal_sent) {
      // A non-blocking open for writing fails until some process has the pipe open for reading, so
      // success shows that the program has reached it. O_CLOEXEC keeps programs started from other
      // threads from inheriting this end and holding the pipe open.
      fifo_writer = open(path(fifo.first).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fifo_writer >= 0) {
        kill(pid, fifo.second);
        r.signal_sent = true;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative id reaches the whole group, including children the program has started that
      // would otherwise outlive it. The waitpid after it blocks until the program is reaped and
      // its final status is stored.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.timed_out = true;
      break;
    }
    // The pause keeps the polling cheap, at the price that an end is noticed up to about 5 ms
    // late, which shows in r.ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.ended = std::chrono::system_clock::now();
  if (fifo_writer >= 0) close(fifo_writer);
  // After a kill by signal exit_code keeps its -1; a run killed at the time limit normally has
  // signal 9 and timed_out set.
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = slurp(out_file);
  r.err = slurp(err_file);
  if (options.headless) parse_dump(slurp(screen_file), r);
  return r;
}

}  // namespace qeltest
