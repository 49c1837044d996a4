// QEL's index browsing: the index chooser (main menu F7, the editor's
// Shift+F2), the operations on the entries of the browsed index in its
// three contexts, the synonym and reference look-ups in an authority
// database, and the helpers they share.
//
// Modules:
//   PIN.cpp   PIN and the chooser; the browse window, key bar and index
//             name; switching indexes; entries as criteria; the menu of
//             special operations (also the hooks INDram, WYPnind, OPRBUFi3)
//   PIN1.cpp  OPRBUFi: the copy browse (ogrind 0), the criteria browse
//             (ogrind 1) and the copy mode (hook OPRBUFi1a)
//   PIN2.cpp  the duplicate index "ss": its browse and the export of its
//             groups as merged records in the MARC text form
//   PIN3.cpp  synonyms and references (the hooks OPRBsynT and OPRBsynX2:
//             programs/qelshell/REFS.cpp)
//
// State: the current list position nrind (kept from one PIN to the next),
// IND0 and KLUost (retrieval/IND.h), the criteria table KRYT that a browse
// fills (left for the search the main menu runs after Alt+F10), ogrind
// (the browse context: 0 copy, 1 criteria, 2 duplicates) and CZYss2.  The
// authority look-ups reuse the record buffer as work space: what it held
// is gone after them.
#pragma once

#include <cstdint>

#include "programs/qelshell/SHELL.h"

// The number of merged records the last duplicate export wrote.
extern int32_t DokIi;

// ---- the chooser (PIN.cpp)

// Clears the 72 key bytes of IND0.  0.
int USTtabZ();
// The chooser: 0 an index was chosen (nrind), else 68 or 113.
int USTtabi();
// The preview of the index under the arrow: a = 0 draws it, else a scan
// code passed to the browser.  0.
int USTtab1(int a);
// One key of the chooser: 0 go on, -1 chosen, 68/113 leave.
int USTtab2(int count);
// Right-aligns the start key of IND0 (len typed bytes) and redraws the
// preview.  0.
int USTtab2a(int len);
// A function or cursor key of the chooser.  0, 68 or 113.
unsigned ESCAPEi(int scan, int count);

// ---- helpers (PIN.cpp)

// The browse window EKRind: rows first..last, right column, key width the
// larger of the current index's key length and min_width, left column
// `left`, or 79 minus the key width when left is -1.
void USTekrI(int first, int last, int left, int right, int min_width);
// The small framed window right-aligned at column 79 (rows 3-16, key width
// at least 17), the browse context 0, the limits and the highlight cleared.
void INDramR();
// The current index's name at RRCC rrcc (auxiliary: "(digit)" after).  0.
int WYPnazI(int rrcc);
// Switches the current index for the keys F2/F3 and their Shift and Ctrl
// forms (scan codes 60, 61, 85, 86, 95, 96).  0.
int OPRBUFi4(int key);
// The highlighted entry as a criterion row (range 1: a range bound).  0.
int KLUsz(int range);
// The menu of special operations on the documents the criteria find.
int INDpro();
int INDpro1(int key);
int INDpro2(int scan);

// ---- operations on entries (PIN1.cpp)

// The copy browse: 68 when a document (NRDind) or a text of one was taken,
// else the code of the key that ended it for the caller (F2, F3 and their
// Shift and Ctrl forms, F10, Alt+F10, -1 nothing to browse).
unsigned OPRBUFi1();
// The criteria browse: 68 F10 (or a search that asked to leave), 113
// Alt+F10, 0 after a search or a special operation.
int OPRBUFi2();

// ---- the duplicate index (PIN2.cpp)

// The browse of "ss"; 68.
int OPRBUFi5();
// The export of every duplicate group into a file the user names.  0.
int OPRBUFi5b();

// ---- synonyms and references (PIN3.cpp)
//
// triple: the offset of the current index's SynonymLink in TABsynN.

// The synonym look-up: how 0 the last typed key, 1 a browse of the
// synonym index from it, 2 that browse from the highlighted key.  0 when
// the index has no tie, else 61 (the browse is drawn again).
int OPRBsyn(int how);
// The references of the highlighted entry's authority document: how 0
// (Enter) or 256 ("?").  61 when the browse was moved, else 0.
int OPRBsynV(int how);
// The end of a look-up started at list position `position`: mode 0 choose
// a reference of the authority document of IND0, 1 take its heading, 2
// nothing found.  1 for mode 2, -1 the document cannot be read (mode 0),
// else 0.
int OPRBsynX(int triple, int position, int mode, int how);
// The reference chosen: its text position in the record buffer, 0 the
// heading (no relation rows), -1 left.
int OPRBsynX1(int triple, int how);
// Adds the other authority documents of the same heading to the one in
// the record buffer, the newest first, as far as they fit (message 1275).
int OPRBsynX3(int triple);
// "not in the synonym index" (at 0) or "no documents with the heading"
// (at 100) with the decoded key of IND0, then a wait for a key.  0.
int OPRBsyn1(int at);
