// Random texts of letters with combining marks of every class, in every
// order, with their canonical forms (NFC and NFD) as an independent
// decoder gives them: Python's unicodedata, run once over all the texts.
// A reader must store a text and its canonical equivalents one way, and
// the UTF-8 writer must write that stored form as the text's NFC: so no
// mark is moved across a mark of class 0 (an enclosing circle) nor composed
// with a letter across one.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace randommarks {

struct Text {
  std::string utf8;  // as generated (marks in any order)
  std::string nfc;   // Python's NFC of it
  std::string nfd;   // Python's NFD of it
};

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string hex(const std::string& s) {
  static const char* const d = "0123456789abcdef";
  std::string h;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    h += d[b >> 4];
    h += d[b & 15];
  }
  return h;
}

inline std::string unhex(const std::string& h) {
  std::string s;
  for (size_t k = 0; k + 1 < h.size(); k += 2) s += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
  return s;
}

// The texts: each one to three letters, each with none to four marks
// drawn from every class (0, 1, 7, 10, 14, 27, 202, 216, 220, 230, 232,
// 233, 234, 240), an enclosing circle among them.  Empty when Python
// cannot be run.
inline const std::vector<Text>& texts() {
  static const std::vector<Text> all = [] {
    static const char32_t bases[] = {'a', 'e', 'o', 'u', 's', 'A', 'I', 'n', 'z', 0x399, 0x3C9, 0x3B1, 0x436,
                                     0xE9, 0x1E63, 0x5D0, 0x628, 0x915};
    static const char32_t marks[] = {0x300,  0x301,  0x302, 0x303, 0x304, 0x306, 0x307, 0x308, 0x30A, 0x30B,
                                     0x30C,  0x313,  0x314, 0x342, 0x1DC0, 0x323, 0x324, 0x325, 0x32E, 0x331,
                                     0x327,  0x328,  0x31B, 0x334, 0x338,  0x345, 0x35C, 0x35D, 0x315, 0x20DD,
                                     0x20DE, 0x20E3, 0x5B0, 0x5B4, 0x64B,  0x93C};
    std::mt19937 rng(126);
    std::vector<Text> t;
    for (int n = 0; n < 2000; ++n) {
      std::string s;
      const int letters = 1 + static_cast<int>(rng() % 3);
      for (int l = 0; l < letters; ++l) {
        appendUtf8(s, bases[rng() % (sizeof bases / sizeof bases[0])]);
        const int m = static_cast<int>(rng() % 5);
        for (int k = 0; k < m; ++k) appendUtf8(s, marks[rng() % (sizeof marks / sizeof marks[0])]);
      }
      t.push_back({s, "", ""});
    }
    // Python's forms of them.
    char in[] = "/tmp/randommarks.XXXXXX";
    const int fd = mkstemp(in);
    if (fd < 0) return std::vector<Text>{};
    close(fd);
    {
      std::ofstream o(in);
      for (const Text& x : t) o << hex(x.utf8) << "\n";
    }
    const std::string cmd =
        "python3 -c 'import sys, unicodedata\n"
        "for l in open(sys.argv[1]):\n"
        "  s = bytes.fromhex(l.strip()).decode(\"utf-8\")\n"
        "  print(unicodedata.normalize(\"NFC\", s).encode(\"utf-8\").hex(), "
        "unicodedata.normalize(\"NFD\", s).encode(\"utf-8\").hex())' " +
        std::string(in);
    FILE* p = popen(cmd.c_str(), "r");
    std::string got;
    if (p) {
      char buf[4096];
      size_t r;
      while ((r = fread(buf, 1, sizeof buf, p)) > 0) got.append(buf, r);
      pclose(p);
    }
    std::remove(in);
    size_t at = 0;
    for (Text& x : t) {
      const size_t end = got.find('\n', at);
      if (end == std::string::npos) return std::vector<Text>{};
      const std::string line = got.substr(at, end - at);
      at = end + 1;
      const size_t sp = line.find(' ');
      if (sp == std::string::npos) return std::vector<Text>{};
      x.nfc = unhex(line.substr(0, sp));
      x.nfd = unhex(line.substr(sp + 1));
    }
    return t;
  }();
  return all;
}

}  // namespace randommarks
