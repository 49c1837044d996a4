// The criteria table and the test of one document against it.
//
// A question is up to 15 criterion rows in the one global table KRYT,
// combined by wsklub.  A row names an index (kind 0: its position in the
// ordered index list OPIindI), a field or subfield (kind 1: its element
// number, 8192 any element) or a system variable (kind 2: 10001..10007),
// with an operator from " =<>#!^@-+/1*&~`$|" (the operator code is the
// character's position, JAKIopR; any other character counts as blank).
//
// Row states: 0 ignored, 1 drives the index walk only, 2 tested on each
// document, 3 drives the walk and is tested.  The search engine (SZU)
// plans the states and produces candidates; CZYkry tests the current
// document, read into the stored form (OPIdok1 over BUFOR1) with its number
// in nrdok.  The test reads the document in memory only and allocates
// nothing.
//
// Values: index rows and the text operators of field and subfield rows hold
// a CodedKey (console/KODUJ), coded as the row's index codes its keys (the
// punctuation option, and right alignment to the key length for numeric
// indexes); the pattern operators '^' '@' and system variables hold
// upper-case text.  A row's texts are coded the same way as its value
// before they are compared, so a test agrees with the index walk; a text is
// compared whole, the cataloguer's marks "|" and 0xBA (which cut index
// keys) passed over.
#pragma once

#include <cstdint>

#include "storage/lebytes.h"

// How the criteria rows combine: 0 AND, 1 OR, 2 AND within one field
// occurrence.  Set by the criteria editor and by loaded questions.
extern int wsklub;

// The criteria table: a 6-byte head {i16 row count, u8 database slot, u8
// main index row (255 none), u8 range row (255 none; low 4 bits the lower
// or only bound's row, high 4 bits 1 + the upper bound's row), i8 tested
// rows (-1: test only the documents of the DocumentList)} and 16 rows of
// 82 bytes (15 criteria and the working row of a range walk, which is the
// row just after the last criterion).  A row: {i16 element, u8 kind, u8
// state, operator, second operator, 72-byte value, i32 current document
// (the reference its index walk reached; 0 start, 2147000000 past the
// end)}.  Integers little-endian.
constexpr int kKrytHead = 6;
constexpr int kKrytRowSize = 82;
constexpr int kKrytRows = 16;
constexpr int kKrytValue = 72;
constexpr int kKrytCriteria = 15;
constexpr int kKrytTyped = 40;          // value bytes the editor fills
constexpr int kKrytNone = 255;          // no main or range row
constexpr int32_t kKrytEnd = 2147000000;  // a walk's position past the end
constexpr int kAnyElement = 8192;       // a kind 1 row on any element
constexpr int kSysFirst = 10001;        // system variables 10001..10007
constexpr int kSysLast = 10007;
extern uint8_t KRYT[kKrytHead + kKrytRows * kKrytRowSize];

// The head of the table.
inline int KRYTile() { return le_i16(KRYT); }
inline void KRYTileU(int n) { le_put16(KRYT, n); }
inline int KRYTdb() { return KRYT[2]; }
inline int KRYTmain() { return KRYT[3]; }
inline int KRYTrange() { return KRYT[4]; }
inline int KRYTtest() { return static_cast<int8_t>(KRYT[5]); }
inline void KRYTdbU(int v) { KRYT[2] = static_cast<uint8_t>(v); }
inline void KRYTmainU(int v) { KRYT[3] = static_cast<uint8_t>(v); }
inline void KRYTrangeU(int v) { KRYT[4] = static_cast<uint8_t>(v); }
inline void KRYTtestU(int v) { KRYT[5] = static_cast<uint8_t>(v); }

// Row r of the table and the fields of a row.
inline uint8_t* KRYTrow(int r) { return KRYT + kKrytHead + r * kKrytRowSize; }
inline int KRYel(int r) { return le_i16(KRYTrow(r)); }
inline void KRYelU(int r, int e) { le_put16(KRYTrow(r), e); }
inline int KRYkind(int r) { return KRYTrow(r)[2]; }
inline void KRYkindU(int r, int k) { KRYTrow(r)[2] = static_cast<uint8_t>(k); }
inline int KRYstate(int r) { return KRYTrow(r)[3]; }
inline void KRYstateU(int r, int s) { KRYTrow(r)[3] = static_cast<uint8_t>(s); }
inline int KRYop(int r) { return KRYTrow(r)[4]; }
inline void KRYopU(int r, int c) { KRYTrow(r)[4] = static_cast<uint8_t>(c); }
inline int KRYop2(int r) { return KRYTrow(r)[5]; }
inline void KRYop2U(int r, int c) { KRYTrow(r)[5] = static_cast<uint8_t>(c); }
inline uint8_t* KRYval(int r) { return KRYTrow(r) + 6; }
inline int32_t KRYdok(int r) { return le_i32(KRYTrow(r) + 78); }
inline void KRYdokU(int r, int32_t n) { le_put32(KRYTrow(r) + 78, n); }

// Makes row r a new row as the criteria editor leaves one: kind, element
// and operators given, state 2, the value empty, position 0.
void KRYnew(int r, int kind, int element, int op, int op2);

// The kinds of the system variables 10001..10007: '0' numeric, '1' date.
// (Their names, pick keys and value widths are shown by document/DISPLAY.)
extern const char* const TABkryS4;

// 0 when c may stand in a text (printable ASCII, the Polish letters of the
// memory code page, the marks 0xBA 0xFC 0xFE and the text end 0xFD); -1
// otherwise.
int CzyZnOK(int c);

// 0 when the current document satisfies KRYT under wsklub, 1 when not.
int CZYkry();

// The tests of one row r (0 satisfied, 1 not).  CZYkry1: the occurrence
// text test (operators blank = < > # ^ @ ~ ` and those without a code);
// CZYkry9: '!' (no relevant occurrence equals the value); CZYkry0: the
// occurrence counts - + / 1 * & $ |; CZYsys0: '-' and '+' of a system
// variable; CZYsys1: the comparisons of a system variable.
int CZYkry1(int r);
int CZYkry9(int r);
int CZYkry0(int r);
int CZYsys0(int r);
int CZYsys1(int r);
// Mode 2: the rows about one field hold within one occurrence of it.
int CZYkryP1();
// The pattern of row r ('*' any run, '?' any character, a last '@' anchors
// the end) against a text of len bytes: the position where the match ends,
// or -1 when the text does not match.
int CZYkry4(int r, const uint8_t* text, int len);
// The first match of the pattern of row r in a text at or after `from`,
// its first segment searched anywhere (the highlighting marks every
// occurrence): the position where it ends, its start in *start; -1 when
// there is none, and for a pattern that matches every text (empty or stars
// only), which marks nothing.
int CZYkry4a(int r, const uint8_t* text, int len, int from, int* start);
// The occurrence text test of row r ('=' '<' '>' '#' compared as the
// document test compares them, the patterns, the marks) on one text: 0
// holds, 1 not.
int CZYkryT(int r, const uint8_t* text, int n);

// The IndexTable entry (OPIind) whose keys row r walks: kind 0 the entry
// at the row's position in the ordered index list, kind 1 the index fed by
// the row's element; -1 none.
int KRYind(int r);
// The index whose key coding the value of a kind 0 or 1 row follows (the
// index of a kind 0 row, the index of a kind 1 row's subfield); -1 none.
int KRYkod(int r);
// 1 when the value of row r codes punctuation (its KRYkod index keeps it),
// else 0: what the editor takes as a character of the value.
int KRYpunct(int r);
// The value of row r for a text of n bytes, coded into out (kKrytValue
// bytes, zero-filled): an index row as its index codes its keys (the first
// key the text gives: one word of a word index, the text before a bracket
// the index leaves out, ...), at most kKrytTyped codes and cut at the key
// length, so that a value typed as the text stands in a document finds it;
// a field or subfield row the whole text, with the punctuation of its
// subfield's index, as the document test compares it: up to kKrytValue
// codes (a row typed past its 40 cells), a longer text cut there and
// compared as a key cut at that length (the text's first kKrytValue codes).
void KRYkoduj(int r, const uint8_t* text, int n, uint8_t* out);

// The text of stored entry i (OPIdok1 over BUFOR1) and its length up to the
// 0xFD end; nullptr when the entry lies outside the record's texts.
const uint8_t* KRYtext(int i, int* len);
