// ISO 2709 input in the editor: Ctrl+F9 (CzytISO) appends the next record
// of an exchange file to the document being edited, Shift+F9 (ISOczytN)
// sets the file, coding, records per file and error reporting.
//
// A record (leader of 24 characters, directory of entries of 3 + digit 20
// + digit 21 characters, field terminator 30, subfield delimiter 31,
// record terminator) is laid into the edit form behind the elements there
// already: per element an entry {element, position}, a name area of 0xFC
// bytes as wide as DLNstr gives, and for a subfield its text ended by 0xFD.
// The directory gives only the tags; the fields are read in directory order
// up to their terminators.  Each value is converted from the coding of the
// file (WskKod3) by the conversion the exchange program's import uses
// (kodwar::read, exchange/KODWAR.h), so that a text is stored one way
// whichever program read it: ANSEL read as MARC-8, a character with its
// marks in one form, "~" as "~~", a byte the coding does not read as "~N"
// and the byte, a control character as a blank, said (IsoSter).
//
// A record is taken whole or not at all: a leader that names no record
// (length 0, a base address below 25 or past the record's
// end) or a record that would outgrow the edit form (20000 entries, the
// edit buffer) leaves the edit form as it was.
#pragma once

#include <cstdint>

// Where field LDR lives in the structure (USTLDR): its element, -1 when
// the structure has none or it has none of the subfields a to m; the
// elements of its subfields a to m, -1 each when absent.
extern int LDRnropP;
extern int LDRnropQ[13];

// Hooks of the editor (see document/MODBUF.h) and of the database opening.
// CzytISO: 0 after a record was loaded, or when none was but the edited
// document holds text (the edit goes on); -1 ends an edit of an empty
// document.
int CzytISO();
int ISOczytN();
int USTLDR();

// The bytes of the record read last, from byte `from` of the file, that
// its coding does not read (each stored as "~N" and the byte: message 1481)
// its control characters (each stored as a blank: 1486) and the bytes of
// its indicators that no indicator can be (each stored as a blank, as
// every reader stores an indicator, retrieval/WEWY2.h WPRwsk: 1510), said with
// the bytes, in the session log and, unless the errors are not shown
// (WskBlaI), on the screen.
void IsoSter(int64_t from);

// Opens the file ISOnaz and reads one record into the edit form: 0 loaded,
// -1 not loaded (no file name, cannot open, end of file), -2 the record
// could not be read (its message shown, the file forgotten).
int IsoDAQwpz();

// Results of IsoWPRd.
constexpr int kIsoRead = 0;       // the record is in the edit form
constexpr int kIsoEnd = -1;       // no record: the input ended first
constexpr int kIsoBadForm = -2;   // the leader names no record
constexpr int kIsoNoRoom = -3;    // the record does not fit the edit form
// Reads one record from size bytes (the exchange file from the offset
// ISOlic) into the edit form; *used receives the bytes taken.  A record
// whose leader's length (up to 99999) ends at its terminator is read
// whole: every byte is its data, and a value's LF, CR, Ctrl+Z or tab (a
// leader's control byte too) is a control character, stored as a blank and
// said (IsoSter).  Otherwise the record is taken as broken into lines: a
// Ctrl+Z ends the input, CR and LF are passed over; a tab and a 0xFF are
// the record's bytes as in a counted record.  With any result but kIsoRead the
// edit form is as it was before.  Reports unknown tags and subfield codes
// itself (unless WskBlaI); the caller reports the result.
int IsoWPRd(const uint8_t* data, int32_t size, int32_t* used);
