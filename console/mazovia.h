// Program texts are kept in the Mazovia code page.  The sources are UTF-8, so
// a text is written as MZ("Operację przerwano") and turned into Mazovia bytes
// when the program is compiled; a character Mazovia lacks stops the build.
#pragma once

#include <array>
#include <cstddef>

namespace qel {

template <std::size_t N>
struct Utf8Lit {
  char s[N];
  constexpr Utf8Lit(const char (&a)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};

// The Mazovia byte of a character of a program text (ASCII stays itself).
constexpr unsigned char mazovia_byte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  switch (c) {
    case U'ą': return 134;
    case U'ć': return 141;
    case U'ę': return 145;
    case U'ł': return 146;
    case U'ń': return 164;
    case U'ó': return 162;
    case U'ś': return 158;
    case U'ź': return 166;
    case U'ż': return 167;
    case U'Ą': return 143;
    case U'Ć': return 149;
    case U'Ę': return 144;
    case U'Ł': return 156;
    case U'Ń': return 165;
    case U'Ó': return 163;
    case U'Ś': return 152;
    case U'Ź': return 160;
    case U'Ż': return 161;
    case U'°': return 248;
    default: break;
  }
  throw "character not in the Mazovia code page";
}

// Walks the UTF-8 text; calls f with each character.
template <std::size_t N, typename F>
constexpr void utf8_each(const char (&s)[N], F f) {
  std::size_t i = 0;
  while (i + 1 < N) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int more;
    if (b < 0x80) { c = b; more = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; more = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; more = 2; }
    else throw "bad UTF-8 in a program text";
    ++i;
    for (int k = 0; k < more; ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    f(c);
  }
}

// The bytes a program text takes in Mazovia, with its terminator.
template <Utf8Lit L>
consteval std::size_t mazovia_size() {
  std::size_t n = 0;
  utf8_each(L.s, [&](char32_t) { ++n; });
  return n + 1;
}

// A program text turned into Mazovia bytes at compile time.
template <Utf8Lit L>
consteval std::array<char, mazovia_size<L>()> mazovia_text() {
  std::array<char, mazovia_size<L>()> out{};
  std::size_t n = 0;
  utf8_each(L.s, [&](char32_t c) { out[n++] = static_cast<char>(mazovia_byte(c)); });
  out[n] = 0;
  return out;
}

template <Utf8Lit L>
struct MazText {
  static constexpr std::array<char, mazovia_size<L>()> text = mazovia_text<L>();
};

}  // namespace qel

// A program text in Mazovia, zero-terminated, with static storage.
#define MZ(s) (::qel::MazText<::qel::Utf8Lit(s)>::text.data())
