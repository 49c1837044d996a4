// The pairing rules of the loans file (JOXPLIK.h): a loan is an lw entry
// and a pw entry, a reservation an lr entry and a pr entry, each the
// mirror of the other.  One function (JOXpara) judges an entry against its
// counterpart; the administrator's check of the loans file (ADMspr.cpp)
// and the store operations' own check in debug builds both use it.
//
// The rules, for an entry of lw, pw, lr or pr:
//   Z  the counterpart is there: the entry of the other index of the pair
//      whose key is built from the entry (JOXdrugaStrona);
//   O  neither the entry nor its counterpart refers to document 0;
//   D  the counterpart's data are the entry's, as the counterpart holds
//      them: lw and pw the same reader and loan block, lr and pr the same
//      reader, date, time and comment.
// And for each of the four indexes, the count its directory keeps is the
// number of entries its tree holds.
//
// The store operations' check (JOXIND.cpp, and the group prolongation's in
// GRUMOD.cpp).  Builds without NDEBUG (Debug, the sanitizer build) walk the
// four indexes at the start of each store operation's write window and
// again just before its commit (under a millisecond on the tests' files; a
// library's whole loans file makes a debug build slow); a fault found
// at the end that was not there at the start is the operation's, and it
// aborts, naming the loans file, the operation, the rule and the entry, as
// the engine's checks do (btInvariantFailed).  A fault already there at the
// start (a damaged file, an entry the administrator deleted on one side)
// exempts the operation from it.  A window that is undone (a refusal, a
// failed write) is not checked: its journal puts the file back.  Release
// builds (NDEBUG) leave the check out; the tests call it in every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loans {

// One entry of an index as read: key, reference, data.
struct JoxWpis {
  std::string klucz;
  int32_t odsylacz = 0;
  std::string dane;
};

// A positioned search of the open loans file (modes of GETKEY: 'A' first,
// 'N' next after w's key and reference, 'P' the one before, 'E' the exact
// key) that waits out another program's write open: 0 with the entry in w,
// -1 none (or no such index), -2 a read failure.
int JOXczytaj(const char* sym, JoxWpis& w, char mode);
// The other index of an entry's pair: "pw" for "lw" and back, "pr" for
// "lr" and back; nullptr for st, so and any other symbol.
const char* JOXparaIndeks(const char* sym);
// The counterpart of an entry of lw, pw, lr or pr: key and data (its
// reference is not known).
//   lw  book | reader, block            pw  reader, book | block
//   lr  book, date, time | reader, comment
//   pr  reader, book | date, time, comment
JoxWpis JOXdrugaStrona(const char* sym, const JoxWpis& w);
// The rules of one entry of lw, pw, lr or pr, in the order Z, O, D: 0 when
// they hold, else the letter of the first that fails.  *c receives the
// counterpart as found (its key, when it is missing).
char JOXpara(const char* sym, const JoxWpis& w, JoxWpis* c);

// Every fault of the whole open loans file under the rules above, one
// line each naming the rule and the entry (identifiers decoded); empty
// when the file keeps them.  An index the file lacks (lr, pr of an older
// file) counts as empty.
std::vector<std::string> JOXparyBledy();
// The store operations' check: JOXparyPrzed notes the faults at the start
// of op's write window; JOXparyPo, just before its commit, aborts when it
// finds a fault that was not noted (btInvariantFailed: the loans file, op,
// the fault).  Both do nothing in builds with NDEBUG.
void JOXparyPrzed(const char* op);
void JOXparyPo();
// Forgets a noted start: the window is undone or left without a commit.
void JOXparyZapomnij();

}  // namespace loans
