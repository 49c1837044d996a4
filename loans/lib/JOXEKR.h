// Screen output of the loans programs, over the core's shadow screen
// (console/DOS-EKR.h): the same cells, attributes, cursor and save area,
// but texts are printed exactly as given (no mark-up: only a text that
// begins with "#?*" prints nothing), with the loans programs' own printers
// of numbers, menu lines, highlights, arrows and key-bar items.
//
// Positions: RRCC (row*100 + column) unless a call says row and column.
// Every printer keeps the cursor where it was and returns the number of
// cells written.  Cursor, clearing, frames, scrolling, the screen save and
// the colours are the core's (GOTOXY2, CLREKR, CLREKRi, CLREKR1O, Ramka,
// EKRmovO, EKRscaTi, EKRdisTi, EKRust1); date forms are the core's BDATk,
// the date line the loans' own (DTIM, WypDat: the clock's own year).
#pragma once

#include <cstdint>

#include "console/DOS-EKR.h"

namespace loans {

// The text in the attribute from row, column; a text beginning with "#?*"
// prints nothing and returns 0.  Each byte goes through the display
// conversion of the core (national letters by the code pages).
int EKRpri(int row, int column, const char* text, int attribute);
int EKRpri1(int pos, const char* text);  // normal colour
int EKRpri2(int pos, const char* text);  // reverse
int EKRpriS(int pos, const char* text);  // intense
int EKRpriM(int pos, const char* text);  // fourth colour
// Normal colour with cell k of the text marked intense.
int EKRpri3(int pos, const char* text, int k);
// Normal colour with cells k1 and k2 of the text marked intense.
int EKRpri4(int pos, const char* text, int k1, int k2);
// A menu line with hot-key cells marked is the core's EKRpriN1 to
// EKRpriN6 (console/DOS-EKR.h): the cells at the offsets' absolute values.
// A key-bar item: the key at row 21, column a / 100 in the normal colour,
// the label at row 22, column a % 100 in the reverse colour.
int EKRpri7(int a, const char* key, const char* label);

// The decimal value at pos right-aligned in w columns (a wider value takes
// all its characters; w 0 as it is).  pos -1 prints nothing and gives 0;
// otherwise the value's length plus one.
int prild0(int w, int pos, int32_t value);
int prid1(int pos, int32_t value);  // w 0
int prid2(int pos, int32_t value);  // w 2
int prid3(int pos, int32_t value);  // w 3
int prid4(int pos, int32_t value);  // w 4
int prid5(int pos, int32_t value);  // w 5
// One character at pos in the normal colour; pos -1 prints nothing.
int pricc(int pos, int c);
// Erases the character left of the cursor, which moves onto its cell (the
// core's prib1 for one character).  0.
int prib();

// The loans programs know the core's GOTOXY2 as GOTOXY1: one routine, both
// names.
inline constexpr auto& GOTOXY1 = ::GOTOXY2;

// Cells from..to-1 of a row in the reverse colour.
int DISPon(int row, int from, int to);
// Cells from..to-1 of a row back in the normal colour.
int DISPoff(int row, int from, int to);
// Back to normal as DISPrev without its flag: one routine, both names.
inline constexpr auto& DISPrev0 = DISPoff;
// One cell of a row in the intense colour.
int DISPpod(int row, int column);
// Cells from..to-1 of a row in the colour of list option P=W, the intense
// colour while it is 0.
int DISPpot(int row, int from, int to);
// Cells from..to-1 of a row in the intense colour (flag set) or normal.
int DISPrev(int flag, int row, int from, int to);

// Scrolls the key window of the focused panel (EKRind: columns left to
// right, the EKRindWY text rows from top) by n rows, up for n > 0 and down
// for n < 0, as the core's EKRmovO does; the rows uncovered are cleared.
int EKRmov1(int n);

// Arrows: n - 1 cells of 205 and the head 16 (right) or the head 17 then
// n - 1 cells of 205 (left); n blanks erase one.
int StrzP(int row, int column, int n);  // right arrow
int StrzL(int row, int column, int n);  // left arrow
int Strz0(int row, int column, int n);  // n blanks

// The date or time at pos as the core's DTIM prints them (flags: bit 0 the
// date, with bit 1 also the time, bit 2 hours and minutes only; 0 counts
// as 2), the date DD/MM/CCYY with the clock's own year: 2099 stays 2099
// and a clock past it shows its year (the operations that need today say
// 0275), never the core's century guess from two digits.
int DTIM(int pos, int flags);
// Until a key is waiting, redraws DTIM(pos, 7) whenever the minute
// changes; the key stays unread.  0.
int WypDat(int pos);

}  // namespace loans
