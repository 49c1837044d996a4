// The database pair of the loans programs: database 0 the books (beside it
// the loans file), database 1 the readers.  Both stay open side by side in
// the core's slots 0 and 1, and what the loans work needs from each
// description is kept per database: the OrgRecord, the structure (the
// readers' with three more elements for the reader's loans), the chosen
// mask, the identifier and status elements, a combined index list, and
// for the books the loan standards.  The storage engine's block files and
// index files do the reading; the description's byte layouts are those of
// storage/description.h.
//
// Code page of texts.  Each database's texts are in the code page its own
// description names (OrgRecord +24).  It is kept per database (wsklitD)
// when the description is read, and made the current one (the core's
// wsklitM, which the key coder and the text conversions use) only by
// OPIust: (1) opening a pair reads both descriptions, and the books
// database is current afterwards; (2) every switch to a database's panel
// goes through OPIust; (3) nothing else writes wsklitM.
#pragma once

#include <cstdint>

#include "storage/description.h"

namespace loans {

extern OrgRecord OPIorgD[2];
extern StructureTable OPIstrD[2];
extern MaskRecord OPInazD[2];
extern int nrmasD[2];
extern uint16_t wsknazD[2];
extern int kminD[2], kmaxD[2];
extern int8_t wsklitD[2];
// nrjox: 0/2 identifier element of books/readers, 3/4 position of the
// identifier index in each list, 5 set by the layout, 6/7 the identifier's
// field, 8/9 the status element (-1 none), 1 readers' size without the
// three pseudo-elements.
extern int nrjox[10];
// The combined index table (books' indexes 1.. then readers') and each
// database's list into it.
extern IndexTable OPIindC;
extern OrderedIndexList OPIindD[2];
extern int OPIindN[2];      // index rows the panel shows
extern LoanStandards OPIstdD;
// The base paths of the books (K) and readers (C) databases, without the
// extension, and their lengths: a file of the database is named by its
// extension put at that length (OTWbaz0 sets them).
extern char NAZbazK[46], NAZbazC[46];
extern int NAZbazKd, NAZbazCd;
// Whether the pseudo-fields stand one under another (desk switch).
extern int SygSlu;

// Makes database d current for the text conversions (wsklitM).
void OPIust(int d);
// A text typed in code page `from` (a wsklitM value: that of the panel
// which had the focus) in the code page of database d, to be looked for
// among d's texts: the books and the readers may keep theirs in different
// code pages, whose Polish letters are other bytes.
void OPIkod(char* text, int n, int from, int d);

// Opens the files of d whose mode is not 0 (names from PTRB0 after
// USTnazB: +0 .baz, +100 .ind, +200 .org; loans file +2000): 0, -1.  A
// file another program is writing for a moment (a save of the cataloguing
// program) is waited for, the wait shown (JOXczekajac); one it goes on
// writing longer, or whose wait the operator stops, is said busy.
int OTWbaz0(int d, char opis, char dok, char ind, char jox);
// Closes the three files of d (and for d 0 the loans file).  0.
int ZAMbaz(int d);
// An open failure of file name: the engine's text of code (JOXtekstOtw)
// on row 23, then text as the message, the files of d closed.  -1.
int OTWbla(int d, const char* name, const char* text, int code);
// Reads the description of d with the mask chosen (-1 default): 0, -1.
int CZYTopi(int d, int mask);
// Reads d's OrgRecord, dropping the masks the list entry bars: 0, -1
// (message shown).
int CZYTopio(int d);
// Reads d's structure and finds its identifier subfield (for the readers
// three pseudo-elements added): 0, -1 (message shown).
int CZYTopis(int d);
// Loan flags of a structure element: the loans identifier, its display in
// the loan views and the loan status.
constexpr uint8_t kElemLoanId = 0x04;
constexpr uint8_t kElemLoanShown = 0x08;
constexpr uint8_t kElemLoanStatus = 0x40;
// The first element of d's structure with loan flag 4 (the identifier)
// and with 0x40 (the status): its number, -1 none.
int CZYTopit(int d);
int CZYTopix(int d);
// Reads d's mask (-1 the default one; a mask that cannot be read gives
// mask 0): 0, -1.
int CZYTopin(int d, int mask);
// d's mask adjusted: the smallest and largest order of its fields into
// kminD and kmaxD (the smallest from 512), the identifier and status
// elements and the field mask elements before them never hidden.  0.
int CZopin1(int d);
// The readers mask given three elements for the pseudo-elements (a field
// "STAN" at the largest order, a subfield "_" in a column or followed by
// ": ", a subfield " "), and the structure's three written again: 0, or
// message 675 and -1 for a mask of more than 9997 elements (the three must
// fit the table's 10000).
int CZopin2();
// Reads d's index table into the combined table and the panel's ordered
// list (the entry's indexes first) and finds the identifier index: 0, -1.
int CZYTopii(int d);
// Where d's indexes begin in the combined table (0 for the books).
extern int firstIndex[2];
// The list entry's chosen indexes of the books and of the readers in the
// name buffer PTRB0: a count byte, then up to 18 index numbers from 1.
constexpr int kEntryIndexesBooks = 280;
constexpr int kEntryIndexesReaders = 580;
constexpr int kEntryIndexesMax = 18;
// d's ordered list sorted by the entries' display order, ascending.  0.
int CZYTij1(int d);
// The list entry's chosen indexes of d moved to the front of its ordered
// list in the chosen order (one not in the list passed over).  0.
int CZYTij3(int d);
// The document of the identifier in the lw image (d 0: its book) or the pw
// image (d 1: its reader), through d's identifier index (SZUnr): 0 with
// its number in nrdok[d], -1 when there is none (nrdok left as it was).
int DAJodsD(int d);
// Reads the loan standards of d (defaults when it has none, an old version
// upgraded): 0, -1 (unreadable: defaults, message 410).
int CZYTstdw(int d);
// Resolves the deferred element names of the list entry for d: 0, -1
// when one was not found (shown, its setting -1).
int WYKON2m(int d);
// Reads document n of d into the record buffer PTRB2 and splits it into
// OPIdokD: 0, 1 (not there or unreadable), -1 (number 0 or beyond).
int CZYTbaz(int d, int32_t n);
// The split document of the record buffer.
struct LoansDocument {
  int16_t count;
  int32_t textEnd;  // bytes of texts
  int32_t element[20000];
  int32_t position[20000];
};
extern LoansDocument OPIdokD;
extern int BUF1baz;
extern int32_t BUF1nrd;

}  // namespace loans
