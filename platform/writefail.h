// The failure latch (part of the file layer: platform/dosfile.h includes
// it).
//
// The run's first failed write, kept for the program's end.  The checked
// writer, the closes and syncs, the storage engine's commit and close and
// the checked stdio outputs note each failure here; every program's exit
// path reads it, so that a run in which anything was not written never
// ends with 0 or under a "done" message.
//
// What notes itself.  A failure of write, pwrite, write_text, write_whole,
// write_whole_text, close, datasync, datasync_together, copy_file and
// create_with_content (its content or its name not made; a name that
// exists already is no failure of a write), and a failed close of a text
// stream of fopen, is noted where it happens: its caller need not note it,
// and one that says it (BLAwewy) and notes it again does no harm.  Not
// noted:
// - a failure that the writer itself tries again and gets past: write and
//   pwrite wait, on a full disk, for the space of the files this process
//   closes in the background and try once more; only the outcome counts;
// - what fails inside a WriteTrial (below): a write the program can do
//   without (a probe of whether a file can be made at all, an extra such as
//   the input history) or one it will make again (the first attempt of a
//   close it repeats); the caller notes the trial's failure when it gives
//   up (WriteTrial::fail);
// - close_settled and close_later (nothing is left to lose there), reads,
//   opens and removals: the caller of an open that means an output was not
//   made says so and notes it.
#pragma once

namespace plat {

// Notes a failed write, sync or close (its errno; 0 counts as EIO): for the
// run, or inside a WriteTrial for the trial.  The run's first failure
// stays.
void note_write_failure(int err);
// 0 while every write of the run has landed, else the errno of the first
// that did not.
int write_failure();
// How many failures the run noted: a step that must know whether a write
// failed within it compares the count before and after.
int write_failures();
// The errno of the last failure the run noted (0 while none): what a step
// that found the count moved says as the reason.
int latest_write_failure();
// Forgets the failures noted: for tests that run several cases in one
// process.
void forget_write_failures();
// Whether an errno means there is no room on the disk for the data: a
// full disk (ENOSPC) or a full quota (EDQUOT).  The one place that tells a
// full disk (said as such: "Brak pamięci dyskowej") from other failures.
bool disk_full(int err);
// Whether an errno means the disk did not take a write, whatever the
// cause: a full disk (disk_full), a file past its size limit (EFBIG), a
// failing disk (EIO) or one that takes no writes (EROFS), or a name
// relative to a working folder removed under the program (ENOENT: what it
// held is lost, never written elsewhere).  Each is a failed
// write and takes the same way (undone, said, a nonzero end), where an
// open or a create that meets it is no mere refusal; only its wording
// differs.
bool store_failed(int err);

// The scope of writes whose failures are not the run's: while a trial
// lives (trials nest; the innermost takes them), the failures that this
// layer notes itself are kept in the trial instead of the latch.  The
// caller that gets past them lets the trial end; one that gives up calls
// fail(), and the first of them counts for the run.
class WriteTrial {
 public:
  WriteTrial();
  ~WriteTrial();
  WriteTrial(const WriteTrial&) = delete;
  WriteTrial& operator=(const WriteTrial&) = delete;
  // The errno of the trial's first failure, 0 while none.
  int failure() const { return first_; }
  // The trial failed for good: its first failure (else errno) is noted.
  void fail();

 private:
  friend struct TrialAccess;
  WriteTrial* outer_;
  int first_ = 0;
};

}  // namespace plat
