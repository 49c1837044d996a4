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

// Empties the document list and fills it with the numbers of the named
// document-number list file (the database-list option BZ=, the marked list
// of the print-out program): any run of digits is a number, a number held
// already is taken once, and a full list keeps what fitted (message 575).
// 0, or -1 after message 350 when the file cannot be opened.
int LISnrC(const char* name);
// The next number of the open document-number list file (from its start
// when rewind is set): 0 and the number, -1 at its end.
int LISnrC1(int rewind, int32_t* number);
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
