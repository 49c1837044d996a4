// The conversion of a value read from an exchange file into the stored
// value (see KODWAR.h, reading).
#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "exchange/KODWAR.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

namespace kodwar {

namespace {

// The database's byte of a Mazovia byte of a table (the tables' letters are
// Mazovia's), from a map made once per code page.
uint8_t fromMazovia(int codePage, uint8_t c) {
  static int mapped = -1;
  static uint8_t map[256];
  if (codePage == 0 || c < 128) return c;
  if (mapped != codePage) {
    for (int k = 0; k < 256; ++k)
      map[k] = static_cast<uint8_t>(k < 128 ? k : WGtab(k, 3, 2 * codePage + 3, 4));
    mapped = codePage;
  }
  return map[c];
}

// The edit form's own marks and the filler byte never come from the data.
int formByte(int c) { return c == kNameFiller || c == kTextEnd || c == 255 ? ' ' : c; }
// The byte after "~N" (a byte not read): one of those as "?", never a
// blank, which the packing of a value's end would take away from its
// escape.
int unreadByte(int c) { return formByte(c) == c ? c : '?'; }

bool asciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A combining mark: one of the MARC-8 sets' marks, of the blocks of
// combining marks, or any mark of a combining class (Hebrew points, ...),
// so that a character's marks are ordered and composed together.
bool isMark(char32_t c) {
  // None lies below the combining block (U+0300): a letter, digit or sign
  // is answered at once.
  if (c < 0x300) return false;
  if ((c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F))
    return true;
  if (c < marc8::kUnread && marc8::combiningClass(c) != 0) return true;
  const marc8::Kod* k = c >= 0x80 && c < marc8::kUnread ? marc8::kodOf(c) : nullptr;
  return k && (k->flags & marc8::kCombining);
}

// The UTF-8 bytes of the value's bytes [p, end) as characters: each
// character, or marc8::kUnread + the byte for a byte that starts none;
// blanks and combining marks that end the value after a
// no-break space (the form a mark standing on no letter is written in) as
// a mark after marc8::kDangling.
void utf8Characters(const uint8_t* p, const uint8_t* end, std::u32string& out) {
  while (p < end) {
    // One decoder for every reader (plat::decode_utf8): a sequence that
    // is not well-formed (an overlong form, a surrogate, a code point past
    // U+10FFFF, a sequence cut short, a lone continuation byte, 0xFE or
    // 0xFF) is never taken for a character: its first byte starts none and
    // the bytes after it are read again on their own, so each byte of it
    // is one byte not read, stored as "~N" and the byte and said.
    if (*p < 0x80) {
      out += static_cast<char32_t>(*p++);
      continue;
    }
    char32_t cp = 0;
    const int n = plat::decode_utf8(p, static_cast<size_t>(end - p), &cp);
    if (n <= 0) {
      out += marc8::kUnread + *p++;
      continue;
    }
    out += static_cast<char32_t>(cp);
    p += n;
  }
  size_t k = out.size();
  while (k > 0 && isMark(out[k - 1])) --k;
  if (k < out.size() && k > 0 && out[k - 1] == 0xA0) out[k - 1] = marc8::kDangling;
}

// The character's canonical equivalent when that is one character, else
// the character.
char32_t singleton(char32_t c) {
  for (char32_t first = 0, mark = 0; marc8::decompose(c, &first, &mark) && mark == 0;) c = first;
  return c;
}

// The row of the UTF-8 table that reads the character exactly, -1 when
// none.
int unicodeRow(char32_t cp) {
  std::string u;
  plat::append_utf8(u, cp);
  int len = 0;
  const int row = PtrKwejT(TABunik, reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()), 0, &len);
  return row >= 0 && len == static_cast<int>(u.size()) ? row : -1;
}

// The text begins with an escape of the UTF-8 table (of a letter with its
// diacritic): it stands for that character, not for its parts.
bool escapeOfAnother(const std::string& t) {
  int len = 0;
  const int row = WYP4wpr4T(TABunik, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size()), &len);
  return row >= 0 && len == static_cast<int>(t.size());
}

// The escape of a combining mark alone ("~'" for the acute), nullptr when
// it has none.
const char* bareEscape(char32_t mark) {
  const int row = unicodeRow(mark);
  const char* in = row >= 0 ? TABunik[row].in : nullptr;
  return in && in[0] == '~' && in[1] != 0 && in[1] != '{' && in[2] == 0 ? in : nullptr;
}

// The reader of one value: the stored bytes appended to out_, the hooks
// told of each character stored and each byte not read.
class Reader {
 public:
  Reader(const ReadOptions& options, ReadHooks& hooks, std::string& out)
      : options_(options), hooks_(hooks), out_(out) {}

  void value(const uint8_t* p, const uint8_t* end) {
    // UTF-8 and ANSEL (MARC-8) are read as characters.
    const bool unicode = ansel() || options_.coding == Coding::kUtf8;
    // The leading run of plain characters goes at once (in UTF-8 and MARC-8
    // but its last one, which a combining mark after it may mark): bytes
    // that are stored as themselves.
    const uint8_t* q = p;
    while (q < end && asIs(*q)) ++q;
    if (unicode && q < end && q > p) --q;
    plainRun(p, q);
    p = q;
    if (unicode) {
      // One buffer for every value (the import reads many thousands).
      static thread_local std::u32string u;
      u.clear();
      if (ansel()) marc8::decode(p, static_cast<size_t>(end - p), u);
      else utf8Characters(p, end, u);
      copyCharacters(u);
    } else {
      copyBytes(p, end);
    }
  }

 private:
  bool ansel() const { return options_.coding == Coding::kAnsel; }
  bool coded() const { return options_.coding != Coding::kNone; }
  // A character of ASCII stored as itself: no control character, no "~"
  // (doubled), no blank or "|" that the reader stores as another sign.
  bool asIs(char32_t c) const {
    return c >= 32 && c < 127 && c != '~' && (c != '|' || options_.bar == '|') && (c != ' ' || options_.blank == ' ');
  }
  // A run [p, q) of characters stored as themselves (asIs), each one
  // stored character: the hooks told of those they want (ReadHooks::told),
  // the rest appended whole.
  template <class C>
  void plainRun(const C* p, const C* q) {
    for (; p < q && counted_ < hooks_.told; ++p) {
      put(static_cast<int>(*p));
      character();
    }
    if (p == q) return;
    const size_t at = out_.size();
    out_.resize(at + static_cast<size_t>(q - p));
    for (char* o = out_.data() + at; p < q; ++p) *o++ = static_cast<char>(*p);
    counted_ += static_cast<size_t>(q - p);
  }
  void put(int c) { out_ += static_cast<char>(c); }
  // A blank and a "|" as the reader stores them.
  int sign(int c) const { return c == ' ' ? options_.blank : c == '|' ? options_.bar : c; }

  // A control character: one blank as the reader stores a blank, the
  // reader told; it counts as a character (a non-filing count passes it).
  void controlCharacter(uint8_t byte) {
    put(sign(' '));
    hooks_.control(byte);
    character();
  }

  // The bytes [p, end) one character after another (a single-byte
  // coding, or bytes as they are).
  void copyBytes(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
      int c = *p;
      if (c == 0) {
        ++p;
        continue;
      }
      // Taken as they are, the edit form's own bytes (252, 253, 255) cannot
      // stand as themselves: each is a byte not read, "~N?", told to the
      // reader, as every coding stores it.
      if (!coded() && formByte(c) != c) {
        hooks_.unread(static_cast<uint8_t>(c));
        put('~');
        put('N');
        put(unreadByte(c));
        character();
        ++p;
        continue;
      }
      if (isControl(c)) {
        controlCharacter(static_cast<uint8_t>(c));
        ++p;
        continue;
      }
      c = sign(c);
      if (coded() && c > 127) {
        p = convert(p, end);
      } else {
        plain(c);
        ++p;
      }
      character();
    }
  }

  // A byte below 128 as the database holds it: a "~" doubled (in a
  // coding), the edit form's own marks as blanks.
  void plain(int c) {
    if (coded() && c == '~') put('~');
    put(formByte(c));
  }

  // Characters (UTF-8 and MARC-8 read): each with the combining marks
  // after it as one stored character (storeCharacter); a byte that starts
  // no character as "~N" and the byte; marks that stand on no character as
  // their bare escapes ("~'") where they have one.
  void copyCharacters(const std::u32string& u) {
    bool dangling = false;
    std::string designation;
    int g1 = 0;  // the designation is of G1
    for (size_t i = 0; i < u.size();) {
      const char32_t c = u[i];
      if (!dangling && asIs(c)) {
        // A run of characters stored as themselves, but its last one when a
        // mark follows it (it is that mark's character).
        size_t j = i + 1;
        while (j < u.size() && asIs(u[j])) ++j;
        if (j < u.size() && isMark(u[j])) --j;
        if (j > i) {
          plainRun(u.data() + i, u.data() + j);
          i = j;
          continue;
        }
      }
      if (c >= marc8::kDesignated) {
        g1 = (c - marc8::kDesignated) >> 12;
        designation = marc8::designationBytes(g1, (c - marc8::kDesignated) & 0xFFF);
        ++i;
        continue;
      }
      if (c >= marc8::kUnread && c < marc8::kDangling && isControl(static_cast<int>(c - marc8::kUnread))) {
        // A control byte (an ESC that designates no set among them).
        controlCharacter(static_cast<uint8_t>(c - marc8::kUnread));
        designation.clear();
        g1 = 0;
        ++i;
        continue;
      }
      if (c >= marc8::kUnread && c < marc8::kDangling) {
        const uint8_t b = static_cast<uint8_t>(c - marc8::kUnread);
        hooks_.unread(b);
        if (ansel() && (!designation.empty() || formByte(b) != b)) {
          // A MARC-8 byte of a set not read, or one the form cannot hold:
          // kept as it came, with the designation in force, so that the
          // export writes it back as it was (G1 back to ANSEL after it,
          // where the export writes ANSEL).
          designation += static_cast<char>(b);
          if (g1 && !designation.empty()) designation += marc8::designationBytes(1, marc8::kAnsel);
          std::string kept;
          marc8::keptEscape(reinterpret_cast<const uint8_t*>(designation.data()), designation.size(), kept);
          text(kept.c_str());
        } else {
          put('~');
          put('N');
          put(unreadByte(b));
        }
        designation.clear();
        g1 = 0;
        character();
        ++i;
        continue;
      }
      if (c == marc8::kDangling) {
        dangling = true;
        ++i;
        continue;
      }
      if (isControl(static_cast<int>(c))) {
        controlCharacter(static_cast<uint8_t>(c));
        ++i;
        continue;
      }
      if (c == 0 || (isMark(c) && !dangling)) {
        // NUL is not stored; a mark with no character before it is stored
        // as "~{n}".
        if (c != 0) {
          markAfter(c);
          character();
        }
        ++i;
        continue;
      }
      if (dangling) {
        // Its bare escape; a mark of ANSEL that has none is kept as its
        // byte (stored after the last letter, it would mark that letter).
        const char* bare = bareEscape(c);
        const marc8::Kod* k = bare || !ansel() ? nullptr : marc8::kodOf(c);
        if (bare) {
          text(bare);
        } else if (k && k->set == marc8::kAnsel) {
          const uint8_t b = static_cast<uint8_t>(k->code | 0x80);
          std::string kept;
          marc8::keptEscape(&b, 1, kept);
          text(kept.c_str());
        } else {
          markAfter(c);
        }
        character();
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < u.size() && isMark(u[j])) ++j;
      storeCharacter(c, u.data() + i + 1, j - i - 1);
      character();
      i = j;
    }
  }

  // One character with the combining marks after it, stored one way
  // whichever coding brought it and whether it came composed or not:
  //   a character the table reads whole, without marks, as the table has
  //   it (a Polish letter, "~'e", "~^a"); one the table lacks taken apart
  //   into its letter and marks (Unicode's canonical decomposition);
  //   a letter with one mark: the table's form of the composed letter,
  //   else the mark's escape before the letter's form, where both have one
  //   ("~8v" for v with the dot below, "~'~^i" for the Greek eta with the
  //   acute);
  //   else the character composed with its marks as far as Unicode
  //   composes them (the marks in canonical order first), in the table's
  //   form or as "~{n}" with its fallback letter, each mark left after it
  //   as "~{n}".
  void storeCharacter(char32_t c, const char32_t* marks, size_t n) {
    // A character whose canonical equivalent is another single one (the
    // Greek question mark is ";", the ano teleia the middle dot, the
    // numeral sign the modifier prime) is stored as that one, as NFC has
    // it: canonically equal texts have one stored form.
    c = singleton(c);
    if (n == 0 && guillemetEscape(c) != 0) {
      const char escape[] = {'~', guillemetEscape(c), 0};
      text(escape);
      return;
    }
    if (n == 0 && c < 0x80) {
      plain(sign(static_cast<int>(c)));
      return;
    }
    if (n == 0 && unicodeRow(c) >= 0) return codePoint(c);
    std::u32string m(marks, n);
    for (char32_t& k : m) k = singleton(k);
    char32_t first = 0, mark = 0;
    while (marc8::decompose(c, &first, &mark) && mark != 0) {
      m.insert(m.begin(), mark);
      c = first;
    }
    // The marks in Unicode's order, whichever order the input had them in.
    marc8::canonicalOrder(m);
    if (m.size() == 1) {
      const char32_t composed = marc8::compose(c, m[0]);
      const int row = composed != 0 ? unicodeRow(composed) : -1;
      if (row >= 0) return text(TABunik[row].in);
      const char* bare = bareEscape(m[0]);
      const int letter = c < 0x80 ? -1 : unicodeRow(c);
      const char* form = letter >= 0 ? TABunik[letter].in : nullptr;
      const bool shortEscape = form && form[0] == '~' && form[1] != '{' && std::strlen(form) == 3;
      // Not where the escape and the letter are the table's escape of
      // another character ("~.i" is the dotless i, "~7L" L with the caron).
      const std::string both = bare ? std::string(bare) + (shortEscape ? form : std::string(1, static_cast<char>(c))) : "";
      if (bare && (asciiLetter(static_cast<int>(c)) || shortEscape) && !escapeOfAnother(both)) {
        text(both.c_str());
        return;
      }
    }
    // Canonical composition: a mark composes with the character unless a
    // mark left before it has its class or a higher one, or is of class 0
    // (an enclosing circle): a mark of class 0 stands between the
    // character and every mark after it, none of which composes with the
    // character or moves before it.
    std::u32string left;
    int blocking = -1;
    for (const char32_t k : m) {
      const int cc = marc8::combiningClass(k);
      const char32_t composed = blocking < cc ? marc8::compose(c, k) : 0;
      if (composed != 0) {
        c = composed;
        continue;
      }
      left += k;
      if (blocking < 256) blocking = cc == 0 ? 256 : cc;
    }
    if (c < 0x80) plain(sign(static_cast<int>(c)));
    else codePoint(c);
    for (const char32_t k : left) markAfter(k);
  }

  // A combining mark stored after the character it marks: "~{n}" (the
  // table's bare escapes mark the character after them).
  void markAfter(char32_t mark) {
    std::string u;
    plat::append_utf8(u, mark);
    escape(reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()));
  }

  // A character beyond ASCII as the database holds it: the row of the
  // UTF-8 table when it has one ("~^a" for alpha, a Polish letter), else
  // "~{n}" with its fallback letter (every Cyrillic letter).
  void codePoint(char32_t cp) {
    const int row = unicodeRow(cp);
    if (row >= 0) {
      text(TABunik[row].in);
      return;
    }
    std::string u;
    plat::append_utf8(u, cp);
    escape(reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()));
  }

  void character() {
    if (counted_++ < hooks_.told) hooks_.character(out_);
  }

  // A table's text (Mazovia letters) in the database's code page.
  void text(const char* t) {
    for (; *t; ++t) put(fromMazovia(options_.codePage, static_cast<uint8_t>(*t)));
  }

  // The escape KODuniEsc writes for the UTF-8 sequence at p.
  void escape(const uint8_t* p, int avail) {
    int len = 0;
    int32_t cp = 0;
    char esc[kKODuniEscMax];
    out_.append(esc, static_cast<size_t>(KODuniEsc(p[0], &len, &cp, p, avail, esc)));
  }

  // One character of a single-byte coding at p, a byte above 127: the
  // table's replacement (a diacritic with the character it marks), or "~N"
  // and the byte.  Where the next character begins.
  const uint8_t* convert(const uint8_t* p, const uint8_t* end) {
    const int avail = static_cast<int>(end - p < 16 ? end - p : 16);
    // The first ten rows of ISO 6937 read its acute letters as the Polish
    // ones; past them the acute stays an escape.
    const int from = options_.coding == Coding::kIso6937 && options_.iso6937Acute ? 10 : 0;
    const int len = PtrKznakT(tableOf(static_cast<int>(options_.coding)), p, avail, from, &t_);
    if (len > 0) {
      text(t_.c_str());
      return p + len;
    }
    hooks_.unread(p[0]);
    put('~');
    put('N');
    put(unreadByte(p[0]));
    return p + 1;
  }

  const ReadOptions& options_;
  ReadHooks& hooks_;
  std::string& out_;
  std::string t_;
  size_t counted_ = 0;  // the characters of the value stored so far
};

}  // namespace

void read(const uint8_t* p, size_t n, const ReadOptions& options, ReadHooks* hooks, std::string& out) {
  ReadHooks none;
  none.told = 0;
  Reader(options, hooks ? *hooks : none, out).value(p, p + n);
}

}  // namespace kodwar
