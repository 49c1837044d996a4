// Exchange layer: file names, document-number lists.
#pragma once

// Default extension of file-name prompts (three letters; empty = none).
extern char ROZdom[4];

// Asks a file name on row `row` (kind: the file-kind text shown; explain:
// show the meaning of "@" and "*") into ROBtmp.  -1 empty answer, 0 the
// file does not exist, 1 it exists, 2 it cannot be opened.
int CZYTnaz1(int row, int kind, int explain);

// Saves (save 1) or loads (save 0) the sixteen keystroke buffers through a
// keystroke-buffers file asked on row 21.  0, or -1.
int BUFrob(int save);
