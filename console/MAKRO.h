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

// Alt+M: lets the operator choose one of the database's macros on a screen
// of its own (put back after) and starts it playing.
int MACwyb();
// The macro list screen: shows the list, takes the choice and the macro's
// password, and starts the macro (MACnr 0 after a wrong password).
int MACwyb1();
// Lists the defined macros by number and name, in one or two columns.
int MACwypX();
// Lets the operator move through the list and choose: 0 chosen (MACnr),
// 68 given up or a macro played from a file.
int MACwybC();
// The list position after a typed character: Tab the next, a macro whose
// name begins with it, or a macro number (pos + 1000 after a digit).
int MACwybD(int pos, int c, int count);
// The list position after a cursor key (20 names a column).
int MACwybF(int pos, int key, int count);
// The macro number at a list position (0 none), and the list position of
// macro number n.
int MACwinr(int pos);
int MACnrwi(int n);
// Ctrl+R: plays the macro chosen last again.
int MACwyg();
// Reads the text of macro MACnr into HLPbuf and starts playing it: 0, -1.
int MACwyXX();
// Plays the database's automatic macro in the editor, ended by the save
// key (F8) when it does not end so itself.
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
