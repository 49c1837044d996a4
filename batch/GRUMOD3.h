// Batch list modification: document tests, hierarchy links and dates, and
// the special bibliographic actions.  Dialogs answer 0 to go on with the
// run and -1 when they were left; per-document steps work on the working
// copy of the current document (texts in BUFOR1, entries in OPIdok1,
// nrdok) and answer 0 when they changed it (the driver then writes it),
// else -1.
//
// Document tests (code 10) change nothing: they report what they find
// through the report sink (BLwe: 1 the screen, each report waiting for Esc;
// 2 the session log, where the line "dokument: N" goes before the first
// report of a document).  The test letter is ZMrob[0] (M mask, D model
// document, L length, W order and repetitions, H hierarchy, X packed
// length), the tested element ZMrob[1], the number ZMrob[2] (the model
// document, the required length, the maximum packed length).
//
// Hierarchy (code 11 and 71 to 75): the link of a document (its header's
// superior: > 0 the superior's number, < 0 taken from another database)
// and its count of subordinates, with one key (superior, subordinate) per
// link in the hierarchy index.  Setting a superior never makes a document
// its own superior or a superior of one of its superiors, whatever the
// source of the run: the superior's chain is walked up once (each document
// once, so a damaged chain that loops still ends) and every document of
// that chain is refused.
//
// Special actions (code 100): action 1 sums numeric subfields of the
// occurrences of a field marked by a control subfield into a result
// occurrence; action 2 fills the statistics fields of a physical
// description.  Both change every document they are run on.  The edits go
// through the bounded edits of the working copy (LISdopq, LISdott): when
// the document would outgrow the record buffer it is left as stored, after
// message 570.
#pragma once

#include <cstdint>

// ------------------------------------------------------- document tests

// The number of the document under test while the hierarchy test reads
// other documents; set by LIStst3.
extern int32_t NRDtst;

// The dialog of code 10: the kind of test, where reports go, the element
// and the number; for D the model document is read into the edit buffer
// BUFOR with its entries in OPIdok.
int LIStst0();
// Asks where reports go, from screen row `row`: E the screen (BLwe 1), R
// the session log (BLwe 2, the log opened), Enter leaves (-1; also when
// the log cannot be opened).  BLwe1 becomes 0.
int LISsyg(int row);
// Tests the working copy; never asks for a write (-1).  Between documents
// BLwe1 holds the number of documents with logged reports, shown on row 22
// from column 50.
int LIStst3();
// The values of the tested element against the model document, and their
// lengths: the number of reports made.
int TSTdokD();
int TSTdokL();
// The hierarchy links of the document, its superior and its subordinates
// against the hierarchy index and the first occurrence of the tested
// element; 0.
int TSTdokH();

// ------------------------------------------------ hierarchy and dates

// The new entry date of code 75: a length byte and six characters YYMMDD.
extern char GruNaW[7];

// The hierarchy and dates menu: RDpro becomes the chosen row's code (11,
// 71 to 75), with the date of 75 or the superior of 11 asked.
int LISsys0();
// Asks for the superior (ZMrob[0]) and walks its chain up; ZMrob[1], the
// count of documents attached, becomes 0.
int LISwia0();
// Attaches the document to the superior: its link and the hierarchy key.
int LISwia3();
// After the run: the superior's count of subordinates grows by the
// documents whose new link was stored, and it is written.  0.
int LISwia5();
// Codes 71 to 75 on the header of the working copy: 71 a link from
// another database cleared, 72 the count of subordinates cleared, 73 the
// superior cleared, 74 both (when either is set), 75 the entry date set
// to GruNaW.  The hierarchy index is not touched.
int LISiba3();

// ------------------------------------------ special bibliographic actions

// The action: 1 sums, 2 physical-description statistics.
extern int SpecTyp;
// Action 1: the text of the control subfield that marks the result
// occurrence, its new text (may be empty) and the text that marks an
// added occurrence; NUL-ended, at most 20 characters.
constexpr int kStatText = 20;
extern char StatT1[kStatText + 1];
extern char StatT2[kStatText + 1];
extern char StatT3[kStatText + 1];
// Action 1 on the current document: the field entry of the result
// occurrence (-1 none yet) and the running sums, one per summed subfield.
constexpr int kStatSums = 7;
extern int StatP;
extern int32_t StatSum[kStatSums];

// Chooses the action and asks its parameters (action 1: ZMrob[1] the field,
// ZMrob[2] the control subfield, ZMrob[3] onwards the summed subfields,
// their count in ZMrob[0]).  Called by the restructuring menu.
int LISspeX1();
int LISspeX1a();
// The per-document step: 0 (the document is always written), -1 when it
// could not be changed.
int LISspeX3();
int LISspeX3a();
int LISspeX3b();
// After the run; nothing is left to do.  0.
int LISspeX9();
// The three parts of action 2: the counts of items of 803 into 215 n, the
// copies into 805 and 811, the statistics of 215 into 806 to 824 (notes in
// 826).  0, or -1 when the record buffer could not take an edit.
int LICZnum();
int WSTwyb();
int LICZ();
// A value in tenths ("11.7", "0.7") and in hundredths ("12.34", "0.05").
void WSkro1(int32_t value, char* out);
void WSkro(int32_t value, char* out);
