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

int EKRust();
int EKRust1(char* text);
int GOTOXY2(int pos);
int KURSOR(int mode);
int DAJXY1(int* pos);
int DAJXY(int* column, int* row);
int q20();
int BUCZ();

int CLREKR();
int CLREKR0();
int CLREKRi(int row);
int CLREKRj(int a, int b);
int CLREKR1();
int CLREKR2();
int CLREKR1O(int x1, int x2, int y1, int y2);

int EKRpri(int row, int column, const char* text, int attribute, int32_t number);
int EKRpri1(int pos, const char* text);
int EKRpri1a(int pos, const char* text, int32_t number);
int EKRpri2(int pos, const char* text);
int EKRpri2a(int pos, const char* text, int32_t number);
int EKRpriS(int pos, const char* text);
int EKRpriM(int pos, const char* text);
int EKRpri3(int pos, const char* text);
int EKRpriN1(int pos, const char* text, int o1);
int EKRpriN2(int pos, const char* text, int o1, int o2);
int EKRpriN3(int pos, const char* text, int o1, int o2, int o3);
int EKRpriN4(int pos, const char* text, int o1, int o2, int o3, int o4);
int EKRpriN5(int pos, const char* text, int o1, int o2, int o3, int o4, int o5);
int EKRpriN6(int pos, const char* text, int o1, int o2, int o3, int o4, int o5, int o6);
int EKRpriNR(int pos, const char* key, const char* label, int flag);
int EKRpriV(int row, int column, const char* text);
int EKRpri0(int pos, const char* text, int n);

int pric1(int pos, int c);
int pric0(int c);
int prib1(int n);
int EKRdisC(int cell, int c);
int EKRdisCi(int cell, int c, int attribute);
int EKRdisNa(int cell, int c, int attribute, int flag);
int EKRdisNa1(int cell, int c);
int EKRdisT(int cell, const char* bytes, int n);
int EKRscaCc(int cell);
int EKRscaT(int cell, char* buffer, int n);
int DISPonof(int row, int column, int n);
int DISPpod1(int row, int column, int n);
int DISPrev1(int row, int column, int n);

int EKRscaTi();
int EKRdisTi();
int EKRmov(int n);
int EKRmovO(int x1, int x2, int y1, int y2, int n);
int Ramka(int top, int left, int bottom, int right);
int RamkaZ(int left, int right, int top, int bottom);
int StrzV(int cell, int form);

// Puts one character on the console at its cursor, converted for the screen
// code page; the last cell is never drawn.
void DispZnak(int c);

// A whole-screen copy (2000 character-attribute pairs) kept by the caller,
// for the hot keys that open their own screens inside any dialog without
// touching the one saved screen of EKRANc.
void EKRscaTb(unsigned char* save);
void EKRdisTb(const unsigned char* save);
