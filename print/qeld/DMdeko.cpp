// Output character conversion.
#include "print/qeld/DMdeko.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/BUFOR.h"
#include "print/qeld/DMskan.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/DMwypic.h"
#include "print/qeld/exfun.h"
#include "storage/DOKUM.h"

// Turns each byte of output text into itself, a replacement string or nothing, by the mode in
// DTdEk. DMdeko decides on one byte, in modes 0-2 from the TaDe rows, and may take more bytes at
// td1 for a "~" sequence; DMdekoBez measures the stretch that needs no decision, and DMdekoT
// alternates the two over a whole text. The mode, the saved mode and g_passNext carry over from
// byte to byte, so bytes have to come in output order. DBstr must be used before the next
// conversion overwrites it.
int DTdEk = 0;
int MDTdEk = 2;
// The longest string built here is the seven bytes of the "~#" sequence, so 16 leaves room for the
// NUL.
char DBstr[16] = {};

namespace {

// These action codes lie above the indexes 1-27 of kRepl, so one row byte can hold either; 0 means
// that the byte passes.
constexpr unsigned char kSequence = 251;
constexpr unsigned char kPassNext = 252;
constexpr unsigned char kName = 255;

// Replacement strings 1-27.
const char* const kRepl[] = {
    "",     "C",     "u",     "e",     "a",     "c",     "i",     "A",     "l",     "S",
    "L",    "s",     "Z",     "o",     "n",     "z",     "\"",    "'",     "{\\&}", "{[}",
    "$<$",  "{\\#}", "{\\$}", "{\\%}", "$>$",   "$\\{$", "$\\}$", "$\\_$",
};

// Built once, rows first, because the plain flags are derived from them. In mode 0 the byte 0x86
// holds 4, which is "a" in kRepl; mode 1 has no entry for it and lets it through.
struct TaDeRows {
  unsigned char row[3][256] = {};
  TaDeRows() {
    unsigned char* m0 = row[0];
    m0[0x7C] = kName;
    m0[0x7E] = kSequence;
    m0[0x80] = 1;
    m0[0x81] = 2;
    m0[0x82] = 3;
    for (int c = 0x83; c <= 0x86; ++c) m0[c] = 4;
    m0[0x87] = 5;
    for (int c = 0x88; c <= 0x8A; ++c) m0[c] = 3;
    m0[0x8B] = m0[0x8C] = 6;
    m0[0x8D] = 5;
    m0[0x8E] = 7;
    m0[0x91] = 3;
    m0[0x92] = 8;
    m0[0x98] = 9;
    m0[0x9C] = 10;
    m0[0x9E] = 11;
    m0[0xA1] = 12;
    m0[0xA2] = 13;
    m0[0xA4] = 14;
    m0[0xA6] = m0[0xA7] = 15;
    m0[0xED] = m0[0xEE] = 16;
    unsigned char* m1 = row[1];
    m1[0x7C] = kName;
    m1[0x7E] = kSequence;
    m1[0xED] = m1[0xEE] = 16;
    unsigned char* m2 = row[2];
    m2[0x23] = 21;
    m2[0x24] = 22;
    m2[0x25] = 23;
    m2[0x26] = 18;
    m2[0x3C] = 20;
    m2[0x3E] = 24;
    m2[0x5B] = 19;
    m2[0x5F] = 27;
    m2[0x7B] = 25;
    m2[0x7C] = kName;
    m2[0x7D] = 26;
    m2[0x7E] = kPassNext;
    // Bytes that every mode passes unchanged without a change of state.
    for (int m = 0; m < 6; ++m)
      for (int c = 0; c < 256; ++c) {
        // "mlf" and every variant's "mcr" are left to the output path.
        bool p = c != 0xAE && c != 0xAF && c != kTextEnd && c != 0xB0 && c != 0xB3 && c != 0xE2;
        // Modes 3-5 have no row, so the test on m also keeps the index inside the array.
        if (m <= 2) p = p && row[m][c] == 0;
        if (m == 4) p = p && c != '%';
        if (m == 5) p = p && c != '{' && c != '}';
        plain[m][c] = p;
      }
    // Below the first byte that a mode does not pass, text can be scanned
    // sixteen bytes at a time.
    for (int m = 0; m < 6; ++m) {
      // In mode 4 the result is at most 0x25, the code of "%".
      int c = 0;
      while (c < 256 && plain[m][c]) ++c;
      plainBelow[m] = static_cast<unsigned>(c);
    }
  }
  bool plain[6][256] = {};
  unsigned plainBelow[6] = {};
};
const TaDeRows TaDe;

// The byte after a 252 byte passes unconverted.
bool g_passNext = false;

// The next byte of the element text, taken (-1 when there is none).
int nextByte() {
  // The end byte is not taken, so td1 stays on it and further calls keep giving -1.
  if (td1 < 0 || BUFOR1 == nullptr || td1 >= BUFmy1 || BUFOR1[td1] == kTextEnd) return -1;
  return BUFOR1[td1++];
}

// The byte after it, looked at only.
int peekByte() {
  if (td1 < 0 || BUFOR1 == nullptr || td1 >= BUFmy1 || BUFOR1[td1] == kTextEnd) return -1;
  return BUFOR1[td1];
}

int result(const std::string& s) {
  if (s.empty()) return -1;
  std::snprintf(DBstr, sizeof DBstr, "%s", s.c_str());
  return 1;
}

// Greek letter keys and what they give: a byte or a Latin letter.
int greek(int key) {
  // The two tables run in parallel and must keep the same order: "a" gives 0xE0, "U" gives "T". A
  // key of -1, from the end of the text, matches nothing.
  static const char kKeys[] = "abgdezitjklmnxoprsuyfhqwABGDEZITJKLMNXOPRSUYFHQW";
  static const unsigned char kOut[] = {
      0xE0, 0xE1, 'g', 0xEB, 0xEE, 'z', 'i', 0xE9, 'j', 'k', 'l', 0xE6, 'n', 'x', 'o', 0xE3,
      'r',  0xE5, 0xE7, 'y', 'f', 'h', 'q', 'w',  'A', 'B', 0xE2, 'D', 'E', 'Z', 'H', 0xE9,
      'I',  'K',  'L',  'M', 'N', 'X', 'O', 'P',  'P', 0xE4, 'T', 'Y', 0xE8, 'X', 'Q', 0xEA};
  for (size_t i = 0; kKeys[i] != 0; ++i)
    if (kKeys[i] == key) return kOut[i];
  return -1;
}

// Mode 1: an accent code and its letter as one byte of the code page.
int pair(int d, int e) {
  static const char* const kPairs[] = {"9C", ":u", "'e", "1a", ":a", "0a", "9c", "1e", ":e", "0e",
                                       ":i", "1i", ":A", "1o", ":o", "1u", "0u", ":O", ":U"};
  static const unsigned char kBytes[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x88, 0x89, 0x8A,
                                         0x8B, 0x8C, 0x8E, 0x93, 0x94, 0x96, 0x97, 0x99, 0x9A};
  for (size_t i = 0; i < sizeof kBytes; ++i)
    if (kPairs[i][0] == d && kPairs[i][1] == e) return kBytes[i];
  return -1;
}

// The string of a code byte: "#" takes the next byte of the text.
std::string codeString(const char* pattern) {
  std::string s;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '#') {
      s += *p;
      continue;
    }
    // At the end of the text "#" adds nothing, but the rest of the pattern still goes out, so an
    // effect switched on is also switched off.
    const int b = nextByte();
    if (b >= 0) s += static_cast<char>(b);
  }
  return s;
}

// A "~" sequence of modes 0 and 1.
int sequence(int mode) {
  const int d = nextByte();
  if (d < 0) return 0;  // no bytes follow: the "~" itself
  if (d == '^') {
    const int g = greek(nextByte());
    return result(g < 0 ? "**" : std::string(1, static_cast<char>(g)));
  }
  static const char kPairCodes[] = "01':9";
  static const char kNothing[] = "2345-\".,86";
  static const char kItself[] = "~<>=%";
  static const char kStar[] = "C&LS!?$@";
  if (std::strchr(kPairCodes, d) != nullptr) {
    if (mode == 0) return -1;
    // The letter is only looked at until a pair is found. In mode 1 "~'e" gives the byte 0x82 and
    // takes the "e"; "~'k" has no pair, so the accent is dropped and "k" is converted next as
    // ordinary text.
    const int b = pair(d, peekByte());
    if (b < 0) return -1;
    nextByte();
    return result(std::string(1, static_cast<char>(b)));
  }
  if (std::strchr(kNothing, d) != nullptr) return -1;
  if (std::strchr(kItself, d) != nullptr) return result(std::string(1, static_cast<char>(d)));
  if (std::strchr(kStar, d) != nullptr) return result("*");
  switch (d) {
    case '7': return result(codeString("#'"));
    case ';': return result(codeString("#`"));
    case '*': return result("`");
    case '(': return result(codeString("\x1BS1#\x1BT"));
    case ')': return result(codeString("\x1BS0#\x1BT"));
    case '#': return result(codeString("\x1B-1#\x1B-0"));
    case 'P': return result("->");
    case 'T': case 'D': case 'G': return result("\"");
    case '_': case 'M': return result("'");
    default: break;
  }
  // This byte is taken even when no ligature matches: "~/a" gives "ae", "~/x" gives "**" and the
  // "x" is gone.
  const int e = nextByte();
  static const char* const kLig[][2] = {{"/o", "o"}, {"/O", "O"}, {"/d", "d"}, {"/D", "D"}, {"\\d", "d"}, {"\\D", "D"},
                                        {"/a", "ae"}, {"/A", "AE"}, {"/e", "oe"}, {"/E", "OE"}, {"ss", "ss"}};
  for (const auto& l : kLig)
    if (l[0][0] == d && l[0][1] == e) return result(l[1]);
  return result("**");
}

}  // namespace

int DMdeko() {
  const int c = DBch & 0xFF;
  if (c == 0xAE) {
    MDTdEk = DTdEk;
    DTdEk = 3;
    return 0;
  }
  if (c == 0xAF) {
    // Outside mode 3 a 0xAF leaves the mode alone.
    if (DTdEk == 3) DTdEk = MDTdEk;
    return 0;
  }
  switch (DTdEk) {
    case 4:
      return c == '%' ? result("~R") : 0;
    case 5:
      if (c == '{') return result("\\{");
      return c == '}' ? result("\\}") : 0;
    case 0: case 1: case 2: break;
    default: return 0;
  }
  if (g_passNext) {
    g_passNext = false;
    return 0;
  }
  const unsigned char v = TaDe.row[DTdEk][c];
  if (v == 0) return 0;
  if (v == kName) return Wpom != 0 ? -1 : 0;
  if (v == kPassNext) {
    g_passNext = true;
    return 0;
  }
  if (v == kSequence) return sequence(DTdEk);
  return result(kRepl[v]);
}

int DMdekoBez(const unsigned char* text, int n) {
  // A pending g_passNext has to be used up by DMdeko; a run counted past it would leave the flag
  // to a later byte.
  if (g_passNext || n <= 0) return 0;
  const int mode = DTdEk >= 0 && DTdEk <= 5 ? DTdEk : 3;
  return static_cast<int>(dmskan::firstNotIn(text, static_cast<size_t>(n), TaDe.plain[mode], TaDe.plainBelow[mode]));
}

void DMdekoT(const unsigned char* text, int n) {
  const int saved = td1;
  // Keeps a "~" from taking bytes of the element in BUFOR1, which is not the text converted here.
  td1 = -1;
  for (int i = 0; i < n;) {
    // The bytes that pass unconverted go out as one run.
    const int run = DMdekoBez(text + i, n - i);
    if (run > 0) {
      DMpcpRun(text + i, run);
      i += run;
      continue;
    }
    // The run was empty, so this byte needs a decision; stepping over it guarantees progress. In
    // mode 2 "a&b" goes out as "a", "{\&}" and "b".
    DBch = text[i];
    const int r = DMdeko();
    if (r == 0) DMpcp1(text[i]);
    else if (r == 1) DMpcpT(DBstr);
    ++i;
  }
  td1 = saved;
}

void DLMxxxx(char* text) {
  static const unsigned char kFrom[] = {0x86, 0x88, 0x8D, 0x8F, 0x97, 0x98, 0x9D, 0xA2, 0xA4,
                                        0xA5, 0xA8, 0xA9, 0xAB, 0xBD, 0xBE, 0xE0, 0xE3, 0xE4};
  static const unsigned char kTo[] = {0x8D, 0x92, 0xA0, 0x95, 0x98, 0x9E, 0x9C, 0xA2, 0x8F,
                                      0x86, 0x90, 0x91, 0xA6, 0xA1, 0xA7, 0xA3, 0xA5, 0xA4};
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
    for (size_t i = 0; i < sizeof kFrom; ++i)
      if (*p == kFrom[i]) {
        *p = kTo[i];
        // One replacement per byte: 0x86 becomes 0x8D, which is itself a key further on and would
        // turn into 0xA0. For the same reason a text must not be converted twice.
        break;
      }
}
