// The index screens of the structure program: subfield parameters (F3 of
// the main menu), the index menu (F4) with its definitions, links, filling,
// display order and consistency check, and the duplicate-detection index.
//
// An index lives twice: as an entry of the IndexTable in the description
// (name, symbol "01"-"63" = its entry number, key length 1-72, flags,
// display order) and as a B-tree index of the database's .ind named by that
// symbol (key type "a ", the duplicates letter D or N, no data bytes).
// Every operation keeps the two in step: a B-tree index is created or
// deleted at once while the dialog runs, the description is changed in
// memory and written as a whole before slot 0 is closed.  An entry is
// cleared only once its B-tree index is gone, so that no tree is left
// without its entry and no stale tree stays under a symbol a new index
// takes.
//
// Links: a simple index is fed by subfields whose index-number byte (1)
// holds its entry; a composite one (flag 0x04) by fields holding it there,
// each contributing subfield carrying group << 4 | position in byte 5.
//
// Operations that change keys of a database with documents (emptying,
// modifying, filling, the duplicate index's filling, pruning and writing
// back) hold the database lock file for their run (NUXlock), as the
// rewrites of the structure do.
//
// Modules:
//   MODpar.cpp   subfield parameters (repetition counts, sorted flags) and
//                index renaming
//   INDpar.cpp   the property questions, the openings and the bars shared
//                by the index screens
//   OPRind.cpp   the index menu; defining, deleting, emptying, modifying
//   DOPppi.cpp   linking and unlinking fields and subfields
//   WYPind.cpp   the filling menu and the display order
//   SPRind.cpp   the three-phase consistency check
//   OPRindD.cpp  the duplicate-detection index "ss"
#pragma once

#include <cstdint>

// ---- work state of the index dialogs (set by the dialog that runs)

// The walk positions of the parameter walks and the entry being handled.
extern int Iii, Ijj, Ikk;
// The key length answered (INDdkl).
extern int dkl;
// The two symbol characters of the entry being defined, and a terminator.
extern char sym[3];
// The duplicates letter: 'D' values may repeat, 'N' not.
extern char dupl;
// The property answers, 1 = the flag's meaning (see INDpar.cpp).
extern int LePr, UKD, Slo, Sre, Naw, Konk;

// ---- subfield parameters and index names

int MODpar();
int MODpar1();
int MODpar2();
int MODkro();
int MODkro1(int field, int subfield);
int MODkroM();
int MODsor();
int MODsor1(int field, int subfield);
int MODsorM();
int MODnazi();
int MODnazi1(int entry);
int MODnazi2(int entry);
int MODnazM();

// ---- properties, openings and bars

int INDdup();
int INDkon();
int INDadj();
int INDukd();
int INDslo();
int INDsre(int words);
int INDnaw();
int INDkok(int composite);
int INDdkl(int change);
// Slot 0 with the description and index files for writing (journal), the
// description read.  0 or -1.
int OPRindO();
// The description file alone for writing, read.  0 or -1.
int OPRindO1();
// Writes the description when flag is set and closes slot 0.  0 or -1.
int OPRindX(int flag);
int INDmen();
int INDmen1();
int INDmen2();
int INDmen2a();
int INDmen3();
int INDmen5();
// The 12-character name of IndexTable entry k, zero bytes as blanks,
// terminated.
void INDname(int k, char out[13]);
// The flag byte the answers stand for (the composite bit given).
uint8_t INDflags(int composite);

// ---- the index menu and definitions

int OPRind();
int OPRind1a();
int OPRind1b();
int DOPind(int atEnd);
int DOPind1();
int DOPind2();
int USUind(int kind);
int USUind1(int kind);
int MODind(int mode);
int MODind1(int entry, int flags);
int MODind1a(int ch);
int MODind2(int flags, int mode);

// ---- links

int OPRind2(int link);
int DOPppi(int* prev);
int ODPppi(int* prev);
int ODPppi1(int index);
int ODPppi2(int index);
int ODPppi3(int field);
int ODPppi3a(int field, int group);
int DOPqqi2(int index, int kind);
int DOPqqi3(int field, int kind, int flag);

// ---- filling and display order

int WYPind0();
int WYPind1();
int WYPind2();
int SORind();
int SORind0();
int SORind1();
int SORind2(int rank);
int SORind3();
int SORindX();
// The move of display number a behind b over the order bytes of entries
// 1 to count-1 (normalised to 1..count-1).  Exposed for its case table.
void SORmove(uint8_t* order, int count, int a, int b);

// ---- the consistency check

int SPRind();
int SPRind1(int entry);
int SPRind2(int keyLength);
int SPRind3(int entry);
int SPRind4(int entry);
int SPRind5(int entry);
int SPRind6(int entry);
int SPRindO(int blockFileMode, int indexFileMode, int create);
int SPRindX(int row, int32_t done, int32_t total);

// ---- the duplicate-detection index

int OPRindD();
int OPRindD1a();
int OPRindD1b();
int DOPindD();
int DOPindD1();
int USUindD(int kind);
int USUindD1(int kind);
int USUindD2(int kind);
int WYPindD(int thenRemove);
int WYPindD1();
int WYPindD2();
int JEDindD();
int JEDindD1();
int ZAPlisD();
int ZAPlisD1();
int ZAPlisD2();
int DOPdokD();
int DOPdokD1();
int DOPdokD2();
int DOPdokD3();
int HLPindD();
int HLPindD1();
// 1: documents whose duplicate key is empty get an entry too.
extern int CzyPus;
// The field and subfield chosen for writing keys back go to ZMrob[0] and
// ZMrob[1], the dialog work record (batch/GRUMOD1.h).
// The duplicate key of the document in the record buffer built into out
// (72 bytes, zero-padded) from the DuplicateIndexRecord IOPIdup; its length
// before the cut (0: the document gives no key).
int DUPkey(uint8_t out[72]);
