// The HTML writer (see HTML.h).
#include "programs/daq/HTML.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "programs/daq/WYPtxt.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

std::vector<HtmlDef> OPIhtm;
std::string tt1;
int nrq[7] = {-1, -1, -1, -1, -1, -1, -1};
int HTMLwsk = 0;

// Escapes of letters with a mark, Greek letters, superscripts, sharp s and
// single signs, with the HTML 4 entity where there is one; the quotes
// "~D", "~G", "~T" and the apostrophe "~M" as the database shows them.
const HtmlEntity T5a[] = {
    {"0A", "&Agrave;"}, {"0E", "&Egrave;"}, {"0I", "&Igrave;"}, {"0O", "&Ograve;"}, {"0U", "&Ugrave;"},
    {"0a", "&agrave;"}, {"0e", "&egrave;"}, {"0i", "&igrave;"}, {"0o", "&ograve;"}, {"0u", "&ugrave;"},
    {"'A", "&Aacute;"}, {"'E", "&Eacute;"}, {"'I", "&Iacute;"}, {"'U", "&Uacute;"}, {"'Y", "&Yacute;"},
    {"'a", "&aacute;"}, {"'e", "&eacute;"}, {"'i", "&iacute;"}, {"'u", "&uacute;"}, {"'y", "&yacute;"},
    {"'L", "&#313;"}, {"'l", "&#314;"}, {"'R", "&#340;"}, {"'r", "&#341;"}, {"'O", "&Oacute;"},
    {"'o", "&oacute;"}, {"1A", "&Acirc;"}, {"1E", "&Ecirc;"}, {"1I", "&Icirc;"}, {"1O", "&Ocirc;"},
    {"1U", "&Ucirc;"}, {"1a", "&acirc;"}, {"1e", "&ecirc;"}, {"1i", "&icirc;"}, {"1o", "&ocirc;"},
    {"1u", "&ucirc;"}, {"1C", "&#264;"}, {"1c", "&#265;"}, {"1G", "&#284;"}, {"1g", "&#285;"},
    {"1H", "&#292;"}, {"1h", "&#293;"}, {"1J", "&#308;"}, {"1j", "&#309;"}, {"1S", "&#348;"}, {"1s", "&#349;"},
    {"1W", "&#372;"}, {"1w", "&#373;"}, {"1Y", "&#374;"}, {"1y", "&#375;"}, {"2A", "&Atilde;"},
    {"2N", "&Ntilde;"}, {"2O", "&Otilde;"}, {"2a", "&atilde;"}, {"2n", "&ntilde;"}, {"2o", "&otilde;"},
    {"2I", "&#296;"}, {"2i", "&#297;"}, {"2U", "&#360;"}, {"2u", "&#361;"}, {":A", "&Auml;"}, {":E", "&Euml;"},
    {":I", "&Iuml;"}, {":O", "&Ouml;"}, {":U", "&Uuml;"}, {":a", "&auml;"}, {":e", "&euml;"}, {":i", "&iuml;"},
    {":o", "&ouml;"}, {":u", "&uuml;"}, {":y", "&yuml;"}, {":Y", "&Yuml;"}, {"6A", "&Aring;"},
    {"6a", "&aring;"}, {"6U", "&#366;"}, {"6u", "&#367;"}, {"/A", "&AElig;"}, {"/D", "&ETH;"},
    {"/O", "&Oslash;"}, {"/a", "&aelig;"}, {"/d", "&eth;"}, {"/o", "&oslash;"}, {"/E", "&OElig;"},
    {"/e", "&oelig;"}, {"9C", "&Ccedil;"}, {"9c", "&ccedil;"}, {"9K", "&#310;"}, {"9k", "&#311;"},
    {"9L", "&#315;"}, {"9l", "&#316;"}, {"9N", "&#325;"}, {"9n", "&#326;"}, {"9R", "&#342;"}, {"9r", "&#343;"},
    {"9S", "&#350;"}, {"9s", "&#351;"}, {"9T", "&#354;"}, {"9t", "&#355;"}, {"9I", "&#302;"}, {"9i", "&#303;"},
    {"9U", "&#370;"}, {"9u", "&#371;"}, {"3A", "&#256;"}, {"3a", "&#257;"}, {"3E", "&#274;"}, {"3e", "&#275;"},
    {"3I", "&#298;"}, {"3i", "&#299;"}, {"3O", "&#332;"}, {"3o", "&#333;"}, {"3U", "&#362;"}, {"3u", "&#363;"},
    {"4A", "&#258;"}, {"4a", "&#259;"}, {"4E", "&#276;"}, {"4e", "&#277;"}, {"4G", "&#286;"}, {"4g", "&#287;"},
    {"4I", "&#300;"}, {"4i", "&#301;"}, {"4O", "&#334;"}, {"4o", "&#335;"}, {"4U", "&#364;"}, {"4u", "&#365;"},
    {".C", "&#266;"}, {".c", "&#267;"}, {".E", "&#278;"}, {".e", "&#279;"}, {".G", "&#288;"}, {".g", "&#289;"},
    {".I", "&#304;"}, {".W", "&#7814;"}, {".w", "&#7815;"}, {".i", "&#305;"}, {"5C", "&#268;"},
    {"5c", "&#269;"}, {"5D", "&#270;"}, {"5E", "&#282;"}, {"5e", "&#283;"}, {"5A", "&#461;"}, {"5a", "&#462;"},
    {"5N", "&#327;"}, {"5n", "&#328;"}, {"5R", "&#344;"}, {"5r", "&#345;"}, {"5S", "&Scaron;"},
    {"5s", "&scaron;"}, {"5T", "&#356;"}, {"5Z", "&#381;"}, {"5z", "&#382;"}, {"5G", "&#486;"},
    {"5U", "&#467;"}, {"5I", "&#463;"}, {"5g", "&#487;"}, {"5u", "&#468;"}, {"5i", "&#464;"},
    {"\\D", "&#272;"}, {"\\d", "&#273;"}, {",G", "&#290;"}, {",I", "&#302;"}, {",i", "&#303;"},
    {",U", "&#370;"}, {",u", "&#371;"}, {"*g", "&#291;"}, {"\"O", "&#336;"}, {"\"o", "&#337;"},
    {"\"U", "&#368;"}, {"\"u", "&#369;"}, {"8H", "&#7716;"}, {"8h", "&#7717;"}, {"8S", "&#7778;"},
    {"8s", "&#7779;"}, {"8T", "&#7788;"}, {"8t", "&#7789;"}, {"^A", "&Alpha;"}, {"^B", "&Beta;"},
    {"^G", "&Gamma;"}, {"^D", "&Delta;"}, {"^E", "&Epsilon;"}, {"^Z", "&Zeta;"}, {"^I", "&Eta;"},
    {"^T", "&Theta;"}, {"^J", "&Iota;"}, {"^K", "&Kappa;"}, {"^L", "&Lambda;"}, {"^M", "&Mu;"}, {"^N", "&Nu;"},
    {"^X", "&Xi;"}, {"^O", "&Omicron;"}, {"^P", "&Pi;"}, {"^R", "&Rho;"}, {"^S", "&Sigma;"}, {"^U", "&Tau;"},
    {"^Y", "&Upsilon;"}, {"^F", "&Phi;"}, {"^H", "&Chi;"}, {"^Q", "&Psi;"}, {"^W", "&Omega;"},
    {"^a", "&alpha;"}, {"^b", "&beta;"}, {"^g", "&gamma;"}, {"^d", "&delta;"}, {"^e", "&epsilon;"},
    {"^z", "&zeta;"}, {"^i", "&eta;"}, {"^t", "&theta;"}, {"^j", "&iota;"}, {"^k", "&kappa;"},
    {"^l", "&lambda;"}, {"^m", "&mu;"}, {"^n", "&nu;"}, {"^x", "&xi;"}, {"^o", "&omicron;"}, {"^p", "&pi;"},
    {"^r", "&rho;"}, {"^s", "&sigma;"}, {"^u", "&tau;"}, {"^y", "&upsilon;"}, {"^f", "&phi;"}, {"^h", "&chi;"},
    {"^q", "&psi;"}, {"^w", "&omega;"}, {"^v", "&prod;"}, {"^V", "&sum;"}, {")1", "&sup1;"}, {")2", "&sup2;"},
    {")3", "&sup3;"}, {"ss", "&szlig;"}, {"Ss", "&szlig;"}, {"SS", "&szlig;"}, {"sS", "&szlig;"},
    {"!", "&iexcl;"}, {"$", "&pound;"}, {"&", "&sect;"}, {"C", "&deg;"}, {"o", "&ordm;"}, {"e", "&euro;"},
    {"i", "&hellip;"}, {"?", "&iquest;"}, {"x", "&times;"}, {"H", "&#294;"}, {"h", "&#295;"}, {"D", "&quot;"},
    {"G", "&quot;"}, {"y", "&rsquo;"}, {"z", "&lsquo;"}, {"P", "&rarr;"}, {"T", "&quot;"}, {"t", "&#1098;"},
    {"M", "&#39;"}, {"m", "&#1100;"}, {"~", "&#126;"}, {"<", "&laquo;"}, {">", "&raquo;"},
};
const int kT5aCount = static_cast<int>(sizeof T5a / sizeof T5a[0]);

namespace {

constexpr int kMsgCannotRead = 350;    // "Nie można otworzyć zbioru wejściowego"
constexpr int kMsgCannotCreate = 355;  // "Nie można otworzyć zbioru wyjściowego"
constexpr int kMsgNoSubfield = 270;    // "Nie ma takiego podpola"
constexpr int kMsgNoField = 275;       // "Nie ma takiego pola"
constexpr int kNone = -1;              // no current field or subfield (also the document's key)
constexpr int kEnd = -3;               // the document's end
constexpr int kWin1250 = 3;            // code page numbers of the letter table
constexpr int kXrefChars = 60;         // characters of a plain cross-reference line
constexpr int kKeyCodes = 72;          // codes of the index-key form

std::string g_text, g_xref, g_file, g_joined;

int rowOf(int codepage) { return 2 * codepage + 3; }
int memoryRow() { return wsklitM >= 0 && wsklitM <= 3 ? rowOf(wsklitM) : 3; }
// One of the nine Polish letters (either case) of the database's code page.
bool polishLetter(uint8_t c) { return c >= 0x80 && WGtab(c, memoryRow(), 0, 2) != 0; }

// The definitions of each key in table order ([0] the document's, [e + 1]
// element e's), taken again for every document (the table is small).
std::vector<std::vector<const HtmlDef*>> g_byKey;

void indexDefs() {
  for (auto& v : g_byKey) v.clear();
  if (g_byKey.size() < static_cast<size_t>(OPIstr.count) + 1) g_byKey.resize(static_cast<size_t>(OPIstr.count) + 1);
  for (const HtmlDef& d : OPIhtm)
    if (d.key >= kHtmlDocument && d.key < OPIstr.count) g_byKey[static_cast<size_t>(d.key + 1)].push_back(&d);
}

const std::vector<const HtmlDef*>& defsOf(int key) {
  static const std::vector<const HtmlDef*> kNone;
  return key >= kHtmlDocument && static_cast<size_t>(key + 1) < g_byKey.size() ? g_byKey[static_cast<size_t>(key + 1)]
                                                                                : kNone;
}

// The first definition of a key, nullptr when none.
const HtmlDef* firstDef(int key) {
  const auto& v = defsOf(key);
  return v.empty() ? nullptr : v.front();
}

// ---- the document's text

struct Walk {
  std::string* out;
  bool opened = false;  // the document's opening text was written
};

void putText(Walk& w, int key, std::string HtmlDef::*which) {
  if (const HtmlDef* d = firstDef(key)) *w.out += d->*which;
}

void transition(Walk& w, int& current, int next) {
  const int a = current;
  current = next == kEnd ? kNone : next;
  if (a == kNone && next == kNone) {
    // The document's opening text opens the document, once: two fields
    // with nothing between them do not open it again.
    if (!w.opened) putText(w, kHtmlDocument, &HtmlDef::open);
    w.opened = true;
    return;
  }
  if (a == kNone && next == kEnd) return putText(w, kHtmlDocument, &HtmlDef::close);
  if (a == next) return putText(w, a, &HtmlDef::between);
  if (a != kNone) putText(w, a, &HtmlDef::close);
  if (next != kNone && next != kEnd) putText(w, next, &HtmlDef::open);
}

void putEscaped(std::string& out, uint8_t c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    default: break;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // A Polish letter in Windows 1250; another character of the database's
  // code page by its number, so that it stays itself in the page.
  if (polishLetter(c)) {
    out += static_cast<char>(WGtab(c, memoryRow(), rowOf(kWin1250), 4));
    return;
  }
  char ref[16];
  std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(plat::glyph(wsklitM, c)));
  out += ref;
}

// "~{n}": the number's reference when it names a character.
void putNumber(std::string& out, const uint8_t* t, int from, int to) {
  uint32_t v = 0;
  bool hex = from < to && (t[from] == 'x' || t[from] == 'X');
  int p = hex ? from + 1 : from;
  bool ok = p < to && to - p <= 8;
  for (; ok && p < to; ++p) {
    const int c = t[p];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else ok = false, d = 0;
    v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
  }
  const bool character = ok && v >= 32 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF) && !(v >= 0x7F && v < 0xA0);
  char ref[24];
  std::snprintf(ref, sizeof ref, "&#%u;", character ? v : 0xFFFDu);
  out += ref;
}

// The entries of T5a by the first character after "~", in table order.
struct EntityIndex {
  std::vector<int> rows[256];
  EntityIndex() {
    for (int k = 0; k < kT5aCount; ++k) rows[static_cast<uint8_t>(T5a[k].esc[0])].push_back(k);
  }
};

// The entity of the escape whose characters follow "~" at t[p..n): the
// entry, and in *used the characters consumed.
const HtmlEntity* entity(const uint8_t* t, int p, int n, int* used) {
  static const EntityIndex index;
  for (int k : index.rows[t[p]]) {
    const char* e = T5a[k].esc;
    // The first character matched already; "?" as the second takes any.
    if (e[1] == 0) {
      *used = 1;
      return &T5a[k];
    }
    if (p + 1 >= n || (e[1] != '?' && t[p + 1] != static_cast<uint8_t>(e[1]))) continue;
    if (e[2] == 0) {
      *used = e[1] == '?' ? 1 : 2;
      return &T5a[k];
    }
    if (p + 2 < n && t[p + 2] == static_cast<uint8_t>(e[2]) && e[3] == 0) {
      *used = 3;
      return &T5a[k];
    }
  }
  return nullptr;
}

// A byte written as it stands in a value (of every kind but the first
// word's, where a blank ends it).
bool plainHtml(uint8_t c) {
  return c >= ' ' && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '|' && c != '~';
}

// The value t[0..n) by the kind.
void putValue(const uint8_t* t, int n, int kind, std::string& out) {
  int p = 0;
  if (kind == 3) {
    while (p < n && t[p] != ' ') ++p;
  }
  while (p < n) {
    const uint8_t c = t[p];
    if (kind == 2 && c == ' ') return;
    if (plainHtml(c) && c != ' ') {
      // A run of plain bytes at once.
      int q = p + 1;
      while (q < n && plainHtml(t[q]) && !(kind == 2 && t[q] == ' ')) ++q;
      out.append(reinterpret_cast<const char*>(t + p), static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    if (c == '|' || c == 0xBA) {
      ++p;
      continue;
    }
    if (c != '~') {
      putEscaped(out, c);
      ++p;
      continue;
    }
    if (p + 1 >= n) return;  // a "~" at the end ends the value
    const uint8_t d = t[p + 1];
    if (d == '{') {
      int q = p + 2;
      while (q < n && t[q] != '}') ++q;
      if (q >= n) return;  // not closed: the value ends
      putNumber(out, t, p + 2, q);
      p = q + 2;  // the "}" and the fallback letter
      continue;
    }
    if ((d == '7' || d == '#') && p + 2 < n) {
      const uint8_t x = t[p + 2];
      if (d == '#') out += "<U>";
      putEscaped(out, x);
      out += d == '7' ? "'" : "</U>";
      p += 3;
      continue;
    }
    int used = 0;
    if (const HtmlEntity* e = entity(t, p + 1, n, &used)) {
      out += e->html;
      p += 1 + used;
      continue;
    }
    // Not in the entity table: marked, with the character's reference
    // when the UTF-8 table knows the escape.
    out += "**";
    int len = 0;
    const int row = WYP4wpr4(TABunik, t + p, n - p, &len);
    if (row >= 0) {
      const std::string utf8 = TABunik[row].ext;
      // The first character of the table's UTF-8 bytes.
      const uint8_t lead = static_cast<uint8_t>(utf8[0]);
      const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
      uint32_t v = extra == 0 ? lead : lead & (0x3F >> extra);
      for (int k = 1; k <= extra && k < static_cast<int>(utf8.size()); ++k) v = (v << 6) | (utf8[static_cast<size_t>(k)] & 0x3F);
      char ref[24];
      std::snprintf(ref, sizeof ref, "&#%u;", v);
      out += ref;
      p += len;
    } else {
      p += 2;
    }
  }
}

// The value of entry i by the definitions of its element.
void putValues(Walk& w, int i) {
  const int e = wyp::elementAt(i);
  const auto& defs = defsOf(e);
  if (defs.empty()) return;
  const bool earlier = wyp::occurrencesOf(e).front() < i;
  const uint8_t* t = wyp::textAt(i);
  const int n = wyp::textLength(t);
  const HtmlDef* prev = nullptr;
  for (const HtmlDef* d : defs) {
    if (prev) {
      *w.out += prev->close;
      *w.out += d->open;
    }
    prev = d;
    if (d->kind == 0 || (d->kind == 4 && earlier)) continue;
    putValue(t, n, d->kind, *w.out);
  }
}

// ---- cross references

void putFileLine(const std::string& text, const std::string& sep, std::string& out) {
  out += text;
  out += sep;
  out += g_file;
  out += '\n';
}

void plainXref(int i, std::string& out) {
  const uint8_t* t = wyp::textAt(i);
  std::string base;
  bool polish = false;
  for (int k = 0; k < kXrefChars && t[k] != kTextEnd; ++k) {
    const uint8_t c = t[k];
    base += c == ' ' ? '^' : static_cast<char>(c);
    polish = polish || polishLetter(c);
  }
  auto in = [&](int codepage) {
    std::string s = base;
    for (char& c : s) c = static_cast<char>(WGtab(static_cast<uint8_t>(c), memoryRow(), rowOf(codepage), 4));
    return s;
  };
  if (polish) {
    putFileLine(in(1), " ", out);
    putFileLine(in(2), " ", out);
  }
  putFileLine(in(kWin1250), " ", out);
}

void keyXref(int i, std::string& out) {
  const uint8_t* t = wyp::textAt(i);
  if (!g_joined.empty()) g_joined += ' ';
  g_joined.append(reinterpret_cast<const char*>(t), static_cast<size_t>(wyp::textLength(t)));
  uint8_t codes[kKeyCodes];
  int start = 0;
  const int n = KODt0(reinterpret_cast<const uint8_t*>(g_joined.data()), &start,
                      static_cast<int>(g_joined.size()), codes, kKeyCodes, 1, 0);
  std::string key;
  for (int k = 0; k < n; ++k) {
    const int c = DEKODspc(codes[k]);
    if (c != 0) key += static_cast<char>(c);
  }
  if (!key.empty() && key.back() == '^') key.pop_back();
  putFileLine(key, "   ", out);
}

bool chosen(int e) {
  for (int k = 0; k < 6 && nrq[k] >= 0; ++k)
    if (nrq[k] == e) return true;
  return false;
}

}  // namespace

int HTMLnaz(const uint8_t* tag, uint8_t sub) {
  const int f = SZSTRP(tag, 3);
  if (f < 0) return -kHtmlUnknownField;
  if (sub == '.') return f;
  if (sub == ' ') return f + 1 < OPIstr.count && CZYpole(f + 1) ? f + 1 : -kHtmlUnknownSub;
  for (int e = f + 1; e < OPIstr.count && CZYpole(e); ++e)
    if (OPInaz.el[e].nameLen > 0 && static_cast<uint8_t>(OPInaz.el[e].name[0]) == sub) return e;
  return -kHtmlUnknownSub;
}

int HTMLtxt(std::string& out) {
  out.clear();
  indexDefs();
  wyp::occurrences();
  Walk w{&out};
  int field = kNone, sub = kNone;
  for (int i = 0; i < wyp::entries(); ++i) {
    const int e = wyp::elementAt(i);
    if (CZYpole(e)) {
      transition(w, sub, e);
      putValues(w, i);
    } else {
      transition(w, sub, kNone);
      transition(w, field, e);
    }
    if (!wyp::fits(out.size())) return kWyTooLong;
  }
  transition(w, sub, kNone);
  transition(w, field, kNone);
  transition(w, field, kEnd);
  if (!wyp::fits(out.size())) return kWyTooLong;
  return 0;
}

void HTMLodsy(const std::string& name, std::string& out) {
  out.clear();
  g_file = name;
  g_joined.clear();
  for (int i = 0; i < wyp::entries(); ++i) {
    if (!wyp::isSubfieldEntry(i) || !chosen(wyp::elementAt(i))) continue;
    if (HTMLwsk) keyXref(i, out);
    else plainXref(i, out);
  }
}

int HTMLwyp() {
  const int r = HTMLtxt(g_text);
  if (r != 0) return r;
  if (g_text.empty()) return 0;
  if (tt1.empty()) return wyp::writeWhole(FDwy, g_text);
  const std::string name = tt1 + std::to_string(nrdok) + ".htm";
  // CR LF by hand: the file is made whole at once, never over another.
  std::string bytes;
  bytes.reserve(g_text.size() + g_text.size() / 16);
  for (char c : g_text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  const int fd = plat::create_with_content(name, bytes.data(), static_cast<uint32_t>(bytes.size()), 0664, false);
  if (fd < 0) {
    BLAN(kMsgCannotCreate);
    return kWySkipped;
  }
  // A page whose close fails may not be whole: the export says so and ends.
  if (plat::close(fd) != 0) return kWyWriteFailed;
  HTMLodsy(name, g_xref);
  return wyp::writeWhole(FDwy, g_xref);
}

int HTMLpr2(const std::string& path) {
  std::string data;
  // Read to one byte past what the work buffer takes, which tells a
  // description too long.
  const size_t room = DLBUF > 0 ? static_cast<size_t>(DLBUF) : 0;
  if (!plat::is_regular_file(path) || !plat::read_file_upto(path, room + 1, data)) {
    BLAN(kMsgCannotRead);
    return -1;
  }
  if (!wyp::fits(data.size())) {
    BLADa(MZ("Opis eksportu dłuższy niż $$$$$$ bajtów"), DLBUF);
    return -1;
  }
  size_t where = 0;
  const int r = HTMLopis(reinterpret_cast<const uint8_t*>(data.data()), data.size(), HTMLnaz, OPIhtm, &where);
  if (r == kHtmlTooMany) {
    BLADa(MZ("W opisie eksportu więcej niż $$$$$$ definicji"), kHtmlDefs);
    return -1;
  }
  if (r == kHtmlUnknownField || r == kHtmlUnknownSub) {
    BLAN(r == kHtmlUnknownField ? kMsgNoField : kMsgNoSubfield);
    return -1;
  }
  if (OPIhtm.empty()) {
    BLAD(MZ("W opisie eksportu nie ma żadnej definicji"));
    return -1;
  }
  return 0;
}

namespace {

// A line answer at pos (row * 100 + column) of at most w characters: its
// text, empty for Enter.
std::string answer(int pos, int w) {
  GOTOXY2(0x1000 + pos);
  char text[260] = {};
  const int n = scanjw(text, w);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// The cross references: 1 the one-file export, 0 the list given, -1
// abandoned.
int askXrefs() {
  CLREKRj(5, 22);
  EKRpri1(500, MZ("Podaj odsyłacze (\"*\" gdy eksport do jednego zbioru)"));
  int k = 0;
  for (int row = 6; k < 6;) {
    CLREKRi(row);
    EKRpri1(row * 100, "pole:");
    if (k == 0) {
      EKRpri1(1800, "Uwaga:");
      EKRpri1(1900, MZ("jeśli wyprowadzany tekst ma być w postaci takiej, jak idzie do indeksu"));
      EKRpri1(2000, MZ("poprzedź nazwę podpola znakiem '#'"));
    }
    const std::string f = answer(row * 100 + 6, 12);
    if (f.empty()) return k == 0 ? -1 : 0;
    if (k == 0 && f == "*") return 1;
    const int field = SZSTRP(reinterpret_cast<const uint8_t*>(f.data()), static_cast<int>(f.size()));
    if (field < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    EKRpri1(row * 100 + 20, "podpole:");
    std::string s = answer(row * 100 + 29, 13);
    if (k == 0 && !s.empty() && s[0] == '#') {
      HTMLwsk = 1;
      s.erase(0, 1);
    }
    if (s.empty()) continue;
    const int sub = SZSTRQ(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), field);
    if (sub < 0) {
      BLAN(kMsgNoSubfield);
      continue;
    }
    nrq[k++] = sub;
    nrq[k] = -1;
    ++row;
  }
  return 0;
}

}  // namespace

int HTMLpre() {
  OPIhtm.clear();
  tt1.clear();
  HTMLwsk = 0;
  for (int& q : nrq) q = -1;
  CLREKRj(5, 22);
  EKRpri1(2200, MZ("We wszystkich odpowiedziach: \"Enter\" = rezygnować"));
  EKRpri1(600, MZ("Podaj nazwę zbioru z opisem eksportu"));
  const std::string path = answer(700, 76);
  if (path.empty() || HTMLpr2(path) != 0) return -1;
  const int x = askXrefs();
  if (x < 0) return -1;
  if (x == 1) return 0;
  CLREKRj(14, 21);
  EKRpri1(1400, MZ("Podaj początek nazwy zbiorów wynikowych"));
  tt1 = answer(1500, 76);
  if (tt1.empty()) {
    for (int& q : nrq) q = -1;
    return -1;
  }
  return 0;
}
