// Laying the current document out under the current mask into the edit
// buffer, and packing the edit form back into the record buffer.
#pragma once

#include <cstdint>

// Line width of the layout (the last usable column is line start +
// EKRdlw - 1).
extern int EKRdlw;
// When set, a table of 20000 positions that receives, per laid-out entry,
// the position where its text begins.
extern uint16_t* PTRppB;
// 0 while code explanations are on for the layout running.
extern int CZYkodW;

// Lays the document of the record buffer (OPIdok1) out into the edit
// buffer (OPIdok, BUFmy): kind 0 display, 1 edit.  0; a document that does
// not fit is cut after the last element that did, with message 145.
int BUFDPR(int kind);
// Start of the next line, or p itself at a line start; -1 when that is
// not below DLBUF.
int BUFnl(int p);
// The steps of the layout: every occurrence of a pass (order number under
// display flag 0x4000), one occurrence, a field's placement and name, a
// subfield, a subfield's name, a text, the code-explanation lookup, one
// word.  Each answers the position reached, or -1 when the buffer is full.
int BUFDPR1(int order, int& pos, int kind);
int BUFDPR2(int i, int pos, int kind);
int BUFDPR3(int i, int pos);
int BUFDPR4(int i, int pos);
int BUFDPR5(int e, int pos);
int BUFDPR6(int src, int pos);
int BUFDPR6a(int src, int n, int& outlen);
int BUFDPR7(int& src, int& pos, int count);
// The conditional field: 0 when the occurrence at stored entry i / the
// subfield at stored entry i meets the condition.
int WARspelP(int i);
int WARspelQ(int i);
// Entries that the stored field occurrence at entry i contributes to the
// layout: -1 not a shown field, 0 no shown subfield, else subfields + 1.
int BRACpp(int kind, int i);

// Packs the edit form into the record buffer (OPIdok1, BUFmy1).  0, or -1
// when no element is left.
int BUFCPR();
// One field occurrence from edit-form entry i (advanced past it).
int BUFCPR1(int& i, int& off);
// One subfield entry; 0 kept, -1 empty text (entry dropped).
int BUFCPR2(int i, int& off);
// One text from edit-buffer position p, cleaned, written at off.  0, or -1
// for an empty text (nothing written).
int BUFCPR3(int p, int& off);
// Moves separators next to blanks at position p of the edit buffer.
int BUFCPR4(int p);
