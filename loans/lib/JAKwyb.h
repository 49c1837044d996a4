// Selection conditions of the loans lists.  Reminders, notices, loan lists
// and statements take only the loans that meet the conditions the operator
// set on one screen form: ranges of loan day, due day, overdue days, last
// reminder day, reminder count and period, a pattern for the loan comment,
// and a pattern for one subfield of the reader's and of the book's
// document.  This module holds the condition record OGRjox and its
// defaults (JAKwyb0), the form that edits it on the form editor WEWYekr
// (JAKwyb), the loan test (CzySpe) and the pattern match (CzyZgo).
//
// Dates are day numbers (JOXDAT.h); an open-ended loan (period 30000) has
// no due day: it passes the due-day range while its upper limit is the
// last day (2099-12-31), and it is never overdue.
//
// Lifecycle: OGRjox is set to the defaults when the browsing and reminders
// menu is entered, changed only by the form, and read by every loan walk
// (CzytJox.h) until the next change.  The element numbers in it belong to
// the databases open when the form was last passed.
#pragma once

#include <cstdint>

#include "loans/lib/JOXLST.h"
#include "loans/lib/WEWYekr.h"

namespace loans {

struct LoanSelectionConditions {
  int32_t loanFrom, loanTo;        // loan day
  int32_t dueFrom, dueTo;          // due day (dueTo 39446 also lets open-ended loans pass)
  int32_t overFrom, overTo;        // days past the due day; overFrom 0: not a condition
  int32_t remDayFrom, remDayTo;    // day of the last reminder (loans with reminders)
  uint16_t remFrom, remTo;         // reminder count
  uint16_t perFrom, perTo;         // loan period in days
  char comment[32];                // pattern for the loan comment
  char readerField[12], readerSub[12];  // a field and subfield of the readers database
  char bookField[12], bookSub[12];      // ... of the books database
  int32_t readerElement, bookElement;   // their element numbers, -1 none
  char readerPattern[12], bookPattern[12];  // patterns for the first occurrence
};
// The conditions in force (defaults by JAKwyb0, changed by JAKwyb).
extern LoanSelectionConditions OGRjox;

// The form's picture of OGRjox: dates 8 characters YYYYMMDD, numbers 4
// characters right-aligned, texts at their widths (offsets in JAKwyb.cpp).
extern char OGRbuf[256];
// The selection form's 31 fields and the rows hidden by a group bit.
extern const FormField OGRpol[32];
extern const uint8_t OGRmaska[24];

// Settings of the list entry that the conditions read (opcje, JOXLST.h):
// W= hides rows of the form by group bits; C= requires (WARmonC1 +1 books,
// +2 readers) or forbids (-1, -2) element WARmonC2 in the document; NIEdru3
// kOpt3CondSkipMissing (J=B) passes a missing identifier over without
// message 125.

// The databases of the pair as the conditions see them, bound by the pair
// opening (db 0 books, 1 readers).  Unbound, no element is found and every
// document condition fails.
struct OGRbazy {
  // The element number of a field name and subfield name (12 characters
  // each, blank-filled) in db, -1 when it has none.
  int (*element)(int db, const char* field, const char* subfield) = nullptr;
  // Finds the document of db with this 32-byte identifier through its
  // identifier index and reads it: 0, -1 no such identifier, -2 unreadable.
  int (*document)(int db, const uint8_t* id32) = nullptr;
  // The first occurrence of element in the document read last: 0 with its
  // text and length, -1 none.
  int (*occurrence)(int element, const uint8_t** text, int* length) = nullptr;
};
extern OGRbazy OGRbaz;

// The defaults: every loan made from 2000-01-01 up to today, any due day
// (open-ended included), overdue or not, up to 99 reminders and a period
// up to 9999 days; no patterns, no elements.  0.
int JAKwyb0();
// The selection form, run until its dates parse and its limits agree; 0.
int JAKwyb();
// The visible rows of the selection form under OGRwsk (25 flags).
void OGRwidoczne(uint8_t* rows);
// The form buffer from OGRjox, and back: 0, or the 1-based field number of
// the year of the first bad date (the dates before it already stored).
void OGRdoBuf();
int OGRzBuf();
// The check of OGRjox after a parse: 0, or the 1-based field number to go
// back to (names lose their blanks, patterns their extra blanks, elements
// are looked up).
int OGRspr();
// The loan test on the lw (a 0) or pw (a 1) image, today being day today:
// 0 the loan meets the conditions, -1 not.  CzySpe takes today from the
// system date.
int CzySpeD(int a, int32_t today);
int CzySpe(int a);
// The test of the reservation in the lr image: the reader's and book's
// document conditions and the comment pattern against its comment (the
// ranges concern loans only).  0 or -1.
int CzySpeRez();
// The pattern match: 0 match, -1 none.
int CzyZgo(const uint8_t* text, int textLength, const uint8_t* pattern, int patternLength);

}  // namespace loans
