// Upper-casing of the ASCII letters, for names, letters of modes and
// answers, extensions and key names: a-z become A-Z, every other value stays
// (the letters of the Polish code pages among them; those are folded by the
// code-page tables of console/KODUJ.h, where a text needs it).
//
// Header-only and free of any other module, so that every program and tool
// may use it whatever libraries it links.
#pragma once

#include <string>

// Whether c is an ASCII lower-case letter.
constexpr bool asciiLower(int c) { return c >= 'a' && c <= 'z'; }

// A byte or a key code (negative key codes and codes above 255 stay).
constexpr int asciiUpper(int c) { return asciiLower(c) ? c - ('a' - 'A') : c; }
constexpr char asciiUpper(char c) { return static_cast<char>(asciiUpper(static_cast<int>(c))); }

// A string with its ASCII letters upper-cased.
inline std::string asciiUpper(std::string s) {
  for (char& c : s) c = asciiUpper(c);
  return s;
}
