// Statistics classifiers ("algorytmy"): each row of the statistics
// description (JOXLAX.h) turns its subfield's text into a class under one
// of twelve classifiers and a parameter, and labels every class for the
// results file.  Shared unchanged by the loans desk and the statistics
// program.
//
// A class runs from 0 to the row's class count - 1; class 0 is always "not
// classified" and is labelled "?".  Texts are subfield texts in the open
// database's code page, ended by 0xFD (a NUL ends them as well); letters
// are compared upper-cased in that code page (TOUP).  Labels are Mazovia,
// at most 14 bytes, copied into a result line without a terminator.
//
//   no  reads                       parameter  classes
//    1  first letter / leading no.  0-9        n = 0: 16, else 27
//    2  sex                         0-2        3
//    3  age from a birth year       0-5        5 11 5 7 3 9
//    4  occupation letter           0-11       n <= 9: 14, else 5
//    5  village or town letter      0-9        3
//    6  classification symbol       0-19       by parameter
//    7  language code               none       43
//    8  distinct texts              0-12       501
//    9  date in a period            0-9        2
//   10  number in ranges            0-7        23
//   11  two marks at the end        none       18
//   12  co-occurring texts          none       101 (first row only)
//
// Text table: classifiers 8 and 12 share one table of up to 500 texts of up
// to 12 bytes (classifier 12 uses the first 100).  It lives for the whole
// run of the program; the parameter query (-2) of classifier 8 empties it,
// that of classifier 12 sets it to the one entry "?".
#pragma once

#include <cstdint>

namespace loans {

constexpr int kAlgMax = 12;
constexpr int kTabTekMax = 500;
constexpr int kTab12Max = 100;
constexpr int kLabelMax = 14;

// The text table: entries of up to 12 bytes and a NUL, and their count.
extern char ALGtab[kTabTekMax][13];
extern int ALGtabN;

// The record buffer that ALGOR's positions count from; set by the walk
// that reads the document.
extern const uint8_t* ALGbuf;

// position >= 0: the class of the text at ALGbuf + position under the row's
// classifier and parameter (classifier 12: every occurrence of the row's
// subfield in the current document, OPIdok1, is counted).  -1: the row's class count, or -1 after
// "Niepoprawny parametr dla algorytmu" and the number.  -2: 0 when the
// classifier takes no parameter, 1 when one is asked (8 and 12 reset the
// text table).  A number without a classifier: "Brak algorytmu" and -1;
// classifier 12 outside the first row: -1 for -1 and -2 with its message.
int ALGOR(int row, int32_t position);
// The class of a text under the row's classifier (position >= 0 of ALGOR).
// Classifier 12 counts the text as the only occurrence (ALG12 counts a
// document's occurrences) and gives class 1.
int ALGORt(int row, const uint8_t* text);
// Writes the label of the row's current class into line (at most 14 bytes,
// no terminator); class 0 writes "?", classifier 12 nothing.  The number of
// bytes written.
int ROGAL(int row, char* line);

// Classifier 12 on one document: the texts of every occurrence of the
// subfield.  Enters them in the text table (the first 100 occurrences are
// counted; a full table gives index 0), then adds 1 to the counter of each
// distinct single index a, each pair a < b (100 + 100a + b) and each triple
// a < b < c (10100 + 10000a + 100b + c) in LAXlicz.  1 (the class).
int ALG12(const uint8_t* const* texts, int count);
// The co-occurrence listing of classifier 12 into the results file: the
// singles, an empty line, the pairs, an empty line, the triples, in the
// order of the index-key codes of the texts' first five bytes (ties by
// index).  0, or -1 when a write failed.
int Rogal12();

// Today as the classifiers see it (CCYYMMDD); the core's date.
void ALGdzis(char ccyymmdd[8]);

}  // namespace loans
