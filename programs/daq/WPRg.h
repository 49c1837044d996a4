// The USMARC readers of the import: kind 6 (USMARC, bytes taken as they
// are), kind 10 (USMARC in a coding: ISO 6937, ANSEL, UTF-8 or Windows
// 1250) and kind 9 when its input is USMARC records; and the edit-form
// helpers that they share with the CD ROM text reader (WPRf.h).
//
// A file holds ISO 2709 records (Iso2709Record) with the bytes 30, 31 and
// 29 as field terminator, subfield delimiter and record terminator.  Line
// feeds, carriage returns, blanks and NUL bytes between records are passed
// over.  A record runs to its first byte 29; its length (leader 0-4) must
// be that many bytes: line breaks inside a record whose length counts them
// are its data (in a value each is a control character: stored as a blank
// and said with the record, 1486), else they are taken out.  The
// whole record is then checked against its leader and directory
// (ISOramka): a record that fails is reported ("Niepoprawna postać
// danych") and skipped, and the next one read.  A record cut off by the end
// of the file is reported on the screen and not written.
//
// The laid-out document: the leader into the LDR field (by RDwe4 and RDwe3:
// cut into its subfields a-m by the leader widths, whole into its first
// subfield, or b-e, f-g and h), then per directory entry its field at the
// start of a line: the indicators into the indicator subfield (a blank as
// ".", two blanks none, a digit 1-9 the non-filing count of the indicator
// table), a control field whole into its first subfield, each subfield
// named by its code.  008 may be cut into consecutive subfields (RDwe4 1)
// or by the document type (RDwe4 2, with 007 cut by its category).  In
// 00x fields a blank becomes "+" and "|" "!".
//
// The values are converted by exchange/KODWAR (kodwar::read, the coding
// passed; the cataloguing program's ISO reader stores through it too):
// ANSEL is read as MARC-8 (exchange/MARC8.h): by its designations, every
// character of every set as the LC code tables give it, the combining
// marks after their character (Unicode's order).  UTF-8 and MARC-8 are
// stored one way (kodwar's Reader::storeCharacter): a letter of ASCII with one mark
// as the table's composed letter or the mark's escape before the letter
// ("~8v"), anything else composed as far as Unicode composes it, as the
// table's form or "~{n}" with its fallback letter.  A mark that ends the
// value standing on no character (in UTF-8: on a no-break space) is stored
// as its bare escape ("~'") at the value's end (read from MARC-8, a mark
// of ANSEL without one as its byte, kept as it came).  The marks of a character
// go in Unicode's canonical order first, so that one text has one stored
// form whatever order its marks came in.  A byte that no set in force
// reads is stored as "~N" and the byte (in MARC-8, where a set other than
// the value's first did not read it or the byte is one the form cannot
// hold, as bytes kept as they came with that set's designation: KeptBytes,
// exchange/MARC8.h, which ANSEL writes back), and the record is reported
// (1481, naming its number in the input and the bytes, as every reader
// says them through the import, retrieval/WEWY2.h; 1482 counts such
// records at the input's end, also in the session log).  The fill
// character "|" as an indicator is stored as "!", as in 00x fields
// (packing would drop a "|"); a "." or "!", or a byte beyond ASCII, which
// no indicator can be, as a blank, said with the record (WPRwsk, 1510).
//
// Kind 10 converts ISO 6937 and Windows 1250 byte by byte by the coding's
// table (exchange/KODISO.h; Polish letters in the database's code page; a
// diacritic with the letter it marks), a byte no row reads as "~N" and the
// byte; UTF-8 and ANSEL are read as characters (above); a "~" is stored as
// "~~".  Everything written goes through one bounded writer: a record that
// does not fit the edit form is reported and skipped.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/KODWAR.h"

// The switches of an import (set by the preparations).
// RDwe1: kind 9 reads USMARC records (1) or text (0).
extern int RDwe1;
// RDwe4: 0 the leader and 008 as they come, 1 008 cut into its
// consecutive subfields, 2 the leader, 008 and 007 cut by layout tables.
extern int RDwe4;
// WskKod1: the coding of kind 10: 1 ISO 6937, 2 ANSEL (variant WskKod1a),
// 3 UTF-8, 4 Windows 1250.
extern int WskKod1;
// The coding question was not asked (a key script, the night form): each
// record's coding is taken from its leader's position 9, "a" UTF-8, any
// other MARC-8, and named in the session log (WPRfpoc sets it).
extern bool WskKod1lid;
// The field that starts a new document in CD ROM text input.
extern int NRsep;

// The preparation of kind 10: the coding and the handling of 008.  0, or
// -1 when cancelled or when 008 cannot be cut by type.
int WPRfpoc();
// Prepares the reading of one input file of kinds 6, 9 and 10.  0.
int WPRgpoc();
// One USMARC record into the edit form: 0 laid out, -1 the end of the
// input, 1 a record skipped (reported).
int WPRg();
// The steps of a record.  WPRg1: passes over the fill between records
// (NUL, blank, CR, LF, Ctrl+Z): 0 at a record's first byte, -1 at the end
// of the input.
int WPRg1();
// WPRgA: the record held from rob1 over m bytes up to its terminator: its
// length from the leader, its bytes by RDFDwe1, checked (a wrong length, a
// bad leader or directory reported and the record skipped, 1), laid out
// and ended (WPRgend).
int WPRgA(int32_t m);
// WPRgB: a record longer than the input buffer (longer than any length a
// leader gives): passed over up to its terminator and reported, 1.
int WPRgB();
// WPRgC: a record cut off by the end of the file, said on the screen
// ("Ostatni dokument w danych ucięty, w bazie pominięty").  -1.
int WPRgC();
// Takes size bytes of the held input (rob from rob1, no refill) into
// buffer.  With flag set and the last of them the record terminator 29,
// every CR and LF among them stays (the record's length counts them) and
// replaced is set when there is one; otherwise
// each CR and LF is dropped and one more byte taken in its place (fewer at
// the end of what is held).  The bytes put in buffer.
int32_t RDFDwe1(uint8_t* buffer, int32_t size, int flag, bool& replaced);
// The leader into the LDR field: WPRg2c cut into its subfields a-m by the
// leader widths (the lengths as "#"; RDwe4 2), WPRg2a whole into its first
// subfield (RDwe3), WPRg2b positions 5-8, 17-18 into b-g and 19-23 into h.
void WPRg2a(const uint8_t* leader);
void WPRg2b(const uint8_t* leader);
void WPRg2c(const uint8_t* leader);
// The data before a field's first delimiter [p, first): its indicators
// into the indicator subfield (blank ".", two blanks none, "|" "!", a
// digit 1-9 as wsk1/wsk2), or, for a field without delimiters, the whole
// into its first subfield; indicators with no place reported unless
// blank.  1 laid out, 0 nothing, -1 the form full.
int WPRg4(int e, const uint8_t* p, const uint8_t* first, const uint8_t* end, bool control, int& wsk1, int& wsk2);
// Copies one value [p, end) into the edit form through WPRg6 (the "|"
// after the count-th character, 253 at its end).
void WPRg5(const uint8_t* p, const uint8_t* end, bool control, int count);
// Converts the bytes [p, end) of the import's coding (kind 10: WskKod1;
// other kinds as they are) into out by exchange/KODWAR (kodwar::read;
// blank and "|" of 00x fields as "+" and "!").
void WPRg6(const uint8_t* p, const uint8_t* end, bool control, kodwar::ReadHooks* hooks, std::string& out);
// The non-filing count of subfield code of field tag by the indicator
// table: wsk1 when its row for the first indicator names the code, else
// wsk2 when that for the second does; -1 none.
int WPRgDa(const char* tag, int code, int wsk1, int wsk2);
// Cuts field e (tag) when 008 or 007 is to be cut (RDwe4): 008 into its
// consecutive subfields (WPRgDb1) or by type (WPRgDb2), 007 by category
// (WPRgDb7); true when it was.
bool WPRgDb(int e, const char* tag, const uint8_t* p, const uint8_t* end);
// n decimal digits at p: their value, -1 when one is no digit.
int WPRgL(const uint8_t* p, int n);
// The widths of 008's consecutive subfields (RDwe4 1).
extern const int TAB008[19];

// The import's reports of these readers (through BlaWej).  -1.
int blawej5(const char* text);
// The report of the old USMARC reading that put "*" for a line break inside
// a record; the reader now keeps such a break as data and says it with
// 1486, so only the report's own table calls it.
int blawej11();

// ---- the edit form, shared with the CD ROM text reader

// Clears the edit form and the work positions for a new record: the whole
// edit buffer at the first record of a file (after WPRgnew, which also
// forgets the fields looked up by tag), else what the records before
// wrote.
void WPRgclr();
void WPRgnew();
// A new entry of element e at yyy, its label left blank (yyy passes over
// it): 0, or -1 when the descriptor is full (the record is then dropped).
int WPRf2(int e);
// One byte into the edit buffer at yyy (nothing once the buffer is full).
void WPRgput(int c);
// n bytes into the edit buffer at yyy, as WPRgput puts each.
void WPRgputN(const char* p, int32_t n);
// One byte of a value read as it is into the edit buffer: a control
// character a blank (WPRzn, said), the edit form's own marks (252, 253,
// 255) each a byte not read, "~N?", said (WPRbzn), as every reader stores
// them; any other byte itself.
void WPRgputByte(int c);
// Makes at least n unread bytes of the input file available in rob from
// rob1 (fewer at its end): the unread rest moves to the front and the
// buffer is filled.  The bytes available.
int32_t WPRghave(int32_t n);
// Ends a record laid out: a form that ran out of room is reported, cleared
// and 1 returned; else the entry count and the used length (whole lines)
// are set, 0.
int WPRgend();
// The end of a record laid out in any form (this reader's, the CD ROM
// text reader's): a form that ran out of room (full; entries: of its
// entries, else of the edit buffer) is reported and 1 returned, the caller
// clearing its form; else the entry count and the used length (whole lines
// of 80) go to the document buffer, 0.
int WPRgfinish(bool full, bool entries);
