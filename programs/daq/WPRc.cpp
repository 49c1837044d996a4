// The TUVO and TRESVIN readers of the import (see WPRc.h).
#include "programs/daq/WPRc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/description.h"
#include "storage/ascii.h"

char TUVOa[5] = "";
char TUVOr[3] = "";
char TUVOnr[7] = "000000";

// ------------------------------------------------------------ the raw input

namespace {
// The end of the input file was read into the buffer.
bool g_rawEnd = false;
// The two bytes of the input just before rob[0] (TRESVIN's refill looks
// two bytes back from each line feed).
uint8_t g_before[2] = {0, 0};
// Ctrl+Z bytes that a look for the file's end mark took out of the buffer
// and found data: given out before the buffer's next byte.
int64_t g_heldZ = 0;
}  // namespace

void WPRrawpoc() {
  rob1 = rob3 = 0;
  WEkon = 0;
  g_rawEnd = false;
  g_before[0] = g_before[1] = 0;
  g_heldZ = 0;
}

int32_t wzccz4P() {
  // The bytes already taken leave the buffer; the two last of them are
  // kept for the look back of the line feeds that follow.
  if (rob1 >= 2) {
    g_before[0] = rob[rob1 - 2];
    g_before[1] = rob[rob1 - 1];
  } else if (rob1 == 1) {
    g_before[0] = g_before[1];
    g_before[1] = rob[0];
  }
  const int32_t held = rob3 > rob1 ? rob3 - rob1 : 0;
  if (held > 0) std::memmove(rob, rob + rob1, static_cast<size_t>(held));
  rob1 = 0;
  rob3 = held;
  const int32_t room = kRobSize - 1 - held;
  int32_t got = 0;
  if (!g_rawEnd && room > 0) {
    got = RDFDwe(reinterpret_cast<char*>(rob) + held, room);
    if (got < 0) got = 0;
    if (got < room) g_rawEnd = true;
  }
  rob3 = held + got;
  rob[rob3] = 255;
  for (int32_t k = held; k < rob3; ++k) {
    if (rob[k] == '\r') {
      rob[k] = ' ';
    } else if (rob[k] == '\n') {
      const uint8_t twoBefore = k >= 2 ? rob[k - 2] : g_before[k];
      if (twoBefore != '*') rob[k] = ' ';
    }
  }
  return got;
}

namespace {
// The next part of the file into the whole buffer (every byte held was
// taken): the bytes read.
int32_t rawRefill() {
  rob1 = 0;
  const int32_t got = RDFDwe(reinterpret_cast<char*>(rob), kRobSize);
  rob3 = got > 0 ? got : 0;
  if (rob3 < kRobSize) g_rawEnd = true;
  return rob3;
}
}  // namespace

int WPRraw() {
  if (g_heldZ > 0) {
    --g_heldZ;
    return 26;
  }
  if (rob1 >= rob3 && (g_rawEnd || rawRefill() == 0)) return -1;
  return rob[rob1++];
}

bool WPRrawEndMark(int32_t (*refill)()) {
  for (;;) {
    for (int32_t k = rob1; k < rob3; ++k)
      if (rob[k] != 26) return false;
    // Every byte held is a Ctrl+Z: they wait while the file is read on.
    g_heldZ += rob3 - rob1;
    rob1 = rob3;
    if (g_rawEnd || refill() <= 0) {
      g_heldZ = 0;
      return true;
    }
  }
}

int32_t WPRrawN(uint8_t* out, int32_t n) {
  int32_t done = 0;
  for (; g_heldZ > 0 && done < n; --g_heldZ) out[done++] = 26;
  while (done < n) {
    if (rob1 >= rob3) {
      if (g_rawEnd) break;
      // Large reads go straight to the destination.
      if (n - done >= kRobSize) {
        const int32_t got = RDFDwe(reinterpret_cast<char*>(out + done), n - done);
        if (got <= 0) {
          g_rawEnd = true;
          break;
        }
        done += got;
        continue;
      }
      if (WPRraw() < 0) break;
      --rob1;
    }
    int32_t k = rob3 - rob1;
    if (k > n - done) k = n - done;
    std::memcpy(out + done, rob + rob1, static_cast<size_t>(k));
    rob1 += k;
    done += k;
  }
  return done;
}

// ------------------------------------------------------------ the layout

namespace {
bool g_full = false;
bool g_entries = false;
}  // namespace

namespace {
// The cells of the edit buffer a record may have used since it was last
// cleared (the whole buffer before the first record).
int32_t g_dirty = -1;
}  // namespace

void WPRclr() {
  // Only what the last record used is cleared again: the whole buffer for
  // every record would cost more than the record itself.
  int32_t n = g_dirty < 0 ? DLBUF : std::max({g_dirty, yyy, static_cast<int32_t>(BUFmy)});
  if (n > DLBUF || n < 0) n = DLBUF;
  std::memset(BUFOR, ' ', static_cast<size_t>(n));
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(n));
  g_dirty = 0;
  OPIdok.h = DocumentHeader{};
  BUFmy = 0;
  yyy = 0;
  iii = 0;
  g_full = g_entries = false;
}

bool WPRent(int e, bool fill) {
  if (g_full) return false;
  if (iii >= kDocEntryRoom - 1) {
    g_full = g_entries = true;
    return false;
  }
  const int n = DLNstr(e);
  if (yyy + n >= DLBUF - 1) {
    g_full = true;
    return false;
  }
  OPIdok.e[iii].element = e;
  OPIdok.e[iii].position = static_cast<uint16_t>(yyy);
  ++iii;
  // The label is written whole, also when blank.
  std::memset(BUFOR + yyy, fill ? kNameFiller : ' ', static_cast<size_t>(n));
  yyy += n;
  return true;
}

namespace {
// The edit form's own marks, which no value holds as themselves.
bool formMark(int c) { return c == kNameFiller || c == kTextEnd || c == 255; }
}  // namespace

bool WPRput(int c) {
  // A byte that cannot stand as itself is a byte not read, "~N?", said
  // with the record (1481), as every reader stores it.
  if (formMark(c)) {
    WPRbzn(static_cast<uint8_t>(c));
    return WPRput('~') && WPRput('N') && WPRput('?');
  }
  // One cell stays for the value's end.
  if (g_full || yyy >= DLBUF - 2) {
    g_full = true;
    return false;
  }
  BUFOR[yyy++] = static_cast<unsigned char>(c);
  return true;
}

bool WPRputN(const char* bytes, int32_t n) {
  bool marks = false;
  for (int32_t k = 0; k < n && !marks; ++k) marks = formMark(static_cast<unsigned char>(bytes[k]));
  if (marks || g_full || yyy + n > DLBUF - 2) {
    for (int32_t k = 0; k < n; ++k)
      if (!WPRput(static_cast<unsigned char>(bytes[k]))) return false;
    return true;
  }
  std::memcpy(BUFOR + yyy, bytes, static_cast<size_t>(n));
  yyy += n;
  return true;
}

bool WPRend() {
  if (g_full || yyy >= DLBUF - 1) {
    g_full = true;
    return false;
  }
  BUFOR[yyy++] = kTextEnd;
  return true;
}

void WPRline() { yyy = (yyy + 79) / 80 * 80; }

bool WPRfull() { return g_full; }

void WPRback(int32_t entries, int32_t position) {
  if (yyy > g_dirty) g_dirty = yyy;
  if (position < yyy) std::memset(BUFOR + position, ' ', static_cast<size_t>(yyy - position));
  iii = entries;
  yyy = position;
  g_full = g_entries = false;
}

int WPRfin(bool round) {
  if (yyy > g_dirty) g_dirty = yyy;
  if (g_full) {
    if (g_entries) blawej10();
    else blawej2();
    WPRclr();
    return 1;
  }
  OPIdok.h.count = static_cast<int16_t>(iii);
  BUFmy = round ? (yyy + 79) / 80 * 80 : yyy;
  if (BUFmy == 0) BUFmy = 80;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}

bool wzcdo(int e) { return WPRent(e, true); }

std::string WPRunesc(const char* text, int32_t n) {
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    if (text[k] == '~' && k + 4 < n && text[k + 1] == '{' && text[k + 4] == '}') {
      const std::string code(text + k + 2, 2);
      const char c = code == "42" ? '*' : code == "13" ? '\r' : code == "10" ? '\n' : 0;
      if (c) {
        out += c;
        k += 4;
        continue;
      }
    }
    out += text[k];
  }
  return out;
}

bool wzcdt(const char* text, int32_t n) {
  // A control character of the input is a blank (said with its record);
  // the escapes of "*", CR and LF give them back afterwards.
  std::string in(text, static_cast<size_t>(n < 0 ? 0 : n));
  for (char& c : in) c = static_cast<char>(WPRzn(static_cast<unsigned char>(c)));
  const std::string v = WPRunesc(in.data(), static_cast<int32_t>(in.size()));
  for (const char c : v)
    if (!WPRput(static_cast<unsigned char>(c))) return false;
  return WPRend();
}

// ------------------------------------------------------------ common

namespace {

int g_field001 = -1;  // NRpol of TUVO
int g_fieldNR = -1;   // NRpol of TRESVIN
// 0 before the first record of a file, 1 while reading, 2 exhausted.
int g_state = 0;

// The first subfield of field e, or -1.
int firstSub(int e) { return CZYpole(e + 1) ? e + 1 : -1; }

// ------------------------------------------------------------ TUVO

// The item kept for the next record (it begins with "TY"), and whether
// there is one.
std::string g_pending;
bool g_hasPending = false;
// The last byte kept by the blank rule: ' ' or '*' drop a following blank.
int g_prevKept = '*';

// The next item of the input without its "*"; false at the end of the
// input.  An item longer than the input buffer is reported and dropped.
bool nextItem(std::string& item) {
  item.clear();
  bool any = false;
  bool overlong = false;
  for (;;) {
    int c = WPRraw();
    // A Ctrl+Z with more of the file behind it is a byte of the item (a
    // control character its value says); only the file's closing run of
    // them is its end.
    if (c < 0 || (c == 26 && WPRrawEndMark(rawRefill))) {
      g_state = 2;
      if (overlong) return false;
      return any && !item.empty();
    }
    any = true;
    if (c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && (g_prevKept == ' ' || g_prevKept == '*')) continue;
    g_prevKept = c;
    if (c == '*') {
      if (overlong) {
        overlong = false;
        item.clear();
        continue;
      }
      if (item.empty()) continue;
      return true;
    }
    if (overlong) continue;
    if (static_cast<int32_t>(item.size()) >= kRobSize - 1) {
      blawej1();
      overlong = true;
      item.clear();
      continue;
    }
    item += static_cast<char>(c);
  }
}

bool isTY(const std::string& item) {
  return item.size() >= 2 && asciiUpper(static_cast<unsigned char>(item[0])) == 'T' &&
         asciiUpper(static_cast<unsigned char>(item[1])) == 'Y';
}

// The item's value: after the name, a ":" if one follows, then one blank.
size_t WPRcA5(const std::string& item) {
  size_t p = item.size() < 2 ? item.size() : 2;
  if (p < item.size() && item[p] == ':') ++p;
  if (p < item.size() && item[p] == ' ') ++p;
  return p;
}

// One occurrence of the first subfield holding the rest of the item.
void WPRcA4(int f, const std::string& item) {
  const int q = firstSub(f);
  if (q < 0) return;
  const size_t p = WPRcA5(item);
  wzcdo(q);
  wzcdt(item.data() + p, static_cast<int32_t>(item.size() - p));
}

// "TY": as WPRcA4, then TY1 with the text up to the first ";".
void WPRcA2(int f, const std::string& item) {
  WPRcA4(f, item);
  const int t = SZSTRP(reinterpret_cast<const unsigned char*>("TY1"), 3);
  if (t < 0 || firstSub(t) < 0) return;
  const size_t p = WPRcA5(item);
  size_t end = item.find(';', p);
  if (end == std::string::npos) end = item.size();
  wzcdo(t);
  wzcdo(firstSub(t));
  wzcdt(item.data() + p, static_cast<int32_t>(end - p));
}

// A list: parts at ",", each an occurrence; "/" sets the prefix.
void WPRcA3(int f, const std::string& item) {
  const int q = firstSub(f);
  if (q < 0) return;
  const size_t p = WPRcA5(item);
  std::string prefix;
  bool first = true;
  size_t start = p;
  for (;;) {
    size_t end = item.find(',', start);
    if (end == std::string::npos) end = item.size();
    std::string occ = first ? std::string() : prefix;
    size_t seg = start;
    for (size_t k = start; k < end; ++k) {
      if (item[k] == '/') {
        prefix = item.substr(seg, k - seg);
        occ = prefix + " ";
        seg = k + 1;
        continue;
      }
      occ += item[k];
    }
    wzcdo(q);
    wzcdt(occ.data(), static_cast<int32_t>(occ.size()));
    first = false;
    if (end >= item.size()) break;
    start = end + 1;
  }
}

void WPRcA1(int f, const std::string& item) {
  const char a = static_cast<char>(asciiUpper(static_cast<unsigned char>(item[0])));
  const char b = static_cast<char>(asciiUpper(static_cast<unsigned char>(item[1])));
  const std::string n{a, b};
  if (n == "TY") WPRcA2(f, item);
  else if (n == "AU" || n == "AZ" || n == "IN" || n == "JE" || n == "KL" || n == "KR" || n == "SI") WPRcA3(f, item);
  else WPRcA4(f, item);
}

void tuvoCount() {
  for (int k = 5; k >= 0; --k) {
    if (TUVOnr[k] < '9') {
      ++TUVOnr[k];
      return;
    }
    TUVOnr[k] = '0';
  }
}

// ------------------------------------------------------------ TRESVIN

// The line kept for the next record, and whether there is one.
std::string g_line;
bool g_hasLine = false;

// The next byte of a TRESVIN input as wzccz4P leaves it (a line feed only
// where a line ends); -1 at the end of the input.
int tresvinByte() {
  if (g_heldZ > 0) {
    --g_heldZ;
    return 26;
  }
  if (rob1 >= rob3 && wzccz4P() == 0) return -1;
  return rob[rob1++];
}

// The next line of the input (without its "*" CR LF end: the line keeps
// its last "*"); false at the end of the input.  A line ends at a line
// feed two bytes after a "*" (wzccz4P); every other CR or LF is a blank.
bool nextLineOf(std::string& line) {
  line.clear();
  for (;;) {
    const int c = tresvinByte();
    // As in TUVO: only the file's closing run of Ctrl+Z ends it.
    if (c < 0 || (c == 26 && WPRrawEndMark(wzccz4P))) {
      g_state = 2;
      // A complete last line without its line end is taken.
      size_t e = line.find_last_not_of(' ');
      if (e != std::string::npos && line[e] == '*') {
        line.resize(e + 1);
        return true;
      }
      return false;
    }
    if (c == '\n') {
      // The carriage return before it, a blank now, is not the line's.
      if (!line.empty() && line.back() == ' ') line.pop_back();
      return true;
    }
    if (static_cast<int32_t>(line.size()) >= kRobSize - 1) {
      // The part of the line that does not fit is lost.
      blawej2();
      line.clear();
    }
    line += static_cast<char>(c);
  }
}

// The record number at the start of a line: up to five digits.
std::string lineNumber(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && n < 5 && line[n] >= '0' && line[n] <= '9') ++n;
  return line.substr(0, n);
}

// A line without its leading blanks: a line break before a line (the TUVO
// export begins each line with one) joins it to the line before as blanks,
// and those must not hide the record number.
void trimFront(std::string& line) {
  const size_t k = line.find_first_not_of(' ');
  line.erase(0, k == std::string::npos ? line.size() : k);
}

bool sameRecord(const std::string& line, const std::string& number) {
  if (line.compare(0, number.size(), number) != 0) return false;
  return !(line.size() > number.size() && line[number.size()] >= '0' && line[number.size()] <= '9');
}

// Whether a line is passed over: blanks only, or an empty value.
bool passedOver(const std::string& line) {
  if (line.find_first_not_of(' ') == std::string::npos) return true;
  int stars = 0;
  for (size_t k = 0; k < line.size(); ++k)
    if (line[k] == '*' && ++stars == 3) return k + 1 < line.size() && line[k + 1] == '*';
  return false;
}

}  // namespace

int wzccz1A(std::string& item, bool first) {
  if (g_hasPending) {
    item = g_pending;
    g_hasPending = false;
  } else if (!nextItem(item)) {
    item.clear();
    return -1;
  }
  if (isTY(item) && !first) {
    g_pending = item;
    g_hasPending = true;
    item.clear();
  }
  return 0;
}

int wzccz1P(const std::string& line, std::string& number, bool first) {
  if (first) {
    number = lineNumber(line);
    return 0;
  }
  return sameRecord(line, number) ? 0 : 1;
}

int wzccz2P(std::string& line) {
  for (;;) {
    if (wzccz3P(line) != 0) return -1;
    if (passedOver(line)) continue;
    trimFront(line);
    return 0;
  }
}

int wzccz3P(std::string& line) {
  if (g_state == 2) {
    line.clear();
    return -1;
  }
  return nextLineOf(line) ? 0 : -1;
}

int wzcszgwP(const std::string& line, size_t marks[4]) {
  int stars = 0;
  for (size_t k = 0; k < line.size(); ++k)
    if (line[k] == '*') {
      if (stars < 4) marks[stars] = k;
      ++stars;
    }
  return stars;
}

int wzcszop(const char* name, int length) {
  const int f = length == 2 ? SZSTRP(reinterpret_cast<const unsigned char*>(name), 2) : -1;
  if (f < 0) blawej3(length, name);
  return f;
}

// ------------------------------------------------------------ preparations

int WPR3preB() {
  char a[80], r[80], n[80];
  CLREKRi(13);
  EKRpri1(1300, MZ("Podaj pole 001 (\"Enter\" gdy rezygnować):    %a:"));
  KURSOR(1);
  GOTOXY2(0x1000 + 1348);
  int len = scanjw(a, 4);
  if (len <= 0) return -1;
  auto alnum = [](const char* s, int k) {
    for (int i = 0; i < k; ++i) {
      const char c = s[i];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
  };
  auto digits = [](const char* s, int k) {
    for (int i = 0; i < k; ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  if (len < 4) return blawej6(), 1;
  if (!alnum(a, 4)) return blawej7(), 1;
  EKRpri1(1356, "%r:");
  GOTOXY2(0x1000 + 1360);
  len = scanjw(r, 2);
  if (len <= 0) return -1;
  if (len < 2) return blawej6(), 1;
  if (!digits(r, 2)) return blawej7(), 1;
  EKRpri1(1367, "%n:");
  GOTOXY2(0x1000 + 1371);
  len = scanjw(n, 6);
  if (len <= 0) return -1;
  if (len < 6) return blawej6(), 1;
  if (!digits(n, 6)) return blawej7(), 1;
  std::memcpy(TUVOa, a, 4);
  TUVOa[4] = 0;
  std::memcpy(TUVOr, r, 2);
  TUVOr[2] = 0;
  std::memcpy(TUVOnr, n, 6);
  TUVOnr[6] = 0;
  return 0;
}

int WPR3preA() {
  g_field001 = SZSTRP(reinterpret_cast<const unsigned char*>("001"), 3);
  if (g_field001 < 0) {
    BLAD(MZ("Brak pola 001"));
    return -1;
  }
  const char* subs = "arn";
  for (int k = 0; k < 3; ++k) {
    const int e = g_field001 + 1 + k;
    const MaskElement& m = OPInaz.el[e];
    if (!CZYpole(e) || m.nameLen != 1 || m.name[0] != subs[k]) {
      BLAD(MZ("Niepoprawna struktura pola 001"));
      return -1;
    }
  }
  for (;;) {
    const int r = WPR3preB();
    KURSOR(0);
    if (r < 0) return -1;
    if (r == 0) return 0;
  }
}

int WPR3preP() {
  g_fieldNR = SZSTRP(reinterpret_cast<const unsigned char*>("NR"), 2);
  if (g_fieldNR < 0) {
    BLAD(MZ("Brak pola \"NR\""));
    return -1;
  }
  return 0;
}

int WPRcpoc() {
  WPRrawpoc();
  g_state = 0;
  g_hasPending = g_hasLine = false;
  g_pending.clear();
  g_line.clear();
  g_prevKept = '*';
  return 0;
}

// ------------------------------------------------------------ records

int WPRcA() {
  if (g_state == 2 && !g_hasPending) return -1;
  g_state = g_state == 2 ? 2 : 1;
  std::string item;
  int items = 0;
  // Field 001 with a, r and n.
  wzcdo(g_field001);
  wzcdo(g_field001 + 1);
  wzcdt(TUVOa, 4);
  wzcdo(g_field001 + 2);
  wzcdt(TUVOr, 2);
  wzcdo(g_field001 + 3);
  wzcdt(TUVOnr, 6);
  for (;;) {
    if (wzccz1A(item, items == 0) != 0 || item.empty()) break;
    ++items;
    WPRline();
    const int f = item.size() < 2 ? wzcszop(item.c_str(), static_cast<int>(item.size())) : wzcszop(item.c_str());
    if (f < 0) continue;
    if (!wzcdo(f)) break;
    WPRcA1(f, item);
  }
  if (items == 0) return -1;
  tuvoCount();
  return WPRfin(true);
}

int WPRcP() {
  for (;;) {
    if (g_state == 2 && !g_hasLine) return -1;
    std::string number;
    bool known = false;
    int lastField = -1;
    bool any = false;
    std::string line;
    for (;;) {
      if (g_hasLine) {
        line = g_line;
        g_hasLine = false;
      } else if (wzccz2P(line) != 0) {
        break;
      }
      if (wzccz1P(line, number, !known) != 0) {
        g_line = line;
        g_hasLine = true;
        break;
      }
      known = true;
      size_t star[4];
      if (wzcszgwP(line, star) != 4) {
        blawej8();
        continue;
      }
      if (star[1] - star[0] != 3) {
        blawej9a();
        continue;
      }
      const char* name = line.data() + star[0] + 1;
      const int f = wzcszop(name);
      if (f < 0) continue;
      const int q = firstSub(f);
      if (q < 0) continue;
      if (!any) {
        WPRclr();
        if (firstSub(g_fieldNR) >= 0) {
          wzcdo(g_fieldNR);
          wzcdo(firstSub(g_fieldNR));
          wzcdt(number.data(), static_cast<int32_t>(number.size()));
        }
        any = true;
      }
      if (f != lastField) {
        WPRline();
        wzcdo(f);
        lastField = f;
      }
      wzcdo(q);
      wzcdt(line.data() + star[2] + 1, static_cast<int32_t>(star[3] - star[2] - 1));
    }
    if (any) return WPRfin(true);
    if (g_state == 2 && !g_hasLine) return -1;
  }
}

int WPRc() {
  WPRclr();
  if (RDwe == 3) return WPRcA();
  if (RDwe == 7) return WPRcP();
  return 0;
}
