// The directory-based readers of the import: kind 4, ISO 2709 records,
// binary or as text, and kind 8, MELVAN records.
//
// A kind-4 file holds records of Iso2709Record's layout, one after another,
// possibly broken into lines: line feeds and NUL bytes between records, and
// between the bytes of a record whose length does not count them, are
// passed over.  A record whose length counts them (its bytes as they lie
// end with the record terminator where its length says) holds them as its
// data: in a value each is a control character as any other, stored as a
// blank and said with the record (1486), as every reader takes them.  A file that holds no byte 30 or 31 anywhere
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
// may be as long as its five digits say (99,999 bytes); one that does not
// fit the edit form is reported and skipped.  A length of 0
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
// edit form's own marks 252, 253 and 255, which cannot stand as
// themselves: each is stored as a byte not read, "~N?", and said with the
// record (1481), as every reader stores it; and a control character, a
// blank said (1486).
// The indicators' bytes are stored as every reader stores them
// (retrieval/WEWY2.h, WPRwsk).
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

#include <cstddef>
#include <cstdint>
#include <vector>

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
// value, -1 at the end of the input or for a value past what a number
// holds.
int32_t isczlI(int n);
// The next byte of one kind's input: ISO (kind 4, isczI: line feeds and
// NUL bytes passed over, "#" and "^" the terminators of a text file) or
// MELVAN (kind 8, isczD: as it is); count gets 1.  -1 at the end.  The
// MELVAN codes are replaced in the values (isczD1), so flag is not used.
int iscz(int flag, int* count);
// The next raw byte of the ISO input, refilling the buffer through
// WEczytR; -1 at the end of the input (kept once met).
int WEczytR1();
// The indicators of the ISO field being laid out as numbers 1-9 (-1 none):
// what the non-filing counts of its subfields are taken from.
extern int ISOwsk1;
extern int ISOwsk2;
// The steps of an ISO record held in r (checked whole first).  WPRdI0: the
// leader's positions 5-8 and 17-18 into the LDR subfields b-g (as ZamPlus
// gives them), when the structure has LDR.
void WPRdI0(const std::vector<uint8_t>& r);
// WPRdI1: the field of a directory entry's tag, or -1 after WPRdI2a
// reported it ("W danych występuje niedozwolone pole:  " and the tag);
// an unknown field's data is not laid out.
int WPRdI1(const char* tag);
int WPRdI2a(const char* tag);
// WPRdI3: the data [p, first) before field e's first delimiter (its data
// ends at to): the indicator subfield (blanks ".", two blanks none, "|"
// "!", digits 1-9 into ISOwsk1/ISOwsk2) or, with no delimiter in the
// field, its first subfield (a control field's blanks "#"); indicators
// without a place reported unless blank.  1 when something was laid out.
int WPRdI3(const std::vector<uint8_t>& r, int e, int32_t p, int32_t first, int32_t to, bool control);
// WPRdI4: the subfields of field e from the delimiter at p to to: 1 when
// one was laid out.  WPRdI4a reports an unknown code; WPRdI4b lays a known
// one out (its value with "|" after the non-filing count of WPRgDa, blanks
// of a 00x field as "+").
int WPRdI4(const std::vector<uint8_t>& r, int e, int32_t p, int32_t to, bool control);
void WPRdI4a(int e, int code);
void WPRdI4b(const std::vector<uint8_t>& r, int q, const char* tag, int code, int32_t p, int32_t end, bool control);
// The steps of a MELVAN record.  WPRdD0: the header (zero words before it
// passed over): the remaining length, the data offset and the number of
// directory entries; 0, or -1 at the end of the input (a word 0xFFFF, a
// short read or no remaining length).
int WPRdD0(int64_t& rest, int64_t& offset, int64_t& lpoz);
// WPRdD1: one directory entry: the tag number modulo 1000 and the field
// length; 6 taken off rest.  0, -1 at the end of the input.
int WPRdD1(int& tag, int64_t& length, int64_t& rest);
// WPRdD2: one field's data of its length (taken off rest), laid out when
// the structure knows the tag, else reported (WPRdD3).  0, -1 at the end of
// the input.
int WPRdD2(int tag, int64_t length, int64_t& rest);
int WPRdD3(const char* name);
// WPRdD6: field e with subfields: its indicators up to the first "^" into
// the indicator subfield ("." for a blank, two blanks none) or reported
// (WPRdD8), then each "^" code: a known subfield by WPRdD9, an unknown
// code reported (WPRdD8) and its value passed over.
void WPRdD6(int e, const std::vector<uint8_t>& d);
// WPRdD8: a part of field e the structure has no place for, reported
// ("W danych występuje niedozwolone podpole:  ", the field, " / ", part).
void WPRdD8(int e, const char* part);
// WPRdD9: an entry of subfield q and its value d[p, end): "@" codes
// replaced (isczD1), bytes of the IBM PC letters as escapes (isczD2), "|"
// after each ">" once a "<" was seen; 253 ends it.
void WPRdD9(int q, const std::vector<uint8_t>& d, size_t p, size_t end);
// isczD1: the MELVAN code at [p, end) (what follows an "@"), the first of
// the code table that matches: its replacement stored (Polish letters in
// the database's code page); the bytes of the code, 0 when none matches.
size_t isczD1(const uint8_t* p, const uint8_t* end);
// isczD2: one value byte stored: an accented IBM PC letter as its escape,
// the edit form's own marks as blanks, any other byte as it is.
void isczD2(int c);
// Turns a blank into "+" and "|" into "!"; a control byte is a blank
// ("+") too, noted for the record's report (WPRzn).
int ZamPlus(int character);
