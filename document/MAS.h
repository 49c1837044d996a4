// Masks: choosing the current mask, stepping through masks, the +/- view
// of a mask's elements and the condition of the conditional field.
#pragma once

#include <cstdint>

// The conditional field of a conditional mask: its field and subfield (-1
// none).  The mask reader resets them for slot 0; MAS8 and the condition
// dialog set them.
extern int WARpp;
extern int WARqq;
// The condition of the conditional field: its kind 1-6, its text
// (capitals, NUL-ended) and whether only the subfields that meet it are
// shown.
extern int WARtt0;
extern char WARtt[16];
extern int WARws;
// The kind and the W/S answer of the preset condition (with WARws2, WARpp1,
// WARqq1 and WARtt1 of the database-list entry, console/MENU.h).
extern int WARtt01;
extern int WARws1;

// The condition table of the conditional field: title, keys row, the six
// kinds (row n + 1 is kind n), "q".
extern const char* const TABmasW[9];

// The mask choice dialog: 0, or the error of reading the chosen mask.
int MAS();
// Clears the screen and lists the existing masks from row 3.  0.
int MAS1();
// Reads the choice: -2 F10 (no change), -1 Esc (view the mask), -3 a
// number ended with "+" (take the names from another mask), or the chosen
// number (nrmas set).
int MAS2();
// The mask view with stepping to other masks.  0.
int MAS3();
// Makes the next (step 1) or previous (step -1) fitting mask current.  0.
// Alone in its file (MAS4.cpp): a program without masks (GOZ) defines
// MAS4 itself, and this member is then never linked.
int MAS4(int step);
// Whether mask m (0..31) exists in the description.
bool MASjest(int m);
// Asks a mask number on row 24 until a fitting mask is given.  0.
int MAS6();
// The mask view editor: 0 after F9 or F10, 60 / 61 / 86 for F2 / F3 /
// Shift+F3.  again: the view has moved to another mask (F9 is ignored).
int MASKUJ(int again);
// Turns the +/- marks of the view into the hidden flag 0x02 of the mask's
// elements (in memory).  0.
int MAS7();
// Applies the conditional mask just read (flag 0x10 of wsknaz): takes the
// database-list entry's preset condition when one was read (WARws2) and
// asks in the condition dialog what it leaves open.  0.
int MAS8();
// The condition dialog: full 1 asks field, subfield, kind, text and W/S;
// full 0 only the text.  0, or -1 when cancelled.
int MAS8a(int full);

// Keys and cursor of the mask view: "+"/"-" on the current entry; every
// mark set to ch; a cursor key (0 handled, -1 not a cursor key); the
// cursor snapped to the mark of the entry at or before it; the previous
// (back) or next field entry (-1 none); element e added to the view (-1 no
// room).
int REPLmx(int ch);
int STERmx(int ch);
int ESCAPmx(int key);
int USTKURmx();
int NASpop(int back);
int DOpolx(int e);
