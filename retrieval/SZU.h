// The search engine: finds the documents that satisfy the criteria table
// KRYT (retrieval/CZYKRY.h).
//
// Planning (MOVkry1) decides which rows drive an index walk: '=' rows on
// indexes, and '=' rows on indexed subfields outside OR mode, drive the AND
// merge (a leapfrog: the lagging index jumps to the leading document
// number) or, in OR mode, the OR merge; without them one '<'/'>' row (or
// an index range of a '>' and a '<' row) drives a walk through a key
// range; without either every document is read in number order.  Each
// candidate that still has rows to test is read and tested (CZYkry).
//
// Positions: each driving row keeps the reference its walk reached in its
// current-document field; the range walk keeps key and reference in the
// working row (the row after the last criterion).  Positions carry a walk
// from call to call; planning, the synonym step and counting first reset
// them.
//
// Results: 0 found (nrdok), -1 the end of the candidates or an
// interruption confirmed with F10, 67 a document could not be read.  Long
// searches poll the keyboard and show the number of the document being
// tested every 100 documents.
#pragma once

#include <cstdint>

// What the search command does: 0 browse, 1 count, 2 mark, 3 statistics,
// 10 selection into an export file (fixed by the caller).
extern int szulic;
// 0: a criteria search counts its hits before browsing (Shift+F7).
extern int czylicS;
// Count mode 0-2 of searches from the index browser; also decides when the
// count message is shown.
extern int czylicI;
// Direction of the current step, +1 forward or -1 backward: set by the
// browse steps, read when a missing document number is skipped (CZYTbaz1).
extern int KIERsz;
// 1-based position of the current document among the hits, and the number
// of hits (0 unknown; negative: a count that was stopped, negated).
extern int32_t ktory;
extern int32_t zilu;
// Direction of the current step: +1 forward, -1 backward (also read by the
// sequential reading of documents, storage/DOKUM).
extern int KIERsz;
// Extra steps of a multi-step move by number.
extern int32_t ILEop;
// Kind of the current selection: 1 by criteria, 2 from the index browser.
extern uint8_t wsksz;
// Documents tested since the progress line was last written.
extern int32_t SzukrLic;
// Highlight spans of the current document: a count byte, then up to 20
// spans {edit-buffer line, first column, end column (exclusive)}.
extern uint8_t OPIpod[1 + 20 * 3];
// Column offset of the criteria and index-name views.
extern int EKRpoc;

// Plans the rows taken in from the criteria editor (all in state 2 with
// position 0): main index row, range row, states, tested rows; nrdok = 1.
void MOVkry1();
// 0 when the planned combination can be searched; -1 after message 445.
int TSTkry();
// Replaces the value of an '=' driving row that its index lacks by the
// first text of the document its synonym link finds in a linked database;
// positions of the rows processed return to 0.  0, or -1 when a linked
// look-up or read failed (the rows after it are left).
int USTsyn();

// The next matching document in direction dir from nrdok; show = 1 puts the
// progress line on row 24 and clears it after a hit.
int SZUkry(int dir, int show);
// One candidate of the AND merge, the OR merge and the range walk in the
// direction KIERsz: 0 candidate in nrdok, -1 end or interrupted.
int SZUkry1();
int SZUkry2();
int SZUkry3();
// The key the range walk reached lies within the bounds: 0 yes, -1 no.
int SZUkry3a();
// Reads document nrdok of slot 0 (message 25 when it cannot) and tests it:
// 0 satisfied, -1 not, 67 unreadable.
int SZUkryK();

// Counts the hits (in list mode: the DocumentList's entries that satisfy);
// zilu = the count, negated when F10 stopped it.  0.
int SZUlic();
// Adds the hits to the DocumentList, each once; in list mode keeps only
// the list's entries that satisfy (entries that cannot be read are kept
// and reported).  0.
int SZUzna();

// One index step of row r in slot db with a positioned-search mode letter:
// 0 found (the row's position, and for the modes that move through keys its
// value, updated), -1 not found.
int SZUdajo(int db, int r, char mode);
// Right-aligns the value of row r for a right-adjusted index.
void SZUadj(int index, int r);
// The driving rows with the lowest and the highest position (the first in
// table order on ties).
void MinMax(int* low, int* high);

// The next hit over the base for the walks that take every hit once
// (counting, marking, statistics): SZUkry(1, 1) from nrdok, passing over a
// candidate that could not be read (reported) and a document already given
// since SZUkryJ0 (a range walk meets a document once for each of its keys
// in the range).  0 a hit in nrdok, -1 the end or a confirmed interruption.
int SZUkryJ();
// Starts such a walk; withList: the documents of the DocumentList count as
// given already.
void SZUkryJ0(int withList);
// Progress line of row 24 while the DocumentList's entries are tested.
void SZUkryL();
// Start of a count, mark or statistics run: the key bar of the kind (1
// counting, 2 marking, 3 statistics), waiting keys dropped, the label of the
// running count on row 16; SZUile shows the count after it.
void SZUbar(int kind, const char* label);
void SZUile(int32_t n);
// Entry i of the DocumentList for list mode (the held numbers, or the
// numbers of a range); -1 past its end.
int32_t SZUlis(int i);
// The text search in a document (found-document display and the editor):
// byte 0 the length of the searched text (0 none), byte 1 line and byte 2
// column after the start of the last match, then the text.
constexpr int kSzuText = 80;
extern uint8_t ROBszu[3 + kSzuText];

// Browses the hits of the criteria, each with its action menu (in list
// mode along the DocumentList).  0.
int SZUkol();
// Steps 1 + ILEop existing documents in direction KIERsz and lays the last
// one out.  0, -1 past either end, 67 interrupted.
int SZUnr();
