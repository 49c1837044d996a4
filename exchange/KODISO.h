// Character-set tables of ISO 2709 records: the conversion between the
// database's letters (the Polish letters of the Mazovia code page and the
// "~" text escapes of other characters) and the bytes of the four codings
// of exchange files.  The cataloguing program's ISO reader and the exchange
// program's readers and writers share them.
//
// A table is a list of entries {external bytes, internal text}, ended by an
// entry whose external side is "q".  Entries are tried in table order and
// the first match wins, in either direction:
//   writing  WYP4wpr4: the first entry whose internal text equals the
//            value's bytes from the position on
//   reading  PtrKwej:  the first entry (from a starting row) whose external
//            bytes equal the input's next bytes
// So where two entries share a side, only the first is ever used for that
// direction: the acute "~'O" and "~'o" stand after the Polish letters, so
// that reading Ó and ó gives the Polish letters and writing the escapes
// gives the same acute letters.  No entry stands before a longer one that
// its side begins (a bare diacritic after the letters written with it), so
// every entry is reached from one side at least.  Every table ends with
// the literal tilde: stored "~~", written as one "~".
//
// Every character of ISO 6937, ANSEL and Windows 1250 has an entry both
// ways: reading it gives what the UTF-8 table gives for the same
// character (a Polish letter, an escape, or else the "~{n}" escape of its
// code point with the fallback letter "x"), and writing that text gives its
// bytes again.  Those entries stand before the older ones that read the
// same bytes otherwise, which still write the texts that databases hold.
// An internal "~{n}" with its fallback letter matches whatever letter
// follows the "}".
//
//   table     coding                   entries  external side
//   TAB6937   ISO 6937                 149      non-spacing diacritic byte
//                                               and letter, or one byte
//   TABansel  ANSEL                    127      combining diacritic byte and
//                                               letter, or one byte
//   TABunik   Unicode in UTF-8         295      the character's UTF-8 bytes
// (The UTF-8 table is counted as 307 entries in older descriptions; the
// characters they list add up to the 293 held here: 178 letters with a
// diacritic, 48 Greek letters with the micro sign and the two operators,
// three superscripts, four spellings of sharp s, 21 single signs, 18 bare
// diacritics and the 18 Polish letters; and the literal tilde, and the
// right double quote read as "~{8221}x", the form the other codings read
// it in, ahead of the older "~G" that it still writes.)
//   TAB1250   Windows 1250             137      one byte
// In ISO 6937 and ANSEL the first ten entries are the acute accent with c,
// n, o, s and z of both cases (readers may skip them to keep the accent as
// an escape); a bare diacritic ("~'" and the like) stands after the letter
// entries, so a letter without an entry of its own is written as the
// diacritic byte followed by the letter.  ANSEL's diacritics that have no
// escape mark of their own are stored after their letter (PtrKpoT).
#pragma once

#include <cstdint>
#include <string>

struct ZnakISO {
  const char* ext;  // the bytes in the coding
  const char* in;   // the database's text: a Mazovia letter or an escape
};

extern const ZnakISO TAB6937[];
extern const ZnakISO TABansel[];
extern const ZnakISO TABunik[];
extern const ZnakISO TAB1250[];

// The table of an ISO coding number (as WskKod3 holds it): 1 ISO 6937,
// 2 ANSEL, 3 UTF-8, anything else Windows 1250.  The routines below take
// the table of the coding they convert in; each has an older form that
// takes the coding in force from PtrK.
const ZnakISO* tableOf(int coding);

// The table of the coding in force, set by UstPtrK: the older forms read
// it (QEL's and DAQ's readers and writers pass their table instead).
extern const ZnakISO* PtrK;

// Sets PtrK for the ISO coding number (WskKod3): 1 ISO 6937, 2 ANSEL,
// 3 UTF-8, anything else Windows 1250.  0.
int UstPtrK(int coding);

// Writing: the index of the first entry of PtrK whose internal text equals
// the bytes text[0..avail) from their start, with the text's length in
// *length; -1 when none.
int WYP4wpr4(const uint8_t* text, int avail, int* length);
// Writing with UTF-8 coding: when text starts with a "~{" escape, its
// character's UTF-8 bytes (1 to 4) go to out, *consumed gets the bytes of
// the escape with its closing "}" and its fallback letter, and the count of
// bytes written is returned; otherwise -1 and nothing changes.  The number
// after "{" is decimal, or hexadecimal after "X" or "x"; an escape not
// closed before the end runs to the end.  What is written is always valid
// UTF-8: a number below 128 is that ASCII character, a control character
// (below 32, or 127), a surrogate or a number beyond U+10FFFF is U+FFFD.
// Kept bytes ("~{#", exchange/MARC8.h) are no number: -1.
int WYP4wpr4a(const uint8_t* text, int avail, int* consumed, uint8_t* out);
// Reading: the index of the first entry of PtrK from row `from` on whose
// external bytes equal the input's next bytes (of which avail are there),
// with their count in *length; -1 when none.  The Cyrillic letters of the
// UTF-8 table are not read: their escapes are the writers' (KODISO.cpp).
int PtrKwej(const uint8_t* input, int avail, int from, int* length);
// The row of PtrK stands after its letter: in ISO 6937 or ANSEL, a
// diacritic that the coding writes before its letter and the database
// stores after it as the "~{n}" escape of its combining mark (U+0300 to
// U+036F), the order of Unicode.
bool PtrKpoT(const ZnakISO* table, int row);
// For a row that stands after its letter: the bytes written before the
// character that follows (the right half of a double diacritic, the row
// after it with an empty text), "" for others.
const char* PtrKparaT(const ZnakISO* table, int row);
// The row writes a diacritic that the coding places before its letter
// (one byte of the non-spacing diacritics of ISO 6937 or ANSEL).
bool PtrKprzedT(const ZnakISO* table, int row);
// ISO 6937: whether its non-spacing diacritic byte `mark` (0xC1-0xCF)
// followed by the byte `letter` is one character of the coding (a reader
// such as iconv refuses any other pair).  The coding puts its diacritics
// on the Latin letters that Latin-1 and Latin Extended-A have with them,
// the breve only on a, g and u.
bool ISO6937para(uint8_t mark, uint8_t letter);
// Reading a single-byte coding: the database's text of the character
// whose bytes start the input (avail of them there), in *text; a
// diacritic takes the character after it with it (a printable ASCII byte
// other than "~", or a character of the table), before it or, when the
// row stands after its letter, after it.  The bytes taken, -1 when no row
// from `from` on matches.
int PtrKznakT(const ZnakISO* table, const uint8_t* input, int avail, int from, std::string* text);

// The same routines with the table passed (their names end in T).
int WYP4wpr4T(const ZnakISO* table, const uint8_t* text, int avail, int* length);
int WYP4wpr4aT(const ZnakISO* table, const uint8_t* text, int avail, int* consumed, uint8_t* out);
int PtrKwejT(const ZnakISO* table, const uint8_t* input, int avail, int from, int* length);
