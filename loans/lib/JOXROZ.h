// Line input and small services of the loans programs: the line editors
// (the core's, console/ROZNE.h, reading keys through the loans key
// reader), the raw key reader, the number readers, the three file names of
// a database given with separate directories, the framed box, the number
// writers, the progress display and the one-key answer.
#pragma once

#include <cstdint>

namespace loans {

// The line editor at the cursor, at most n characters (the buffer takes
// n + 1): Tab counts as a blank; no leading or double blanks; a full text
// refuses more; Backspace, Del, Left, Right, Home, End; Enter or F10 ends
// (one trailing blank dropped).  An empty text leaves in the byte after
// its end 0 for Enter and 2 for F10 (n > 1).  The cursor goes to column 0
// of the next row (row 24 stays).  The length.  scanjw shows the text
// through the display conversion, scanjwk as raw bytes.
int scanjw(char* buffer, int n);
// scanjw showing the text as raw bytes.
int scanjwk(char* buffer, int n);
// The line editor of a prompt that has help pages of its own: F1 and
// Shift+F1 show the topic's pages of the program's and of the user's help
// file (HLPkey) and give the prompt back as it was; textPrint as scanjw
// (true) or scanjwk (false).  The length.
int scanjwH(char* buffer, int n, const char* topic, bool textPrint);
// Raw keys (characters): n > 0 up to n keys shown as '*', ended by Enter
// (after n keys Enter is still awaited); n < 0 exactly -n keys shown as
// typed.  Stored as read and ended by 0 (the buffer takes |n| + 1); the
// count.
int scanjwX(char* buffer, int n);
// Up to 5 digits while the value stays at most 32767; Backspace; Enter or
// F10 ends.  The number of digits (the value in *value, 0 when none).
int scanjwn(int* value);
// Up to 2 digits; "?" shows the help pages of the topic when one is given;
// Enter ends (after two digits only Enter is taken).  The number of digits.
int scanjwn2(int* value, const char* topic);
// Up to 2 digits or a choice key: Esc with nothing typed -2, with digits
// the value + 100 (Esc ignored when flag is 1); Enter the value (-1 none);
// a letter as the first key minus its code; with nothing typed Down or
// Right -4, Up or Left -3, F10 -5.
int scanjwl2(int flag);

// The three file names of a database in the name buffer (PTRB0 when null):
// +0 the database path, +100 an optional directory of its index file, +200
// of its description file.  Afterwards they hold the names of the document
// (.baz), index (.ind) and description (.org) files.  A directory "+d" or
// "-d" (d a digit) at the front names the drive d letters after or before
// the database path's drive.  Bits of the files that exist: 1 .baz, 2 .ind,
// 4 .org; -1 (message 665, the buffer unchanged) when a name would not fit
// in its 100 bytes.
int USTnazB(char* names = nullptr);
// Shows the catalogue programs' message that refused a database's name
// (SPRnazB, NAZbazKod: a number of their table) as a loans message.
void NAZodmowa(int message);
// Reads a database name (60 characters) at the cursor into the name buffer
// and builds its names: USTnazB's result, -1 when nothing was typed.
int CZYTnazB();

// Saves the screen and draws a centred box: a reverse border three cells
// wide around a normal area.  The caller restores the screen.  0.
int RAMA(int width, int height);
// The significant decimal digits of value right-aligned in n characters;
// the positions to the left stay as they were; 0 writes nothing.  0.
int itoa0(uint32_t value, char* buffer, int n);
// itoa0 of a signed value, a negative one written as 0.
int ltoa0(int32_t value, char* buffer, int n);
// "(%ld,%d%%) " at pos (the cursor when -1): part of total in per cent
// with one decimal; the cursor goes back.  0.
int pricp1(int pos, int32_t part, int32_t total);
// One key as the answer, shown with a block cursor: T 0, Q -1, other 1.
int CZYtak();
// The mask name of element `element` of the focused panel's database into
// buffer (13 bytes), the filler 252 as blanks and a zero after it: its
// length (0 for no such element).
int MOVtekN(int element, char* buffer);

}  // namespace loans
