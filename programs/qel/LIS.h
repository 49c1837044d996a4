// QEL's list menu (main menu F8) and the hand-off of the marked list.
//
// The marked list is the core's document list (document/BUFOR.h): numbers
// held in LISTA (LISPOL > 0), a range LISTAp..LISTAk (LISPOL -1), or a
// list file kept open as FDlis (LISPOL -2).  The menu reads and saves list
// files, marks a range and turns it into numbers, browses, sorts, searches
// within the list, prints through the site's print scripts, shows every
// listed document as one text, runs the batch operations over the list and
// marks documents by values read from a file (LISisbn.cpp).
//
// Files written here (one place each):
//   list file    LISnrP's document-number list (retrieval/WEWY1.h), also
//                as ".\tmp.zaz" for the print-out program
//   ".\qeld.par" written by LIS1 (no line end):
//                  the database path (NAZbaz, NAZbazDL bytes) "##"
//                  [the list file's name "#"]   (absent when no list is
//                                                 handed over)
//                fields 1 to 3 of the print-out program's parameter file:
//                database, an empty selection mode, the list file.
//   report file  of marking by values (LISisbn.cpp)
//
// Every file a path here opens is closed on that path; a blocked print
// (no print script for the print method) opens nothing.
#pragma once

#include <cstdint>
#include <string>

#include "programs/qelshell/SHELL.h"

// 1 while the one-text display puts a "Dok.:" line before each document
// (list code 21); set by the list menu before LISdsp.
extern int LISdspW;
// Marking by values: CzyPytV1 1 for the extra options (set by the list menu
// from "." or ">"); CzyPytV2 the mode word (0x100 do not mark, 0x001 do
// not report values not found); CzyPytV3 the raw length of the value just
// read; CzyPytV4 the report order (0 input order, 1 found first, 2 two
// files).
extern int CzyPytV1;
extern int CzyPytV2;
extern int CzyPytV3;
extern int CzyPytV4;

// The list menu loop (main menu F8).  0.
int LIS();
// Draws the list menu and returns a list code, -1 to leave.
int LISco();
// An extended key (scan code, positive) as a menu letter ('X' none).
int LISco1(int scan);
// A letter as a list code: the code, -1 leave, -2 nothing chosen.
int LISco2(int letter);
// Entry `entry` of the menu table allowed: 1, else 0.
int LISco2v(int entry);
// Draws the menu; LIScot1 the help line at `row`, answering the next row.
int LIScot();
int LIScot1(int row);

// Closes a list file and empties the list (flag 1 always; flag 0 only a
// range or a list file, a list of numbers stays).  0.
int LISzewZ(int flag);
// Turns the range into single numbers of readable documents.  0.
int LISind();

// Saves or hands over the list: type 0 asks a file name and saves, 1 writes
// tmp.zaz, 2 no list; then qeld.par when the list asks for it (qeld > 0).
// -1 when no name was given, else 0.
int LIS1(int row, int type);
// Asks a file name at row into ROBtmp (flags bit 0: it must not exist, else
// it must; bit 1: default extension "zaz").  0, -1 when none was given.
int LIS1a(int row, int kind, int flags);
// Reads a list file (type 0 replace, 1 add, 2 open as the list).  0 or -1.
int LIS2(int type, int row);
// Whether list position p of the ordered index list is an index of the
// open database itself: the marked list holds numbers of its documents
// only, so an index of an auxiliary database is refused (message 235).
bool LISindM(int p);
// The bytes of ".\qeld.par" for the list file `list` (empty: no list).
std::string LISqeld(const std::string& list);

// Printing by the list: code 5 print, 16 into a file, 24 MARC, 27 cards,
// 28 bibliography.  0.
int LISdru(int code);
// Asks and opens the output file of a print into a file: 0 or -1.
int LISdru1();
// The print run of a code (batch loop or hand-off).  0.
int LISdru2(int code);
// The print parameters dialog.  0.
int LISpar();

// Every listed document as one text.  0.
int LISdsp();
// Fills the edit buffer from list position *position (numbers) or from
// nrdok (range): 0 filled, -1 nothing left.
int LISdsp1(int* position);
int LISdsp2();
// Hook: appends the document in the record buffer to the edit buffer.  0,
// or -1 when it does not fit.
int LISdsp3();

// Marking by values read from a file (list code 22).
int LISisbn();
int LISisbn1();
int LISisbn2();
int LISisbn3();
int LISisbn4();

// ---- the list menu

// One entry of the menu: its key letter, its second letter (' ' for a
// one-key entry), the bits of wskmen1 that hide it, the condition on the
// list state ('0' always, '1' empty, '2' LISPOL >= 0, '3' numbers, '4' not
// empty, '5' a range, '6' not empty and not a list file; for a two-letter
// entry '1' offers it also in a read-only database), and its list code.
struct MenuEntry {
  char letter;
  char second;
  int mask;
  char cond;
  int code;
};

// The menu's entries, in the order they are looked at.
constexpr int kMenuEntries = 32;
extern const MenuEntry TABoper[kMenuEntries];
// The line of an entry: its column from column 8, the three highlighted
// characters (offsets from the line's start) and the text; null none.
struct MenuLine {
  int column;
  int hot[3];
  const char* text;
};

// Entries 0 to 17 have a line of their own.
constexpr int kMenuShownEntries = 18;
extern const MenuLine TABlis[kMenuShownEntries];
