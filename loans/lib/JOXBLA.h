// Messages of the loans programs: one numbered table of their own (144
// texts "NNNN text" in Mazovia, sorted by number, the last "9999 Koniec"),
// shown on the message line, row 24, with the core's wait for Esc; the
// desk's error codes turned into messages; the reactions to a failed
// write and a nearly full disk; the fatal stop and the orderly end.
//
// Every operation that shows a message returns -1, so that a caller can
// report and fail in one statement (BLAD and BLADa return 0).
//
// Ending.  FATAL, OVDYSK and KONIEC never return.  FATAL and OVDYSK first
// close every file as the core's fatal stop does (a file open for writing
// is put back from its journal, or left marked for the repair, never closed
// as clean in the middle of a change) and release a held lock, and only
// then show their messages and wait: another desk is never kept waiting
// behind a message, and a stop from outside during the wait finds nothing
// open.  Both then end through KONIEC, the loans programs' one end: message
// 230, the screen cleared, and exit code 5 after a fatal stop; called
// alone it closes the pair first and ends with 0 (1 when a write of the
// run failed or an operation was not done).
#pragma once

#include <cstdint>
#include <string>

namespace loans {

// The message table: 144 entries.
constexpr int kTabBla = 144;
extern const char* const TabBla[kTabBla];
// The message line: the text of the message shown last (behind its number).
extern char BLAtek[96];
// The number of the message shown last (0: none since the last reset).
extern int BLAnr;

// The text of message n in Mazovia, or nullptr when the table lacks it.
const char* BLAtxt(int n);
// The text on row 24 in the reverse colour and a blank, then the core's
// wait for Esc; 0.  While this program holds the books database's lock the
// text is kept and shown once the lock is released (BLADpo): no desk is
// kept waiting behind another desk's unanswered message.
int BLAD(const char* text);
// Shows the texts kept while the lock was held (the release calls it).
void BLADpo();
// The text, a blank and the number (non-negative, decimal) shown as BLAD,
// then row 24 cleared; 0.
int BLADa(const char* text, int32_t number);
// Message n ("Nieznany błąd (   n)" when the table lacks it); -1.
int BLAN(int n);
// Message n, ": " and a file's name (fitted to the row as the core's
// NAZkrot fits it): the messages about a file that name it (0420 the list
// that cannot be opened).  -1.
int BLANnaz(int n, const std::string& name);
// The message of a write that failed with errno err: 0110 "Brak pamięci
// dyskowej" for a full disk, else 0635 "Wystąpił błąd wejścia - wyjścia".
// -1.
int BLANzapis(int err);
// Says why an outside input named name was not opened (errno, as the
// core's BLAwejN): 0765 naming it when it is no plain file (a pipe, a
// device, a folder), 0770 naming it when it is longer than its format
// allows, else message n (0 none).  -1.
int BLAwejN(int n, const std::string& name);
// An operation done whose log line could not be written (errno err): said
// as such, so that no one does it again, with the cause (a full disk, or a
// failed write).  -1.
int BLANlog(int err);
// Message n with every run of "$" filled from its right end with the
// value's digits, blanks once the value is used up (the value is not
// restored between runs); a missing n shows "Nieznany błąd" with n
// itself as the value.  -1.
int BLAN1(int n, int32_t value);
// The message of a desk error code 0-22; -1, also for a code outside,
// which shows nothing.
int WYKblad(int code);
// A failed write: 110 when the device is full (errno), else 635; 0.
int BLAwewy();
// The disk is nearly full: message 10, then message 230 and the end (exit 5).
[[noreturn]] void OVDYSK();
// The fatal stop: code is the storage status of the failed operation,
// place the caller (2 reading a document, 7 adding a key to the loans
// file, 8 reading a description, 9 reading a key of the loans file).
// Message 155, then "Wystąpił błąd" with the code and place and a wait
// for a character key, then message 230 and the end (exit 5).
[[noreturn]] void FATAL(int code, int place);
// The end of a loans program: the loans file and the databases closed
// (unless a fatal stop closed them), message 230, the screen cleared with
// the cursor shown; exit code 5 after FATAL or OVDYSK, else 0 (or 1 as
// above).
[[noreturn]] void KONIEC();

// An operation that did not do what the operator asked of it, for a cause
// said on the screen (a compression not put in place, a check that found
// the loans file damaged): the run ends with 1, as after a failed write,
// not with 0.
void NIEwyk();
// Whether the run noted one (NIEwyk).
bool NIEwykonano();

}  // namespace loans
