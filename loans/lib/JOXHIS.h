// Loan history and visits: for one reader or one book its entries of the
// history index st (or a reader's visits of index so), newest first, shown
// one at a time with the other party's document in its panel, or the
// whole history written to "joxo.txt".
//
// The walk starts at the last key of the index and goes backwards; keys of
// other identifiers are passed over.  On screen, reaching either end of the
// index shows the end message and turns the walk round, so that the oldest
// (or the newest) entry is shown again.
//
// Decisions:
// - The search text (S) belongs to the history being browsed: a new
//   identifier starts without one, so a history written to the file is
//   never filtered by a search typed for another one.
// - Under restricted access (NIEczyt) a reader identifier is shown and
//   written as stars, one per character, as the panels show it; so is a
//   reader's short description subfield that is the identifier itself.
// - "joxo.txt" receives the history in Windows 1250 (Lwrite1, Lwrite2),
//   lines ending with CR LF.
#pragma once

#include <cstdint>

namespace loans {

// Menu position (0-5: operator's help, user's help, reader, book, visits,
// end) and the file flag (1: the history goes to "joxo.txt").
extern int NRopeh, NRopeh1;
// The search text: its length, then up to 16 characters.
extern uint8_t ROBszu[17];
// "joxo.txt" is FDeks (JOXLOG.h) while a history is written to it.
// The identifier typed last (up to 32 characters and a NUL).
extern char HISide[33];

// The history menu: 0 left with C or F10, -1 with X or Ctrl+F10.
int HISjox();
// One history choice: kind 0 reader (visits when NRopeh is 4), 1 book;
// asks identifiers until an empty answer, writing to "joxo.txt" when
// NRopeh1 is set.  0.
int HISjox1(int kind);
// The history of the identifier in HISide (length characters): kind 0
// reader, 1 book; visits when NRopeh is 4.  0 asks the next identifier, -1
// ends the questions.
int HISjox3(int kind, int length);
// Shows the document of database b (0 books, 1 readers) whose coded
// identifier stands in the current key (st, or so for visits) in its panel,
// and writes it to the file when one is open.  0, -1 not found.
int HISjox4(int b);
// The loan box of the current st key: loan and return dates.
int HISjox4a();
// The visit box of the current so key: the visit date.
int HISjox4c();
// One key while an entry is shown: 1 older, 2 newer, 0 end this history,
// -1 leave the questions, 3 show the entry again (after a mask change or a
// search typed).
int HISjox5();

// Shows the document of database b with the 32-byte coded identifier id in
// its panel, the window 4 rows shorter, the identifier decoded in a frame
// first; the copy or loan of book (32 bytes, may be null) is the one
// marked.  message 1 reports an unknown identifier (0125, unless option J
// letter P).  0, -1 not found, -2 not read (message 0065).
int HISdok(int b, const uint8_t* id, const uint8_t* book, int message);

// Writes a program text (Mazovia) converted to Windows 1250, "\n" as
// CR LF: length, or -1 when a piece could not be written whole.
int Lwrite1(int handle, const char* text, int length);
// Writes a database text (the current database's code page) converted to
// Windows 1250, leaving out "|", 0xBA and "~" with the byte after it, "\n"
// as CR LF: length, or -1 when a piece could not be written whole.
int Lwrite2(int handle, const char* text, int length);

// Whether the document in the record buffer (database b) holds text in any
// subfield, letter case aside: true when it does.
bool HISzaw(int b, const uint8_t* text, int length);

}  // namespace loans
