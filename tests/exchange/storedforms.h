// One text, one stored form: texts with the bytes each coding of exchange
// files brings them in (composed and decomposed, marks in either order
// where Unicode makes them one text), and the one form the database holds
// them in, written out by hand from the UTF-8 table (exchange/KODISO.cpp)
// and the rules of kodwar::read.  The conversion itself and both programs'
// ISO readers (the exchange program's import and the cataloguing
// program's Ctrl+F9) are run over the same table, so that a text is stored
// one way whichever program read it.  The database's code page is Mazovia.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace storedforms {

// The coding numbers of the import's and the editor's coding question.
constexpr int kIso6937 = 1;
constexpr int kMarc8 = 2;
constexpr int kUtf8 = 3;
constexpr int kWin1250 = 4;

struct Arrival {
  int coding;
  std::string bytes;
};

struct Text {
  const char* what;
  std::string stored;
  std::vector<Arrival> arrivals;
  // A control character's row: the character (a format whose own
  // structure the byte is, a separator or a line end, leaves the row out).
  int control = 0;
  // A malformed UTF-8 row: the bytes not read, as a reader says them
  // (" C0 AF", each once in the order met).
  std::string said = "";
};

// The malformed UTF-8 sequences: none is a character.  Each of its bytes
// is a byte not read, stored as "~N" and the byte (the edit form's own
// bytes 252, 253 and 255 as "?" after "~N"), and said.
struct Malformed {
  const char* what;
  std::string bytes;
};
inline const std::vector<Malformed>& malformed() {
  static const std::vector<Malformed> m = {
      {"overlong solidus (C0 AF)", "\xC0\xAF"},
      {"overlong DEL (C1 BF)", "\xC1\xBF"},
      {"overlong NUL (C0 80)", "\xC0\x80"},
      {"three-byte overlong solidus", "\xE0\x80\xAF"},
      {"three-byte overlong of U+07FF", "\xE0\x9F\xBF"},
      {"four-byte overlong solidus", "\xF0\x80\x80\xAF"},
      {"four-byte overlong of U+FFFF", "\xF0\x8F\xBF\xBF"},
      {"high surrogate D800", "\xED\xA0\x80"},
      {"low surrogate DFFF", "\xED\xBF\xBF"},
      {"surrogate pair in CESU-8", "\xED\xA0\xBD\xED\xB8\x80"},
      {"U+110000, past U+10FFFF", "\xF4\x90\x80\x80"},
      {"U+1FFFFF, past U+10FFFF", "\xF7\xBF\xBF\xBF"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
      {"six-byte form", "\xFC\x84\x80\x80\x80\x80"},
      {"FE", "\xFE"},
      {"FF", "\xFF"},
      {"two-byte sequence cut by a letter", "\xC5" "b"},
      {"three-byte sequence cut by a letter", "\xE2\x82" "b"},
      {"four-byte sequence cut by a letter", "\xF0\x9F\x98" "b"},
      {"lone continuation byte", "\x80"},
  };
  return m;
}

inline const std::vector<Text>& texts() {
  static const std::vector<Text> t = {
      {"e with the acute",
       "~'e",
       {{kUtf8, "\xC3\xA9"}, {kUtf8, "e\xCC\x81"}, {kIso6937, "\xC2" "e"}, {kMarc8, "\xE2" "e"}, {kWin1250, "\xE9"}}},
      {"a with the ogonek, a Polish letter",
       "\x86",
       {{kUtf8, "\xC4\x85"}, {kUtf8, "a\xCC\xA8"}, {kIso6937, "\xCE" "a"}, {kMarc8, "\xF1" "a"}, {kWin1250, "\xB9"}}},
      {"o with the double acute",
       "~\"o",
       {{kUtf8, "\xC5\x91"}, {kUtf8, "o\xCC\x8B"}, {kIso6937, "\xCD" "o"}, {kMarc8, "\xEE" "o"}, {kWin1250, "\xF5"}}},
      {"n with the caron",
       "~5n",
       {{kUtf8, "\xC5\x88"}, {kUtf8, "n\xCC\x8C"}, {kIso6937, "\xCF" "n"}, {kMarc8, "\xE9" "n"}, {kWin1250, "\xF2"}}},
      // Two marks of different classes: one text in either order.
      {"s with the dot below and the dot above",
       "~{7785}x",
       {{kUtf8, "\xE1\xB9\xA9"},
        {kUtf8, "s\xCC\xA3\xCC\x87"},
        {kUtf8, "s\xCC\x87\xCC\xA3"},
        {kUtf8, "\xE1\xB9\xA3\xCC\x87"},
        {kMarc8, "\xF2\xE7" "s"},
        {kMarc8, "\xE7\xF2" "s"}}},
      // Two marks of one class: in the order they stand on the letter.
      {"o with the circumflex and the acute",
       "~{7889}x",
       {{kUtf8, "\xE1\xBB\x91"}, {kUtf8, "o\xCC\x82\xCC\x81"}, {kUtf8, "\xC3\xB4\xCC\x81"}, {kMarc8, "\xE3\xE2" "o"}}},
      {"the right double quote", "~{8221}x", {{kUtf8, "\xE2\x80\x9D"}, {kIso6937, "\xBA"}, {kWin1250, "\x94"}}},
      // The guillemets: stored as the editor's escapes the screen shows
      // them for.
      {"the left guillemet", "~<", {{kUtf8, "\xC2\xAB"}, {kIso6937, "\xAB"}, {kWin1250, "\xAB"}}},
      {"the right guillemet", "~>", {{kUtf8, "\xC2\xBB"}, {kIso6937, "\xBB"}, {kWin1250, "\xBB"}}},
      {"the micro sign", "~{181}x", {{kUtf8, "\xC2\xB5"}, {kIso6937, "\xB5"}, {kWin1250, "\xB5"}}},
      {"the Greek question mark, a semicolon",
       "a;",
       {{kUtf8, "a\xCD\xBE"}, {kUtf8, "a;"}, {kIso6937, "a;"}, {kMarc8, "a;"}, {kWin1250, "a;"}}},
      {"a literal tilde",
       "a~~b",
       {{kUtf8, "a~b"}, {kIso6937, "a~b"}, {kMarc8, "a~b"}, {kWin1250, "a~b"}}},
      {"a Cyrillic letter outside the table", "~{1046}\xA1", {{kUtf8, "\xD0\x96"}}},
      {"a byte that starts no UTF-8 character", "~N\xC0" "A", {{kUtf8, "\xC0" "A"}}, 0, " C0"},
      {"a continuation byte after a whole letter", "~'e~N\xBFz", {{kUtf8, "\xC3\xA9\xBFz"}}, 0, " BF"},
      // The edit form's own end mark (253) never stored as itself: it would
      // end the value there.
      {"the edit form's end mark as a byte not read", "~N?a", {{kUtf8, "\xFD" "a"}}, 0, " FD"},
      {"a letter and a blank before the mark of the next", "a ~'e",
       {{kUtf8, "a \xC3\xA9"}, {kUtf8, "a e\xCC\x81"}, {kIso6937, "a \xC2" "e"}, {kMarc8, "a \xE2" "e"},
        {kWin1250, "a \xE9"}}},
  };
  static const std::vector<Text> all = [] {
    std::vector<Text> r = t;
    // Every control character, in every coding: one blank.
    static const char* const names[32] = {
        "", "U+0001", "U+0002", "U+0003", "U+0004", "U+0005", "U+0006", "U+0007", "U+0008", "U+0009 tab",
        "U+000A line feed", "U+000B", "U+000C", "U+000D carriage return", "U+000E", "U+000F", "U+0010",
        "U+0011", "U+0012", "U+0013", "U+0014", "U+0015", "U+0016", "U+0017", "U+0018", "U+0019", "U+001A",
        "U+001B escape", "U+001C", "U+001D", "U+001E", "U+001F"};
    // Every malformed sequence between two letters, also at the value's
    // end (a sequence cut by it).
    for (const Malformed& m : malformed()) {
      for (const bool atEnd : {false, true}) {
        std::string stored = "a", said;
        for (const char ch : m.bytes) {
          const auto b = static_cast<unsigned char>(ch);
          if (b < 0x80) {
            stored += ch;
            continue;
          }
          stored += "~N";
          stored += b == 252 || b == 253 || b == 255 ? '?' : ch;
          char t[8];
          std::snprintf(t, sizeof t, " %02X", b);
          if (said.find(t) == std::string::npos) said += t;
        }
        if (!atEnd) stored += "z";
        r.push_back({m.what, stored, {{kUtf8, "a" + m.bytes + (atEnd ? "" : "z")}}, 0, said});
      }
    }
    for (int b = 1; b < 32; ++b) {
      const std::string in = std::string("a") + static_cast<char>(b) + "z";
      r.push_back({names[b], "a z", {{kUtf8, in}, {kIso6937, in}, {kMarc8, in}, {kWin1250, in}}, b});
    }
    return r;
  }();
  return all;
}

}  // namespace storedforms
