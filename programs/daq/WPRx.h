// The XML reader of the import: kind 12, one document per element of the
// record tag asked for each input file (matched without regard to case),
// one field occurrence per child element named as a subfield of the mask
// (matched with regard to case; an element that names none is shown on
// the screen and skipped, so is one with attributes).  Only the text
// directly after each opening tag counts; empty elements give nothing.
//
// The text is decoded by the encoding the XML declaration names (UTF-8
// when it names none; ISO-8859-2 and windows-1250 too) and the entities
// "&nbsp;" (a blank), "&quot;", "&amp;", "&lt;", "&gt;" and "&apos;" and
// the character references "&#n;" and "&#xh;" are decoded; another "&"
// stays as it is.  The text is then stored by exchange/KODWAR as the ISO
// import stores the same text in UTF-8: the database's letters and "~"
// escapes, one stored form per character, a combining mark with its
// letter, a "~" twice, a byte that starts no UTF-8 character "~N" and the
// byte, a control character (a byte of the text or one given by its
// number) a blank, said with its record (1486, 1487): so are line breaks
// and tabs in an element's text (those between elements are in no text).
// Blanks are kept as they come, runs of them and those at a text's ends
// too, and in a 00x field a blank is stored as "+" and "|" as "!", each
// in its place, so that a text gives the stored form the ISO import gives
// it (packing then makes a run of blanks of a data value one).  A
// record larger than the input
// buffer, and a value that would not fit the edit form, is reported and
// skipped.
#pragma once

#include <cstdint>
#include <string>

// The record tag: "<", the tag upper-cased, ">" (at most 21 characters).
extern char XMLzna[24];

// Asks the record tag at the start of an input file: 0, -1 skip the file.
int WPRxpoc();
// Prepares the reading of an input file with the tag given (no question):
// the encoding taken from the declaration.  0.
int WPRxpoc1(const std::string& tag);
// One record: 0 laid out, -1 the end of the input, 1 skipped (reported).
int WPRx();
