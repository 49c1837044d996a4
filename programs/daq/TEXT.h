// The text writer of the export kind 11: one line per document holding the
// values of the fields and subfields the export mask shows, separated by
// blanks, with the coding and the value conversion of the ISO writer
// (WYP4val; in UTF-8 the line is always valid UTF-8).
//
// TextLine (text: the "\n" lands as CR LF):
//   fields       in the column order of WYPtxt.h (hidden fields left out),
//                each field's occurrences in document order
//   occurrence   without ordering one pass over its subfield occurrences;
//                with ordering (display bit 0x4000) one pass per order
//                number from the smallest to the largest among them, each
//                pass writing the visible ones of its number; in every pass
//                a blank follows each subfield occurrence examined, written
//                or not (so a hidden subfield still gets its blank)
//   subfield     its mask name and a blank (when asked), then the value; a
//                field whose mask name begins "00" is a control field:
//                "+" and "!" become a blank and "|" first (when asked) and
//                its "|" are kept
//   "\n"
// A line that would not fit the edit buffer (DLBUF) is not written: the
// driver reports it and counts the document as not written.
#pragma once

#include <cstdint>
#include <string>

// The dialog: 00x replacements, coding, "|" removal (Enter at these
// abandons), names before values.  0, or -1 abandoned.
int TEXTpre();
// One field occurrence (entry f): one pass, or with ordering one per order number.
void TEXTwyp1(int f, std::string& out);
// One pass over the subfields of entry f up to entry end, a blank after each examined.
void TEXTwyp1a(int f, int end, int pass, bool control, std::string& out);
// One subfield occurrence (entry i): its mask name and a blank when asked, its value.
void TEXTwyp2(int i, bool control, std::string& out);
// One value in the line's coding as the ISO writer converts it, a line break a blank.
void TEXTwyp3(const uint8_t* t, int n, bool control, std::string& out);
// The current document's line into out: 0, or kWyTooLong.
int TEXTtxt(std::string& out);
// Writes the current document: 0, kWyTooLong or kWyWriteFailed.
int TEXTwyp();
