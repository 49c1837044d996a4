// The MARC-8 reader: escape sequences, the codes of the LC tables and the
// canonical decompositions looked up, a value read by its designations,
// and the escape of kept bytes found in a stored text (see MARC8.h).
//
// Contract: decode appends one character per code read, each followed by
// the combining marks that stood before it; a byte no set in force reads
// is kUnread + the byte, marks the value ended on follow kDangling.  The
// lookups take the generated tables (MARC8tab.cpp) as they are sorted:
// kKody by set and code, kRozklad by character.
#include "exchange/MARC8.h"

#include <algorithm>
#include <vector>

namespace marc8 {

namespace {

bool finalByte(uint8_t c) { return c >= 0x30 && c <= 0x7E; }

int hexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The set of the tables a designated set reads from.
int tableSet(int set) { return set & 0xFF; }

// The preferred code of each character, by the character.
const std::vector<const Kod*>& byChar() {
  static const std::vector<const Kod*> v = [] {
    std::vector<const Kod*> r;
    for (int k = 0; k < kKodyN; ++k)
      if (kKody[k].flags & kPreferred) r.push_back(&kKody[k]);
    std::sort(r.begin(), r.end(), [](const Kod* a, const Kod* b) { return a->ucs < b->ucs; });
    return r;
  }();
  return v;
}

// The decompositions by their second half: first and mark to cp.
struct Compose {
  uint32_t first, mark, cp;
};
const std::vector<Compose>& compositions() {
  static const std::vector<Compose> v = [] {
    std::vector<Compose> r;
    for (int k = 0; k < kRozkladN; ++k)
      if (kRozklad[k].second != 0 && kRozklad[k].composes) r.push_back({kRozklad[k].first, kRozklad[k].second, kRozklad[k].cp});
    std::sort(r.begin(), r.end(), [](const Compose& a, const Compose& b) {
      return a.first != b.first ? a.first < b.first : a.mark != b.mark ? a.mark < b.mark : a.cp < b.cp;
    });
    return r;
  }();
  return v;
}

}  // namespace

bool designation(const uint8_t* p, int n, Designation* d) {
  if (n < 2 || p[0] != kEsc) return false;
  const uint8_t a = p[1];
  if (a == 'g' || a == 'b' || a == 'p') {
    *d = {2, 0, kTechnique1 + a};
    return true;
  }
  if (a == 's') {
    *d = {2, 0, kAscii};
    return true;
  }
  if ((a == '(' || a == ',' || a == ')' || a == '-') && n >= 3 && finalByte(p[2])) {
    *d = {3, (a == ')' || a == '-') ? 1 : 0, p[2]};
    return true;
  }
  if (a != '$' || n < 3) return false;
  const uint8_t b = p[2];
  if ((b == '(' || b == ',' || b == ')' || b == '-') && n >= 4 && finalByte(p[3])) {
    *d = {4, (b == ')' || b == '-') ? 1 : 0, kMultibyte + p[3]};
    return true;
  }
  if (finalByte(b)) {
    *d = {3, 0, kMultibyte + b};
    return true;
  }
  return false;
}

const Kod* kod(int set, uint32_t code) {
  const Kod* end = kKody + kKodyN;
  const Kod* k = std::lower_bound(kKody, end, Kod{static_cast<uint8_t>(set), 0, code, 0}, [](const Kod& a, const Kod& b) {
    return a.set != b.set ? a.set < b.set : a.code < b.code;
  });
  return k != end && k->set == set && k->code == code ? k : nullptr;
}

const Kod* kodOf(char32_t cp) {
  const std::vector<const Kod*>& v = byChar();
  const auto k = std::lower_bound(v.begin(), v.end(), cp, [](const Kod* a, char32_t c) { return a->ucs < c; });
  return k != v.end() && (*k)->ucs == cp ? *k : nullptr;
}

bool decompose(char32_t cp, char32_t* first, char32_t* mark) {
  const Rozklad* end = kRozklad + kRozkladN;
  const Rozklad* r = std::lower_bound(kRozklad, end, cp, [](const Rozklad& a, char32_t c) { return a.cp < c; });
  if (r == end || r->cp != cp) return false;
  *first = r->first;
  *mark = r->second;
  return true;
}

char32_t compose(char32_t first, char32_t mark) {
  const std::vector<Compose>& v = compositions();
  const auto c = std::lower_bound(v.begin(), v.end(), Compose{first, mark, 0}, [](const Compose& a, const Compose& b) {
    return a.first != b.first ? a.first < b.first : a.mark < b.mark;
  });
  return c != v.end() && c->first == first && c->mark == mark ? c->cp : 0;
}

int combiningClass(char32_t cp) {
  const Klasa* end = kKlasy + kKlasyN;
  const Klasa* k = std::lower_bound(kKlasy, end, cp, [](const Klasa& a, char32_t c) { return a.cp < c; });
  return k != end && k->cp == cp ? k->ccc : 0;
}

void canonicalOrder(std::u32string& marks) {
  // Each run of marks with a class (one of class 0 stays where it is).
  const auto byClass = [](char32_t a, char32_t b) { return combiningClass(a) < combiningClass(b); };
  for (auto run = marks.begin(); run != marks.end();) {
    auto stop = run;
    while (stop != marks.end() && combiningClass(*stop) != 0) ++stop;
    std::stable_sort(run, stop, byClass);
    run = stop == marks.end() ? stop : stop + 1;
  }
}

void decode(const uint8_t* p, size_t n, std::u32string& out) {
  int g0 = kAscii, g1 = kAnsel;
  // Combining marks read before their character, in their order.
  std::u32string marks;
  auto character = [&](char32_t c) {
    out += c;
    out += marks;
    marks.clear();
  };
  for (size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    if (b == kEsc) {
      Designation d;
      if (designation(p + i, static_cast<int>(n - i), &d)) {
        (d.g == 0 ? g0 : g1) = d.set;
        i += static_cast<size_t>(d.length);
      } else {
        out += kUnread + b;
        ++i;
      }
      continue;
    }
    if (b == ' ') {
      character(U' ');
      ++i;
      continue;
    }
    // A character of a multibyte set is three bytes of the same half, any
    // of 0x21-0x7F first (EACC's row 0x7F holds punctuation), the second
    // and third any (the tables have 0x20 and 0x14 there): a blank only
    // where a character begins.
    const auto multibyte = [](int set) { return set >= kMultibyte && set < kTechnique1; };
    int set = 0;
    bool high = false;
    if (b >= 0x21 && (b <= 0x7E || (b == 0x7F && multibyte(g0)))) set = g0;
    else if (b >= 0xA1 && (b <= 0xFE || multibyte(g1))) set = g1, high = true;
    else if (b >= 0x88 && b <= 0x8E) set = kAnsel;
    const size_t len = multibyte(set) ? 3 : 1;
    uint32_t code = 0;
    for (size_t k = 0; k < len && set != 0; ++k) {
      const uint8_t c = i + k < n ? p[i + k] : 0;
      if (k > 0 && (i + k >= n || (c >= 0x80) != high)) set = 0;
      code = code << 8 | (b >= 0x88 && b <= 0x8E ? c : c & 0x7F);
    }
    const Kod* k = set != 0 ? kod(tableSet(set), code) : nullptr;
    if (!k) {
      // The set that did not read it, so that the byte can be kept with
      // its designation.
      const bool right = b >= 0x80;
      if (right ? g1 != kAnsel : g0 != kAscii) out += kDesignated + (right ? 0x1000 : 0) + static_cast<char32_t>(right ? g1 : g0);
      out += kUnread + b;
      ++i;
      continue;
    }
    i += len;
    if (k->flags & kRightHalf) continue;
    if (k->flags & kCombining) marks += static_cast<char32_t>(k->ucs);
    else character(static_cast<char32_t>(k->ucs));
  }
  if (!marks.empty()) {
    out += kDangling;
    out += marks;
  }
}

int keptBytes(const uint8_t* t, int avail, std::string* bytes) {
  if (avail < 5 || t[0] != '~' || t[1] != '{' || t[2] != '#') return 0;
  int p = 3;
  if (bytes) bytes->clear();
  for (; p + 1 < avail && t[p] != '}'; p += 2) {
    const int hi = hexDigit(t[p]), lo = hexDigit(t[p + 1]);
    if (hi < 0 || lo < 0) return 0;
    if (bytes) *bytes += static_cast<char>(hi << 4 | lo);
  }
  if (p >= avail || t[p] != '}') return 0;
  // The brace and the fallback letter.
  return p + 1 < avail ? p + 2 : p + 1;
}

}  // namespace marc8
