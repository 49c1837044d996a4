// The relational (delimited-text) writer of the export kind 8: one line
// per document, one column per visible subfield of the export mask (in the
// column order of WYPtxt.h), whether the document has it or not.
//
// DelimitedLine (text: the "\n" lands as CR LF):
//   per column   the cell, then the column separator text (up to 8
//                characters, " * " by default)
//   cell         the subfield's occurrences in document order: before the
//                first its mask name and a blank (when asked), before
//                every further one the occurrence separator character;
//                with "first occurrence only" just the first
//   "\n"
// A cell holding the separator text, a double quote, CR or LF is written
// in double quotes with each double quote doubled, so that a table reader
// finds one row per document and the cell's text whole.
//
// A control field's value (a field named "00...") has its "+" and "!" as
// the blank and "|" they stand for, as every exchange writer writes it.
// A value byte by byte: a Polish letter as a plain Latin letter when the
// plain-Latin display is on (KODnala); with the mask's display bit 0x800
// "|" and 0xBA dropped; with bit 0x1000 a "~{n}" escape dropped up to its
// "}" (its fallback letter stays) and any other escape replaced by its
// display character (KODbn).
#pragma once

#include <string>

// The column separator text, "first occurrence only", the occurrence
// separator character (set by WYP8pre).
extern std::string WYP8sep;
extern int WYP8jed;
extern char WYP8occ;

// The dialog: the separators, the occurrences, the names.  0.
int WYP8pre();
// The column of subfield s appended to out: its cell (WYP8wpr2, in
// quotes when it must be) and the column separator text.  The current
// document's occurrences are those gathered by wyp::occurrences().
void WYP8wpr1(int s, std::string& out);
// The cell of subfield s: its occurrences in document order (the name
// before the first when CzyNazIm, the occurrence separator before every
// further one, only the first when WYP8jed), each by WYP8wpr3.
void WYP8wpr2(int s, std::string& out);
// The value of entry i converted for the line (exchange/KODWAR.h: the
// database's code page as the screen shows it, plain Latin letters under
// pollit, bars and escapes by the mask's display bits), appended to out;
// its substitutes counted in Lzast.
void WYP8wpr3(int i, std::string& out);
// The current document's line into out: 0, or kWyTooLong when it would
// not fit the edit buffer.
int WYP8txt(std::string& out);
// Writes the current document: 0, kWyTooLong or kWyWriteFailed.
int WYP8wpr();
