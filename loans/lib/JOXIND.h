// The loans store operations: every change of the loans file.  Each takes
// the books database's lock file (the core's, TMP\<books>.tmp, with its
// owner line and stale take-over), reopens the loans file for writing,
// changes its indexes in a fixed order, reopens it read-only and releases
// the lock (the write window); the loan and reservation operations then
// append one log line.  Callers fill the entry images (JOXPLIK.h) and the
// panels' document numbers nrdok first.
//
// The write window.  Every write open of the loans file is journaled.
// Every way out of the window reopens the file read-only and releases the
// lock: a refused add or delete and an input/output error (the window put
// back from its journal as it was at its open), a failed commit (the same),
// a failed reopen for writing, a full disk (the operation is finished, the
// window closed, and then the program ends in order) and the fatal stop (the files
// are closed as the core's fatal close does, a write open under the journal
// put back as it was at its open, and only then is the lock released).
//
// Order of the indexes, per operation:
//   lend        lw, pw (lw taken back when pw fails), st open, so
//   on-site     so, st closed
//   reserve     lr, pr (lr taken back when pr fails), so under option L
//   return      pw, lw, st open deleted, so, st closed
//   cancel      pr, lr
//   rewrite     lw, pw (the block), so under option L, st under option I
//   visit       so
//   new id      pw, lw deleted; pw, lw added (or pr, lr)
// A closed st entry carries the return date and the sequence 1 to 9: a
// second return of the same copy by the same reader on the same day gets 2;
// a tenth is not recorded.
//
// Readers.  Between operations the file is open read-only; a look-up that
// meets another desk's write open waits through the engine's reader
// protection (btree.h) and, should that give up (264), waits again, showing
// it, until the operator stops it (F10): a concurrent write is never taken
// for damage.  A file left open by a desk stopped inside a write is looked
// at again for a moment (a desk undoing its window lets go of the file
// while it replays it), then reported for the repair (JOXprzerwij).  A
// file put in the loans file's place (the compression) is opened before
// the next look-up.
//
// Messages.  No message waits for its Esc while the lock is held (JOXBLA.h):
// an operation refused or failed inside its window is undone from the
// journal, the lock released, and only then is the message shown.
//
// Checks.  In debug builds each operation's write window is checked before
// its commit against the pairing rules of the loans file (JOXPARY.h): a
// fault the operation brought aborts, naming it.
#pragma once

#include <cstdint>

namespace loans {

// The panels' current document numbers: 0 the book, 1 the reader.
extern int32_t nrdok[2];
// The panel with the focus: 0 books, 1 readers.
extern int EKRllpp;
// Widths of the identifiers in a log line: the key lengths of the books
// and readers databases' identifier indexes, at most 20 (set by the opening
// of the pair).
extern int DLlogS, DLlogI;
// Set by a delete that found no entry (INDadde with add 0).
extern bool INDbrak;

// Operation words of the log lines (Mazovia).
extern const char* const kSlowoWyp;   // "Wypożyczenie"
extern const char* const kSlowoMiej;  // "Na miejscu"
extern const char* const kSlowoRez;   // "Rezerwacja"
extern const char* const kSlowoZwr;   // "Zwrot"
extern const char* const kSlowoAnul;  // "Anul.rezerw."
extern const char* const kSlowoPrz;   // "Przedłużenie"

// 0 takes the books database's lock, 1 releases it: 0 or -1.  A lock
// another desk or the cataloguing program holds is waited for, shown by
// JOXczeka, for the wait's time on the console's clock; F10 gives it up
// (-1), and once the time has passed "Baza niedostępna; czy próbę
// powtórzyć [T/N]" (T waits again).
int Sema(int release);
// The books database's lock file cannot be made (err, an errno): said as
// "Nie można założyć blokady: " with the system's reason and the lock's
// path fitted into the row, or, for a missing folder of the lock files
// (ENOENT), the folder named.
void SemaNieMozna(int err);
// Nanoseconds the last take of the lock waited (for the benchmark's lock
// wait figures).
extern int64_t SEMAczek;
// 'w' or 'v': take the lock and reopen for writing; 'r': reopen read-only
// and release the lock.  0 or -1 (after a failed write reopen the file is
// open read-only again and the lock released).
int OTWbazRw(char mode);

// Lends: the loan of the lw image (book nrdok[0] to reader nrdok[1]) added
// to lw and pw, its open st entry and the day's visit added, logged.  0 or
// -1 (refused or not written, nothing changed).
int WPIindW();
// Records on-site use of the lw image's copy: the visit and a closed st
// entry of today, logged; no loan is kept.  0 or -1.
int WPIindW2();
// Reserves: the reservation of the lr image added to lr and pr (a second
// one by the same reader refused, 165), logged.  0 or -1.
int WPIindR();
// Returns the lw image's copy: its pw and lw entries deleted, the st entry
// closed with today's date, the visit added, logged.  0 or -1.
int SKRindW();
// Cancels the pr image's reservation: its pr and lr entries deleted, and
// with log 1 a log line.  0, or -1 (no such reservation, 175).
int SKRindR(int log);
// Rewrites the current loan's block in lw and pw (pw from the lw image);
// word is the log line's operation word (prolongation, reminder, ...).
int INDmodW(const char* word);
// Registers a visit: the so image's entry added in a write window of its
// own.  0.
int WPIindSO();
// Gives the current loan (0) or reservation (1) the new identifier: the
// book's on the books panel, the reader's on the readers panel.
int ModIdent(int reservation, const uint8_t* newId);

// A loans file is used for lending, returning, reserving (and for each
// other change of its loans) only when every index the operation needs is
// whole (JOXcaly, JOXUKL.h): each store operation judges, inside its write
// window, the indexes it needs - read whole the first time since the pair
// was opened or another file put in its place (or after they were found
// not whole), then by what the directory says (the twins' counts among
// it).  An operation that finds one not whole
// changes nothing, says so, naming the tool that mends what it names
// (message 0755 for the loans, naming JOXADM's check, which looks at lw and
// pw; 0757 for the reservations and 0760 for the history and the visits,
// naming GOZ, whose check of the loans file mends every index) and the run
// does not end with 0.
constexpr int kMsgNiespojny = 755;
constexpr int kMsgRezerwacje = 757;
constexpr int kMsgHistoria = 760;
// The indexes each change reads or writes (upper-case symbols one after
// another): a lend and a return (the copy's loan, its reservations, the
// history and the visit), a reservation (the copy's loan and queue; with
// the visit under option L), a cancellation, a rewrite of a loan
// (prolongation, comment, reminders: its two entries and its open history
// entry; the visit under option L), a prolongation or comment change as
// the desk makes it (with the copy's reservations), on-site use, a visit.
constexpr const char* kJoxWyp = "LWPWLRPRSTSO";
constexpr const char* kJoxRez = "LWPWLRPR";
constexpr const char* kJoxRezL = "LWPWLRPRSO";
constexpr const char* kJoxAnul = "LRPR";
constexpr const char* kJoxMod = "LWPWST";
// A prolongation and a comment change read the copy's reservations too
// before they rewrite the loan.
constexpr const char* kJoxPrz = "LWPWLRPRST";
constexpr const char* kJoxPrzL = "LWPWLRPRSTSO";
constexpr const char* kJoxModL = "LWPWSTSO";
constexpr const char* kJoxMiej = "LWPWSTSO";
constexpr const char* kJoxOdw = "SO";
// The indexes syms of the loans file open in FDjox judged as above: 0
// whole, else the message number to show (not shown here).
int JOXspojny(const char* syms);
// The same before a change is begun (the file read-only): -1 with the
// message shown and the run noted as one with an operation not done, or 0.
// The change's write window judges them again under the lock.
int JOXspojnyPrzed(const char* syms);
// Forgets which indexes were found whole (the pair closed, a test's new
// file).
void JOXspojnyZapomnij();

// Add (1) or delete (0) the entry of the images: 0, -1 refused (duplicate,
// message 165 but for st and so), -2 not written (input/output error,
// shown).
int INDadde(const char* symbol, int32_t reference, int add);
// Positioned search into the images: 0 found, -1 none, 67 input/output
// error.
int INDget(const char* symbol, int32_t* reference, char mode);
// INDget over an index whose keys begin with a date YYMMDD (st, so) in
// the order of the days of the desk's window (JOXDAT.h), not of the keys'
// texts, in which the days of the 1900s come after those of the 2000s:
// 'A' the oldest entry, 'Z' the newest, 'N' and 'F' the next, 'P' the
// previous, each from the image's key and *reference as INDget's.  0
// found, -1 none (the end of the days), 67 an input/output error.
int INDgetDni(const char* symbol, int32_t* reference, char mode);
// Appends the log line of an operation (book and reader identifiers of the
// loan, or reservation, images, date, time, word, LN) to <books>.log or
// .loh; a line not written is said.  0 or the message's result.
int WPIdoLOG(const char* word, int reservation);

// The write window of a change made outside the store operations (the
// administrator's rewriting of references and identifiers), kept as theirs
// are: JOXokno takes the lock, reopens the file for writing and, in debug
// builds, notes its faults for the pairing check (JOXPARY.h); 0 or -1.
// JOXoknoKoniec closes it: committed (checked first in debug builds: a
// fault the change brought aborts), or with cofnij put back from its
// journal as it was at JOXokno; read-only again and the lock released.  0,
// or -1 when it did not commit (undone, or its close failed).
int JOXokno(const char* op, const char* syms = "");
int JOXoknoKoniec(bool cofnij);

// Closes everything after a fatal error (a write open under the journal put
// back), then releases the lock.
void ZAMjoxF();

// A read of the loans file that cannot go on: the file was left in the
// middle of a write by a program stopped inside it (it needs the repair),
// or the operator stopped the wait for another desk's write.  The message
// is shown already; the program's menu catches it and goes on from there.
struct JOXprzerwa {};
// JOXprzerwij's message for a file that needs the repair (kJoxNaprawa).
constexpr int kNaprawa = -1;
// Ends the operation under way: a write window undone, the lock released,
// the key queue emptied, then message n (kNaprawa: kJoxNaprawa; 0 none),
// and JOXprzerwa thrown.
[[noreturn]] void JOXprzerwij(int message);

}  // namespace loans
