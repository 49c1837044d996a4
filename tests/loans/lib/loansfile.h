// A loans file for the tests of other programs (the repair program's
// checks), made by the loans library itself: created with its six indexes
// and filled through the store operations, in a child process on the
// headless console so that the calling test process keeps its own console
// and environment.
#pragma once

#include <functional>
#include <string>

namespace loanstest {

// "<books>.jox" in the current directory with `count` loans: loan i lends
// book "B<i>" to reader "R<i % 7>" (identifiers coded plainly) on the i-th
// of `count` consecutive days ending the day before the tests' today, for
// 30 days, with loan dates typed (so the visit falls on the loan's day);
// each gives its lw, pw, open st and so entry as the lending writes them,
// so that each of the four holds `count` keys, st and so in rising date
// order (lr and pr stay empty).  One write window, no lock file.  "" or
// what failed.
std::string makeLoansFile(const std::string& books, int count);

// One operation of a desk on "<books>.jox" in a child process, with shared
// work (the lock file in TMP) and the loans file written as the desk writes
// it: op 'W' lends book "B9" to reader "R1", op 'Z' returns the loan of
// book "B1" (as makeLoansFile made it).  With kill > 0 the child is killed
// (SIGKILL) just before its kill-th write of any file (with syncs, its
// kill-th write or sync).  0 done, 1 killed, a negative number when it
// failed (minus the step that failed).
int deskOperation(const std::string& books, char op, int kill, bool syncs = false);

// work run in a child process on the headless console with the tests'
// clock, the loans library set up as a desk sets it up for "<books>.jox"
// in the current directory (shared work, identifiers coded plainly, no
// journal kept between opens) and the file open read-only.  0 when work
// gave 0, 1 killed (SIGKILL), else minus the child's exit code (2: the
// file could not be opened).
int deskChild(const std::string& books, const std::function<int()>& work);

}  // namespace loanstest
