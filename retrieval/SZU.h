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
// A numbered message shown with the bell sounding whatever the user's
// setting.
void SZUdzw(int n, int32_t value);

// ---- browsing
//
// A browse shows one hit after another with its action menu (WYPDOK); the
// menu's key gives the next step: a direction d (+1, -1, 0 the same
// again) and k hits to skip.  At the end of a direction message 230 is
// shown and the browse turns back (message 260 when nothing was found at
// all); F10 (68) ends it.  A hit that cannot be read when it is to be
// shown (deleted meanwhile by another workstation) is passed over with its
// message, never shown from what the buffers held before.

// Browses the hits: in list mode (tested rows -1) along the DocumentList,
// else over the base by the criteria.  0.
int SZUkol();
// Browses over the base: flag 1 by the criteria, 0 along the duplicate
// index "ss" with the key of row 0.  Counts the hits first when asked to
// (czylicS for criteria, czylicI for index searches) and their number is
// not known yet.  0.
int SZUkolB(int flag);
// Browses the DocumentList's entries that satisfy the criteria.  0.
int SZUkolL();
// The (skip+1)-th next hit in direction d, read and laid out: over the
// base from nrdok, in list mode from list position *pos (left on the hit).
// 0, -1 the end, 67 unreadable or interrupted.
int SZUkr(int d, int skip, int* pos);
// The end of a direction (result -1 or 67): 1 stop (message 260 when
// nothing was shown), 0 go on in the other direction (message 230).
int SZUkon(int result, int* shown, int* d, int* k);
// Steps 1 + ILEop existing documents in direction KIERsz and lays the last
// one out.  0, -1 past either end, 67 interrupted.
int SZUnr();
// One step along the duplicate index "ss" with row 0's value as key, from
// nrdok, with a positioned-search mode: 0 (nrdok set), -1 none.
int SZUkrV(int d, char mode);
// A hit that cannot be read: the dead reference may be removed from the
// criterion's index (list option U), else message 85.  67.
int SZUbla();
