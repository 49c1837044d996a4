// Stopping a program from outside: a closed terminal (SIGHUP), SIGTERM, or
// the end of the keys (the headless key file used up, or the keys a closed
// input answers used up).
//
// A signal only sets a flag; nothing is written while a write may be under
// way.  The console looks at the flag at its key reads and polls (getch,
// kbhit) and ends the program there, through the stop handler the
// program's core set: where the program waits for the operator or checks
// for a key between two pieces of work, never inside a write.  The reader
// of inputs read whole (read_file_upto, platform/dosfile.h) does the same
// where it may wait without end, on a pipe or a device named as a file
// (install_stop_signals hands it take_stop).  While the handler runs,
// reads answer Esc (at most kClosedInputReads times) and polls find
// nothing, so a message it shows cannot wait forever.
#pragma once

namespace plat {

// The reasons of a stop that is not a signal: the keys have ended (a key
// file used up), or a key was asked of a program started without a
// terminal and without a key file, where no key can ever come.
constexpr int kStopKeysEnded = -1;
constexpr int kStopNoInput = -2;
// A failure that ends a run nobody watches (a database that cannot be
// opened in a run without a terminal or under a key script): the program
// did not do its work, and ends with kExitNoInput's code.
constexpr int kStopFailed = -3;

// Catch SIGHUP and SIGTERM into the flag (one the program was started
// with ignored stays ignored), and have the reader of inputs take a stop
// while it waits (set_read_stop).  Idempotent.
void install_stop_signals();
// Ctrl+C (SIGINT) asks for the stop as a stop signal does, for a program
// that ends on it where it next reads a key rather than ignoring it.
void stop_on_interrupt();
// 0: nobody asked to stop; else the signal number, kStopKeysEnded or
// kStopNoInput.
int stop_requested();
// Ask for the stop (the first reason stays).
void request_stop(int reason);
// The exit code of a stop: kExitKeysExhausted when the keys ended, the
// program's code for a question nobody can answer (set_no_input_exit_code,
// console.h) for kStopNoInput, kExitNoInput for kStopFailed, 128 + the
// signal number for a signal (as a shell reports a process it ended).
int stop_exit_code(int reason);

// A save under way holds the stop back: while held, a read answers Esc (at
// most kClosedInputReads times in all) and a poll finds nothing, so that
// the save and the questions it may ask run to their end; the stop is taken
// at the first read after the hold is let go.  After the bounded answers
// the stop is taken all the same, and the handler undoes the save.
void hold_stop(bool on);
bool stop_held();

// The program's own ending for a stop: closes what it has open and ends the
// process with stop_exit_code(reason); must not return.
using StopHandler = void (*)(int reason);
void set_stop_handler(StopHandler handler);
// A step of the stop taken before the console is put back (whose screen is
// the run's last): a message answered while the stop was held, and covered
// by the screens of the save after it, is shown again there.  nullptr none.
using StopPrelude = void (*)();
void set_stop_prelude(StopPrelude prelude);
// A place where a stop asked may be taken (a wait on an input, a long
// piece of work that reads no key): ends the program for it (stop_program)
// unless nobody asked, it is held, or the program is ending for it
// already.
void take_stop();
// End the program for a stop: the console is put back (the headless one
// writes its screen dump as it stands), then the handler runs; without one,
// or when it returns, the process exits with stop_exit_code(reason).
// Called again while it runs, it ends the process at once.
[[noreturn]] void stop_program(int reason);
// Whether stop_program is running.
bool stopping();

}  // namespace plat
