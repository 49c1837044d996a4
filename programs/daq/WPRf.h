// The CD ROM reader of the import (kind 9): USMARC records (WPRg.h) or
// text lines of the form
//   NAME: value; value; ...
// where NAME (at most 11 characters before the colon) is a field of the
// import's mask and each value becomes one occurrence of the field's first
// subfield.  A line that starts with a blank continues the line before it
// (the line break becomes a blank); carriage returns and form feeds are
// passed over; empty lines are skipped.  A record runs from one field line
// up to the next line of the field chosen as the start of a document
// (NRsep); the end of the input ends the last record.
//
// Reports: a line without a colon within its first 12 characters ("Brak
// nazwy pola:  " and those characters) and a name the mask does not know
// are reported and the line skipped; a record that does not fit the edit
// form is reported and skipped whole, and the next record read.
#pragma once

#include <cstdint>

// The CD ROM preparation: text (T) with the field that starts a document,
// or USMARC (Z, S).  0, or -1 when cancelled.
int WPR9pre();
// Prepares the reading of one input file of kind 9.  0.
int WPRfpocz();
// One CD ROM record into the edit form: 0 laid out, -1 the end of the
// input, 1 a record skipped (reported).
int WPRf();
// The CD ROM text reader's buffer: WPRf4b refills it (the core's WEczytR:
// the unread rest to the front, carriage returns become line feeds, tabs
// blanks) when fewer than n bytes are unread and the file has more, and
// gives the bytes unread; WPRf4a gives the unread byte at off (0 the next),
// refilling as needed, -1 past the end of the input.
int32_t WPRf4b(int32_t n);
int WPRf4a(int32_t off);
