// Starting other programs by argument list.  No text is ever handed to a
// shell, so nothing in a file name or an option can change what runs.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

namespace plat {

// Run a program (looked up on PATH when the name has no "/") with the given
// arguments (argv[0] is the program itself).  wait: true waits and returns
// its exit code (-1 when it could not be started or was killed by a signal);
// false returns 0 once it is started.
int spawn(const std::vector<std::string>& argv, bool wait);

// This process's number: a name of its own among the programs sharing a
// folder (a file each of them writes and then renames).
int32_t process_id();

// Run a site script (a print batch file) by path, DOS or Linux form, with
// arguments.  An executable file is run directly; any other file is handed
// to /bin/sh as a script file (never as a command line).  The script runs
// with the folder of the running program first on its PATH, so that it
// finds the programs lying beside it (QELD, FALM, KRUP) whatever PATH the
// program was given (cron's holds only /usr/bin and /bin).  Waits; returns
// the exit code or -1 when the script does not exist or could not be
// started.
int run_script(const std::string& path, const std::vector<std::string>& args);

// Show a text file in the system text viewer without waiting for it: the
// program named by QEL_VIEWER, else VISUAL, else EDITOR, else "less".  On
// the headless console nothing is started.  0 when it started (or was only
// recorded), -1 when it could not.
int view_text(const std::string& path);

// The absolute Linux path of the running program's own file, whose
// directory holds the program's help and list files however the program was
// started: by a relative path ("build/bin/QEL", "../bin/QEL"), through a
// link to its folder or to itself, or found through PATH.  When the system
// cannot tell (no /proc), argv0 made absolute against the current directory
// when it holds a "/", else argv0 itself.
std::string program_path(const char* argv0);

// Every program started through this layer is also recorded, one line per
// start with the arguments separated by tabs, in the file named by the
// environment variable QEL_SPAWN_LOG when it is set (used by the tests).
void record_spawn(const std::vector<std::string>& argv);

}  // namespace plat
