// MARC-8 escape sequences, the Cyrillic and Greek sets, the set-switching
// writer and the escape of kept bytes (see MARC8.h).
#include "console/MARC8.h"

#include <array>

namespace marc8 {

namespace {

// The character sets of MARC-8 by byte 0x20-0x7E (index b - 0x20).
using Set = std::array<char32_t, 95>;

// Basic Cyrillic (ISO 5427): ASCII's blank, digits and signs at 0x20-0x3F,
// the Russian letters from 0x40, lower case then upper case (Ъ has no place
// among the capitals: it is in the extended set).
Set basicCyrillic() {
  Set s{};
  // Index 0 stands for byte 0x20, so this fills indexes 0 to 31 with bytes that mean themselves,
  // the blank included.
  for (int b = 0x20; b < 0x40; ++b) s[static_cast<size_t>(b - 0x20)] = static_cast<char32_t>(b);
  static const char32_t kLetters[] =
      U"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧ";
  // The string holds 63 letters, 32 small and 31 capital, for bytes 0x40 to 0x7E. The last lands
  // on index 94, the end of the table, so one letter more would be written past it.
  for (int k = 0; kLetters[k]; ++k) s[static_cast<size_t>(0x40 + k - 0x20)] = kLetters[k];
  return s;
}

struct Place {
  uint8_t b;
  char32_t cp;
};

// Places not listed stay 0, which setChar gives back as "no character". A listed byte must lie in
// 0x20-0x7E: nothing here checks the index.
Set fromPlaces(const Place* p, size_t n) {
  Set s{};
  s[0] = U' ';
  for (size_t k = 0; k < n; ++k) s[static_cast<size_t>(p[k].b - 0x20)] = p[k].cp;
  return s;
}

// Extended Cyrillic (ISO 5427 extension): the letters of the other
// Cyrillic alphabets, the old letters, and Ъ.
Set extendedCyrillic() {
  static const Place kPlaces[] = {
      {0x40, U'ґ'}, {0x41, U'ђ'}, {0x42, U'ѓ'}, {0x43, U'є'}, {0x44, U'ё'}, {0x45, U'ѕ'}, {0x46, U'і'},
      {0x47, U'ї'}, {0x48, U'ј'}, {0x49, U'љ'}, {0x4A, U'њ'}, {0x4B, U'ћ'}, {0x4C, U'ќ'}, {0x4D, U'ў'},
      {0x4E, U'џ'}, {0x50, U'ѣ'}, {0x51, U'ѳ'}, {0x52, U'ѵ'}, {0x53, U'ѫ'}, {0x5B, U'['}, {0x5D, U']'},
      {0x5F, U'_'}, {0x60, U'Ґ'}, {0x61, U'Ђ'}, {0x62, U'Ѓ'}, {0x63, U'Є'}, {0x64, U'Ё'}, {0x65, U'Ѕ'},
      {0x66, U'І'}, {0x67, U'Ї'}, {0x68, U'Ј'}, {0x69, U'Љ'}, {0x6A, U'Њ'}, {0x6B, U'Ћ'}, {0x6C, U'Ќ'},
      {0x6D, U'Ў'}, {0x6E, U'Џ'}, {0x6F, U'Ъ'}, {0x70, U'Ѣ'}, {0x71, U'Ѳ'}, {0x72, U'Ѵ'}, {0x73, U'Ѫ'},
  };
  return fromPlaces(kPlaces, sizeof kPlaces / sizeof kPlaces[0]);
}

// Basic Greek (ISO 5428), without its seven combining marks at 0x21-0x27
// (they stand before their letter; the program does not read them).
Set basicGreek() {
  static const Place kPlaces[] = {
      {0x30, U'«'}, {0x31, U'»'}, {0x32, U'“'}, {0x33, U'”'}, {0x34, U'ʹ'}, {0x35, U'͵'}, {0x3B, U'·'},
      {0x3F, U';'}, {0x41, U'Α'}, {0x42, U'Β'}, {0x44, U'Γ'}, {0x45, U'Δ'}, {0x46, U'Ε'}, {0x47, U'Ϛ'},
      {0x48, U'Ϝ'}, {0x49, U'Ζ'}, {0x4A, U'Η'}, {0x4B, U'Θ'}, {0x4C, U'Ι'}, {0x4D, U'Κ'}, {0x4E, U'Λ'},
      {0x4F, U'Μ'}, {0x50, U'Ν'}, {0x51, U'Ξ'}, {0x52, U'Ο'}, {0x53, U'Π'}, {0x54, U'Ϟ'}, {0x55, U'Ρ'},
      {0x56, U'Σ'}, {0x58, U'Τ'}, {0x59, U'Υ'}, {0x5A, U'Φ'}, {0x5B, U'Χ'}, {0x5C, U'Ψ'}, {0x5D, U'Ω'},
      {0x5E, U'Ϡ'}, {0x61, U'α'}, {0x62, U'β'}, {0x63, U'ϐ'}, {0x64, U'γ'}, {0x65, U'δ'}, {0x66, U'ε'},
      {0x67, U'ϛ'}, {0x68, U'ϝ'}, {0x69, U'ζ'}, {0x6A, U'η'}, {0x6B, U'θ'}, {0x6C, U'ι'}, {0x6D, U'κ'},
      {0x6E, U'λ'}, {0x6F, U'μ'}, {0x70, U'ν'}, {0x71, U'ξ'}, {0x72, U'ο'}, {0x73, U'π'}, {0x74, U'ϟ'},
      {0x75, U'ρ'}, {0x76, U'σ'}, {0x77, U'ς'}, {0x78, U'τ'}, {0x79, U'υ'}, {0x7A, U'φ'}, {0x7B, U'χ'},
      {0x7C, U'ψ'}, {0x7D, U'ω'}, {0x7E, U'ϡ'},
  };
  return fromPlaces(kPlaces, sizeof kPlaces / sizeof kPlaces[0]);
}

// The tables are built once, at the first call, and handed out by reference. An unknown set gets
// the all-zero table, so a lookup in it finds nothing instead of failing.
const Set& setTable(int set) {
  static const Set n = basicCyrillic(), q = extendedCyrillic(), s = basicGreek(), none{};
  if (set == 'N') return n;
  if (set == 'Q') return q;
  if (set == 'S') return s;
  return none;
}

bool finalByte(uint8_t c) { return c >= 0x30 && c <= 0x7E; }

const char kHex[] = "0123456789ABCDEF";

// Lower-case digits are refused: keptEscape writes upper case, and other text in the braces is not
// to pass for kept bytes.
int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Fills *d and returns true for a whole sequence; on false *d is left as it was. A sequence cut
// short by n is no sequence.
bool designation(const uint8_t* p, int n, Designation* d) {
  if (n < 2 || p[0] != kEsc) return false;
  const uint8_t a = p[1];
  if (a == 'g' || a == 'b' || a == 'p') {
    *d = {2, 0, kTechnique1 + a};
    return true;
  }
  if (a == 's') {
    *d = {2, 0, kAscii};
    return true;
  }
  // ESC ( N gives length 3, G set 0 and set 'N'; ESC ) N gives the same with G set 1.
  if ((a == '(' || a == ',' || a == ')' || a == '-') && n >= 3 && finalByte(p[2])) {
    *d = {3, (a == ')' || a == '-') ? 1 : 0, p[2]};
    return true;
  }
  if (a != '$' || n < 3) return false;
  const uint8_t b = p[2];
  // The four-byte form needs its own final byte. The signs tested here lie below 0x30, so ESC $ (
  // cut after the sign fails the three-byte test below too. ESC $ 1 gives length 3 and set 0x131.
  if ((b == '(' || b == ',' || b == ')' || b == '-') && n >= 4 && finalByte(p[3])) {
    *d = {4, (b == ')' || b == '-') ? 1 : 0, kMultibyte + p[3]};
    return true;
  }
  if (finalByte(b)) {
    *d = {3, 0, kMultibyte + b};
    return true;
  }
  return false;
}

char32_t setChar(int set, uint8_t b) {
  if (b < 0x20 || b > 0x7E) return 0;
  return setTable(set)[static_cast<size_t>(b - 0x20)];
}

// Sets are searched in the order N, Q, S and the first hit wins. The test for ASCII also keeps a
// cp of 0 from matching the empty places of the tables. *byte is written only on a hit: ґ gives
// 'Q' and 0x40.
int setOf(char32_t cp, uint8_t* byte) {
  if (cp < 0x80) return 0;
  for (int set : {'N', 'Q', 'S'}) {
    const Set& s = setTable(set);
    for (size_t k = 0; k < s.size(); ++k)
      if (s[k] == cp) {
        *byte = static_cast<uint8_t>(k + 0x20);
        return set;
      }
  }
  return 0;
}

// Writes ESC ( F only on a change of set. Back in ASCII there is nothing left for end() to undo,
// so own_ becomes false.
void Out::toG0(int set) {
  if (g0_ == set) return;
  out_ += static_cast<char>(kEsc);
  out_ += '(';
  out_ += static_cast<char>(set);
  g0_ = set;
  own_ = set != kAscii;
}

void Out::ascii(const char* p, size_t n) {
  // An empty run must not cause a switch to ASCII that no character needs.
  if (n == 0) return;
  toG0(kAscii);
  out_.append(p, n);
}

void Out::ansel(const char* p, size_t n) {
  toG0(kAscii);
  out_.append(p, n);
}

void Out::inSet(int set, uint8_t b) {
  toG0(set);
  out_ += static_cast<char>(b);
}

// The bytes go out unchanged; the scan after that only learns which G0 they leave in force, so
// that the next toG0 compares with the truth. G1 designations are passed over, not recorded.
void Out::kept(const uint8_t* p, size_t n) {
  out_.append(reinterpret_cast<const char*>(p), n);
  for (size_t k = 0; k < n; ++k) {
    Designation d;
    if (p[k] != kEsc || !designation(p + k, static_cast<int>(n - k), &d)) continue;
    if (d.g == 0) {
      g0_ = d.set;
      own_ = false;
    }
    // The loop adds 1 itself: a sequence of 3 bytes at k = 5 moves k to 7, and the scan goes on at
    // 8.
    k += static_cast<size_t>(d.length - 1);
  }
}

void Out::end() {
  if (g0_ != kAscii && own_) toG0(kAscii);
}

// Each byte becomes its high and then its low four bits: 1B 28 32 is written as ~{#1B2832}?.
void keptEscape(const uint8_t* p, size_t n, std::string& out) {
  out += "~{#";
  for (size_t k = 0; k < n; ++k) {
    out += kHex[p[k] >> 4];
    out += kHex[p[k] & 15];
  }
  out += "}?";
}

// The shortest escape, with no bytes in it, is 5 characters long. When the result is 0, *bytes may
// already hold the pairs read before the fault, so look at the result first.
int keptBytes(const uint8_t* t, int avail, std::string* bytes) {
  if (avail < 5 || t[0] != '~' || t[1] != '{' || t[2] != '#') return 0;
  int p = 3;
  if (bytes) bytes->clear();
  // Digits are taken in pairs. With an odd number of them the brace falls in the second place of a
  // pair, is no digit, and the text is refused.
  for (; p + 1 < avail && t[p] != '}'; p += 2) {
    const int hi = hexDigit(t[p]), lo = hexDigit(t[p + 1]);
    if (hi < 0 || lo < 0) return 0;
    if (bytes) *bytes += static_cast<char>(hi << 4 | lo);
  }
  // The brace must be there, but the fallback letter may be missing when the text ends at the
  // brace; the length then stops after the brace.
  if (p >= avail || t[p] != '}') return 0;
  // The brace and the fallback letter.
  return p + 1 < avail ? p + 2 : p + 1;
}

}  // namespace marc8
