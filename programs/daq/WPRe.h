// The dBASE reader of the import: kind 5, the records of a dBASE table with
// the texts of its memo columns from the table's memo file.
//
// The table: first byte 2, dBASE II (record count at 1-2, 0 meaning 32767,
// record length at 6-7, 16-byte column descriptors from byte 8 ended by a
// descriptor beginning with CR, data from byte 521); any other first byte,
// dBASE III and later (the 32-bit record count at 4-7, the header length at
// 8-9, the record length at 10-11, 32-byte descriptors from byte 32 ended
// by the byte 0x0D, data from the header length).  A descriptor gives the
// column's name (up to the first NUL, at most 10 characters), type and
// length (above 255 for a type other than N through the next byte).
//
// Each column is matched once per table to the first subfield of that name
// among the fields in structure order; consecutive columns of one field
// make one field occurrence.  A column that matches nothing is shown and
// the user decides whether to import the rest; a table that matches
// nothing, or whose columns with their names (and 1025 cells for a memo)
// would not fit the edit form, is refused before its first row.
//
// Memo columns hold a block number of the memo file (512-byte blocks): a
// block beginning with 255 has an 8-byte head (the text's offset at 2-3
// and the length with the head at 4-5), any other holds text up to a
// Ctrl+Z.  At most 1024 bytes of a memo are taken; a longer one is cut and
// reported.  Without the memo file the block number is the value.  Deleted
// records ("*" first) are passed over; NUL bytes of a value, CR and LF of
// a memo are blanks.
#pragma once

#include <cstdint>

// Reads the table's header at the start of an input file and maps its
// columns, with the memo question: 0 to import the file, -1 to skip it.
int WPRepoc();
// The header and the column map alone, without any question (unmatched
// columns shown when show is set; a refused table shows its message):
// the number of unmatched columns, or -1 when the file is refused.
// WPRepoc is this with its questions; the memo file is FDmem as set.
int WPRepoc0(bool show);
// The rest of the header after its first byte and the column map, in the
// dBASE II form (WPRepoc2: a record count of 0 read as 32767) and in the
// later form (WPRepoc3): the number of unmatched columns, -1 when the
// header or a descriptor could not be read.
int WPRepoc2();
int WPRepoc3();
// One record: 0 laid out, -1 when no record remains.
int WPRe();
// Closes the memo file if one is open.  0.
int WPRekon();

// The memo file, or -1.
extern int FDmem;
