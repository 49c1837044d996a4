// The TUVO writer of the export kind 3: one line per subfield occurrence.
//
// TuvoLine (text: each "\n" lands as CR LF):
//   "\n"          every subfield occurrence starts a line (so the file
//                 begins with a line break)
//   number        TUVOnr: up to 5 characters of the first subfield
//                 occurrence after the document's field NR (nothing when
//                 the document has no NR field or it has no subfield)
//   " ,*"
//   name          the first two characters of the field's mask name
//   "*,*"
//   value         word by word (a word runs up to and with its blank);
//                 before a word that would take the line's value past 70
//                 characters a line break, the count starting again at 0
//                 (a continuation line begins with the next word; a word
//                 longer than 70 on an empty line stays on it)
//   "*"
// The value is written as stored, except the three bytes that would end
// the line's value or the line: "*" becomes "~{42}", CR "~{13}" and LF
// "~{10}" (the TUVO readers turn exactly these three back; nothing else is
// changed).
//
// The document's HA field (its first occurrence) is written first, then
// every other field occurrence in document order; the NR field occurrence
// that gave the number is never written.
#pragma once

#include <cstdint>
#include <string>

// The elements of the fields "HA" and "NR" in the export mask.
extern int NrSep1;
extern int NrSep2;
// The current document's number text (up to 5 characters).  Apart from
// the text reader's record counter of the same name (WPRc.h).
namespace wyp {
extern std::string TUVOnr;
}  // namespace wyp

// Finds the fields HA and NR ("Brak pola "HA"" / "Brak pola "NR"" and -1
// when the mask lacks one).  0 go on.
int WYP3pre();
// The lines of every subfield occurrence of the field occurrence at entry
// i, in document order (WYP3wpr2 each), appended to out.
void WYP3wpr1(int i, std::string& out);
// The line of the subfield occurrence at entry i of field f (the line
// break, TUVOnr, the field's two-character name, the value split before a
// word that would take it past 70 characters), appended to out.
void WYP3wpr2(int f, int i, std::string& out);
// The current document's lines into out.
void WYP3txt(std::string& out);
// Writes the current document to FDwy: 0 or kWyWriteFailed.
int WYP3wpr();
// The escaped form of a value's byte: the five bytes for "*", CR and LF,
// nullptr for every other byte.
const char* WYP3esc(uint8_t c);
