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
#include "exchange/KODWAR.h"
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
int32_t DYRlip = 0;
int32_t DOKlic = 0;
std::string DYRseg;

const Pole008 TAB008a[15] = {
    {'a', 6}, {'b', 1}, {'c', 4}, {'d', 4}, {'e', 3}, {'f', 1}, {'g', 2}, {'h', 1},
    {'m', 1}, {'n', 1}, {'o', 9}, {'i', 1}, {'p', 1}, {'j', 3}, {'k', 2},
};

namespace {

constexpr int kCodingUtf8 = static_cast<int>(kodwar::Coding::kUtf8);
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

// The data part of the record being assembled; kept across records so
// that its room is taken once.
std::string g_data;

// The writer's settings of this export (its coding and its choices).
kodwar::Options valueOptions() {
  kodwar::Options o;
  o.coding = static_cast<kodwar::Coding>(WskKod2);
  o.codePage = wsklitM;
  o.controlSigns = REKplu != 0;
  o.dropBars = REKkre != 0;
  o.isis = RDwy == 5;
  o.escapesMT = (MENwskIm & kMenImEscapesMT) != 0;
  return o;
}

// What a writer counted, into the document's counts.
void addCounts(const kodwar::Counts& c) {
  Lzast += c.substitutes;
  Lbla += c.isisBlanks;
}

// Converts one subfield value into out.  control: the value of
// a control field of the text export ("+" and "!" replaced first when
// asked; "|" kept; a character the coding lacks is a substitute).
void convertValue(const uint8_t* src, int n, std::string& out, bool control = false) {
  kodwar::Counts counts;
  kodwar::write(src, n, control, valueOptions(), counts, out);
  addCounts(counts);
}

// n characters of a value (blanks when it is shorter or missing), as 00x
// characters: one output character per stored character.
void putFixed(kodwar::Writer& v, const uint8_t* t, int n) {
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

// ------------------------------------------------------------- the fields

void WYP4wpr2(int f, std::string& out) {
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
  } else if (ind[0] != ' ' || ind[1] != ' ') {
    out += ind[0];
    if (ind[1] != ' ') out += ind[1];
  }
}

void WYP4wpr3(int f, std::string& out) {
  for (int i = f + 1; isSubfieldEntry(i); ++i) {
    const int e = elementAt(i);
    if (blankName(e)) continue;
    out += SEPsubX;
    out += asciiInUtf8(nameChar(e, 0));
    const uint8_t* t = textAt(i);
    convertValue(t, textLength(t), out);
  }
}

void WYP4wpr8a(int f, std::string& out) {
  // The writer keeps the options by reference: they live here.
  const kodwar::Options options = valueOptions();
  kodwar::Counts counts;
  kodwar::Writer v(out, true, options, counts);
  for (const Pole008& p : TAB008a) {
    const uint8_t* t = nullptr;
    for (int i = f + 1; isSubfieldEntry(i) && !t; ++i)
      if (nameChar(elementAt(i), 0) == p.code) t = textAt(i);
    putFixed(v, t, p.width);
  }
  v.end();
  addCounts(counts);
}

void WYP4wpr8b(int f, std::string& out) {
  const kodwar::Options options = valueOptions();
  kodwar::Counts counts;
  kodwar::Writer v(out, true, options, counts);
  const char* row = Tab008L[TypDok >= 0 && TypDok <= 12 ? TypDok : 0];
  for (int k = 0; k < 21; ++k) {
    const int width = row[k] - '0';
    if (width == 0) continue;
    const uint8_t* t = nullptr;
    for (int i = f + 1; isSubfieldEntry(i) && !t; ++i)
      if (elementAt(i) == P008qq[k + 1]) t = textAt(i);
    putFixed(v, t, width);
  }
  v.end();
  addCounts(counts);
}

int WYP4wpr8(int f, std::string& out) {
  if (REK008 == 1) WYP4wpr8a(f, out);
  else if (REK008 == 2) WYP4wpr8b(f, out);
  else return -1;
  return 0;
}

void WYP4wpr0(int f, std::string& out) {
  const int e = elementAt(f);
  const bool is008 = nameChar(e, 0) == '0' && nameChar(e, 1) == '0' && nameChar(e, 2) == '8';
  if (is008 && WYP4wpr8(f, out) == 0) return;
  const kodwar::Options options = valueOptions();
  kodwar::Counts counts;
  kodwar::Writer v(out, true, options, counts);
  for (int i = f + 1; isSubfieldEntry(i); ++i) {
    if (blankName(elementAt(i))) continue;
    const uint8_t* t = textAt(i);
    v.convert(t, textLength(t));
  }
  v.end();
  addCounts(counts);
}

int WYP4wpr1(int f, std::string& data) {
  const int e = elementAt(f);
  const char tag[3] = {asciiInUtf8(nameChar(e, 0)), asciiInUtf8(nameChar(e, 1)), asciiInUtf8(nameChar(e, 2))};
  const int32_t start = DOKlic;
  if ((RDwy == 6 || RDwy == 7) && tag[0] == '0' && tag[1] == '0') {
    WYP4wpr0(f, data);
  } else {
    WYP4wpr2(f, data);
    WYP4wpr3(f, data);
  }
  data += SEPfldX;
  const size_t length = data.size() - static_cast<size_t>(start);
  // Digits that would be cut: the document is not written.
  if (length > kMaxFieldLength || start > kMaxRecordLength || DYRlip >= kDirectoryRoom) return kIsoTooLong;
  char entry[12];
  std::memcpy(entry, tag, 3);
  putDigits(entry + 3, 4, static_cast<int32_t>(length));
  putDigits(entry + 7, 5, start);
  DYRseg.append(entry, 12);
  ++DYRlip;
  DOKlic = static_cast<int32_t>(data.size());
  return 0;
}

// ------------------------------------------------------------- the leader

void WYP4pre2() {
  std::memcpy(LEADER, "00000nas  2200000   450 ", 24);
  if (WskKod2 == kCodingUtf8) LEADER[9] = 'a';
}

void WYP4wprL1() {
  static const int kAt[6] = {5, 6, 7, 8, 17, 18};
  auto put = [](int at, uint8_t c) { LEADER[at] = c == '+' ? ' ' : static_cast<char>(c); };
  for (int k = 0; k < 6; ++k) {
    const uint8_t* v = ldrValue(k);  // b c d e f g
    if (v && *v != kTextEnd) put(kAt[k], *v);
  }
  if (const uint8_t* h = ldrValue(6))
    for (int k = 0; k < 5 && h[k] != kTextEnd; ++k) put(19 + k, h[k]);
}

void WYP4wprL2() {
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

void WYP4wprL() {
  // Kinds 6 and 7 start every record from the initial leader.
  WYP4pre2();
  if (LDRnropP[0] >= 0) {
    if (REK008 == 2) WYP4wprL2();
    else WYP4wprL1();
  }
  LEADER[20] = '4';
  LEADER[21] = '5';
  if (WskKod2 == kCodingUtf8) LEADER[9] = 'a';
}

// ------------------------------------------------------------- the record

int WYP4dlb() { return (REKdlu4 & 8) ? 256 : 2048; }
char WYP4fil() { return (REKdlu4 & 4) ? ' ' : '\0'; }

void WYP4wpr5(std::string& out) {
  const size_t block = static_cast<size_t>(WYP4dlb());
  out.append((block - out.size() % block) % block, WYP4fil());
}

int WYP4rec(std::string& out) {
  out.clear();
  Lbla = 0;
  documentType();
  g_data.clear();
  DYRseg.clear();
  DYRlip = 0;
  DOKlic = 0;
  const int ldr = ldrField();
  for (int i = 0; i < entries(); ++i) {
    const int e = elementAt(i);
    if (CZYpole(e) || e == ldr) continue;
    if (WYP4wpr1(i, g_data) != 0) return kIsoTooLong;
  }
  DYRseg += SEPfldX;
  g_data += SEPrecX;
  const size_t base = 24 + DYRseg.size();
  const size_t total = base + g_data.size();
  if (total > kMaxRecordLength) return kIsoTooLong;
  if (RDwy == 6 || RDwy == 7) WYP4wprL();
  putDigits(LEADER, 5, static_cast<int32_t>(total));
  putDigits(LEADER + 12, 5, static_cast<int32_t>(base));
  out.reserve(total + 2048);
  out.append(LEADER, 24);
  out += DYRseg;
  out += g_data;
  if (RDwy == 7) WYP4wpr5(out);
  return 0;
}

namespace {

std::string g_record;

}  // namespace

int WYP4wpr() {
  const int r = WYP4rec(g_record);
  if (r != 0) return r;
  // Whole or not at all, with the documents of its block: a block cut short
  // is cut off again, so that the file ends with a whole record.
  return outputPiece(g_record.data(), static_cast<uint32_t>(g_record.size()), false) == 0 ? 0 : kIsoWriteFailed;
}

// ------------------------------------------------------------ the dialog

int WYP4ask(int row, const char* text, const char* answers) {
  // The row whole: an answer left there before (the "?" of a help) goes.
  CLREKRi(row);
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
  // The question with its six answer letters (N U I T A W) highlighted, as
  // the import's coding question shows its own.
  CLREKRi(row);
  EKRpriN6(row * 100, text, 13, 26, 40, 46, 57, 74);
  int k;
  if (enterAbandons) {
    // The keys and Enter's answer on the row below: beside the question
    // they would pass the screen's 80 columns.
    k = WYP4ask(row + 1, MZ("(N, U, I, T, A lub W, Enter = rezygnacja)"), "UNITAW");
    if (k < 0) return -1;
  } else {
    k = getznA("UNITAW", 2);
  }
  switch (k) {
    case 'A': WskKod2 = static_cast<int>(kodwar::Coding::kAnsel); break;
    case 'I':
    case 'T': WskKod2 = static_cast<int>(kodwar::Coding::kIso6937); break;
    case 'U': WskKod2 = kCodingUtf8; LEADER[9] = 'a'; break;
    case 'W': WskKod2 = static_cast<int>(kodwar::Coding::kWin1250); break;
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
    CLREKRi(row);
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
