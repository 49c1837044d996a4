// The texts of the coding sweeps: seeded random runs of every script
// (Latin with 0 to 3 marks in random order, Greek, Cyrillic, Hebrew with
// points, Arabic with vowel signs, Vietnamese, CJK, signs), a run of every
// ordered pair of scripts side by side (a set switch between them in
// MARC-8).
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "exchange/MARC8.h"

namespace daqtest {

enum Script { kLatin, kGreek, kCyrillic, kHebrew, kArabic, kVietnamese, kCjk, kSymbols, kScripts };

// A combining mark (of the combining block or of a combining class).
inline bool isMarkChar(char32_t c) { return (c >= 0x300 && c <= 0x36F) || marc8::combiningClass(c) != 0; }

template <typename T>
T pick(std::mt19937& r, const std::vector<T>& v) {
  return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(r)];
}

inline std::vector<char32_t> range(char32_t from, char32_t to) {
  std::vector<char32_t> v;
  for (char32_t c = from; c <= to; ++c) v.push_back(c);
  return v;
}

// One character of the script: a letter with the marks it takes (Latin
// 0 to 3 different marks in random order, Hebrew 0 to 2 points, Arabic 0
// or 1 vowel sign).
inline std::u32string randomCharacter(Script s, std::mt19937& r) {
  static const std::vector<char32_t> latin = [] {
    std::vector<char32_t> v = range('A', 'Z');
    for (char32_t c = 'a'; c <= 'z'; ++c) v.push_back(c);
    for (char32_t c : {0xE9, 0xF8, 0x142, 0x141, 0x17C, 0xDF, 0x111}) v.push_back(c);
    return v;
  }();
  static const std::vector<char32_t> latinMarks = {0x300, 0x301, 0x302, 0x303, 0x304, 0x306, 0x307, 0x308, 0x309,
                                                   0x30A, 0x30B, 0x30C, 0x31B, 0x323, 0x324, 0x327, 0x328, 0x331};
  static const std::vector<char32_t> greek = [] {
    std::vector<char32_t> v = range(0x391, 0x3A1);
    for (char32_t c : range(0x3A3, 0x3A9)) v.push_back(c);
    for (char32_t c : range(0x3AC, 0x3C9)) v.push_back(c);
    v.push_back(0x386);
    return v;
  }();
  static const std::vector<char32_t> cyrillic = [] {
    std::vector<char32_t> v = range(0x410, 0x44F);
    v.push_back(0x401);
    v.push_back(0x451);
    return v;
  }();
  static const std::vector<char32_t> hebrew = range(0x5D0, 0x5EA);
  static const std::vector<char32_t> points = {0x5B0, 0x5B1, 0x5B2, 0x5B4, 0x5B5, 0x5B6, 0x5B7, 0x5B8, 0x5B9, 0x5BC};
  static const std::vector<char32_t> arabic = [] {
    std::vector<char32_t> v = range(0x628, 0x63A);
    for (char32_t c : range(0x641, 0x64A)) v.push_back(c);
    return v;
  }();
  static const std::vector<char32_t> vowels = range(0x64E, 0x652);
  static const std::vector<char32_t> vietnamese = range(0x1EA0, 0x1EF9);
  static const std::vector<char32_t> cjk = {0x4E00, 0x4E01, 0x4E03, 0x4E07, 0x4E09, 0x4E0A, 0x4E0B, 0x4E0D,
                                            0x4E16, 0x4E2D, 0x5927, 0x5B66, 0x65E5, 0x672C, 0x6587};
  static const std::vector<char32_t> symbols = {'0', '5', '9', '.', ',', ';', ':', '-', '(', ')', '/', '\'',
                                                0xA9, 0xA3, 0xB0, 0xB1, 0x20AC, 0x2122, 0x2014, 0x201C, 0x201D,
                                                0x201E, 0x2018, 0x2019, 0xAB, 0xBB, 0xA7, 0xB6, 0xB5, 0xB7, 0xBF,
                                                0xA1, 0x266D, 0x266F, 0x37E, 0x387, 0x374};
  std::uniform_int_distribution<int> d(0, 99);
  std::u32string t;
  switch (s) {
    case kLatin: {
      t += pick(r, latin);
      std::vector<char32_t> marks = latinMarks;
      std::shuffle(marks.begin(), marks.end(), r);
      const int n = d(r) % 4;
      for (int k = 0; k < n; ++k) t += marks[static_cast<size_t>(k)];
      break;
    }
    case kGreek: t += pick(r, greek); break;
    case kCyrillic: t += pick(r, cyrillic); break;
    case kHebrew: {
      t += pick(r, hebrew);
      std::vector<char32_t> p = points;
      std::shuffle(p.begin(), p.end(), r);
      const int n = d(r) % 3;
      for (int k = 0; k < n; ++k) t += p[static_cast<size_t>(k)];
      break;
    }
    case kArabic:
      t += pick(r, arabic);
      if (d(r) % 2) t += pick(r, vowels);
      break;
    case kVietnamese: t += pick(r, vietnamese); break;
    case kCjk: t += pick(r, cjk); break;
    default: t += pick(r, symbols); break;
  }
  return t;
}

// 1 to 3 characters of the script.
inline std::u32string randomRun(Script s, std::mt19937& r) {
  std::u32string t;
  const int n = std::uniform_int_distribution<int>(1, 3)(r);
  for (int k = 0; k < n; ++k) t += randomCharacter(s, r);
  return t;
}

// The texts of the sweep: for every ordered pair of scripts, runs of the
// first and the second (a set switch between them in MARC-8) and of a
// random third, sometimes with a blank between; seeded, so a failure is
// the same failure again.
struct SweepText {
  std::u32string text;
  unsigned scripts;  // bit per Script
};
inline std::vector<SweepText> sweepTexts() {
  std::vector<SweepText> texts;
  std::mt19937 r(1483);
  for (int round = 0; round < 8; ++round)
    for (int a = 0; a < kScripts; ++a)
      for (int b = 0; b < kScripts; ++b) {
        const int c = static_cast<int>(r() % kScripts);
        std::u32string t = randomRun(static_cast<Script>(a), r);
        if (r() % 4 == 0) t += U' ';
        t += randomRun(static_cast<Script>(b), r);
        if (r() % 4 == 0) t += U' ';
        t += randomRun(static_cast<Script>(c), r);
        texts.push_back({t, 1u << a | 1u << b | 1u << c});
      }
  return texts;
}

}  // namespace daqtest
