// The write sweep of the end-to-end tests, one row generator for every
// program that writes: a small run of the program is counted write by write
// through the fault library (QEL_WRITE_LOG: every write of a plain file in
// the sandbox, the databases' headers, blocks and index directories, their
// journals, lock files, logs and outputs), then run again once per row with
// one of those writes failing ("*:ERRNO:NTH": the NTH write of the run
// fails once, nothing of it written, the writes after it land), ended in
// one of the ways a run ends at a failure's message.
//
//   const qeltest::SweptRun run = {...};                 // the program's run
//   class ProgramWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};
//   TEST_P(ProgramWrites, WhatTheRunSaysIsWhatHappened) {
//     qeltest::sweepWrites(run, GetParam(), [&](const Sandbox& box, const SweepOutcome& o) {
//       ... the program's own oracle: counts, "Zapisano", the log ...
//     });
//   }
//   INSTANTIATE_TEST_SUITE_P(Failures, ProgramWrites, ::testing::ValuesIn(qeltest::sweepKinds()),
//                            qeltest::sweepKindName);
//
// The rows.  A run of W writes meets three failures (ENOSPC: no room; EIO
// once: a failing disk; EFBIG: a file past its size limit) and three
// endings (Esc at the failure's message and F10 out of the program; the key
// file ending at the message; no terminal: the run started as cron starts
// it, its keys a WS= key script).  In every run the rows pair them as a
// Latin square: each write point meets each failure once and each ending
// once (failure k of the point n takes ending (n + k) mod 3), so 3W runs
// cover every write point under every failure and every ending over every
// write point.  The whole cross product (9W runs) is the label long's
// (QEL_WRITE_SWEEP_FULL=1).
//
// The sweep's own oracle, for every row: the exit code is not 0 exactly
// when the write failed (the fault library's mark made), for the endings
// that leave the program (Esc, no terminal); the key file's end gives its
// code (86) whatever happened; without a terminal a run in which the write
// failed says why on standard error; every block file in the sandbox reads
// closed (state Z) and no journal is left.  The program's oracle does the
// rest (what is stored against what the screen and the log say).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/harness.h"

namespace qeltest {

// One write of a run as the fault library logged it.
struct LoggedWrite {
  std::string file;  // base name (an unnamed new file: "#inode (deleted)")
  int64_t offset = 0;
  uint32_t count = 0;
};

// How a row's run ends.
enum class SweepEnding {
  kEsc,         // the keys go on: Esc passes the message, F10 leaves
  kKeysEnd,     // the key file ends where the work's keys end
  kNoTerminal,  // a night job: no terminal, the keys a WS= key script
};

// A failure and an ending: one of the sweep's tests, which runs the rows
// of that pair (the Latin square's third of the write points in every
// run, all of them under QEL_WRITE_SWEEP_FULL).
struct SweepKind {
  int err;
  SweepEnding ending;
};
std::vector<SweepKind> sweepKinds();
std::string sweepKindName(const ::testing::TestParamInfo<SweepKind>& info);
void PrintTo(const SweepKind& k, std::ostream* os);

// Whether the write point nth (from 1) runs under the kind: always with
// QEL_WRITE_SWEEP_FULL set, else in the Latin square above.
bool sweepRowRuns(int nth, const SweepKind& kind);

// A program's small run.
struct SweptRun {
  std::string program;
  // The fixture: the databases, help files and inputs the run needs, made
  // in a fresh sandbox (with its TMP folder when the entry shares).
  std::function<void(const Sandbox&)> make;
  // The database list (named "bazospis", given as the first argument): its
  // entry's label and the rest of its line (the access letters and the
  // database).  Empty label: the program takes no list, and args are its
  // arguments in every ending (a night job runs it with the same ones).
  std::string label;
  std::string entry;
  std::vector<std::string> args;  // after the list (one-database mode "1")
  // A program without a list run as a night job takes these arguments
  // instead of args, when there are any (XEB given both names: no key).
  std::vector<std::string> nightArgs;
  // The keys: choose picks the entry at the terminal (a night job's list
  // opens it by itself), work does the writing work, leave leaves the
  // program after it (its first key an Esc, which passes a failure's
  // message); a night job's key script is work and leave.
  std::string choose = "\\ENTE";
  std::string work;
  std::string leave;
  // The block files whose state the sweep checks (found whatever their
  // case), e.g. {"kat.baz", "kat.ind", "kat.org"}.
  std::vector<std::string> blockFiles;
  // Journals a run whose write failed may leave idle, holding nothing (one
  // kept between write opens, which the next write open takes over), e.g.
  // {"KSIAZKI.JO~"}; any other journal left fails the row.
  std::vector<std::string> idleJournals;
  // false: the work cannot be done without a terminal (a password or a
  // value typed there).  A night job's run then ends at its first question
  // without doing the work, not with 0, saying why on standard error: its
  // rows check that, whichever write was to fail.
  bool nightForm = true;
  RunOptions options;  // the rest of the run's options (a file limit, ...)
};

// What one row's run did.
struct SweepOutcome {
  int nth = 0;      // the write point (0: the clean run)
  SweepKind kind{};
  LoggedWrite write;  // the write that was to fail
  bool failed = false;  // the fault struck (the write failed)
  RunResult r;
};

// A fixture made once in a test process (by make, in a folder of its own)
// and copied into each sandbox it is asked for: a copy costs far less than
// building the databases again for every row.
std::function<void(const Sandbox&)> madeOnce(const std::function<void(const Sandbox&)>& make);

// The writes of a clean run of the program (in a fresh sandbox).
std::vector<LoggedWrite> countWrites(const SweptRun& run);

// One row: the run in a fresh sandbox with the nth write failing (0: none).
// check sees the sandbox afterwards.
SweepOutcome runRow(const SweptRun& run, int nth, const SweepKind& kind,
                    const std::function<void(const Sandbox&, const SweepOutcome&)>& check);

// The sweep of one kind: the clean run counted, then every row of the
// kind, each checked by the sweep's oracle and by check.  Stops at the
// first row that fails.  The number of write points.
int sweepWrites(const SweptRun& run, const SweepKind& kind,
                const std::function<void(const Sandbox&, const SweepOutcome&)>& check);

}  // namespace qeltest
