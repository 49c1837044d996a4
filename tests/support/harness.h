// End-to-end harness: runs a built program in a temporary working directory,
// on the headless console, with a key file, and hands back its exit code,
// its output, its screen dump and the files it left.
//
//   qeltest::Sandbox box;                       // a fresh directory
//   box.write("bazospis", "...");
//   auto r = box.run("qel", {"bazospis"}, "\\F1 abc \\Enter \\F10");
//   EXPECT_EQ(r.exit_code, 0);
//   EXPECT_TRUE(r.screen_contains("KONIEC"));
//   EXPECT_EQ(box.read("qel.log").substr(0, 4), "....");
//
// The keys are written to a key file in the notation of platform/keyfile.h.
// Programs that do not use the console (the print utilities) simply get
// their standard output and error captured; the screen is then empty.
// QEL_KEEP_SANDBOX=1 keeps the directories for a look afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qeltest {

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  // extra variables
  std::string stdin_data;       // fed to standard input (closed after it)
  int timeout_seconds = 60;     // the program is killed after this
  bool headless = true;         // false: no QEL_CONSOLE/QEL_KEYS set
  // Started as cron starts a night job: a session of its own (setsid, no
  // controlling terminal), standard input /dev/null and a bare environment
  // (PATH=/usr/bin:/bin, HOME the sandbox, LOGNAME, SHELL=/bin/sh, and the
  // sanitizers' settings), then env.  Implies headless = false.
  bool night = false;
  // "NAME:OFFSET": every read of the program's file NAME fails (EIO) once
  // its position reaches OFFSET; ":0" makes it unreadable (readfault.c).
  std::string read_fault;
  // A signal sent to the program once it waits at a "\<pause>" of its key
  // file (seen by its screen dump appearing); 0: none.
  int signal_at_pause = 0;
  // "NAME:SIG:NTH": the NTH read of the program's file NAME (any case) is
  // preceded by the signal SIG sent to itself (readfault.c): a stop asked
  // while an input is read; "NAME:SIG:@FROM" at the first read at an offset
  // of FROM or more: a stop asked while a long check reads.  With
  // QEL_FAULT_MARK=PATH among env the file PATH is made as the signal goes
  // (its time the signal's).
  std::string read_signal;
  // "NAME:SIG:FROM": the first write to the program's file NAME (any case)
  // at an offset of FROM or more is preceded by the signal SIG sent to
  // itself (readfault.c).
  std::string write_signal;
  // "NAME:ERRNO:NTH": the NTH write to the program's file NAME (any case)
  // fails with ERRNO and writes nothing (readfault.c; "NAME:ERRNO:NTH@0"
  // counts only the writes of the file's header; several, each counted on
  // its own, separated by commas); QEL_FAULT_MARK=PATH
  // among env makes the file PATH when it strikes.  ERRNO -SIG: the
  // program sends itself the signal SIG in place of that write (-9: killed
  // there; "NAME:ERRNO:NTH!SIG": that write fails and the program is
  // sent SIG as it does).  "NAME:ERRNO:NTH+": that write and every later one fail (a
  // disk gone read-only); a NAME ending with "*" matches every file whose
  // name starts with the rest ("KAT.*").
  std::string write_fault;
  // "NAME:NTH:MARK:GO": the NTH write to the program's file NAME (any
  // case) makes the file MARK and waits, nothing written yet, until the
  // file GO exists (readfault.c; paths without a colon).  The program is
  // held there while the test runs another beside it (run_tag).
  std::string write_pause;
  // "NAME:NTH:MARK:GO": the same at the NTH link that puts a file named
  // NAME in place (a lock file taken), nothing linked yet (readfault.c).
  std::string link_pause;
  // "NAME:NTH:MARK:GO": the same at the NTH removal (unlink) of a file
  // named NAME, the file still there (readfault.c): a journal or a lock
  // file removed as a program ends its work.
  std::string unlink_pause;
  // "NAME:ERRNO": every close of the program's file NAME (any case) closes
  // it and then fails with ERRNO (readfault.c).
  std::string close_fault;
  // "CALL:ERRNO:NTH": the NTH call of CALL ("link", "linkat", "rename",
  // "dirsync", an fsync of a directory, or "unlink~", the removal of a
  // name ending with "~": a journal's) fails with ERRNO and does nothing
  // (readfault.c).
  std::string call_fault;
  // "NAME:ERRNO": every open of the program's file NAME (any case; "KAT.*"
  // every name starting "KAT.") fails with ERRNO (readfault.c): EACCES a
  // file the user may not open, as root never meets it; "NAME:ERRNO:w"
  // only its opens for writing: EROFS a read-only disk.
  std::string open_fault;
  // A path: every write of a file of the run (a plain file in the sandbox
  // or below it) is logged there as a line "NAME OFFSET COUNT"
  // (readfault.c), so that a sweep counts the writes of a clean run.
  std::string write_log;
  // A file-size limit in bytes (RLIMIT_FSIZE, as "ulimit -f" sets it) the
  // program runs under: a write past it fails with EFBIG (its SIGXFSZ as
  // the program takes it); 0 none.
  int64_t file_limit = 0;
  // "NAME:SIG": the sandbox's file NAME is made a named pipe that never
  // ends; once the program opens it to read, the harness opens its writing
  // end (kept open, nothing written, so that the program's read waits) and
  // sends the program the signal SIG (signal_sent tells).  For a stop
  // asked while an input is read.
  std::string fifo_signal;
  // Called when the program stops itself (SIGSTOP: read_signal
  // "NAME:19:NTH" stops it at that read), with its process id; the program
  // is continued (SIGCONT) once it returns.  For a change made under a
  // running program at a point of its own (its folder removed), and for a
  // signal sent there (a signal sent before SIGCONT is taken as it goes on).
  std::function<void(pid_t)> at_stop;
  // The run's own name among programs run at once in one sandbox (each
  // from its own thread): its key file, screen dump and outputs are kept
  // apart under it.  Empty: the sandbox's one set.
  std::string run_tag;
};

struct RunResult {
  int exit_code = -1;     // the exit status; -1 when killed by a signal
  int signal = 0;         // the signal that killed it, 0 when none
  bool timed_out = false;
  bool signal_sent = false;  // signal_at_pause or fifo_signal was sent
  // When the harness saw the program end (the real clock, to compare with
  // a file's time, such as read_signal's mark).
  std::chrono::system_clock::time_point ended;
  std::string out;        // standard output
  std::string err;        // standard error
  std::vector<std::string> screen;  // 25 rows of 80 cells, UTF-8
  std::vector<std::string> attrs;   // 25 rows of 80 attributes, 2 hex digits each
  int cursor_row = -1, cursor_col = -1, cursor_size = -1;  // 0-based
  int bells = -1;  // the bells the program rang (-1: no dump)

  // The screen as one text, rows joined by "\n".
  std::string screen_text() const;
  bool screen_contains(const std::string& utf8) const;
  // One row without its trailing blanks.
  std::string row(int r) const;
  // The message that waits for Esc: row 24, or row 23 when row 24 holds
  // only the prompt to press Esc (a message too long to stand beside it).
  std::string message_row() const;
  // The attribute byte of a cell.
  int attr(int row, int column) const;
};

// Path of a built program: the build's bin/ folder, or the folder that the
// variable QEL_TEST_BIN_DIR names (the tests run against another build's
// programs, e.g. an older commit's).
std::string program_path(const std::string& name);
// Path of a file under the source tree.
std::string source_path(const std::string& relative);
// Whether this is the sanitizer build's run (QEL_SANITIZER_RUN, set on its
// tests), where a program takes several times its normal time to start,
// run and end: its sweeps and large runs take a smaller size there, the
// same paths at fewer points, and the normal run keeps the full size.
bool sanitizer_run();
// full in the normal run, small in the sanitizer build's.
int32_t scaled(int32_t full, int32_t small);
// Whether the fault hooks of RunOptions (read_fault, read_signal, write_signal,
// write_fault, close_fault, call_fault: a library preloaded into the
// program) reach a program of the build: not when it is linked statically
// (QELD in the normal build).
bool faults_reach(const std::string& program);
// The program for a run whose faults that library injects: the build's
// own where they reach it, else the tests' build of it linked as every
// other program (QELD_faultable, beside its help file), where there is
// one.
std::string faultable_program(const std::string& program);

// Where a sandbox lives.  Its path is at most kSandboxPathMax characters
// and holds no blank, wherever TMPDIR points, so that a test may write it
// into a database list (whose words blanks separate, and whose databases'
// paths are at most 45 characters, the loans list's 38) or a command line:
// the sandboxes are made in TMPDIR when that keeps to it (/tmp, /var/tmp,
// /dev/shm), else in /tmp.  The block files keep a database's full path in
// 64 characters, so a sandbox under a long TMPDIR would leave its
// databases no room.
constexpr std::string_view kSandboxName = "/qeltest-XXXXXX";
constexpr size_t kSandboxPathMax = 23;

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void mkdir(const std::string& name) const;
  // A directory in the file's place when directory is set (an input that
  // cannot be read), else the file with its content.
  void write_or_mkdir(const std::string& name, const std::string& content, bool directory) const;
  // Names of the files in the directory (not recursive), sorted.
  std::vector<std::string> files() const;

  // Run a program of the build (a bare name) or any executable (a path with
  // "/") in this directory.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::string& keys = "", const RunOptions& options = {}) const;

 private:
  std::string dir_;
};

// Runs f in the directory dir and comes back (the fixture builder and the
// audits work on relative names); f's result.
template <class F>
auto inDir(const std::string& dir, F f) {
  char old[4096];
  if (!getcwd(old, sizeof old)) old[0] = 0;
  if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
  auto r = f();
  if (old[0] && chdir(old) != 0) ADD_FAILURE() << "chdir back";
  return r;
}
// The same in the sandbox's directory.
template <class F>
auto inDir(const Sandbox& box, F f) {
  return inDir(box.dir(), f);
}

}  // namespace qeltest
