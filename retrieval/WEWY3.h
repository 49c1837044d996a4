// Exchange layer, the choices: which documents an export or print takes
// (one number, a criterion, a range, the list), the exchange form and its
// options (indicator table, document numbers and dates).
//
// Selection state: nrdok is the document at hand; a range walks nrdok from
// NrPoczD (the number before the first) up to NrKonD (retrieval/NUXF.h);
// the list walks NrLis over the held document list.
#pragma once

#include <cstdint>

// The exchange form of an export (RDwy) and of an import (RDwe): 0 STANDARD
// text, 1 MARC text, 2 another database of the system (the exchange
// program numbers its own forms from 3).
extern int RDwy;
extern int RDwe;
// A MARC export with document numbers: 0 none, 1 a number line, 2 a
// number column.
extern int CzyNum;
// Number switches of an exchange: WskNrd1 1 = documents carry their
// numbers; WskNrd3 1 = entry and modification dates are kept; WskOvr1 for
// documents that carry a number of another database: 1 replace, 2 append,
// 0 not asked yet.
extern int WskNrd1;
extern int WskNrd3;
extern int WskOvr1;
// The range of a selection by numbers: the number before its first.
extern int32_t NrPoczD;
// The next position of a selection by the document list.
extern int NrLis;

// The choice of how documents are selected (mode 1 offers the criterion;
// the list only when it holds numbers, or in mode 0): 1 F5 by number, 2 F6
// by criterion, 3 F7 a range, 4 F8 the list, -1 F10 (Ctrl+F10 also sets
// wskmen2).
int WEWYjakS(int mode);
// Asks one document number into nrdok: 0, or -1 for an empty answer.
int WEWYzbn();
// Asks the first and last number of a range: NrPoczD = first - 1, NrKonD =
// last, nrdok = NrPoczD; 0, or -1 when either answer is empty.
int WEWYzbm0();
// The next number of the range into nrdok: 0, or -1 at its end or on a
// stop request.  Numbers without a document are the caller's to skip.
int WEWYzbm();
// The next number of the held list into nrdok: 0, or -1 at its end or on a
// stop request.
int WEWYzbl();
// Chooses the exchange form of an export (export 1: RDwy, CzyNum) or an
// import (RDwe); 0, or -1 on F10.  Then shows the form header and the
// exchange key bar.
int WEWYjakD(int exportForm);
// Asks the MARC indicator table (low byte of TABjak) and, for an export,
// whether the '|' marks of every field are dropped (bit 0x100).  0.
int WEWYjak3(int exportForm);
// Runs the mask choice and shows the header of the exchange.  0.
int WEWYjakM();
// Asks whether documents carry their numbers and, when not, whether their
// dates are kept (WskNrd1, WskNrd3, WskOvr1).  0.
int WEWYpre(int exportForm);
// Maps the current mask onto a mask of the other database (open in slot
// 1, its mask number asked): the current mask's elements named like the
// other mask's get that mask's order, all others are hidden; for an import
// the entry after the last element closes the order with 32000.  0, or -1
// when the other description cannot be read, nothing matches (message 175
// or 180) or the mask is full.
int WEWYmas(int exportForm);
// The other database's element at each order j of the last mapping (the
// order a mapped element of the current mask got), WEWYmasN of them.
extern int32_t WEWYmasN;
extern int16_t WEWYmasE[];
