// The work buffers: the record buffer, the edit buffer of 80-column lines
// with its display codes and carry counts, the current document's number,
// and the document list.
#pragma once

#include <cstdint>

#include "storage/DOKUM.h"

// The edit buffer (820 lines of 80 characters; the first DLBUF bytes used).
extern unsigned char BUFOR[65600];
// Bytes of the edit buffer in use, a whole number of lines.
extern int BUFmy;
// Per line of the edit buffer: characters the reflow carries to the next.
extern unsigned char BUFCNT[820];
// One display code per edit-buffer position (0 database code page, else
// keyboard code page); null when memory was refused.
extern unsigned char* BUFOR3;
// The record buffer: element texts of the current document, stored form.
extern unsigned char* BUFOR1;
// Capacity of the record buffer and of the used part of the edit buffer.
extern int DLBUF;
// Lines of the edit buffer in use: DLBUF / 80.
extern int BUFWY;
// The current document of slot 0.
extern int nrdok;
// The cursor of the edit buffer, a position line*80 + column.
extern int BUFxy;
// Bytes of element texts in the record buffer (after a write: the record).
extern int BUFmy1;
// The last line at which the 20-row document window may start.
extern int MAXpe;
// 1 while the record buffer holds the field store (the field cut or copied
// by the editor's Alt+Y / Alt+G); reading a document into the record buffer
// clears it.
extern int BUF1wsk;
// The 150000-byte scratch area, also the editor's clipboard: the editor
// empties it at each entry; the list reader, the dialogs, the macro writer
// and the preview window overwrite it between edits.
constexpr int32_t kRobSize = 150000;
extern unsigned char rob[kRobSize];

// The document list: LISPOL >= 0 numbers held in LISTA (capacity LIPlis),
// -1 the range LISTAp..LISTAk, -2 the open list file.  LISwsk is set to 1
// whenever the held list changes.
extern int32_t* LISTA;
extern int LIPlis;
extern int LISPOL;
extern int LISTAp;
extern int LISTAk;
extern int LISwsk;

// Allocates the work buffers (options bit 2: also the document list).  0.
int DAJAREA(int options);
// One step of the allocation; step 0: the record buffer (65520 bytes, or
// the second half of the edit buffer, 32760 bytes, when memory is refused),
// DLBUF, BUFWY, MAXpe and the display codes; step 1: the document list
// (64000 numbers, 1000 fewer at each refusal) when withList.  Returns 0.
int DAJAREB(int step, int withList);
// Index of the first occurrence of nrdok in the held list, or -1.
int DAJlis();
// i + 1 while inside the held list, else -1.
int DAJnlis(int i);
// i - 1 while not negative and the list is not a range, else -1.
int DAJplis(int i);
// Appends nrdok to the held list (check: not when held already).  0 or -1
// (not held in memory; full: message 790).
int DOPlis(int check);
// Removes the first occurrence of nrdok from the held list.  0.
int USUlis();

// ---- edit-buffer lines and reflow (the editor's positions first)

// The marked block (both 0: none), the entry under the cursor and the
// current field's entry; kept by the editor.
extern int BUFpzz;
extern int BUFkzz;
extern int BUFiq;
extern int BUFip;

// Entries of the edit form (its count, kept within the table).
int BUFent();
// Last non-blank column of p's line; -1 for a blank line.
int BUFlnb(int p);
// Start, last position, and last position the layout may fill of p's line.
int POCZ(int p);
int KON(int p);
int KON1(int p);
// Copies line `from` over line `to` and blanks line `from` (line starts).
int MOVWSP(int from, int to);
// Deletes p's line; entry positions are left to the caller.
int PULLB(int p);
// Deletes n bytes from the start of p's line (block marks follow).
int PULLBn(int p, int n);
// Inserts a blank line at p's line; -1 (message 565 when full).
int PUSHB(int p);
// PUSHB at the cursor, then the entries from the cursor on move a line.
int DOpus();
// Shifts the rest of p's line right by d columns.
int MOVWP(int p, int d);
// Moves the last n characters of p's line to the start of the next line.
int MOVQN(int p, int n);
// Squeezes the line that starts at p.
int COMPRW(int p);
// Length of the text of edit-form entry i (up to its end mark).
int USTDLQ(int i);
// The field entry, text start and end-mark position of entry i.
int USTADR(int i, int& field, int& start, int& end);
// Non-blank bytes of the text of entry i (0 for a field entry).
int LICQ(int i);
// Writes e's name at the cursor as the name area of entry i.
int DOPnaz(int e, int i);
// A new field / subfield with its name at the cursor, as entry i.
int DOpbuf(int e, int i);
int DOqbuf(int e, int i);
// Deletes the empty field occurrence at entry i; -1 when not empty.
int SKPOLE(int i);
// A copy of the edit form (the used bytes with their display codes, the
// header and entries, the cursor and the block marks), taken before a change that may
// run out of room and put back when it does, so that a refused change
// leaves nothing behind.
struct EditState {
  unsigned char text[sizeof BUFOR];
  unsigned char codes[sizeof BUFOR];
  ElementEntry entries[kDocEntryRoom];
  DocumentHeader header;
  int used, cursor, blockStart, blockEnd;
};
// Takes the copy of the edit form, and puts it back.
void BUFsave(EditState& s);
void BUFload(const EditState& s);

// Re-wraps the paragraph from the cursor's line on; -1 when out of room.
int REBUF();
int LICPRZP(int p);
int LICPRZW(int p, int carry);
