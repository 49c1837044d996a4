// The document editor.
#pragma once

// Typing mode: 0 insert, 1 replace.
extern int insrep;

// The 150000-byte scratch area, also the editor's clipboard: the editor
// empties it at each entry; the list reader, the dialogs, the macro writer
// and the preview window overwrite it between edits.
extern unsigned char rob[150000];

// 1 while the record buffer holds a field cut or copied by the editor (the
// field store); reading or packing a document clears it.
extern int BUF1wsk;

// What a copy from an index chose for the editor: -1 the text in rob is to
// be typed at the cursor, 0 nothing, above 0 the document to copy.
extern int NRDind;

// The 16 keystroke buffers: a length byte L and 128 bytes of text (L 1-128
// the text's length; 129-228: L - 100 bytes, continued in the next
// buffer).  They live for the whole run; the editor and the criteria
// editor type them.
extern unsigned char BufRob[16][129];

// Types c at the cursor: the rest of the cursor's line moves one column
// right and the cursor advances.  0.
int INSERT(unsigned char c);

// Edits the current document: 0 a fresh edit, 1 continue one.  66 save,
// 67 abandon, 68 end.
int MODBUF(int mode);
