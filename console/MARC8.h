// MARC-8 in ANSEL exchange records: the escape sequences that switch a
// value to another character set, the three sets that the exchange program
// reads into the database's letters (basic Cyrillic "N", extended Cyrillic
// "Q", basic Greek "S"), the writer's set switching, and the escape that
// keeps bytes of a set the program does not read.
//
// A value in MARC-8 starts with ASCII as its G0 set (bytes 0x20-0x7E) and
// ANSEL as its G1 set (0xA0-0xFE).  An escape sequence (ESC, 0x1B, then
// intermediate and final bytes) designates another set until the next one
// or the end of the value:
//   ESC ( F, ESC , F        G0 = the one-byte set F
//   ESC ) F, ESC - F        G1 = the one-byte set F
//   ESC $ F, ESC $ ( F,
//   ESC $ , F               G0 = the multibyte set F (F "1": CJK, EACC)
//   ESC $ ) F, ESC $ - F    G1 = the multibyte set F
//   ESC g, ESC b, ESC p     G0 = Greek symbols, subscripts, superscripts
//   ESC s                   G0 = ASCII
// F is "B" ASCII, "E" ANSEL, "N" and "Q" Cyrillic, "S" Greek, "2" Hebrew,
// "3" and "4" Arabic, "1" CJK.  Every value begins again in ASCII and
// ANSEL (YAZ reads each subfield so).
//
// Writing (Out): an ASCII character is written in the ASCII set, a letter
// of N, Q or S in its set (N before Q), bytes of ANSEL (G1: diacritics,
// letters) with ASCII as G0; G0 is switched by ESC ( F only when the
// character needs another set than the one in force, and the value ends in
// ASCII.  So a text comes out as YAZ writes it.
//
// KeptBytes, the text escape of bytes kept as they came:
//   "~{#" + two upper-case hexadecimal digits per byte + "}" + "?"
// The number braces of "~{n}" with "#" in place of the number: index keys,
// the editor's display and packing treat it as any "~{n}" escape (the "?"
// is its fallback letter), a reader of "~{n}" finds no character number in
// it, and no character read from an input gives it.  The exchange writer
// writes its bytes back as they are in ANSEL (MARC-8), as one substitute
// character in the other codings.
#pragma once

#include <cstdint>
#include <string>

namespace marc8 {

constexpr uint8_t kEsc = 0x1B;

// The set a G0 or G1 designation names: a final byte F ('B', 'N', ...),
// kMultibyte + F for a multibyte set, kTechnique1 + 'g', 'b' or 'p' for the
// sets of ESC g, ESC b and ESC p.
constexpr int kMultibyte = 0x100;
constexpr int kTechnique1 = 0x200;
constexpr int kAscii = 'B';
constexpr int kAnsel = 'E';

// One escape sequence.
struct Designation {
  int length = 0;  // bytes, ESC included
  int g = 0;       // 0 G0, 1 G1
  int set = 0;     // as above
};

// The escape sequence at p (n bytes there, p[0] is ESC): its length, the
// G set and the set it designates; false when the bytes are no escape
// sequence of MARC-8.
bool designation(const uint8_t* p, int n, Designation* d);

// The character of byte b (0x20-0x7E) of the one-byte set ('N', 'Q' or
// 'S'), 0 when the set has none there.  Characters of ASCII (blank, digits
// and signs that Cyrillic sets share with it) are given as themselves.
char32_t setChar(int set, uint8_t b);
// The set ('N', 'Q' or 'S') and byte of a character beyond ASCII, 0 when
// none of the three has it.
int setOf(char32_t cp, uint8_t* byte);

// The writer of one value's bytes in MARC-8 (see above).
class Out {
 public:
  // Appends to out; the value starts with G0 = g0 (as the writer left it
  // before a part of the value, when one is written in parts), own: that
  // set was designated by the writer (not by kept bytes).
  explicit Out(std::string& out, int g0 = kAscii, bool own = false) : out_(out), g0_(g0), own_(own) {}
  // Characters of ASCII (bytes below 0x80).
  void ascii(const char* p, size_t n);
  // Bytes of ANSEL (G1, with an ASCII letter after a diacritic when the
  // table writes a letter so): G0 goes back to ASCII first.
  void ansel(const char* p, size_t n);
  // Byte b of the one-byte set ('N', 'Q' or 'S').
  void inSet(int set, uint8_t b);
  // Bytes kept as they came: written as they are; the sets they designate
  // are the sets in force after them.
  void kept(const uint8_t* p, size_t n);
  // The end of the value: back to ASCII when this writer left it (a set
  // designated by kept bytes is kept as they left it).
  void end();
  // The G0 set in force, and whether this writer designated it.
  int g0() const { return g0_; }
  bool own() const { return own_; }

 private:
  void toG0(int set);
  std::string& out_;
  int g0_;
  bool own_;  // the G0 in force was designated by this writer
};

// KeptBytes: appends the escape of the n bytes at p to out.
void keptEscape(const uint8_t* p, size_t n, std::string& out);
// KeptBytes at t (avail bytes there): the length of the escape with its
// fallback letter, and its bytes in *bytes (when not null); 0 when t holds
// no such escape.
int keptBytes(const uint8_t* t, int avail, std::string* bytes);

}  // namespace marc8
