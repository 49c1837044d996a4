// Batch list modification: document tests, hierarchy links and dates,
// special bibliographic actions.
#include "batch/GRUMOD3.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batch/GRUMOD4.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "platform/number.h"
#include "storage/KLUCZE.h"

int32_t NRDtst = 0;
char GruNaW[7] = {};
int SpecTyp = 0;
char StatT1[kStatText + 1] = {};
char StatT2[kStatText + 1] = {};
char StatT3[kStatText + 1] = {};
int StatP = -1;
int32_t StatSum[kStatSums] = {};

// ================================================== the working copy

namespace {

// The text of entry i of the working copy up to its 0xFD; empty for an
// entry outside the texts.
std::string textOf(int i) {
  if (i < 0 || i >= OPIdok1.h.count) return {};
  const int at = OPIdok1.e[i].position;
  int end = at;
  while (end < BUFmy1 && BUFOR1[end] != kTextEnd) ++end;
  return at < end ? std::string(reinterpret_cast<const char*>(BUFOR1) + at, static_cast<size_t>(end - at))
                  : std::string();
}

// The first entry of element e at index `from` or later; -1 none.
int firstEntry(int e, int from = 0) {
  if (e < 0) return -1;
  for (int i = from < 0 ? 0 : from; i < OPIdok1.h.count; ++i)
    if (OPIdok1.e[i].element == e) return i;
  return -1;
}

// One past the last entry of the field occurrence at field entry f.
int occurrenceEnd(int f) { return DAJnpd(f, 3); }

// A copy of the working copy, put back when a step must leave the document
// as it was read.
struct WorkingCopy {
  std::vector<unsigned char> texts;
  DocumentHeader header{};
  std::vector<ElementEntry> entries;

  void save() {
    texts.assign(BUFOR1, BUFOR1 + (BUFmy1 > 0 ? BUFmy1 : 0));
    header = OPIdok1.h;
    entries.assign(OPIdok1.e, OPIdok1.e + (header.count > 0 ? header.count : 0));
  }
  void load() const {
    if (!texts.empty()) std::memcpy(BUFOR1, texts.data(), texts.size());
    BUFmy1 = static_cast<int>(texts.size());
    OPIdok1.h = header;
    if (!entries.empty()) std::memcpy(OPIdok1.e, entries.data(), entries.size() * sizeof(ElementEntry));
  }
};

// Asks for a document number (up to 8 digits) at RRCC position pos, the
// field blanked first; 0 when nothing was typed.
int32_t askNumber(int pos) {
  EKRpri1(pos, "        ");
  const int32_t keep = nrdok;
  const int digits = scanjwnL(pos, 0);
  const int32_t n = digits > 0 ? nrdok : 0;
  nrdok = keep;
  return n;
}

// A key among `keys` (upper-cased) or Enter (10), echoed at the cursor.
int askKey(const char* keys) {
  const std::string allowed = std::string(keys) + "\n";
  const int k = getznA(allowed.c_str(), 2);
  if (k != kKeyEnter) pric0(k);
  return k;
}

}  // namespace

// ==================================================== document tests

namespace {

// The model document of test D: its texts in the edit buffer BUFOR (this
// many bytes), its entries in OPIdok.
int g_modelSize = 0;

// Whether the model text m is the value v or its beginning, a run of
// blanks on either side matching a run of any length on the other.
bool beginsAsModel(const std::string& m, const std::string& v) {
  size_t i = 0, j = 0;
  while (i < m.size()) {
    if (j >= v.size()) return false;
    if (m[i] == ' ') {
      if (v[j] != ' ') return false;
      while (i < m.size() && m[i] == ' ') ++i;
      while (j < v.size() && v[j] == ' ') ++j;
      continue;
    }
    if (m[i] != v[j]) return false;
    ++i;
    ++j;
  }
  return true;
}

// Whether some text of the model document allows the value.
bool modelAllows(const std::string& value) {
  for (int i = 0; i < OPIdok.h.count; ++i) {
    const int at = OPIdok.e[i].position;
    if (at >= g_modelSize) continue;  // a field entry behind the last text
    int end = at;
    while (end < g_modelSize && BUFOR[end] != kTextEnd) ++end;
    if (beginsAsModel(std::string(reinterpret_cast<const char*>(BUFOR) + at, static_cast<size_t>(end - at)), value))
      return true;
  }
  return false;
}

// The length of a text with each run of blanks counted as one character.
int32_t blankRunLength(const std::string& t) {
  int32_t n = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != ' ' || i == 0 || t[i - 1] != ' ') ++n;
  return n;
}

// Reads the model document of test D from the active or an auxiliary
// database into the edit buffer: 0, or -1 (left).
int readModel(int32_t n) {
  const int slot = JAKAbaz(1200, 1);
  if (slot < 0) return -1;
  if (CZYTbaz(slot, n) != 0) {
    BLAN(340);
    return -1;
  }
  std::memcpy(BUFOR, BUFOR1, static_cast<size_t>(BUFmy1));
  g_modelSize = BUFmy1;
  OPIdok.h = OPIdok1.h;
  std::memcpy(OPIdok.e, OPIdok1.e, sizeof(ElementEntry) * static_cast<size_t>(OPIdok1.h.count));
  return 0;
}

// A finding of the hierarchy test, numbered message `message` (807 to
// 814): the log gets the number of the document under test first.
void hierarchyReport(int message) {
  nrdok = NRDtst;
  if (BLwe == 2 && BLwe1 == 0) LOGnrd(0);
  // The report sink numbers the messages of the hierarchy checks from 806.
  blawej99(message - 1);
}

// Whether the document now in the working copy holds the tested element
// with the kept text as its first occurrence.
bool agrees(const std::string& kept) {
  const int i = firstEntry(ZMrob[1]);
  return i >= 0 && textOf(i) == kept;
}

// The superior named by the link: readable, agreeing, and knowing this
// document as its subordinate.
void TSTdokHN(int32_t link, const std::string& kept) {
  if (CZYTbaz(0, link) != 0) {
    hierarchyReport(807);
    return;
  }
  if (!agrees(kept)) hierarchyReport(813);
  int32_t key = link, ref = NRDtst;
  if (OPIdok1.h.subordinates == 0 || DAJhie(0, &key, &ref, 'F') != 0 || key != link || ref != NRDtst)
    hierarchyReport(808);
}

// The subordinates the hierarchy index gives: readable, linked to this
// document, agreeing, and as many as its count says.
void TSTdokHP(int32_t count, const std::string& kept) {
  int32_t left = count, ref = 0;
  for (;;) {
    int32_t key = NRDtst;
    if (DAJhie(0, &key, &ref, 'M') != 0 || key != NRDtst) break;
    if (CZYTbaz(0, ref) != 0) {
      hierarchyReport(809);
    } else {
      if (OPIdok1.h.superior != NRDtst) hierarchyReport(810);
      if (!agrees(kept)) hierarchyReport(814);
    }
    --left;
  }
  if (left > 0) hierarchyReport(811);
  if (left < 0) hierarchyReport(812);
}

}  // namespace

int TSTdokD() {
  int reports = 0;
  for (int i = firstEntry(ZMrob[1]); i >= 0 && CZYeof == 0; i = firstEntry(ZMrob[1], i + 1)) {
    if (modelAllows(textOf(i))) continue;
    bladok(0, i, 11);
    ++reports;
  }
  return reports;
}

int TSTdokL() {
  int reports = 0;
  for (int i = firstEntry(ZMrob[1]); i >= 0 && CZYeof == 0; i = firstEntry(ZMrob[1], i + 1)) {
    if (blankRunLength(textOf(i)) == ZMrob[2]) continue;
    bladok(0, i, 12);
    ++reports;
  }
  return reports;
}

int TSTdokH() {
  const int first = firstEntry(ZMrob[1]);
  const std::string kept = first >= 0 ? textOf(first) : std::string();
  // The superior and the subordinates are read into the working copy: the
  // document under test is put back afterwards.
  static WorkingCopy tested;
  tested.save();
  NRDtst = nrdok;
  if (tested.header.superior != 0) TSTdokHN(tested.header.superior, kept);
  TSTdokHP(tested.header.subordinates, kept);
  tested.load();
  nrdok = NRDtst;
  return 0;
}

int LISsyg(int row) {
  EKRpri1(row * 100, MZ("Jak sygnalizować błędy:"));
  EKRpri1((row + 1) * 100 + 4, MZ("E - sygnalizować błędy na ekranie"));
  EKRpri1((row + 2) * 100 + 4, MZ("R - tworzyć raport o błędach w zbiorze \"qel.log\""));
  GOTOXY2((row * 100 + 60) | 0x1000);
  const int k = askKey("ER");
  if (k == kKeyEnter) return -1;
  BLwe = k == 'E' ? 1 : 2;
  if (BLwe == 2 && OTWlog() != 0) return -1;
  BLwe1 = 0;
  return 0;
}

int LIStst0() {
  EKRpriS(0, "#L#H, #B");
  int chosen = 0;
  const int key = LIStabE(1, 8, TABjakT, &chosen, "tst", "");
  if (key == kKeyEnter) return -1;
  ZMrob[0] = key;
  if (key == 'W') return LISprzW1(0);
  if (LISsyg(4) != 0) return -1;
  if (key == 'M') return 0;
  if (key != 'X') {
    EKRpri1(800, MZ("Testować:"));
    if (LISnrwk(1, 9) != 0) return -1;
  }
  if (key == 'H') return 0;
  EKRpri1(1100, key == 'D'   ? "podaj numer wzorcowego dokumentu"
                : key == 'L' ? MZ("podaj poprawną długość podpola")
                             : MZ("podaj maks. długość spakowanego dokumentu"));
  ZMrob[2] = askNumber(1154);
  if (ZMrob[2] == 0) return -1;
  return key == 'D' ? readModel(ZMrob[2]) : 0;
}

int LIStst3() {
  const int32_t withReports = BLwe1;
  BLwe1 = 0;
  NRDtst = nrdok;
  switch (ZMrob[0]) {
    case 'M': TSTdokB(1); break;
    case 'D': TSTdokD(); break;
    case 'L': TSTdokL(); break;
    case 'H': TSTdokH(); break;
    case 'W': LISprzW3(1, 0); break;
    case 'X': {
      const int32_t packed = BUFmy1 + kDocEntrySize * OPIdok1.h.count + kDocHeaderSize;
      if (packed > ZMrob[2]) bladok(0, 0, 4);
      break;
    }
    default: break;
  }
  // Only reports that went to the log are counted.
  const int32_t count = withReports + (BLwe == 2 && BLwe1 > 0 ? 1 : 0);
  BLwe1 = count;
  if (count != 0) EKRpri1a(2250, MZ("w tym z błędami: $$$$"), count);
  return -1;
}

// =============================================== hierarchy and dates

namespace {

// The chosen superior and every document above it, walked up once by
// LISwia0: none of them may become a subordinate in this run.
std::set<int32_t> g_chain;
// The documents the run attached to the superior.
std::vector<int32_t> g_attached;

// Whether document d is one of the run's own: a number of the marked list
// or within the range.  A search is checked document by document instead.
bool inRunList(int32_t d) {
  if (LISkod <= 0) return false;
  if (LISPOL == -1) return d >= LISTAp && d <= LISTAk;
  for (int k = 0; k < LISPOL && LISTA != nullptr; ++k)
    if (LISTA[k] == d) return true;
  return false;
}

// Walks up from the superior chosen: 0 and the chain in g_chain, or the
// number of the message that refuses it.  Each document is visited once,
// so a chain that loops back on itself ends too.
int walkUp(int32_t superior) {
  g_chain.clear();
  for (int32_t d = superior; d > 0 && g_chain.count(d) == 0;) {
    if (CZYTbaz(0, d) != 0) return 25;
    const int32_t link = OPIdok1.h.superior;
    if (link < 0) return 130;
    if (inRunList(d)) return 125;
    g_chain.insert(d);
    d = link;
  }
  return 0;
}

int askEntryDate() {
  EKRpri1(1400, MZ("Podaj datę wprowadzenia (rrmmdd) (#B)"));
  GOTOXY2(1505 | 0x1000);
  char text[104] = {};
  const int n = scanjwS(text, 60);
  if (n != 6) {
    if (n > 0) BLAN(1385);
    return -1;
  }
  GruNaW[0] = 6;
  std::memcpy(GruNaW + 1, text, 6);
  return 0;
}

}  // namespace

int LISsys0() {
  int chosen = 0;
  const int key = LIStabE(0, 10, TABsys, &chosen, "", "");
  if (key == kKeyEnter) return -1;
  RDpro = static_cast<unsigned char>(TABsys[chosen][0]);
  if (RDpro == 75) return askEntryDate();
  if (RDpro == 11) return LISwia0();
  return 0;
}

int LISwia0() {
  if (LISkod > 0 && LISPOL == -2) {
    BLAN(120);
    return -1;
  }
  int32_t superior = 0;
  for (;;) {
    EKRpri1(800, MZ("Podaj #Mnadrzędnego (#B):"));
    superior = askNumber(860);
    if (superior == 0) return -1;
    const int refused = walkUp(superior);
    if (refused == 0) break;
    BLAN(refused);
  }
  ZMrob[0] = superior;
  ZMrob[1] = 0;
  g_attached.clear();
  return 0;
}

int LISwia3() {
  const int32_t link = OPIdok1.h.superior;
  if (link < 0) return BLAN(130);
  if (link > 0) return BLAN(135);
  // The superior itself or one above it (a search may yield them).
  if (g_chain.count(nrdok)) return BLAN(125);
  if (KLUhie(0, nrdok, ZMrob[0], 1) != 0) return -1;
  OPIdok1.h.superior = ZMrob[0];
  ++ZMrob[1];
  g_attached.push_back(nrdok);
  return 0;
}

int LISwia5() {
  const int32_t superior = ZMrob[0];
  const int32_t current = nrdok;
  // A document whose write failed kept its old link: its key goes and it
  // is not counted.
  int32_t attached = 0;
  for (int32_t d : g_attached) {
    if (CZYTbaz(0, d) == 0 && OPIdok1.h.superior == superior)
      ++attached;
    else
      KLUhie(0, d, superior, 0);
  }
  ZMrob[1] = attached;
  g_attached.clear();
  g_chain.clear();
  if (CZYTbaz(0, superior) != 0) {
    BLAN(405);
  } else {
    OPIdok1.h.subordinates += attached;
    nrdok = superior;
    LISpisz();
  }
  nrdok = current;
  return 0;
}

int LISiba3() {
  DocumentHeader& h = OPIdok1.h;
  switch (RDpro) {
    case 71:
      if (h.superior >= 0) return -1;
      h.superior = 0;
      return 0;
    case 72:
      if (h.subordinates == 0) return -1;
      h.subordinates = 0;
      return 0;
    case 73:
      if (h.superior <= 0) return -1;
      h.superior = 0;
      return 0;
    case 74:
      if (h.superior <= 0 && h.subordinates == 0) return -1;
      h.superior = 0;
      h.subordinates = 0;
      return 0;
    case 75:
      std::memcpy(h.entryDate, GruNaW + 1, 6);
      return 0;
    default:
      return -1;
  }
}

// ===================================== special bibliographic actions

namespace {

// ---- edits of the working copy, bounded by the record buffer

// Set when an edit was refused because the document would outgrow the
// record buffer; the step then puts the document back as it was read.
bool g_full = false;
// Where the bytes an edit inserts are staged in the scratch area.
constexpr int kStage = 80000;

// Replaces the text of entry i: a shorter text ends earlier and leaves
// dead bytes, a longer one moves the following texts up.
void setEntryText(int i, const std::string& text) {
  if (g_full || i < 0 || i >= OPIdok1.h.count) return;
  const int at = OPIdok1.e[i].position;
  int old = 0;
  while (at + old < BUFmy1 && BUFOR1[at + old] != kTextEnd) ++old;
  const int len = static_cast<int>(text.size());
  if (len <= old) {
    std::memcpy(BUFOR1 + at, text.data(), static_cast<size_t>(len));
    BUFOR1[at + len] = kTextEnd;
    return;
  }
  const int extra = len - old;
  if (len > DLBUF) {
    g_full = true;
    return;
  }
  std::memcpy(rob + kStage, text.data() + old, static_cast<size_t>(extra));
  if (LISdott(extra, at + old, kStage) != 0) {
    g_full = true;
    return;
  }
  BUFmy1 += extra;
  std::memcpy(BUFOR1 + at, text.data(), static_cast<size_t>(old));
}

// Appends an occurrence of the field with one subfield holding the text:
// its field entry, or -1 (an element missing from the structure: nothing
// is added).
int addField(int field, int sub, const std::string& text) {
  if (g_full || field < 0 || sub < 0) return -1;
  const int at = OPIdok1.h.count;
  if (LISdopq(field, at) != 0 || LISdopq(sub, at + 1) != 0) {
    g_full = true;
    return -1;
  }
  setEntryText(at + 1, text);
  return at;
}

// Adds the subfield with the text as the last of the occurrence at field
// entry f.
void addSubfield(int f, int sub, const std::string& text) {
  if (g_full || f < 0 || sub < 0) return;
  const int at = occurrenceEnd(f);
  if (LISdopq(sub, at) != 0) {
    g_full = true;
    return;
  }
  setEntryText(at, text);
}

// The text of the first occurrence of the subfield in the document
// replaced; nothing when it does not occur.
void setSubfield(int sub, const std::string& text) { setEntryText(firstEntry(sub), text); }

// The field added with the value when it does not occur, else the value
// set.
void putValue(int field, int sub, const std::string& value) {
  if (firstEntry(field) < 0)
    addField(field, sub, value);
  else
    setSubfield(sub, value);
}

// The value of a subfield in the occurrence at field entry f: the text of
// its last occurrence there, empty when none.
std::string valueIn(int f, int sub) {
  std::string v;
  if (f < 0 || sub < 0) return v;
  for (int i = f + 1; i < occurrenceEnd(f); ++i)
    if (OPIdok1.e[i].element == sub) v = textOf(i);
  return v;
}

// The first occurrence of the field that contains the subfield: its field
// entry, -1 none.
int firstWith(int field, int sub) {
  for (int f = firstEntry(field); f >= 0; f = firstEntry(field, f + 1))
    for (int i = f + 1; i < occurrenceEnd(f); ++i)
      if (OPIdok1.e[i].element == sub) return f;
  return -1;
}

// 32-bit arithmetic that wraps as the stored numbers do, never undefined.
int32_t add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// Truncating division; 0 when the divisor is 0.
int32_t div32(int32_t a, int32_t b) {
  return b == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(a) / static_cast<int64_t>(b));
}

void note(const char* text);

// A number of a value past what a number holds: noted in the document
// ("Niepoprawny numer", as message 0935 says it) and taken as 0, never
// wrapped.
constexpr int32_t kNoNumber = 0;
int32_t refusedNumber() {
  note("Niepoprawny numer");
  return kNoNumber;
}

// The decimal number a text begins with (after blanks, with a sign); 0
// when it begins with none.  *refused, when given, is set when the digits
// pass what a number holds (noted, 0).
int32_t leadingNumber(const std::string& t, bool* refused = nullptr) {
  if (refused) *refused = false;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool minus = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) minus = t[i++] == '-';
  int32_t v = 0;
  if (plat::number_digits(std::string_view(t).substr(i), INT32_MAX, &v) == plat::kNumberRefused) {
    if (refused) *refused = true;
    return refusedNumber();
  }
  return minus ? -v : v;
}

// The number all the digits of a text form, in order.
int32_t digitsNumber(const std::string& t) {
  plat::DigitRun run(INT32_MAX);
  for (char c : t)
    if (c >= '0' && c <= '9') run.add(c);
  int32_t v = 0;
  return run.result(&v) == plat::kNumberRefused ? refusedNumber() : v;
}

// ---- action 1

// The place of element e among the summed subfields, -1 none.
int summedPlace(int e) {
  for (int k = 0; k < ZMrob[0] && k < kStatSums; ++k)
    if (ZMrob[3 + k] == e) return k;
  return -1;
}

bool beginsWith(const std::string& t, const char* prefix) { return t.compare(0, std::strlen(prefix), prefix) == 0; }

// The result occurrence made: an occurrence of the summed field behind
// everything else, its control subfield holding StatT1.
int LISspeX3a5() { return addField(ZMrob[1], ZMrob[2], StatT1); }

// The subfields of the result occurrence get their texts: the control
// subfield StatT2 (when given), each summed subfield its sum, which is then
// spent (a second occurrence gets 0).
void LISspeX3a2() {
  for (int i = StatP + 1; i < occurrenceEnd(StatP) && !g_full; ++i) {
    const int e = OPIdok1.e[i].element;
    if (e == ZMrob[2]) {
      if (StatT2[0]) setEntryText(i, StatT2);
      continue;
    }
    const int k = summedPlace(e);
    if (k < 0) continue;
    setEntryText(i, std::to_string(StatSum[k]));
    StatSum[k] = 0;
  }
}

// ---- action 2: the elements it works on, looked up by name

enum Action2Field { F210, F212, F215, F305, F803, F805, F806, F808, F811, F814, F816, F820, F822, F824, F826, kA2 };
// Each field's name and the names of its subfields used (one character
// each).
const struct {
  const char* name;
  const char* subs;
} kAction2[kA2] = {
    {"210", "a1c2l3w"}, {"212", "a1c2l3w"}, {"215", "defknx"}, {"305", "1w"}, {"803", "cno"},
    {"805", "1"},       {"806", "a"},       {"808", "a"},      {"811", "a1c2l3"}, {"814", "a"},
    {"816", "a"},       {"820", "a1"},      {"822", "a"},      {"824", "a1"},     {"826", "a"},
};
// Their element numbers in the open database, -1 where missing.
struct Looked {
  int field;
  int subs[8];
};
Looked g_el[kA2];

// The subfields 210, 212 and 811 share: copied in this order.
const char kCopied[] = "a1c2l3";

int fieldEl(Action2Field f) { return g_el[f].field; }
int subEl(Action2Field f, char sub) {
  const char* at = std::strchr(kAction2[f].subs, sub);
  return at ? g_el[f].subs[at - kAction2[f].subs] : -1;
}

// Every element of action 2 looked up; false when one is missing (nothing
// is ever written for it).
bool lookUpAction2() {
  bool complete = true;
  for (int f = 0; f < kA2; ++f) {
    const char* name = kAction2[f].name;
    g_el[f].field = SZSTRP(reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
    complete = complete && g_el[f].field >= 0;
    for (int k = 0; kAction2[f].subs[k]; ++k) {
      g_el[f].subs[k] = SZSTRQ(reinterpret_cast<const unsigned char*>(kAction2[f].subs + k), 1, g_el[f].field);
      complete = complete && g_el[f].subs[k] >= 0;
    }
  }
  return complete;
}

// A note in a new field 826.
void note(const char* text) { addField(fieldEl(F826), subEl(F826, 'a'), text); }

// A subfield of an occurrence of 215 as the statistics read it: "." and
// "," removed.
std::string statValue(int f, int sub) {
  std::string v;
  for (char c : valueIn(f, sub))
    if (c != '.' && c != ',') v += c;
  return v;
}

// Sheets of a sheet format: how many pages of the format a sheet holds,
// by the first two characters of d; 0 for an unknown format.
int32_t sheetFactor(const std::string& d) {
  static const struct {
    const char* format;
    int32_t factor;
  } kFormats[] = {{"A1", 1}, {"A2", 2}, {"A3", 4},  {"A4", 8},  {"A5", 16}, {"A6", 32},
                  {"A7", 32}, {"B3", 3}, {"B4", 6}, {"B5", 12}, {"B6", 24}, {"B7", 24}};
  for (const auto& f : kFormats)
    if (d.compare(0, 2, f.format) == 0) return f.factor;
  return 0;
}

// The class of a value: the first upper bound it does not pass gives its
// place; past the last bound, one more; -1 none.
int classOf(int32_t v, const int32_t* bounds, int n, int first) {
  for (int k = 0; k < n; ++k)
    if (v <= bounds[k]) return first + k;
  return first + n;
}
// Average K: 0 none, 1-2 class 0, ... above 5000 class 12.
int classK(int32_t k) {
  static const int32_t kBounds[] = {2, 5, 10, 15, 20, 50, 100, 250, 500, 1000, 2000, 5000};
  return k <= 0 ? -1 : classOf(k, kBounds, 12, 0);
}
// Average F: 0 class 0, 1-20 class 1, ... above 1500 class 18.
int classF(int32_t f) {
  static const int32_t kBounds[] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 250, 300, 400, 600, 800, 1000, 1500};
  return f <= 0 ? 0 : classOf(f, kBounds, 17, 1);
}

// The subfield given the value in the first occurrence of the field: the
// first occurrence of the subfield set, or, when the document has none,
// the subfield added to the field's first occurrence.
void putIntoFirst(int field, int sub, const std::string& value) {
  if (firstEntry(sub) >= 0)
    setSubfield(sub, value);
  else
    addSubfield(firstEntry(field), sub, value);
}

std::string tenths(int32_t v) {
  char out[16];
  WSkro1(v, out);
  return out;
}
std::string hundredths(int32_t v) {
  char out[16];
  WSkro(v, out);
  return out;
}

// A value with a point before its last `places` digits, the integer part
// at least "0".
void decimal(int32_t value, int places, char* out) {
  const int64_t v = value;
  const uint64_t a = static_cast<uint64_t>(v < 0 ? -v : v);
  uint64_t scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  std::snprintf(out, 16, "%s%llu.%0*llu", v < 0 ? "-" : "", static_cast<unsigned long long>(a / scale), places,
                static_cast<unsigned long long>(a % scale));
}

}  // namespace

void WSkro1(int32_t value, char* out) { decimal(value, 1, out); }
void WSkro(int32_t value, char* out) { decimal(value, 2, out); }

int LISspeX1() {
  CLREKR();
  EKRpri1(200, MZ("Jakie działania specjalne:"));
  const char* rows[2] = {MZ("sumowanie pól w dokumencie (1)"), MZ("wstawienie pól 805 i 811 (2)")};
  for (int r = 0; r < 2; ++r) {
    EKRpri1(405 + 200 * r, rows[r]);
    const int digit = static_cast<int>(std::strchr(rows[r], '(') - rows[r]) + 1;
    EKRdisCi((4 + 2 * r) * 80 + 5 + digit, rows[r][digit], EinsiZ);
  }
  GOTOXY2(230 | 0x1000);
  const int k = askKey("12");
  if (k == kKeyEnter) return -1;
  SpecTyp = k - '0';
  if (SpecTyp == 1) return LISspeX1a();
  if (!lookUpAction2()) BLAN(255);
  return 0;
}

namespace {

// The first three characters of the field's name and the first of the
// subfield's, as the prompts of action 1 show them.
std::string namesShown(const char* field, const char* sub) {
  char out[16];
  auto at = [](const char* s, size_t i) { return i < std::strlen(s) ? s[i] : ' '; };
  std::snprintf(out, sizeof out, "(%c%c%c/%c):", at(field, 0), at(field, 1), at(field, 2), at(sub, 0));
  return out;
}

// A text of up to 20 characters read at RRCC position pos into `to`: its
// length.
int askText(int pos, char* to) {
  GOTOXY2(pos | 0x1000);
  char text[104] = {};
  int n = scanjwS(text, kStatText);
  if (n < 0) n = 0;
  if (n > kStatText) n = kStatText;
  std::memcpy(to, text, static_cast<size_t>(n));
  to[n] = 0;
  return n;
}

// The summed subfields of field f, one per place of row 6: their count.
int askSummed(int f, int control) {
  int count = 0;
  while (count < kStatSums) {
    const int n = count + 1;
    const int col = 8 * n;
    CLREKR1O(col - 3, 80, 6, 7);
    EKRpri1a(600 + col - 3, "$) ", n);
    const int s = LISqq1(f, 600 + col);
    if (s == -2) break;
    if (s == -1) continue;
    if (s == control) {
      BLAD(MZ("To podpole jest sterujące"));
      continue;
    }
    ZMrob[3 + count++] = s;
  }
  ZMrob[3 + count] = -1;
  return count;
}

}  // namespace

int LISspeX1a() {
  int field = -1;
  char fieldName[16] = {};
  for (;;) {
    EKRpri1(0, MZ("Podaj nazwę sumowanego pola:        "));
    GOTOXY2(38 | 0x1000);
    char name[104] = {};
    int len = scanjwh(name, 12, 1);
    if (len <= 0) return -1;
    if (len > 12) len = 12;
    field = SZSTRP(reinterpret_cast<const unsigned char*>(name), len);
    if (field >= 0) {
      std::memcpy(fieldName, name, static_cast<size_t>(len));
      break;
    }
    BLAN(275);
  }
  int control = -1;
  for (;;) {
    EKRpri1(100, MZ("Podaj nazwę podpola sterującego:     "));
    control = LISqq1(field, 138);
    if (control == -2) return -1;
    if (control >= 0) break;
  }
  const std::string names = namesShown(fieldName, reinterpret_cast<const char*>(rob + kLISqqName));
  EKRpri1(200, "Podaj tekst w polu wynikowym");
  EKRpri1(229, names.c_str());
  if (askText(238, StatT1) == 0) return -1;
  EKRpri1(300, "Podaj nowy tekst w polu wynikowym#D:");
  askText(360, StatT2);
  EKRpri1(400, "Podaj tekst w polu dodawanym");
  EKRpri1(429, names.c_str());
  if (askText(438, StatT3) == 0) return -1;
  EKRpri1(500, MZ("Podaj nazwy sumowanych podpól"));
  const int count = askSummed(field, control);
  if (count == 0) return -1;
  ZMrob[0] = count;
  ZMrob[1] = field;
  ZMrob[2] = control;
  return 0;
}

int LISspeX3a() {
  const int control = ZMrob[2];
  StatP = -1;
  for (int32_t& s : StatSum) s = 0;
  for (int i = firstEntry(control); i >= 0; i = firstEntry(control, i + 1)) {
    const std::string t = textOf(i);
    const bool result = beginsWith(t, StatT1);
    if (!result && !beginsWith(t, StatT3)) continue;
    const int f = DAJppd(i, 1);
    if (f < 0) continue;
    if (result && StatP < 0) StatP = f;
    for (int j = f + 1; j < occurrenceEnd(f); ++j) {
      const int k = summedPlace(OPIdok1.e[j].element);
      if (k >= 0) StatSum[k] = add32(StatSum[k], digitsNumber(textOf(j)));
    }
  }
  if (StatP < 0) StatP = LISspeX3a5();
  if (StatP < 0) return -1;
  for (int k = 0; k < ZMrob[0] && k < kStatSums; ++k) {
    bool present = false;
    for (int j = StatP + 1; j < occurrenceEnd(StatP); ++j) present = present || OPIdok1.e[j].element == ZMrob[3 + k];
    if (!present) addSubfield(StatP, ZMrob[3 + k], "A");
  }
  LISspeX3a2();
  return 0;
}

int LICZnum() {
  const int f803 = fieldEl(F803), f215 = fieldEl(F215), x215 = subEl(F215, 'x');
  for (int f = firstEntry(f803); f >= 0 && !g_full; f = firstEntry(f803, f + 1)) {
    int32_t items = 0;
    for (int i = f + 1; i < occurrenceEnd(f); ++i)
      if (OPIdok1.e[i].element == subEl(F803, 'n')) ++items;
    if (items == 0) items = leadingNumber(valueIn(f, subEl(F803, 'c')));
    const std::string o = valueIn(f, subEl(F803, 'o'));
    if (o.empty()) {
      note("Brak nr opi_fiz w polu 803");
      continue;
    }
    bool refused = false;
    const int32_t wanted = leadingNumber(o, &refused);
    if (refused) continue;
    int from = wanted == 0 ? 0 : -1;
    for (int d = firstEntry(f215); d >= 0 && from < 0; d = firstEntry(f215, d + 1))
      if (leadingNumber(valueIn(d, x215)) == wanted) from = d;
    if (from < 0) {
      note("Brak  opi_fiz o takim numerze");
      continue;
    }
    // No 215 n at or after the description: the count has no place.
    setEntryText(firstEntry(subEl(F215, 'n'), from), std::to_string(items));
  }
  return g_full ? -1 : 0;
}

int WSTwyb() {
  const int with305 = firstWith(fieldEl(F305), subEl(F305, 'w'));
  if (with305 >= 0) putValue(fieldEl(F805), subEl(F805, '1'), valueIn(with305, subEl(F305, '1')));
  Action2Field source = F210;
  int from = firstWith(fieldEl(F210), subEl(F210, 'w'));
  if (from < 0) {
    source = F212;
    from = firstWith(fieldEl(F212), subEl(F212, 'w'));
  }
  if (from < 0) return g_full ? -1 : 0;
  std::string values[6];
  for (int k = 0; k < 6; ++k) values[k] = valueIn(from, subEl(source, kCopied[k]));
  if (firstEntry(fieldEl(F811)) < 0) {
    const int f = addField(fieldEl(F811), subEl(F811, kCopied[0]), values[0]);
    for (int k = 1; k < 6; ++k) addSubfield(f, subEl(F811, kCopied[k]), values[k]);
  } else {
    for (int k = 0; k < 6; ++k) setSubfield(subEl(F811, kCopied[k]), values[k]);
  }
  return g_full ? -1 : 0;
}

namespace {

// The sums over the occurrences of 215.
struct Sums {
  int32_t N = 0, EN = 0, NF = 0, FN = 0, NK = 0, KN = 0, PN = 0;
};

// One occurrence of 215 at field entry f added to the sums, its notes
// made.
void LICZ1(int f, Sums& s) {
  const int32_t n = leadingNumber(statValue(f, subEl(F215, 'n')));
  const std::string e = statValue(f, subEl(F215, 'e'));
  const int32_t pages = leadingNumber(e);
  const int32_t ff = leadingNumber(statValue(f, subEl(F215, 'f')));
  const int32_t kk = leadingNumber(statValue(f, subEl(F215, 'k')));
  s.N = add32(s.N, n);
  if (!e.empty()) s.EN = add32(s.EN, mul32(pages, n));
  if (ff != 0) {
    s.NF = add32(s.NF, n);
    s.FN = add32(s.FN, mul32(ff, n));
  }
  if (kk != 0) {
    s.NK = add32(s.NK, n);
    s.KN = add32(s.KN, mul32(kk, n));
  }
  if (pages == 0) note("Brak stron w opi_fiz");
  const int32_t h = sheetFactor(statValue(f, subEl(F215, 'd')));
  if (h == 0) {
    note(MZ("Zły format arkusza"));
    return;
  }
  // The sheets in tenths.
  s.PN = add32(s.PN, mul32(div32(mul32(pages, 10), h), n));
}

}  // namespace

int LICZ() {
  Sums s;
  for (int f = firstEntry(fieldEl(F215)); f >= 0 && !g_full; f = firstEntry(fieldEl(F215), f + 1)) LICZ1(f, s);
  if (s.KN == 0) note(MZ("Cały nakład = 0"));
  const int32_t avgE = div32(s.EN, s.N), avgP = div32(s.PN, s.N), avgK = div32(s.KN, s.NK), avgF = div32(s.FN, s.NF);
  putValue(fieldEl(F806), subEl(F806, 'a'), std::to_string(avgE));
  putValue(fieldEl(F808), subEl(F808, 'a'), std::to_string(s.N));
  putValue(fieldEl(F814), subEl(F814, 'a'), tenths(avgP));
  putValue(fieldEl(F816), subEl(F816, 'a'), tenths(s.PN));
  putValue(fieldEl(F820), subEl(F820, 'a'), tenths(avgK));
  if (classK(avgK) >= 0) putIntoFirst(fieldEl(F820), subEl(F820, '1'), std::to_string(classK(avgK)));
  putValue(fieldEl(F822), subEl(F822, 'a'), tenths(s.KN));
  putValue(fieldEl(F824), subEl(F824, 'a'), hundredths(avgF));
  putIntoFirst(fieldEl(F824), subEl(F824, '1'), std::to_string(classF(avgF)));
  return g_full ? -1 : 0;
}

int LISspeX3b() {
  // The elements by name, for each document (nothing is kept between runs
  // that a changed structure could make stale).
  lookUpAction2();
  LICZnum();
  WSTwyb();
  LICZ();
  return g_full ? -1 : 0;
}

int LISspeX3() {
  if (SpecTyp != 1 && SpecTyp != 2) return -1;
  static WorkingCopy stored;
  stored.save();
  g_full = false;
  // The actions may change indexed texts anywhere in the document.
  KLbaz(0, -1, -1);
  const int changed = SpecTyp == 1 ? LISspeX3a() : LISspeX3b();
  if (changed != 0 || g_full) stored.load();
  KLbaz(1, -1, -1);
  if (g_full) BLAN(570);
  return changed == 0 && !g_full ? 0 : -1;
}

int LISspeX9() { return 0; }
