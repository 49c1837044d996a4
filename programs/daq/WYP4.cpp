// The ISO 2709 record writer (see WYP4.h).
#include "programs/daq/WYP4.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "exchange/MARC8.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"
#include "storage/description.h"

int WskKod2 = 0;
int REKdlu4 = 0;
int REKplu = 0;
int REK008 = 0;
int REKkre = 0;
char SEPfldX = 30, SEPrecX = 29, SEPsubX = 31;
char LEADER[24];
int Lbla = 0;
int Lzast = 0;

const Pole008 TAB008a[15] = {
    {'a', 6}, {'b', 1}, {'c', 4}, {'d', 4}, {'e', 3}, {'f', 1}, {'g', 2}, {'h', 1},
    {'m', 1}, {'n', 1}, {'o', 9}, {'i', 1}, {'p', 1}, {'j', 3}, {'k', 2},
};

namespace {

constexpr int kCodingIso6937 = 1;
constexpr int kCodingAnsel = 2;
constexpr int kCodingUtf8 = 3;
constexpr int kMaxFieldLength = 9999;    // four digits
constexpr int kMaxRecordLength = 99999;  // five digits
constexpr int kDirectoryRoom = 20000;    // entries of one record

// ---- the document in the record buffer

int entries() { return OPIdok1.h.count; }
int elementAt(int i) { return OPIdok1.e[i].element; }
const uint8_t* textAt(int i) { return BUFOR1 + OPIdok1.e[i].position; }
int textLength(const uint8_t* t) {
  int n = 0;
  while (t[n] != kTextEnd) ++n;
  return n;
}
bool isSubfieldEntry(int i) { return i >= 0 && i < entries() && CZYpole(elementAt(i)); }

// The first character of an element's name in the export mask (the filler
// read as a blank), a blank for an empty name.
char nameChar(int e, int k) {
  const MaskElement& m = OPInaz.el[e];
  if (k >= m.nameLen || k >= kElementNameSize) return ' ';
  const uint8_t c = static_cast<uint8_t>(m.name[k]);
  return c == kNameFiller ? ' ' : static_cast<char>(c);
}
bool blankName(int e) { return nameChar(e, 0) == ' '; }

// The field "LDR" of the structure (also when it has none of the leader's
// subfields), -1 when none.
int ldrField() {
  static const unsigned char kLdr[] = "LDR";
  return SZSTRP(kLdr, 3);
}

// The first value of element e in the document, nullptr when it has none.
const uint8_t* firstValue(int e) {
  if (e < 0) return nullptr;
  for (int i = 0; i < entries(); ++i)
    if (elementAt(i) == e) return textAt(i);
  return nullptr;
}

// The value of LDR subfield k of the leader map (0 b ... 11 m, 12 a).
const uint8_t* ldrValue(int k) {
  if (LDRnropP[0] < 0) return nullptr;
  return firstValue(LDRnropP[k + 1]);
}

// ---- output bytes

// The record being assembled; kept across records so that its room is
// taken once.
std::string g_data;
std::string g_dir;

void putUtf8(std::string& out, char32_t ch) { plat::append_utf8(out, ch); }

// "+" a blank and "!" "|" in 00x fields when asked.
char controlChar(uint8_t c) {
  if (REKplu && c == '+') return ' ';
  if (REKplu && c == '!') return '|';
  return static_cast<char>(c);
}

// ---- value conversion

// The database's byte in Mazovia, where the tables' letters are.
uint8_t toMazovia(uint8_t c) {
  if (wsklitM == 0 || c < 128) return c;
  return static_cast<uint8_t>(WGtab(c, 2 * wsklitM + 3, 3, 4));
}

// The length of the longest internal text of the coding's table.
int longestPattern(const ZnakISO* table) {
  static const ZnakISO* measured = nullptr;
  static int longest = 0;
  if (measured != table) {
    longest = 1;
    for (int i = 0; !(table[i].ext[0] == 'q' && table[i].ext[1] == 0); ++i) {
      const int n = static_cast<int>(std::strlen(table[i].in));
      if (n > longest) longest = n;
    }
    measured = table;
  }
  return longest;
}

// A byte that no step but 7 touches: below the tables' bytes, not "~",
// nor a mark or an ISIS separator.
bool plainByte(uint8_t c) { return c < 0x7E && c != '|' && c != '#' && c != '^'; }

// The row of the coding's table whose internal text starts the value w at
// p (matched in Mazovia, where the tables' letters are), with its length
// in *len; -1 when none.
int tableRow(const ZnakISO* table, const std::string& w, int p, int* len) {
  static std::string m;
  const int rest = static_cast<int>(w.size()) - p;
  // No pattern is longer than the table's longest, so only that much is
  // turned.
  const int span = rest < longestPattern(table) ? rest : longestPattern(table);
  const uint8_t* from = reinterpret_cast<const uint8_t*>(w.data()) + p;
  if (wsklitM != 0) {
    m.assign(w, static_cast<size_t>(p), static_cast<size_t>(span));
    for (char& b : m) b = static_cast<char>(toMazovia(static_cast<uint8_t>(b)));
    from = reinterpret_cast<const uint8_t*>(m.data());
  }
  return WYP4wpr4(table, from, span, len);
}

// UTF-8 bytes of one combining diacritical mark (U+0300 to U+036F).
bool combiningMark(const char* u, size_t n) {
  if (n != 2) return false;
  const uint8_t a = static_cast<uint8_t>(u[0]), b = static_cast<uint8_t>(u[1]);
  return (a == 0xCC && b >= 0x80 && b <= 0xBF) || (a == 0xCD && b >= 0x80 && b <= 0xAF);
}

// In UTF-8, the character of the value w at p that a bare diacritic before
// it belongs to, appended to out: a letter, digit or sign of ASCII, a letter
// of the table, a "~{n}" escape or the code page's character.  The bytes
// taken, or 0 when nothing there can carry the mark (the end, a blank,
// another mark, a byte the conversion rewrites before the table).
int putBaseUtf8(const std::string& w, int p, std::string& out) {
  if (p >= static_cast<int>(w.size())) return 0;
  const uint8_t c = static_cast<uint8_t>(w[static_cast<size_t>(p)]);
  if (c > ' ' && plainByte(c)) {
    out += static_cast<char>(c);
    return 1;
  }
  if (c <= 0x7D) return 0;
  const uint8_t next = p + 1 < static_cast<int>(w.size()) ? static_cast<uint8_t>(w[static_cast<size_t>(p) + 1]) : 0;
  if (c == '~' && (next == 'M' || next == 'T' || next == 'G' || next == '(' || next == ')' || next == ';'))
    return 0;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(w.data()) + p;
  uint8_t u[8];
  int consumed = 0;
  const int k = WYP4wpr4a(TABunik, at, static_cast<int>(w.size()) - p, &consumed, u);
  if (k > 0) {
    if (combiningMark(reinterpret_cast<const char*>(u), static_cast<size_t>(k))) return 0;
    out.append(reinterpret_cast<const char*>(u), static_cast<size_t>(k));
    return consumed;
  }
  int len = 0;
  const int row = tableRow(TABunik, w, p, &len);
  if (row >= 0) {
    const char* ext = TABunik[row].ext;
    if (combiningMark(ext, std::strlen(ext))) return 0;
    out += ext;
    return len;
  }
  if (c < 0x80 || c == 0xBA) return 0;
  putUtf8(out, plat::glyph(wsklitM, c));
  return 1;
}

// The code point of the single character that UTF-8 bytes u hold, 0 when
// they hold none or more than one.
char32_t onlyCodePoint(const char* u) {
  const auto* b = reinterpret_cast<const uint8_t*>(u);
  const int n = b[0] < 0x80 ? 1 : b[0] >= 0xF0 ? 4 : b[0] >= 0xE0 ? 3 : b[0] >= 0xC0 ? 2 : 0;
  if (n == 0 || std::strlen(u) != static_cast<size_t>(n)) return 0;
  char32_t cp = n == 1 ? b[0] : b[0] & (0x7F >> n);
  for (int k = 1; k < n; ++k) cp = cp << 6 | (b[k] & 0x3F);
  return cp;
}

// The row of the UTF-8 table for the value w at p (whatever the coding in
// use), with its length in *len; -1 when none.
int unicodeRow(const std::string& w, int p, int* len) { return tableRow(TABunik, w, p, len); }

// The bytes of the value w from p that make one stored character: a letter
// or byte, "~~", a "~{n}" escape with its fallback letter (KeptBytes too),
// "~N" and its byte, an escape of the UTF-8 table ("~" and a mark and a
// letter, a sign), a bare diacritic with the character it belongs to.
int storedLength(const std::string& w, int p) {
  const int size = static_cast<int>(w.size());
  if (w[static_cast<size_t>(p)] != '~' || p + 1 >= size) return 1;
  const char next = w[static_cast<size_t>(p) + 1];
  if (next == '{') {
    const size_t close = w.find('}', static_cast<size_t>(p) + 2);
    if (close == std::string::npos) return size - p;
    return std::min(static_cast<int>(close) + 2, size) - p;
  }
  if (next == 'N') return std::min(3, size - p);
  if (next == '~') return 2;
  int len = 0;
  const int row = unicodeRow(w, p, &len);
  if (row < 0) return 2;
  const char* ext = TABunik[row].ext;
  if (combiningMark(ext, std::strlen(ext)) && p + len < size) return len + storedLength(w, p + len);
  return len;
}

// The character that the stored text of len bytes at p names: the number
// of "~{n}", the character of a row of the UTF-8 table (a diacritic with
// the letter after it composed, when Unicode composes them), a byte beyond
// ASCII as the database's code page has it; 0 when it names none (kept
// bytes, "~N", an escape of no table).
char32_t storedChar(const std::string& w, int p, int len) {
  const int size = static_cast<int>(w.size());
  const uint8_t c = static_cast<uint8_t>(w[static_cast<size_t>(p)]);
  if (c >= 0x80) return len == 1 ? plat::glyph(wsklitM, c) : 0;
  if (c != '~') return c > ' ' && c < 0x7F && len == 1 ? c : 0;
  if (p + 1 >= size) return 0;
  if (w[static_cast<size_t>(p) + 1] == '{') {
    int q = p + 2;
    const bool hex = q < size && (w[static_cast<size_t>(q)] == 'x' || w[static_cast<size_t>(q)] == 'X');
    if (hex) ++q;
    char32_t cp = 0;
    for (; q < size && w[static_cast<size_t>(q)] != '}'; ++q) {
      const int d = asciiUpper(static_cast<uint8_t>(w[static_cast<size_t>(q)]));
      const int v = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
      if (v < 0 || cp > 0x10FFFF) return 0;
      cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    return q < size && cp > 0 && cp <= 0x10FFFF ? cp : 0;
  }
  int n = 0;
  const int row = unicodeRow(w, p, &n);
  if (row < 0) return 0;
  const char32_t cp = onlyCodePoint(TABunik[row].ext);
  if (n >= len) return cp;
  // A diacritic with the character after it.
  const char32_t base = storedChar(w, p + n, len - n);
  const char32_t composed = base != 0 ? marc8::compose(base, cp) : 0;
  return composed != 0 ? composed : cp;
}

// The row of the coding's table that writes the character cp, -1 when
// none: the row of its "~{n}" escape, of a form the UTF-8 table reads as
// cp ("~e" for the euro sign, "~4a" for a with the breve), or of the
// diacritic's escape and the letter of its decomposition.
int rowOfChar(const ZnakISO* table, char32_t cp) {
  std::string u, form = "~{" + std::to_string(cp) + "}x";
  int len = 0;
  if (const int row = WYP4wpr4(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
      row >= 0 && len == static_cast<int>(form.size()))
    return row;
  plat::append_utf8(u, cp);
  for (int i = 0; !(TABunik[i].ext[0] == 'q' && TABunik[i].ext[1] == 0); ++i) {
    if (u != TABunik[i].ext) continue;
    form = TABunik[i].in;
    const int row = WYP4wpr4(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
    if (row >= 0 && len == static_cast<int>(form.size())) return row;
  }
  char32_t first = 0, mark = 0;
  if (!marc8::decompose(cp, &first, &mark) || mark == 0 || first >= 0x80) return -1;
  std::string m;
  plat::append_utf8(m, mark);
  for (int i = 0; !(TABunik[i].ext[0] == 'q' && TABunik[i].ext[1] == 0); ++i) {
    const char* in = TABunik[i].in;
    if (m != TABunik[i].ext || in[0] != '~' || in[1] == 0 || in[2] != 0) continue;
    form = std::string(in) + static_cast<char>(first);
    const int row = WYP4wpr4(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
    if (row >= 0 && len == static_cast<int>(form.size())) return row;
  }
  return -1;
}

// In ISO 6937, whether the diacritic byte ext[0] and the stored letter at
// p of w make one character of the coding.
bool combines(const char* ext, const std::string& w, int p) {
  if (p >= static_cast<int>(w.size())) return false;
  return ISO6937para(static_cast<uint8_t>(ext[0]), static_cast<uint8_t>(w[static_cast<size_t>(p)]));
}

// Where the last character of a value went in the output: ISO 6937 and
// ANSEL write a diacritic before its letter, and a diacritic that the
// database stores after its letter (PtrKpo) is put in front of it there.
struct Letters {
  size_t start = std::string::npos;  // the last character's first byte
  size_t base = std::string::npos;   // its letter, after the diacritics before it
  bool marked = false;               // a diacritic was written for the next one
  bool substituted = false;          // the last character is a counted substitute
  std::string right;                 // written before the next character
};

// A character is written next at the end of out: where it begins (at the
// diacritic written for it, if any), with the right half of a double
// diacritic before it.
void nextLetter(std::string& out, Letters& l) {
  if (!l.marked) l.start = out.size();
  l.marked = false;
  l.substituted = false;
  if (!l.right.empty()) {
    out.insert(l.start, l.right);
    l.right.clear();
  }
  l.base = out.size();
}

// A byte that MARC-8 reads as a character where a value starts (ASCII
// as G0, ANSEL as G1).
bool anselReads(uint8_t b) {
  if (b < 0x80) return b >= 0x20 && b < 0x7F;
  if (b >= 0x88 && b <= 0x8E) return marc8::kod(marc8::kAnsel, b) != nullptr;
  return b >= 0xA1 && b <= 0xFE && marc8::kod(marc8::kAnsel, b - 0x80u) != nullptr;
}

// A combining mark, as the database stores one after its letter: a mark
// of the combining block (U+0300 to U+036F) or any mark of a combining
// class (Hebrew points, Arabic vowel signs, ...), so that a letter with
// its points is one character, written whole or one substitute.
bool combiningChar(char32_t cp) { return (cp >= 0x300 && cp <= 0x36F) || marc8::combiningClass(cp) != 0; }

// The writer of one subfield value, or of one control field's text, in the
// output coding (the conversion WYP4.h describes).  In ANSEL it writes MARC-8: the G0 set is
// switched for Cyrillic and Greek letters and back (exchange/MARC8.h).
//
// A stored character that the output coding lacks (a character that no
// table row and no MARC-8 set writes, kept bytes beyond ANSEL, "~N" and its
// byte in UTF-8) is written as one substitute, "?" (U+FFFD in UTF-8), and
// counted in Lzast; so a control field (control) never changes its length,
// where also an escape of no table or a byte no row writes is one
// substitute.  "~N" and its byte, a byte the input could not read, is that
// byte again in ANSEL, a substitute in the other codings.
class ValueWriter {
 public:
  ValueWriter(std::string& out, bool control)
      : out_(out), m8_(out), table_(tableOf(WskKod2)), control_(control), valueStart_(out.size()) {}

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
    nextLetter(out_, letters_);
  }
  bool ansel() const { return WskKod2 == kCodingAnsel; }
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
    if (WskKod2 == kCodingUtf8) putUtf8(out_, 0xFFFD);
    else ascii('?');
    ++Lzast;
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
  // diacritic that the database stores after its letter (PtrKpo) goes in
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
  bool control_;
  size_t valueStart_;  // where the value begins in out_
  std::string w_;
  Letters letters_;
};

void ValueWriter::utf8Char(char32_t ch) {
  char32_t first = 0, mark = 0;
  if (marc8::decompose(ch, &first, &mark) && mark == 0) ch = first;
  size_t at = out_.size();
  while (at > valueStart_ && (static_cast<uint8_t>(out_[at - 1]) & 0xC0) == 0x80) --at;
  if (at > valueStart_) {
    --at;
    const char32_t before = onlyCodePoint(out_.c_str() + at);
    const char32_t composed = before != 0 ? marc8::compose(before, ch) : 0;
    if (composed != 0) {
      out_.erase(at);
      ch = composed;
    }
  }
  putUtf8(out_, ch);
}

bool ValueWriter::recompose(char32_t mark) {
  if (letters_.substituted || letters_.start == std::string::npos || letters_.start >= out_.size()) return false;
  const auto* last = reinterpret_cast<const uint8_t*>(out_.data()) + letters_.start;
  const int bytes = static_cast<int>(out_.size() - letters_.start);
  int len = 0;
  const int read = PtrKwej(table_, last, bytes, 0, &len);
  char32_t cp = 0;
  if (read >= 0 && len == bytes) {
    const std::string in = table_[read].in;
    if (in.size() == 1 && static_cast<uint8_t>(in[0]) >= 0x80) return false;
    cp = storedChar(in, 0, static_cast<int>(in.size()));
  } else if (bytes == 1 && last[0] > ' ' && last[0] < 0x7F) {
    cp = last[0];
  }
  const char32_t composed = cp != 0 ? marc8::compose(cp, mark) : 0;
  const int row = composed != 0 ? rowOfChar(table_, composed) : -1;
  if (row < 0 || PtrKpo(table_, row) || PtrKprzed(table_, row)) return false;
  out_.erase(letters_.start);
  letters_.right.clear();
  letters_.base = letters_.start;
  tableBytes(table_[row].ext);
  return true;
}

void ValueWriter::substituteLetter() {
  // A letter already substituted takes its marks with it.
  if (letters_.substituted) return;
  if (letters_.start == std::string::npos || letters_.start > out_.size()) {
    // No letter before the mark: the mark alone is the substitute.  (In
    // MARC-8 a letter begins after the escape sequence of its set, so
    // taking it away leaves the sets in force as the writer holds them.)
    startLetter();
    substitute(0);
    return;
  }
  out_.erase(letters_.start);
  letters_.right.clear();
  letters_.base = letters_.start;
  substitute(0);
}

void ValueWriter::markAfter(const std::string& bytes, const char* right) {
  const bool letter = letters_.start != std::string::npos && letters_.base != std::string::npos &&
                      letters_.base <= out_.size() && !letters_.substituted;
  // ISO 6937: one diacritic, on a letter it combines with.
  const bool fits = WskKod2 == kCodingIso6937
                        ? letter && letters_.base == letters_.start && letters_.base + 1 == out_.size() &&
                              ISO6937para(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(out_.back()))
                        : ansel() && letter;
  if (!fits) {
    substituteLetter();
    return;
  }
  out_.insert(letters_.base, bytes);
  letters_.base += bytes.size();
  letters_.right = right;
}

void ValueWriter::putRow(int row) {
  const char* ext = table_[row].ext;
  if (PtrKpo(table_, row)) {
    markAfter(ext, PtrKpara(table_, row));
    return;
  }
  startLetter();
  // ISO 6937 writes the hard and soft signs ("~M" and "~T" kept as the
  // Cyrillic letters, J=X) as apostrophes: substitutes, and in a control
  // field one character.
  const char* in = table_[row].in;
  if (WskKod2 == kCodingIso6937 && in[0] == '~' && (in[1] == 'M' || in[1] == 'T') && in[2] == 0) {
    if (control_ && ext[0] != 0 && ext[1] != 0) {
      substitute(0);
      return;
    }
    ++Lzast;
    letters_.substituted = true;
  }
  tableBytes(ext);
  // A diacritic begins the character that it marks (a second one before
  // the same letter keeps that beginning); a row of diacritics and a letter
  // has its letter after them.
  letters_.marked = PtrKprzed(table_, row);
  const auto* e = reinterpret_cast<const uint8_t*>(ext);
  for (size_t k = 0; e[k] != 0 && e[k + 1] != 0; ++k) {
    const bool diacritic = WskKod2 == kCodingIso6937 ? e[k] >= 0xC1 && e[k] <= 0xCF : ansel() && e[k] >= 0xE0;
    if (!diacritic) break;
    letters_.base = letters_.start + k + 1;
  }
}

void ValueWriter::kept(const std::string& bytes, int len) {
  if (ansel()) {
    m8_.kept(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Kept bytes are no letter a mark after them could be put on (nor
    // taken away with): such a mark stands on nothing.
    letters_.start = letters_.base = std::string::npos;
    letters_.substituted = false;
  } else {
    startLetter();
    substitute(len);
  }
}

void ValueWriter::marc8Code(const marc8::Kod& k, bool after) {
  const size_t codeLength = k.set == '1' ? 3 : 1;
  if (after) {
    // Before the letter: in ANSEL (G1) or the set in force its byte, in
    // another set behind its designation and back (the mark holds across
    // escape sequences).
    std::string code;
    marc8::Out in(code, m8_.g0());
    in.put(k);
    in.designate(m8_.g0());
    markAfter(code, "");
    return;
  }
  m8_.put(k);
  letters_.start = letters_.base = out_.size() - codeLength;
}

bool ValueWriter::marc8Char(char32_t cp) {
  if (const marc8::Kod* k = marc8::kodOf(cp)) {
    // A mark stored after its letter keeps that letter's place.
    const bool mark = (k->flags & marc8::kCombining) != 0;
    if (!mark) startLetter(marc8::setOf(*k));
    marc8Code(*k, mark);
    return true;
  }
  // The letter and its diacritics (all of them in the sets): taken apart
  // until a letter of the sets is left (ơ and ư of ANSEL under a
  // Vietnamese tone mark).
  std::vector<const marc8::Kod*> marks;
  char32_t first = 0, mark = 0;
  while (marc8::decompose(cp, &first, &mark)) {
    if (mark != 0) {
      const marc8::Kod* k = marc8::kodOf(mark);
      if (!k || !(k->flags & marc8::kCombining)) return false;
      marks.insert(marks.begin(), k);
    }
    cp = first;
    const marc8::Kod* whole = marc8::kodOf(cp);
    if (whole && !(whole->flags & marc8::kCombining)) break;
  }
  const marc8::Kod* base = marc8::kodOf(cp);
  if (!base || (base->flags & marc8::kCombining) || marks.empty()) return false;
  startLetter(marc8::setOf(*base));
  // The character begins at its first diacritic (after a set's escape).
  marks.push_back(base);
  size_t start = std::string::npos;
  for (const marc8::Kod* k : marks) {
    m8_.put(*k);
    if (start == std::string::npos) start = out_.size() - (k->set == '1' ? 3 : 1);
  }
  letters_.start = start;
  letters_.base = out_.size() - (base->set == '1' ? 3 : 1);
  return true;
}

int ValueWriter::character(const uint8_t* v, int size) {
  w_.assign(reinterpret_cast<const char*>(v), static_cast<size_t>(size));
  int len = storedLength(w_, 0);
  // The combining marks stored after the letter are of its character.
  while (len + 1 < size && w_[static_cast<size_t>(len)] == '~' && w_[static_cast<size_t>(len) + 1] == '{') {
    const int more = storedLength(w_, len);
    if (!combiningChar(storedChar(w_, len, more))) break;
    len += more;
  }
  convert(v, len);
  return len;
}

void ValueWriter::convert(const uint8_t* src, int n) {
  // A working copy: the rewrites before the table act on it.
  std::string& w = w_;
  w.assign(reinterpret_cast<const char*>(src), static_cast<size_t>(n));
  // "+" and "!" standing for a blank and the fill character; the byte
  // after a "~" belongs to its escape ("~!" is the inverted exclamation
  // mark) and stays.
  if (control_ && REKplu)
    for (size_t k = 0; k < w.size(); ++k) {
      if (w[k] == '~') {
        ++k;
        continue;
      }
      w[k] = controlChar(static_cast<uint8_t>(w[k]));
    }
  const int dropBars = REKkre && !control_;
  for (int p = 0; p < static_cast<int>(w.size());) {
    uint8_t c = static_cast<uint8_t>(w[static_cast<size_t>(p)]);
    if (plainByte(c)) {
      // A run of bytes that nothing changes goes as it stands.
      int q = p + 1;
      while (q < static_cast<int>(w.size()) && plainByte(static_cast<uint8_t>(w[static_cast<size_t>(q)]))) ++q;
      startLetter();
      ascii(w.data() + p, static_cast<size_t>(q - p));
      if (q - p > 1) letters_.start = letters_.base = out_.size() - 1;
      p = q;
      continue;
    }
    const uint8_t next = p + 1 < static_cast<int>(w.size()) ? static_cast<uint8_t>(w[static_cast<size_t>(p) + 1]) : 0;
    // A literal "~" (stored "~~") is one character and never the start of
    // an escape: with a coding the table writes it as one "~",
    // without one it goes as stored.
    if (c == '~' && next == '~' && WskKod2 == 0) {
      out_ += "~~";
      p += 2;
      continue;
    }
    // Bytes kept as they came (MARC8.h): as stored without a coding.
    std::string bytes;
    if (WskKod2 != 0) {
      if (const int len = marc8::keptBytes(reinterpret_cast<const uint8_t*>(w.data()) + p, static_cast<int>(w.size()) - p, &bytes)) {
        kept(bytes, len);
        p += len;
        continue;
      }
      // A byte the input could not read ("~N" and the byte): that byte
      // again in ANSEL when MARC-8 does not read it either (a MARC-8 byte
      // no set read); a byte that ANSEL reads came from another coding,
      // where it was no character, and is not written as another one: a
      // substitute, as in the other codings.
      if (c == '~' && next == 'N' && p + 2 < static_cast<int>(w.size())) {
        startLetter();
        const auto b = static_cast<uint8_t>(w[static_cast<size_t>(p) + 2]);
        if (!ansel() || anselReads(b)) substitute(3);
        else raw(b);
        p += 3;
        continue;
      }
    }
    // 1. Apostrophe and quotes.
    if (c == '~' && (((next == 'M' || next == 'T') && !(MENwskIm & kMenImEscapesMT)) || next == 'G')) {
      w.erase(static_cast<size_t>(p), 1);
      w[static_cast<size_t>(p)] = next == 'M' ? '\'' : '"';
      continue;
    }
    // 2. Brackets of a text escape.
    if (c == '~' && next == '(') {
      w.erase(static_cast<size_t>(p), 2);
      continue;
    }
    if (c == '~' && next == ')') {
      const uint8_t after = p + 2 < static_cast<int>(w.size()) ? static_cast<uint8_t>(w[static_cast<size_t>(p) + 2]) : 0;
      if (after != '1' && after != '2' && after != '3') {
        w.erase(static_cast<size_t>(p), 2);
        continue;
      }
    }
    // 3. "~;x" is "x`".
    if (c == '~' && next == ';' && p + 2 < static_cast<int>(w.size())) {
      w[static_cast<size_t>(p)] = w[static_cast<size_t>(p) + 2];
      w[static_cast<size_t>(p) + 1] = '`';
      w.erase(static_cast<size_t>(p) + 2, 1);
      continue;
    }
    // 4. Marks that are never written.
    if (c == 0xBA || (c == '|' && dropBars)) {
      ++p;
      continue;
    }
    // 5. ISIS keeps its separators out of values.
    if (RDwy == 5 && (c == '#' || c == '^')) {
      startLetter();
      ascii(' ');
      ++Lbla;
      ++p;
      continue;
    }
    // 6. The coding's table.
    if (WskKod2 != 0 && c > 0x7D) {
      const int rest = static_cast<int>(w.size()) - p;
      const uint8_t* at = reinterpret_cast<const uint8_t*>(w.data()) + p;
      if (WskKod2 == kCodingUtf8) {
        uint8_t u[8];
        int consumed = 0;
        const int k = WYP4wpr4a(table_, at, rest, &consumed, u);
        if (k > 0) {
          const std::string bytes(reinterpret_cast<const char*>(u), static_cast<size_t>(k));
          const char32_t ch = onlyCodePoint(bytes.c_str());
          if (ch != 0) utf8Char(ch);
          else out_ += bytes;
          p += consumed;
          continue;
        }
      }
      int len = 0;
      const int row = tableRow(table_, w, p, &len);
      if (row >= 0) {
        const char* ext = table_[row].ext;
        // A bare diacritic ("~'" before a letter the table has no entry
        // for) is stored before its letter, as ISO 6937 and ANSEL write
        // it; Unicode has the combining mark after its letter.
        if (WskKod2 == kCodingUtf8 && combiningMark(ext, std::strlen(ext))) {
          // The marks stored before the same letter, in their order.
          std::u32string marks(1, onlyCodePoint(ext));
          int q = p + len;
          for (int more = 0; q < static_cast<int>(w.size()); q += more) {
            const int r = tableRow(table_, w, q, &more);
            if (r < 0 || !combiningMark(table_[r].ext, std::strlen(table_[r].ext))) break;
            marks += onlyCodePoint(table_[r].ext);
          }
          const int base = putBaseUtf8(w, q, out_);
          // Marks on no character (at the value's end, before a blank or a
          // sign) stand on a no-break space, so that they mark no letter
          // before them.
          if (base == 0) out_ += "\xC2\xA0";
          for (const char32_t m : marks) utf8Char(m);
          p = q + base;
          continue;
        }
        // ISO 6937 combines a diacritic with some letters only: before any
        // other character (or none) the two are one character the coding
        // lacks.
        if (WskKod2 == kCodingIso6937 && PtrKprzed(table_, row) && !combines(ext, w, p + len)) {
          startLetter();
          p += substitute(storedLength(w, p));
          continue;
        }
        putRow(row);
        p += len;
        continue;
      }
      // No entry: in ANSEL any character of the MARC-8 sets; with UTF-8
      // the code page's character; a character that the coding lacks is a
      // counted substitute; bytes that name no character as they are.
      const int size = storedLength(w, p);
      char32_t cp = storedChar(w, p, size);
      // A combining mark stored after its letter: before the letter where
      // the coding puts that diacritic on it, else the letter and its marks
      // are one substitute (Windows 1250 has no non-spacing diacritic).
      if (combiningChar(cp) && WskKod2 != kCodingUtf8) {
        // A bare diacritic with a letter it does not compose with (its own
        // row would have written it): one character the coding lacks.
        if (w[static_cast<size_t>(p) + 1] != '{') {
          startLetter();
          p += substitute(size);
          continue;
        }
        const int bare = WskKod2 == kCodingIso6937 ? rowOfChar(table_, cp) : -1;
        if (ansel()) {
          if (!marc8Char(cp)) substituteLetter();
        } else if (!recompose(cp)) {
          if (bare >= 0 && PtrKprzed(table_, bare)) markAfter(table_[bare].ext, "");
          else substituteLetter();
        }
        p += size;
        continue;
      }
      // A character whose canonical equivalent is another one (the Greek
      // question mark is ";", the ano teleia the middle dot) is written as
      // that one.
      char32_t first = 0, mark = 0;
      if (cp != 0 && marc8::decompose(cp, &first, &mark) && mark == 0) {
        if (first < 0x80) {
          startLetter();
          ascii(static_cast<char>(first));
          p += size;
          continue;
        }
        cp = first;
      }
      if (ansel() && cp != 0 && marc8Char(cp)) {
        p += size;
        continue;
      }
      // The character in another of its stored forms ("~{8364}E" as "~e").
      const int other = cp != 0 && !ansel() && WskKod2 != kCodingUtf8 ? rowOfChar(table_, cp) : -1;
      if (other >= 0) {
        putRow(other);
        p += size;
        continue;
      }
      startLetter();
      if (WskKod2 == kCodingUtf8 && c >= 0x80) {
        putUtf8(out_, plat::glyph(wsklitM, c));
        ++p;
        continue;
      }
      if (control_ || cp != 0) {
        p += substitute(size);
        continue;
      }
      raw(c);
      ++p;
      continue;
    }
    // 7. Any other byte as it stands.
    startLetter();
    raw(c);
    ++p;
  }
}

// Converts one subfield value into out.  control: the value of
// a control field of the text export ("+" and "!" replaced first when
// asked; "|" kept; a character the coding lacks is a substitute).
void convertValue(const uint8_t* src, int n, std::string& out, bool control = false) {
  ValueWriter v(out, control);
  v.convert(src, n);
  v.end();
}

// n characters of a value (blanks when it is shorter or missing), as 00x
// characters: one output character per stored character.
void putFixed(ValueWriter& v, const uint8_t* t, int n) {
  int k = 0;
  if (t) {
    const int size = textLength(t);
    for (int at = 0; k < n && at < size; ++k) at += v.character(t + at, size - at);
  }
  v.blanks(n - k);
}

// ---- fields

// A byte of a tag or a subfield code: those places hold one byte, so in
// UTF-8 a byte beyond ASCII (not a character of its own there) is written
// as a blank; the other codings take it as it is.
char asciiInUtf8(char c) {
  return WskKod2 == kCodingUtf8 && static_cast<uint8_t>(c) >= 0x80 ? ' ' : c;
}

// The indicators of the field at entry f.
void putIndicators(int f, std::string& out) {
  char ind[2] = {' ', ' '};
  for (int i = f + 1; isSubfieldEntry(i); ++i) {
    if (!blankName(elementAt(i))) continue;
    const uint8_t* t = textAt(i);
    // "." a blank, "!" the fill character "|" (as the readers store it).
    auto indicator = [](uint8_t c) { return c == '.' ? ' ' : c == '!' ? '|' : static_cast<char>(c); };
    if (t[0] != kTextEnd) {
      ind[0] = indicator(t[0]);
      if (t[1] != kTextEnd) ind[1] = indicator(t[1]);
    }
    break;
  }
  // In UTF-8 an indicator is one character of one byte: a byte beyond
  // ASCII would not be a character there, and is written as a blank.
  if (WskKod2 == kCodingUtf8)
    for (char& c : ind)
      if (static_cast<uint8_t>(c) >= 0x80) c = ' ';
  if (RDwy != 5) {
    out.append(ind, 2);
    return;
  }
  if (ind[0] == ' ' && ind[1] == ' ') return;
  out += ind[0];
  if (ind[1] != ' ') out += ind[1];
}

// 008 in mode T: the subfields of TAB008a by their names.
void put008T(int f, ValueWriter& out) {
  for (const Pole008& p : TAB008a) {
    const uint8_t* v = nullptr;
    for (int i = f + 1; isSubfieldEntry(i) && !v; ++i)
      if (nameChar(elementAt(i), 0) == p.code) v = textAt(i);
    putFixed(out, v, p.width);
  }
}

// 008 in mode L: the subfields a to u by the row of the document type.
void put008L(int f, ValueWriter& out) {
  const char* row = Tab008L[TypDok >= 0 && TypDok <= 12 ? TypDok : 0];
  for (int k = 0; k < 21; ++k) {
    const int width = row[k] - '0';
    if (width == 0) continue;
    const uint8_t* v = nullptr;
    for (int i = f + 1; isSubfieldEntry(i) && !v; ++i)
      if (elementAt(i) == P008qq[k + 1]) v = textAt(i);
    putFixed(out, v, width);
  }
}

// A control field of kinds 6 and 7.
void putControlField(int f, bool is008, std::string& out) {
  ValueWriter v(out, true);
  if (is008 && REK008 == 1) put008T(f, v);
  else if (is008 && REK008 == 2) put008L(f, v);
  else
    for (int i = f + 1; isSubfieldEntry(i); ++i) {
      if (blankName(elementAt(i))) continue;
      const uint8_t* t = textAt(i);
      v.convert(t, textLength(t));
    }
  v.end();
}

// A data field: indicators and the subfields.
void putDataField(int f, std::string& out) {
  putIndicators(f, out);
  for (int i = f + 1; isSubfieldEntry(i); ++i) {
    const int e = elementAt(i);
    if (blankName(e)) continue;
    out += SEPsubX;
    out += asciiInUtf8(nameChar(e, 0));
    const uint8_t* t = textAt(i);
    convertValue(t, textLength(t), out);
  }
}

// ---- the leader

// Mode N or T: b to g one character each, h up to five from position 19.
void leaderNT() {
  static const int kAt[6] = {5, 6, 7, 8, 17, 18};
  auto put = [](int at, uint8_t c) { LEADER[at] = c == '+' ? ' ' : static_cast<char>(c); };
  for (int k = 0; k < 6; ++k) {
    const uint8_t* v = ldrValue(k);  // b c d e f g
    if (v && *v != kTextEnd) put(kAt[k], *v);
  }
  if (const uint8_t* h = ldrValue(6))
    for (int k = 0; k < 5 && h[k] != kTextEnd; ++k) put(19 + k, h[k]);
}

// Mode L: every position from its subfield, "#" where the document has none.
void leaderL() {
  struct Take {
    int at, sub, ch;  // leader position, LDR subfield (0 b ... 11 m), its character
  };
  static const Take kTakes[] = {
      {5, 0, 0}, {6, 1, 0}, {7, 2, 0}, {8, 3, 0}, {9, 4, 0}, {10, 5, 0}, {11, 6, 0},
      {17, 8, 0}, {18, 9, 0}, {19, 10, 0}, {22, 11, 2}, {23, 11, 3},
  };
  for (const Take& t : kTakes) {
    const uint8_t* v = ldrValue(t.sub);
    char c = '#';
    if (v) {
      int k = 0;
      while (k < t.ch && v[k] != kTextEnd) ++k;
      if (k == t.ch && v[k] != kTextEnd) c = static_cast<char>(v[k]);
    }
    if (c == '+') c = ' ';
    if (c == '!') c = '|';
    LEADER[t.at] = c;
  }
}

// value in width decimal digits with leading zeros (the callers keep it
// within them).
void putDigits(char* at, int width, int32_t value) {
  for (int k = width - 1; k >= 0; --k) {
    at[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// The document type from LDR subfields c and d.
void documentType() {
  TypDok = 0;
  const uint8_t* c = ldrValue(1);
  const uint8_t* d = ldrValue(2);
  if (c && d && *c != kTextEnd && *d != kTextEnd) UstTypD(*c, *d);
}

}  // namespace

void WYP4val(const uint8_t* value, int n, bool control, std::string& out) { convertValue(value, n, out, control); }

// ------------------------------------------------------------- the record

void WYP4pre2() {
  std::memcpy(LEADER, "00000nas  2200000   450 ", 24);
  if (WskKod2 == kCodingUtf8) LEADER[9] = 'a';
}

int WYP4dlb() { return (REKdlu4 & 8) ? 256 : 2048; }

int WYP4rec(std::string& out) {
  out.clear();
  Lbla = 0;
  documentType();
  g_data.clear();
  g_dir.clear();
  const int ldr = ldrField();
  const bool withLeader = RDwy == 6 || RDwy == 7;
  int fields = 0;
  for (int i = 0; i < entries(); ++i) {
    const int e = elementAt(i);
    if (CZYpole(e) || e == ldr) continue;
    const char tag[3] = {asciiInUtf8(nameChar(e, 0)), asciiInUtf8(nameChar(e, 1)), asciiInUtf8(nameChar(e, 2))};
    const size_t start = g_data.size();
    if (withLeader && tag[0] == '0' && tag[1] == '0') putControlField(i, tag[2] == '8', g_data);
    else putDataField(i, g_data);
    g_data += SEPfldX;
    const size_t length = g_data.size() - start;
    // Digits that would be cut: the document is not written.
    if (length > kMaxFieldLength || start > kMaxRecordLength || ++fields > kDirectoryRoom) return kIsoTooLong;
    char entry[13];
    std::memcpy(entry, tag, 3);
    putDigits(entry + 3, 4, static_cast<int32_t>(length));
    putDigits(entry + 7, 5, static_cast<int32_t>(start));
    g_dir.append(entry, 12);
  }
  g_dir += SEPfldX;
  g_data += SEPrecX;
  const size_t base = 24 + g_dir.size();
  const size_t total = base + g_data.size();
  if (total > kMaxRecordLength) return kIsoTooLong;
  if (withLeader) {
    // Kinds 6 and 7 start every record from the initial leader.
    WYP4pre2();
    if (LDRnropP[0] >= 0) {
      if (REK008 == 2) leaderL();
      else leaderNT();
    }
    LEADER[20] = '4';
    LEADER[21] = '5';
    if (WskKod2 == kCodingUtf8) LEADER[9] = 'a';
  }
  putDigits(LEADER, 5, static_cast<int32_t>(total));
  putDigits(LEADER + 12, 5, static_cast<int32_t>(base));
  out.reserve(total + 2048);
  out.append(LEADER, 24);
  out += g_dir;
  out += g_data;
  if (RDwy == 7) {
    const size_t block = static_cast<size_t>(WYP4dlb());
    const size_t pad = (block - out.size() % block) % block;
    out.append(pad, (REKdlu4 & 4) ? ' ' : '\0');
  }
  return 0;
}

namespace {

// Writes bytes to FDwy whole or not at all: a short write is cut off
// again, so that the file ends where it ended before.
int writeWhole(const std::string& bytes) {
  return plat::write_whole(FDwy, bytes.data(), static_cast<uint32_t>(bytes.size())) ? 0 : kIsoWriteFailed;
}

std::string g_record;

}  // namespace

int WYP4wpr() {
  const int r = WYP4rec(g_record);
  if (r != 0) return r;
  return writeWhole(g_record);
}

int WYP4blok() {
  if (RDwy != 7 || (REKdlu4 & 3) != 3) return 0;
  const int64_t end = plat::lseek(FDwy, 0, SEEK_END);
  if (end != 0) return 0;
  return writeWhole(std::string(static_cast<size_t>(WYP4dlb()), (REKdlu4 & 4) ? ' ' : '\0'));
}

// ------------------------------------------------------------ the dialog

int WYP4ask(int row, const char* text, const char* answers) {
  CLREKRj(row, row);
  EKRpri1(row * 100, text);
  GOTOXY2(0x1000 + row * 100 + static_cast<int>(std::strlen(text)) + 1);
  std::string allowed = answers;
  allowed += '\n';
  for (;;) {
    const int k = getzn(allowed.c_str(), "*", 2);
    if (k == kKeyEnter || k == kKeyF10 || k == kKeyCtrlF10) return -1;
    if (k > 0 && std::strchr(answers, k)) {
      pric0(k);
      return k;
    }
  }
}

int WYP4plu(int row) {
  // The keys on the row below: with Enter's answer beside the question they
  // would pass the screen's 80 columns.
  CLREKRi(row);
  EKRpri1(row * 100, MZ("Czy w polach 00x zamieniać '+' na spację i '!' na '|'"));
  const int k = WYP4ask(row + 1, MZ("(T lub N, Enter = rezygnacja)"), "TN");
  if (k < 0) return -1;
  REKplu = k == 'T';
  return 0;
}

int WYP4kod(int row, bool enterAbandons) {
  const char* text = MZ("Nie kodować (N), UNICODE (U), ISO 6937 (I lub T), ANSEL (A) czy Win 1250 (W)");
  int k;
  if (enterAbandons) {
    // The keys and Enter's answer on the row below: beside the question
    // they would pass the screen's 80 columns.
    CLREKRi(row);
    EKRpri1(row * 100, text);
    k = WYP4ask(row + 1, MZ("(N, U, I, T, A lub W, Enter = rezygnacja)"), "UNITAW");
    if (k < 0) return -1;
  } else {
    CLREKRj(row, row);
    EKRpri1(row * 100, text);
    k = getznA("UNITAW", 2);
  }
  switch (k) {
    case 'A': WskKod2 = 2; break;
    case 'I':
    case 'T': WskKod2 = 1; break;
    case 'U': WskKod2 = kCodingUtf8; LEADER[9] = 'a'; break;
    case 'W': WskKod2 = 4; break;
    default: WskKod2 = 0; break;
  }
  return 0;
}

namespace {

int ask(int row, const char* text, const char* answers) { return WYP4ask(row, text, answers); }
int askCoding(int row, bool enterAbandons) { return WYP4kod(row, enterAbandons); }

// The dialog of kinds 6 and 7.  Every question and its answer keeps a row
// of its own above the output file's prompt (row 14): kind 7's three
// record questions start the dialog higher, from row 5, and both kinds go
// on from the same row.
int WYP4pre1() {
  int row = RDwy == 7 ? 5 : 8;
  if (RDwy == 7) {
    const int len = ask(row++, MZ("Określ długość rekordów: (1) 256b. lub (2) 2048b., Enter = rezygnacja"), "12");
    if (len < 0) return -1;
    const int fill = ask(row++, MZ("Rekordy uzupełniać spacjami (S) czy bin. zerami (Z), Enter = rezygnacja"), "SZ");
    if (fill < 0) return -1;
    const int empty = ask(row++, MZ("Czy na początku wypisać pusty rekord (T lub N, Enter = rezygnacja)"), "TN");
    if (empty < 0) return -1;
    REKdlu4 = (len == '1' ? 8 : 0) + (fill == 'S' ? 4 : 0) + (empty == 'T' ? 3 : 1);
  }
  if (WYP4plu(row) != 0) return -1;
  row += 2;
  for (;;) {
    CLREKRj(row, row);
    EKRpri1((row + 1) * 100, MZ("z zadanych podpól (T), wg typu dok. (L) lub z kolejnych podpól (N)"));
    const int k = ask(row, MZ("Pole 008 ('?' - help, Enter = rezygnacja):"), "TLN?/");
    if (k < 0) return -1;
    if (k == '?' || k == '/') {
      HLPszu("08e", 0);
      continue;
    }
    REK008 = k == 'T' ? 1 : (k == 'L' ? 2 : 0);
    break;
  }
  CLREKRj(row + 1, row + 1);
  ++row;
  if (REK008 == 2 && UST008() != 0) return -1;
  if (askCoding(row, true) != 0) return -1;
  row += 2;
  const int bars = ask(row++, MZ("Czy usuwać kreski pionowe (T lub N, Enter = rezygnacja)"), "TN");
  if (bars < 0) return -1;
  REKkre = bars == 'T';
  return 0;
}

}  // namespace

namespace {

// Whether the current mask names every field by a tag (three characters)
// and every subfield by a code (one character, or the indicators' blank
// name): what the record's directory and delimiters carry, and all that an
// import of the record can look up.  The first name that is not, in *bad.
bool marcNames(std::string* bad) {
  for (int e = 0; e < OPIstr.count && e < OPInaz.count; ++e) {
    const MaskElement& m = OPInaz.el[e];
    const bool sub = CZYpole(e);
    if (m.nameLen == (sub ? 1 : 3) || (sub && blankName(e))) continue;
    if (bad) {
      bad->clear();
      for (int k = 0; k < m.nameLen && k < kElementNameSize; ++k)
        *bad += static_cast<uint8_t>(m.name[k]) == kNameFiller ? ' ' : m.name[k];
    }
    return false;
  }
  return true;
}

// The first mask of the database (not barred by the list entry) whose names
// are tags and codes, -1 when none.  The export mask is put back as it was
// chosen (its names may come from another mask).
int marcMask() {
  static MaskRecord kept;
  std::memcpy(&kept, &OPInaz, sizeof OPInaz);
  const int keptNr = nrmas, keptMin = kmin, keptMax = kmax, keptPp = WARpp, keptQq = WARqq;
  const uint16_t keptFlags = wsknaz;
  int found = -1;
  for (int m = 0; m < kMasks && m < limas && found < 0; ++m) {
    if (OPIorg.maskRec[m] == 0 || MISTA[m] != 0) continue;
    if (CZYTopin(0, m) == 0 && nrmas == m && marcNames(nullptr)) found = m;
  }
  std::memcpy(&OPInaz, &kept, sizeof OPInaz);
  nrmas = keptNr, kmin = keptMin, kmax = keptMax, WARpp = keptPp, WARqq = keptQq;
  wsknaz = keptFlags;
  return found;
}

// Said before anything is written: an export under a mask whose names are
// not tags and codes (a database of ordinary names, "Tytuł", "Autor") makes
// records that no import of the database reads back.  Which mask has such
// names; whether to export all the same.  0 go on, -1 abandoned.
int WYP4nazwy() {
  std::string bad;
  if (marcNames(&bad)) return 0;
  CLREKRj(5, 7);
  BLAN1(752);
  EKRpri1(500, (std::string(BLAtek) + "\"" + bad + "\"").substr(0, 79).c_str());
  const int m = marcMask();
  std::string hint;
  if (m >= 0) {
    const size_t n = strnlen(MASnaz[m], kMaskNameSize);
    hint = MZ("Wybierz maskę nr ") + std::to_string(m) + " (" + std::string(MASnaz[m], n) + ")";
  } else {
    hint = MZ("Żadna maska bazy nie ma takich nazw: import pliku ich nie odczyta");
  }
  EKRpri1(600, hint.substr(0, 79).c_str());
  const int k = WYP4ask(7, MZ("Czy mimo to eksportować (T lub N, Enter = N)"), "TN");
  CLREKRj(5, 7);
  return k == 'T' ? 0 : -1;
}

}  // namespace

int WYP4pre() {
  if (WYP4nazwy() != 0) return -1;
  REKkre = WskKod2 = REKdlu4 = 0;
  REKplu = REK008 = 0;
  WYP4pre2();
  if (RDwy == 5) SEPfldX = '#', SEPrecX = '#', SEPsubX = '^';
  else SEPfldX = 30, SEPrecX = 29, SEPsubX = 31;
  if (RDwy == 6 || RDwy == 7) return WYP4pre1();
  if (RDwy == 4 && (MENwskI1 & kMenI1AskAlways)) return askCoding(8, false);
  return 0;
}
