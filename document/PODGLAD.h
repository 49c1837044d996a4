// The index-neighbour preview and the barcode labels, both started from a
// document on screen.
//
// Preview: one value of the preview element (list option A=, TABaut[0]) is
// chosen from the shown document, coded as a key of the preview index
// (TABaut[2]) and the documents holding that key are shown one by one as
// running text (the flat text) in a framed window, F4/F5 stepping between
// them.  The second form of the window, used from the index browser, has a
// cursor: a stretch of the text can be taken into the paste text rob, or
// the whole document taken for copying.
//
// The flat text: the kept element texts of the previewed document one after
// another in the record buffer, each followed by one blank instead of its
// end mark; OPIdok1 holds the kept entries with their offsets into it (a
// field entry has the offset of its first subfield's text), BUFmy1 is its
// length less one.  The choice list of values is built in the record
// buffer too (40-byte rows, their number in OPIdok1's count): after a
// preview or a label choice the current document is read again.
//
// Labels: every text of the element KODkreQ is written into the label
// template KODkreZ, giving "kody.tmp" (then shown in the text viewer) or,
// with KODkreF, appended to "kody.kre".
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/checkedfile.h"

// The most bytes a label template may hold (a longer one is refused).
constexpr int64_t kLabelTemplateMax = 1 << 20;
// The open label template (nullptr while closed) and label output, kept
// open across the documents of a batch run.  A document's labels go to the
// output together, whole or not at all.
extern std::FILE* FDkre1;
extern plat::CheckedFile FDkre2;
// OPRBi1p1's answer when the labels did not reach their file: the failed
// write was said (BLAwewy, counted for the program's exit code) and the
// output given up (a partial "kody.tmp" removed).
constexpr int kLabelsNotWritten = -2;

// The preview from the shown document: choose a value, show the documents
// of its key.  Needs PTRppB.  0.
int OPRBi1y();
// Shows, one by one, the documents holding the key of IND0 in the current
// index nrind.  mode 1: the scrolling window; 0: the window with a cursor.
// 0 when ended (or, mode 0, a document was taken: its number is the
// reference of IND0); -1 a document could not be read; -2 the key is not
// in the index; -3 ended with F10 or a text was taken into rob (NRDind -1).
int OPRBi1ya(int mode);
// Reads the document that IND0 refers to from the current index's slot and
// makes its flat text (mode 1 applies the preview range TABaut[3..4]).
// 0, or -1 when it cannot be read.
int OPRBi1yb(int mode);
// The two windows over the flat text; flags bit 0: a previous document
// exists, bit 1: a next one.  77 next, 82 previous, 3 F10 (or, with the
// cursor, a text taken), 0 this document taken (cursor window).
int OPRBi1yc(int flags);
int OPRBi1yd(int flags);
// Draws the window from flat-text offset p.  flags as above, plus 0x04
// the F6 hint, 0x08 the Ins hint, 0x10 the line naming where it starts.
// The offsets of the rows go to ZMrob[0..11] (-1 empty), ZMrob[12] gets
// the offset after the last row.  0.
int OPRBi1ye(int p, int flags);
// Length of the window line of the flat text that starts at offset p.
int OPRBi1yy(int p);
// n = -1: builds the choice list of the values of the preview element
// (which 0) or of KODkreQ (which 1) in the record buffer; 0, or -1 when the
// document holds none.  n >= 1: the edit-form entry of the n-th value, -1
// when there is none.
int OPRBi1yg(int n, int which);
// The choice window over the list: the edit-form entry of the chosen
// value; -1 F10; -2 "*" (all values; only with which 1).
int OPRBi1yf(int which);

// Labels for the shown document: choose a value (or "*" for all) and write
// its labels.  Needs KODkreQ and PTRppB.  0.
int OPRBi1p();
// Writes labels of the document in the record buffer.  start >= 0: the
// label of that entry; -2 every entry, then close; -3 open the files and
// write every entry, keeping them open; -4 every entry into the open
// files; -5 only close.  -1 when the template cannot be opened (or, for
// -4, is not open), kLabelsNotWritten when the output did not take them,
// else 0.
int OPRBi1p1(int start);
// One placeholder after "(" in the template, for the label of the field
// occurrence at stored entry `field`.  0.
int OPRBi1p2(int field);
// Reads a decimal number from the template into its result (0 when no
// digit comes); *next gets the character read after it (EOF at the end).
// -1 when "(" follows at once; -2 for a number past what a number holds
// (no element's, and no length: the label's own bound holds).
int OPRBi1p3(int* next);

// Hook, defined by each program: F8 in the preview window with a cursor
// steps the copy mode wskdop2 for the database slot of the current index.
// The cataloguing program cycles it; the others return 0.
int OPRBUFi1a(int slot);
