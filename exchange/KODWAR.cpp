// The conversion of stored values to and from the codings of exchange files.
#include "exchange/KODWAR.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/KODUJ.h"
#include "platform/number.h"
#include "storage/ascii.h"

namespace kodwar {

char32_t guillemet(char e) { return e == '<' ? 0xAB : e == '>' ? 0xBB : 0; }

char guillemetEscape(char32_t c) { return c == 0xAB ? '<' : c == 0xBB ? '>' : 0; }

namespace {


// The database's byte in Mazovia, where the tables' letters are.
uint8_t toMazovia(int codePage, uint8_t c) {
  if (codePage == 0 || c < 128) return c;
  return static_cast<uint8_t>(WGtab(c, 2 * codePage + 3, 3, 4));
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
int tableRow(const ZnakISO* table, int codePage, const std::string& w, int p, int* len) {
  static std::string m;
  const int rest = static_cast<int>(w.size()) - p;
  // No pattern is longer than the table's longest, so only that much is
  // turned.
  const int span = rest < longestPattern(table) ? rest : longestPattern(table);
  const uint8_t* from = reinterpret_cast<const uint8_t*>(w.data()) + p;
  if (codePage != 0) {
    m.assign(w, static_cast<size_t>(p), static_cast<size_t>(span));
    for (char& b : m) b = static_cast<char>(toMazovia(codePage, static_cast<uint8_t>(b)));
    from = reinterpret_cast<const uint8_t*>(m.data());
  }
  return WYP4wpr4T(table, from, span, len);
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
int putBaseUtf8(int codePage, const std::string& w, int p, std::string& out) {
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
  const int k = WYP4wpr4aT(TABunik, at, static_cast<int>(w.size()) - p, &consumed, u);
  if (k > 0) {
    if (combiningMark(reinterpret_cast<const char*>(u), static_cast<size_t>(k))) return 0;
    out.append(reinterpret_cast<const char*>(u), static_cast<size_t>(k));
    return consumed;
  }
  int len = 0;
  const int row = tableRow(TABunik, codePage, w, p, &len);
  if (row >= 0) {
    const char* ext = TABunik[row].ext;
    if (combiningMark(ext, std::strlen(ext))) return 0;
    out += ext;
    return len;
  }
  if (c < 0x80 || c == 0xBA) return 0;
  plat::append_utf8(out, plat::glyph(codePage, c));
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
int unicodeRow(int codePage, const std::string& w, int p, int* len) { return tableRow(TABunik, codePage, w, p, len); }

// The bytes of the value w from p that make one stored character: a letter
// or byte, "~~", a "~{n}" escape with its fallback letter (KeptBytes too),
// "~N" and its byte, an escape of the UTF-8 table ("~" and a mark and a
// letter, a sign), a bare diacritic with the character it belongs to.
int storedLength(int codePage, const std::string& w, int p) {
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
  const int row = unicodeRow(codePage, w, p, &len);
  if (row < 0) return 2;
  const char* ext = TABunik[row].ext;
  if (combiningMark(ext, std::strlen(ext)) && p + len < size) return len + storedLength(codePage, w, p + len);
  return len;
}

// The character that the stored text of len bytes at p names: the number
// of "~{n}", the character of a row of the UTF-8 table (a diacritic with
// the letter after it composed, when Unicode composes them), a byte beyond
// ASCII as the database's code page has it; 0 when it names none (kept
// bytes, "~N", an escape of no table).
char32_t storedChar(int codePage, const std::string& w, int p, int len) {
  const int size = static_cast<int>(w.size());
  const uint8_t c = static_cast<uint8_t>(w[static_cast<size_t>(p)]);
  if (c >= 0x80) return len == 1 ? plat::glyph(codePage, c) : 0;
  if (c != '~') return c > ' ' && c < 0x7F && len == 1 ? c : 0;
  if (p + 1 >= size) return 0;
  if (w[static_cast<size_t>(p) + 1] == '{') {
    int q = p + 2;
    const bool hex = q < size && (w[static_cast<size_t>(q)] == 'x' || w[static_cast<size_t>(q)] == 'X');
    if (hex) ++q;
    // The number read whole up to "}": past the last code point, or with
    // a byte that is no digit in it, it names no character.
    int64_t cp = 0;
    size_t used = 0;
    const int r = plat::number_digits_in(std::string_view(w).substr(static_cast<size_t>(q)), hex ? 16 : 10, 0x10FFFF,
                                         &cp, &used);
    q += static_cast<int>(used);
    return r == plat::kNumberRead && q < size && w[static_cast<size_t>(q)] == '}' && cp > 0 ? static_cast<char32_t>(cp)
                                                                                            : 0;
  }
  int n = 0;
  const int row = unicodeRow(codePage, w, p, &n);
  if (row < 0) {
    // The guillemets, which the screen shows for "~<" and "~>" and no
    // table of the codings has a row for.
    return len == 2 ? guillemet(w[static_cast<size_t>(p) + 1]) : 0;
  }
  const char32_t cp = onlyCodePoint(TABunik[row].ext);
  if (n >= len) return cp;
  // A diacritic with the character after it.
  const char32_t base = storedChar(codePage, w, p + n, len - n);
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
  if (const int row = WYP4wpr4T(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
      row >= 0 && len == static_cast<int>(form.size()))
    return row;
  // The guillemets' stored form is the screen's escape.
  if (const char e = guillemetEscape(cp); e != 0) {
    const char escape[] = {'~', e};
    if (const int row = WYP4wpr4T(table, reinterpret_cast<const uint8_t*>(escape), 2, &len); row >= 0 && len == 2)
      return row;
  }
  plat::append_utf8(u, cp);
  for (int i = 0; !(TABunik[i].ext[0] == 'q' && TABunik[i].ext[1] == 0); ++i) {
    if (u != TABunik[i].ext) continue;
    form = TABunik[i].in;
    const int row = WYP4wpr4T(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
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
    const int row = WYP4wpr4T(table, reinterpret_cast<const uint8_t*>(form.data()), static_cast<int>(form.size()), &len);
    if (row >= 0 && len == static_cast<int>(form.size())) return row;
  }
  return -1;
}

// A row of a coding's table whose text is a bare diacritic (an escape
// that the UTF-8 table reads as a combining mark) and whose bytes are not
// that mark: a spacing sign rather than a diacritic of the coding placed
// before its letter (ANSEL's "/" for the long solidus overlay), or in
// MARC-8 another mark (its underline for the macron below).
bool spacingMark(const ZnakISO* table, int row) {
  if (table == TABunik || PtrKpoT(table, row)) return false;
  const char* in = table[row].in;
  if (in[0] != '~' || in[1] == 0 || in[2] != 0) return false;
  int len = 0;
  const int u = WYP4wpr4T(TABunik, reinterpret_cast<const uint8_t*>(in), 2, &len);
  if (u < 0 || len != 2 || !combiningMark(TABunik[u].ext, std::strlen(TABunik[u].ext))) return false;
  if (!PtrKprzedT(table, row)) return true;
  if (table != TABansel) return false;
  const auto b = static_cast<uint8_t>(table[row].ext[0]);
  const marc8::Kod* k = b >= 0xA1 && table[row].ext[1] == 0 ? marc8::kod(marc8::kAnsel, b - 0x80u) : nullptr;
  return k && k->ucs != onlyCodePoint(TABunik[u].ext);
}

// In ISO 6937, whether the diacritic byte ext[0] and the stored letter at
// p of w make one character of the coding.
bool combines(const char* ext, const std::string& w, int p) {
  if (p >= static_cast<int>(w.size())) return false;
  return ISO6937para(static_cast<uint8_t>(ext[0]), static_cast<uint8_t>(w[static_cast<size_t>(p)]));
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

}  // namespace


void Writer::utf8Char(char32_t ch) {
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
  plat::append_utf8(out_, ch);
}

bool Writer::recompose(char32_t mark) {
  if (letters_.substituted || letters_.start == std::string::npos || letters_.start >= out_.size()) return false;
  const auto* last = reinterpret_cast<const uint8_t*>(out_.data()) + letters_.start;
  const int bytes = static_cast<int>(out_.size() - letters_.start);
  int len = 0;
  const int read = PtrKwejT(table_, last, bytes, 0, &len);
  char32_t cp = 0;
  if (read >= 0 && len == bytes) {
    const std::string in = table_[read].in;
    if (in.size() == 1 && static_cast<uint8_t>(in[0]) >= 0x80) return false;
    cp = storedChar(options_.codePage, in, 0, static_cast<int>(in.size()));
  } else if (bytes == 1 && last[0] > ' ' && last[0] < 0x7F) {
    cp = last[0];
  }
  const char32_t composed = cp != 0 ? marc8::compose(cp, mark) : 0;
  const int row = composed != 0 ? rowOfChar(table_, composed) : -1;
  if (row < 0 || PtrKpoT(table_, row) || PtrKprzedT(table_, row)) return false;
  out_.erase(letters_.start);
  letters_.right.clear();
  letters_.base = letters_.start;
  tableBytes(table_[row].ext);
  return true;
}

void Writer::substituteLetter() {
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

void Writer::markAfter(const std::string& bytes, const char* right) {
  const bool letter = letters_.start != std::string::npos && letters_.base != std::string::npos &&
                      letters_.base <= out_.size() && !letters_.substituted;
  // ISO 6937: one diacritic, on a letter it combines with.
  const bool fits = options_.coding == Coding::kIso6937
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

void Writer::putRow(int row) {
  const char* ext = table_[row].ext;
  if (PtrKpoT(table_, row)) {
    markAfter(ext, PtrKparaT(table_, row));
    return;
  }
  startLetter();
  // ISO 6937 writes the hard and soft signs ("~M" and "~T" kept as the
  // Cyrillic letters, J=X) as apostrophes: substitutes, and in a control
  // field one character.
  const char* in = table_[row].in;
  if (options_.coding == Coding::kIso6937 && in[0] == '~' && (in[1] == 'M' || in[1] == 'T') && in[2] == 0) {
    if (control_ && ext[0] != 0 && ext[1] != 0) {
      substitute(0);
      return;
    }
    ++counts_.substitutes;
    letters_.substituted = true;
  }
  tableBytes(ext);
  // A diacritic begins the character that it marks (a second one before
  // the same letter keeps that beginning); a row of diacritics and a letter
  // has its letter after them.
  letters_.marked = PtrKprzedT(table_, row);
  const auto* e = reinterpret_cast<const uint8_t*>(ext);
  for (size_t k = 0; e[k] != 0 && e[k + 1] != 0; ++k) {
    const bool diacritic = options_.coding == Coding::kIso6937 ? e[k] >= 0xC1 && e[k] <= 0xCF : ansel() && e[k] >= 0xE0;
    if (!diacritic) break;
    letters_.base = letters_.start + k + 1;
  }
}

void Writer::kept(const std::string& bytes, int len) {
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

void Writer::marc8Code(const marc8::Kod& k, bool after) {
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

bool Writer::marc8Char(char32_t cp) {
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

int Writer::character(const uint8_t* v, int size) {
  w_.assign(reinterpret_cast<const char*>(v), static_cast<size_t>(size));
  int len = storedLength(options_.codePage, w_, 0);
  // The combining marks stored after the letter are of its character.
  while (len + 1 < size && w_[static_cast<size_t>(len)] == '~' && w_[static_cast<size_t>(len) + 1] == '{') {
    const int more = storedLength(options_.codePage, w_, len);
    if (!combiningChar(storedChar(options_.codePage, w_, len, more))) break;
    len += more;
  }
  convert(v, len);
  return len;
}

void Writer::convert(const uint8_t* src, int n) {
  // A working copy: the rewrites before the table act on it.
  std::string& w = w_;
  w.assign(reinterpret_cast<const char*>(src), static_cast<size_t>(n));
  // "+" and "!" standing for a blank and the fill character; the byte
  // after a "~" belongs to its escape ("~!" is the inverted exclamation
  // mark) and stays.
  if (control_ && options_.controlSigns)
    for (size_t k = 0; k < w.size(); ++k) {
      if (w[k] == '~') {
        ++k;
        continue;
      }
      w[k] = w[k] == '+' ? ' ' : w[k] == '!' ? '|' : w[k];
    }
  const int dropBars = options_.dropBars && !control_;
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
    if (c == '~' && next == '~' && options_.coding == Coding::kNone) {
      out_ += "~~";
      p += 2;
      continue;
    }
    // Bytes kept as they came (MARC8.h): as stored without a coding.
    std::string bytes;
    if (options_.coding != Coding::kNone) {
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
    if (c == '~' && (((next == 'M' || next == 'T') && !options_.escapesMT) || next == 'G')) {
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
    if (options_.isis && (c == '#' || c == '^')) {
      startLetter();
      ascii(' ');
      ++counts_.isisBlanks;
      ++p;
      continue;
    }
    // 6. The coding's table.
    if (options_.coding != Coding::kNone && c > 0x7D) {
      const int rest = static_cast<int>(w.size()) - p;
      const uint8_t* at = reinterpret_cast<const uint8_t*>(w.data()) + p;
      if (options_.coding == Coding::kUtf8) {
        uint8_t u[8];
        int consumed = 0;
        const int k = WYP4wpr4aT(table_, at, rest, &consumed, u);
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
      const int row = tableRow(table_, options_.codePage, w, p, &len);
      if (row >= 0) {
        const char* ext = table_[row].ext;
        // A bare diacritic ("~'" before a letter the table has no entry
        // for) is stored before its letter, as ISO 6937 and ANSEL write
        // it; Unicode has the combining mark after its letter.
        if (options_.coding == Coding::kUtf8 && combiningMark(ext, std::strlen(ext))) {
          // The marks stored before the same letter, in their order.
          std::u32string marks(1, onlyCodePoint(ext));
          int q = p + len;
          for (int more = 0; q < static_cast<int>(w.size()); q += more) {
            const int r = tableRow(table_, options_.codePage, w, q, &more);
            if (r < 0 || !combiningMark(table_[r].ext, std::strlen(table_[r].ext))) break;
            marks += onlyCodePoint(table_[r].ext);
          }
          const int base = putBaseUtf8(options_.codePage, w, q, out_);
          // Marks on no character (at the value's end, before a blank or a
          // sign) stand on a no-break space, so that they mark no letter
          // before them.
          if (base == 0) out_ += "\xC2\xA0";
          for (const char32_t m : marks) utf8Char(m);
          p = q + base;
          continue;
        }
        // A bare diacritic whose row writes a spacing sign, not a diacritic
        // of the coding (ANSEL's "/" for the long solidus overlay): the
        // coding lacks the mark, so the mark and the character it stands on
        // are one substitute, never the sign and the letter.
        if (spacingMark(table_, row)) {
          startLetter();
          p += substitute(storedLength(options_.codePage, w, p));
          continue;
        }
        // ISO 6937 combines a diacritic with some letters only: before any
        // other character (or none) the two are one character the coding
        // lacks.
        if (options_.coding == Coding::kIso6937 && PtrKprzedT(table_, row) && !combines(ext, w, p + len)) {
          startLetter();
          p += substitute(storedLength(options_.codePage, w, p));
          continue;
        }
        putRow(row);
        p += len;
        continue;
      }
      // No entry: in ANSEL any character of the MARC-8 sets; with UTF-8
      // the code page's character; a character that the coding lacks is a
      // counted substitute; bytes that name no character as they are.
      const int size = storedLength(options_.codePage, w, p);
      char32_t cp = storedChar(options_.codePage, w, p, size);
      // A combining mark stored after its letter: before the letter where
      // the coding puts that diacritic on it, else the letter and its marks
      // are one substitute (Windows 1250 has no non-spacing diacritic).
      if (combiningChar(cp) && options_.coding != Coding::kUtf8) {
        // A bare diacritic with a letter it does not compose with (its own
        // row would have written it): one character the coding lacks.
        if (w[static_cast<size_t>(p) + 1] != '{') {
          startLetter();
          p += substitute(size);
          continue;
        }
        const int bare = options_.coding == Coding::kIso6937 ? rowOfChar(table_, cp) : -1;
        if (ansel()) {
          if (!marc8Char(cp)) substituteLetter();
        } else if (!recompose(cp)) {
          if (bare >= 0 && PtrKprzedT(table_, bare)) markAfter(table_[bare].ext, "");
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
      const int other = cp != 0 && !ansel() && options_.coding != Coding::kUtf8 ? rowOfChar(table_, cp) : -1;
      if (other >= 0) {
        putRow(other);
        p += size;
        continue;
      }
      startLetter();
      if (options_.coding == Coding::kUtf8 && c >= 0x80) {
        plat::append_utf8(out_, plat::glyph(options_.codePage, c));
        ++p;
        continue;
      }
      // A character that no row of the UTF-8 table writes ("~<").
      if (options_.coding == Coding::kUtf8 && cp != 0) {
        utf8Char(cp);
        p += size;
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

namespace {

// The value in the database's own code page (Coding::kCodePage); a
// control field's "+" and "!" (control with Options::controlSigns) as the
// blank and the "|" they stand for, as every exchange writes them.
void writeCodePage(const uint8_t* value, int n, bool control, const Options& o, Counts& counts, std::string& out) {
  // The signs replaced first; the byte after a "~" belongs to its escape
  // ("~!" is the inverted exclamation mark) and stays.
  static thread_local std::string w;
  w.assign(reinterpret_cast<const char*>(value), static_cast<size_t>(n));
  if (control && o.controlSigns)
    for (size_t k = 0; k < w.size(); ++k) {
      if (w[k] == '~') {
        ++k;
        continue;
      }
      w[k] = w[k] == '+' ? ' ' : w[k] == '!' ? '|' : w[k];
    }
  const auto* v = reinterpret_cast<const uint8_t*>(w.data());
  for (int p = 0; p < n; ++p) {
    const uint8_t c = static_cast<uint8_t>(KODnala0(v[p], o.plainLetters, o.codePage));
    if (o.hideSeparators && (c == '|' || c == 0xBA)) continue;
    // A literal "~" ("~~") is no substitute.
    if (c == '~' && p + 1 < n && v[p + 1] == '~' && !o.escapesAsLetters) {
      out += "~~";
      ++p;
      continue;
    }
    // A character outside the code page ("~{n}", bytes kept as they came)
    // is written as its escape or its fallback letter: a substitute.
    if (c == '~' && p + 1 < n && v[p + 1] == '{') ++counts.substitutes;
    // A byte an import could not read ("~N" and the byte) is no character
    // of the code page either: one substitute, never the byte itself
    // (which the code page would read as another character).
    if (c == '~' && p + 2 < n && v[p + 1] == 'N') {
      ++counts.substitutes;
      out += '?';
      p += 2;
      continue;
    }
    if (o.escapesAsLetters && c == '~' && p + 1 < n) {
      if (v[p + 1] == '{') {
        // Up to and with the "}"; the fallback letter is written next.
        int q = p + 2;
        while (q < n && v[q] != '}') ++q;
        p = q;
        continue;
      }
      int pos = p, count = n - 1 - p, flag = 0;
      const int shown = KODbnT(v, &pos, &count, &flag, o.plainLetters);
      if (shown != 0) out += static_cast<char>(shown);
      p = pos;
      continue;
    }
    out += static_cast<char>(c);
  }
}

}  // namespace

void write(const uint8_t* value, int n, bool control, const Options& options, Counts& counts, std::string& out) {
  if (options.coding == Coding::kCodePage) return writeCodePage(value, n, control, options, counts, out);
  Writer v(out, control, options, counts);
  v.convert(value, n);
  v.end();
}

int utf8Character(const uint8_t* v, int size, int codePage, std::string& out) {
  if (size <= 0) return 0;
  if (v[0] == '~' && size >= 2 && v[1] != '{' && v[1] != 'N' && v[1] != '~') {
    const std::string w(reinterpret_cast<const char*>(v), static_cast<size_t>(std::min(size, 64)));
    int len = 0;
    if (unicodeRow(codePage, w, 0, &len) < 0 && storedChar(codePage, w, 0, 2) == 0) return 0;
  }
  Options options;
  options.coding = Coding::kUtf8;
  options.codePage = codePage;
  Counts counts;
  Writer writer(out, false, options, counts);
  const int taken = writer.character(v, size);
  writer.end();
  return taken;
}

}  // namespace kodwar
