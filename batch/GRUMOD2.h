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
//
// Groups: the documents changed go to the disk in groups of a hundred,
// each one commit of the document and index files; a write that fails
// ends the run and puts its group back whole, however the run then ends.
// In the write access without a journal (TWMU) the run takes one for its
// length (the files committed and opened again under it, and afterwards
// as the access opens them).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
// What the last run of an operation that changes documents did, in the
// words the menu it returns to shows: "Zmieniono dokumentów: " (for code 1
// "Skreślono dokumentów: ") and the count of documents written changed (or
// deleted); empty when no such run ended since the last call (a macro run,
// whose actions save themselves, is not counted).  Taken once.
std::string LISwynik();

// ----------------------------------- operations on the text of documents
//
// Every growth of a text goes through LISmod5a (GRUMOD1.h): a change
// that would pass the record buffer is refused with message 665.  A text
// modification refused so leaves its whole document as stored (its keys
// too); an addition or a number refused so is left out of that occurrence.

// 1 while the running text modification can change index keys: the keys
// of the indexes a changed subfield feeds are then removed before the
// change and added after it.  Set by the dialog of the text modification.
extern int MODwsk4;

// Modify text (code 2): the dialog (0 go on, -1 left) and the per-document
// step.  The element choice is kept in ZMrob (up to seven element numbers
// ended by -1, a field standing for its subfields; -1 first: the whole
// document); the other answers stay until the next run.
int LISmod0();
int LISmod3();
// The per-document step in list mode: every covered subfield occurrence
// has the pairs of the replacement list applied; 0 changed, -1 not.
int LISmod3a();
// The first pair, in list order, whose text to find stands at position pos
// of text: its index, or -1.
int LISmod3c(const std::string& text, size_t pos, const std::vector<std::pair<std::string, std::string>>& pairs);
// Case mode on a text of n bytes: choice 1 the first character, 2 every one
// from the second, 3 every one (up to 16001), put in upper case and, for
// direction 1, swapped to lower case.  0 (the text always counts as changed).
int LISmod6a(unsigned char* text, int n, int choice, int direction);
// Removal mode on a text of n bytes: the characters whose codes are marked
// in removed taken out, the rest closing up, then trailing blanks dropped
// (the first character stays) and the text end written behind: the new
// length, or -1 when nothing was removed (the text untouched).
int LISmod6b(unsigned char* text, int n, const bool removed[256]);
// Reads a replacement-list file: pairs "DfindDreplaceD" (D any character
// that opens the pair, both texts 1 to 60 bytes, a pair on one line),
// blanks between pairs, ";" comments to the line end.  The pairs in file
// order; false after the error's message (row 24, waiting for Esc), which
// names the pair by its number.
bool LISmodList(const unsigned char* bytes, int n, std::vector<std::pair<std::string, std::string>>& pairs);

// Add a subfield or field (code 8): the dialog, the per-document step, and
// whether its content comes from the list file (1), so that the list file's
// numbers are read with their "/n" occurrence numbers and the text after
// them.
int LISmov0();
int LISmov3();
// The content of source P (a subfield of the document, ZMrob[1]) for the
// field occurrence at entry `field`: with previous < 0 its first source
// subfield, or else the document's first; with previous >= 0 the next
// one after entry `previous` within the occurrence.  The source entry
// (its text, at most 16384 characters, in out), or -1 for none.
int LISmov8b(int field, int previous, std::string& out);
int LISmovX();
// Asks one question group of TABmov (rows first .. last, the title first)
// on screen row `row` and keeps the letter answered as parameter `item`
// (0 where, 1 field missing, 2 when, 3 place, 4 source, 5 how many).  0,
// or -1 when Enter left the dialog.
int LISmov1x(int item, int first, int last, int row);

// Number occurrences of a subfield (codes 9, 23, 29): the dialog and the
// per-document step.
int LISnum0();
int LISnum1();
// Counts a number text up by one in decimal: trailing 9s become 0 and the
// digit before them goes up; when a non-digit or the start comes first, a
// 1 takes the place of the first 0 and a 0 is appended ("A-99" "A-100").
void LISnumUp(std::string& text);
