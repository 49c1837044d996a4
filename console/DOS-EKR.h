// The shadow screen: every cell written to the 80x25 console is also kept
// here (character and attribute), so that the screen can be saved and
// restored, scrolled and read back.  Print calls take positions as RRCC
// (row*100 + column, 0-based) and understand the text mark-up:
//   "#?*" at the start   nothing is printed
//   "#a" .. "#z"         1 .. 26 blanks
//   "#A" .. "#Q"         the standard phrases of TABekrT
//   a run of "$"         the call's number, right-aligned in the run
// Cell calls take cell indexes (row*80 + column).
#pragma once

#include <cstdint>

extern unsigned char ekranZ[2000];
extern unsigned char ekranS[2000];
extern unsigned char EKRANc[4000];
extern int ekranX, ekranY;  // logical cursor, 1-based column and row
extern int ekranK;          // cursor size: 0, 20 or 99
extern int wskkur;          // cursor mode last given to KURSOR
extern unsigned char EnoriZ, EreviZ, EinsiZ, EmrniZ;
extern int dzwon;           // 1 = bell off
extern const char* const TABekrT[24];
// The standard phrase of a mark-up letter A..Z; nullptr for the letters
// that have none.
const char* EKRfraza(int letter);

// Sets the four attributes (normal, reverse, highlight, blink) to their
// defaults, or to the eight hex digits of env QELK.
int EKRust();
// Takes the four attributes from eight hex digits (text is overwritten);
// another length changes nothing; -1 for a character not a hex digit.
int EKRust1(char* text);
// Moves the cursor to RRCC pos; bit 0x1000 also shows the cursor, bit
// 0x2000 clears the screen first.
int GOTOXY2(int pos);
// Sets the cursor: 0 hidden, 1 a line, 2 a block.
int KURSOR(int mode);
// The cursor's position as RRCC (also the result), and as column and row
// (0-based).
int DAJXY1(int* pos);
int DAJXY(int* column, int* row);
// Clears rows 20-24 and puts the cursor at the start of row 20.
int q20();
// Rings the bell unless it is off (dzwon 1).
int BUCZ();

// Clears the whole screen in the normal attribute; CLREKR0 resets that
// attribute to white on black first.
int CLREKR();
int CLREKR0();
// Clears one row; rows a to b - 1; rows 0-19 (CLREKR1); rows 20-24
// (CLREKR2).
int CLREKRi(int row);
int CLREKRj(int a, int b);
int CLREKR1();
int CLREKR2();
// Clears the rectangle of columns x1 to x2 - 1 and rows y1 to y2 - 1.
int CLREKR1O(int x1, int x2, int y1, int y2);

// Prints text with its mark-up in the attribute, a "$" run taking number:
// the cells it took.  The short forms below take RRCC positions.
int EKRpri(int row, int column, const char* text, int attribute, int32_t number);
// Prints text in the normal attribute; EKRpri1a fills its "$" run with
// number; EKRpri2 and EKRpri2a the same in reverse; EKRpriS highlighted,
// EKRpriM blinking (both 0).
int EKRpri1(int pos, const char* text);
int EKRpri1a(int pos, const char* text, int32_t number);
int EKRpri2(int pos, const char* text);
int EKRpri2a(int pos, const char* text, int32_t number);
int EKRpriS(int pos, const char* text);
int EKRpriM(int pos, const char* text);
// Prints text with its first cell highlighted (the key of a menu item).
int EKRpri3(int pos, const char* text);
// Prints text with the cells at offsets o1... highlighted (the key letters
// of a menu line; a negative offset counts as its absolute value).
int EKRpriN1(int pos, const char* text, int o1);
int EKRpriN2(int pos, const char* text, int o1, int o2);
int EKRpriN3(int pos, const char* text, int o1, int o2, int o3);
int EKRpriN4(int pos, const char* text, int o1, int o2, int o3, int o4);
int EKRpriN5(int pos, const char* text, int o1, int o2, int o3, int o4, int o5);
int EKRpriN6(int pos, const char* text, int o1, int o2, int o3, int o4, int o5, int o6);
// Prints a key and its label, one normal and one reversed (flag 1: the key
// normal): the cells taken.
int EKRpriNR(int pos, const char* key, const char* label, int flag);
// Prints text as it is, without mark-up: the cells taken.
int EKRpriV(int row, int column, const char* text);
// Prints up to n characters of a program text, without mark-up.
int EKRpri0(int pos, const char* text, int n);

// Teletype output at RRCC pos (-1: at the cursor): a character, a tab
// (eight blanks) or a line feed; the cursor goes after it.  pric0: at the
// cursor.
int pric1(int pos, int c);
int pric0(int c);
// Rubs out the character before the cursor and moves back onto it: n - 1.
int prib1(int n);
// Puts byte c into a cell (an index row * 80 + column) in the normal
// attribute; EKRdisCi in the given one.
int EKRdisC(int cell, int c);
int EKRdisCi(int cell, int c, int attribute);
// Puts a program text character into a cell, converted for the memory code
// page; flag 1 puts the cursor back.  EKRdisNa1: a byte as it is.
int EKRdisNa(int cell, int c, int attribute, int flag);
int EKRdisNa1(int cell, int c);
// Puts n bytes from the cell on, as they are.
int EKRdisT(int cell, const char* bytes, int n);
// The character in a cell, and n characters from a cell into buffer.
int EKRscaCc(int cell);
int EKRscaT(int cell, char* buffer, int n);
// Turns n cells reversed (n > 0) or back to normal (n < 0, -n cells).
int DISPonof(int row, int column, int n);
// Highlights n cells.
int DISPpod1(int row, int column, int n);
// As DISPonof, except that cells turned normal stay highlighted when the
// first of them is.
int DISPrev1(int row, int column, int n);

// Saves the whole screen in EKRANc, and puts it back.
int EKRscaTi();
int EKRdisTi();
// Scrolls rows 0-19 up n rows (down for n < 0).
int EKRmov(int n);
// Scrolls the rectangle up n rows (down for n < 0), blanking the rows left.
int EKRmovO(int x1, int x2, int y1, int y2, int n);
// Draws a double-line frame.
int Ramka(int top, int left, int bottom, int right);
// Clears the area of a frame and a cell around it, then draws the frame.
int RamkaZ(int left, int right, int top, int bottom);
// Draws a horizontal arrow of form % 256 cells: form / 256 1 pointing
// left, 2 right, else blanks.
int StrzV(int cell, int form);

// Puts one character on the console at its cursor, converted for the screen
// code page; the last cell is never drawn.
void DispZnak(int c);

// A whole-screen copy (2000 character-attribute pairs) kept by the caller,
// for the hot keys that open their own screens inside any dialog without
// touching the one saved screen of EKRANc.
void EKRscaTb(unsigned char* save);
void EKRdisTb(const unsigned char* save);
