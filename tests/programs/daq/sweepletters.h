// The letters the coding sweeps take: every letter of the Latin (ASCII,
// Latin-1 to Latin Extended-B), Greek, Cyrillic and Vietnamese blocks.
#pragma once

#include <vector>

namespace daqtest {

inline std::vector<char32_t> sweepLetters() {
  std::vector<char32_t> letters;
  for (char32_t c = 'A'; c <= 'z'; ++c)
    if (c <= 'Z' || c >= 'a') letters.push_back(c);
  for (char32_t c = 0xC0; c <= 0x24F; ++c) letters.push_back(c);
  for (char32_t c = 0x386; c <= 0x3CE; ++c) letters.push_back(c);
  for (char32_t c = 0x400; c <= 0x45F; ++c) letters.push_back(c);
  for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) letters.push_back(c);
  return letters;
}

}  // namespace daqtest
