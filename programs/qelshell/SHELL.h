// The functions of the cataloguing program that the maintenance programs
// working on a catalogue and its authority databases (TEVA, KALO, FEQ)
// link as they are.  They call only the core library, so that each
// program links them without the cataloguing program's own modules.
//
//   WYKON2.cpp    WYKON2d, WYKON2m, USTsynT, USTautT (opening)
//   USTinwi.cpp   USTinwi (the offered indexes)
//   LISgru.cpp    LISgru (a range as the list)
//   SZnA.cpp      SZnA (the last existing document)
//   SZnwalk.cpp   SZnwalk (the walk from a number)
//   WYKON1z.cpp   WYKON1z (the settings a database cycle starts from)
//   DOKent.cpp    takeEntries, entriesFit, putEntries (the record buffer as entries)
//   REFS.cpp      OPRBsynX2, OPRBsynT: the hooks of the authority look-ups
//                 (one archive member, so both come together; a program
//                 that wants other bodies defines both itself, and the
//                 member is then never linked)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether two slots hold files of one database (one handle per file name).
bool sameDatabase(int a, int b);

// Refuses auxiliary slot n when it is the database of slot 0 or of slots 2
// to n - 1: message 0090 and -1; else 0.
int WYKON2d(int slot);
// Reads mask 0 of the slot and resolves the option element names
// registered for that slot (an unknown one shown with message 1285 and
// taken as -1); -1 only when mask 0 cannot be read.
int WYKON2m(int slot);
// The synonym table and the preview table of the list options checked
// against the opened databases; USTautT: 0, or -1 when unusable.
int USTsynT();
int USTautT();

// flag 0: the number among the offered indexes of list position n, -1 when
// it is not offered; flag 1: the list position of offered number n, -1
// when there is none.
int USTinwi(int flag, int n);

// Marks a range asked on rows 18 and 19.  0.
int LISgru();

// The last readable document from nrdok upwards into nrdok.  0.
int SZnA();

// The walk through the documents from nrdok, one browse screen each, back
// from the end; ends when a screen is left with F9 or F10 or the menu
// asks, or when there is nothing (message 0260).
void SZnwalk();

// The settings every database cycle starts from: the list, the option
// tables, the barred masks, the print and menu defaults.
void WYKON1z();

// The list position, plus 1, from which the last authority look-up
// started (the position mask of the authority-relation rows tests it).
extern int vvv1;

// One document as entries: element and text (without the end byte 0xFD;
// a field's entry has none).
struct DocEntry {
  int32_t element;
  std::string text;
};

// The record buffer's entries, texts taken where sub says the element is a
// subfield; disorder (when given) tells whether the texts stand out of
// order in the buffer.
std::vector<DocEntry> takeEntries(bool (*sub)(int32_t), bool* disorder);
// Whether the entries fit a stored document of the catalogue.
bool entriesFit(const std::vector<DocEntry>& d);
// The entries into the record buffer (texts of the catalogue's subfields).
void putEntries(const std::vector<DocEntry>& d);
