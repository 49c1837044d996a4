// Laying the current document out under the current mask into the edit
// buffer, and packing the edit form back into the record buffer.
#pragma once

#include <cstdint>

// Line width of the layout (the last usable column is line start +
// EKRdlw - 1).
extern int EKRdlw;
// When set, a table of 20000 positions that receives, per laid-out entry,
// the position where its text begins (unsigned: positions run to 65519).
extern uint16_t* PTRppB;
// 0 while code explanations are on for the layout running.
extern int CZYkodW;

// 1 when the last BUFDPR was cut for want of room (message 145).
extern int BUFDPRcut;

// Lays the document of the record buffer (OPIdok1) out into the edit
// buffer (OPIdok, BUFmy): kind 0 display, 1 edit.  0; a document that does
// not fit is cut after the last element that did, with message 145.  A
// display layout under a mask with display flags shows the codes of the
// database's help page "cNN" (NN the mask number) or "c99" as their
// explanations when list option I= holds Z and no macro runs.
int BUFDPR(int kind);
// BUFDPR(1) for a document that is packed straight back (BUFCPR), as an
// export takes it: instead of the whole edit buffer only the lines the
// layout reaches are blanked, so the buffer past BUFmy may keep older
// bytes.  Not for a form the editor or the screen works on.
int BUFDPRexp();
// Start of the next line, or p itself at a line start; -1 when that is
// not below DLBUF.
int BUFnl(int p);
// The steps of the layout.  Positions are positions of the edit buffer
// (line * 80 + column, up to 65519); -1 means that the buffer is full.
//
// Every stored field occurrence that BRACpp selects, in stored order (under
// display flag 0x4000 only the fields of that order number), laid out from
// pos on; the edit-form entries are appended after the current last one and
// nothing is cleared, so that elements can be laid out at any position.
// Answers and leaves in pos the position reached, or -1.
int BUFDPR1(int order, int& pos, int kind);
// One field occurrence (stored entry i): the field's name (not for kind 3),
// in the MARC form its indicators, then its selected subfields.
int BUFDPR2(int i, int pos, int kind);
// The field's line placement, entry and name: the position after its name
// area.
int BUFDPR3(int i, int pos);
// A subfield (stored entry i): placement, entry, name and text: the
// position after its end mark.
int BUFDPR4(int i, int pos);
// The name, short name or separator of subfield e for the entry just
// recorded: the position where its text starts.
int BUFDPR5(int e, int pos);
// The text at record-buffer offset src, word by word (code explanations
// replacing words while CZYkodW is 0): the position after its end mark.
int BUFDPR6(int src, int pos);
// Looks the word of n bytes at src up in the loaded help page of codes:
// the offset of its explanation in HLPbufS (length in outlen), or -1.
int BUFDPR6a(int src, int n, int& outlen);
// Copies one word of count bytes and the byte after it (a negative count,
// its complement: separators always dropped), advancing src and pos; a
// word that reaches the line end is cut with the soft break "~{} ".
// Answers pos (DLBUF when the buffer was filled), or -1 when no line is
// left.
int BUFDPR7(int& src, int& pos, int count);
// The conditional field (WARpp, WARqq, WARtt0, WARtt, WARws): 0 when the
// occurrence at stored entry i meets the condition, else -1; 0 when the
// text of the subfield at stored entry i meets it, else -1.
int WARspelP(int i);
int WARspelQ(int i);
// Entries that the stored field occurrence at entry i contributes to the
// layout of the kind (0 display, 1 edit, 2 the editor's current field
// BUFip, 3 its current subfield BUFiq): -1 not a field laid out, 0 no
// subfield laid out, else the subfields + 1 (kind 3: the subfields).
int BRACpp(int kind, int i);

// Packs the edit form into the record buffer (OPIdok1, BUFmy1).  0, or -1
// when no element is left.
int BUFCPR();
// BUFCPR for the layout of an export (BUFDPRexp): the texts keep their
// "|" and 0xBA bytes where they stand, also at a text's start and end and
// in runs, so that the writer sees the stored values; the layout's line
// ends, indentation and soft breaks are undone as BUFCPR undoes them.
// Not for a form the editor worked on.
int BUFCPRexp();
// One field occurrence from edit-form entry i (advanced past it).
int BUFCPR1(int& i, int& off);
// One subfield entry; 0 kept, -1 empty text (entry dropped).
int BUFCPR2(int i, int& off);
// One text from edit-buffer position p, cleaned, written at off.  0, or -1
// for an empty text (nothing written).
int BUFCPR3(int p, int& off);
// Moves separators next to blanks at position p of the edit buffer.
int BUFCPR4(int p);
