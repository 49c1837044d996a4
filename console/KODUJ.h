// Code pages, text escapes and index-key coding.
//
// Four 8-bit code pages differ, for this system, only in the nine Polish
// letters of both cases: 0 Mazovia (all program texts), 1 IBM Latin 2,
// 2 ISO 8859-2, 3 Windows 1250.  The letter table TK holds them, with the
// collation codes of index keys and the Alt+letter scan codes.
#pragma once

#include <cstdint>

// Screen, keyboard and memory code pages; -1 as the screen code page shows
// the Polish letters as plain Latin letters.
extern int8_t wsklitE;
extern int8_t wsklitK;
extern int8_t wsklitM;
// 1 = Polish letters are shown as plain Latin letters.
extern uint8_t pollit;

// The letter table: 12 rows of the nine letters ą ć ę ł ń ó ś ź ż.
// Row 0 collation codes, 1/2 plain letters, 2c+3/2c+4 code page c lower and
// upper case, 11 the scan codes of Alt+letter.
extern const uint8_t TK[12][9];
// The punctuation that index keys may code (74 + position).
extern const char TK1[];
// Plain letters for the Cyrillic code points 1040-1103 (Mazovia bytes).
extern const uint8_t TABunikR[64];

int WGtab(int c, int a, int b, int mode);
int TOUP(int c);
int TOUP1(int c);
int KODz(int c, int punct);
int DEKODz(int code);
int DEKODspc(int code);
int DEKODt(const uint8_t* codes, char* out, int n, int raw);
int KODt0(const uint8_t* text, int* start, int n, uint8_t* out, int max, int flags, int punct);
int KODadj(uint8_t* key, int len, int index);
int KODkol(const uint8_t* text, int len, int pos);
int KODpor(const uint8_t* key, int keylen, const uint8_t* text, int textlen);
int KODpors(const uint8_t* pattern, int plen, const uint8_t* text, int tlen);
int KODnala(int c, int mode);
int TOSP(int c);
int TOSP1(int c);
// The display byte of the "~" escape at *pos of the record buffer BUFOR1;
// *count is the number of bytes after it, *flag becomes 1 when the byte is
// an IBM Latin 2 letter of the accent table.
int KODbn(int* pos, int* count, int* flag);
// The IBM Latin 2 byte of the escape "~" accent letter, and of the single
// escape "~" code; -1 when the table has none.
int KODwysw(int accent, int letter);
int KODwyswS(int code);
// Writes the escape of the UTF-8 sequence whose lead byte is at input[0]
// (avail bytes readable from there) into the edit buffer BUFOR at yyy and
// leaves yyy on the last byte written.  *len gets the bytes the sequence
// takes, *code its code point.  0, or -1 when the edit buffer has no room
// (nothing written).
int KODuni(uint8_t lead, int* len, int32_t* code, const uint8_t* input, int32_t avail);
// The screen and keyboard code pages from env QELW; the memory code page
// follows the keyboard.
int NAZprog(const char* word);
