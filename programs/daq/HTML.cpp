// The HTML writer (see HTML.h).
#include "programs/daq/HTML.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "exchange/KODWAR.h"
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
// "~G", "~T" and the apostrophe "~M" as the database shows them, the low
// double quote "~D" as the UTF-8 export writes it.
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
    {"i", "&hellip;"}, {"?", "&iquest;"}, {"x", "&times;"}, {"H", "&#294;"}, {"h", "&#295;"}, {"D", "&bdquo;"},
    {"G", "&quot;"}, {"y", "&rsquo;"}, {"z", "&lsquo;"}, {"P", "&rarr;"}, {"T", "&quot;"}, {"t", "&#1098;"},
    {"M", "&#39;"}, {"m", "&#1100;"}, {"~", "&#126;"}, {"<", "&laquo;"}, {">", "&raquo;"},
};
const int kT5aCount = static_cast<int>(sizeof T5a / sizeof T5a[0]);

namespace {

constexpr int kMsgCannotRead = 350;    // "Nie można otworzyć zbioru wejściowego"
constexpr int kMsgCannotCreate = 355;  // "Nie można otworzyć zbioru wyjściowego"
constexpr int kMsgNoSubfield = 270;    // "Nie ma takiego podpola"
constexpr int kMsgNoField = 275;       // "Nie ma takiego pola"
constexpr int kWin1250 = 3;            // code page numbers of the letter table
constexpr int kXrefChars = 60;         // characters of a plain cross-reference line
constexpr int kKeyCodes = 72;          // codes of the index-key form

std::string g_text, g_xref, g_file, g_joined;

int rowOf(int codepage) { return 2 * codepage + 3; }
int memoryRow() { return wsklitM >= 0 && wsklitM <= 3 ? rowOf(wsklitM) : 3; }
// One of the nine Polish letters (either case) of the database's code page.
bool polishLetter(uint8_t c) { return c >= 0x80 && WGtab(c, memoryRow(), 0, 2) != 0; }

// The first definition of a key in table order, nullptr when none.
const HtmlDef* firstDef(int key) {
  for (const HtmlDef& d : OPIhtm)
    if (d.key == key) return &d;
  return nullptr;
}

// ---- the document's text

void putText(HtmlWalk& w, int key, std::string HtmlDef::*which) {
  const HtmlDef* d = firstDef(key);
  if (!d) return;
  *w.out += d->*which;
  ++w.ilp1;
}

}  // namespace

void HTMLwy1(HtmlWalk& w, int& current, int next) {
  const int a = current;
  current = next == kHtmlEnd ? kHtmlNone : next;
  if (a == kHtmlNone && next == kHtmlNone) {
    // The document's opening text opens the document, once: two fields
    // with nothing between them do not open it again.
    if (!w.opened) putText(w, kHtmlDocument, &HtmlDef::open);
    w.opened = true;
    return;
  }
  if (a == kHtmlNone && next == kHtmlEnd) return putText(w, kHtmlDocument, &HtmlDef::close);
  if (a == next) return putText(w, a, &HtmlDef::between);
  if (a != kHtmlNone) putText(w, a, &HtmlDef::close);
  if (next != kHtmlNone && next != kHtmlEnd) putText(w, next, &HtmlDef::open);
}

namespace {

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

// One stored character at t[p..n) as the UTF-8 export writes it, its
// characters beyond ASCII as references: the bytes taken, 0 when it is an
// escape that names no character.
int putCharacter(std::string& out, const uint8_t* t, int p, int n) {
  static std::string u;
  u.clear();
  const int taken = kodwar::utf8Character(t + p, n - p, wsklitM, u);
  for (size_t k = 0; k < u.size();) {
    char32_t cp = 0;
    const int len = plat::decode_utf8(reinterpret_cast<const uint8_t*>(u.data()) + k, u.size() - k, &cp);
    if (len <= 0) break;  // the writer writes valid UTF-8 only
    k += static_cast<size_t>(len);
    if (cp < 0x80) {
      putEscaped(out, static_cast<uint8_t>(cp));
      continue;
    }
    char ref[24];
    std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(cp));
    out += ref;
  }
  return taken;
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

// A combining mark escape ("~{n}") may follow at t[q]: the letter before
// it is written with its marks, as the UTF-8 export writes them.
bool markMayFollow(const uint8_t* t, int q, int n) { return q + 1 < n && t[q] == '~' && t[q + 1] == '{'; }

}  // namespace

void HTMLwy3b(const uint8_t* t, int n, int kind, std::string& out) {
  int p = 0;
  if (kind == 3) {
    while (p < n && t[p] != ' ') ++p;
  }
  while (p < n) {
    const uint8_t c = t[p];
    if (kind == 2 && c == ' ') return;
    if (plainHtml(c) && c != ' ' && !markMayFollow(t, p + 1, n)) {
      // A run of plain bytes at once.
      int q = p + 1;
      while (q < n && plainHtml(t[q]) && !(kind == 2 && t[q] == ' ') && !markMayFollow(t, q + 1, n)) ++q;
      out.append(reinterpret_cast<const char*>(t + p), static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    if (c == '|' || c == 0xBA) {
      ++p;
      continue;
    }
    if (c != '~') {
      // A Polish letter in Windows 1250; any other character (with the
      // marks stored after it) as the UTF-8 export writes it.
      if (polishLetter(c)) {
        putEscaped(out, c);
        ++p;
      } else if (c < 0x80 && !markMayFollow(t, p + 1, n)) {
        putEscaped(out, c);
        ++p;
      } else {
        p += std::max(1, putCharacter(out, t, p, n));
      }
      continue;
    }
    if (p + 1 >= n) return;  // a "~" at the end ends the value
    const uint8_t d = t[p + 1];
    if (d == '{') {
      int q = p + 2;
      while (q < n && t[q] != '}') ++q;
      if (q >= n) return;  // not closed: the value ends
      p += std::max(1, putCharacter(out, t, p, n));
      continue;
    }
    // "~7x", x with the apostrophe-like caron: as the UTF-8 export writes
    // it (d' as the letter with the caron, another letter with the comma
    // above right after it).
    if (d == '7' && p + 2 < n) {
      p += std::max(1, putCharacter(out, t, p, n));
      continue;
    }
    if (d == '#' && p + 2 < n) {
      out += "<U>";
      putEscaped(out, t[p + 2]);
      out += "</U>";
      p += 3;
      continue;
    }
    int used = 0;
    if (const HtmlEntity* e = entity(t, p + 1, n, &used)) {
      out += e->html;
      p += 1 + used;
      continue;
    }
    // Not in the entity table: marked, and the character as the UTF-8
    // export writes it when the escape names one; else the "~" and the
    // character after it are passed over.
    out += "**";
    const int taken = putCharacter(out, t, p, n);
    p += taken > 0 ? taken : 2;
  }
}

void HTMLwy3(HtmlWalk& w, int i) {
  const int e = wyp::elementAt(i);
  const bool earlier = wyp::occurrencesOf(e).front() < i;
  const uint8_t* t = wyp::textAt(i);
  const int n = wyp::textLength(t);
  const HtmlDef* prev = nullptr;
  for (const HtmlDef& def : OPIhtm) {
    if (def.key != e) continue;
    const HtmlDef* d = &def;
    if (prev) {
      *w.out += prev->close;
      *w.out += d->open;
      w.ilp1 += 2;
    }
    prev = d;
    if (d->kind == 0 || (d->kind == 4 && earlier)) continue;
    HTMLwy3b(t, n, d->kind, *w.out);
    ++w.ilp1;
  }
}

namespace {

// ---- cross references

void putFileLine(const std::string& text, const std::string& sep, const std::string& file, std::string& out) {
  out += text;
  out += sep;
  out += file;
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
    putFileLine(in(1), " ", g_file, out);
    putFileLine(in(2), " ", g_file, out);
  }
  putFileLine(in(kWin1250), " ", g_file, out);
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
  wyp::occurrences();
  HtmlWalk w{&out};
  int nrp = kHtmlNone;  // the current field's key
  int sub = kHtmlNone;  // the current subfield's key
  for (int i = 0; i < wyp::entries(); ++i) {
    const int e = wyp::elementAt(i);
    if (CZYpole(e)) {
      HTMLwy1(w, sub, e);
      HTMLwy3(w, i);
    } else {
      HTMLwy1(w, sub, kHtmlNone);
      HTMLwy1(w, nrp, e);
    }
    if (!wyp::fits(w.ilp2())) return kWyTooLong;
  }
  HTMLwy1(w, sub, kHtmlNone);
  HTMLwy1(w, nrp, kHtmlNone);
  HTMLwy1(w, nrp, kHtmlEnd);
  if (!wyp::fits(w.ilp2())) return kWyTooLong;
  return 0;
}

void HTMLwy5a(const uint8_t* value, int n, std::string& joined, const std::string& file, std::string& out) {
  if (!joined.empty()) joined += ' ';
  joined.append(reinterpret_cast<const char*>(value), static_cast<size_t>(n));
  uint8_t codes[kKeyCodes];
  int start = 0;
  const int count = KODt0(reinterpret_cast<const uint8_t*>(joined.data()), &start, static_cast<int>(joined.size()),
                          codes, kKeyCodes, 1, 0);
  std::string key;
  for (int k = 0; k < count; ++k) {
    const int c = DEKODspc(codes[k]);
    if (c != 0) key += static_cast<char>(c);
  }
  if (!key.empty() && key.back() == '^') key.pop_back();
  putFileLine(key, "   ", file, out);
}

void HTMLwy5(const std::string& name, std::string& out) {
  out.clear();
  g_file = name;
  g_joined.clear();
  for (int i = 0; i < wyp::entries(); ++i) {
    if (!wyp::isSubfieldEntry(i) || !chosen(wyp::elementAt(i))) continue;
    const uint8_t* t = wyp::textAt(i);
    if (HTMLwsk) HTMLwy5a(t, wyp::textLength(t), g_joined, g_file, out);
    else plainXref(i, out);
  }
}

int HTMLwy6(const std::string& name, const std::string& text) {
  // CR LF by hand: the file is made whole at once, never over another.
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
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
  return 0;
}

int HTMLwyp() {
  const int r = HTMLtxt(g_text);
  if (r != 0) return r;
  if (g_text.empty()) return 0;
  const size_t tt1n = tt1.size();
  if (tt1n == 0) return wyp::writeWhole(g_text);
  const std::string name = tt1 + std::to_string(nrdok) + ".htm";
  if (const int w = HTMLwy6(name, g_text); w != 0) return w;
  HTMLwy5(name, g_xref);
  return wyp::writeWhole(g_xref);
}

int HTMLpr2(const std::string& path) {
  std::string data;
  // Read to one byte past what the work buffer takes, which tells a
  // description too long.
  const size_t room = DLBUF > 0 ? static_cast<size_t>(DLBUF) : 0;
  if (!plat::read_file_upto(path, room + 1, data)) {
    BLAwejN(kMsgCannotRead, path);
    return -1;
  }
  if (!wyp::fits(data.size())) {
    BLADa(MZ("Opis eksportu dłuższy niż $$$$$$ bajtów"), DLBUF);
    return -1;
  }
  return HTMLpr3(data);
}

int HTMLpr3(const std::string& text) {
  size_t where = 0;
  const int r = HTMLopis(reinterpret_cast<const uint8_t*>(text.data()), text.size(), HTMLnaz, OPIhtm, &where);
  if (r == kHtmlTooMany) {
    BLADa(MZ("W opisie eksportu więcej niż $$$$$$ definicji"), kHtmlDefs);
    return -1;
  }
  if (r == kHtmlUnknownField || r == kHtmlUnknownSub) {
    BLAN(r == kHtmlUnknownField ? kMsgNoField : kMsgNoSubfield);
    return -1;
  }
  if (r == kHtmlBadNumber) {
    BLAN(935);  // "Niepoprawny numer"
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

}  // namespace

int HTMLpr1() {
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
  const int x = HTMLpr1();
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
