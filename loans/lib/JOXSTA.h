// Statistics counters: one signed 32-bit counter per combination of the
// description's row classes, addressed as a mixed-radix number (the first
// row the most significant digit):
//   index = (...((c1 * k2 + c2) * k3 + c3)...) * kn + cn
// with ci the current class of row i and ki its class count.  The product
// of the class counts stays below kLicznikow (LAXprz refuses more), so
// every index lies inside the array.  A counter that reaches INT32_MAX stays
// there rather than wrapping to a negative count.
#pragma once

#include <cstdint>

#include "loans/lib/JOXDAT.h"

namespace loans {

constexpr int32_t kLicznikow = 1000000;

// The counters of the current statistic; cleared before every run.
extern int32_t LAXlicz[kLicznikow];

// Computes every row's class count (ALGOR(row, -1)) and checks their
// product against limit (kLicznikow in the loans desk, 16384 in the
// statistics program): 0, or -1 (a classifier's message, or message 670
// "Za dużo możliwych wartości").
int LAXprz(int32_t limit = kLicznikow);
// Clears the counters.
void LAXzer();
// The counter index of the rows' current classes.
int32_t LAXind();
// Adds amount to the counter at index, stopping at INT32_MAX.
void LAXdod(int32_t index, int32_t amount);
// Adds amount to the counter of the rows' current classes, unless the first
// row uses classifier 12 (that classifier counts by itself).
void LAXlicz1(int32_t amount);
// The classes of a counter index, row by row (the inverse of LAXind).
void LAXklasy(int32_t index, int16_t* classes);

// ---- the walk through the loan history (st of the loans file)
//
// The period is LAXopis.from .. LAXopis.to (CCYYMMDD); st keeps YYMMDD
// and the index orders its keys as texts, in which every day of 1992-1999
// comes after every day of 2000-2091.  A walk of a period therefore goes
// in the order of the days (LAXpocz, then INDgetDni, JOXIND.h): the days
// of the 1900s from the first key of the period to the end of the index,
// then those of the 2000s from the index's start; and dates are compared
// as days of the window (LAXdaj3 through Dat6Bi), never as texts.  Each
// entry found is left in the st image (OPIindS) and its reference in
// LAXopis.historyPos; the next search asks for the first entry at or after
// that key with the reference one higher.  An open loan has the return
// date "000000": no date is ever made of it, it is never returned within a
// period and never "returned on its loan day".

// Sets the key image of an index keyed by a YYMMDD date first (st, so),
// size bytes, to the first key of a walk from date8 (CCYYMMDD; nullptr:
// from the first day the keys hold), the rest zero, for INDgetDni's 'F' or
// 'N': true, or false when no day the six characters can hold lies at or
// after date8.
bool LAXpocz(uint8_t* image, int size, const char* date8);

// Options of a loans statistic: returns (the period applies to the return
// date), and the day filter (0 none, 1 only loans returned on their loan
// day, 2 only the others).
extern int LAXzwr;
extern int LAXdzien;
// The identifier filter: mode 1 none, 2 by identifier, 3 as 2 with a full
// browse (ranking); the chosen subfield of the books (0 none); the filter
// text as index-key codes, NUL-ended, a leading '*' kept as typed.  Set by
// the filter dialog.
extern int PoId0;
extern int PoIdN;
extern uint8_t PoId[10];
// The length of the filter text in PoId (a leading '*' included): it may
// hold zero codes, as an identifier codes a blank or an uncoded sign to 0.
// -1: the text ends at its first zero byte.
extern int PoIdL;

// A YYMMDD date against a CCYYMMDD one cut to YYMMDD: 0 equal, 1 earlier,
// 2 later.
int LAXdaj3(const uint8_t* date6, const char* date8);
// Loans made in the period: state 0 starts at the from date; 3 an entry,
// -1 the end.
int LAXdaj(int state);
// Loans returned in the period, from the start of st: 3 an entry, -1 the
// end (the first loan made after the to date).
int LAXdajZ(int state);
// The identifier filter on the entry in the st image: 0 it passes, 1 not.
// reader: the reader's identifier is tested (else the book's).
int LAXczyN(int reader);
// The filter by a subfield of the book (PoIdN set): 0 passes, 1 not.  It
// reads the book's document through the loans desk's identifier look-up
// (JOXTYS).
int LAXczyNpod();

// ---- classifying a loan

// Reads the document of database (0 books, 1 readers) whose 32-byte
// identifier is id as the current document (BUFOR1, OPIdok1, with that
// database's structure in OPIstr): 0, or -1 when it is not found or cannot
// be read.  Set by the program: the loans desk's search by identifier
// through the identifier index.  Null: no document is ever found.
extern int (*LAXczytId)(int database, const uint8_t* id);
// The element of the books database's book-identifier subfield (the copy's
// identifier); 0 none.  Set by the program from the pair's loans fields.
extern int32_t LAXsygEl;
// Classifies the loan in the st image: every row takes the class of its
// subfield in the book's or the reader's document (0 when the document or
// the subfield is missing), the identifiers in the image are kept, and the
// counter of the classes gains 1 (not under classifier 12).  0.
int OPRdokW();
// The entry of the row's subfield in the current document: for the books,
// the one in the field occurrence of the copy lent (the occurrence of the
// book-identifier subfield whose coded text is the loan's book identifier),
// else the first occurrence anywhere.  -1 none.
int OPRdokW1(int row);

// The statistics kind chosen by its letter: W loans, Z returns, V loans
// filtered by the reader's identifier, X loans returned on their loan day,
// Y the others (kind 0); K the books database (kind 1), C the readers
// database (kind 2).  Sets LAXrodz, LAXzwr, LAXdzien and PoId0: 0, or -1
// for another letter (nothing changed).
int LAXrodzaj(int letter);
// Walks the loans of the period (LAXdajZ under returns, else LAXdaj),
// passing over those the identifier filter (readers) or the day filter
// rejects, showing the loan date at (21, 31) and the count at (21, 42),
// and classifies each (OPRdokW): 0 done, -1 stopped by the operator.
int LAXtysW();

// ---- the period

// The first day a period may start: the desk's window's first
// (1992-01-01), so that the loans of 1992-1999 are counted too.
constexpr int32_t kOkresOd = kFirstDay;
// Choices 1-3 of the period dialog: from the start of the year, from the
// start of the month, today alone; the period set in LAXopis and shown on
// row 2.  0.
int LAXokr1(int choice);
// The period typed: 0 when both dates are dates, the from day is
// 1992-01-01 or later and the to day neither before the from day nor after
// today; else -1.
int LAXokr3a();

// ---- statistics of a database
//
// The document is the current one of the core (texts in BUFOR1, entries in
// OPIdok1), its structure OPIstr: a field is an element that is not a
// subfield, and the subfields of a field occurrence are the entries after
// it up to the next field.

// The counted element: 0 counts documents, else the element whose
// occurrences are counted.  Set by the description dialog.
extern int LAXele;
// Classifies the current document and adds to its counter: with LAXele in
// a field F that holds a row's subfield as well, per occurrence of F
// (OPRdokB1); otherwise each row takes the class of its subfield's first
// occurrence and the counter gains 1 (documents) or the number of
// occurrences of LAXele.  0.
int OPRdokB();
// The per-occurrence counting of OPRdokB in field field: each occurrence
// classified by the rows' subfields in it and counted by LAXele's there.  0.
int OPRdokB1(int field);
// One row whose subfield is LAXele: each occurrence counted in its class.
int OPRdokB2();
// Walks the documents 1, 2, ... of the database in slot, passing over
// deleted and unreadable ones, showing the number at (21, 23): 0 done, -1
// stopped by the operator.
int LAXtysB(int slot);

}  // namespace loans
