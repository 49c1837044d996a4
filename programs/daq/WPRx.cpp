// The XML reader of the import (see WPRx.h).
#include "programs/daq/WPRx.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "exchange/KODWAR.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/ascii.h"
#include "storage/description.h"

char XMLzna[24] = "";

namespace {

constexpr int kTagMost = 21;  // characters of the record tag

// 0 UTF-8, else the code page of plat::glyph (2 ISO-8859-2, 3 windows-1250).
int g_coding = 0;
// The record tag upper-cased, with and without the closing "</".
std::string g_open;
std::string g_close;
// The subfields by their names in the mask (the first in structure order);
// the names themselves in g_nameTexts.
std::vector<std::string> g_nameTexts;
std::unordered_map<std::string_view, int> g_names;
// The content of the current record: g_size bytes of g_content.
std::string g_content;
size_t g_size = 0;

inline int next() {
  if (rob1 < rob3) return rob[rob1++];
  return WPRraw();
}

// The encoding named by the XML declaration at the file's start.
int declared() {
  char head[256];
  const int32_t got = plat::pread_input(FDwe, head, sizeof head - 1, 0);
  if (got <= 0) return 0;
  std::string h(head, static_cast<size_t>(got));
  const size_t end = h.find("?>");
  if (h.find("<?xml") == std::string::npos || end == std::string::npos) return 0;
  h.resize(end);
  for (char& c : h) c = static_cast<char>(asciiUpper(static_cast<unsigned char>(c)));
  size_t at = h.find("ENCODING");
  if (at == std::string::npos) return 0;
  at = h.find_first_of("\"'", at);
  if (at == std::string::npos) return 0;
  const size_t close = h.find(h[at], at + 1);
  const std::string e = h.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
  if (e == "ISO-8859-2" || e == "ISO8859-2" || e == "LATIN2" || e == "ISO_8859-2") return 2;
  if (e == "WINDOWS-1250" || e == "CP1250" || e == "WIN-1250") return 3;
  return 0;
}

void names() {
  g_names.clear();
  g_nameTexts.clear();
  const int n = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  std::vector<int> elements;
  for (int e = 0; e < n; ++e) {
    if (!CZYpole(e)) continue;
    const MaskElement& m = OPInaz.el[e];
    std::string s(m.name, m.nameLen > kElementNameSize ? kElementNameSize : m.nameLen);
    for (char& c : s)
      if (static_cast<unsigned char>(c) == kNameFiller) c = ' ';
    g_nameTexts.push_back(s);
    elements.push_back(e);
  }
  for (size_t k = 0; k < elements.size(); ++k) g_names.emplace(g_nameTexts[k], elements[k]);
}

struct Entity {
  const char* text;
  char c;
};
const Entity TABxml[] = {{"&nbsp;", ' '}, {"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};

// "&#n;" or "&#xh;" at s: its length and code point, 0 when it is none.
int reference(const char* s, size_t n, char32_t* cp) {
  if (n < 4 || s[0] != '&' || s[1] != '#') return 0;
  size_t k = 2;
  const bool hex = s[k] == 'x' || s[k] == 'X';
  if (hex) ++k;
  // The digits read whole, leading zeros and all: a run past the last
  // code point is no reference, never its first digits.
  int64_t v = 0;
  size_t digits = 0;
  if (plat::number_digits_in(std::string_view(s + k, n - k), hex ? 16 : 10, 0x10FFFF, &v, &digits) !=
      plat::kNumberRead)
    return 0;
  k += digits;
  if (k >= n || s[k] != ';') return 0;
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = static_cast<char32_t>(v);
  return static_cast<int>(k + 1);
}

// The text [s, s + n) of an element as a value: the entities and
// character references decoded and a byte of a single-byte encoding taken
// to its character, all as UTF-8, which exchange/KODWAR converts as the
// ISO import converts a UTF-8 value (one stored form per character, the
// combining marks with their letter, a byte that starts no character as
// "~N" and the byte).
void putText(const char* s, size_t n, bool control) {
  static std::string u, stored;
  u.clear();
  for (size_t k = 0; k < n;) {
    const uint8_t c = static_cast<uint8_t>(s[k]);
    if (c == '&') {
      const Entity* hit = nullptr;
      for (const Entity& e : TABxml) {
        const size_t l = std::strlen(e.text);
        if (k + l <= n && std::memcmp(s + k, e.text, l) == 0) {
          hit = &e;
          k += l;
          break;
        }
      }
      if (hit) {
        u += hit->c;
        continue;
      }
      char32_t cp = 0;
      if (const int l = reference(s + k, n - k, &cp)) {
        // A control character given by its number is one as any other
        // reader brings it (stored as a blank and said); DEL a blank.
        if (cp == 127) u += ' ';
        else plat::append_utf8(u, cp);
        k += static_cast<size_t>(l);
        continue;
      }
      u += '&';
      ++k;
    } else if (c < 128 || g_coding == 0) {
      u += static_cast<char>(c);
      ++k;
    } else {
      // A byte the file's code page has no character for is left as it
      // is: in the UTF-8 text it starts no character (Windows 1250 lacks
      // only bytes that continue one), so it is stored as a byte not read,
      // "~N" and the byte, as the ISO import of that coding stores it.
      const char32_t cp = plat::glyph(g_coding, c);
      if (cp == 0xFFFD) u += static_cast<char>(c);
      else plat::append_utf8(u, cp);
      ++k;
    }
  }
  kodwar::ReadOptions o;
  o.coding = kodwar::Coding::kUtf8;
  o.codePage = wsklitM;
  // In a 00x field a blank and "|" are "+" and "!", as the ISO import
  // stores them: each keeps its place (packing makes a run of blanks one).
  if (control) o.blank = '+', o.bar = '!';
  stored.clear();
  // A control character is stored as a blank, a byte that starts no
  // character (a malformed sequence) as "~N" and the byte, each said with
  // its record.
  struct Said : kodwar::ReadHooks {
    Said() { told = 0; }
    void control(uint8_t byte) override { WPRster(byte); }
    void unread(uint8_t byte) override { WPRbzn(byte); }
  } said;
  kodwar::read(reinterpret_cast<const uint8_t*>(u.data()), u.size(), o, &said, stored);
  WPRputN(stored.data(), static_cast<int32_t>(stored.size()));
}

// Shows an element that names no subfield; Esc awaited.
void WPRxpbl(const std::string& tag) {
  // Noted for the end of the import, each tag once with its count (a file
  // of another form would otherwise ask for Esc at every element).
  std::string t = tag.substr(0, 36);
  for (char& c : t)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  WPRnieznana(MZ("W strukturze dokumentu brak podpola: ") + t);
}

// The next element from pos: the "<" and the text's start and end; false
// when none follows.
bool WPRxkol(size_t& pos, size_t& lt, size_t& start, size_t& end) {
  const std::string_view c(g_content.data(), g_size);
  for (;;) {
    lt = c.find('<', pos);
    if (lt == std::string_view::npos) return false;
    if (lt + 1 < c.size() && c[lt + 1] == '/') {
      pos = lt + 1;
      continue;
    }
    const size_t gt = c.find('>', lt);
    if (gt == std::string_view::npos) return false;
    if (gt > lt + 1 && c[gt - 1] == '/') {
      pos = gt + 1;
      continue;
    }
    start = gt + 1;
    end = c.find('<', start);
    if (end == std::string_view::npos) end = c.size();
    return true;
  }
}

void WPRx2() {
  size_t pos = 0, lt, start, end;
  while (WPRxkol(pos, lt, start, end)) {
    pos = end;
    const std::string_view tag(g_content.data() + lt + 1, start - 1 - (lt + 1));
    const auto hit = g_names.find(tag);
    if (hit == g_names.end()) {
      WPRxpbl(std::string(tag));
      continue;
    }
    const int q = hit->second;
    const int32_t entries = iii, at = yyy;
    const int field = DAJPPS(q);
    WPRent(field, false);
    WPRent(q, false);
    const MaskElement& m = OPInaz.el[field];
    putText(g_content.data() + start, end - start, m.nameLen >= 2 && m.name[0] == '0' && m.name[1] == '0');
    WPRend();
    if (WPRfull()) {
      WPRback(entries, at);
      BlaWej((MZ("Za długa wartość pola, pominięta") + WPRgdzie()).c_str());
    }
  }
}

// Finds the next record and holds its content: 0, 1 a record too large
// (reported, passed over), -1 the end of the input.
int WPRx1() {
  const size_t n = g_open.size();
  size_t m = 0;
  while (m < n) {
    const int c = next();
    if (c < 0) return -1;
    const int u = asciiUpper(c);
    if (u == static_cast<unsigned char>(g_open[m])) ++m;
    else m = u == '<' ? 1 : 0;
  }
  // The content is gathered in g_content, which holds the input buffer's
  // size; one byte more than that makes the record too large.
  if (g_content.size() != static_cast<size_t>(kRobSize)) g_content.assign(static_cast<size_t>(kRobSize), 0);
  char* out = g_content.data();
  size_t o = 0;
  bool tooLarge = false;
  const size_t k = g_close.size();
  const unsigned char first = static_cast<unsigned char>(g_close[0]);
  size_t mc = 0;
  for (;;) {
    // Plain bytes straight from the input buffer while no closing tag is
    // being matched.
    if (mc == 0 && !tooLarge) {
      const unsigned char* p = rob + rob1;
      const unsigned char* e = rob + rob3;
      size_t room = static_cast<size_t>(kRobSize) - o;
      if (static_cast<size_t>(e - p) > room) e = p + room;
      while (p < e && *p > ' ' && *p != first) out[o++] = static_cast<char>(*p++);
      rob1 = static_cast<int32_t>(p - rob);
    }
    int c = next();
    if (c < 0) return -1;
    // A line end or a tab stays: in an element's text it is a control
    // character as every reader takes one (a blank, said with the record);
    // between elements it is in no text.  Blanks stay as they are: in an
    // element's text they are its data, as in a record of any other form.
    const int u = asciiUpper(c);
    if (u == static_cast<unsigned char>(g_close[mc])) ++mc;
    else mc = u == '<' ? 1 : 0;
    if (!tooLarge) {
      if (o >= static_cast<size_t>(kRobSize)) {
        tooLarge = true;
      } else {
        out[o++] = static_cast<char>(c);
      }
    }
    if (mc == k) break;
  }
  if (tooLarge) {
    blawej2();
    return 1;
  }
  g_size = o - k;
  return 0;
}

}  // namespace

int WPRxpoc1(const std::string& tag) {
  std::string t = tag.substr(0, kTagMost);
  for (char& c : t) c = static_cast<char>(asciiUpper(static_cast<unsigned char>(c)));
  g_open = "<" + t + ">";
  g_close = "</" + t + ">";
  std::memcpy(XMLzna, g_open.c_str(), g_open.size() + 1);
  WPRrawpoc();
  g_coding = declared();
  names();
  return 0;
}

int WPRxpoc() {
  CLREKRi(17);
  EKRpri1(1700, MZ("Podaj znacznik dla dokumentu:"));
  GOTOXY2(0x1000 + 1730);
  KURSOR(1);
  char answer[100];
  // The tag buffer holds 21 characters: the answer is no longer.
  const int n = scanjw(answer, kTagMost);
  KURSOR(0);
  if (n <= 0) return -1;
  return WPRxpoc1(std::string(answer, static_cast<size_t>(n)));
}

int WPRx() {
  for (;;) {
    WPRclr();
    const int r = WPRx1();
    if (r < 0) return -1;
    if (r > 0) return 1;
    WPRx2();
    return WPRfin(false);
  }
}
