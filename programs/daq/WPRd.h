// The directory-based readers of the import: kind 4, ISO 2709 records,
// binary or as text, and kind 8, MELVAN records.
//
// A kind-4 file holds records of Iso2709Record's layout, one after another,
// possibly broken into lines: line feeds and NUL bytes between the bytes of
// a record are passed over.  A file that holds no byte 30 or 31 anywhere
// writes the field terminator as "#" and the subfield delimiter as "^";
// that is decided once per file (WPRdpoc), so that in a binary file "#" and
// "^" are ordinary characters of a value.
//
// A record is taken by its length (leader 0-4) and checked whole before
// anything of it is laid out: the base address, the directory's entry size
// and terminator, every entry's length and starting position inside the
// data, the field terminator at each field's end and, in a binary file, the
// record terminator 29 as its last byte.  A record that fails is reported
// ("Niepoprawna postać danych" through the import's error reporting) and
// skipped; the next one is found by its length or, when the length itself
// is wrong in a binary file, after the next record terminator.  A record
// longer than 16000 is reported and skipped by its length.  A length of 0
// ends the input of the file with two messages; a record cut off by the end
// of the file is not written.
//
// The laid-out document: the LDR field with its subfields b-e and f-g from
// leader positions 5-8 and 17-18 (blank as "+", "|" as "!"), then per
// directory entry its field at the start of a line: the data before the
// first delimiter into the field's indicator subfield (blanks as ".", two
// blank indicators none, the fill character "|" as "!") or, without one, into its first subfield when the
// field has no subfields in the data (control field: blanks as "#"); then
// one entry per subfield named by a code of the field (any case), its
// value with "|" after the non-filing characters that the indicator table
// gives.  In fields whose name begins with "00", a subfield value keeps
// its blanks as "+".  Bytes are stored as read (no conversion), except the
// edit form's own marks 252 and 253, which become blanks.
//
// A MELVAN file: a header of 64 bytes, then records of a little-endian
// header (a non-zero word, the 32-bit record length at 4, the 16-bit data
// offset at 12 and entry count at 14; zero words between records skipped,
// a word 0xFFFF ends the file), a directory of 6-byte entries (16-bit tag
// number, 2 bytes, 16-bit field length) and the fields' data.  A field
// holds subfields when it is 008 or its first or third byte is "^"; the
// bytes before the first "^" are the indicators.  Values: "@" codes of the
// MELVAN table become Polish letters (in the database's code page) or "~"
// escapes or nothing; accented IBM PC letters become their escapes; after
// a "<" every ">" is followed by "|"; a blank indicator is kept as "."
// (two blank ones are none).  A record whose fields' lengths pass
// its own length is reported and skipped by that length.
#pragma once

#include <cstdint>

// Prepares the reading of one input file (FDwe): the input buffer emptied,
// the spelling of the terminators decided.  0.
int WPRdpoc();
// One record of kind 4 into the edit form: 0 laid out, -1 the end of the
// input, 1 a record skipped (reported).  Other kinds: 0.
int WPRd();
int WPRdI();
int WPRdD();
// The ISO reader's bytes as it sees them (line feeds and NUL bytes passed
// over, "#" and "^" its terminators in a text file): n of them into
// buffer, 0; -1 at the end of the input.
int isczt(uint8_t* buffer, int n);
// n of them as decimal digits (a byte that is no digit counts as 0): the
// value, -1 at the end of the input.
int32_t isczlI(int n);
// Turns a blank into "+" and "|" into "!".
int ZamPlus(int character);
