// Texts of the statistics tests: UTF-8 written in a test, turned into the
// bytes of a code page through the platform's glyph tables (so that the
// expected bytes do not come from the loans tables under test).
#pragma once

#include <cstdint>
#include <string>

#include "platform/codepage.h"

namespace statstest {

// The text in code page cp (0 Mazovia, 1 IBM Latin 2, 2 ISO 8859-2,
// 3 Windows 1250).
inline std::string inPage(const std::string& utf8, int cp) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const int more = (b & 0xE0) == 0xC0 ? 1 : 2;
    char32_t c = b & (more == 1 ? 0x1F : 0x0F);
    for (int k = 1; k <= more; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + more;
    out.push_back(static_cast<char>(plat::byte_for(cp, c)));
  }
  return out;
}

// A subfield text as the classifiers get it: ended by 0xFD.
inline std::string subfield(const std::string& utf8, int cp) { return inPage(utf8, cp) + '\xFD'; }

}  // namespace statstest
