// The text functions and the dates.
#include "print/qeld/DMtrf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "platform/console.h"
#include "platform/number.h"
#include "print/format/compiled_format.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMtbuf.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/exfun.h"
#include "print/qeld/exfunI.h"
#include "storage/DOKUM.h"

namespace exf {
namespace {

constexpr int kFunctions = 25;
constexpr int kGroupsMax = 15;
constexpr int kLowerMax = 78;        // bytes function 19 lower-cases
constexpr int64_t kNeverKey = 2147000000;
constexpr size_t kTextKeyMax = 29;   // bytes of a key of function 16
constexpr unsigned char kMarked = 255;
constexpr int kKeyMax = 255;

void out(unsigned char c) { DMpcp1(c); }
void outRange(int from, int to) { DMpcpN(DBbuf + from, to - from); }
int find(unsigned char c, int from = 0) {
  for (int i = from; i < DBtb; ++i)
    if (DBbuf[i] == c) return i;
  return -1;
}
// Past the run of bytes c from position p.
int runEnd(int p, unsigned char c) {
  while (p < DBtb && DBbuf[p] == c) ++p;
  return p;
}
void pad(int n) { DMpcpBlanks(n); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The decimal value of the working text (blanks before it passed over, a
// "-" taken): a value past what a register holds stops the run with fatal
// 98, never taken wrapped (2^32 + 2 copies are not 2).
int32_t workValue() {
  int i = 0;
  while (i < DBtb && DBbuf[i] == ' ') ++i;
  const bool minus = i < DBtb && DBbuf[i] == '-';
  if (minus) ++i;
  int64_t v = 0;
  const std::string_view digits(reinterpret_cast<const char*>(DBbuf) + i, static_cast<size_t>(DBtb > i ? DBtb - i : 0));
  const int64_t reach = minus ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  if (plat::number_digits(digits, reach, &v) == plat::kNumberRefused) BLADFA(98);
  return static_cast<int32_t>(minus ? -v : v);
}

}  // namespace

void DMtrf0(int a) {
  int end = DBtb;
  if (DBtb > a) {
    end = a;
    for (int p = a; p >= 0; --p)
      if (DBbuf[p] == ' ') {
        end = p;
        break;
      }
  }
  outRange(0, end);
  pad(a - end);
  DMtrf9(end);
}

void DMtrf1(int a) {
  int p = 0, words = 0;
  while (words < a && p < DBtb) {
    const int blank = find(' ', p);
    p = blank < 0 ? DBtb : blank + 1;
    // A word after which at most 3 bytes are out (an initial) is not counted.
    if (p > 3) ++words;
  }
  outRange(0, p);
  DMtrf9(p);
}

namespace {

void lineBreak() {
  out(DMcb.cr);
  out(qelfmt::kLineFeed);
}

}  // namespace

void DMtrf2(int a) {
  while (DMlch + DBtb > a && DBtb > 0) {
    // The last blank that still fits (none from position a - DMlch on).
    int p = static_cast<int>(std::min<int64_t>(DBtb - 1, static_cast<int64_t>(a) - DMlch - 1));
    while (p >= 1 && DBbuf[p] != ' ') --p;
    if (p >= 1) {
      outRange(0, p);
      lineBreak();
      DMtrf9(p + 1);
    } else if (DMlch <= 1) {
      // A word longer than the line is broken at the line's end.
      const int n = std::clamp(a - std::max(DMlch, 0), 1, DBtb);
      outRange(0, n);
      lineBreak();
      DMtrf9(n);
    } else {
      lineBreak();
      if (DBbuf[0] == ' ') DMtrf9(1);
    }
  }
  outRange(0, DBtb);
}

void DMtrf3() {
  int p = 0;
  while (p < DBtb && DBbuf[p] == '0') ++p;
  outRange(p, DBtb);
}

void DMtrf4() {
  // A backslash takes the byte after it; the bytes between the two that
  // change go out as one run.
  int from = 0;
  for (int i = 0; i + 1 < DBtb; ++i) {
    if (DBbuf[i] != '\\') continue;
    const unsigned char c = DBbuf[++i];
    if (c != 'g' && c != 'l') continue;
    outRange(from, i);
    out(c == 'g' ? 'c' : 'L');
    from = i + 1;
  }
  outRange(from, DBtb);
}

void DMtrf6(int a) {
  const int n = std::min(a, DBtb);
  outRange(0, n);
  pad(a - n);
}

void DMtrf7() {
  // The table of the memory code page, made when it is first needed.
  static unsigned char up[256];
  static int page = -2;
  if (page != wsklitM) {
    for (int b = 0; b < 256; ++b) {
      unsigned char c = static_cast<unsigned char>(TOUP(b));
      if (c == 0x87) c = 0x80;
      else if (c == 0x81) c = 0x9A;
      else if (c == 0x84) c = 0x8E;
      else if (c == 0x94) c = 0x99;
      up[b] = c;
    }
    page = wsklitM;
  }
  for (int i = 0; i < DBtb; ++i) DBbuf[i] = up[DBbuf[i]];
}

void DMtrfa(int a) {
  const int p = find(static_cast<unsigned char>(a));
  if (p < 0) return;
  DMtrf9(p + 1 < DBtb && DBbuf[p + 1] == a ? p + 2 : p + 1);
}

void DMtrfb(int a) {
  int p = find(static_cast<unsigned char>(a));
  if (p < 0) p = DBtb;
  outRange(0, p);
  DMtrf9(runEnd(p, static_cast<unsigned char>(a)));
}

void DMtrfc(int a) {
  const bool reg = a <= 11;
  const uint8_t* src = reg ? reinterpret_cast<const uint8_t*>(Drejt[a]) : DBbuf;
  const int n = reg ? static_cast<int>(std::strlen(Drejt[a])) : DBtb;
  uint8_t key[kKeyMax + 1];
  int start = 0;
  int len = n > 0 ? KODt0(src, &start, n, key, kKeyMax, 1, 0) : 0;
  for (int i = 0; i < len; ++i) ++key[i];
  while (len > 1 && key[len - 1] == 1) --len;
  if (reg) {
    std::memcpy(Drejt[a], key, static_cast<size_t>(len));
    Drejt[a][std::min(len, kTextReg - 1)] = 0;
  } else {
    std::memcpy(DBbuf, key, static_cast<size_t>(len));
  }
  DBtb = len;
}

void DMtrfd(int a) {
  while (DBtb > 0 && DBbuf[DBtb - 1] == a) --DBtb;
}

void DMtrf5() { DGlkop = workValue(); }

void DMtrf8(int a) { Drejs[reg(a, 32)] = workValue(); }

// Removes the first n bytes of the working text.
void DMtrf9(int n) {
  n = std::clamp(n, 0, DBtb);
  std::memmove(DBbuf, DBbuf + n, static_cast<size_t>(DBtb - n));
  DBtb -= n;
}

namespace {

// A record of a text buffer for functions 14 and 16.
struct Record {
  int32_t start, sep, end;  // its first byte, separator, ending NUL (or buffer end)
  int64_t number;
  std::string text;
};

// The records of buffer b not yet output, with their keys.
std::vector<Record> records(int b, bool numeric) {
  const unsigned char* p = TBuf + pTBuf[b];
  const int32_t n = bTBuf[b];
  std::vector<Record> rs;
  for (int32_t s = 0; s < n;) {
    int32_t e = s;
    while (e < n && p[e] != 0) ++e;
    int32_t sep = s;
    while (sep < e && p[sep] != Wsep1) ++sep;
    if (sep >= e && p[s] != kMarked) BLADFA(numeric ? 61 : 67);
    if (p[s] != kMarked) {
      Record r{s, sep, e, 0, std::string(reinterpret_cast<const char*>(p + s), static_cast<size_t>(sep - s))};
      if (numeric) {
        // The first 10 digits, others passed over.
        plat::DigitRun run(9999999999LL);
        for (char c : r.text)
          if (digit(static_cast<unsigned char>(c)) && run.digits() < 10) run.add(c);
        run.result(&r.number);
      } else if (r.text.size() > kTextKeyMax) {
        BLADFA(70);
      }
      rs.push_back(r);
    }
    s = e + 1;
  }
  return rs;
}

// Functions 14 and 16: the records in the order of their keys.
void sortedRecords(int a, bool numeric) {
  const int b = TBnr(a);
  std::vector<Record> rs = records(b, numeric);
  if (numeric) rs.erase(std::remove_if(rs.begin(), rs.end(), [](const Record& r) { return r.number >= kNeverKey; }), rs.end());
  std::stable_sort(rs.begin(), rs.end(), [numeric](const Record& x, const Record& y) {
    return numeric ? x.number < y.number : x.text < y.text;
  });
  unsigned char* p = TBuf + pTBuf[b];
  for (const Record& r : rs) {
    DMpcpN(p + r.sep + 1, r.end - r.sep - 1);
    p[r.start] = kMarked;
  }
}

}  // namespace

void DMtrfe(int a) { sortedRecords(a, true); }

void DMtrfg(int a) { sortedRecords(a, false); }

void DMtrff(int a) {
  if (a > kGroupsMax) BLADFA(32);
  std::string res;
  int p = 0;
  for (int g = 0; g < a; ++g) {
    int32_t v = 0;
    if (p < DBtb) {
      int e = find('.', p);
      if (e < 0) e = DBtb;
      plat::DigitRun run(9999);  // the digits of at most 4 places
      for (int i = p; i < std::min(e, p + 4); ++i)
        if (digit(DBbuf[i])) run.add(static_cast<char>(DBbuf[i]));
      run.result(&v);
      p = e + 1;
    }
    char grp[8];
    std::snprintf(grp, sizeof grp, "%03d", v % 1000);
    res += grp;
  }
  std::memcpy(DBbuf, res.data(), res.size());
  DBtb = static_cast<int>(res.size());
  Drejs[20] = DBtb;
}

namespace {

// Functions 17 and 18: the leading non-digits ("c") or digits ("i").
int leading(int a) {
  if (a != 'c' && a != 'i') return 0;
  int p = 0;
  while (p < DBtb && digit(DBbuf[p]) == (a == 'i')) ++p;
  return p;
}

}  // namespace

void DMtrfh(int a) { DMtrf9(leading(a)); }

void DMtrfi(int a) {
  const int p = leading(a);
  outRange(0, p);
  DMtrf9(p);
}

void DMtrfj(int a) {
  if (DBtb == 0) return;
  int p = find(static_cast<unsigned char>(a), 1);
  if (p < 0) p = DBtb;
  if (p - 1 > kLowerMax) BLADFA(73);
  out(DBbuf[0]);
  for (int i = 1; i < p; ++i) {
    const unsigned char c = DBbuf[i];
    out(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  DMtrf9(runEnd(p, static_cast<unsigned char>(a)));
}

void DMtrfk() { std::reverse(DBbuf, DBbuf + DBtb); }

void DMtrfn() {
  if (DBtb != 8) BLADFA(82);
  unsigned char r[11];
  r[0] = '+';
  for (int i = 0; i < 4; ++i) r[1 + i] = static_cast<unsigned char>(DBbuf[i] + 17);
  r[5] = '-';
  for (int i = 4; i < 8; ++i) r[2 + i] = static_cast<unsigned char>(DBbuf[i] + 49);
  r[10] = '+';
  std::memcpy(DBbuf, r, sizeof r);
  DBtb = sizeof r;
}

void DMtrfo() {
  if (DBtb % 2 == 0 || DBtb >= kWorkMax) BLADFA(92);
  int sum = 0;
  for (int i = 0; i < DBtb; ++i) {
    if (!digit(DBbuf[i])) BLADFA(92);
    sum += (DBbuf[i] - '0') * (i % 2 == 0 ? 3 : 1);
  }
  DBbuf[DBtb++] = static_cast<unsigned char>('0' + (10 - sum % 10) % 10);
}

namespace {

// The value of integer register a as a width or a count (functions 21, 22).
int regArgument(int a) {
  const int32_t v = Drejs[reg(a, 79)];
  if (v < 0) BLADFA(79);
  return static_cast<int>(std::min<int32_t>(v, kWorkMax + 1));
}

void DMtrf(int f, int a) {
  switch (f) {
    case 0: DMtrf0(a); break;
    case 1: DMtrf1(a); break;
    case 2: DMtrf2(a); break;
    case 3: DMtrf3(); break;
    case 4: DMtrf4(); break;
    case 5: DMtrf5(); break;
    case 6: DMtrf6(a); break;
    case 7: DMtrf7(); break;
    case 8: DMtrf8(a); break;
    case 9: DMtrf9(a); break;
    case 10: DMtrfa(a); break;
    case 11: DMtrfb(a); break;
    case 12: DMtrfc(a); break;
    case 13: DMtrfd(a); break;
    case 14: DMtrfe(a); break;
    case 15: DMtrff(a); break;
    case 16: DMtrfg(a); break;
    case 17: DMtrfh(a); break;
    case 18: DMtrfi(a); break;
    case 19: DMtrfj(a); break;
    case 20: DMtrfk(); break;
    case 21: DMtrf6(regArgument(a)); break;
    case 22: DMtrf9(regArgument(a)); break;
    case 23: DMtrfn(); break;
    default: DMtrfo(); break;  // 24
  }
}

// Today as the date of "Odata" 0: "dd/mm/yy".
std::string shortToday() {
  const std::tm t = plat::local_time();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
  return buf;
}

// A document date YYMMDD as "yy.mm.dd".
std::string documentDate(const char* yymmdd) {
  std::string s(yymmdd, 6);
  return s.substr(0, 2) + "." + s.substr(2, 2) + "." + s.substr(4, 2);
}

}  // namespace

void Ofun(int n) {
  const int f = value(n);
  const int a = operand();
  if (f < 0 || f >= kFunctions) BLADFA(32);
  DMtrf(f, a);
}

void Odata(int n) {
  switch (value(n)) {
    case 0: DMpcpT(shortToday().c_str()); break;
    case 1: DMpcpT(Datapol().c_str()); break;
    case 2: DMpcpT(documentDate(OPIdok1.h.entryDate).c_str()); break;
    case 3: DMpcpT(documentDate(OPIdok1.h.modDate).c_str()); break;
    default: break;
  }
}

}  // namespace exf

std::string Datapol() {
  static const char* const kMonths[] = {" stycznia", " lutego",   " marca",     " kwietnia",
                                        " maja",     " czerwca",  " lipca",     " sierpnia",
                                        " wrze\x9Enia", " pa\xA6" "dziernika", " listopada", " grudnia"};
  const std::tm t = plat::local_time();
  std::string month = kMonths[t.tm_mon];
  // The two letters that differ in the code page of the format.
  const char s = wsklitM == 1 ? '\x98' : wsklitM == 3 ? '\x9C' : '\x9E';
  const char z = wsklitM == 1 ? '\xAB' : wsklitM == 3 ? '\x9F' : '\xA6';
  if (t.tm_mon == 8) month[5] = s;
  if (t.tm_mon == 9) month[3] = z;
  const int yy = t.tm_year % 100;
  return std::to_string(t.tm_mday) + month + " " + std::to_string(yy < 80 ? 2000 + yy : 1900 + yy);
}
