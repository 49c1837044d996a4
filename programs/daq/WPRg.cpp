// The USMARC readers of the import (see WPRg.h).
#include "programs/daq/WPRg.h"

#include <cstring>
#include <string>
#include <vector>

#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODISO.h"
#include "console/KODUJ.h"
#include "console/MARC8.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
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
#include "console/keys.h"

int RDwe1 = 0;
int RDwe4 = 0;
int WskKod1 = 1;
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

// The Polish letters that a plain letter and a combining mark compose
// into: the letter, the mark and the composed letter's UTF-8 bytes.
struct Composed {
  char letter;
  int32_t mark;
  const char* utf8;
};
const Composed kPolish[] = {
    {'a', 0x328, "\xC4\x85"}, {'A', 0x328, "\xC4\x84"}, {'c', 0x301, "\xC4\x87"}, {'C', 0x301, "\xC4\x86"},
    {'e', 0x328, "\xC4\x99"}, {'E', 0x328, "\xC4\x98"}, {'n', 0x301, "\xC5\x84"}, {'N', 0x301, "\xC5\x83"},
    {'o', 0x301, "\xC3\xB3"}, {'O', 0x301, "\xC3\x93"}, {'s', 0x301, "\xC5\x9B"}, {'S', 0x301, "\xC5\x9A"},
    {'z', 0x301, "\xC5\xBA"}, {'Z', 0x301, "\xC5\xB9"}, {'z', 0x307, "\xC5\xBC"}, {'Z', 0x307, "\xC5\xBB"},
};

// Notes that the edit buffer was written up to yyy (what the next record
// clears).
void noteUsed();

// The MARC-8 sets of the current record kept as bytes (their names, each
// once), the records of the file read and those with kept bytes.
std::vector<std::string> g_keptSets;
int32_t g_recordNo = 0;
int32_t g_keptRecords = 0;

// The name of the set that the escape sequence at p designates, as the
// report gives it: the sequence's characters after ESC and the set.
std::string setName(const uint8_t* p, int n) {
  marc8::Designation d;
  if (!marc8::designation(p, n, &d)) return MZ("ESC bez zestawu");
  std::string seq = "ESC ";
  for (int k = 1; k < d.length; ++k) seq += static_cast<char>(p[k]);
  const int f = d.set & 0xFF;
  const char* name = MZ("nieznany");
  if (d.set >= marc8::kTechnique1) name = f == 'g' ? MZ("symbole greckie") : f == 'b' ? MZ("indeks dolny") : MZ("indeks górny");
  else if (d.set >= marc8::kMultibyte) name = f == '1' ? "CJK (EACC)" : MZ("wielobajtowy");
  else if (f == '2') name = MZ("hebrajski");
  else if (f == '3' || f == '4') name = MZ("arabski");
  else if (f == 'N' || f == 'Q') name = MZ("cyrylica");
  else if (f == 'S') name = MZ("grecki");
  else if (f == 'B' || f == 'E') name = "ASCII/ANSEL";
  return seq + " " + name;
}

void noteKept(const uint8_t* p, int n) {
  const std::string name = setName(p, n);
  for (const std::string& k : g_keptSets)
    if (k == name) return;
  g_keptSets.push_back(name);
}

// The report of a record with kept bytes: its number in the file, its sets.
void reportKept() {
  if (g_keptSets.empty()) return;
  ++g_keptRecords;
  if (BLwe != 0) {
    BLAN1(1481);
    std::string t = std::string(BLAtek) + MZ("rekord nr ") + std::to_string(g_recordNo);
    for (const std::string& k : g_keptSets) t += ", " + k;
    if (t.size() > 78) t = t.substr(0, 75) + "...";
    BlaWej(t.c_str());
  }
  g_keptSets.clear();
}

bool asciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Copies one value of a field: the bytes [p, end) with the control bytes
// left out, 254 dropped, blanks and "|" of 00x fields as "+" and "!", a
// "|" after the count-th character; kind 10 converts; 253 ends it.
class Value {
 public:
  Value(bool control, int count) : control_(control), count_(count) {}

  void copy(const uint8_t* p, const uint8_t* end) {
    // ANSEL is MARC-8: a value may switch to other character sets.
    if (RDwe == 10 && WskKod1 == 2) {
      const uint8_t* esc = static_cast<const uint8_t*>(std::memchr(p, marc8::kEsc, static_cast<size_t>(end - p)));
      if (esc) {
        copyMarc8(p, esc, end);
        WPRgput(kTextEnd);
        return;
      }
    }
    // Without a non-filing mark, the leading run of plain characters goes at
    // once.
    if (!control_ && count_ < 0 && yyy >= 0) {
      const uint8_t* q = p;
      while (q < end && *q >= 32 && *q < 127 && *q != '~' && *q != '|') ++q;
      const int32_t n = static_cast<int32_t>(q - p);
      if (n > 1 && yyy + n < DLBUF - 2) {
        std::memcpy(BUFOR + yyy, p, static_cast<size_t>(n));
        yyy += n;
        written_ += n;
        letterAt_ = asciiLetter(q[-1]) ? yyy - 1 : -1;
        p = q;
      }
    }
    copyBytes(p, end);
    WPRgput(kTextEnd);
  }

 private:
  // The bytes [p, end) one character after another.
  void copyBytes(const uint8_t* p, const uint8_t* end) {
    while (p < end && !g_full) {
      int c = *p;
      // 254 is a character of the single-byte codings (t with cedilla,
      // eng, the comma above), read through their table.
      if (c < 32 || (c == 254 && !(RDwe == 10 && WskKod1 != 3))) {
        ++p;
        continue;
      }
      if (control_) c = ZamPlus(c);
      if (RDwe == 10 && c > 127) {
        p = convert(p, end);
      } else {
        if (RDwe == 10 && c == '~') WPRgput('~');
        letterAt_ = asciiLetter(c) ? yyy : -1;
        WPRgput(plainByte(c));
        ++p;
      }
      character();
    }
  }

  // One unit of a part of a MARC-8 value: a character of the G0 set, or
  // bytes of ANSEL (G1) with the row of the table that reads them.
  struct Unit {
    const uint8_t* at;
    int length;
    char32_t cp;  // G0: the character; 0 for ANSEL
    int row;      // ANSEL: the table's row
  };

  // The part [esc, next) of a value, from an escape sequence to the next
  // (or the value's end, when last), read into units when it is one of the
  // sets read (ASCII, Cyrillic N and Q, Greek S) and writing its characters
  // back gives its bytes as they are (MARC8.h: Out): so an export in ANSEL
  // gives the record unchanged.  false when it is not.  *g0 is the G0 set in
  // force before and after, *own whether the writer designated it.
  bool readPart(const uint8_t* esc, const uint8_t* next, bool last, int* g0, bool* own, std::vector<Unit>& units) {
    marc8::Designation d;
    if (!marc8::designation(esc, static_cast<int>(next - esc), &d) || d.g != 0) return false;
    if (d.set != marc8::kAscii && d.set != 'N' && d.set != 'Q' && d.set != 'S') return false;
    units.clear();
    for (const uint8_t* q = esc + d.length; q < next;) {
      if (*q >= 0x20 && *q <= 0x7E) {
        const char32_t cp = d.set == marc8::kAscii ? *q : marc8::setChar(d.set, *q);
        if (cp == 0) return false;
        units.push_back({q, 1, cp, -1});
        ++q;
        continue;
      }
      if (*q < 0xA0 || *q == 0xFF) return false;
      // A diacritic in another set than ASCII is read alone: the byte after
      // it is no Latin letter there.
      int len = 0;
      const int avail = d.set == marc8::kAscii ? static_cast<int>(next - q < 16 ? next - q : 16) : 1;
      const int row = PtrKwej(q, avail, 0, &len);
      if (row < 0 || len <= 0) return false;
      units.push_back({q, len, 0, row});
      q += len;
    }
    std::string again;
    marc8::Out out(again, *g0, *own);
    for (const Unit& u : units) {
      if (u.cp != 0) {
        uint8_t b = 0;
        const char c = static_cast<char>(u.cp);
        if (u.cp < 0x80) out.ascii(&c, 1);
        else if (const int set = marc8::setOf(u.cp, &b)) out.inSet(set, b);
        else return false;
        continue;
      }
      // What the writer gives for the text read: the first row of that text.
      const char* in = PtrK[u.row].in;
      int len = 0;
      const int row = WYP4wpr4(reinterpret_cast<const uint8_t*>(in), static_cast<int>(std::strlen(in)), &len);
      if (row < 0) return false;
      const std::string ext = PtrK[row].ext;
      if (!ext.empty() && static_cast<uint8_t>(ext[0]) < 0x80) out.ascii(ext.data(), ext.size());
      else out.ansel(ext.data(), ext.size());
    }
    const int after = out.g0();
    const bool afterOwn = out.own();
    if (last) out.end();
    if (again.size() != static_cast<size_t>(next - esc) || std::memcmp(again.data(), esc, again.size()) != 0)
      return false;
    *g0 = after;
    *own = afterOwn;
    return true;
  }

  // A value in ANSEL with escape sequences: the part before the first one
  // as ever, then each part from one escape sequence to the next read into
  // the database's letters and escapes, or kept as its bytes (a KeptBytes
  // escape, noted for the record's report).
  void copyMarc8(const uint8_t* p, const uint8_t* esc, const uint8_t* end) {
    copyBytes(p, esc);
    int g0 = marc8::kAscii;
    bool own = false;
    std::vector<Unit> units;
    while (esc < end && !g_full) {
      const uint8_t* next = static_cast<const uint8_t*>(
          std::memchr(esc + 1, marc8::kEsc, static_cast<size_t>(end - esc - 1)));
      if (!next) next = end;
      if (readPart(esc, next, next == end, &g0, &own, units)) {
        for (const Unit& u : units) putUnit(u);
      } else {
        keep(esc, next, &g0, &own);
      }
      esc = next;
    }
  }

  void putUnit(const Unit& u) {
    if (u.cp == 0) {
      letterAt_ = -1;
      text(PtrK[u.row].in);
    } else if (u.cp < 0x80) {
      copyBytes(u.at, u.at + 1);
      return;
    } else {
      letterAt_ = -1;
      codePoint(u.cp);
    }
    character();
  }

  // A character of another set as the database holds it: the escape of
  // the UTF-8 table when it has one ("~^a" for alpha), else "~{n}" with its
  // fallback letter (every Cyrillic letter).
  void codePoint(char32_t cp) {
    std::string u;
    plat::append_utf8(u, cp);
    const ZnakISO* table = PtrK;
    PtrK = TABunik;
    int len = 0;
    const int row = PtrKwej(reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()), 0, &len);
    const char* in = row >= 0 && len == static_cast<int>(u.size()) ? PtrK[row].in : nullptr;
    PtrK = table;
    if (in) text(in);
    else escape(reinterpret_cast<const uint8_t*>(u.data()), static_cast<int>(u.size()));
  }

  // Bytes of a set that is not read: kept as they are.
  void keep(const uint8_t* esc, const uint8_t* next, int* g0, bool* own) {
    std::string t, sink;
    marc8::keptEscape(esc, static_cast<size_t>(next - esc), t);
    for (char c : t) WPRgput(static_cast<uint8_t>(c));
    letterAt_ = -1;
    character();
    marc8::Out out(sink, *g0, *own);
    out.kept(esc, static_cast<size_t>(next - esc));
    *g0 = out.g0();
    *own = out.own();
    noteKept(esc, static_cast<int>(next - esc));
  }

  // One character written: the non-filing mark after the count-th.
  void character() {
    if (composed_) {
      composed_ = false;
      return;
    }
    if (++written_ == count_) {
      WPRgput('|');
      letterAt_ = -1;
    }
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

  // A combining mark after a plain letter: the Polish letter, or the
  // accent escape in front of the letter.  false when it cannot be.
  bool compose(int32_t mark, const uint8_t* p, int n) {
    if (letterAt_ < 0 || letterAt_ != yyy - 1) return false;
    const int letter = BUFOR[letterAt_];
    int len = 0;
    for (const Composed& k : kPolish)
      if (k.letter == letter && k.mark == mark) {
        const int row = PtrKwej(reinterpret_cast<const uint8_t*>(k.utf8), 2, 0, &len);
        if (row < 0 || std::strlen(PtrK[row].in) != 1) return false;
        BUFOR[letterAt_] = static_cast<uint8_t>(dbByte(static_cast<uint8_t>(PtrK[row].in[0])));
        return true;
      }
    const int row = PtrKwej(p, n, 0, &len);
    if (row < 0 || len != n) return false;
    const char* accent = PtrK[row].in;
    if (accent[0] != '~' || accent[1] == 0 || accent[2] != 0) return false;
    noteUsed();
    yyy = letterAt_;
    WPRgput('~');
    WPRgput(accent[1]);
    WPRgput(letter);
    return true;
  }

  // One character of a byte above 127 at p: the table's replacement, the
  // composition of a combining mark, or an escape.  Where the next
  // character begins.
  const uint8_t* convert(const uint8_t* p, const uint8_t* end) {
    const int avail = static_cast<int>(end - p < 16 ? end - p : 16);
    const int letterAt = letterAt_;
    letterAt_ = -1;
    if (WskKod1 == 3) {
      int32_t cp = 0;
      const int n = utf8(p, avail, &cp);
      if (n > 0 && cp >= 0x300 && cp <= 0x36F) {
        letterAt_ = letterAt;
        const bool done = compose(cp, p, n);
        letterAt_ = -1;
        if (done) {
          composed_ = true;
          return p + n;
        }
      }
      if (n > 0 && cp >= 0x2B0 && cp <= 0x37F) {
        escape(p, avail);
        return p + n;
      }
    }
    // kMenI2Iso6937Acute keeps the acute of ISO 6937 as an escape.  Both ANSEL
    // variants read the Polish acute letters as letters: kept as escapes
    // they would be neither indexed nor shown as Polish letters.
    const int from = WskKod1 == 1 && (MENwskI2 & kMenI2Iso6937Acute) ? 10 : 0;
    if (WskKod1 != 3) {
      // A diacritic comes with the character it marks.
      static std::string t;
      const int len = PtrKznak(p, avail, from, &t);
      if (len > 0) {
        text(t.c_str());
        return p + len;
      }
    } else {
      int len = 0;
      const int row = PtrKwej(p, avail, from, &len);
      if (row >= 0 && len > 0) {
        text(PtrK[row].in);
        return p + len;
      }
    }
    if (WskKod1 == 3) {
      int32_t cp = 0;
      const int n = utf8(p, avail, &cp);
      if (n > 0) {
        escape(p, avail);
        return p + n;
      }
    }
    // A byte that starts no character: "~N" and the byte.
    WPRgput('~');
    WPRgput('N');
    WPRgput(plainByte(p[0]));
    return p + 1;
  }

  bool control_;
  int count_;
  int written_ = 0;
  int letterAt_ = -1;
  bool composed_ = false;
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

bool WPRgfull() { return g_full; }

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

int WPRgpoc() {
  WPRgnew();
  g_recordNo = g_keptRecords = 0;
  g_keptSets.clear();
  rob1 = rob3 = 0;
  WEkon = 0;
  UstPtrK(WskKod1);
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
  g_keptSets.clear();
  WPRg2(r.data());
  for (const IsoField& f : fields) {
    if (g_full) break;
    WPRgD(r.data(), f);
  }
  const int end = WPRgend();
  if (end == 0) reportKept();
  g_keptSets.clear();
  return end;
}

void WPRgkon() {
  // Said whatever the error reporting: the text of those records is not
  // read (exports in ANSEL give their bytes back).
  if (g_keptRecords > 0 && (RDwe == 6 || RDwe == 9 || RDwe == 10)) BLANa(1482, g_keptRecords);
  g_keptRecords = 0;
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
  if (!keyboardNext() && !always) return 0;
  if (!always) {
    EKRpri3(800, MZ("Poniższe pytania nie zawsze występują "));
    EKRpri1(838, MZ("(dla wyjaśnienia naciśnij '@')"));
  }
  EKRpri1(1000, MZ("Kodowanie ('?' - help):, "));
  EKRpriN2(1100, "UNICODE (U), ISO 6937 (I), ", 9, 24);
  EKRpriN3(1127, "ANSEL (A lub B) czy Win 1250 (W)", 7, 13, 30);
  const int coding = answer(10, "UIABW", "kod");
  if (coding < 0) return -1;
  if (coding == 'U') WskKod1 = 3;
  if (coding == 'A') WskKod1 = 2, WskKod1a = 1;
  if (coding == 'B') WskKod1 = 2, WskKod1a = 0;
  if (coding == 'W') WskKod1 = 4;
  EKRpri1(1200, MZ("Pole 008 ('?' - help):"));
  EKRpriN3(1300, MZ("do kolejnych podpól (T), wg typu dok. (L) lub jako całość (N)"), 21, 40, 59);
  const int f008 = answer(12, "TLN", "008");
  if (f008 < 0) return -1;
  RDwe4 = f008 == 'T' ? 1 : f008 == 'L' ? 2 : 0;
  CLREKRi(8);
  if (RDwe4 == 2 && UST008() != 0) return -1;
  return 0;
}
