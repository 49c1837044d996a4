// The document editor.
#pragma once

// Typing mode: 0 insert, 1 replace.
extern int insrep;

// Edits the current document: 0 a fresh edit, 1 continue one.  66 save,
// 67 abandon, 68 end.
int MODBUF(int mode);
