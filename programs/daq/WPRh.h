// The GORVEX reader of the import: kind 11, binary records of 16-byte
// units.
//
// A record (16-bit numbers little-endian): byte 1 the fall-back size in
// units less one, 5-6 the length, 7-8 the number of fields, from 11 the
// field list (per field the tag number and the count of its subfields, per
// subfield its code and the length of its value), then the values in list
// order, filler to the record's size: the smallest multiple of 16 above
// length + 7 (below 20: reported, and the fall-back size taken; above 4000
// the input ends).  A field is named by its tag number in three digits.
// The list and the values must lie inside the record: a record whose list
// or values pass its size is reported and skipped.  The bytes 0x90-0x98
// are the small Polish letters and 0x80-0x88 the capitals, in the order
// ą ć ę ł ń ó ś ź ż (stored in the database's code page); every other byte
// is stored as it is (the edit form's marks as blanks).
#pragma once

#include <cstdint>
#include <vector>

// The form's letter coding as Mazovia bytes: the letters of the bytes
// 0x90-0x98 (ą ć ę ł ń ó ś ź ż), then those of 0x80-0x88 (the capitals).
extern const char* const TABkodU;

// The start of an input file.  0.
int WPRhpoc();
// One record: 0 laid out, -1 the end of the input, 1 skipped (reported).
int WPRh();
// Reads the next record into record: its 10-byte head, then the rest of
// its size ((length at 5-6 + 7) / 16 * 16 + 16; below 20 it is reported
// and (byte 1 + 1) * 16 taken).  0, or -1 at the end of the input (a head
// or a rest cut short, or a size above 4000).
int WPRh1(std::vector<uint8_t>& record);
