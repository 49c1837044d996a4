// Exchange layer: file names, document-number lists, keystroke-buffer
// files.
#pragma once

#include <cstdint>

// Default extension of file-name prompts (three letters; empty = none).
extern char ROZdom[4];

// Asks a file name on row `row` (kind: the file-kind text shown; explain:
// show the meaning of "@" and "*") into ROBtmp.  -1 empty answer, 0 the
// file does not exist, 1 it exists, 2 it cannot be opened.
int CZYTnaz1(int row, int kind, int explain);

// Asks the name of another database (kind 0 input .. 5 comparison
// partner) and builds its three paths in the name buffer: the existence
// bits (1 .baz, 2 .ind, 4 .org; 7 a complete database), -1 refused.
int CZYTnazW(int kind);

// Document-number list files: text in which every run of decimal digits is
// a document number and any other character separates (so the first line,
// the database's name with its digits written as "?", yields nothing); in
// the occurrence reading a "/" right after a number introduces the number
// of an occurrence that belongs to it.  Key-list files hold a word of the
// current index per line instead.

// The open list file, -1 when none.  While the document list works from a
// file (LISPOL -2) it is that file; its owner closes it.
extern int FDlis;
// The occurrence number read after the last document number ("/n"), 0 none.
extern int NrWyst;
// 1 when the list file holds index keys rather than document numbers.
extern int OczyQ;

// Opens the file named in ROBtmp as FDlis (a list file open before is
// closed).  Mode 2 leaves it open for reading number by number; modes 0 and
// 1 read its numbers into the document list (none in a program that keeps
// no list), mode 0 emptying it first and mode 1 adding to the numbers it
// holds, each number once (message 575 and the reading stops when the list
// is full), and close it.  0, or -1 after message 350 when it cannot be opened.
int LISnrC(int mode);
// The next document number of FDlis into *number, NrWyst cleared; with
// occurrences 1 a "/" right after it is followed by the occurrence number,
// kept in NrWyst (without, "/" separates like any other character).  The
// character after the number (or after the occurrence) is consumed.  0, or
// -1 at the end of the file.
int LISnrC1(int32_t* number, int occurrences);
// One character of FDlis: a digit's value, -2 for "/", -3 for any other,
// -1 at the end.
int LISnrC2();
// The next key of a key-list file looked up in the current index: the
// document number of its first entry into *number and nrdok (keys not in
// the index are passed over).  0, or -1 at the end of the file.
int LISnrC3(int32_t* number);
// Reads the keystroke buffers from the named file (the database-list
// option B=).  0, or -1 when it cannot be read.
int BUFrobC(const char* name);
// How an export selects its documents (2: by criteria), and the output
// format of an export (2: into a QEL database).
extern int RodSzu;
extern int RDwy;
// The open output file of an exchange, a print to a file or a list, -1
// while none; opened by the file dialogs, closed by their caller.
extern int FDwy;

// Asks a file name on row `row` until a usable one is given (kind as for
// CZYTnaz1; an odd kind is an output).  An output must not exist yet
// (message 590 and the question again) and is created for binary writing
// as FDwy; an input must exist (message 285 and the question again) and is
// opened for binary reading as FDwe.  Rows row to row + 2 are cleared.
// 0 opened; -1 the question was left or the open failed (message 355 or
// 350); 2 the name could not be tested (CZYTnaz1's message 45).
int WEWYotw(int row, int kind);
// Saves (save 1) or loads (save 0) the sixteen keystroke buffers through a
// keystroke-buffers file asked on row 21.  0, or -1.
int BUFrob(int save);
