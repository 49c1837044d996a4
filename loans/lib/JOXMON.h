// Reminders and notices of the loans desk, and the printing of the receipt
// queue.  A run walks the loans that meet the selection conditions, in
// reader or book order, and writes to channel 0 ("monity.txt", JOXPRI.h)
// one reminder per loan or one per reader (collective), in the standard
// layout or by a template; a counted reminder is written back to the loan.
// DRUbazZ prints the receipts other desks queue (JOXREW.h).
#pragma once

#include <cstdint>

namespace loans {

// Loans written so far in the current collective reminder.
extern int MONlicE;

// The reminder run: 0 done or cancelled, -1 the parameter dialog failed,
// -2 the operator asked to set the selection conditions first.
int MONity();
// One reminder unit for the loan in the key buffers to channel 0: compile
// 1 compiles the template first; count 1 counts the reminder in the loan
// afterwards; section 0 a single reminder, 1 the opening of a collective
// one (the reader), 2 one loan of it, 3 its closing.  What it wrote is in
// the file when it returns; with held (a collective run's reader and loan
// sections that are not counted) it may wait in the channel for its next
// piece of 4 KiB or the closing section.  0 or -1.
int MONwypi(int compile, int count, int section, bool held = false);
// Set by MONwypi when its text could not be written (the message shown):
// a run of reminders stops at it and claims no end.
extern bool MONzapisBlad;
// Counts one reminder in the current loan: 0, or -1 when it could not be
// written.
int MONmodd();
// The current loan (the lw image) shown in the frame of rows 10 to 17:
// with full also the book identifier, its comment, dates and reminders.
void MONdisp(int full);
// Prints the queued receipts until F10.
int DRUbazZ();

}  // namespace loans
