// QEL's import into the open database (main menu F4 when it is writable),
// and the frame that import and export share.
//
// Sources: a text file in the STANDARD or MARC text exchange form (RDwe 0,
// 1) or another database of the system opened read-only in slot 1 (RDwe
// 2).  The core's import loop (WPRall) stores the documents; this module
// gives it one document at a time in the edit buffer (hook WPRjedc) and,
// for a database source, the choice of its documents (hook WPRbjak).
//
// The text reader works on the exchange input buffer of the core: rob
// holds rob3 bytes, rob1 is the start of the current token (the bytes
// before it are dropped by the next refill, WEczytR), rob2 its length and
// WEkon says the end of the input is in the buffer.  A token is a field
// line (it does not begin with the subfield separator Spp) or a subfield
// (it does).  A token ends before the next separator, at the end of the
// input, or before a non-blank character that begins a new line; in the
// STANDARD form a field line ends after its name, and text after it on the
// same line is a subfield without a code.  A document ends before a line
// whose first three characters are the document separator SEPwe, at a
// doubled separator ("%%") and at the end of the input.
//
// The edit buffer is filled as a layout leaves it: every field starts an
// 80-column line; each element's entry holds its element number and the
// position of its name area (DLNstr bytes of 0xFC), which the subfield's
// text and its end byte 0xFD follow.
#pragma once

#include <cstdint>

// The subfield separator of the text forms ('%' unless the STANDARD
// dialog gave another).
extern int Spp;
// Length of the current token (it starts at rob1).
extern int32_t rob2;
// The MARC field line read last: its two indicator digits (0 blank) and,
// per digit, the row of the indicator table that it applies to (-1 none).
extern int lpz[4];
// The characters that, after '~', stand for one character; any other
// character after '~' starts a three-byte escape.
extern const char TABopu[];

// The whole import.  A source database opened in slot 1 passes WYKON2s
// (QEL.h) before anything is read from it.  The description and the mask
// in use are read again at its end.
int WPZ();
// Hooks of the core's import loop: one document into the edit buffer (0,
// -1 the end, -2 skip it); the choice of source documents of another
// database (0, or -1 cancelled).
int WPRjedc();
int WPRbjak();

// The frame of an import (0) or export (1): the format dialog, the
// preliminary questions and the loop over inputs or outputs; -1 when the
// format dialog was left, else 0.
int WEWYstrt(int direction);
// One input: opened, imported, closed, the database reopened for writing;
// -1 ends the loop over inputs.
int WPRzb1();
// The separators of the text forms: the document separator and, for the
// STANDARD form, the subfield separator.  0.
int WPR1pre();

// The text reader: one document into the edit buffer (0; -1 at the end of
// the input).
int WPRa();
// One token of the text reader: the next token at rob1 (rob2 its length)
// and its kind, 0 a field line, 1 a subfield, 2 the end of the document,
// -1 the end of the input; kTokenDropped (a text longer than the whole
// buffer, reported with message 801 and passed over: read again).
constexpr int kTokenDropped = -2;
int wzcz1();
// The bytes of an escape "~" c in a text: 2 when c is one of TABopu (it
// stands for one character), else 3.
int WPRaq1(int c);
// Reports a fault of the input (errors off: nothing): the text, with the
// first `length` bytes of `text` after it when given.  -1.
int blawej4(const char* what, int length, const char* text);

// The database source: opens it (0, -1 none), closes it, reads one of its
// documents into the edit buffer (0; -1 the end; -2 skip it).
int WPRbotw();
int WPRbzam();
int WPRb();
