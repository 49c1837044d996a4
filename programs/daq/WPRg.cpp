// The USMARC readers of the import (see WPRg.h).
#include "programs/daq/WPRg.h"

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
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "exchange/MARC8.h"
#include "platform/codepage.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRd.h"
#include "programs/daq/WPZ.h"
#include "retrieval/ISOREC.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"
#include "storage/description.h"

int RDwe1 = 0;
int RDwe4 = 0;
int WskKod1 = 1;
bool WskKod1lid = false;
int NRsep = -1;

namespace {

constexpr int kFieldEnd = 30;
constexpr int kSubfieldMark = 31;
constexpr int kRecordEnd = 29;
constexpr int kLeader = 24;

// Laying out ran out of room: the edit buffer, or the entries.
bool g_full = false;
bool g_entries = false;

// ---- the raw input: rob holds rob3 bytes, the next at rob1

int32_t have(int32_t n) { return WPRghave(n); }

}  // namespace

int32_t WPRghave(int32_t n) {
  if (rob3 - rob1 >= n || WEkon) return rob3 - rob1;
  std::memmove(rob, rob + rob1, static_cast<size_t>(rob3 - rob1));
  rob3 -= rob1;
  rob1 = 0;
  while (rob3 < kRobSize && !WEkon) {
    const int32_t got = RDFDwe(reinterpret_cast<char*>(rob) + rob3, kRobSize - rob3);
    if (got <= 0) {
      WEkon = 1;
      break;
    }
    rob3 += got;
  }
  return rob3 - rob1;
}

namespace {

// ---- one value

// A Mazovia letter of a table in the database's code page.
// (Taken from a map made once per file.)
uint8_t g_dbByte[256];
int dbByte(int c) { return g_dbByte[c & 0xFF]; }

// The edit form's own marks and the filler byte never come from the data.
int plainByte(int c) { return c == kNameFiller || c == kTextEnd || c == 255 ? ' ' : c; }

int digitsAt(const uint8_t* p, int n) {
  int v = 0;
  for (int k = 0; k < n; ++k) {
    if (p[k] < '0' || p[k] > '9') return -1;
    v = v * 10 + (p[k] - '0');
  }
  return v;
}

// A UTF-8 sequence at p (avail bytes there): its length and code point, or
// 0 when it is none.
int utf8(const uint8_t* p, int avail, int32_t* cp) {
  const int c = p[0];
  int n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (c >= 0xF8) n = 0;
  if (n == 0 || avail < n) return 0;
  int32_t v = c & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[k] & 0x3F);
  }
  *cp = v;
  return n;
}

// Notes that the edit buffer was written up to yyy (what the next record
// clears).
void noteUsed();

// The bytes of the current record that the coding does not read (in
// MARC-8 no set in force; each once), the records of the file read and those with such bytes.
std::string g_unread;
int32_t g_recordNo = 0;
int32_t g_unreadRecords = 0;

void noteUnread(uint8_t b) {
  char t[8];
  std::snprintf(t, sizeof t, " %02X", b);
  if (g_unread.find(t) == std::string::npos) g_unread += t;
}

// The report of a record with unread bytes: its number in the file and the
// bytes (the whole list in the session log, what the row holds on the
// screen).
void reportUnread() {
  if (g_unread.empty()) return;
  ++g_unreadRecords;
  if (BLwe != 0) {
    BLAN1(1481);
    std::string t = std::string(BLAtek) + MZ("rekord nr ") + std::to_string(g_recordNo) + ", bajty" + g_unread;
    if (BLwe != 2 && t.size() > 78) t = t.substr(0, 75) + "...";
    BlaWej(t.c_str());
  }
  g_unread.clear();
}

bool asciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A combining mark: one of the MARC-8 sets' marks, or of the blocks of
// combining marks.
bool isMark(char32_t c) {
  if ((c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F))
    return true;
  const marc8::Kod* k = c >= 0x80 && c < marc8::kUnread ? marc8::kodOf(c) : nullptr;
  return k && (k->flags & marc8::kCombining);
}

// The UTF-8 bytes of the value's bytes [p, end) as characters: each
// character, or marc8::kUnread + the byte for a byte that starts none (254
// left out);
// blanks and combining marks that end the value after a no-break space
// (the form a mark standing on no letter is written in) as a mark after
// marc8::kDangling.
void utf8Characters(const uint8_t* p, const uint8_t* end, std::u32string& out) {
  while (p < end) {
    // The byte 254 is not stored (it starts no character of UTF-8).
    if (*p == 254) {
      ++p;
      continue;
    }
    int32_t cp = 0;
    const int avail = static_cast<int>(end - p < 8 ? end - p : 8);
    const int n = *p < 0x80 ? 1 : utf8(p, avail, &cp);
    if (*p < 0x80) cp = *p;
    if (n == 0) {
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

// Copies one value of a field: the bytes [p, end) with the control bytes
// left out, 254 dropped, blanks and "|" of 00x fields as "+" and "!", a
// "|" after the count-th character; kind 10 converts; 253 ends it.
class Value {
 public:
  Value(bool control, int count) : control_(control), count_(count) {}

  void copy(const uint8_t* p, const uint8_t* end) {
    // UTF-8 and ANSEL (MARC-8) are read as characters.
    const bool ansel = RDwe == 10 && WskKod1 == 2;
    const bool unicode = ansel || (RDwe == 10 && WskKod1 == 3);
    // Without a non-filing mark, the leading run of plain characters goes at
    // once (in UTF-8 and MARC-8 but its last one, which a combining mark
    // after it may mark).
    if (!control_ && count_ < 0 && yyy >= 0) {
      const uint8_t* q = p;
      while (q < end && *q >= 32 && *q < 127 && *q != '~' && *q != '|') ++q;
      if (unicode && q < end && q > p) --q;
      const int32_t n = static_cast<int32_t>(q - p);
      if (n > 1 && yyy + n < DLBUF - 2) {
        std::memcpy(BUFOR + yyy, p, static_cast<size_t>(n));
        yyy += n;
        written_ += n;
        p = q;
      }
    }
    if (unicode) {
      static std::u32string u;
      u.clear();
      if (ansel) marc8::decode(p, static_cast<size_t>(end - p), u);
      else utf8Characters(p, end, u);
      copyCharacters(u);
    } else {
      copyBytes(p, end);
    }
    WPRgput(kTextEnd);
  }

 private:
  // The bytes [p, end) one character after another (a single-byte
  // coding, or bytes as they are).
  void copyBytes(const uint8_t* p, const uint8_t* end) {
    while (p < end && !g_full) {
      int c = *p;
      // 254 is a character of the single-byte codings (t with cedilla,
      // eng, the comma above), read through their table.
      if (c < 32 || (c == 254 && RDwe != 10)) {
        ++p;
        continue;
      }
      if (control_) c = ZamPlus(c);
      if (RDwe == 10 && c > 127) {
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
    if (RDwe == 10 && c == '~') WPRgput('~');
    WPRgput(plainByte(c));
  }

  // Characters (UTF-8 and MARC-8 read): each with the combining marks
  // after it as one stored character (storeCharacter); a byte that starts
  // no character as "~N" and the byte; marks that stand on no character as
  // their bare escapes ("~'") where they have one.
  void copyCharacters(const std::u32string& u) {
    bool dangling = false;
    std::string designation;
    int g1 = 0;  // the designation is of G1
    for (size_t i = 0; i < u.size() && !g_full;) {
      const char32_t c = u[i];
      if (c >= marc8::kDesignated) {
        g1 = (c - marc8::kDesignated) >> 12;
        designation = marc8::designationBytes(g1, (c - marc8::kDesignated) & 0xFFF);
        ++i;
        continue;
      }
      if (c >= marc8::kUnread && c < marc8::kDangling) {
        const uint8_t b = static_cast<uint8_t>(c - marc8::kUnread);
        const bool marc8 = RDwe == 10 && WskKod1 == 2;
        noteUnread(b);
        if (marc8 && (!designation.empty() || plainByte(b) != b)) {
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
          WPRgput('~');
          WPRgput('N');
          WPRgput(plainByte(b));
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
      if (c < 32 || (isMark(c) && !dangling)) {
        // A control byte is not stored; a mark with no character before
        // it is stored as "~{n}".
        if (c >= 32) {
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
        const marc8::Kod* k = bare || !(RDwe == 10 && WskKod1 == 2) ? nullptr : marc8::kodOf(c);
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

  // The character's canonical equivalent when that is one character, else
  // the character.
  static char32_t singleton(char32_t c) {
    for (char32_t first = 0, mark = 0; marc8::decompose(c, &first, &mark) && mark == 0;) c = first;
    return c;
  }

  // The row of the UTF-8 table that reads the character exactly, -1 when
  // none.
  static int unicodeRow(char32_t cp) {
    std::string u;
    plat::append_utf8(u, cp);
    int len = 0;
    const int row = PtrKwej(TABunik, reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()), 0, &len);
    return row >= 0 && len == static_cast<int>(u.size()) ? row : -1;
  }

  // The text begins with an escape of the UTF-8 table (of a letter with its
  // diacritic): it stands for that character, not for its parts.
  static bool escapeOfAnother(const std::string& t) {
    int len = 0;
    const int row = WYP4wpr4(TABunik, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size()), &len);
    return row >= 0 && len == static_cast<int>(t.size());
  }

  // The escape of a combining mark alone ("~'" for the acute), nullptr
  // when it has none.
  static const char* bareEscape(char32_t mark) {
    const int row = unicodeRow(mark);
    const char* in = row >= 0 ? TABunik[row].in : nullptr;
    return in && in[0] == '~' && in[1] != 0 && in[1] != '{' && in[2] == 0 ? in : nullptr;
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
    if (n == 0 && c < 0x80) {
      plain(control_ ? ZamPlus(static_cast<int>(c)) : static_cast<int>(c));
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
    // mark left before it has its class or a higher one.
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
      blocking = cc == 0 ? 256 : cc;
    }
    if (c < 0x80) plain(control_ ? ZamPlus(static_cast<int>(c)) : static_cast<int>(c));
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

  // One character written: the non-filing mark after the count-th.
  void character() {
    if (++written_ == count_) WPRgput('|');
  }

  void text(const char* t) {
    for (; *t; ++t) WPRgput(dbByte(static_cast<uint8_t>(*t)));
  }

  // The escape KODuni writes for the sequence at p.
  void escape(const uint8_t* p, int avail) {
    int len = 0;
    int32_t cp = 0;
    if (yyy + 24 >= DLBUF || KODuni(p[0], &len, &cp, p, avail) != 0) {
      g_full = true;
      return;
    }
    ++yyy;
    noteUsed();
  }

  // One character of a single-byte coding at p, a byte above 127: the
  // table's replacement (a diacritic with the character it marks), or "~N"
  // and the byte.  Where the next character begins.
  const uint8_t* convert(const uint8_t* p, const uint8_t* end) {
    const int avail = static_cast<int>(end - p < 16 ? end - p : 16);
    // kMenI2Iso6937Acute keeps the acute of ISO 6937 as an escape.
    const int from = WskKod1 == 1 && (MENwskI2 & kMenI2Iso6937Acute) ? 10 : 0;
    static std::string t;
    const int len = PtrKznak(tableOf(WskKod1), p, avail, from, &t);
    if (len > 0) {
      text(t.c_str());
      return p + len;
    }
    noteUnread(p[0]);
    WPRgput('~');
    WPRgput('N');
    WPRgput(plainByte(p[0]));
    return p + 1;
  }

  bool control_;
  int count_;
  int written_ = 0;
};

// ---- the structure

bool isIndicatorSubfield(int e) {
  if (!CZYpole(e)) return false;
  const MaskElement& m = OPInaz.el[e];
  const uint8_t c = static_cast<uint8_t>(m.name[0]);
  return m.nameLen >= 1 && (c == kNameFiller || c == ' ');
}

// The non-filing count of the field's subfield by the indicator table: the
// first indicator's value when its row names the code, else the second's.
int nonFiling(const char* tag, int code, int wsk1, int wsk2) {
  if (wsk1 < 0 && wsk2 < 0) return -1;
  for (int which = 1; which <= 2; ++which) {
    const int row = SZUtabP(tag, which);
    if (row >= 0 && code > 0 && std::strchr(TABpom[row] + 5, code)) return which == 1 ? wsk1 : wsk2;
  }
  return -1;
}

// ---- the leader

// A subfield of LDR with the leader's characters [from, from + n), "#" for
// the digits of the lengths.
void leaderPart(int e, const uint8_t* l, int from, int n, bool hashes) {
  if (e < 0 || WPRf2(e) != 0) return;
  for (int k = from; k < from + n; ++k) WPRgput(hashes ? '#' : ZamPlus(l[k]));
  WPRgput(kTextEnd);
}

void WPRg2(const uint8_t* l) {
  UstTypD(l[6], l[7]);
  if (LDRnropP[0] < 0) return;
  if (RDwe4 == 2) {
    // The leader widths of the subfields a, b, ... m.
    static const int kWidth[13] = {5, 1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 4};
    if (WPRf2(LDRnropP[0]) != 0) return;
    for (int k = 0, at = 0; k < 13; at += kWidth[k], ++k) {
      const int e = k == 0 ? LDRnropP[13] : LDRnropP[k];
      leaderPart(e, l, at, kWidth[k], k == 0 || k == 8);
    }
    return;
  }
  if (RDwe3 == 1) {
    if (WPRf2(LDRnropP[0]) != 0 || !CZYpole(LDRnropP[0] + 1) || WPRf2(LDRnropP[0] + 1) != 0) return;
    for (int k = 0; k < kLeader; ++k) WPRgput((k <= 4 || (k >= 12 && k <= 16)) ? '#' : ZamPlus(l[k]));
    WPRgput(kTextEnd);
    return;
  }
  WPRldr1(-1, 0);
  for (int k = 0; k < 4; ++k) WPRldr1(k, ZamPlus(l[5 + k]));
  WPRldr1(4, ZamPlus(l[17]));
  WPRldr1(5, ZamPlus(l[18]));
  leaderPart(LDRnropP[7], l, 19, 5, false);
}

// ---- one field

// Cuts [p, end) into consecutive subfields by the widths (the last one
// used taking the rest when `rest`): each subfield gets its width of
// characters; the end of the data ends the field.
void cut(const std::vector<int>& elements, const std::vector<int>& widths, const uint8_t* p, const uint8_t* end,
         bool rest) {
  const size_t n = elements.size() < widths.size() ? elements.size() : widths.size();
  for (size_t k = 0; k < n && p < end && !g_full; ++k) {
    if (*p == kSubfieldMark) ++p;
    if (p >= end) break;
    const int w = widths[k];
    if (w <= 0) continue;
    const uint8_t* to = rest && k + 1 == n ? end : (end - p < w ? end : p + w);
    if (elements[k] >= 0) {
      if (WPRf2(elements[k]) != 0) return;
      Value(true, -1).copy(p, to);
    }
    p = to;
  }
}

// The subfields that follow field e in the structure, at most n.
std::vector<int> following(int e, size_t n) {
  std::vector<int> out;
  for (int q = e + 1; CZYpole(q) && out.size() < n; ++q) out.push_back(q);
  return out;
}

void WPRgDb1(int e, const uint8_t* p, const uint8_t* end) {
  static const int kTab008[19] = {6, 1, 4, 4, 3, 4, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1};
  const std::vector<int> subs = following(e, 19);
  std::vector<int> widths(kTab008, kTab008 + subs.size());
  cut(subs, widths, p, end, true);
}

void WPRgDb2(const uint8_t* p, const uint8_t* end) {
  const char* row = Tab008L[TypDok >= 0 && TypDok <= 12 ? TypDok : 0];
  std::vector<int> subs, widths;
  for (int k = 0; k < 21; ++k) {
    subs.push_back(P008qq[k + 1]);
    widths.push_back(row[k] - '0');
  }
  // A subfield with no characters for this type takes none of the data.
  cut(subs, widths, p, end, false);
}

void WPRgDb7(int e, const uint8_t* p, const uint8_t* end) {
  const int category = p < end ? asciiUpper(*p) : 0;
  const char* row = "99";
  for (int k = 0; Tab007L[k][0] != 'Q'; ++k)
    if (Tab007L[k][0] == category) row = Tab007L[k];
  std::vector<int> widths;
  for (const char* w = row + 1; *w; ++w) widths.push_back(*w == '9' ? 1 << 20 : *w - '0');
  cut(following(e, widths.size()), widths, p, end, true);
}

// The fields of numeric tags as looked up once per file (-2 not yet): the
// mask does not change during an import.
int16_t g_tagField[1000];
// The subfields of the fields of numeric tags by their code (-2 not yet).
int16_t g_tagCode[1000][128];

// The subfield of field e (tag) named by the one-character code.
int subfieldOfCode(const char* tag, int e, int code) {
  const unsigned char name[1] = {static_cast<unsigned char>(code)};
  const bool digits = tag[0] >= '0' && tag[0] <= '9' && tag[1] >= '0' && tag[1] <= '9' && tag[2] >= '0' && tag[2] <= '9';
  if (!digits || code >= 128) return SZSTRQ(name, 1, e);
  int16_t& q = g_tagCode[(tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0')][code];
  if (q == -2) q = static_cast<int16_t>(SZSTRQ(name, 1, e));
  return q;
}

int fieldOfTag(const char* tag) {
  const bool digits = tag[0] >= '0' && tag[0] <= '9' && tag[1] >= '0' && tag[1] <= '9' && tag[2] >= '0' && tag[2] <= '9';
  if (!digits) return SZSTRP(reinterpret_cast<const unsigned char*>(tag), 3);
  int16_t& e = g_tagField[(tag[0] - '0') * 100 + (tag[1] - '0') * 10 + (tag[2] - '0')];
  if (e == -2) e = static_cast<int16_t>(SZSTRP(reinterpret_cast<const unsigned char*>(tag), 3));
  return e;
}

// One field of the record r: its directory entry f.
void WPRgD(const uint8_t* r, const IsoField& f) {
  const int e = fieldOfTag(f.tag);
  if (e < 0) {
    blawej3(3, f.tag);
    return;
  }
  const uint8_t* p = r + f.start;
  const uint8_t* end = p + f.length;
  const bool control = f.tag[0] == '0' && f.tag[1] == '0';
  const bool is008 = control && f.tag[2] == '8', is007 = control && f.tag[2] == '7';
  yyy = (yyy + 79) / 80 * 80;
  const int entries0 = iii;
  const int32_t yyy0 = yyy;
  if (WPRf2(e) != 0) return;
  if (is008 && RDwe4 == 1) return WPRgDb1(e, p, end);
  if (is008 && RDwe4 == 2 && P008qq[0] == e) return WPRgDb2(p, end);
  if (is007 && RDwe4 == 2) return WPRgDb7(e, p, end);
  int wsk1 = -1, wsk2 = -1;
  bool any = false;
  const uint8_t* first = p;
  while (first < end && *first != kSubfieldMark) ++first;
  const int q = CZYpole(e + 1) ? e + 1 : -1;
  if (first > p) {
    if (q >= 0 && isIndicatorSubfield(q)) {
      // Indicators: a blank as "." (so that the second keeps its place),
      // two blanks none; a digit is the non-filing count of the table.
      const bool blank = (first - p) == 2 && p[0] == ' ' && p[1] == ' ';
      if (!blank) {
        if (WPRf2(q) != 0) return;
        // The fill character "|" as "!" (as in 00x fields): packing drops
        // a "|" at a value's start or end.
        for (const uint8_t* k = p; k < first; ++k)
          if (*k >= 32) WPRgput(*k == ' ' ? '.' : *k == '|' ? '!' : plainByte(*k));
        WPRgput(kTextEnd);
        any = true;
        if (p[0] >= '1' && p[0] <= '9') wsk1 = p[0] - '0';
        if (first - p >= 2 && p[1] >= '1' && p[1] <= '9') wsk2 = p[1] - '0';
      }
    } else if (q >= 0 && first == end) {
      // A field without subfields (a control field) goes into its first
      // subfield.
      if (WPRf2(q) != 0) return;
      Value(control, -1).copy(p, end);
      any = true;
    } else {
      // Indicators that the structure has no place for: blank ones are the
      // usual form of a field without them; others are reported.
      bool blank = true;
      for (const uint8_t* k = p; k < first; ++k) blank = blank && *k == ' ';
      if (!blank) blawej4(e, 1, MZ("wskaźniki"));
    }
  }
  p = first;
  while (p < end && !g_full) {
    ++p;  // the delimiter
    if (p >= end) break;
    const int code = *p++;
    const uint8_t* vend = p;
    while (vend < end && *vend != kSubfieldMark) ++vend;
    const int s = code >= 32 ? subfieldOfCode(f.tag, e, code) : -1;
    if (s < 0) {
      const char c[2] = {static_cast<char>(code >= 32 ? code : ' '), 0};
      blawej4(e, 1, c);
    } else {
      if (WPRf2(s) != 0) return;
      Value(control, nonFiling(f.tag, code, wsk1, wsk2)).copy(p, vend);
      any = true;
    }
    p = vend;
  }
  if (!any) {
    noteUsed();
    iii = entries0;
    yyy = yyy0;
  }
}

int badRecord() {
  BlaWej(MZ("Niepoprawna postać danych"));
  return 1;
}

}  // namespace

// ------------------------------------------------------------ the form

namespace {

// How much of the edit buffer the records read since the last whole
// clearing may have written (-1: all of it).
int32_t g_used = -1;
// The maps of one file are made (WPRgnew).
bool g_ready = false;

void noteUsed() {
  if (g_used >= 0 && yyy > g_used) g_used = yyy;
}

}  // namespace

void WPRgclr() {
  if (!g_ready) WPRgnew();
  // Only what the last record laid out is cleared again: between records
  // of one file nothing else writes the edit form.
  int32_t n = g_used < 0 ? DLBUF : (g_used > BUFmy ? g_used : BUFmy) + 1;
  if (n > DLBUF) n = DLBUF;
  std::memset(BUFOR, ' ', static_cast<size_t>(n));
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(n));
  g_used = 0;
  OPIdok.h = DocumentHeader{};
  BUFmy = 0;
  yyy = 0;
  iii = 0;
  g_full = g_entries = false;
}

void WPRgput(int c) {
  if (yyy < 0 || yyy >= DLBUF - 2) {
    g_full = true;
    return;
  }
  BUFOR[yyy++] = static_cast<unsigned char>(c);
}

void WPRgnew() {
  g_ready = true;
  g_used = -1;
  for (int16_t& e : g_tagField) e = -2;
  for (auto& row : g_tagCode)
    for (int16_t& q : row) q = -2;
  for (int c = 0; c < 256; ++c)
    g_dbByte[c] = static_cast<uint8_t>(c < 128 || wsklitM == 0 ? c : WGtab(c, 3, 2 * wsklitM + 3, 4));
}

int WPRf2(int e) {
  if (g_full) return -1;
  if (iii >= kDocEntryRoom - 1) {
    g_full = g_entries = true;
    return -1;
  }
  const int w = DLNstr(e);
  if (yyy + w >= DLBUF - 2) {
    g_full = true;
    return -1;
  }
  OPIdok.e[iii].element = e;
  OPIdok.e[iii].position = static_cast<uint16_t>(yyy);
  ++iii;
  yyy += w;
  return 0;
}

int WPRgend() {
  noteUsed();
  if (g_full) {
    if (g_entries) blawej10();
    else blawej2();
    WPRgclr();
    return 1;
  }
  OPIdok.h.count = static_cast<int16_t>(iii);
  BUFmy = (yyy + 79) / 80 * 80;
  if (BUFmy == 0) BUFmy = 80;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}

int blawej5(const char* text) {
  if (BLwe == 0) return -1;
  std::string t = MZ("Brak nazwy pola:  ");
  for (int k = 0; k < 12 && text[k]; ++k) t += static_cast<unsigned char>(text[k]) < ' ' ? ' ' : text[k];
  BlaWej(t.c_str());
  return -1;
}

int blawej11() {
  BlaWej(MZ("W dok. wyst. znaki nowej linii (zastąpione gwiazdką)"));
  return -1;
}

// ------------------------------------------------------------ reading

namespace {

// The coding last taken from a leader in this file (0 none yet).
int g_leaderCoding = 0;

// When nobody was asked the coding: the record's own, from its leader's
// position 9 ("a" UTF-8, anything else MARC-8), named in the session log
// for the file's first record and whenever it changes.
void codingOfLeader(uint8_t position9) {
  const int coding = position9 == 'a' ? 3 : 2;
  WskKod1 = coding;
  WskKod1a = 1;
  if (coding == g_leaderCoding) return;
  g_leaderCoding = coding;
  const std::string t = MZ("Kodowanie wg pozycji 9 nagłówka od rekordu nr ") + std::to_string(g_recordNo) + ": " +
                        (coding == 3 ? "UTF-8" : "MARC-8 (ANSEL)");
  // In the session log whatever the error reporting chosen (opened for
  // the line when the run has it closed).
  LOGzaw(t.c_str());
}

}  // namespace

int WPRgpoc() {
  WPRgnew();
  g_recordNo = g_unreadRecords = 0;
  g_leaderCoding = 0;
  g_unread.clear();
  rob1 = rob3 = 0;
  WEkon = 0;
  return 0;
}

int WPRg() {
  WPRgclr();
  // Fill between records.
  for (;;) {
    if (have(1) <= 0) return -1;
    const int c = rob[rob1];
    if (c != 0 && c != ' ' && c != '\n' && c != '\r' && c != 26) break;
    ++rob1;
  }
  // The record runs to its first terminator.
  int32_t from = 0;
  const uint8_t* stop = nullptr;
  for (;;) {
    const int32_t n = rob3 - rob1;
    stop = static_cast<const uint8_t*>(std::memchr(rob + rob1 + from, kRecordEnd, static_cast<size_t>(n - from)));
    if (stop || WEkon || n >= kRobSize) break;
    from = n;
    have(n + 1);
  }
  if (!stop) {
    int32_t held = 0;
    for (int32_t k = rob1; k < rob3; ++k) held += rob[k] != '\n' && rob[k] != '\r';
    const bool whole = rob3 - rob1 >= kRobSize;
    rob1 = rob3;
    if (whole) return badRecord();
    // A remainder too short to hold a leader is what is left after the last
    // record; anything longer is a record cut off.
    if (held >= kLeader) BLAD(MZ("Ostatni dokument w danych ucięty, w bazie pominięty"));
    return -1;
  }
  const uint8_t* raw = rob + rob1;
  const int32_t m = static_cast<int32_t>(stop - raw) + 1;
  rob1 += m;
  static std::vector<uint8_t> r;
  r.assign(raw, raw + m);
  const int length = m >= 5 ? digitsAt(r.data(), 5) : -1;
  if (length == m) {
    // Line breaks counted by the length stay as "*".
    bool broken = false;
    for (uint8_t& c : r)
      if (c == '\n' || c == '\r') c = '*', broken = true;
    if (broken) blawej11();
  } else {
    size_t w = 0;
    for (uint8_t c : r)
      if (c != '\n' && c != '\r') r[w++] = c;
    r.resize(w);
    if (r.size() < 5 || digitsAt(r.data(), 5) != static_cast<int>(r.size())) return badRecord();
  }
  static std::vector<IsoField> fields;
  if (!ISOramka(r.data(), static_cast<int32_t>(r.size()), true, fields)) return badRecord();
  if (RDwe != 10 && r[9] == 'a') return blawejU();
  ++g_recordNo;
  if (RDwe == 10 && WskKod1lid) codingOfLeader(r[9]);
  g_unread.clear();
  WPRg2(r.data());
  for (const IsoField& f : fields) {
    if (g_full) break;
    WPRgD(r.data(), f);
  }
  const int end = WPRgend();
  if (end == 0) reportUnread();
  g_unread.clear();
  return end;
}

void WPRgkon() {
  // Said whatever the error reporting (those bytes are stored as "~N" and
  // the byte), and with the report in the session log there too.
  if (g_unreadRecords > 0 && RDwe == 10) {
    if (BLwe == 2) LOGwpi(0, BLAliczba(1482, g_unreadRecords).c_str(), 0);
    BLANa(1482, g_unreadRecords);
  }
  g_unreadRecords = 0;
}

// ------------------------------------------------------------ preparation

namespace {

// One answer of the kind-10 questions, read at row, column 71; help topics
// for "?"/"/" and "@"/"2".  The key, or -1 for Enter (cancelled).
int answer(int row, const char* letters, const char* topic) {
  std::string allowed = std::string(letters) + "?/@2";
  for (;;) {
    GOTOXY2(0x1000 + row * 100 + 71);
    const int k = getzn((allowed + "\n").c_str(), "*", 2);
    if (k == kKeyEnter || k == kKeyF10 || k == kKeyCtrlF10) return -1;
    const int u = k > 0 && k < 128 ? asciiUpper(k) : 0;
    if (u == '?' || u == '/') {
      HLPszu(topic, 0);
      continue;
    }
    if (u == '@' || u == '2') {
      HLPszu("pyt", 0);
      continue;
    }
    if (u != 0 && std::strchr(letters, u)) {
      pric0(u);
      return u;
    }
  }
}

}  // namespace

int WPRfpoc() {
  WskKod1 = 1;
  WskKod1a = 1;
  RDwe4 = 0;
  const bool always = (MENwskI1 & kMenI1AskAlways) != 0;
  WskKod1lid = !keyboardNext() && !always;
  if (WskKod1lid) return 0;
  if (!always) {
    EKRpri3(800, MZ("Poniższe pytania nie zawsze występują "));
    EKRpri1(838, MZ("(dla wyjaśnienia naciśnij '@')"));
  }
  EKRpri1(1000, MZ("Kodowanie ('?' - help, Enter = rezygnacja): "));
  EKRpriN2(1100, "UNICODE (U), ISO 6937 (I), ", 9, 24);
  EKRpriN3(1127, "ANSEL (A lub B) czy Win 1250 (W)", 7, 13, 30);
  const int coding = answer(10, "UIABW", "kod");
  if (coding < 0) return -1;
  if (coding == 'U') WskKod1 = 3;
  if (coding == 'A') WskKod1 = 2, WskKod1a = 1;
  if (coding == 'B') WskKod1 = 2, WskKod1a = 0;
  if (coding == 'W') WskKod1 = 4;
  EKRpri1(1200, MZ("Pole 008 ('?' - help, Enter = rezygnacja):"));
  EKRpriN3(1300, MZ("do kolejnych podpól (T), wg typu dok. (L) lub jako całość (N)"), 21, 40, 59);
  const int f008 = answer(12, "TLN", "008");
  if (f008 < 0) return -1;
  RDwe4 = f008 == 'T' ? 1 : f008 == 'L' ? 2 : 0;
  CLREKRi(8);
  if (RDwe4 == 2 && UST008() != 0) return -1;
  return 0;
}
