// The ISO 2709 reader of the import (see WPRd.h).
#include "programs/daq/WPRd.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPZ.h"
#include "retrieval/ISOREC.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "retrieval/WEWY3.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

namespace {

constexpr int kFieldEnd = 30;
constexpr int kSubfieldMark = 31;
constexpr int kRecordEnd = 29;
constexpr int kLeader = 24;

// "#" and "^" are the terminators of this file.
bool g_textMarks = false;
// The input ended (its end, its closing Ctrl+Z or a read error).
bool g_ended = false;

}  // namespace

int WEczytR1() {
  if (g_ended) return -1;
  if (rob1 >= rob3 && (WEkon || WEczytR() != 0 || rob1 >= rob3)) {
    g_ended = true;
    return -1;
  }
  return rob[rob1++];
}

namespace {

// A raw byte of the input as the reader sees it outside a record's counted
// bytes: -2 for a line feed (carriage returns are line feeds in the
// buffer) or a NUL byte, which are passed over; -1 for the Ctrl+Z that
// ends the file (only Ctrl+Z behind it: the DOS end mark), while one with
// more of the file behind it is a byte of the data, a control character
// its value says; "#" and "^" the terminators of a text file.
int seen(int c) {
  if (c == '\n' || c == 0) return -2;
  if (c == 26 && WEkoniecZ(rob1)) {
    g_ended = true;
    return -1;
  }
  if (g_textMarks) {
    if (c == '#') return kFieldEnd;
    if (c == '^') return kSubfieldMark;
  }
  return c;
}

// The next byte of the input as the reader sees it: line feeds and NUL
// bytes passed over; -1 at the end.
int isczI() {
  for (;;) {
    const int c = WEczytR1();
    if (c < 0) return -1;
    const int s = seen(c);
    if (s != -2) return s;
  }
}

// Whether the unread input begins with what looks like a leader (digits
// where the length, the base address and the entry map stand), or is at
// its end.
bool leaderAhead() {
  if (g_ended) return true;
  if (rob3 - rob1 < 256 && !WEkon) WEczytR();
  char l[kLeader];
  int n = 0;
  for (int32_t k = rob1; k < rob3 && n < kLeader; ++k)
    if (rob[k] != '\n' && rob[k] != 0) l[n++] = static_cast<char>(rob[k]);
  if (n == 0) return rob1 >= rob3 && WEkon;
  if (n < kLeader) return false;
  auto digits = [&](int from, int count) {
    for (int k = from; k < from + count; ++k)
      if (l[k] < '0' || l[k] > '9') return false;
    return true;
  };
  return digits(0, 5) && digits(12, 5) && digits(20, 2);
}

// Passes over bytes up to and including the next record terminator.
void skipToRecordEnd() {
  int c;
  while ((c = isczI()) >= 0 && c != kRecordEnd) {
  }
}

bool digitsOk(const std::vector<uint8_t>& r, int from, int n) {
  for (int k = from; k < from + n; ++k)
    if (r[k] < '0' || r[k] > '9') return false;
  return true;
}

// n places checked to be digits (digitsOk), at most 9.
int32_t number(const std::vector<uint8_t>& r, int from, int n) {
  int32_t v = 0;
  plat::number_digits(std::string_view(reinterpret_cast<const char*>(r.data()) + from, static_cast<size_t>(n)), INT32_MAX, &v);
  return v;
}

// ---- the edit form

// Laying out failed for want of room (the record is skipped): the edit
// buffer, or the entries (g_entries).
bool g_full = false;
bool g_entries = false;

void put(int c) {
  if (yyy >= DLBUF - 1) {
    g_full = true;
    return;
  }
  BUFOR[yyy++] = static_cast<unsigned char>(c);
}

// A new entry of element e at yyy with its label of 252 bytes (WPRdnaz).
void WPRdnaz(int e) {
  if (iii >= kDocEntryRoom - 1) {
    g_full = g_entries = true;
    return;
  }
  OPIdok.e[iii].element = e;
  OPIdok.e[iii].position = static_cast<uint16_t>(yyy < 65535 ? yyy : 65535);
  ++iii;
  for (int k = DLNstr(e); k > 0; --k) put(kNameFiller);
}

// A byte of a value into the form.  The edit form's own marks (252, 253,
// 255) cannot stand as themselves: each is a byte not read, stored as
// "~N?" and noted for the record's report (1481), as every reader stores
// it.
void putValueByte(int c) {
  if (c != kNameFiller && c != kTextEnd && c != 255) {
    put(c);
    return;
  }
  WPRbzn(static_cast<uint8_t>(c));
  put('~');
  put('N');
  put('?');
}

bool isIndicatorSubfield(int e) {
  if (!CZYpole(e)) return false;
  const MaskElement& m = OPInaz.el[e];
  const uint8_t c = static_cast<uint8_t>(m.name[0]);
  return m.nameLen >= 1 && (c == kNameFiller || c == ' ');
}

std::string fieldName(int f) {
  const MaskElement& m = OPInaz.el[f];
  std::string s(m.name, static_cast<size_t>(m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen));
  for (char& c : s)
    if (static_cast<unsigned char>(c) == kNameFiller) c = ' ';
  return s;
}

// The subfield of field f named by the one-character code, any case.
int subfieldOfCode(int f, int code) {
  for (int e = f + 1; CZYpole(e); ++e) {
    const MaskElement& m = OPInaz.el[e];
    if (m.nameLen == 1 && std::tolower(static_cast<unsigned char>(m.name[0])) == std::tolower(code)) return e;
  }
  return -1;
}

}  // namespace

int ISOwsk1 = -1;
int ISOwsk2 = -1;

namespace {
constexpr int dln = 3;  // the tag's length
}  // namespace

int WPRdI3(const std::vector<uint8_t>& r, int e, int32_t p, int32_t first, int32_t to, bool control) {
  if (first <= p) return 0;
  const int q = CZYpole(e + 1) ? e + 1 : -1;
  if (q >= 0 && isIndicatorSubfield(q)) {
    const int32_t start = yyy + DLNstr(q);
    WPRdnaz(q);
    // The fill character "|" as "!" (packing drops a "|" at a value's
    // start or end); what no indicator can be a blank, said (WPRwsk).
    for (int32_t k = p; k < first; ++k) put(WPRwsk(r[k]));
    if (yyy - start >= 2 && BUFOR[start] == '.' && BUFOR[start + 1] == '.') BUFOR[start] = BUFOR[start + 1] = ' ';
    if (first - p >= 1 && r[p] >= '1' && r[p] <= '9') ISOwsk1 = r[p] - '0';
    if (first - p >= 2 && r[p + 1] >= '1' && r[p + 1] <= '9') ISOwsk2 = r[p + 1] - '0';
    put(kTextEnd);
    return 1;
  }
  if (q >= 0 && first == to) {
    // A field without subfields (a control field) goes into its first
    // subfield.
    WPRdnaz(q);
    for (int32_t k = p; k < first; ++k) {
      const int c = WPRzn(r[k]);
      if (control && c == ' ') put('#');
      else putValueByte(c);
    }
    put(kTextEnd);
    return 1;
  }
  // Indicators that the structure has no place for: blank ones are what a
  // field without indicators is written with; others are reported and left
  // out.
  bool blank = true;
  for (int32_t k = p; k < first; ++k) blank = blank && r[k] == ' ';
  if (!blank) blawej4(e, 1, MZ("wskaźniki"));
  return 0;
}

void WPRdI4a(int e, int code) {
  const char c[2] = {static_cast<char>(code), 0};
  blawej4(e, 1, c);
}

void WPRdI4b(const std::vector<uint8_t>& r, int q, const char* tag, int code, int32_t p, int32_t end, bool control) {
  WPRdnaz(q);
  const int count = WPRgDa(tag, code, ISOwsk1, ISOwsk2);
  int written = 0;
  for (int32_t k = p; k < end; ++k) {
    const int c = WPRzn(r[k]);
    if (control && c == ' ') put('+');
    else putValueByte(c);
    if (++written == count) put('|');
  }
  put(kTextEnd);
}

int WPRdI4(const std::vector<uint8_t>& r, int e, int32_t p, int32_t to, bool control) {
  char tag[4] = {0, 0, 0, 0};
  const std::string name = fieldName(e);
  std::memcpy(tag, name.c_str(), name.size() < 3 ? name.size() : 3);
  int any = 0;
  while (p < to) {
    // p is at a delimiter: the code, then the value up to the next one.
    ++p;
    if (p >= to) break;
    const int code = r[p++];
    int32_t end = p;
    while (end < to && r[end] != kSubfieldMark) ++end;
    const int q = subfieldOfCode(e, code);
    if (q < 0) {
      WPRdI4a(e, code);
    } else {
      WPRdI4b(r, q, tag, code, p, end, control);
      any = 1;
    }
    p = end;
  }
  return any;
}

namespace {

// The field at entry f (element e) from its data [from, to).
void WPRdI2b(const std::vector<uint8_t>& r, int e, int32_t from, int32_t to) {
  const bool control = fieldName(e).rfind("00", 0) == 0;
  // A "#" or "^" of a text file inside a value ends the field there.
  for (int32_t k = from; k < to; ++k)
    if (r[k] == kFieldEnd) {
      to = k;
      break;
    }
  yyy = (yyy + 79) / 80 * 80;
  const int entries0 = iii;
  const int32_t yyy0 = yyy;
  WPRdnaz(e);
  ISOwsk1 = ISOwsk2 = -1;
  // The data before the first delimiter, then the subfields.
  int32_t first = from;
  while (first < to && r[first] != kSubfieldMark) ++first;
  const int before = WPRdI3(r, e, from, first, to, control);
  const int after = WPRdI4(r, e, first, to, control);
  if (before == 0 && after == 0) {
    iii = entries0;
    yyy = yyy0;
  }
}

}  // namespace

void WPRdI0(const std::vector<uint8_t>& r) {
  if (LDRnropP[0] < 0) return;
  WPRldr1(-1, 0);
  for (int k = 0; k < 4; ++k) WPRldr1(k, ZamPlus(r[5 + k]));
  WPRldr1(4, ZamPlus(r[17]));
  WPRldr1(5, ZamPlus(r[18]));
}

int WPRdI2a(const char* tag) {
  blawej3(dln, tag);
  return -1;
}

int WPRdI1(const char* tag) {
  const int e = SZSTRP(reinterpret_cast<const unsigned char*>(tag), dln);
  return e >= 0 ? e : WPRdI2a(tag);
}

namespace {

// Lays a checked record out in the cleared edit form.
void WPRdI2(const std::vector<uint8_t>& r, const std::vector<IsoField>& fields) {
  WPRdI0(r);
  for (const IsoField& f : fields) {
    const int e = WPRdI1(f.tag);
    if (e < 0) continue;
    WPRdI2b(r, e, f.start, f.start + f.length);
    if (g_full) return;
  }
}

void clearForm() {
  std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
  OPIdok.h = DocumentHeader{};
  BUFmy = 0;
  yyy = 0;
  iii = 0;
  g_full = g_entries = false;
}

int badRecord() {
  BlaWej((MZ("Niepoprawna postać danych") + WPRgdzie()).c_str());
  return 1;
}


// ---- MELVAN

// The codes after "@" in the order they are tried, with their
// replacements (Polish letters as Mazovia bytes; "" dropped).
struct Code {
  const char* code;
  const char* text;
};
const Code TABosir[] = {
    {"8a", "\x86"}, {"8e", "\x91"}, {"/l", "\x92"}, {"/o", "\xA2"}, {"8A", "\x8F"}, {"8E", "\x90"},
    {"/L", "\x9C"}, {"/O", "\xA3"}, {"c!", "\""}, {"C!", "\""}, {"j!", "\""}, {"J!", "\""}, {"k!", "\""},
    {"K!", "\""}, {"l!", "\""}, {"L!", "\""}, {"d!", "~$"}, {"e!", "$"}, {"N!", "~M"}, {"O!", "~T"},
    {"1", "~'"}, {"2", "~0"}, {"i!", "~7"}, {"3", "~1"}, {"7", "~5"}, {"d", "~."}, {"w", "~8"}, {".", "~8"},
    {"m", "~3"}, {"_", "~#"}, {"8", "~9"}, {"(", "~,"}, {")", "~,"}, {"0", "~6"}, {"5", "~\""}, {"9", "~~"},
    {"\"", "~:"}, {"v", "~-"}, {"ss", "~ss"}, {"AE", "~/A"}, {"ae", "~/a"}, {"OE", "~/E"}, {"oe", "~/e"},
    {"/D", "~/D"}, {"|", "|"}, {"b!", ""}, {"f!", ""}, {"g!", ""}, {"h!", ""}, {"m!", ""}, {"n!", ""},
    {"o!", ""}, {"p!", ""}, {"A!", ""}, {"B!", ""}, {"D!", ""}, {"E!", ""}, {"I!", ""}, {"M!", ""}, {"P!", ""},
    {"?", ""}, {"4", ""}, {"6", ""}, {"X", ""}, {"c", ""}, {"C", ""}, {"r", ""}, {":", ""}, {"=", ""},
    {"y", ""}, {">", ""}, {"<", ""}, {"z", ""}, {"/H", ""}, {"IJ", ""}, {"TH", ""}, {"/d", ""}, {"-t", ""},
    {"/h", ""}, {"ii", ""}, {"/j", ""}, {"th", ""},
};

// The escapes of the accented letters a MELVAN value carries as single
// bytes of the IBM PC character set.
const char* TABosiq(int c) {
  switch (c) {
    case 0x80: return "~9C";
    case 0x81: return "~:u";
    case 0x82: return "~'e";
    case 0x83: return "~1a";
    case 0x84: return "~:a";
    case 0x85: return "~0a";
    case 0x87: return "~9c";
    case 0x88: return "~1e";
    case 0x89: return "~:e";
    case 0x8A: return "~0e";
    case 0x8B: return "~:i";
    case 0x8C: return "~1i";
    case 0x8E: return "~:A";
    case 0x93: return "~1o";
    case 0x94: return "~:o";
    case 0x96: return "~1u";
    case 0x97: return "~0u";
    case 0x99: return "~:O";
    case 0x9A: return "~:U";
    default: return nullptr;
  }
}

// The next raw byte of a MELVAN file (no conversion of any byte): -1 at
// the end.
int isczD() {
  if (rob1 >= rob3) {
    if (WEkon) return -1;
    if (rob1 > 0) {
      rob3 = 0;
      rob1 = 0;
    }
    const int32_t got = RDFDwe(reinterpret_cast<char*>(rob), kRobSize);
    rob3 = got > 0 ? got : 0;
    if (rob3 < kRobSize) WEkon = 1;
    if (rob3 == 0) return -1;
  }
  return rob[rob1++];
}

// n bytes as a little-endian number; -1 at the end.
int64_t isczlD(int n) {
  int64_t v = 0;
  for (int k = 0; k < n; ++k) {
    const int c = isczD();
    if (c < 0) return -1;
    v |= static_cast<int64_t>(c) << (8 * k);
  }
  return v;
}

bool isczp(int64_t n) {
  for (int64_t k = 0; k < n; ++k)
    if (isczD() < 0) return false;
  return true;
}

// A Mazovia letter of the code table in the database's code page.
int dbByte(int c) { return c < 128 || wsklitM == 0 ? c : WGtab(c, 3, 2 * wsklitM + 3, 4); }

}  // namespace

void isczD2(int c) {
  if (const char* e = TABosiq(c)) {
    for (; *e; ++e) put(*e);
    return;
  }
  putValueByte(WPRzn(c));
}

size_t isczD1(const uint8_t* p, const uint8_t* end) {
  for (const Code& k : TABosir) {
    const size_t n = std::strlen(k.code);
    if (static_cast<size_t>(end - p) >= n && std::memcmp(p, k.code, n) == 0) {
      for (const char* t = k.text; *t; ++t) isczD2(dbByte(static_cast<uint8_t>(*t)));
      return n;
    }
  }
  return 0;
}

namespace {

// The value bytes [p, end) of a field: "@" codes replaced, "|" after every
// ">" once a "<" was seen; 253 ends it.
void melvanValue(const std::vector<uint8_t>& d, size_t p, size_t end) {
  bool lt = false;
  while (p < end) {
    const int c = d[p++];
    if (c == '@') {
      const size_t n = isczD1(d.data() + p, d.data() + end);
      if (n > 0) {
        p += n;
        continue;
      }
    }
    if (c == '<') lt = true;
    isczD2(c);
    if (c == '>' && lt) put('|');
  }
  put(kTextEnd);
}

}  // namespace

void WPRdD9(int q, const std::vector<uint8_t>& d, size_t p, size_t end) {
  WPRdnaz(q);
  melvanValue(d, p, end);
}

void WPRdD8(int e, const char* part) { blawej4(e, 1, part); }

void WPRdD6(int e, const std::vector<uint8_t>& d) {
  size_t p = 0;
  if (d[0] != '^') {
    // WPRdD7: the indicators up to the first "^".
    size_t end = 0;
    while (end < d.size() && d[end] != '^') ++end;
    int q = -1;
    for (int k = e + 1; CZYpole(k); ++k)
      if (isIndicatorSubfield(k)) {
        q = k;
        break;
      }
    if (q >= 0) {
      // A blank indicator is kept as "." (the packing of the document would
      // drop a leading blank and move the second indicator to the first
      // place); two blank ones are none.
      WPRdnaz(q);
      const int32_t start = yyy;
      // Each byte in its one place, as every reader stores an indicator
      // (WPRwsk): no code of the value's letters applies.
      for (size_t k = 0; k < end; ++k) put(WPRwsk(d[k]));
      if (yyy - start >= 2 && BUFOR[start] == '.' && BUFOR[start + 1] == '.') BUFOR[start] = BUFOR[start + 1] = ' ';
      put(kTextEnd);
    } else {
      WPRdD8(e, MZ("wskaźniki"));
    }
    p = end;
  }
  while (p < d.size()) {
    if (d[p] == '^' || d[p] == 255) ++p;
    if (p >= d.size()) break;
    const int code = d[p++];
    size_t end = p;
    while (end < d.size() && d[end] != '^' && d[end] != 255) ++end;
    const unsigned char name[1] = {static_cast<unsigned char>(code)};
    const int q = SZSTRQ(name, 1, e);
    if (q < 0) {
      const char c[2] = {static_cast<char>(code), 0};
      WPRdD8(e, c);
    } else {
      WPRdD9(q, d, p, end);
    }
    p = end;
  }
}

namespace {

// One known field of its data bytes.
void WPRdD4(int e, const std::vector<uint8_t>& d) {
  yyy = (yyy + 79) / 80 * 80;
  WPRdnaz(e);
  const bool subfields = fieldName(e) == "008" || (!d.empty() && d[0] == '^') || (d.size() > 2 && d[2] == '^');
  if (!subfields) {
    // WPRdD5: the whole field into its first subfield.
    if (CZYpole(e + 1)) WPRdD9(e + 1, d, 0, d.size());
    return;
  }
  WPRdD6(e, d);
}

}  // namespace

int ZamPlus(int character) {
  // A control byte of the leader is a blank as in the data, said with the
  // record (WPRzn).
  character = WPRzn(character);
  if (character == ' ') return '+';
  if (character == '|') return '!';
  return character;
}

int WPRdpoc() {
  rob1 = rob3 = 0;
  WEkon = 0;
  g_ended = false;
  // A MELVAN file begins with a header of 64 bytes.
  if (RDwe == 8) {
    isczp(64);
    return 0;
  }
  // "#" and "^" are the terminators only in a file without the bytes 30
  // and 31; the file is looked through once, from its start.
  g_textMarks = true;
  std::vector<uint8_t> chunk(65536);
  for (int64_t at = 0;; at += static_cast<int64_t>(chunk.size())) {
    const int32_t got = plat::pread_input(FDwe, chunk.data(), static_cast<uint32_t>(chunk.size()), at);
    if (got <= 0) break;
    for (int32_t k = 0; k < got; ++k)
      if (chunk[k] == kFieldEnd || chunk[k] == kSubfieldMark) g_textMarks = false;
    if (!g_textMarks) break;
  }
  return 0;
}

namespace {

// Ends a record read into the form (WPRgfinish): a form that ran out of
// room is reported, the record dropped and 1 returned; else 0.
int finishRecord() {
  if (WPRgfinish(g_full, g_entries) == 0) return 0;
  clearForm();
  return 1;
}

}  // namespace

int iscz(int flag, int* count) {
  (void)flag;  // MELVAN's codes are replaced in the values (isczD1)
  if (count) *count = 1;
  return RDwe == 8 ? isczD() : isczI();
}

int isczt(uint8_t* buffer, int n) {
  for (int k = 0; k < n; ++k) {
    const int c = iscz(0, nullptr);
    if (c < 0) return -1;
    buffer[k] = static_cast<uint8_t>(c);
  }
  return 0;
}

int32_t isczlI(int n) {
  // A place that is no digit counts as 0; a number past what a number
  // holds is refused as no number (-1).
  plat::DigitRun run(INT32_MAX);
  for (int k = 0; k < n; ++k) {
    const int c = iscz(0, nullptr);
    if (c < 0) return -1;
    run.add(c >= '0' && c <= '9' ? static_cast<char>(c) : '0');
  }
  int32_t v = 0;
  return run.result(&v) == plat::kNumberRefused ? -1 : v;
}

int WPRdI() {
  // The leader's length.
  std::vector<uint8_t> r(5);
  r.reserve(4096);
  if (isczt(r.data(), 5) != 0) return -1;
  if (!digitsOk(r, 0, 5)) {
    // No length to go by: a binary file goes on after the next record
    // terminator, a text file cannot be followed further.
    if (g_textMarks) {
      BLAD(MZ("Niepoprawna postać danych"));
      return -1;
    }
    skipToRecordEnd();
    return badRecord();
  }
  const int32_t length = number(r, 0, 5);
  if (length == 0) {
    BLAD(MZ("Niepoprawna postać danych"));
    BLAD(MZ("Być może są to dane typu USMARC"));
    return -1;
  }
  // The record's bytes by its length, as every reader takes them: when
  // the length counts the line breaks and NUL bytes of the record (its
  // bytes as they lie end with the record terminator where the length
  // says), they are its data, each a control character of a value as any
  // other (stored as a blank and said with the record, 1486); else they
  // are taken out, and as many bytes more taken in.  A record may be as
  // long as its five digits can say.
  // (The input buffer holds more than the longest record, 99,999 bytes.)
  const int32_t rest = length - 5;
  while (rob3 - rob1 < rest && !WEkon && WEczytR() == 0) {
  }
  bool counted = false;
  if (!g_ended && rob3 - rob1 >= rest && rest > 0 && rob[rob1 + rest - 1] == kRecordEnd)
    for (int32_t k = rob1; k < rob1 + rest && !counted; ++k) counted = rob[k] == '\n' || rob[k] == 0;
  bool early = false;
  int last = r.back();
  if (counted) {
    for (int32_t k = rob1; k < rob1 + rest; ++k) {
      int c = rob[k];
      if (g_textMarks) c = c == '#' ? kFieldEnd : c == '^' ? kSubfieldMark : c;
      r.push_back(static_cast<uint8_t>(c));
    }
    rob1 += rest;
    last = kRecordEnd;
  }
  while (static_cast<int32_t>(r.size()) < length) {
    const int c = isczI();
    if (c < 0) return WPRgC();
    last = c;
    r.push_back(static_cast<uint8_t>(c));
    // In a binary file a record terminator before its end tells that the
    // length is wrong.
    if (c == kRecordEnd && !g_textMarks && static_cast<int32_t>(r.size()) < length) {
      early = true;
      break;
    }
  }
  if (early) return badRecord();
  if (!g_textMarks && last != kRecordEnd) {
    // The length or the terminator is wrong: when the next record follows
    // the length, only the terminator was; else the record ends at the
    // next terminator.
    if (!leaderAhead()) skipToRecordEnd();
    return badRecord();
  }
  std::vector<IsoField> fields;
  if (!ISOramka(r.data(), static_cast<int32_t>(r.size()), false, fields)) return badRecord();
  if (r[9] == 'a') return blawejU();
  WPRdI2(r, fields);
  return finishRecord();
}

int WPRdD0(int64_t& rest, int64_t& offset, int64_t& lpoz) {
  // Zero words between records skipped, -1 the end.
  int64_t word;
  do word = isczlD(2);
  while (word == 0);
  if (word < 0 || word == 0xFFFF) return -1;
  const int64_t head[6] = {isczlD(2), isczlD(4), isczlD(4), isczlD(2), isczlD(2), isczlD(2)};
  for (const int64_t h : head)
    if (h < 0) return -1;
  rest = head[1] - 18;
  offset = head[3];
  lpoz = head[4];
  return rest <= 0 ? -1 : 0;
}

int WPRdD1(int& tag, int64_t& length, int64_t& rest) {
  const int64_t number = isczlD(2), unused = isczlD(2), n = isczlD(2);
  if (number < 0 || unused < 0 || n < 0) return -1;
  tag = static_cast<int>(number % 1000);
  length = n;
  rest -= 6;
  return 0;
}

int WPRdD3(const char* name) {
  blawej3(dln, name);
  return -1;
}

int WPRdD2(int tag, int64_t length, int64_t& rest) {
  std::vector<uint8_t> d;
  d.reserve(static_cast<size_t>(length));
  for (int64_t k = 0; k < length; ++k) {
    const int c = isczD();
    if (c < 0) return -1;
    d.push_back(static_cast<uint8_t>(c));
  }
  rest -= length;
  char name[4];
  std::snprintf(name, sizeof name, "%03d", tag);
  const int e = SZSTRP(reinterpret_cast<const unsigned char*>(name), dln);
  if (e < 0) {
    WPRdD3(name);
    return 0;
  }
  if (!d.empty()) WPRdD4(e, d);
  return 0;
}

int WPRdD() {
  int64_t rest = 0, offset = 0, lpoz = 0;
  if (WPRdD0(rest, offset, lpoz) != 0) return -1;
  // The directory: tag numbers and field lengths.
  std::vector<std::pair<int, int64_t>> dir;
  for (int64_t k = 0; k < lpoz; ++k) {
    int tag = 0;
    int64_t length = 0;
    if (WPRdD1(tag, length, rest) != 0) return -1;
    dir.push_back({tag, length});
  }
  const int64_t gap = offset - 18 - 6 * lpoz;
  if (gap > 0) {
    if (!isczp(gap)) return -1;
    rest -= gap;
  }
  // Every length is checked against what the record holds: a field past
  // its end makes the record bad, and it is skipped by its length.
  int64_t need = 0;
  for (const auto& f : dir) need += f.second;
  if (need > rest) {
    if (rest > 0 && !isczp(rest)) return -1;
    return badRecord();
  }
  for (const auto& [tag, length] : dir) {
    if (WPRdD2(tag, length, rest) != 0) return -1;
    if (g_full) break;
  }
  if (rest > 0 && !isczp(rest)) return -1;
  return finishRecord();
}

int WPRd() {
  clearForm();
  if (RDwe == 4) return WPRdI();
  if (RDwe == 8) return WPRdD();
  return 0;
}
