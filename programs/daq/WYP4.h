// The ISO 2709 record writer of the export kinds 4 (ISO 2709), 5 (ISIS),
// 6 (with the leader from the LDR field) and 7 (as 6, in fixed blocks).
//
// Iso2709Record, as written (numbers are ASCII digits with leading zeros;
// n directory entries, D bytes of data):
//   0-23            leader (LEADER): 0-4 record length, 5 status, 6 type,
//                   7 level, 8, 9 coding ("a" for UTF-8), 10-11 indicator
//                   and code counts "22", 12-16 base address, 17-19, 20-23
//                   the entry map "4", "5", "0", blank
//   24..24+12n-1    directory: tag (3), field length with its terminator
//                   (4), start from the base address (5), per field in the
//                   document's order
//   24+12n          field terminator; base address = 25 + 12n
//   25+12n..        the fields, each ended by the field terminator, then
//                   the record terminator; record length = base + D
// Separators: 30, 29, 31 (field, record, subfield); ISIS "#", "#", "^".
// A data field: two indicators (ISIS: only those not blank, the first when
// only the second is blank), then per subfield the delimiter, the code (the
// first character of the subfield's name in the export mask) and the
// converted value.  Kinds 6 and 7 write a 00x field as bare text, 008
// built by TAB008a (mode T) or Tab008L (mode L).  A control field keeps its
// length in every coding: each stored character (a letter, an escape) is
// one character of the coding, or one substitute, "?" (U+FFFD in UTF-8),
// when the coding lacks it (counted in Lzast).  The LDR field is never a
// field of the record; kinds 6 and 7 take the leader from it, and reset
// the leader before every record.  Kind 7 pads each record with the fill
// byte to the next multiple of the block (256 or 2048 bytes).
//
// A value is converted by exchange/KODWAR.h (kodwar::write, the coding
// WskKod2 and this export's choices passed), byte by byte: "~M" "'" and "~T" '"' (unless J=X),
// "~G" '"'; "~(" dropped, "~)" dropped unless a digit 1-3 follows; "~;x"
// becomes "x`"; 0xBA dropped, "|" dropped on request; ISIS "#" and "^"
// blanks (the document counted); with a coding, every byte above "}" is
// looked up in the coding's table (exchange/KODISO.h) after the database's
// code page is taken to Mazovia, and "~{n}" is encoded in UTF-8.  ANSEL is
// written as MARC-8: any character of its sets that no row writes (a
// "~{n}", "~^a") in its set behind an escape sequence, or, when no set
// holds it whole, as its diacritics before the letter the sets hold (ơ
// under a tone mark); a diacritic stored after its letter goes before it,
// after the letter's other diacritics; bytes kept from a MARC-8 input
// (KeptBytes, exchange/MARC8.h) as they came.  A letter with its marks is
// one character in every coding: written whole where the coding has it
// (precomposed; in ISO 6937 one diacritic on a letter it combines with;
// in ANSEL any), else one substitute for all of it; no diacritic is left
// without its letter.  In every coding a stored character that the coding
// lacks (one the UTF-8 table or a "~{n}" names, kept bytes and "~N" with
// its byte outside ANSEL) is one substitute, "?" (U+FFFD in UTF-8),
// counted in Lzast.  UTF-8 is written in NFC; a character whose canonical
// equivalent is another one is written as that one.  Diacritics that stand
// on no letter stand on a no-break space in UTF-8.  An indicator "!" is the fill
// character "|".  With UTF-8 the output is always valid: a byte no entry
// matches is written as the database code page's character, and an
// indicator, a tag character or a subfield code beyond ASCII (one byte in
// its place) as a blank.
//
// Guards the digit fields cannot hold: a field of 10000 bytes or more or a
// record of 100000 or more is not written at all (kTooLong: the caller
// reports it and counts the document as not written).  The record, its
// padding included, goes to the file in one checked write; when it does
// not land whole the file is cut back to where the record began, so that
// the file always ends at a record boundary.
#pragma once

#include <cstdint>
#include <string>

// Settings of the export, chosen by WYP4pre and kept for its whole run.
// WskKod2: the output coding, 0 none, 1 ISO 6937, 2 ANSEL, 3 UTF-8, 4
// Windows 1250.
extern int WskKod2;
// Kind 7: bit 8 blocks of 256 bytes (else 2048), bit 4 fill with blanks
// (else zero bytes), bit 2 an empty block first, bit 1 always set.
extern int REKdlu4;
// 1: in 00x fields "+" becomes a blank and "!" "|".
extern int REKplu;
// How 008 is built in kinds 6 and 7: 0 N (its subfields one after another),
// 1 T (by TAB008a), 2 L (by Tab008L and the document type).
extern int REK008;
// 1: every "|" is dropped from subfield values.
extern int REKkre;
// The separators: field, record, subfield.
extern char SEPfldX, SEPrecX, SEPsubX;
// The leader of the record being written.
extern char LEADER[24];
// Kind 5: "#" and "^" replaced in the current document (its count for the
// export's report).
extern int Lbla;
// Characters that the output coding lacks, written as a substitute in the
// current document (the export says how many, in which documents); the
// export driver clears it before each document, and the delimited export
// counts there the escapes it writes for characters outside the code page.
extern int Lzast;

// The record being assembled: directory entries so far (DYRlip), bytes of
// data so far (DOKlic), and the directory, 12 bytes per entry (DYRseg, for
// at most 20000 entries; WYP4rec adds its terminator).
extern int32_t DYRlip;
extern int32_t DOKlic;
extern std::string DYRseg;

// The 008 layout of mode T: subfield code and characters, 15 pairs, 40
// characters in all.
struct Pole008 {
  char code;
  int width;
};
extern const Pole008 TAB008a[15];

// Results of WYP4wpr beyond 0.
constexpr int kIsoTooLong = 1;      // not written: a length does not fit its digits
constexpr int kIsoWriteFailed = -2;  // the output could not be written

// Prepares an export of kind RDwy (4 to 7): the separators, the leader,
// and for kinds 6 and 7 the dialog (record length, fill, empty block, 00x
// replacements, 008 mode, coding, "|" removal); for kind 4 the coding when
// the list entry's I= holds "?".  0 go on, -1 abandoned.
int WYP4pre();
// The leader as initialised: "00000nas  2200000   450 ", position 9 "a"
// when UTF-8 is chosen.
void WYP4pre2();
// One field of the current document (its field entry f) appended to the
// record: its data (WYP4wpr0 for a 00x field of kinds 6 and 7, else
// WYP4wpr2 and WYP4wpr3) and the field terminator to data, its directory
// entry (tag, length with the terminator, start DOKlic) to DYRseg; DYRlip
// and DOKlic moved on.  0, or kIsoTooLong (a length or start past its
// digits, or past the directory's room: nothing entered).
int WYP4wpr1(int f, std::string& data);
// The two indicators of the field at entry f, from its blank-named
// subfield ("." and a missing character a blank, "!" "|"); kind 5 leaves
// out blanks at the end (both blank: nothing).
void WYP4wpr2(int f, std::string& out);
// The subfields of the data field at entry f, but the indicators: each the
// delimiter, the first character of its mask name, the converted value.
void WYP4wpr3(int f, std::string& out);
// The data of the control field at entry f (kinds 6 and 7): 008 by
// WYP4wpr8 in modes T and L, else its subfields' values one after another
// (the indicators left out), "+" and "!" replaced under REKplu.
void WYP4wpr0(int f, std::string& out);
// Field 008 at entry f in 40 characters: mode T WYP4wpr8a, mode L
// WYP4wpr8b: 0; mode N writes nothing: -1.
int WYP4wpr8(int f, std::string& out);
// 008 by TAB008a: each code's first subfield, cut or filled with blanks to
// its width.
void WYP4wpr8a(int f, std::string& out);
// 008 by the row of Tab008L of the document type (TypDok): subfields a to
// u (P008qq) cut or filled to their digits, a part of digit 0 left out.
void WYP4wpr8b(int f, std::string& out);
// The leader of kinds 6 and 7 from the document's LDR field: reset by
// WYP4pre2, filled by WYP4wprL1 (008 modes N, T) or WYP4wprL2 (mode L) when
// the structure has LDR, then positions 20 and 21 "4" "5" and 9 "a" in
// UTF-8.
void WYP4wprL();
// Modes N and T: LDR b to g into positions 5-8, 17, 18 (first character),
// h up to five characters into 19-23; "+" a blank; a subfield missing
// keeps its position.
void WYP4wprL1();
// Mode L: positions 5-11 from b to h, 17-19 from j to l, 22 and 23 from
// m's third and fourth; "+" a blank, "!" "|", "#" where missing.
void WYP4wprL2();
// Kind 7: the fill byte (WYP4fil) appended to out up to the next multiple
// of the block length (WYP4dlb); none at a multiple.
void WYP4wpr5(std::string& out);
// The current document (BUFOR1, OPIdok1) as one record in `out`, padding
// of kind 7 included: 0, or kIsoTooLong (out then holds nothing).
int WYP4rec(std::string& out);
// Writes the current document as one record to FDwy: 0, kIsoTooLong or
// kIsoWriteFailed (the file cut back to the record boundary).
int WYP4wpr();
// One subfield value (n bytes) converted as the record's values are
// (the escapes, the marks, the coding's table, "~{n}" in UTF-8), appended to out; control: a control field's value of the text
// export, where "+" and "!" are replaced first when REKplu is set and "|"
// is kept.
void WYP4val(const uint8_t* value, int n, bool control, std::string& out);
// One question on row `row`: the key among `answers` (upper-cased), or -1
// for Enter (the export is abandoned) and F10.
int WYP4ask(int row, const char* text, const char* answers);
// The question whether to put a blank for '+' and '|' for '!' in the
// fields 00x, on rows `row` and `row` + 1 (REKplu set): 0, or -1 when Enter
// (the export is abandoned) or F10.
int WYP4plu(int row);
// The coding question on row `row` (WskKod2 and the leader's position 9
// set; the writer converts by WskKod2's table): 0, or -1 when Enter abandons (enterAbandons; its keys
// and Enter's answer then on row `row` + 1).
int WYP4kod(int row, bool enterAbandons);
// The block length of kind 7 (256 or 2048).
int WYP4dlb();
// The fill byte of kind 7 (a blank or a zero byte).
char WYP4fil();
