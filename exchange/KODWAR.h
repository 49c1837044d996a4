// The conversion of a stored value (the database's letters: its code
// page's Polish letters and the "~" text escapes of other characters) to
// and from the bytes of each coding of exchange files, the coding passed
// as a parameter.  The exchange program's ISO 2709 writers and readers and
// the cataloguing program's ISO reader call it; exchange/KODISO.h holds the
// codings' tables it converts by, exchange/MARC8.h the MARC-8 sets.
//
// Writing (Writer): a value is converted byte by byte: "~M" "'" and "~T"
// '"' (unless Options::escapesMT), "~G" '"'; "~(" dropped, "~)" dropped
// unless a digit 1-3 follows; "~;x" becomes "x`"; 0xBA dropped, "|"
// dropped on request (Options::dropBars); ISIS "#" and "^" blanks (counted
// in Counts::isisBlanks); with a coding, every byte above "}" is looked up
// in the coding's table after the database's code page is taken to
// Mazovia, and "~{n}" is encoded in UTF-8.  ANSEL is written as MARC-8:
// any character of its sets that no row writes in its set behind an
// escape sequence, or, when no set holds it whole, as its diacritics
// before the letter the sets hold; a diacritic stored after its letter
// goes before it, after the letter's other diacritics; bytes kept from a
// MARC-8 input (KeptBytes, exchange/MARC8.h) as they came.  A letter with
// its marks is one character in every coding: written whole where the
// coding has it, else one substitute for all of it; no diacritic is left
// without its letter.  A stored character the coding lacks is one
// substitute, "?" (U+FFFD in UTF-8), counted in Counts::substitutes, so a
// control field keeps its length; so is a letter under a bare mark whose
// row writes a sign or another mark (ANSEL's "/" for U+0338, its underline
// for the macron below), never that sign and the letter.  UTF-8 is written in NFC; a character
// whose canonical equivalent is another one is written as that one;
// diacritics that stand on no letter stand on a no-break space.
//
// Reading (read, KODWARread.cpp): the bytes of one value in a coding become
// the stored value, one stored form per character whatever coding brought
// it and in whatever order its marks came (see Reader).  A control
// character (U+0001-U+001F, isControl) is stored, whatever reader and
// coding bring it, as one blank in the form the reader stores a blank in
// (a control field's "+"), and the reader is told (ReadHooks::control), so
// that it says so and a control field keeps its length through every
// writer.  Readers that take bytes of a value without this conversion (the
// exchange program's other kinds) store it the same way (isControl).  The exchange
// program's ISO 2709 reader and the cataloguing program's ISO reader call
// it with the coding of the file, what they store a blank and a "|" as, and
// their hooks (a character stored, a byte the coding does not read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "exchange/KODISO.h"
#include "exchange/MARC8.h"
#include "platform/codepage.h"

namespace kodwar {

// The coding of an exchange file; the numbers are the coding numbers of
// the export's and import's questions (tableOf takes them).
enum class Coding : int {
  kNone = 0,     // the stored bytes as they are (the escapes rewritten)
  kIso6937 = 1,  // ISO 6937
  kAnsel = 2,    // ANSEL, written and read as MARC-8
  kUtf8 = 3,     // UTF-8
  kWin1250 = 4,  // Windows 1250
  // The database's own code page, as the delimited export writes it (no
  // question offers it): the stored bytes, a character outside the code
  // page as its text escape (counted), a byte an import could not read
  // ("~N" and the byte) one counted "?"; "~~" stays "~~"; a control
  // field's "+" and "!" (with controlSigns) the blank and "|".  With the
  // display's settings of Options: Polish letters as plain ones, escapes as
  // the letters the screen shows for them, the separators left out.
  kCodePage = 5,
};

// How a value is written besides its coding.
struct Options {
  Coding coding = Coding::kNone;
  int codePage = 0;           // the database's code page (wsklitM's number)
  bool controlSigns = false;  // a control field's "+" is a blank and "!" "|"
  bool dropBars = false;      // every "|" of a subfield value is dropped
  bool isis = false;          // "#" and "^" (ISIS's separators) are blanks
  bool escapesMT = false;     // "~M" and "~T" stay escapes (the letters)
  // kCodePage only: the display's settings the delimited export follows.
  bool plainLetters = false;      // Polish letters as plain Latin ones (pollit)
  bool escapesAsLetters = false;  // an escape as the letter the screen shows
  bool hideSeparators = false;    // "|" and 0xBA left out
};

// What the writer counted (added to, never cleared by it).
struct Counts {
  int substitutes = 0;  // characters the coding lacks, written as one substitute each
  int isisBlanks = 0;   // ISIS separators written as blanks
};

// Where the last character of a value went in the output: ISO 6937 and
// ANSEL write a diacritic before its letter, and a diacritic that the
// database stores after its letter (PtrKpoT) is put in front of it there.
struct Letters {
  size_t start = std::string::npos;  // the last character's first byte
  size_t base = std::string::npos;   // its letter, after the diacritics before it
  bool marked = false;               // a diacritic was written for the next one
  bool substituted = false;          // the last character is a counted substitute
  std::string right;                 // written before the next character

  // A character is written next at the end of out: where it begins (at
  // the diacritic written for it, if any), with the right half of a
  // double diacritic before it.
  void next(std::string& out) {
    if (!marked) start = out.size();
    marked = false;
    substituted = false;
    if (!right.empty()) {
      out.insert(start, right);
      right.clear();
    }
    base = out.size();
  }
};

// The writer of one subfield value, or of one control field's text, in the
// output coding (the conversion described above).  In ANSEL it writes MARC-8: the G0 set is
// switched for Cyrillic and Greek letters and back (exchange/MARC8.h).
//
// A stored character that the output coding lacks (a character that no
// table row and no MARC-8 set writes, kept bytes beyond ANSEL, "~N" and its
// byte in UTF-8) is written as one substitute, "?" (U+FFFD in UTF-8), and
// counted in Counts::substitutes; so a control field (control) never changes its length,
// where also an escape of no table or a byte no row writes is one
// substitute.  "~N" and its byte, a byte the input could not read, is that
// byte again in ANSEL, a substitute in the other codings.
class Writer {
 public:
  Writer(std::string& out, bool control, const Options& options, Counts& counts)
      : out_(out),
        m8_(out),
        table_(tableOf(static_cast<int>(options.coding))),
        options_(options),
        counts_(counts),
        control_(control),
        valueStart_(out.size()) {}

  // Converts n stored bytes.
  void convert(const uint8_t* src, int n);
  // Writes one stored character of v at p (of which the value holds
  // size bytes): the bytes it took.
  int character(const uint8_t* v, int size);
  // Blanks (padding of 008).
  void blanks(int n) {
    const std::string b(static_cast<size_t>(n), ' ');
    ascii(b.data(), b.size());
  }
  // The end of the value: MARC-8 back to ASCII.
  void end() {
    if (ansel()) m8_.end();
  }

 private:
  // The next character is written at the end of out_: in MARC-8 the
  // escape sequence to its G0 set goes first (set: as designations name
  // it, kAnsel for a code of G1 that needs none), so that the character
  // begins after it: the marks put in front of the letter later, or the
  // letter taken away for a substitute, never split an escape sequence
  // nor take one with them.
  void startLetter(int set = marc8::kAscii) {
    if (ansel() && set != marc8::kAnsel) m8_.designate(set);
    letters_.next(out_);
  }
  bool ansel() const { return options_.coding == Coding::kAnsel; }
  void ascii(const char* p, size_t n) {
    if (ansel()) m8_.ascii(p, n);
    else out_.append(p, n);
  }
  void ascii(char c) { ascii(&c, 1); }
  // A table row's bytes.
  void tableBytes(const char* ext) {
    const size_t n = std::strlen(ext);
    if (!ansel() || n == 0) out_.append(ext, n);
    else if (static_cast<uint8_t>(ext[0]) < 0x80) m8_.ascii(ext, n);
    else m8_.ansel(ext, n);
  }
  // One byte as stored (no row writes it).
  void raw(uint8_t c) {
    const char b = static_cast<char>(c);
    if (ansel() && c >= 0x80) m8_.ansel(&b, 1);
    else ascii(b);
  }
  // The stored character of len bytes at p is one the coding lacks.
  int substitute(int len) {
    if (options_.coding == Coding::kUtf8) plat::append_utf8(out_, 0xFFFD);
    else ascii('?');
    ++counts_.substitutes;
    letters_.substituted = true;
    return len;
  }
  // A combining mark stored after its letter, written before it (ISO 6937
  // and ANSEL: the diacritic's bytes): after the diacritics already there,
  // so that the marks keep their order.  Where the coding cannot put it on
  // that letter, the letter and its marks are one substitute.
  void markAfter(const std::string& bytes, const char* right);
  // The last character and the marks stored after it are one substitute:
  // no mark is left without its letter.
  void substituteLetter();
  // ISO 6937 and Windows 1250: the last character written and the mark
  // stored after it, when Unicode composes the two into a character of the
  // coding, written again as that character; false when not.
  bool recompose(char32_t mark);
  // Kept bytes (KeptBytes at p, len bytes with its fallback).
  void kept(const std::string& bytes, int len);
  // ANSEL: the character in the MARC-8 sets: whole, or as its diacritics
  // before its letter; false when a part of it is in none.
  bool marc8Char(char32_t cp);
  // ANSEL: one code, a combining mark that stands after its letter
  // (stored so) put in front of the letter, where MARC-8 has it.
  void marc8Code(const marc8::Kod& k, bool markAfter);

  // The bytes of a table row for the character or diacritic it writes; a
  // diacritic that the database stores after its letter (PtrKpoT) goes in
  // front of the letter, where ISO 6937 and ANSEL write it.
  void putRow(int row);

  // UTF-8: one character, composed with the character before it when
  // Unicode composes the two (the output is in NFC: a letter stored with
  // its marks after it is written whole), a character whose canonical
  // equivalent is another one as that one.
  void utf8Char(char32_t ch);

  std::string& out_;
  marc8::Out m8_;
  const ZnakISO* table_;  // the output coding's table
  const Options& options_;
  Counts& counts_;
  bool control_;
  size_t valueStart_;  // where the value begins in out_
  std::string w_;
  Letters letters_;
};

// Converts one stored value of n bytes into out in options' coding (a
// subfield value, or with control the text of a control field); the
// database's own code page (kCodePage) by its own rules, above, the others
// by a Writer.
void write(const uint8_t* value, int n, bool control, const Options& options, Counts& counts, std::string& out);

// One stored character of the value at v (size bytes from v on) written
// as the UTF-8 export writes it, appended to out: a letter or byte with
// the combining marks stored after it, a bare diacritic with the letter it
// stands on, an escape of the UTF-8 table, "~{n}", "~N" and its byte.  The
// bytes taken; 0 when v holds an escape that names no character ("~" and
// a character of no table, which the export writes as it stands).
int utf8Character(const uint8_t* v, int size, int codePage, std::string& out);

// The guillemets, which the screen shows for the escapes "~<" and "~>"
// and no coding table has a row for: the character of the escape's second
// byte ('<' or '>'), else 0; guillemetEscape the other way (0 for any
// other character).  One stored form for each, whichever way it came.
char32_t guillemet(char e);
char guillemetEscape(char32_t c);

// ---- reading

// A control character of a value (U+0001-U+001F): stored as a blank and
// said by every reader (NUL, which no text holds, is left out).
constexpr bool isControl(int c) { return c >= 1 && c < 32; }

// How a value read from an exchange file is stored besides its coding.
struct ReadOptions {
  Coding coding = Coding::kNone;
  int codePage = 0;           // the database's code page (wsklitM's number)
  char blank = ' ';           // what a blank of the input is stored as
  char bar = '|';             // what a "|" of the input is stored as
  bool iso6937Acute = false;  // ISO 6937's acute letters (c n o s z) kept as escapes
};

// What a reader is told while it converts (each does nothing unless
// overridden).
class ReadHooks {
 public:
  virtual ~ReadHooks() = default;
  // One stored character was appended to out (a character with its marks,
  // an escape, a byte kept): a reader may add its own mark after it.  Told
  // of the first `told` characters of a value only, so that hooks that
  // want none, or only the first few, cost no call per character.
  virtual void character(std::string& out) { (void)out; }
  size_t told = SIZE_MAX;
  // A byte of the input that the coding does not read (stored as "~N" and
  // the byte, or in MARC-8 kept with its designation).
  virtual void unread(uint8_t byte) { (void)byte; }
  // A control character (isControl) of the input, stored as a blank.
  virtual void control(uint8_t byte) { (void)byte; }
};

// Converts the n bytes of one value at p, in options' coding, to the
// stored value appended to out:
//   kNone: the bytes as they are, NUL left out; the edit form's own bytes
//     252, 253 and 255, which cannot stand as themselves, as bytes not
//     read ("~N?");
//   a single-byte coding (ISO 6937, Windows 1250): a byte above 127 by the
//     coding's table (a diacritic with the letter it marks), "~N" and the
//     byte when no row reads it;
//   UTF-8 and ANSEL (read as MARC-8): characters, each with the combining
//     marks after it stored one way (Reader::storeCharacter: the marks in
//     canonical order, never moved across a mark of class 0, composed with
//     the letter only where no such mark stands between); a byte that
//     starts no character "~N" and the byte, in MARC-8 a byte no set in
//     force reads kept with its designation (marc8::keptEscape).  UTF-8 is
//     decoded by the one strict decoder (plat::decode_utf8): every byte of
//     a sequence that is not well-formed (overlong, a surrogate, past
//     U+10FFFF, cut short, a lone continuation byte, FE, FF) is a byte that
//     starts none, told to the hooks (ReadHooks::unread) and never taken
//     for another character; after "~N" the form's own bytes are "?".
// In every coding "~" is stored "~~", a control character (isControl, in
// MARC-8 also an ESC that designates no set) as options.blank with the
// hooks told (ReadHooks::control), and the edit form's own marks (252,
// 253) and 255 are never stored as themselves.  The table's texts are in
// the database's code page.
void read(const uint8_t* p, size_t n, const ReadOptions& options, ReadHooks* hooks, std::string& out);

}  // namespace kodwar
