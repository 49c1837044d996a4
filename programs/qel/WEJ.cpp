// QEL's import into the open database: the import and its frame, the text
// reader of the STANDARD and MARC forms, and the database source (see
// WEJ.h).
#include "programs/qel/WEJ.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/qel/LIS.h"
#include "programs/qel/QEL.h"
#include "programs/qel/WYJ.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

int Spp = '%';
int32_t rob2 = 0;
int lpz[4] = {0, 0, -1, -1};
const char TABopu[] = "=<>()%&!?$@_CSLPDGTMN";

namespace {

constexpr int kFieldLine = 0, kSubfield = 1, kDocEnd = 2, kInputEnd = -1;
constexpr uint8_t kNameArea = kNameFiller;  // the bytes of a name area
constexpr int kRoomAfterName = 5;           // a field needs room for a subfield head too

// ---- the reader's state over the input buffer

bool g_col0;      // the next unread byte begins a line
bool g_ended;     // the end of the input was met
int g_tokens;     // tokens read in the current document
bool g_afterName;  // the last token was a STANDARD field name

bool lineEnd(unsigned char c) { return c == '\n' || c == '\r'; }
bool blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Makes byte rob1 + k available, refilling the buffer (which moves the
// bytes from rob1 on to its start): 0, -1 at the end of the input, -2 when
// the bytes from rob1 fill the whole buffer already.
int reach(int32_t k) {
  while (rob1 + k >= rob3) {
    if (WEkon) return -1;
    if (rob1 == 0 && rob3 >= kRobSize) return -2;
    if (WEczytR() != 0) return -1;
  }
  return 0;
}

unsigned char at(int32_t k) { return rob[rob1 + k]; }

void resetReader() {
  rob1 = rob3 = rob2 = 0;
  WEkon = 0;
  g_col0 = true;
  g_ended = false;
  g_tokens = 0;
  g_afterName = false;
}

int inputEnds() {
  g_ended = true;
  rob1 = rob3;
  rob2 = 0;
  if (g_tokens == 0) return kInputEnd;
  g_tokens = 0;
  return kDocEnd;
}

// Whether the line that begins at rob1 starts with the document separator.
bool separatorLine() {
  if (SEPwe[0] == 0) return false;
  for (int k = 0; k < 3; ++k)
    if (reach(k) != 0 || at(k) != static_cast<unsigned char>(SEPwe[k])) return false;
  return true;
}

// Skips line ends and blanks before the next token.  kFieldLine when a
// token begins at rob1 (crossed: a line end was passed), else the kind
// that ends the document or the input.
int skipToToken(bool* crossed) {
  for (;;) {
    if (reach(0) != 0) return inputEnds();
    const unsigned char c = at(0);
    if (lineEnd(c)) {
      *crossed = g_col0 = true;
      ++rob1;
      continue;
    }
    if (blank(c) || c == 0xFF) {
      g_col0 = false;
      ++rob1;
      continue;
    }
    if (c != Spp) break;
    const int next = reach(1);
    // A lone separator at the end of the data ends the input.
    if (next == -1) return inputEnds();
    if (next != 0 || at(1) != Spp) break;
    // A doubled separator ends the document (an empty one is not made).
    rob1 += 2;
    g_col0 = false;
    if (g_tokens > 0) {
      g_tokens = 0;
      return kDocEnd;
    }
  }
  // A line beginning with the separator field begins the next document;
  // it is read again as that document's first field.
  if (g_col0 && g_tokens > 0 && separatorLine()) {
    g_tokens = 0;
    return kDocEnd;
  }
  return kFieldLine;
}

// The length of the token at rob1: up to the next separator, the end of
// the input, or a non-blank character that begins a line (g_col0 is set
// then); a STANDARD field name ends at a blank or a line end.  -2 when it
// does not fit the buffer.
int32_t tokenLength(bool nameOnly) {
  int32_t k = 1;
  bool lineBegins = false;
  for (;; ++k) {
    const int r = reach(k);
    if (r == -1) return k;
    if (r == -2) return -2;
    const unsigned char d = at(k);
    if (d == Spp) return k;
    if (nameOnly && (blank(d) || lineEnd(d))) return k;
    if (lineBegins && !blank(d) && !lineEnd(d)) {
      g_col0 = true;
      return k;
    }
    lineBegins = lineEnd(d);
  }
}

}  // namespace

int wzcz1() {
  if (g_ended) return kInputEnd;
  rob1 += rob2;
  rob2 = 0;
  bool crossed = false;
  const int r = skipToToken(&crossed);
  if (r != kFieldLine) {
    g_afterName = false;
    return r;
  }
  int kind = kFieldLine;
  if (at(0) == Spp) kind = kSubfield;
  else if (g_afterName && !crossed) kind = kSubfield;  // text on a STANDARD field's line
  const bool nameOnly = kind == kFieldLine && RDwe == 0;
  g_col0 = false;
  const int32_t n = tokenLength(nameOnly);
  if (n == -2) {
    // A text of more than the whole buffer: dropped, the import goes on
    // with the data after it.
    blawej99(801);
    rob1 = rob3;
    g_afterName = false;
    return kTokenDropped;
  }
  rob2 = n;
  g_afterName = nameOnly;
  ++g_tokens;
  return kind;
}

int WPRaq1(int c) { return c != 0 && std::strchr(TABopu, c) ? 2 : 3; }

namespace {

// The next token (rob1, rob2) and its kind: kFieldLine, kSubfield,
// kDocEnd or kInputEnd; a token too long for the buffer is passed over.
int wzcz() {
  for (;;) {
    const int kind = wzcz1();
    if (kind != kTokenDropped) return kind;
  }
}

// ------------------------------------------------------- the edit buffer

// Starts element e's entry at yyy with its name area.
void WPRanaz(int e) {
  const int n = OPIdok.h.count;
  OPIdok.e[n].element = e;
  OPIdok.e[n].position = static_cast<uint16_t>(yyy);
  OPIdok.h.count = static_cast<int16_t>(n + 1);
  const int d = DLNstr(e);
  std::memset(BUFOR + yyy, kNameArea, static_cast<size_t>(d));
  yyy += d;
}

// Whether an element with a name area and `bytes` more fits the form.
bool fits(int e, size_t bytes) {
  return OPIdok.h.count + 1 < kDocEntryRoom && yyy + DLNstr(e) + static_cast<int32_t>(bytes) < DLBUF;
}

// Appends a value and its end byte at yyy.
void putValue(const std::string& text) {
  std::memcpy(BUFOR + yyy, text.data(), text.size());
  yyy += static_cast<int32_t>(text.size());
  BUFOR[yyy++] = kTextEnd;
}

// The element's name under the current mask, fillers as blanks.
std::string nameOf(int e) {
  const MaskElement& m = OPInaz.el[e];
  std::string s(m.name, static_cast<size_t>(m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen));
  for (char& c : s)
    if (static_cast<unsigned char>(c) == kNameFiller) c = ' ';
  return s;
}

const char* tokenText() { return reinterpret_cast<const char*>(rob + rob1); }

// The value of a token from byte `from`: line ends become blanks, "~~"
// stands for '~' and "~R" for '%'; other escapes stay for the layout.  The
// bytes that mark the edit form's structure cannot be part of a value.
std::string tokenValue(int32_t from) {
  std::string s;
  for (int32_t i = from; i < rob2; ++i) {
    const unsigned char c = at(i);
    if (lineEnd(c) || c == '\t' || c == kTextEnd || c == kNameArea) {
      s += ' ';
    } else if (c == '~' && i + 1 < rob2 && (at(i + 1) == '~' || at(i + 1) == 'R')) {
      s += at(++i) == 'R' ? '%' : '~';
    } else if (c < ' ') {
      // Any other control character is a blank, said with its record (the
      // text form's line ends and tabs are its white space).
      s += static_cast<char>(WPRzn(c));
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// The byte offset after n characters of the text, from its first
// non-blank: an escape is one character ("~" and a character of TABopu,
// "~" and two other characters, or "~{...}").
size_t afterCharacters(const std::string& s, int n) {
  size_t p = s.find_first_not_of(' ');
  if (p == std::string::npos) return s.size();
  for (int c = 0; c < n && p < s.size(); ++c) {
    if (s[p] != '~' || p + 1 >= s.size()) {
      ++p;
    } else if (s[p + 1] == '{') {
      const size_t close = s.find('}', p + 2);
      p = close == std::string::npos ? s.size() : close + 1;
    } else {
      p += static_cast<size_t>(WPRaq1(static_cast<unsigned char>(s[p + 1])));
    }
  }
  return p < s.size() ? p : s.size();
}

// MARC: the non-filing mark of the first indicator whose table row names
// this subfield code; the row is used up.
void markNonFiling(std::string& s, char code) {
  for (int k = 0; k < 2; ++k) {
    const int row = lpz[2 + k];
    if (lpz[k] <= 0 || row < 0 || !std::strchr(TABpom[row] + 5, code)) continue;
    std::string plain;
    for (char c : s)
      if (c != '|') plain += c;
    plain.insert(afterCharacters(plain, lpz[k]), 1, '|');
    s = plain;
    lpz[2 + k] = -1;
    return;
  }
}

}  // namespace

int blawej4(const char* what, int length, const char* text) {
  if (BLwe == 0) return -1;
  int p = BlaMov(0, what);
  for (int i = 0; i < length && p < static_cast<int>(sizeof ROBtmp) - 1; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    ROBtmp[p++] = static_cast<char>(c < ' ' ? ' ' : c);
  }
  ROBtmp[p] = 0;
  return blawej99(0);
}

namespace {

// The name of a field line: three characters in MARC, else up to the
// first blank.
int WPRapN() {
  if (RDwe == 1) return rob2 < 3 ? rob2 : 3;
  int n = 0;
  while (n < rob2 && !blank(at(n)) && !lineEnd(at(n))) ++n;
  return n;
}

// MARC indicators: the two characters after the tag.  0, or -2 when the
// form is full.
int WPRqv(int field) {
  unsigned char ind[2];
  for (int k = 0; k < 2; ++k) {
    const unsigned char c = 3 + k < rob2 ? at(3 + k) : ' ';
    ind[k] = lineEnd(c) ? ' ' : c;
  }
  lpz[0] = lpz[1] = 0;
  lpz[2] = lpz[3] = -1;
  if (ind[0] == ' ' && ind[1] == ' ') return 0;
  const char tag[4] = {tokenText()[0], tokenText()[1], tokenText()[2], 0};
  for (int k = 0; k < 2; ++k) {
    lpz[k] = (ind[k] >= '0' && ind[k] <= '9') ? ind[k] - '0' : 0;
    if (lpz[k] != 0) lpz[2 + k] = SZUtabP(tag, k + 1);
  }
  const int q = SZSTRQ(reinterpret_cast<const unsigned char*>(" "), 1, field);
  if (q < 0) {
    // The indicators are left out; the field itself is kept.
    const std::string t = nameOf(field) + MZ(" / wskaźniki");
    blawej4(MZ("W danych występuje niedozwolone podpole:  "), static_cast<int>(t.size()), t.c_str());
    return 0;
  }
  if (!fits(q, 3)) return -2;
  WPRanaz(q);
  std::string v;
  for (unsigned char c : ind) v += static_cast<char>(c == ' ' ? '.' : c);
  putValue(v);
  return 0;
}

// A field line: its element, -1 unknown (its subfields are skipped), -2
// the form is full.
int WPRap() {
  const int n = WPRapN();
  const int f = SZSTRP(rob + rob1, n);
  if (f < 0) {
    blawej4(MZ("W danych występuje niedozwolone pole:  "), n, tokenText());
    return -1;
  }
  yyy = (yyy + 79) / 80 * 80;
  if (!fits(f, kRoomAfterName)) return -2;
  WPRanaz(f);
  if (RDwe == 1 && WPRqv(f) == -2) return -2;
  return f;
}

// A subfield token of the field: 0, -1 unknown, -2 the form is full.
int WPRaq(int field) {
  int q;
  int32_t from;
  char code = ' ';
  if (at(0) == Spp) {
    code = rob2 > 1 ? static_cast<char>(at(1)) : ' ';
    q = SZSTRQ(reinterpret_cast<const unsigned char*>(&code), 1, field);
    from = 2;
  } else {
    // Text on a STANDARD field's own line belongs to the element after it.
    q = field + 1 < OPIstr.count && CZYpole(field + 1) ? field + 1 : -1;
    from = 0;
  }
  if (q < 0) {
    const std::string head = std::string(MZ("W danych występuje niedozwolone podpole:  ")) + nameOf(field) + " / ";
    return blawej4(head.c_str(), rob2, tokenText());
  }
  std::string v = tokenValue(from);
  if (RDwe == 1) markNonFiling(v, code);
  if (!fits(q, v.size() + 1)) return -2;
  WPRanaz(q);
  putValue(v);
  return 0;
}

}  // namespace

int WPRa() {
  std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
  if (BUFOR3) std::memset(BUFOR3, 0, static_cast<size_t>(DLBUF));
  OPIdok.h = DocumentHeader{};
  yyy = 0;
  int field = -1;
  bool full = false;
  for (;;) {
    const int t = wzcz();
    if (t == kInputEnd) return -1;
    if (t == kDocEnd) break;
    if (full) continue;
    const int r = t == kFieldLine ? WPRap() : field >= 0 ? WPRaq(field) : 0;
    if (t == kFieldLine) field = r;
    if (r == -2) {
      // The rest of the document is skipped; what was read is kept.
      blawej99(802);
      full = true;
    }
  }
  BUFmy = (yyy + 79) / 80 * 80;
  if (BUFmy == 0) BUFmy = 80;
  if (BUFmy > DLBUF) BUFmy = DLBUF;
  return 0;
}

// ------------------------------------------------------ the database source

namespace {

// The source cursor: the number last taken (the import loop sets nrdok
// back after every document).
int32_t g_source;
// Per element of the source structure: the element of the open structure
// that the mapping mask gives it, -1 none.
std::vector<int32_t> g_sourceMap;

void buildSourceMap() {
  g_sourceMap.assign(kMaxElements, -1);
  for (int e = 0; e < OPInaz.count && e < kMaxElements; ++e) {
    const MaskElement& m = OPInaz.el[e];
    if ((m.flags & kMaskHidden) || m.order >= WEWYmasN) continue;
    g_sourceMap[WEWYmasE[m.order]] = e;
  }
}

// The source document in the record buffer with its elements renumbered
// for the open structure; elements without a place are left out.
void mapSourceDocument() {
  int kept = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int32_t e = OPIdok1.e[i].element;
    const int32_t m = e >= 0 && e < static_cast<int32_t>(g_sourceMap.size()) ? g_sourceMap[e] : -1;
    if (m < 0) continue;
    OPIdok1.e[kept] = OPIdok1.e[i];
    OPIdok1.e[kept].element = m;
    ++kept;
  }
  OPIdok1.h.count = static_cast<int16_t>(kept);
}

// The next source number by the choice: 0, or -1 at the end.
int WPRb2() {
  nrdok = g_source;
  const int r = RodSzu == 1 ? WEWYzbn() : RodSzu == 3 ? WEWYzbm() : WEWYzbl();
  g_source = nrdok;
  if (r != 0 && RodSzu == 4) LISPOL = 0;
  return r;
}

// The list of numbers read from a list file: 0, or -1.
int WPRb3() {
  WYKONend(14);
  EKRpri1(1300, MZ("Wczytanie listy numerów ze zbioru wejściowego:"));
  if (LIS2(0, 14) != 0) return -1;
  NrLis = 0;
  EKRpri1a(1600, MZ("(wczytano $$$$$ numerów)"), LISPOL);
  return 0;
}

}  // namespace

int WPRbotw() {
  const int have = CZYTnazW(2);
  if (have < 0) return -1;
  if (have != 7) return BLAN(have == 0 ? 600 : 595);
  // The description opened to read keeps the open database's record in
  // memory; no index file is needed.
  if (OTWbaz0(1, 'c', 'r', 0) != 0 || WYKON2s(1) != 0) {
    ZAMbaz(1);
    return -1;
  }
  WEJlog(1);
  if (WEWYmas(0) != 0) {
    ZAMbaz(1);
    return -1;
  }
  buildSourceMap();
  return 0;
}

int WPRbzam() {
  if (RDwe == 2) return ZAMbaz(1);
  if (FDwe >= 0) plat::close_settled(FDwe);
  FDwe = -1;
  return 0;
}

int WPRbjak() {
  for (;;) {
    CLREKRj(12, 14);
    CLREKRi(16);
    RodSzu = WEWYjakS(0);
    if (RodSzu < 0) return -1;
    if (RodSzu == 3 && WEWYzbm0() != 0) continue;
    if (RodSzu == 4 && WPRb3() != 0) continue;
    g_source = nrdok;
    return 0;
  }
}

int WPRb() {
  if (int r = WPRb2(); r != 0) return r;
  const int32_t number = g_source;
  const int rc = CZYTbaz(1, number);
  if (rc != 0) {
    // A range passes over free numbers and ends past the file.
    if (RodSzu == 3) return rc == -1 ? -1 : -2;
    BLAN(25);
    return -2;
  }
  const int32_t superior = OPIdok1.h.superior;
  mapSourceDocument();
  BUFDPR(0);
  // With document numbers the new document names its origin (a link to
  // another database is negative); otherwise only a foreign link stays.
  OPIdok.h.superior = WskNrd1 ? -number : superior > 0 ? 0 : -superior;
  OPIdok.h.subordinates = 0;
  return 0;
}

// ------------------------------------------------------------ the import

int WPRjedc() {
  if (RDwe == 0 || RDwe == 1) return WPRa();
  if (RDwe == 2) return WPRb();
  return 0;
}

int WPR1pre() {
  USTsep(0);
  Spp = '%';
  if (RDwe != 0) return 0;
  EKRpri1(1400, MZ("Podaj separator podpól (\"Enter\" gdy '%')"));
  GOTOXY2(1442 | 0x1000);
  const int k = getzn("*", "*", 0);
  if (k > ' ' && k < 256) {
    Spp = k;
    pric0(k);
  }
  return 0;
}

int WPRzb1() {
  if ((RDwe == 2 ? WPRbotw() : WEJotw()) != 0) return -1;
  resetReader();
  WPRall();
  WPRbzam();
  return WPRstkro() == 0 ? 0 : -1;
}

int WEWYstrt(int direction) {
  WskOvr1 = WskHie1 = WskHie2 = WskNrd1 = WskNrd3 = 0;
  if (WEWYjakD(direction) == -1) return -1;
  const int form = direction ? RDwy : RDwe;
  if (form == 2) WEWYpre(direction);
  else if ((direction ? WYP1pre() : WPR1pre()) != 0) return 0;
  while ((direction ? WYPzb1() : WPRzb1()) == 0 && !wskmen2) {
  }
  return 0;
}

int WPZ() {
  if (WPRjak0() != 0) return 0;
  const int mask = nrmas;
  NRmin = 2147000000;
  OPIdok.h.superior = 0;
  OPIdok.h.subordinates = 0;
  if (BLwe == 2 && FDwl == -1) {
    BLwe = 1;
    return 0;
  }
  while (WEWYstrt(0) == 0 && !wskmen2) {
  }
  WEJkon();
  return CZYTopi1(0, mask);
}
