// ISO 2709 input in the editor (see ISO.h).
#include "programs/qel/ISO.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "exchange/KODWAR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/qel/DUPL.h"
#include "programs/qel/POL008.h"
#include "retrieval/ISOREC.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/ascii.h"

int LDRnropP = -1;
int LDRnropQ[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int kFieldEnd = 30;      // field terminator
constexpr int kSubfieldMark = 31;  // subfield delimiter
constexpr int kNameFill = 0xFC;    // the name area of an entry
constexpr int kLeader = 24;
constexpr int kRecordEnd = 29;     // record terminator
// The longest record length a leader may give: its five digits (the
// window and the edit form bound what is taken).
constexpr int kMaxRecord = 99999;
constexpr int kMaxUnknownTags = 70;
constexpr int kMaxTagRules = 49;
// The window of the file read for one record: room for the longest record
// broken into lines, with text before its leader.
constexpr int32_t kWindow = 150000;

// ---------------------------------------------------------------- input

// The record's bytes and the reading position.  A record whose leader's
// length counts every byte up to its terminator is read whole (`counted`,
// up to `end`): its LF, CR and Ctrl+Z bytes are its data, and in a value
// each is a control character as any other (stored as a blank, said).
// Otherwise the record is taken as broken into lines.
struct Input {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t pos = 0;
  bool counted = false;
  int32_t end = 0;
};
Input in;

// The next byte as the reader sees it: -1 at the end (a Ctrl+Z ends the
// input too), CR as LF; in a counted record every byte as it is, up to its
// end.  A tab and a 0xFF are bytes of the record either way, taken as a
// counted record takes them (a tab a control character, a blank said; 0xFF
// a letter of Windows 1250 or ISO 6937, else a byte not read, said).
int nextByte() {
  if (in.counted) return in.pos < in.end ? in.data[in.pos++] : -1;
  if (in.pos >= in.size || in.data[in.pos] == 26) return -1;
  const uint8_t b = in.data[in.pos++];
  if (b == '\r') return '\n';
  return b;
}

// The next byte of the record's data: line breaks and zero bytes between
// the bytes of a record are passed over.
int nextChar() {
  if (in.counted) return nextByte();
  int c;
  do c = nextByte();
  while (c == '\n' || c == 0);
  return c;
}

// Passes over n characters of the record.
void skipChars(int n) {
  for (int k = 0; k < n && nextChar() >= 0; ++k) {
  }
}

// ------------------------------------------------------- the edit form

// Where the record is written: the next entry (iii) and the next byte of
// the edit buffer (the global yyy); full once something did not fit.
struct Form {
  int iii = 0;
  int limit = 0;  // first position the record may not write
  bool full = false;
};
Form form;

void put(uint8_t b) {
  if (yyy < 0 || yyy >= form.limit) {
    form.full = true;
    return;
  }
  BUFOR[yyy] = b;
  if (BUFOR3) BUFOR3[yyy] = 0;
  ++yyy;
}

void putText(const char* s) {
  while (*s) put(static_cast<uint8_t>(*s++));
}

// A new entry of element e at the text end, with its name area.
void newEntry(int e) {
  if (form.iii >= kDocEntryRoom) {
    form.full = true;
    return;
  }
  OPIdok.e[form.iii].element = e;
  OPIdok.e[form.iii].position = static_cast<uint16_t>(std::max(0, std::min(yyy, 65535)));
  ++form.iii;
  for (int k = DLNstr(e); k > 0; --k) put(kNameFill);
}

// The next byte of a field's data as it came (line breaks and zero bytes
// between the bytes of a record passed over, nothing else changed: the
// conversion reads every byte of the coding): -1 at the end.
int nextDataByte() {
  if (in.counted) return nextByte();
  for (;;) {
    if (in.pos >= in.size || in.data[in.pos] == 26) return -1;
    const uint8_t b = in.data[in.pos++];
    if (b != '\n' && b != '\r' && b != 0) return b;
  }
}

// The data bytes up to a delimiter (when `delimiters`), the field
// terminator or the end, appended to bytes: the byte that ended them.
int gather(std::string& bytes, bool delimiters = true) {
  int c;
  while ((c = nextDataByte()) >= 0 && c != kFieldEnd && !(delimiters && c == kSubfieldMark))
    bytes += static_cast<char>(c);
  return c;
}

// A value's bytes converted from the file's coding (WskKod3) into the edit
// form, stored as the exchange program stores them (exchange/KODWAR.h):
// blanks and "|" as the reader stores them there, a control character as a
// blank, noted for the record's report.
void putValue(const std::string& bytes, char blank = ' ', char bar = '|') {
  kodwar::ReadOptions o;
  o.coding = WskKod3 >= 1 && WskKod3 <= 3 ? static_cast<kodwar::Coding>(WskKod3) : kodwar::Coding::kWin1250;
  o.codePage = wsklitM;
  o.blank = blank;
  o.bar = bar;
  // List option J=Z: the acute letters of ISO 6937 kept as escapes.
  o.iso6937Acute = (MENwskI2 & kMenI2Iso6937Acute) != 0;
  static std::string t;
  t.clear();
  struct Noted : kodwar::ReadHooks {
    Noted() { told = 0; }
    void control(uint8_t byte) override { WPRster(byte); }
    void unread(uint8_t byte) override { WPRbzn(byte); }
  } noted;
  kodwar::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), o, &noted, t);
  for (const char c : t) put(static_cast<uint8_t>(c));
}

// A tag or a code of the record as a message shows it: a control
// character a blank.
std::string shown(std::string s) {
  for (char& c : s)
    if (static_cast<uint8_t>(c) < ' ') c = ' ';
  return s;
}

// ------------------------------------------------------------- structure

// Mask 0's name of element e.
const char* name0(int e, int* len) {
  *len = std::min<int>(OPInaz1.el[e].nameLen, kElementNameSize);
  return OPInaz1.el[e].name;
}

int elementCount() { return std::min<int>({OPIstr.count, OPInaz1.count, kMaxElements}); }
bool isSubfield(int e) { return e >= 0 && e < elementCount() && (OPIstr.el[e].flags & 0x01); }

bool nameBegins(int e, const char* prefix) {
  int n = 0;
  const char* s = name0(e, &n);
  const int p = static_cast<int>(std::strlen(prefix));
  return n >= p && std::memcmp(s, prefix, static_cast<size_t>(p)) == 0;
}

// The first field of mask 0 whose name, over three characters, is the tag.
int fieldOfTag(const char* tag) {
  for (int e = 0; e < elementCount(); ++e) {
    if (isSubfield(e)) continue;
    int n = 0;
    const char* s = name0(e, &n);
    if (PORNAZ(s, tag, std::min(n, 3), 3) == 0) return e;
  }
  return -1;
}

// The subfield of field f named by the one character code, case-free.
int subfieldOfCode(int f, int code) {
  for (int e = f + 1; isSubfield(e); ++e) {
    int n = 0;
    const char* s = name0(e, &n);
    if (n == 1 && asciiUpper(static_cast<uint8_t>(s[0])) == asciiUpper(code)) return e;
  }
  return -1;
}

// ------------------------------------------------------------ one record

// What the directory said of one field.
struct DirEntry {
  int element;    // -1 an unknown tag
  int rule;       // offset of the tag rule in YPisoN2, -1 none
  char tag[3];    // the tag as read (for an unknown tag's report)
};

struct Leader {
  char text[kLeader];
  int dld = 0;  // the record length (leader digits 0-4)
  int base = 0;
  int entrySize = 3;
};

// n places of the leader (at most 5), one that is no digit counting as 0.
int digits(const char* s, int n) {
  plat::DigitRun run(INT32_MAX);
  for (int k = 0; k < n; ++k) run.add(s[k] >= '0' && s[k] <= '9' ? s[k] : '0');
  int32_t v = 0;
  run.result(&v);
  return v;
}

// The leader: 24 characters, line breaks not counted, "&nbsp;" before it
// dropped.  kIsoRead, kIsoEnd or kIsoBadForm.
int IsoWPRdI0(Leader& l) {
  int n = 0;
  auto fill = [&]() {
    while (n < kLeader) {
      const int c = nextByte();
      if (c < 0) return false;
      if (c != '\n') l.text[n++] = static_cast<char>(c);
    }
    return true;
  };
  if (!fill()) return kIsoEnd;
  while (std::memcmp(l.text, "&nbsp;", 6) == 0) {
    std::memmove(l.text, l.text + 6, kLeader - 6);
    n = kLeader - 6;
    if (!fill()) return kIsoEnd;
  }
  l.dld = digits(l.text, 5);
  // The leader as it stands in the file, and the record's terminator where
  // its length puts it: the record is read whole, its every byte data.
  const int32_t start = in.pos - kLeader;
  if (start >= 0 && std::memcmp(in.data + start, l.text, kLeader) == 0 && l.dld > kLeader &&
      l.dld <= in.size - start && in.data[start + l.dld - 1] == kRecordEnd) {
    in.counted = true;
    in.end = start + l.dld;
  }
  l.base = digits(l.text + 12, 5);
  l.entrySize = 3 + digits(l.text + 20, 1) + digits(l.text + 21, 1);
  // A base address below the leader and its terminator, or past the
  // record's end, names no directory that could be read.
  if (l.dld == 0 || l.dld > kMaxRecord || l.base < kLeader + 1 || l.base > l.dld) return kIsoBadForm;
  if (l.text[9] == 'a') WskKod3 = 3;
  return kIsoRead;
}

// A leader text with its blanks as "+"; a control byte is one blank
// ("+") too, said with the record as any other (IsoSter); the edit form's
// own marks (252, 253, 255) a byte not read, "~N?", said, as in a value.
void putLeader(const char* s, int n) {
  for (int k = 0; k < n; ++k) {
    const auto c = static_cast<uint8_t>(s[k]);
    if (c == kNameFill || c == kTextEnd || c == 255) {
      WPRbzn(c);
      putText("~N?");
      continue;
    }
    if (kodwar::isControl(c)) WPRster(c);
    put(c == ' ' || kodwar::isControl(c) ? '+' : c);
  }
}

void leaderSub(int e, const char* s, int n) {
  if (e < 0) return;
  newEntry(e);
  putLeader(s, n);
  put(kTextEnd);
}

// The leader into field LDR.
void IsoWPRldr(const Leader& l) {
  if (LDRnropP < 0) return;
  newEntry(LDRnropP);
  const char* t = l.text;
  if (WskLDR == 1) {
    char whole[kLeader];
    std::memcpy(whole, t, kLeader);
    std::memset(whole, '#', 5);
    std::memset(whole + 12, '#', 5);
    leaderSub(LDRnropP + 1, whole, kLeader);
    return;
  }
  const int* q = LDRnropQ;
  if (std::all_of(q, q + 13, [](int e) { return e >= 0; })) {
    static const int kFrom[13] = {-1, 5, 6, 7, 8, 9, 10, 11, -1, 17, 18, 19, -2};
    for (int k = 0; k < 13; ++k) {
      if (kFrom[k] == -1) leaderSub(q[k], "     ", 5);
      else if (kFrom[k] == -2) leaderSub(q[k], "4500", 4);
      else leaderSub(q[k], t + kFrom[k], 1);
    }
    return;
  }
  static const int kFrom[7] = {5, 6, 7, 8, 17, 18, 19};
  for (int k = 0; k < 7; ++k) leaderSub(q[k + 1], t + kFrom[k], k == 6 ? 5 : 1);
}

// The tag rule whose "from" characters begin with the tag: its offset in
// YPisoN2 (the tag changed to the rule's "to" tag), else -1.
int tagRule(char* tag) {
  const int filled = std::min<int>(YPisoN1, sizeof YPisoN2);
  for (int p = 0; p < filled;) {
    const int n = YPisoN2[p];
    if (n < 3 || p + 1 + 2 * n > filled) break;
    if (std::memcmp(YPisoN2 + p + 1, tag, 3) == 0) {
      std::memcpy(tag, YPisoN2 + p + 1 + n, 3);
      return p;
    }
    p += 1 + 2 * n;
  }
  return -1;
}

void report(const std::string& text) {
  if (WskBlaI == 0) BLAD(text.c_str());
}

}  // namespace

void IsoSter(int64_t from) {
  // Said as the imports say it (message 1486), with the record's place in
  // the file; in the session log whatever the error reporting, on the
  // screen as the reader's other reports.
  const std::string where = MZ("rekord od bajtu ") + std::to_string(from);
  // The bytes the coding does not read (stored "~N" and the byte, message
  // 1481) first, as the imports say them.
  for (std::string t : {WPRbznTekst(where), WPRsterTekst(where), WPRwskTekst(where)}) {
    if (t.empty()) continue;
    LOGzaw(t.c_str());
    if (t.size() > 78) t = t.substr(0, 75) + "...";
    report(t);
  }
}

namespace {

// The directory: one entry per field.
void IsoWPRdI1(const Leader& l, std::vector<DirEntry>& dir) {
  const int count = (l.base - kLeader - 1) / l.entrySize;
  int rules = 0;
  for (int k = 0; k < count; ++k) {
    DirEntry d{-1, -1, {'?', '?', '?'}};
    for (char& c : d.tag) {
      const int b = nextChar();
      if (b < 0) return;
      c = static_cast<char>(b);
    }
    char tag[3] = {d.tag[0], d.tag[1], d.tag[2]};
    if (rules < kMaxTagRules) {
      d.rule = tagRule(tag);
      if (d.rule >= 0) ++rules;
    }
    d.element = fieldOfTag(tag);
    if (d.element < 0) report(std::string(MZ("Niedozwolone    pole:  ")) + shown(std::string(d.tag, 3)) + "    ");
    skipChars(l.entrySize - 3);
    dir.push_back(d);
  }
}

// The data before the first subfield (indicators or a control field's
// data), c its first byte, into the field's first subfield.  The byte that
// ended it (-1, the terminator or a delimiter).
int IsoWPRdI3(int field, int c) {
  const int first = field + 1;
  const bool hasSub = isSubfield(first);
  char blank = ' ', bar = '|';
  if (nameBegins(field, "008")) blank = '+', bar = '!';
  else if (nameBegins(field, "00")) blank = '#', bar = '!';
  else if (hasSub && static_cast<uint8_t>(OPInaz1.el[first].name[0]) == kNameFill) blank = '.';
  const bool indicators = blank == '.';
  if (hasSub) newEntry(first);
  const int start = yyy;
  static std::string bytes;
  bytes.clear();
  if (c != kFieldEnd && c != kSubfieldMark) {
    bytes += static_cast<char>(c);
    c = gather(bytes);
  }
  if (!hasSub) return c;
  // Indicators byte by byte, each in its one place, as every reader stores
  // them (WPRwsk); other data converted from the file's coding.
  if (indicators) {
    for (const char b : bytes) put(static_cast<uint8_t>(WPRwsk(static_cast<uint8_t>(b))));
  } else {
    putValue(bytes, blank, bar);
  }
  if (indicators && yyy - start >= 2 && BUFOR[start] == '.' && BUFOR[start + 1] == '.')
    BUFOR[start] = BUFOR[start + 1] = ' ';
  put(kTextEnd);
  return c;
}

// The converted characters up to a delimiter, the terminator or the end:
// the byte that ended them.
int copyData() {
  static std::string bytes;
  bytes.clear();
  const int c = gather(bytes);
  putValue(bytes);
  return c;
}

int skipData() {
  int c;
  while ((c = nextChar()) >= 0 && c != kFieldEnd && c != kSubfieldMark) {
  }
  return c;
}

// The subfields, each opened by a delimiter: the byte that ended the last.
int IsoWPRdI4(int field, int rule) {
  int c = kSubfieldMark;
  while (c == kSubfieldMark) {
    int code = nextChar();
    if (code < 0 || code == kFieldEnd) return code;
    if (rule >= 0) {
      const int n = YPisoN2[rule];
      for (int k = 3; k < n; ++k)
        if (YPisoN2[rule + 1 + k] == code) {
          code = YPisoN2[rule + 1 + n + k];
          break;
        }
    }
    const int e = subfieldOfCode(field, code);
    if (e >= 0) {
      newEntry(e);
      c = copyData();
      put(kTextEnd);
      continue;
    }
    if (WskBlaI == 1 || !isSubfield(field + 1)) {
      c = skipData();
      continue;
    }
    int n = 0;
    const char* fname = name0(field, &n);
    report(std::string(MZ("Niedozwolone podpole:  ")) + std::string(fname, static_cast<size_t>(n)) + " / " +
           shown(std::string(1, static_cast<char>(code))));
    newEntry(field + 1);
    // The code kept as the data is (a control character a blank, a byte
    // the coding does not read "~N", said).
    putValue(std::string(1, static_cast<char>(code)));
    putText(": ");
    c = copyData();
    put(kTextEnd);
  }
  return c;
}

// One field of the directory entry d.
void IsoWPRdI2(const DirEntry& d, int lastField, int* unknownShown) {
  if (d.element < 0) {
    newEntry(lastField);
    if (WskBlaI == 1 || !isSubfield(lastField + 1)) {
      int c;
      while ((c = nextChar()) >= 0 && c != kFieldEnd) {
      }
      return;
    }
    newEntry(lastField + 1);
    const bool listed = (*unknownShown)++ < kMaxUnknownTags;
    // The tag is the record's text as its data is: a control character a
    // blank, a byte the coding does not read "~N" (said with the record).
    if (listed) putValue(std::string(d.tag, 3));
    else putText("???");
    putText(": ");
    // The whole field, its delimiters kept between its converted parts.
    static std::string bytes;
    bytes.clear();
    gather(bytes, false);
    for (size_t from = 0;;) {
      const size_t to = std::min(bytes.find(static_cast<char>(kSubfieldMark), from), bytes.size());
      putValue(bytes.substr(from, to - from));
      if (to == bytes.size()) break;
      put(kSubfieldMark);
      from = to + 1;
    }
    put(kTextEnd);
    return;
  }
  newEntry(d.element);
  const int c = nextDataByte();
  if (c < 0 || c == kFieldEnd) {
    put(kTextEnd);
    return;
  }
  int end = c;
  if (c != kSubfieldMark) end = IsoWPRdI3(d.element, c);
  if (end == kSubfieldMark) IsoWPRdI4(d.element, d.rule);
}

// The structure's last field.
int lastField() {
  for (int e = elementCount() - 1; e >= 0; --e)
    if (!isSubfield(e)) return e;
  return 0;
}

}  // namespace

int IsoWPRd(const uint8_t* data, int32_t size, int32_t* used) {
  in = Input{data, size, 0};
  *used = 0;
  WPRsterTekst("");  // nothing noted before this record
  WPRbznTekst("");
  // The edit form as it was, put back when the record is not taken.
  const int entries0 = std::clamp<int>(OPIdok.h.count, 0, kDocEntryRoom);
  const int end0 = std::clamp(BUFmy, 0, DLBUF);
  static std::vector<uint8_t> kept, keptCodes;
  kept.assign(BUFOR + end0, BUFOR + DLBUF);
  if (BUFOR3) keptCodes.assign(BUFOR3 + end0, BUFOR3 + DLBUF);
  form = Form{entries0, DLBUF, false};
  yyy = end0;
  auto refuse = [&](int result) {
    std::memcpy(BUFOR + end0, kept.data(), kept.size());
    if (BUFOR3) std::memcpy(BUFOR3 + end0, keptCodes.data(), keptCodes.size());
    OPIdok.h.count = static_cast<int16_t>(entries0);
    BUFmy = end0;
    *used = in.pos;
    return result;
  };

  Leader l;
  const int r = IsoWPRdI0(l);
  if (r != kIsoRead) return refuse(r);
  // The whole record is checked against its leader and directory before
  // anything of it is laid out: every entry inside the data and ended by
  // the field terminator.
  {
    const int32_t at = in.pos;
    static std::vector<uint8_t> whole;
    whole.assign(l.text, l.text + kLeader);
    while (static_cast<int>(whole.size()) < l.dld) {
      const int c = nextChar();
      if (c < 0) break;
      whole.push_back(static_cast<uint8_t>(c));
    }
    in.pos = at;
    static std::vector<IsoField> fields;
    if (!ISOramka(whole.data(), static_cast<int32_t>(whole.size()), false, fields) ||
        static_cast<int>(whole.size()) != l.dld)
      return refuse(kIsoBadForm);
  }
  IsoWPRldr(l);
  std::vector<DirEntry> dir;
  IsoWPRdI1(l, dir);
  nextChar();  // the directory's field terminator
  const int last = lastField();
  int unknown = 0;
  for (const DirEntry& d : dir) {
    IsoWPRdI2(d, last, &unknown);
    if (form.full) break;
  }
  nextChar();  // the record terminator
  if (form.full) return refuse(kIsoNoRoom);
  OPIdok.h.count = static_cast<int16_t>(form.iii);
  BUFmy = std::min(DLBUF, (yyy + 79) / 80 * 80);
  *used = in.pos;
  return kIsoRead;
}

// ------------------------------------------------------------- the file

namespace {

// The record could not be read: "Koniec zbioru" and the file forgotten.
int forget() {
  BLAN(230);
  ISOnaz[0] = 0;
  ISOlic = 0;
  return -1;
}

}  // namespace

int IsoDAQwpz() {
  if (ISOnaz[0] == 0 && ISOczytN() != 0) return -1;
  if (ISOnaz[0] == 0) return -1;
  const int h = plat::open_plain(ISOnaz);
  if (h < 0) {
    BLAwejN(350, ISOnaz);
    return -1;
  }
  struct Closer {
    int h;
    ~Closer() { plat::close_settled(h); }
  } closer{h};
  if (WskCD == 1) ISOlic = 0;
  const int64_t length = plat::filelength(h);
  if (WskCD == 0 && ISOlic >= length) return forget();
  static std::vector<uint8_t> window;
  window.resize(kWindow);
  int32_t got = plat::pread_input(h, window.data(), kWindow, ISOlic);
  if (got < 0) got = 0;
  window.resize(static_cast<size_t>(got));
  int32_t used = 0;
  const int r = IsoWPRd(window.data(), got, &used);
  if (r == kIsoRead) {
    const int64_t from = ISOlic;
    ISOlic += used;
    IsoSter(from);
    return 0;
  }
  if (r == kIsoBadForm) BLAD(MZ("Niepoprawna postać danych"));
  if (r == kIsoNoRoom) BLAN(700);
  forget();
  return -2;
}

// -------------------------------------------------------------- the hooks

int USTLDR() {
  LDRnropP = SZSTRP(reinterpret_cast<const unsigned char*>("LDR"), 3);
  bool any = false;
  for (int k = 0; k < 13; ++k) {
    const unsigned char code = static_cast<unsigned char>('a' + k);
    LDRnropQ[k] = LDRnropP >= 0 ? SZSTRQ(&code, 1, LDRnropP) : -1;
    any = any || LDRnropQ[k] >= 0;
  }
  if (!any) LDRnropP = -1;
  return 0;
}

int CzytISO() {
  // Nothing loaded ends the edit only when there is nothing in it to lose:
  // the document being edited stays, the message has told why.
  if (IsoDAQwpz() != 0) return MODhasText() ? 0 : -1;
  MODwsk1 = 1;
  MODindX(-1);
  if (BUFCPR() != 0) return 0;
  if (!(MENwskIm & kMenImSkip008)) {
    UstTypD1();
    int f;
    if (TypDok != 0 && (f = Szuk008()) >= 0) Dziel008(f);
    if ((f = Szuk007()) >= 0) Dziel007(f);
  }
  MODlay();
  BUFpe = 0;
  BUFxy = 0;
  CLREKR();
  KLFUNM8();
  SprDupl(0);
  return 0;
}

// ------------------------------------------------------------ the dialog

namespace {

// One key of the dialog, upper-cased: 10 Enter (keep), 27 Esc or F10.
int dialogKey() {
  const int k = getzn("*", "*", 2);
  if (k == kKeyF10) return 27;
  return asciiUpper(k);
}

const char* codingName() {
  switch (WskKod3) {
    case 1: return "ISO 6937";
    case 2: return WskKod1a == 1 ? "ANSEL (A)" : "ANSEL (B)";
    case 3: return "UTF8";
    default: return "Win 1250";
  }
}

// The file name: 0 a new one, -1 kept, 27 the dialog was left.
int ISOczytN1() {
  EKRpri1(413, MZ("Aktualny zbiór z rekordami ISO:"));
  EKRdisT(513, ISOnaz, static_cast<int>(std::min<size_t>(std::strlen(ISOnaz), 55)));
  EKRpri1(613, MZ("Podaj nową nazwę:"));
  GOTOXY2(713 | 0x1000);
  char name[sizeof ISOnaz] = {};
  const int n = scanjw(name, 60);
  KURSOR(0);
  if (n <= 0) return n == 0 && name[1] == 2 ? 27 : -1;
  std::snprintf(ISOnaz, sizeof ISOnaz, "%s", name);
  ISOlic = 0;
  return 0;
}

// The coding.  The question fills the frame's row: Enter's answer stands
// on the row below it, the answer after it, and the question starts a row
// higher than its result so that the hints keep their rows inside the
// frame.
int ISOczytN2() {
  for (;;) {
    EKRpri1(813, MZ("Aktualne kodowanie: ('?' - patrz help): "));
    EKRpri1(853, codingName());
    EKRpri1(913, MZ("Podaj kod (UTF8, ISO 6937, ANSEL (A lub B), Win 1250):"));
    const int at = EKRpri1(1013, MZ("(Enter = bez zmian)"));
    EKRpri1(1113, MZ("Prawdopodobnie:"));
    EKRpri1(1216, MZ("UTF8:     Aleph, VOSTEL2, Innopac,"));
    EKRpri1(1316, MZ("          QEL (VeTu), QELWWW, Dorel, VIRTUA"));
    EKRpri1(1416, MZ("ANSEL:    Horizon"));
    EKRpri1(1516, MZ("Win 1250: Sowa"));
    GOTOXY2((1013 + at + 1) | 0x1000);
    const int k = dialogKey();
    KURSOR(0);
    if (k == '?' || k == '/') {
      unsigned char screen[4000];
      EKRscaTb(screen);
      HLPszu("kod", 0);
      EKRdisTb(screen);
      continue;
    }
    if (k == kKeyEsc) return 27;
    if (k == 'U') WskKod3 = 3;
    else if (k == 'I') WskKod3 = 1;
    else if (k == 'A') WskKod3 = 2, WskKod1a = 1;
    else if (k == 'B') WskKod3 = 2, WskKod1a = 0;
    else if (k == 'W') WskKod3 = 4;
    else if (k != kKeyEnter) continue;
    break;
  }
  // The frame's inside only: its sides stay.
  CLREKR1O(11, 69, 8, 16);
  EKRpri1(913, MZ("Aktualne kodowanie: "));
  EKRpri1(933, codingName());
  return 0;
}

// A question of two answers on row `row` and the next: the key of each
// answer, what is shown for it and the value it gives.
struct Choice {
  const char* question;
  const char* hint;
  int keyA;
  const char* shownA;
  int valueA;
  int keyB;
  const char* shownB;
  int valueB;
};

int askChoice(int row, const Choice& c, int& value) {
  const int at = row * 100 + 13 + static_cast<int>(std::strlen(c.question));
  for (;;) {
    EKRpri1(row * 100 + 13, c.question);
    EKRpri1(at, value == c.valueA ? c.shownA : c.shownB);
    EKRpri1(row * 100 + 113, c.hint);
    GOTOXY2((row * 100 + 147) | 0x1000);
    const int k = dialogKey();
    KURSOR(0);
    if (k == kKeyEsc) return 27;
    if (k == c.keyA) value = c.valueA;
    else if (k == c.keyB) value = c.valueB;
    else if (k != kKeyEnter) continue;
    EKRpri1(at, value == c.valueA ? c.shownA : c.shownB);
    return 0;
  }
}

// Records per file.
int ISOczytN3() {
  static const Choice kRecords = {MZ("Liczba dokumentów w zbiorze:     "), MZ("Podaj \"J\" (jeden) lub \"W\" (wiele)"),
                                  'J', "jeden", 1, 'W', "wiele", 0};
  return askChoice(11, kRecords, WskCD);
}

// Error reporting.
int ISOczytN4() {
  static const Choice kErrors = {MZ("Czy sygnalizować błędy:    "), MZ("Odpowiedz \"T\" (TAK) lub \"N\" (NIE)"),
                                 'T', "TAK", 0, 'N', "NIE", 1};
  return askChoice(13, kErrors, WskBlaI);
}

}  // namespace

int ISOczytN() {
  RAMAx(3209);
  EKRpri1(1729, MZ(" \"Enter\" - bez zmian "));
  const int named = ISOczytN1();
  if (named != 27 && ISOczytN2() != 27 && ISOczytN3() != 27) ISOczytN4();
  EKRdisTi();
  return named == 0 ? 0 : -1;
}
