/*
 * Supplies the retrieval checks with two things that must agree: real databases on disk, and a
 * plain in-memory model of the big one. A seeded generator makes each document, which goes through
 * the record buffer into slot 0 and comes back with the number it was given; the model keeps that
 * number. A test then runs the search engine over a criteria table and compares its hits with a
 * predicate run over the model. Slot 0, BUFOR, BUFOR1, OPIdok1 and nrdok are shared globals, so
 * whichever database was opened last is the one the engine sees.
 */
#include "retfix.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "support/headless.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"

namespace rettest {

namespace {

// Headless console with a fixed clock and plenty of Esc for the messages
// (not type-ahead, so a search's polls never take them); a working
// directory of the program's own.
// The directory is removed when the program ends.
char g_dir[] = "/tmp/qelret-XXXXXX";

// Runs at exit, where an exception would end the program badly, so errors go into ec and are
// dropped.
void removeDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

// Runs as a static initialiser, so the directory is current before a test builds a database by
// bare name. mkdtemp rewrites the X's of g_dir in place, which is why it is a writable array and
// why the exit handler finds the real name.
const bool kStarted = [] {
  qeltest::start_headless_console(20000);
  if (::mkdtemp(g_dir) == nullptr || ::chdir(g_dir) != 0) std::abort();
  std::atexit(removeDirectory);
  return true;
}();

}  // namespace

// The order of the field and sub lines must match enum Element, and the order of the index lines
// must match IndexPos: sub c of field 260 is the eighth line of the two kinds, hence C260 = 7.
const char* const kStructure =
    "index AU autor 40\n"
    "index TY tytul 40 flags 02\n"
    "index RK rok 8 flags 01\n"
    "index HA hasla 30 flags 08\n"
    "index SY sygn 20\n"
    "field 100\nsub a index AU\nsub d\n"
    "field 245\nsub a index TY\nsub b\n"
    "field 260\nsub c index RK\nsub b\n"
    "field 650\nsub x index HA\nsub y\n"
    "field 500\nsub a\n"
    "field 300\nsub a\n"
    "field 900\nsub a index SY\n";

namespace {

// The generated documents fill positions 0 to kDocs - 1 of the model and the crafted ones follow,
// which keeps the crafted ones out of the deletion loop.
constexpr int kDocs = 3000;

// ISO 8859-2 bytes of ą ć ę ł ń ó ś ź ż, lower and upper case, and their
// code points.
const uint8_t kLower[9] = {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF};
// One index means the same letter in all four tables: index 3 is 0xB3, 0xA3, U+0142 and U+0141.
// Reordering one table breaks the conversions and the case folding.
const uint8_t kUpper[9] = {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF};
const char32_t kLowerCp[9] = {0x105, 0x107, 0x119, 0x142, 0x144, 0xF3, 0x15B, 0x17A, 0x17C};
const char32_t kUpperCp[9] = {0x104, 0x106, 0x118, 0x141, 0x143, 0xD3, 0x15A, 0x179, 0x17B};

// The Polish alphabet: Latin letters as themselves, the Polish ones as -1-i.
const int kAlphabet[35] = {'a', -1, 'b', 'c', -2, 'd', 'e', -3, 'f', 'g', 'h', 'i', 'j', 'k', 'l', -4, 'm', 'n',
                           -5,  'o', -6, 'p', 'q', 'r', 's', -7, 't', 'u', 'v', 'w', 'x', 'y', 'z', -8, -9};
// The position in this string is the sort order of kept punctuation: '+' ranks 200, '-' 201, '_'
// 202.
const char* kPunct = "+-_=:;.,'\"`^@#$!%&*/\\?()[]{}<>~";

bool isField(int e) {
  return e == F100 || e == F245 || e == F260 || e == F650 || e == F500 || e == F300 || e == F900;
}

// Expects a byte value of 0 to 255; a sign-extended char would match nothing.
int polishIndex(int c) {
  for (int i = 0; i < 9; ++i)
    if (c == kLower[i] || c == kUpper[i]) return i;
  return -1;
}

// Rank of a byte in a key: 0 separator, letters 1..35, digits 100.., kept
// punctuation 200..
int rank(int c, bool punct) {
  // Both cases fold into one unit, coded as in kAlphabet: 0xA1 has index 0, becomes -1, stands at
  // position 1 and so ranks 2, between 'a' (1) and 'b' (3).
  int unit = 0;
  if (c >= 'a' && c <= 'z') unit = c;
  else if (c >= 'A' && c <= 'Z') unit = c + 32;
  else if (polishIndex(c) >= 0) unit = -1 - polishIndex(c);
  if (unit != 0)
    for (int i = 0; i < 35; ++i)
      if (kAlphabet[i] == unit) return 1 + i;
  if (c >= '0' && c <= '9') return 100 + (c - '0');
  // The test for zero matters because strchr also finds the terminating NUL and would give byte 0
  // a rank.
  if (punct && c != 0)
    if (const char* p = std::strchr(kPunct, c)) return 200 + static_cast<int>(p - kPunct);
  return 0;
}

// A xorshift generator with a fixed seed, so a test program meets the same catalogue on each run.
// The state must never be set to zero, since it would stay zero.
struct Rand {
  uint64_t s = 88172645463325252ULL;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s);
  }
  // n must be positive, as it is the divisor.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

// Each syllable is one consonant and one vowel, so a word has two bytes per syllable. The limits
// 17 and 6 are the lengths of cons and vow, and the two index lists pick consonants and vowels out
// of kLower.
std::string word(Rand& g, int syllables) {
  static const char* cons = "bcdfghjklmnprstwz";
  static const char* vow = "aeiouy";
  static const int polishCons[6] = {1, 3, 4, 6, 7, 8};
  static const int polishVow[3] = {0, 2, 5};
  std::string w;
  for (int i = 0; i < syllables; ++i) {
    w += g.chance(30) ? static_cast<char>(kLower[polishCons[g.below(6)]]) : cons[g.below(17)];
    w += g.chance(25) ? static_cast<char>(kLower[polishVow[g.below(3)]]) : vow[g.below(6)];
  }
  return w;
}

// A lower-case text in one of three styles: as it is, words capitalised,
// all upper case.
std::string styled(const std::string& s, int style) {
  std::string out = s;
  bool start = true;
  for (char& ch : out) {
    // The cast to uint8_t keeps Polish bytes positive where char is signed, so upper can find
    // them. Only a blank starts a word: a letter after a hyphen stays lower case in style 1.
    if (style == 2 || (style == 1 && start)) ch = static_cast<char>(upper(static_cast<uint8_t>(ch)));
    start = ch == ' ';
  }
  return out;
}

// The vector must not be empty, or below would divide by zero.
template <class T>
const T& pick(Rand& g, const std::vector<T>& v) {
  return v[static_cast<size_t>(g.below(static_cast<int>(v.size())))];
}

// byNumber holds positions in docs, not pointers, and is filled once docs is complete. An empty
// open means that slot 0 has been closed here or not yet opened.
struct State {
  std::vector<Doc> docs;
  std::map<int32_t, size_t> byNumber;
  Crafted crafted{};
  std::string open;  // name of the database in slot 0
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void openNamed(const std::string& name) {
  // Both conditions are needed: the recorded name alone does not show that the slot is still in
  // use.
  if (state().open == name && id[0][0] != 0) return;
  if (!state().open.empty()) ZAMbaz(0);
  state().open.clear();
  qelfix::buffers();
  // The name is handed over in BUFOR, cut to 99 characters, so whatever BUFOR held before is lost.
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "%s", name.c_str());
  wskop1 = 'w';
  wskop2 = 'w';
  wskop4 = 0;
  if (USTnazB(0) < 0 || OTWbaz0(0, 'w', 'w', 'w') != 0 || CZYTopi(0, 0) != 0) std::abort();
  state().open = name;
}

namespace {

// Writes a document of the model with its keys; its number goes back into it.
void write(Doc& d) {
  // The order is fixed: put sets nrdok from the model (0 for a new document), PISZbaz leaves the
  // assigned number there, and the keys are made while the buffers still hold this document.
  put(d);
  if (PISZbaz(0, 0) != 0) std::abort();
  d.number = nrdok;
  if (KLbaz(1, -1, -1) != 0) std::abort();
}

// Every choice draws from g in sequence, so adding or removing one draw changes all documents
// after it.
Doc generated(Rand& g, const State& s) {
  static std::vector<std::string> surnames, given, titles, dates, subjects, publishers, words;
  if (surnames.empty()) {
    // The vocabulary has a generator of its own and is made once, so its size does not shift the
    // draws from g.
    Rand p;
    for (int i = 0; i < 120; ++i) surnames.push_back(word(p, 2 + p.below(2)) + (p.chance(30) ? "ski" : ""));
    for (int i = 0; i < 20; ++i) given.push_back(word(p, 2));
    for (int i = 0; i < 200; ++i) words.push_back(word(p, 1 + p.below(3)));
    static const char* const seps[6] = {" ", " ", " ", ". ", ", ", ": "};
    for (int i = 0; i < 300; ++i) {
      std::string t = pick(p, words);
      for (int k = p.below(4); k > 0; --k) t += std::string(seps[p.below(6)]) + pick(p, words);
      if (p.chance(15)) t += "-" + pick(p, words);
      titles.push_back(t);
    }
    for (int i = 0; i < 25; ++i) {
      const int y = 1800 + p.below(150);
      dates.push_back(std::to_string(y) + "-" + std::to_string(y + 30 + p.below(50)));
    }
    for (int i = 0; i < 30; ++i) subjects.push_back(word(p, 2 + p.below(2)));
    for (int i = 0; i < 20; ++i) publishers.push_back(word(p, 3));
  }
  Doc d;
  auto add = [&](int element, const std::string& text) { d.entries.push_back({element, text}); };
  auto field = [&](int f, const std::string& firstText) { add(f, firstText); };
  // About 10% of documents have no author, 75% one and 15% two; the second draw is made only when
  // the first fails.
  const int authors = g.chance(10) ? 0 : (g.chance(83) ? 1 : 2);
  for (int a = 0; a < authors; ++a) {
    const std::string name = styled(pick(g, surnames) + ", " + pick(g, given), g.below(3));
    field(F100, name);
    add(A100, name);
    if (g.chance(60)) add(D100, pick(g, dates));
  }
  const std::string title = styled(pick(g, titles), g.below(3));
  field(F245, title);
  add(A245, title);
  if (g.chance(30)) add(B245, styled(pick(g, words), g.below(3)));
  if (g.chance(90)) {
    // Years of one to four digits are mixed on purpose of order: as numbers 97 comes before 1950,
    // as plain text after it.
    const int year = g.chance(30) ? 1 + g.below(120) : 1900 + g.below(125);
    field(F260, std::to_string(year));
    add(C260, std::to_string(year));
    if (g.chance(50)) add(B260, pick(g, publishers));
  }
  for (int k = g.below(4); k > 0; --k) {
    std::string x = pick(g, subjects);
    if (g.chance(40)) x += " " + pick(g, subjects);
    x = styled(x, g.below(3));
    field(F650, x);
    add(X650, x);
    if (g.chance(50)) add(Y650, pick(g, words));
  }
  if (g.chance(60)) {
    std::string note = pick(g, words);
    for (int k = 2 + g.below(6); k > 0; --k) note += " " + pick(g, words);
    // Byte 0x80 has rank 0 in the model, so it splits the word it lands in, just as a blank would.
    if (g.chance(5)) note.insert(static_cast<size_t>(g.below(static_cast<int>(note.size()))), 1, '\x80');
    const int end = g.below(10);
    if (end == 0) note += "?!";
    else if (end == 1) note += " !- ";
    else if (end == 2) note += "!";
    field(F500, note);
    add(A500, note);
  }
  if (g.chance(80)) {
    const std::string pages = std::to_string(10 + g.below(500)) + " s.";
    field(F300, pages);
    add(A300, pages);
  }
  if (g.chance(95)) {
    // Only 300 signatures serve some 2850 documents, so a signature is usually shared by several.
    const std::string sig = "S-" + std::to_string(1 + g.below(300));
    field(F900, sig);
    add(A900, sig);
  }
  // The header: dates of the 1990s and 2000s, links and subordinates.
  auto date = [&]() {
    // Gives years 90 to 99 or 00 to 24. With days up to 28 every date is valid, and the text is
    // exactly the six characters that put copies.
    const int y = g.chance(40) ? 90 + g.below(10) : g.below(25);
    char b[40];
    std::snprintf(b, sizeof b, "%02d%02d%02d", y, 1 + g.below(12), 1 + g.below(28));
    return std::string(b);
  };
  d.entryDate = date();
  if (g.chance(50)) d.modDate = date();
  // One document in ten points to an earlier document and one in ten has a negative superior from
  // -1 to -300; the others keep 0, as does the first one, which has nothing to point to.
  const int link = g.below(10);
  if (link == 0 && !s.docs.empty()) d.superior = pick(g, s.docs).number;
  else if (link == 1) d.superior = -(1 + g.below(300));
  d.subordinates = g.chance(20) ? 1 + g.below(3) : 0;
  return d;
}

// A crafted document: a title and the given 300a texts (and 260c).
Doc statDoc(const std::vector<std::string>& pages, const std::string& year) {
  std::vector<std::pair<int, std::string>> e = {{F245, "Statystyka"}, {A245, "Statystyka"}};
  if (!year.empty()) {
    e.push_back({F260, year});
    e.push_back({C260, year});
  }
  for (const std::string& p : pages) {
    e.push_back({F300, p});
    e.push_back({A300, p});
  }
  return doc(e);
}

void build() {
  State& s = state();
  qelfix::buffers();
  if (!qelfix::build("big", kStructure).empty()) std::abort();
  openNamed("big");
  // Texts are held in ISO 8859-2.
  OPIorg.codePage = 2;
  if (ZAPopio(0, 1) != 0) std::abort();
  wsklitB[0] = 2;
  wsklitM = 2;
  Rand g;
  for (int i = 0; i < kDocs; ++i) {
    s.docs.push_back(generated(g, s));
    write(s.docs.back());
  }
  // Writes the copy held in the model, not the argument, so that the assigned number ends up in
  // the model.
  auto craft = [&](Doc d) {
    s.docs.push_back(d);
    write(s.docs.back());
    return s.docs.back().number;
  };
  s.crafted.stat10 = craft(statDoc({"10"}, "7"));
  s.crafted.stat20 = craft(statDoc({"20"}, "8"));
  s.crafted.stat30 = craft(statDoc({"30"}, "9"));
  s.crafted.stat12a3 = craft(statDoc({"12a3"}, ""));
  s.crafted.statNone = craft(statDoc({}, "3"));
  s.crafted.statTwice = craft(statDoc({"4", "6"}, "2"));
  s.crafted.statHuge = craft(statDoc({"1073499999"}, "1"));
  s.crafted.rangeTwice = craft(doc({{F245, ""}, {A245, "Dwa lata"}, {F260, ""}, {C260, "2011"}, {F260, ""}, {C260, "2012"}}));
  // Some documents are deleted with their keys: numbers to skip.
  for (size_t i = 0; i < static_cast<size_t>(kDocs); ++i) {
    // Removes about one document in 25, some 120 in all.
    if (g.below(25) != 0) continue;
    Doc& d = s.docs[i];
    nrdok = d.number;
    // The document is read first, then its keys are removed, then the record; the || chain keeps
    // this order and stops at the first failure. The model entry stays, marked deleted, so
    // positions do not move.
    if (CZYTbaz(0, d.number) != 0 || KLbaz(0, -1, -1) != 0 || USUZbaz(0, d.number) != 0) std::abort();
    d.deleted = true;
  }
  for (size_t i = 0; i < s.docs.size(); ++i) s.byNumber[s.docs[i].number] = i;
}

}  // namespace

// --------------------------------------------------------------- the model

const std::vector<Doc>& big() {
  // Besides returning the model, each call puts the big database back into slot 0, so a test
  // working on another database loses it here.
  if (state().docs.empty()) build();
  openBig();
  return state().docs;
}

// Does not build anything: before the first call of big the result is null. Deleted documents are
// found too.
const Doc* modelDoc(int32_t number) {
  auto it = state().byNumber.find(number);
  return it == state().byNumber.end() ? nullptr : &state().docs[it->second];
}

const Crafted& crafted() {
  big();
  return state().crafted;
}

const std::vector<int32_t>& small() {
  static std::vector<int32_t> numbers;
  if (numbers.empty()) {
    std::string text = kStructure;
    for (int i = 1; i <= 13; ++i) {
      text += "doc\n";
      // Documents 7 and 9 have both values, 3 only the author, 1 and 12 only the signature, so
      // "and" gives 7, 9 and "or" gives 1, 3, 7, 9, 12.
      if (i == 3 || i == 7 || i == 9) text += "100 $a A\n";
      if (i == 1 || i == 7 || i == 9 || i == 12) text += "900 $a B\n";
      text += "245 $a Dokument " + std::to_string(i) + "\n";
    }
    numbers = fresh("small", text);
  }
  openNamed("small");
  return numbers;
}

std::vector<int32_t> fresh(const std::string& name, const std::string& text) {
  // The slot is closed and the name cleared before building, so openNamed cannot take its shortcut
  // when a database is rebuilt under the same name.
  if (!state().open.empty()) ZAMbaz(0);
  state().open.clear();
  if (!qelfix::build(name, text).empty()) std::abort();
  std::vector<int32_t> numbers = qelfix::built();
  openNamed(name);
  return numbers;
}

void closeAll() {
  qelfix::buffers();
  if (!state().open.empty()) ZAMbaz(0);
  state().open.clear();
}

void openBig() {
  openNamed("big");
  // Set on every call, even when the database is already open, since openNamed leaves wsklitM
  // alone.
  wsklitM = 2;
}

std::string pl(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t n = 1;
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) {
      // Two-byte sequences are enough for the Polish letters: C5 82 gives (5 << 6) | 2 = 0x142,
      // found at index 3 and stored as 0xB3. Other two-byte characters become '?'.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      n = 2;
    }
    // A byte that starts no sequence is taken as it is.
    char b = static_cast<char>(n == 1 ? c : '?');
    for (int k = 0; k < 9; ++k) {
      if (cp == kLowerCp[k]) b = static_cast<char>(kLower[k]);
      if (cp == kUpperCp[k]) b = static_cast<char>(kUpper[k]);
    }
    out += b;
    i += n;
  }
  return out;
}

std::string u8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char32_t cp = c;
    for (int k = 0; k < 9; ++k) {
      if (c == kLower[k]) cp = kLowerCp[k];
      if (c == kUpper[k]) cp = kUpperCp[k];
    }
    // Code points here stay below 0x800, so two bytes suffice: 0x142 becomes C5 82.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int upper(int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  for (int i = 0; i < 9; ++i)
    if (c == kLower[i]) return kUpper[i];
  return c;
}

void put(const Doc& d) {
  int32_t t = 0;
  int16_t n = 0;
  for (const Entry& e : d.entries) {
    // A field entry stands where the text of its first subfield begins.
    OPIdok1.e[n++] = ElementEntry{e.element, static_cast<uint16_t>(t)};
    // A field entry writes no text and leaves t alone, so it shares its offset with the next
    // subfield: F100 and A100 "Ab" both stand at 0, and the next field at 3.
    if (isField(e.element)) continue;
    std::memcpy(BUFOR1 + t, e.text.data(), e.text.size());
    t += static_cast<int32_t>(e.text.size());
    BUFOR1[t++] = kTextEnd;
  }
  // A document without text still gets one terminator, so BUFmy1 is at least 1.
  if (t == 0) BUFOR1[t++] = kTextEnd;
  // Both dates must hold at least six characters; an unset modDate is six blanks.
  std::memcpy(OPIdok1.h.entryDate, d.entryDate.data(), 6);
  std::memcpy(OPIdok1.h.modDate, d.modDate.data(), 6);
  OPIdok1.h.count = n;
  OPIdok1.h.superior = d.superior;
  OPIdok1.h.subordinates = d.subordinates;
  BUFmy1 = t;
  nrdok = d.number;
}

Doc doc(const std::vector<std::pair<int, std::string>>& entries) {
  Doc d;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string text = pl(entries[i].second);
    // The text passed for a field entry is ignored, so callers may give "". A field at the very
    // end gets an empty text.
    if (isField(entries[i].first)) text = i + 1 < entries.size() ? pl(entries[i + 1].second) : "";
    d.entries.push_back({entries[i].first, text});
  }
  return d;
}

// -------------------------------------------------------------- the table

void table(const std::vector<Row>& rows, int mode) {
  wsklub = mode;
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    const Row& x = rows[i];
    KRYnew(r, x.kind, x.element, x.op.empty() ? ' ' : x.op[0], x.op.size() > 1 ? x.op[1] : ' ');
    const std::string bytes = pl(x.text);
    uint8_t* v = KRYval(r);
    if (x.kind == 2 || x.op[0] == '@' || x.op[0] == '^') {
      // Upper-case text, leading blanks dropped, runs of blanks kept as one.
      int n = 0;
      // " ala  ma " becomes "ALA MA ": one trailing blank survives. Text beyond kKrytTyped bytes
      // is dropped.
      for (unsigned char c : bytes) {
        if (c == ' ' && (n == 0 || v[n - 1] == ' ')) continue;
        if (n < kKrytTyped) v[n++] = static_cast<uint8_t>(upper(c));
      }
    } else {
      // The punctuation option of the titles' index.
      const bool punct = (x.kind == 0 && x.element == TY) || (x.kind == 1 && x.element == A245);
      int start = 0;
      KODt0(reinterpret_cast<const uint8_t*>(bytes.data()), &start, static_cast<int>(bytes.size()), v, kKrytTyped, 1,
            punct ? 1 : 0);
    }
  }
}

std::set<int32_t> search(bool forced) {
  MOVkry1();
  if (forced) {
    // Comes after MOVkry1 so that it replaces the plan just made; the hits must then be the same
    // set as without it.
    KRYTmainU(kKrytNone);
    KRYTrangeU(kKrytNone);
  }
  // nrdok is both the starting point and the result of SZUkry, so it is moved past each hit before
  // the next call. The loop ends at the first non-zero return.
  nrdok = 1;
  std::set<int32_t> hits;
  while (SZUkry(1, 0) == 0) {
    hits.insert(nrdok);
    ++nrdok;
  }
  return hits;
}

std::set<int32_t> brute(const std::function<bool(const Doc&)>& p) {
  std::set<int32_t> out;
  // Calling big also reopens the big database in slot 0, so a search on another database has to be
  // finished before this.
  for (const Doc& d : big())
    if (!d.deleted && p(d)) out.insert(d.number);
  return out;
}

// ------------------------------------------------------- independent rules

std::vector<int> coll(const std::string& bytes, bool punct) {
  std::vector<int> key;
  bool gap = false;
  for (unsigned char c : bytes) {
    const int r = rank(c, punct);
    if (r == 0) {
      // A separator is only remembered here and stored before the next unit, so leading and
      // trailing ones vanish and runs count once: "Ala, ma" gives 1 15 1 0 17 1, or 1 15 1 207 0
      // 17 1 with punctuation kept.
      gap = !key.empty();
      continue;
    }
    if (gap) key.push_back(0);
    gap = false;
    key.push_back(r);
  }
  return key;
}

int compare(const std::string& bytes, const std::string& utf8, bool punct) {
  // Only the typed value goes through pl, as the document text is already in database bytes. A key
  // that is a prefix of the other sorts first.
  const std::vector<int> a = coll(bytes, punct), b = coll(pl(utf8), punct);
  if (a == b) return 0;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()) ? -1 : 1;
}

std::vector<std::string> texts(const Doc& d, int element) {
  std::vector<std::string> out;
  for (const Entry& e : d.entries)
    if (e.element == element) out.push_back(e.text);
  return out;
}

std::vector<std::vector<Entry>> occurrences(const Doc& d, int field) {
  std::vector<std::vector<Entry>> out;
  bool in = false;
  for (const Entry& e : d.entries) {
    if (isField(e.element)) {
      in = e.element == field;
      // A field without subfields still counts as an occurrence, with an empty list. For
      // rangeTwice, F260 gives two lists, one holding 2011 and the other 2012.
      if (in) out.emplace_back();
    } else if (in) {
      out.back().push_back(e);
    }
  }
  return out;
}

namespace {

// Glob matching: '*' any run, '?' any one character, case-free.
bool glob(const std::string& p, size_t i, const std::string& t, size_t j) {
  if (i == p.size()) return j == t.size();
  if (p[i] == '*') {
    // Tries every length of the run, including none and the whole rest of the text.
    for (size_t k = j; k <= t.size(); ++k)
      if (glob(p, i + 1, t, k)) return true;
    return false;
  }
  if (j == t.size()) return false;
  // Only the text is folded here, so the pattern must already be in upper case.
  if (p[i] != '?' && static_cast<uint8_t>(p[i]) != upper(static_cast<uint8_t>(t[j]))) return false;
  return glob(p, i + 1, t, j + 1);
}

}  // namespace

bool like(const std::string& utf8Pattern, const std::string& bytes) {
  // "kot" becomes "KOT*" and matches "Kotek", while "kot@" becomes "KOT" and matches only the
  // whole word. "**" is a case of its own: texts that contain a literal '*' or '?'. An empty
  // pattern or a single '*' matches everything.
  std::string p;
  for (unsigned char c : pl(utf8Pattern)) p += static_cast<char>(upper(c));
  if (p == "**") return bytes.find_first_of("*?") != std::string::npos;
  if (p.find_first_not_of('*') == std::string::npos) return true;
  // Without the closing '@' the pattern needs only to start the text.
  if (p.size() >= 2 && p.back() == '@') p.pop_back();
  else p += '*';
  return glob(p, 0, bytes, 0);
}

void keys(const std::string& script) { qeltest::feed_keys(script); }

std::string screen(int r) { return qeltest::screen_row(r); }

}  // namespace rettest
