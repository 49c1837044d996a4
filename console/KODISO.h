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
// gives the same acute letters.  Every table ends with the literal tilde:
// stored "~~", written as one "~".
//
//   table     coding                   entries  external side
//   TAB6937   ISO 6937                 71       non-spacing diacritic byte
//                                               and letter, or one byte
//   TABansel  ANSEL                    48       combining diacritic byte and
//                                               letter, or one byte
//   TABunik   Unicode in UTF-8         294      the character's UTF-8 bytes
// (The UTF-8 table is counted as 307 entries in older descriptions; the
// characters they list add up to the 293 held here: 178 letters with a
// diacritic, 48 Greek letters with the micro sign and the two operators,
// three superscripts, four spellings of sharp s, 21 single signs, 18 bare
// diacritics and the 18 Polish letters; and the literal tilde.)
//   TAB1250   Windows 1250             92       one byte
// In ISO 6937 and ANSEL the first ten entries are the acute accent with c,
// n, o, s and z of both cases (readers may skip them to keep the accent as
// an escape); a bare diacritic ("~'" and the like) stands after the letter
// entries, so a letter without an entry of its own is written as the
// diacritic byte followed by the letter.
#pragma once

#include <cstdint>

struct ZnakISO {
  const char* ext;  // the bytes in the coding
  const char* in;   // the database's text: a Mazovia letter or an escape
};

extern const ZnakISO TAB6937[];
extern const ZnakISO TABansel[];
extern const ZnakISO TABunik[];
extern const ZnakISO TAB1250[];

// The table of the coding in use, set by UstPtrK.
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
// Kept bytes ("~{#", console/MARC8.h) are no number: -1.
int WYP4wpr4a(const uint8_t* text, int avail, int* consumed, uint8_t* out);
// Reading: the index of the first entry of PtrK from row `from` on whose
// external bytes equal the input's next bytes (of which avail are there),
// with their count in *length; -1 when none.  The Cyrillic letters of the
// UTF-8 table are not read: their escapes are the writers' (KODISO.cpp).
int PtrKwej(const uint8_t* input, int avail, int from, int* length);
