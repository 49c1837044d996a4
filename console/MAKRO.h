// Keyboard macros: choosing one of the database's 40 macros (Alt+M), playing
// it through the key reader, repeating the last one (Ctrl+R) and the
// database's automatic macro.  F3 in the list plays instead a macro text
// saved to a ".mac" file (at most 1998 bytes of whole entries).
//
// A macro text is a sequence of entries ended by a kind byte 0:
//   1, c          the character c (codes 244-253 have meanings of their own)
//   2, k          the special key -k
//   3, n, r, cnt  repeat the n two-byte entries before it, r more times
#pragma once

// Bits: 1 a macro is running, 2 its keys are being replayed, 4 a stop was
// asked, 8 macros are unavailable.
extern int MACsta;
extern int MAClic;        // next entry of the macro text
extern int MAClicD;       // next character of an expansion, -1 none
extern char MACtekst[41]; // the expansion (date, time, variable)
extern int MACnr;         // macro last chosen, 1-40; 0 after a wrong password
extern int MACnrAC;       // the database's automatic macro, 0 none
// The macro directory while a macro is chosen, the macro text while it
// plays (also the help page text).
extern unsigned char HLPbuf[2104];

// The macro text of a ".mac" file: bytes holds the first n bytes of the
// file, read into a buffer of at least kMACplik + 1 bytes (one more than a
// macro file may hold tells a longer file).  The length of the text to
// take: the whole entries within the file's first kMACplik bytes, ended
// before an entry of kind 0, a repetition entry cut by that end and an
// environment-value group left open by it.  -1 (message 505 for the
// caller) for an empty file, a file of at most kMACplik bytes and odd
// length, and a file with no whole entry.
constexpr int kMACplik = 1998;
int MACplik(const unsigned char* bytes, int n);

int MACwyb();
int MACwyb1();
int MACwypX();
int MACwybC();
int MACwybD(int pos, int c, int count);
int MACwybF(int pos, int key, int count);
int MACwinr(int pos);
int MACnrwi(int n);
int MACwyg();
int MACwyXX();
int WykMakAC();
// The next key of the macro being replayed; -1 when there is none (the
// macro ended or paused).
int getznM();
// The player behind it: with allCodes false (the print-out program) the
// time (245) and a variable (244) are typed as the bytes they are, and an
// entry of a kind other than 1 to 3 is a key, not the end of the macro.
int MACgra(bool allCodes);
// The code of the macro entry played last (the key reader's pause rules).
int MACkod();
