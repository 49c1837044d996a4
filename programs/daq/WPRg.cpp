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
#include "exchange/KODWAR.h"
#include "platform/codepage.h"
#include "platform/number.h"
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

}  // namespace

int WPRgL(const uint8_t* p, int n) {
  if (n <= 0) return 0;
  int32_t v = 0;
  size_t used = 0;
  if (plat::number_digits(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)), INT32_MAX, &v,
                          &used) != plat::kNumberRead ||
      used != static_cast<size_t>(n))
    return -1;
  return v;
}

namespace {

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


// Notes that the edit buffer was written up to yyy (what the next record
// clears).
void noteUsed();

// The records of the file read (framed), for the coding's note.
int32_t g_recordNo = 0;

// Copies one value of a field into the edit form: the bytes [p, end)
// converted from the import's coding (kind 10, WskKod1; bytes as they are
// for the others) by exchange/KODWAR, blanks and "|" of 00x fields as "+"
// and "!", a "|" after the count-th character; 253 ends it.
class Value : public kodwar::ReadHooks {
 public:
  // Told of the characters up to the count-th only.
  Value(bool control, int count) : control_(control), count_(count) { told = count > 0 ? static_cast<size_t>(count) : 0; }

  void copy(const uint8_t* p, const uint8_t* end) {
    static std::string t;
    t.clear();
    WPRg6(p, end, control_, this, t);
    WPRgputN(t.data(), static_cast<int32_t>(t.size()));
    WPRgput(kTextEnd);
  }

 private:
  // One character stored: the non-filing mark after the count-th.
  void character(std::string& out) override {
    if (++written_ == count_) out += '|';
  }
  // A byte the coding does not read, stored "~N" and the byte: said with
  // its record (1481, 1482) as by every reader.
  void unread(uint8_t byte) override { WPRbzn(byte); }
  // A control character, stored as a blank: said with its record.
  void control(uint8_t byte) override { WPRster(byte); }

  bool control_;
  int count_;
  int written_ = 0;
};

}  // namespace

void WPRg6(const uint8_t* p, const uint8_t* end, bool control, kodwar::ReadHooks* hooks, std::string& out) {
  kodwar::ReadOptions o;
  o.coding = RDwe == 10 ? static_cast<kodwar::Coding>(WskKod1) : kodwar::Coding::kNone;
  o.codePage = wsklitM;
  if (control) o.blank = '+', o.bar = '!';
  // kMenI2Iso6937Acute keeps the acute of ISO 6937 as an escape.
  o.iso6937Acute = (MENwskI2 & kMenI2Iso6937Acute) != 0;
  kodwar::read(p, static_cast<size_t>(end - p), o, hooks, out);
}

void WPRg5(const uint8_t* p, const uint8_t* end, bool control, int count) { Value(control, count).copy(p, end); }

namespace {

// ---- the structure

bool isIndicatorSubfield(int e) {
  if (!CZYpole(e)) return false;
  const MaskElement& m = OPInaz.el[e];
  const uint8_t c = static_cast<uint8_t>(m.name[0]);
  return m.nameLen >= 1 && (c == kNameFiller || c == ' ');
}

// A tag of three digits as its number, 0-999; -1 for any other tag.
int tagNumber(const char* tag) {
  int32_t v = 0;
  size_t used = 0;
  return plat::number_digits(std::string_view(tag, 3), 999, &v, &used) == plat::kNumberRead && used == 3 ? v : -1;
}

// The indicator table's rows of the numeric tags (SZUtabP, for indicator
// 1 and 2), each looked up once under the table in force (g_rowsOf; -2
// not yet): the table's rows do not change.
int16_t g_indicatorRow[1000][2];
int g_rowsOf = -1;

int indicatorRow(const char* tag, int which) {
  const int number = tagNumber(tag);
  if (number < 0) return SZUtabP(tag, which);
  if (g_rowsOf != TABjak) {
    for (auto& rows : g_indicatorRow) rows[0] = rows[1] = -2;
    g_rowsOf = TABjak;
  }
  int16_t& row = g_indicatorRow[number][which - 1];
  if (row == -2) row = static_cast<int16_t>(SZUtabP(tag, which));
  return row;
}

}  // namespace

int WPRgDa(const char* tag, int code, int wsk1, int wsk2) {
  if (wsk1 < 0 && wsk2 < 0) return -1;
  for (int which = 1; which <= 2; ++which) {
    const int row = indicatorRow(tag, which);
    if (row >= 0 && code > 0 && std::strchr(TABpom[row] + 5, code)) return which == 1 ? wsk1 : wsk2;
  }
  return -1;
}

namespace {

// ---- the leader

// A subfield of LDR with the leader's characters [from, from + n), "#" for
// the digits of the lengths.
void leaderPart(int e, const uint8_t* l, int from, int n, bool hashes) {
  if (e < 0 || WPRf2(e) != 0) return;
  for (int k = from; k < from + n; ++k) {
    if (hashes) WPRgput('#');
    else WPRgputByte(ZamPlus(l[k]));
  }
  WPRgput(kTextEnd);
}

}  // namespace

void WPRg2c(const uint8_t* l) {
  // The leader widths of the subfields a, b, ... m.
  static const int kWidth[13] = {5, 1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 4};
  if (WPRf2(LDRnropP[0]) != 0) return;
  for (int k = 0, at = 0; k < 13; at += kWidth[k], ++k) {
    const int e = k == 0 ? LDRnropP[13] : LDRnropP[k];
    leaderPart(e, l, at, kWidth[k], k == 0 || k == 8);
  }
}

void WPRg2a(const uint8_t* l) {
  if (WPRf2(LDRnropP[0]) != 0 || !CZYpole(LDRnropP[0] + 1) || WPRf2(LDRnropP[0] + 1) != 0) return;
  for (int k = 0; k < kLeader; ++k) {
    if (k <= 4 || (k >= 12 && k <= 16)) WPRgput('#');
    else WPRgputByte(ZamPlus(l[k]));
  }
  WPRgput(kTextEnd);
}

void WPRg2b(const uint8_t* l) {
  WPRldr1(-1, 0);
  for (int k = 0; k < 4; ++k) WPRldr1(k, ZamPlus(l[5 + k]));
  WPRldr1(4, ZamPlus(l[17]));
  WPRldr1(5, ZamPlus(l[18]));
  leaderPart(LDRnropP[7], l, 19, 5, false);
}

void WPRg2(const uint8_t* l) {
  UstTypD(l[6], l[7]);
  if (LDRnropP[0] < 0) return;
  if (RDwe4 == 2) WPRg2c(l);
  else if (RDwe3 == 1) WPRg2a(l);
  else WPRg2b(l);
}

namespace {

// ---- one field

}  // namespace

const int TAB008[19] = {6, 1, 4, 4, 3, 4, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1};

namespace {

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
      WPRg5(p, to, true, -1);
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
  const std::vector<int> subs = following(e, 19);
  std::vector<int> widths(TAB008, TAB008 + subs.size());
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

// The subfield of field e (tag number: tagNumber) named by the
// one-character code.
int subfieldOfCode(int number, int e, int code) {
  const unsigned char name[1] = {static_cast<unsigned char>(code)};
  if (number < 0 || code >= 128) return SZSTRQ(name, 1, e);
  int16_t& q = g_tagCode[number][code];
  if (q == -2) q = static_cast<int16_t>(SZSTRQ(name, 1, e));
  return q;
}

// The field of the tag (its number: tagNumber).
int fieldOfTag(const char* tag, int number) {
  if (number < 0) return SZSTRP(reinterpret_cast<const unsigned char*>(tag), 3);
  int16_t& e = g_tagField[number];
  if (e == -2) e = static_cast<int16_t>(SZSTRP(reinterpret_cast<const unsigned char*>(tag), 3));
  return e;
}

}  // namespace

bool WPRgDb(int e, const char* tag, const uint8_t* p, const uint8_t* end) {
  if (tag[0] != '0' || tag[1] != '0') return false;
  if (tag[2] == '8' && RDwe4 == 1) {
    WPRgDb1(e, p, end);
    return true;
  }
  if (tag[2] == '8' && RDwe4 == 2 && P008qq[0] == e) {
    WPRgDb2(p, end);
    return true;
  }
  if (tag[2] == '7' && RDwe4 == 2) {
    WPRgDb7(e, p, end);
    return true;
  }
  return false;
}

int WPRg4(int e, const uint8_t* p, const uint8_t* first, const uint8_t* end, bool control, int& wsk1, int& wsk2) {
  if (first <= p) return 0;
  const int q = CZYpole(e + 1) ? e + 1 : -1;
  if (q >= 0 && isIndicatorSubfield(q)) {
    // Indicators: a blank as "." (so that the second keeps its place),
    // two blanks none; a digit is the non-filing count of the table.
    if ((first - p) == 2 && p[0] == ' ' && p[1] == ' ') return 0;
    if (WPRf2(q) != 0) return -1;
    // The fill character "|" as "!" (as in 00x fields): packing drops a
    // "|" at a value's start or end.  A control character is a blank there
    // too, and so is what no indicator can be, each said with its record
    // (WPRwsk).
    for (const uint8_t* k = p; k < first; ++k) WPRgput(WPRwsk(*k));
    WPRgput(kTextEnd);
    if (p[0] >= '1' && p[0] <= '9') wsk1 = p[0] - '0';
    if (first - p >= 2 && p[1] >= '1' && p[1] <= '9') wsk2 = p[1] - '0';
    return 1;
  }
  if (q >= 0 && first == end) {
    // A field without subfields (a control field) goes into its first
    // subfield.
    if (WPRf2(q) != 0) return -1;
    WPRg5(p, end, control, -1);
    return 1;
  }
  // Indicators that the structure has no place for: blank ones are the
  // usual form of a field without them; others are reported.
  bool blank = true;
  for (const uint8_t* k = p; k < first; ++k) blank = blank && *k == ' ';
  if (!blank) blawej4(e, 1, MZ("wskaźniki"));
  return 0;
}

namespace {

// One field of the record r: its directory entry f.
void WPRgD(const uint8_t* r, const IsoField& f) {
  const int number = tagNumber(f.tag);
  const int e = fieldOfTag(f.tag, number);
  if (e < 0) {
    blawej3(3, f.tag);
    return;
  }
  const uint8_t* p = r + f.start;
  const uint8_t* end = p + f.length;
  const bool control = f.tag[0] == '0' && f.tag[1] == '0';
  yyy = (yyy + 79) / 80 * 80;
  const int entries0 = iii;
  const int32_t yyy0 = yyy;
  if (WPRf2(e) != 0) return;
  if (WPRgDb(e, f.tag, p, end)) return;
  int wsk1 = -1, wsk2 = -1;
  const uint8_t* first = p;
  while (first < end && *first != kSubfieldMark) ++first;
  const int laid = WPRg4(e, p, first, end, control, wsk1, wsk2);
  if (laid < 0) return;
  bool any = laid > 0;
  p = first;
  while (p < end && !g_full) {
    ++p;  // the delimiter
    if (p >= end) break;
    const int code = *p++;
    const uint8_t* vend = p;
    while (vend < end && *vend != kSubfieldMark) ++vend;
    const int s = code >= 32 ? subfieldOfCode(number, e, code) : -1;
    if (s < 0) {
      const char c[2] = {static_cast<char>(code >= 32 ? code : ' '), 0};
      blawej4(e, 1, c);
    } else {
      if (WPRf2(s) != 0) return;
      WPRg5(p, vend, control, WPRgDa(f.tag, code, wsk1, wsk2));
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
  BlaWej((MZ("Niepoprawna postać danych") + WPRgdzie()).c_str());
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

void WPRgputN(const char* p, int32_t n) {
  if (yyy < 0) {
    if (n > 0) g_full = true;
    return;
  }
  const int32_t room = DLBUF - 2 - yyy > 0 ? DLBUF - 2 - yyy : 0;
  const int32_t fit = n < room ? n : room;
  if (fit > 0) std::memcpy(BUFOR + yyy, p, static_cast<size_t>(fit));
  yyy += fit;
  if (fit < n) g_full = true;
}

void WPRgputByte(int c) {
  c = WPRzn(c);
  if (c == kNameFiller || c == kTextEnd || c == 255) {
    WPRbzn(static_cast<uint8_t>(c));
    WPRgput('~');
    WPRgput('N');
    WPRgput('?');
    return;
  }
  WPRgput(c);
}

void WPRgnew() {
  g_ready = true;
  g_used = -1;
  for (int16_t& e : g_tagField) e = -2;
  for (auto& row : g_tagCode)
    for (int16_t& q : row) q = -2;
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

int WPRgfinish(bool full, bool entries) {
  if (full) {
    if (entries) blawej10();
    else blawej2();
    return 1;
  }
  OPIdok.h.count = static_cast<int16_t>(iii);
  BUFmy = (yyy + 79) / 80 * 80;
  if (BUFmy == 0) BUFmy = 80;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}

int WPRgend() {
  noteUsed();
  if (WPRgfinish(g_full, g_entries) == 0) return 0;
  WPRgclr();
  return 1;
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
  g_recordNo = 0;
  g_leaderCoding = 0;
  rob1 = rob3 = 0;
  WEkon = 0;
  return 0;
}

int WPRg1() {
  for (;;) {
    if (have(1) <= 0) return -1;
    const int c = rob[rob1];
    if (c != 0 && c != ' ' && c != '\n' && c != '\r' && c != 26) return 0;
    ++rob1;
  }
}

int32_t RDFDwe1(uint8_t* buffer, int32_t size, int flag, bool& replaced) {
  replaced = false;
  const int32_t n = rob3 - rob1 < size ? rob3 - rob1 : size;
  std::memcpy(buffer, rob + rob1, static_cast<size_t>(n));
  rob1 += n;
  if (flag && n == size && n > 0 && buffer[n - 1] == kRecordEnd) {
    // The record's length counts its line breaks: they are its data, and a
    // value's LF and CR are control characters as any other (each stored
    // as a blank and said with the record, 1486).
    replaced = std::memchr(buffer, '\n', static_cast<size_t>(n)) || std::memchr(buffer, '\r', static_cast<size_t>(n));
    return n;
  }
  // Line breaks are taken out, and as many bytes more taken in.
  int32_t w = 0;
  for (int32_t k = 0; k < n; ++k)
    if (buffer[k] != '\n' && buffer[k] != '\r') buffer[w++] = buffer[k];
  while (w < size && rob1 < rob3) {
    const uint8_t c = rob[rob1++];
    if (c != '\n' && c != '\r') buffer[w++] = c;
  }
  return w;
}

int WPRgC() {
  BLAD((MZ("Ostatni dokument w danych ucięty, w bazie pominięty") + WPRgdzie()).c_str());
  return -1;
}

int WPRgB() {
  // Longer than the input buffer, so longer than any length a leader can
  // give: passed over up to its terminator, reported once.
  for (;;) {
    const void* stop = std::memchr(rob + rob1, kRecordEnd, static_cast<size_t>(rob3 - rob1));
    if (stop) {
      rob1 = static_cast<int32_t>(static_cast<const uint8_t*>(stop) - rob) + 1;
      break;
    }
    rob1 = rob3;
    if (have(1) <= 0) break;
  }
  return badRecord();
}

int WPRgA(int32_t m) {
  // The length from the leader's first five bytes, line breaks passed
  // over.
  const int32_t start = rob1, end = rob1 + m;
  uint8_t digits[5];
  int n = 0;
  for (int32_t k = start; k < end && n < 5; ++k)
    if (rob[k] != '\n' && rob[k] != '\r') digits[n++] = rob[k];
  const int length = n == 5 ? WPRgL(digits, 5) : -1;
  static std::vector<uint8_t> r;
  bool counted = false;  // line breaks of the data: its control characters
  int32_t got = 0;
  if (length > 0) {
    r.resize(static_cast<size_t>(length));
    got = RDFDwe1(r.data(), length, 1, counted);
  }
  // The record must end at its terminator: else its length is wrong, and
  // the next record is found after the terminator.
  const bool whole = length > 0 && got == length && rob1 == end;
  rob1 = end;
  if (!whole) return badRecord();
  static std::vector<IsoField> fields;
  if (!ISOramka(r.data(), static_cast<int32_t>(r.size()), true, fields)) return badRecord();
  if (RDwe != 10 && r[9] == 'a') return blawejU();
  ++g_recordNo;
  if (RDwe == 10 && WskKod1lid) codingOfLeader(r[9]);
  WPRg2(r.data());
  for (const IsoField& f : fields) {
    if (g_full) break;
    WPRgD(r.data(), f);
  }
  return WPRgend();
}

int WPRg() {
  WPRgclr();
  if (WPRg1() != 0) return -1;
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
    if (rob3 - rob1 >= kRobSize) return WPRgB();
    int32_t held = 0;
    for (int32_t k = rob1; k < rob3; ++k) held += rob[k] != '\n' && rob[k] != '\r';
    rob1 = rob3;
    // A remainder too short to hold a leader is what is left after the last
    // record; anything longer is a record cut off.
    if (held >= kLeader) WPRgC();
    return -1;
  }
  return WPRgA(static_cast<int32_t>(stop - (rob + rob1)) + 1);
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
