// MARC-8 in ANSEL exchange records: the escape sequences that switch a
// value to another character set, the reading of a value by its
// designations (MARC8read.cpp), the writer's set switching
// (MARC8write.cpp), and the escape that keeps bytes as they came (the form
// older imports stored).
//
// A value in MARC-8 starts with ASCII as its G0 set (bytes 0x21-0x7E) and
// ANSEL as its G1 set (0xA1-0xFE); the blank 0x20 is a blank in every set.
// An escape sequence (ESC, 0x1B, then intermediate and final bytes)
// designates another set until the next one or the end of the value:
//   ESC ( F, ESC , F        G0 = the one-byte set F
//   ESC ) F, ESC - F        G1 = the one-byte set F
//   ESC $ F, ESC $ ( F,
//   ESC $ , F               G0 = the multibyte set F (F "1": CJK, EACC;
//                           three bytes a character)
//   ESC $ ) F, ESC $ - F    G1 = the multibyte set F
//   ESC g, ESC b, ESC p     G0 = Greek symbols, subscripts, superscripts
//   ESC s                   G0 = ASCII
// F is "B" ASCII, "E" ANSEL, "N" and "Q" Cyrillic, "S" Greek, "2" Hebrew,
// "3" and "4" Arabic, "1" CJK.  A byte of G1 is read as the byte less 0x80
// in its set; 0x88-0x8E are ANSEL's controls whatever G1 holds.  Every
// value begins again in ASCII and ANSEL (as YAZ and MARC::Charset read
// each subfield).  A combining mark stands before the character it marks,
// also across escape sequences; the right half of a double diacritic is
// read as nothing (its left half is the whole mark).
//
// The sets are the LC code tables, generated into MARC8tab.cpp by
// MARC8tab.py from the tables Perl's MARC::Charset ships, with the
// canonical decompositions of Unicode (from Python's unicodedata) that
// the writer uses for a character no set holds whole (a letter with its
// diacritic, written as the diacritic and the letter), and the canonical
// combining classes that put a letter's marks in Unicode's order.
//
// Writing (Out): an ASCII character in the ASCII set, a code of ANSEL as
// its G1 byte, a code of another set in that set as G0; G0 is switched
// only when the character needs another set than the one in force, and
// the value ends in ASCII.  So a text comes out as YAZ writes it.
//
// KeptBytes, the text escape of bytes kept as they came (older imports
// stored MARC-8 they did not read so):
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

// One code of the LC tables: its set (the final byte F, or 'g', 'b', 'p'),
// its code (the byte 0x21-0x7E of the set as G0; 0x88-0x8E for ANSEL's
// controls; three such bytes for CJK, the first in the high byte) and its
// character.
struct Kod {
  uint8_t set;
  uint8_t flags;
  uint32_t code;
  uint32_t ucs;
};
enum : uint8_t {
  kCombining = 1,  // a combining mark, written before its character
  kLeftHalf = 2,   // the left half of a double diacritic
  kRightHalf = 4,  // the right half: read as nothing
  kPreferred = 8,  // the code a writer takes for the character
};
// A canonical decomposition: cp is first followed by the combining mark
// second (0 for a decomposition to one character); composes: canonical
// composition gives cp back (not for the characters Unicode excludes).
struct Rozklad {
  uint32_t cp, first, second;
  uint8_t composes;
};
extern const Kod kKody[];  // by set, then code
extern const int kKodyN;
extern const Rozklad kRozklad[];  // by cp
extern const int kRozkladN;
// The canonical combining class of a combining mark (those of class 0 are
// not listed).
struct Klasa {
  uint32_t cp;
  uint8_t ccc;
};
extern const Klasa kKlasy[];  // by cp
extern const int kKlasyN;

// The set of a code as designations name it (kAnsel for ANSEL's codes,
// which stand in G1 whatever G0 holds).
int setOf(const Kod& k);
// The code of the set (as above) and code, nullptr when the set has none.
const Kod* kod(int set, uint32_t code);
// The code a writer takes for the character, nullptr when no set has it.
const Kod* kodOf(char32_t cp);
// One step of the character's canonical decomposition: false when it has
// none (*mark is 0 for a decomposition to one character).
bool decompose(char32_t cp, char32_t* first, char32_t* mark);
// The character that first followed by the combining mark composes into
// (canonical composition), 0 when none.
char32_t compose(char32_t first, char32_t mark);
// The canonical combining class of the character (0 for a letter).
int combiningClass(char32_t cp);
// The marks that follow one character in canonical order: by their
// combining class, marks of one class in the order they came (a mark of
// class 0 stays where it is).
void canonicalOrder(std::u32string& marks);

// What decode gives beside characters: a byte that no set in force reads
// (kUnread + the byte), before it the designation of that byte's half when
// it is not the value's first (kDesignated + 0x1000 * g + the set), and
// kDangling before combining marks that no character followed (the value
// ended after them).
constexpr char32_t kUnread = 0x200000;
constexpr char32_t kDangling = 0x300000;
constexpr char32_t kDesignated = 0x400000;
// The characters of one value's bytes (n at p), read by the designations,
// appended to out in Unicode's order: each character followed by the
// combining marks that stood before it in the bytes.
void decode(const uint8_t* p, size_t n, std::u32string& out);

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
  // One code of the tables: ASCII and ANSEL as above (ANSEL alone, G0
  // left as it is), any other set as G0.
  void put(const Kod& k);
  // G0 = the set (as designations name it), when it is not in force.
  void designate(int set) { toG0(set); }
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

// The escape sequence that designates the set as G0 (g 0) or G1.
std::string designationBytes(int g, int set);
// KeptBytes: appends the escape of the n bytes at p to out.
void keptEscape(const uint8_t* p, size_t n, std::string& out);
// KeptBytes at t (avail bytes there): the length of the escape with its
// fallback letter, and its bytes in *bytes (when not null); 0 when t holds
// no such escape.
int keptBytes(const uint8_t* t, int avail, std::string* bytes);

}  // namespace marc8
