// The failure latch: the run's first failed write and its count, and the
// write trials whose failures are kept apart (see platform/writefail.h).
// The one state is Latch; every failure the file layer notes comes here
// through note_write_failure.
#include "platform/writefail.h"

#include <cerrno>

#include "platform/dospath.h"

namespace plat {

namespace {
// The latch's state.
struct Latch {
  // The errno of the run's first failed write (0 while none), and how many
  // failures the run noted.
  int writeFailure = 0;
  int writeFailures = 0;
  int latestFailure = 0;
  // The innermost write trial, nullptr while none.
  WriteTrial* trial = nullptr;
};
Latch g_latch;
}  // namespace

struct TrialAccess {
  static void take(WriteTrial& t, int err) {
    if (t.first_ == 0) t.first_ = err;
  }
};

namespace {
// A failure for the run: the first stays.
void latch(int err) {
  if (err == 0) err = EIO;
  if (g_latch.writeFailure == 0) g_latch.writeFailure = err;
  g_latch.latestFailure = err;
  ++g_latch.writeFailures;
}
}  // namespace

void note_write_failure(int err) {
  if (err == 0) err = EIO;
  if (g_latch.trial != nullptr) TrialAccess::take(*g_latch.trial, err);
  else latch(err);
}

int write_failure() { return g_latch.writeFailure; }

int write_failures() { return g_latch.writeFailures; }

int latest_write_failure() { return g_latch.latestFailure; }

void forget_write_failures() {
  g_latch.writeFailure = 0;
  g_latch.writeFailures = 0;
  g_latch.latestFailure = 0;
}

WriteTrial::WriteTrial() : outer_(g_latch.trial) { g_latch.trial = this; }

WriteTrial::~WriteTrial() { g_latch.trial = outer_; }

void WriteTrial::fail() { latch(first_ != 0 ? first_ : errno); }

bool disk_full(int err) { return err == ENOSPC || err == EDQUOT; }

bool store_failed(int err) {
  return disk_full(err) || err == EFBIG || err == EIO || err == EROFS || (err == ENOENT && working_folder_gone());
}

}  // namespace plat
