// The document editor.
#pragma once

// Typing mode: 0 insert, 1 replace.
extern int insrep;

// What a copy from an index chose for the editor: -1 the text in rob is to
// be typed at the cursor, 0 nothing, above 0 the document to copy.
extern int NRDind;

// Types c at the cursor: the rest of the cursor's line moves one column
// right and the cursor advances.  0.
int INSERT(unsigned char c);

// Edits the current document: 0 a fresh edit, 1 continue one.  66 save,
// 67 abandon, 68 end.
int MODBUF(int mode);
