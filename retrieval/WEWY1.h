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
