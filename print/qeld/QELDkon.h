// The console as the print-out program uses it: lines of text that scroll
// up the screen like a teletype, one-word answers, its own key-reading
// wrappers, its help file with the pages of numbered messages, and its own
// macro player (BLAN2 and getznM take the place of the core library's).
#pragma once

#include <string>

// ---- teletype lines (rows 0-23; row 24 stays the message row)

// printf of a program text (Mazovia; "\n" starts a new line) whose
// arguments are shown as they are.
void DMpri(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A program text (Mazovia) shown as it is.
void DMpriT(const char* text);
// A program text in the memory code page, for texts that mix it with data.
std::string DMtek(const char* text);
// Clears the screen; the lines start again at the top.
void DMekrCzysc();
// One word typed at the cursor (ended by Enter; what follows a blank is
// dropped); "" for Esc or an empty line.
std::string DMslowo(int width);

// ---- key-reading wrappers: one getzn call each.  zn: any character key;
// tt: a key of the set allowed; X: function keys returned too, A: character
// keys only; the digit is getzn's flags (2 upper-cased, 3 also echoed).
int CZYTznX0();
int CZYTznX2();
int CZYTznA0();
int CZYTznA2();
int CZYTttX0(const char* allowed);
int CZYTttX2(const char* allowed);
int CZYTttA0(const char* allowed);
int CZYTttA2(const char* allowed);
int CZYTttA3(const char* allowed);

// ---- help file and numbered messages

// Opens the system help ".\qel.hlp" (current directory, program
// directory, root of the drive) and checks its message pages; QELD goes on
// after a help error, its messages then read "Nieznany błąd".  0 or -1.
int HLPotwQ(const char* program);
// The "bl" pages of the help index run "bl0", "bl1", ... without a gap for
// at least 26 pages: 0, else -1.
int HLPotwB();
// Shows help error kind (1-4) on row 24 and returns -1.
int HLPblaQ(int kind);
