// What the JOX end-to-end tests share: the day they run on, the catalogue
// list and operator's help they start from, the standard loans fixture,
// the keys that open the pair, and the screen checks of whole rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace joxe2e {

// The day of the fixture: its loans and their terms count from it.
inline constexpr const char* kToday = "2024-03-05 09:07:45";

inline qeltest::RunOptions clock() {
  qeltest::RunOptions o;
  o.env = {{"QEL_CLOCK", kToday}};
  return o;
}

// JOX's operator's help with its first page only.
inline constexpr const char* kHelp = "$Hjox\r\nHELP operatora\r\n";

// The help file and the catalogue list with the one pair `line` ("Ksiazki
// r kat czyt": books "kat", readers "czyt").
inline void writeList(qeltest::Sandbox& box, const std::string& line) {
  box.write("joxv.hlp", kHelp);
  box.write("bazospis", "SYS\n" + line + "\n");
}

// NUX's conversion of database db's texts from Mazovia to Windows 1250
// (the name typed, F9 with Shift, the conversion, the two code pages),
// run to NUX's end in box, the cataloguing help beside it.
inline qeltest::RunResult convertTo1250(qeltest::Sandbox& box, const std::string& db) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  return box.run("NUX", {}, db + " \\ENTE T \\FS9 \\F5 1 \\ENTE M W \\ESC \\F0 \\F0 \\ENTE");
}

// The list and the standard loans fixture (books "kat", readers "czyt",
// kat.jox).
inline void standardFixture(qeltest::Sandbox& box) {
  writeList(box, "Ksiazki r kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
}

// The pair chosen and opened with its loans password, at the main menu.
inline const std::string kOpen = "\\ENTE  a b 1 2";
// The same with restricted access: Enter at the password, a key after the
// notice.
inline const std::string kOpenRestricted = "\\ENTE \\ENTE \\ENTE";

// The loans file's bytes, read as the engine lays them out: little-endian
// integers, 2048-byte blocks behind a head of 128 bytes, each block with a
// head of 10 bytes; the directory's block named at byte 8.
inline int32_t i32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
inline void put32(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// Block n of the loans file.
inline size_t block(int32_t n) { return 128 + static_cast<size_t>(n - 1) * (2048 + 10); }
// The directory entry (88 bytes) of index sym: root +0, keys +4.
inline size_t entryOf(const std::string& jox, const char* sym) {
  const size_t dir = block(i32(jox, 8)) + 10;
  for (size_t e = dir + 12; e < dir + 12 + 6 * 88; e += 88)
    if (jox.compare(e + 18, 2, sym) == 0) return e;
  return std::string::npos;
}

// A row with its trailing blanks dropped.
inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The screen's first rows, trailing blanks dropped, are `rows`.
inline void expectRows(const qeltest::RunResult& r, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(trimmed(r.row(static_cast<int>(i))), rows[i]) << "row " << i << "\n" << r.screen_text();
}

}  // namespace joxe2e
