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
// Plain letters for the Cyrillic code points 1040-1103 (Mazovia bytes), the
// fallback letters of their "~{n}" escapes.  None is a blank: packing a
// value merges a blank fallback with a blank after it, and the writer then
// drops the one left as the escape's fallback (ы and a word after it ran
// together).  Ы and ы give Y and y, the soft and hard signs ' and " (their
// transliteration).
extern const uint8_t TABunikR[64];

// Finds c in row a of the letter table and gives the letter at its place in
// row b; mode 1 also row b to a, 2 and 4 take row a + 1 too (4 into b + 1).
// Not found: c (modes 0, 1, 4), or 0 (2, 3).
int WGtab(int c, int a, int b, int mode);
// Upper-cases a letter, the memory code page's Polish letters included.
int TOUP(int c);
// Swaps the case of a letter, the Polish letters included.
int TOUP1(int c);
// The index-key code of a character: letters of either case (Polish ones
// in their collation place), digits, with punct the punctuation of TK1;
// 0 for any other.
int KODz(int c, int punct);
// The character of a key code (letters upper-case), a blank for code 0, 0
// for a code no character has.
int DEKODz(int code);
// As DEKODz, but code 0 gives "^", a Polish letter its Windows 1250
// upper-case byte and a punctuation code 0.
int DEKODspc(int code);
// Decodes n key codes into characters (raw 1: copies them as they are).
int DEKODt(const uint8_t* codes, char* out, int n, int raw);
// Codes the next key of a text (n characters from *start, every step-th
// byte, step = flags & 0xFF) into out, zero-filled to max: its length.
// "|" starts the next key and "||" drops what stands before it; "~{...}"
// gives no codes, nor "~" and its accent (the letter does); flag 0x800 a
// key per word, 0x1000 skips parenthesised text, 0x2000 ends a key at ";".
// *start: where the next key begins, 0 none.
int KODt0(const uint8_t* text, int* start, int n, uint8_t* out, int max, int flags, int punct);
// Right-aligns a key in its index's key length (zeros before it) when the
// index asks for right alignment.
int KODadj(uint8_t* key, int len, int index);
// The same within a key length L, for an index that aligns right.
int KODadjL(uint8_t* key, int len, int L);
// The position of the next character after pos that gives a key code
// ("~{...}" passed over): len when there is none.
int KODkol(const uint8_t* text, int len, int pos);
// Compares a key with the coding of a text: 0 equal, 1 key greater, 2 text
// greater.
int KODpor(const uint8_t* key, int keylen, const uint8_t* text, int textlen);
// Whether text begins with pattern ("?" any character, text upper-cased):
// plen, or -1.
int KODpors(const uint8_t* pattern, int plen, const uint8_t* text, int tlen);
// A character made ready for the screen: with pollit set, mode 0 (memory
// code page) and 1 (program text) become plain Latin letters; mode 2 turns
// a Mazovia program text into the memory code page.
int KODnala(int c, int mode);
// Mode 0 with the setting and the memory code page passed: with plain, a
// letter of the code page codePage (wsklitM's number) as a plain Latin
// letter; the delimited export (exchange/KODWAR.h) writes so.
int KODnala0(int c, bool plain, int codePage);
// The filler and end marks (252, 253) as a blank; TOSP1: 176 as a blank.
int TOSP(int c);
int TOSP1(int c);
// The display byte of the "~" escape at *pos of the record buffer BUFOR1;
// *count is the number of bytes after it, *flag becomes 1 when the byte is
// an IBM Latin 2 letter of the accent table.
int KODbn(int* pos, int* count, int* flag);
// The same within the text given (pos counts from it), with plain as
// pollit: the delimited export shows escapes so.
int KODbnT(const uint8_t* text, int* pos, int* count, int* flag, bool plain);
// The IBM Latin 2 byte of the escape "~" accent letter, and of the single
// escape "~" code; -1 when the table has none.
int KODwysw(int accent, int letter);
int KODwyswS(int code);
// Writes the escape of the UTF-8 sequence whose lead byte is at input[0]
// (avail bytes readable from there) into the edit buffer BUFOR at yyy and
// leaves yyy on the last byte written: "~{n}" and the fallback letter, or
// "~N" for a byte that starts no well-formed sequence (an overlong form, a
// surrogate, past U+10FFFF, cut short, a continuation byte, FE, FF).  *len gets the bytes the sequence
// takes, *code its code point.  0, or -1 when the edit buffer has no room
// (nothing written).
int KODuni(uint8_t lead, int* len, int32_t* code, const uint8_t* input, int32_t avail);
// The escape itself, written into esc (room for kKODuniEscMax bytes): its
// length.  *len and *code as for KODuni.  The import's conversion of a
// value (exchange/KODWAR.h) stores it so.
constexpr int kKODuniEscMax = 24;
int KODuniEsc(uint8_t lead, int* len, int32_t* code, const uint8_t* input, int32_t avail, char* esc);
// The screen and keyboard code pages from env QELW; the memory code page
// follows the keyboard.
int NAZprog(const char* word);
