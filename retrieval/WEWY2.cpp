// Export writer: documents as exchange text (STANDARD and MARC), the
// hierarchy walk of an export, and the input buffer of exchange readers.
#include "retrieval/WEWY2.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"

int32_t yyy = 0;
char SEPwe[4] = {'0', '0', '1', 0};
int EKSdlw = 80;
int WskSygnMod = 0;
int NrKol = 0;
int NrSep = -1;
int pp0 = -1;
int RDimp = 0;
int WskHie1 = 0;
int WskHie2 = 0;
int32_t NrNaj = 0;
int PozLic = 0;
int32_t NrPoz[kHieDepth + 1];
int RodSzu = 0;
int RodSzu1 = 0;
int32_t rob3 = 0;
int WEkon = 0;

// Indicator, tables (bit n: table n), tag, subfield codes.
const char* const TABpom[] = {
    "1\x03" "1301", "1\x0C" "130a", "1\x01" "200a", "1\x02" "200ar", "1\x01" "224a", "1\x03" "225a",
    "2\x01" "225b", "1\x02" "230a", "1\x01" "226a", "1\x01" "227a", "2\x0C" "240a", "2\x04" "242a",
    "2\x0C" "243a", "2\x0C" "245a", "1\x01" "403a", "1\x02" "405a", "1\x02" "406a", "1\x02" "423a",
    "1\x02" "424a", "1\x02" "425a", "1\x02" "426a", "1\x02" "427a", "2\x0C" "440a", "1\x01" "500a",
    "1\x01" "520a", "1\x01" "522a", "1\x02" "530a", "1\x01" "530d", "1\x03" "531a", "1\x03" "532a",
    "1\x0C" "630a", "1\x03" "540a", "1\x02" "7101", "1\x0C" "730a", "1\x0C" "740a", "2\x0C" "830a",
    "1\x02" "900a", "q",
};

namespace {

// ---- output

// The document being written, sent to FDwy in one write at its end.
std::string g_out;

}  // namespace

void WYP1wri(const char* bytes, int n) {
  g_out.append(bytes, static_cast<size_t>(n));
  NrKol += n;
}
void WYP1sp(int n) {
  if (n > 6) n = 6;
  WYP1wri("      ", n);
}
void WYP1nl(int n) {
  g_out += '\n';
  NrKol = 0;
  WYP1sp(n);
}
// A line break, or a single blank when every field stays on its line.
void WYP1nl1(int n) {
  if (CzyNum == 2) WYP1sp(1);
  else WYP1nl(n);
}

namespace {

// The gathered document to the output file (outputPiece); false when it
// could not be written whole.  A part that did land is cut off again, so
// that the file ends with the last whole document.
bool flushDocument() {
  const uint32_t n = static_cast<uint32_t>(g_out.size());
  const bool ok = outputPiece(g_out.data(), n, FDwyTxt != 0) == 0;
  g_out.clear();
  return ok;
}

bool isMarc() { return RDwy != 0; }

// ---- the document in the record buffer

int entries() { return OPIdok1.h.count; }
int elementAt(int i) { return OPIdok1.e[i].element; }
const unsigned char* textAt(int i) { return BUFOR1 + OPIdok1.e[i].position; }
int textLength(const unsigned char* t) {
  int n = 0;
  while (t[n] != kTextEnd) ++n;
  return n;
}
bool isSubfieldEntry(int i) { return i >= 0 && i < entries() && CZYpole(elementAt(i)); }

const MaskElement& maskOf(int e) { return OPInaz.el[e]; }
// A name of the mask, its filler bytes as blanks.
std::string maskName(int e) {
  const MaskElement& m = maskOf(e);
  std::string s(m.name, static_cast<size_t>(m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen));
  for (char& c : s)
    if (static_cast<unsigned char>(c) == kNameFiller) c = ' ';
  return s;
}
// A subfield whose mask name is empty (blanks or filler).
bool emptyName(int e) {
  const std::string n = maskName(e);
  return n.find_first_not_of(' ') == std::string::npos;
}
std::string tagOf(int field) {
  std::string t = maskName(field);
  t.resize(3, ' ');
  return t;
}

// Length of the first word of a text (up to its first blank).
int firstWord(const unsigned char* t) {
  int n = 0;
  while (t[n] != kTextEnd && t[n] != ' ') ++n;
  return n;
}

// ---- indicators

// The row's subfield codes, from its fifth character.
const char* rowCodes(int row) { return TABpom[row] + 5; }

}  // namespace

char WYP1wpr5(int field, int indicator) {
  if (field < 0 || field >= entries()) return ' ';
  const int row = SZUtabP(tagOf(elementAt(field)).c_str(), indicator);
  if (row < 0) return ' ';
  for (const char* c = rowCodes(row); *c; ++c) {
    for (int i = field + 1; isSubfieldEntry(i); ++i) {
      if (maskOf(elementAt(i)).name[0] != *c) continue;
      const unsigned char* t = textAt(i);
      int n = 0;
      while (t[n] != kTextEnd && t[n] != '|') ++n;
      if (t[n] != '|') return '0';
      // Ten or more characters have no digit: the indicator stays blank.
      return n <= 9 ? static_cast<char>('0' + n) : ' ';
    }
  }
  return ' ';
}

// The two indicators of the field at entry `field`: given in the first two
// characters of its subfield with an empty name ('.' or none: not given,
// '!' the fill character), else from the table.
void WYP1wpr3(int field) {
  char given[2] = {'.', '.'};
  for (int i = field + 1; isSubfieldEntry(i); ++i) {
    if (!emptyName(elementAt(i))) continue;
    const unsigned char* t = textAt(i);
    if (t[0] != kTextEnd) {
      given[0] = static_cast<char>(t[0]);
      if (t[1] != kTextEnd) given[1] = static_cast<char>(t[1]);
    }
    break;
  }
  // "!" is how the readers store the fill character "|" (retrieval/WEWY2.h,
  // WPRwsk).
  char out[2];
  for (int k = 0; k < 2; ++k) out[k] = given[k] == '!' ? '|' : given[k] != '.' ? given[k] : WYP1wpr5(field, k + 1);
  WYP1wri(out, 2);
}

namespace {

// Whether '|' is dropped from the texts of this field.
bool dropsBars(int field) {
  if (TABjak & 0x100) return true;
  return SZUtabP(tagOf(elementAt(field)).c_str(), 1) >= 0;
}

// ---- texts

// One word's bytes as written: 0xBA dropped, '%' as "~R", '~' as "~~",
// '|' dropped when asked, every other byte through the output conversion.
void putText(const unsigned char* t, int n, bool noBars, std::string& out) {
  for (int k = 0; k < n; ++k) {
    const unsigned char c = t[k];
    if (c == 0xBA || (noBars && c == '|')) continue;
    if (c == '%') out += "~R";
    else if (c == '~') out += "~~";
    else out += static_cast<char>(KODnala(c, 0));
  }
}

}  // namespace

// The subfield text, word by word, each word with its one following blank
// (one blank at a word's start is skipped); a word that would pass the
// width - 2 starts a continuation line (MARC: not the first word).
void WYP1wpr7(int entry, bool noBars) {
  const unsigned char* t = textAt(entry);
  const int len = textLength(t);
  std::string word;
  bool first = true;
  for (int p = 0; p < len;) {
    if (t[p] == ' ' && p > 0) ++p;
    int q = p;
    while (q < len && t[q] != ' ') ++q;
    if (q < len) ++q;  // its following blank
    word.clear();
    putText(t + p, q - p, noBars, word);
    if (!(first && isMarc()) && NrKol + static_cast<int>(word.size()) > EKSdlw - 2) WYP1nl1(5);
    WYP1wri(word.data(), static_cast<int>(word.size()));
    first = false;
    p = q;
  }
}

// The subfield head: kind -1 MARC ('%' and the code), 0 nothing, 1 the name
// and a blank, 2 a blank and the label bytes.
void WYP1wpr6(int e, int wordLen, int kind, int ordinal) {
  if (kind != -1 || ordinal > 0) {
    if (NrKol + wordLen > EKSdlw - 4) WYP1nl1(5);
  }
  const MaskElement& m = maskOf(e);
  if (kind == -1) {
    const char head[2] = {'%', m.name[0]};
    WYP1wri(head, 2);
  } else if (kind == 1) {
    const std::string n = maskName(e);
    WYP1wri(n.data(), static_cast<int>(n.size()));
    WYP1sp(1);
  } else if (kind == 2) {
    WYP1sp(1);
    for (char c : m.shortName)
      if (c) WYP1wri(&c, 1);
  }
}

// The field head: STANDARD its line breaks and its name as the rule shows
// it; MARC the tag and indicators.
void WYP1wpr2(int field) {
  const int e = elementAt(field);
  if (isMarc()) {
    WYP1nl1(0);
    const std::string tag = tagOf(e);
    WYP1wri(tag.data(), 3);
    WYP1wpr3(field);
    return;
  }
  int lines = 1 + ((maskOf(e).flags & 0x01) ? 1 : 0) - ((wsknaz & kDispFieldsRunOn) ? 1 : 0);
  if (lines == 0) WYP1sp(1);
  while (lines-- > 0) WYP1nl1(0);
  if (JAKnaz1(field, 1) != 0) {
    const std::string n = maskName(e);
    WYP1wri(n.data(), static_cast<int>(n.size()));
    WYP1sp(1);
  }
}

// The field at entry `field` with its subfields; nothing when none of them
// is written.
void WYP1wpr1(int field) {
  const bool noBars = isMarc() && dropsBars(field);
  int written = 0;
  for (int i = field + 1; isSubfieldEntry(i); ++i) {
    const int e = elementAt(i);
    if (isMarc() && emptyName(e)) continue;
    if (written == 0) WYP1wpr2(field);
    else if (isMarc() || !(wsknaz & kDispShortNames)) WYP1sp(1);
    int kind = -1;
    if (!isMarc()) {
      kind = JAKnaz1(i, 1);
      if ((maskOf(e).flags & 0x01)) WYP1nl1((wsknaz & kDispIndentContinued) ? 5 : 0);
    }
    WYP1wpr6(e, firstWord(textAt(i)), kind, written);
    WYP1wpr7(i, noBars);
    ++written;
  }
}

// The document number: a new line, then "nrdok =" and the number in 8
// places (CzyNum 1) or the number and two blanks (CzyNum 2).
void WYP1wprn() {
  WYP1nl(0);
  char n[32];
  const int len = CzyNum == 1 ? std::snprintf(n, sizeof n, "nrdok =%8d", nrdok) : std::snprintf(n, sizeof n, "%d  ", nrdok);
  WYP1wri(n, len);
}

namespace {

// The record laid out under the current mask and packed back, so that it
// holds the mask's visible elements in the mask's order; the stored "|"
// bytes stay where they are (the writer drops them when asked).
bool underMask() {
  const uint16_t kept = wsknaz;
  wsknaz = static_cast<uint16_t>((wsknaz & 0xDC7C) | 0x404);
  if (isMarc()) wsknaz &= 0xE7FF;
  const bool ok = BUFDPR(1) == 0 && BUFCPRexp() == 0;
  wsknaz = kept;
  return ok;
}

}  // namespace

int SZUtabP(const char* tag, int indicator) {
  const int table = TABjak & 0xFF;
  if (table > 7) return -1;
  for (int r = 0; TABpom[r][0] != 'q'; ++r) {
    const char* row = TABpom[r];
    if (row[0] == '0' + indicator && (row[1] & (1 << table)) && std::memcmp(row + 2, tag, 3) == 0) return r;
  }
  return -1;
}

int WYP1pre() {
  EKSdlw = 80;
  pp0 = -1;
  NrSep = -1;
  if (isMarc()) return 0;
  USTdlu();
  if (wsknaz & kDispByOrder) return 0;
  if (USTsep(1) != 0) return 0;  // Enter: no separator
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>(SEPwe), 3);
  if (f < 0) {
    BLAN(275);
    return -1;
  }
  NrSep = f;
  pp0 = 0;
  return 0;
}

int WYP1wpr() {
  if (!underMask()) return 67;
  g_out.clear();
  WYP1nl(0);
  if (isMarc() && CzyNum == 1) WYP1wprn();
  int sepAt = -1;
  if (!isMarc() && pp0 != -1) {
    for (int i = 0; i < entries(); ++i)
      if (elementAt(i) == NrSep) {
        sepAt = i;
        break;
      }
    if (sepAt >= 0) WYP1wpr1(sepAt);
  }
  for (int i = 0; i < entries(); ++i) {
    if (CZYpole(elementAt(i)) || i == sepAt) continue;
    if (isMarc() && CzyNum == 2) WYP1wprn();
    WYP1wpr1(i);
  }
  if (MENwskIm & kMenImDateLine) {
    WYP1wri("\n000  %a", 8);
    NrKol = 7;
    WYP1wri(OPIdok1.h.entryDate, 6);
  }
  return flushDocument() ? 0 : -2;
}

// ------------------------------------------------------------ hierarchies

namespace {

// The documents of the current walk, so that a cycle of links ends it.
std::unordered_set<int32_t> g_walked;

bool askAt(int pos, const char* text, int answerPos) {
  EKRpri1(pos, text);
  GOTOXY2(answerPos | 0x1000);
  return CZYtak() == 0;
}

void clearLinks() {
  OPIdok1.h.superior = 0;
  OPIdok1.h.subordinates = 0;
}

void startWalk() {
  NrNaj = nrdok;
  PozLic = 0;
  std::memset(NrPoz, 0, sizeof NrPoz);
}

// The next subordinate of `superior` after `after` that this walk has not
// met yet: 0 and *next, or -1.
int nextUnder(int32_t superior, int32_t after, int32_t* next) {
  int32_t ref = after;
  for (;;) {
    int32_t key = superior;
    if (DAJhie(0, &key, &ref, 'M') != 0 || key != superior) return -1;
    if (g_walked.insert(ref).second) {
      *next = ref;
      return 0;
    }
  }
}

}  // namespace

int WYPhie() {
  static const char* const kKeys = "[T/N, Enter = N]";
  if (WskNrd1) return 0;
  // The keys of the two questions of two rows, with Enter's answer, on a
  // row of their own below them: beside the questions they would pass the
  // screen's 80 columns.
  if (WskHie1 == 0) {
    EKRpri1(1500, MZ("Wśród wybieranych dokumentów są dokumenty powiązane hierarchicznie; czy przyjąć"));
    EKRpri1(1600, MZ("ogólną zasadę wybierania (T), czy o każdym decydować indywidualnie (N)?"));
    WskHie1 = askAt(1700, kKeys, 1717) ? 1 : 2;
    WskHie2 = 0;
    CLREKRj(15, 18);
  }
  if (WskHie1 == 1) {
    if (WskHie2 <= 0) {
      EKRpri1(1500, MZ("Podaj zasadę generalną: czy pomijać dokumenty podrzędne, a kopiować nadrzędne"));
      EKRpri1(1600, MZ("wraz ze wszystkiemi podrzędnymi (T), czy traktować je niezależnie (N)? "));
      if (askAt(1700, kKeys, 1717)) {
        WskHie2 = 1;
      } else {
        CLREKRi(17);
        WskHie2 = askAt(1700, MZ("Czy kopiować te dokumenty (T), czy je pomijać (N)? [T/N, Enter = N]"), 1768) ? 2 : 3;
      }
      CLREKRj(15, 18);
    }
    if (WskHie2 == 1) {
      if (OPIdok1.h.superior != 0) return -1;
      startWalk();
      return 2;
    }
    if (WskHie2 == 2) {
      clearLinks();
      return 0;
    }
    return -1;
  }
  clearLinks();
  // The question on a row of its own below the document's number: with
  // Enter's answer it would pass the screen's 80 columns.
  EKRpri1a(1500, MZ("Dokument $$$$$$ ma dok. nadrzędne i/lub podrzędne,"), nrdok);
  WskHie2 = askAt(1600, MZ("czy go kopiować (T/N, Enter = N)? "), 1634) ? 0 : -1;
  CLREKRj(15, 17);
  return WskHie2;
}

int WYPhieZb() {
  PozLic = 0;
  // A link below 0 names a document of another database: no hierarchy
  // here to walk, ask about or clear.
  if (OPIdok1.h.superior <= 0 && OPIdok1.h.subordinates == 0) return 0;
  const int h = WYPhie();
  if (h == 0) return 0;
  if (h == -1) return -2;
  RodSzu1 = RodSzu;
  RodSzu = 0;
  return 0;
}

int WYPzbh() {
  // At the top the walk starts afresh (a walk left half-way by its caller
  // leaves nothing behind).
  if (nrdok == NrNaj) {
    g_walked.clear();
    g_walked.insert(NrNaj);
    PozLic = 0;
  }
  if (CZYTbaz0() != 0) {
    BLAN(430);
    WYPzbhE();
    return -2;
  }
  int32_t next = 0;
  // Down to the first subordinate not met yet.
  if (OPIdok1.h.subordinates > 0 && PozLic < kHieDepth && nextUnder(nrdok, 0, &next) == 0) {
    NrPoz[++PozLic] = 0;
    nrdok = next;
    return 0;
  }
  // Else the next sibling, climbing while a level has none left; never
  // beside the top.
  int32_t current = nrdok;
  int32_t superior = OPIdok1.h.superior;
  while (current != NrNaj && superior > 0 && PozLic > 0) {
    if (nextUnder(superior, current, &next) == 0) {
      nrdok = next;
      return 0;
    }
    NrPoz[PozLic--] = 0;
    current = superior;
    if (current == NrNaj || CZYTbaz(0, current) != 0) break;
    superior = OPIdok1.h.superior;
  }
  return WYPzbhE();
}

int WYPzbhE() {
  RodSzu = RodSzu1;
  nrdok = NrNaj;
  PozLic = 0;
  g_walked.clear();
  return -1;
}

// -------------------------------------------------------- the input buffer

int WEczytR() {
  if (WEkon) return -1;
  if (rob1 > 0 && rob1 <= rob3) {
    std::memmove(rob, rob + rob1, static_cast<size_t>(rob3 - rob1));
    rob3 -= rob1;
  } else if (rob1 > rob3) {
    rob3 = 0;
  }
  rob1 = 0;
  const int32_t room = kRobSize - rob3;
  const int32_t got = RDFDwe(reinterpret_cast<char*>(rob) + rob3, room);
  const int32_t start = rob3;
  rob3 += got;
  // The end is a flag, not a byte: a 0xFF of the data is kept as it is.
  // A read short of the room is the file's end; only there does a run of
  // Ctrl+Z end the file (a part of the file that ends in one is cut there
  // only by chance, and the bytes after it are the file's).
  if (got < room) {
    WEkon = 1;
    while (rob3 > 0 && rob[rob3 - 1] == 26) --rob3;
  }
  for (int32_t i = start; i + 1 < rob3; ++i) {
    if (rob[i] == '\r') rob[i] = '\n';
    else if (rob[i] == '\t') rob[i] = ' ';
  }
  return 0;
}

bool WEkoniecZ(int32_t at) {
  for (;;) {
    for (int32_t k = at; k < rob3; ++k)
      if (rob[k] != 26) return false;
    if (WEkon) return true;
    // A buffer of nothing but Ctrl+Z with more of the file behind it: no
    // end mark can be told from it, so its bytes are data.
    if (rob1 == 0 && rob3 >= kRobSize) return false;
    const int32_t from = at - rob1;
    if (WEczytR() != 0) return true;
    at = rob1 + from;
  }
}
