// Item 4 of the loans desk's main menu: the menu of the reports over many
// loans (PRZegl: the selection conditions, browsing and export, reminders,
// statements) and its second menu (PRZjox: the loan browser, the history,
// the export into "joxo.txt", the rankings), with the export itself.
// Reports that this program does not offer yet come back to the menu.
#pragma once

#include <cstdint>

namespace loans {

// The keys of a report menu: letters that take their items, the number of
// items the highlight moves over (Up and Down cyclic, Home the first, End
// the last, F10 takes the last, F1 and Shift+F1 the two help items), and
// whether Ctrl+F10 takes the item after them (back and leave); the
// highlight stands at row 2 * item + top, columns 7-11.
struct MenuKey {
  int key;
  int item;
};
struct ReportMenu {
  const MenuKey* letters;
  int n;
  int items;
  bool leave;
  int top;
  bool resetsFilter;  // each read first sets the identifier filter mode to 1
};
// The menus of PRZegl, PRZjox and the statements (ZEStaw).
extern const ReportMenu kMenuPrzegl, kMenuPrzjox, kMenuZes;
// A letter of menu m: 1 and its item in *pos, 0 when it is none of them.
int MENUlit(const ReportMenu& m, int letter, int* pos);
// A key of menu m: 1 taken (Enter the highlighted item, F1, Shift+F1,
// F10, Ctrl+F10), 0 moved (Home, End, Up, Down), -1 none of them.
int MENUkey(const ReportMenu& m, int key, int* pos);
// Reads keys of menu m (the identifier filter mode set to 1 before each
// when the menu says so, the highlight shown while it waits) until one takes an item (1) or
// moves the highlight (0); the key in *key when key is not null.
int MENUcc(const ReportMenu& m, int* pos, int* key);
// The first menu's letters, keys and read (MENUlit, MENUkey, MENUcc).
int PRZegla(int letter, int* pos);
int PRZeglb(int key, int* pos);
int PRZeglcc(int* pos);
// The second menu's.
int PRZjoxa(int letter, int* pos);
int PRZjoxb(int key, int* pos);
int PRZjoxcc(int* pos, int* key);
// The statements menu's.
int LAXusta(int letter, int* pos);
int LAXustb(int key, int* pos);
int LAXustcc(int* pos, int* key);

// The first menu: 0 back to the main menu, -1 back and leave the pair.
int PRZegl();
// The second menu: 0 back, -1 back and leave.
int PRZjox();
// The export into "joxo.txt" (appended; CR LF lines).
int EXPjox();
// Loan counts by reader (the pw walk under the selection conditions).
int EXPjoxA();
// Loans in reader (readerOrder 1) or book order (0).  When the books
// structure has associated subfields (loans flag 0x20) and the operator
// asks for them, each line is followed by those of the lent copy: in the
// book's document, the field occurrence whose identifier subfield codes to
// the loan's book identifier gives each of its subfields with the flag, in
// the document's order, as two blanks and the text as stored; nothing when
// the document or that occurrence is not found.
int EXPjoxB(int readerOrder);
// Reservations in book order (the lr walk).
int EXPjoxC();

// The loans of the export in reader (readerOrder 1, the pw walk) or book
// order (0, lw) under the selection conditions, one line of length
// characters each (88 short, 138 long) and, with associated, the lent
// copy's associated subfields; each loan's identifiers shown on row 14.
// 0.
int EXPjox1(int readerOrder, int length, bool associated);
// The export line of the loan in the pw (reader order) or lw image, in
// line (200 characters, blanked first): the identifier columns (EXPjox3,
// EXPjox4) in the export's order, the loan date at 66 and the due date at
// 78 (DISPjoxZ; an open-ended loan's word whole), and for a long line
// the reminders at 89-91 and the last one's date at 94 (blank without
// reminders) and the comment at 106-137.  The length to write (length,
// or more for the open-ended word); *bookFound when the book's document
// and occurrence were found.
int EXPjox2(int readerOrder, char* line, int length, bool* bookFound);
// The reader's column of the loan (at 0 in reader order, else 33): its
// identifier's text as the reader's document keeps it, or "?" and the
// identifier decoded; stars under restricted access.  0.
int EXPjox3(int readerOrder, char* line);
// The book's column (at 33 in reader order, else 0), as the reader's:
// 0, or -1 when it holds "?" (the document or the occurrence not found).
int EXPjox4(int readerOrder, char* line);
// The reservation of the lr image: the book's column at 0, the reader's
// at 33 (EXPjoxR3); the date as YY.MM.DD at 66 (a first character from
// 'A' up written '0'), the time as HH:MM:SS at 77 and the comment at 87
// (EXPjoxR4).  0.
int EXPjoxR3(char* line);
int EXPjoxR4(char* line);
// The date loan day + offset as CCYY.MM.DD ("bezterminowo" for an
// open-ended period) into line at column c: the column after it, or -1
// for a day outside the calendar (nothing written).
int DISPjoxZ(char* line, int c, int32_t day, int16_t offset);

}  // namespace loans
