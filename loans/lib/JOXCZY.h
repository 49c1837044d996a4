// Reading and showing a panel's document: by its number, by a typed
// identifier, again after a change; the loan-display field test; the
// identifier prompt of the dialogs; and the move of a document's loans to
// its new identifier when the list entry names an element holding the
// older one.
#pragma once

#include <cstdint>

namespace loans {

// Reads and shows the focused panel's document nrdok[EKRllpp]: items adds
// the reader's loan pseudo-fields, notices shows the reader's notices.
// 0, -1 not read.
int CZYTdok(int items, int notices);
// Finds and shows the document of the identifier typed into text (length
// characters); message 1 reports an unknown identifier.  0, -1.
int CZYTide(const char* text, int length, int message);
// Whether entry `entry` of the document of database `database` read into
// the record buffer (OPIdokD) is shown in loan views: 0 shown, 1 skipped.
// Shown are the subfields with the loans display flag 8.  A field entry
// is skipped, puts itself into *field and resets *column (the caller's
// column count).  Inside a book's field of copy identifiers they are shown
// only for the copy whose identifier codes to copy (the 32-byte key of a
// loan, where the loans view names a copy by its item); copy null shows
// them for every copy.
int CZYskr(int database, int entry, int* field, int* column, const uint8_t* copy);
// Asks one identifier (side 1 a copy, 0 a reader) under a title; the
// answer (at most 32 characters and a NUL) goes to answer.  Its length, 0
// cancelled, 72 taken from the index browser.
int DajIdt(int side, const char* title, char* answer);
// Shows panel `panel`'s document again (the readers panel read again).
int DISPllpp(int panel);

// Moves the loans of the document just read (focused panel) from its old
// identifier to the current one: 0.
int CZYTdokZ();
// For one pair of old (coded) and new identifier: loans then
// reservations.  0.
int CZYTdokZ1(const uint8_t* oldKey, const uint8_t* newId);
// One kind (0 loans, 1 reservations): the number of entries moved.
int CZYTdokZ2(int reservation, const uint8_t* oldKey, const uint8_t* newId);

}  // namespace loans
