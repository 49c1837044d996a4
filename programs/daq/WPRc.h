// The text readers of the import: kind 3, TUVO, and kind 7, TRESVIN; and
// the laying out of a record in the edit form shared by the readers of
// kinds 3, 5, 7, 11 and 12.
//
// TUVO: a stream of items, each ended by "*"; an item names a field by its
// first two characters (then an optional ":" and one blank) and carries the
// value of the field's first subfield.  A line break is a blank, runs of
// blanks are one and the blanks after "*" are dropped.  An item "TY" (any
// case) starts a new record.  Each record gets field 001 first, its
// subfields a, r and n from the preparation's answers, n counting up by one
// per record.  The items AU, AZ, IN, JE, KL, KR and SI are lists: parts cut
// at ",", each one occurrence; "/" makes what stands before it a prefix
// repeated in the parts after it ("Kowalski/Jan, Adam" gives "Kowalski
// Jan" and "Kowalski Adam").  With a field TY1 in the mask, a TY item also
// gives TY1 the text up to its first ";".
//
// TRESVIN: lines "digits *NN* ... *value*" ended by CR LF (a line break
// anywhere else joins the lines with blanks); the leading digits (up to
// five) are the record number, grouped into one record while they repeat;
// field NR gets the number.  Lines with a wrong number of "*" or a name of
// another length than two are reported and skipped, lines with an empty
// value passed over.  A last line complete but without its CR LF is taken.
//
// In both forms a value written with "~{42}", "~{13}" and "~{10}" gets back
// its "*", CR and LF; other "~" sequences stay as they are.  An item or line
// longer than the input buffer is reported and dropped; a record that would
// not fit the edit form is reported and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- the laid-out record (yyy the next free cell, iii the entries)

// Clears the edit form: buffer blanks, no entries, yyy and BUFmy 0.
void WPRclr();
// Adds an entry of element e at yyy and fills its label: with 252 (fill)
// or blanks.  False when the entries or the buffer are full (then nothing
// more is laid out and WPRfin drops the record).
bool WPRent(int e, bool fill);
// One byte of a value at yyy; the edit form's own marks (252, 253, 255),
// which cannot stand as themselves, each a byte not read, "~N?", noted for
// the record's report (WPRbzn, 1481) as every reader stores it.  False
// when the buffer is full.
bool WPRput(int c);
// n bytes of a value at yyy (as WPRput each); false when the buffer is full.
bool WPRputN(const char* bytes, int32_t n);
// Ends a value with 253.
bool WPRend();
// yyy to the next line start (unless at one).
void WPRline();
// Whether the form ran out of room.
bool WPRfull();
// Takes the form back to the entries and the position given (a value that
// did not fit is dropped; the form has room again).
void WPRback(int32_t entries, int32_t position);
// Ends the record: 0 with the entry count and BUFmy (yyy rounded up to a
// whole line when round) set; a form that ran out of room is reported
// ("Za dużo pól (podpól) w dokumencie" or "Za długi dokument"), cleared,
// and 1 returned (the record is skipped).
int WPRfin(bool round);

// Adds the entry of element e with a label of 252 bytes.
bool wzcdo(int e);
// Copies the value [text, text + n) after the entry just added, decoding
// the escapes of "*", CR and LF, and ends it with 253.
bool wzcdt(const char* text, int32_t n);
// The escapes decoded: "~{42}" "*", "~{13}" CR, "~{10}" LF.
std::string WPRunesc(const char* text, int32_t n);

// ---- the readers

// The preparations: 0 to go on, -1 to abandon the import.
int WPR3preA();
int WPR3preB();
int WPR3preP();
// The start of an input file (buffer emptied, reader state 0).  0.
int WPRcpoc();
// One record of kind 3 or 7: 0 laid out, -1 the end of the input, 1 skipped.
int WPRc();
int WPRcA();
int WPRcP();

// TUVO: the next item of the record into item: 0 with an item, 0 with
// item empty at the end of the record (an item "TY" that is not the
// record's first is kept for the next record), -1 at the end of the input.
int wzccz1A(std::string& item, bool first);
// TRESVIN: the record number of a line.  With first the number at the
// line's start (up to five digits, maybe none) into number, 0; else 0 when
// the line begins with number not followed by a further digit (the same
// record), 1 when it begins another record.
int wzccz1P(const std::string& line, std::string& number, bool first);
// TRESVIN: the next line that is used (lines of blanks and lines whose
// value is empty passed over), its leading blanks dropped: 0, -1 at the
// end of the input.
int wzccz2P(std::string& line);
// TRESVIN: reads more input: the unread rest moves to the front of rob,
// up to 149999 bytes less those held are appended, the end mark 255 put
// behind them; every carriage return becomes a blank, and a line feed too
// unless the byte two places before it is "*" (so a line ends only at "*",
// CR, LF).  The bytes read; 0 at the end of the input.
int32_t wzccz4P();
// TRESVIN: the next line of the input, up to its "*" CR LF (any other CR
// or LF is a blank; a complete last line without its end is taken): 0, -1
// at the end of the input.
int wzccz3P(std::string& line);
// TRESVIN: the positions of the first four "*" of a line into marks; the
// number of "*" in it.
int wzcszgwP(const std::string& line, size_t marks[4]);
// The field named by the two characters at name (length 2): its element,
// or -1 with the name reported (blawej3) when the mask has none or the
// name is not two characters long.
int wzcszop(const char* name, int length = 2);
// The answers of the TUVO preparation and the counter of subfield n.
extern char TUVOa[5];
extern char TUVOr[3];
extern char TUVOnr[7];

// ---- the raw input (the input buffer rob, rob1 the next byte, rob3 the
// bytes held; no byte converted)

// Empties the input buffer for a new input file.
void WPRrawpoc();
// The next byte of the input file; -1 at its end.
int WPRraw();
// Whether the Ctrl+Z just taken from the buffer ends the file: every byte
// after it is a Ctrl+Z too (the DOS end mark), or none is left.  refill
// reads the file's next part into the buffer once every byte held is
// taken (the bytes read).  When the file goes on, the Ctrl+Z bytes looked
// over are given out again, as data, before the buffer's next byte.
bool WPRrawEndMark(int32_t (*refill)());
// Up to n bytes into out; the count read (less at the end).
int32_t WPRrawN(uint8_t* out, int32_t n);
