// Batch list modification, the driver: one operation applied to every
// document of a source, each changed document written back at once.
//
// Sources.  LISpro and LISpro1 take the operation's code with a sign: a
// positive code runs over the document list (LISPOL >= 0 the numbers held
// in LISTA, -1 the range LISTAp .. LISTAk, -2 the open list file FDlis), a
// negative one over the documents the current index search yields (KRYT,
// SZUkry1, or SZUkry2 when the rows are combined by OR).  The sign picks the
// source and nothing else: every decision about the operation (its
// confirmation, its progress text, its change-log lines, the list position
// after a deletion, what follows the last document) is taken by the
// operation code RDpro.
//
// One document: read into the working copy (texts in BUFOR1, entries in
// OPIdok1, nrdok), the operation's per-document step run on it, and when
// the step answers 0 (changed) the occurrences the structure keeps sorted
// put in order and the document written with today's modification date.
// The delete step (code 1, the programs' hook SKR) deletes the document
// itself; a document it deleted is never written.  Steps keep the index keys in step
// with their changes; the driver touches keys only to undo a step's keys
// when its document could not be written, so that the index never holds
// keys of a version that is not stored.
//
// Change log (when it is on): a G line before the first document and an X
// line after the last one (codes below 1000), an M line for every document
// written (by the writer), a U line for every one deleted.
//
// Stopping: F10 confirmed between documents, CZYeof 2 after a step, or the
// end of the source.  The document in hand is always finished first.
#pragma once

#include <cstdint>

// The operation code of the running (or last) operation: 1 delete, 2 modify
// text, 3 restructure (the menu replaces it by the chosen operation's code),
// 8 add a subfield, 9, 23, 29 number, 10 test, 11 hierarchy and dates (the
// menu replaces it), 55, 56 sort occurrences, 58 order by the structure, 59
// order fields by a subfield, 1016 print to the output file, 1025 barcode
// labels; set by LISpro, by the menus, or by the caller of LISpro1.
extern int RDpro;
// The code with its sign that the running (or last) run was started with:
// > 0 its source is the document list, <= 0 the index search.  Set by
// LISpro and LISpro1; read by the dialogs that check the source.
extern int LISkod;

// Runs operation |code| on the list (code > 0) or on the current index
// search (code < 0): the confirmation, the operation's parameter dialog,
// the run.  0 when it ran or the confirmation was refused; -1 when the
// dialog was left.  Reports of the run go nowhere unless the dialog chose
// the screen or the session log; afterwards to the screen again (the log,
// when a dialog opened it, is closed).
int LISpro(int code);
// The run alone, RDpro holding the operation: over the list for code > 0,
// over the search for code <= 0.  0.
int LISpro1(int code);
// The confirmation box of operation |code|: capital T goes on (for code 1
// capital T, A, K in turn), any other key refuses.  0 go on, -1 refused.
int LIStak(int code);
// Shows the progress line (document number, ordinal, total or "?" for 0)
// on row 22 and reads document nrdok into the working copy.  0 read; -1
// skip it (in a range silently: numbers that start no document; otherwise
// after message 25); -2 the range passed the end of the document file.
int LISczyt(int32_t ordinal, int32_t total);
// Writes the working copy as document nrdok with today's modification
// date.  On a failure message 70 follows the writer's own, and the index
// keys of the document are put back to those of its stored version.  0.
int LISpisz();

// ----------------------------------- operations on the text of documents

// Modify text: the dialog (0 go on, -1 left) and the per-document step.
int LISmod0();
int LISmod3();
// Add a subfield or field: the dialog, the per-document step, and whether
// its content comes from the list file (1), so that the list file's
// numbers are read with their "/n" occurrence numbers.
int LISmov0();
int LISmov3();
int LISmovX();
// Number occurrences of a subfield: the dialog and the per-document step.
int LISnum0();
int LISnum1();
