// The MARC-8 writer: one value's characters as G0 and G1 bytes with the
// escape sequences that switch G0 (see MARC8.h).
//
// Contract: ANSEL codes go to G1 and leave G0 as it is; any other set is
// designated as G0 when it is not in force; bytes kept as they came are
// written as they are, and the sets they designate are in force after
// them; a value this writer switched away from ASCII ends in ASCII.
#include "exchange/MARC8.h"

namespace marc8 {

namespace {

const char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string designationBytes(int g, int set) {
  std::string d(1, static_cast<char>(kEsc));
  if (set >= kTechnique1) {
    d += static_cast<char>(set & 0xFF);
  } else if (set >= kMultibyte) {
    d += '$';
    if (g != 0) d += ')';
    d += static_cast<char>(set & 0xFF);
  } else {
    d += g == 0 ? '(' : ')';
    d += static_cast<char>(set);
  }
  return d;
}

void keptEscape(const uint8_t* p, size_t n, std::string& out) {
  out += "~{#";
  for (size_t k = 0; k < n; ++k) {
    out += kHex[p[k] >> 4];
    out += kHex[p[k] & 15];
  }
  out += "}?";
}

void Out::toG0(int set) {
  if (g0_ == set) return;
  out_ += designationBytes(0, set);
  g0_ = set;
  own_ = set != kAscii;
}

void Out::ascii(const char* p, size_t n) {
  if (n == 0) return;
  toG0(kAscii);
  out_.append(p, n);
}

void Out::ansel(const char* p, size_t n) {
  toG0(kAscii);
  out_.append(p, n);
}

int setOf(const Kod& k) {
  return k.set == 'g' || k.set == 'b' || k.set == 'p' ? kTechnique1 + k.set
         : k.set == '1'                             ? kMultibyte + k.set
                                                    : k.set;
}

void Out::put(const Kod& k) {
  if (k.set == kAnsel) {
    out_ += static_cast<char>(k.code >= 0x80 ? k.code : k.code | 0x80);
    return;
  }
  const int set = setOf(k);
  toG0(set);
  if (set >= kMultibyte && set < kTechnique1) {
    out_ += static_cast<char>(k.code >> 16 & 0xFF);
    out_ += static_cast<char>(k.code >> 8 & 0xFF);
  }
  out_ += static_cast<char>(k.code & 0xFF);
}
void Out::kept(const uint8_t* p, size_t n) {
  out_.append(reinterpret_cast<const char*>(p), n);
  for (size_t k = 0; k < n; ++k) {
    Designation d;
    if (p[k] != kEsc || !designation(p + k, static_cast<int>(n - k), &d)) continue;
    if (d.g == 0) {
      g0_ = d.set;
      own_ = false;
    }
    k += static_cast<size_t>(d.length - 1);
  }
}

void Out::end() {
  if (g0_ != kAscii && own_) toG0(kAscii);
}

}  // namespace marc8
