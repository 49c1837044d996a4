// Exchange layer: file names, document-number lists.
#pragma once

// Default extension of file-name prompts (three letters; empty = none).
extern char ROZdom[4];

// Asks a file name on row `row` (kind: the file-kind text shown; explain:
// show the meaning of "@" and "*") into ROBtmp.  -1 empty answer, 0 the
// file does not exist, 1 it exists, 2 it cannot be opened.
int CZYTnaz1(int row, int kind, int explain);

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
