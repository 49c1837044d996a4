// The value writer of the exports in every coding, one character at a
// time: a letter with its combining marks is written whole where the
// coding has it (precomposed, or the non-spacing diacritics before the
// letter in ISO 6937 and ANSEL), else it is one counted substitute, never a
// diacritic left without its letter; UTF-8 is written in NFC.  The values
// are checked against independent readers: glibc's iconv for ISO 6937,
// Windows 1250 and UTF-8, Perl's MARC::Charset for MARC-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "exchange/KODISO.h"
#include "exchange/KODWAR.h"
#include "exchange/MARC8.h"
#include "platform/codepage.h"
#include "support/harness.h"
#include "sweepletters.h"
#include "sweeptexts.h"

namespace wyp4_marks_test {

namespace {

constexpr int kIso6937 = 1, kAnsel = 2, kUtf8 = 3, kCp1250 = 4;

struct Written {
  std::string bytes;
  int substitutes;
};

// One stored value written in the coding, with the substitutes counted.
Written write(int coding, const std::string& stored, bool control = false) {
  kodwar::Options options;
  options.coding = static_cast<kodwar::Coding>(coding);
  options.escapesMT = (MENwskIm & kMenImEscapesMT) != 0;
  kodwar::Counts counts;
  Written w;
  kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), control, options,
                counts, w.bytes);
  w.substitutes = counts.substitutes;
  return w;
}

// What iconv reads of the bytes in the coding, as UTF-8; "<refused>" when
// it refuses them (a diacritic on nothing, or on a letter the coding does
// not combine it with).
std::string viaIconv(const char* from, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  std::string in = bytes, out(bytes.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || il != 0) return "<refused>";
  out.resize(out.size() - ol);
  return out;
}

// The stored form of a character: its "~{n}" escape with a fallback letter.
std::string esc(char32_t cp) { return "~{" + std::to_string(cp) + "}x"; }

std::string utf8(const std::u32string& t) {
  std::string s;
  for (char32_t c : t) plat::append_utf8(s, c);
  return s;
}

std::u32string decodeUtf8(const std::string& s) {
  std::u32string t;
  for (size_t k = 0; k < s.size();) {
    const auto b = static_cast<uint8_t>(s[k]);
    const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int i = 1; i < n && k + static_cast<size_t>(i) < s.size(); ++i)
      c = c << 6 | (static_cast<uint8_t>(s[k + static_cast<size_t>(i)]) & 0x3F);
    t += c;
    k += static_cast<size_t>(n);
  }
  return t;
}

// The full canonical decomposition (Unicode's, as the MARC-8 tables carry
// it), so that two texts are compared as canonically equal.
std::u32string nfd(const std::u32string& t) {
  std::u32string out;
  for (char32_t c : t) {
    std::u32string d(1, c);
    for (char32_t first = 0, mark = 0; marc8::decompose(d[0], &first, &mark);) {
      d[0] = first;
      if (mark != 0) d.insert(1, 1, mark);
    }
    out += d;
  }
  return out;
}

// The cases of the writer's rule, each in the coding that shows it.
TEST(ValueMarks, ALetterWithItsMarksIsWholeOrOneSubstitute) {
  struct Case {
    const char* what;
    int coding;
    std::string stored, written;
    int substitutes;
  };
  const Case cases[] = {
      // ISO 6937: one diacritic, on the letters it combines with.
      {"e and a combining acute", kIso6937, "e" + esc(0x301), "\xC2" "e", 0},
      {"e acute and another acute", kIso6937, "~'e" + esc(0x301), "?", 1},
      {"a Cyrillic letter with an acute", kIso6937, "3" + esc(0x430) + esc(0x301) + "m", "3?m", 1},
      {"an acute on a blank", kIso6937, "Lo " + esc(0x301) + "x", "Lo?x", 1},
      {"an acute on nothing", kIso6937, esc(0x301) + "ab", "?ab", 1},
      {"two marks of one letter", kIso6937, "s'ouvre ~'a" + esc(0x301) + " ta", "s'ouvre ? ta", 1},
      {"a letter it does not combine the mark with", kIso6937, "x" + esc(0x301) + "y", "?y", 1},
      {"Greek letters with and without an acute", kIso6937, esc(0x386) + " ~^D" + esc(0x301), "? ?", 2},
      {"the Greek question mark", kIso6937, "a" + esc(0x37E), "a;", 0},
      {"the ano teleia", kIso6937, "a" + esc(0x387), "a\xB7", 0},
      {"the Greek mu is not the micro sign", kIso6937, "~^m " + esc(0xB5), "? \xB5", 1},
      {"a byte no set read", kIso6937, "a~N\xAF", "a?", 1},
      // Windows 1250: precomposed letters only.
      {"e and a combining acute", kCp1250, "e" + esc(0x301), "\xE9", 0},
      {"e acute and another acute", kCp1250, "~'e" + esc(0x301), "?", 1},
      {"an acute on a blank", kCp1250, "a " + esc(0x301) + "b", "a?b", 1},
      {"the Greek mu", kCp1250, "~^m", "?", 1},
      {"the ano teleia", kCp1250, esc(0x387), "\xB7", 0},
      {"a byte no set read", kCp1250, "~N\xAF", "?", 1},
      // ANSEL: the diacritics before the letter in their order.
      {"macron then acute", kAnsel, "~3a" + esc(0x301), "\xE5\xE2" "a", 0},
      {"o horn with the acute", kAnsel, esc(0x1EDB), "\xE2\xBC", 0},
      {"U horn with the dot below", kAnsel, esc(0x1EF0), "\xF2\xAD", 0},
      {"o horn and an acute after it", kAnsel, esc(0x1A1) + esc(0x301), "\xE2\xBC", 0},
      {"an acute on nothing", kAnsel, esc(0x301) + "ab", "?ab", 1},
      {"a byte no set read", kAnsel, "a~N\xAF", "a\xAF", 0},
      // A byte another coding did not read, which ANSEL reads as a
      // character (the grave, L with the stroke): a substitute.
      {"a byte ANSEL reads", kAnsel, "a~N\xE1" "b", "a?b", 1},
      {"a byte ANSEL reads", kAnsel, "~N\xA1", "?", 1},
      // UTF-8: NFC, marks on no letter on a no-break space.
      {"eta and an acute", kUtf8, "~^i" + esc(0x301), "\xCE\xAE", 0},
      {"a, dot below and acute", kUtf8, "a" + esc(0x323) + esc(0x301), "\xE1\xBA\xA1\xCC\x81", 0},
      {"two marks at the end", kUtf8, "ab~'~0", "ab\xC2\xA0\xCC\x81\xCC\x80", 0},
      {"the Greek question mark", kUtf8, esc(0x37E), ";", 0},
      {"the micro sign", kUtf8, esc(0xB5), "\xC2\xB5", 0},
  };
  for (const Case& c : cases) {
    const Written w = write(c.coding, c.stored);
    EXPECT_EQ(w.bytes, c.written) << c.what << " (" << c.coding << ")";
    EXPECT_EQ(w.substitutes, c.substitutes) << c.what << " (" << c.coding << ")";
  }
}

// Set switches, horns, points and the ogonek T, in data and control
// fields: after a character of another G0 set the escape back to ASCII
// stands whole before the marks of the next letter; a letter with a mark
// the coding lacks (a horn on another letter than o and u, a Hebrew point
// or Arabic vowel sign outside MARC-8, the ogonek on T) is one counted
// substitute, its other marks with it, and a control field keeps its
// length; the right double quote is itself.
TEST(ValueMarks, SetSwitchesHornsPointsAndTheOgonekT) {
  struct Case {
    const char* what;
    int coding;
    std::string stored, written;
    int substitutes;
  };
  const Case cases[] = {
      // ANSEL: alpha (ESC g), then a letter whose marks are stored after it.
      {"alpha, then N acute with the diaeresis below", kAnsel, esc(0x3B1) + "~'N" + esc(0x324),
       "\x1Bga\x1B(B\xE2\xF3N", 0},
      {"alpha, then N with the acute and the dot below", kAnsel, esc(0x3B1) + "N" + esc(0x301) + esc(0x323),
       "\x1Bga\x1B(B\xE2\xF2N", 0},
      {"a Cyrillic letter, then e with two marks", kAnsel, esc(0x416) + "e" + esc(0x301) + esc(0x308),
       "\x1B(Nv\x1B(B\xE2\xE8" "e", 0},
      {"a Hebrew letter with its point", kAnsel, esc(0x5E2) + esc(0x5B8), "\x1B(2\x41\x72\x1B(B", 0},
      // ANSEL: horns beside o and u.
      {"F with the horn", kAnsel, "F" + esc(0x31B), "?", 1},
      {"w with the horn and the acute", kAnsel, "w" + esc(0x31B) + esc(0x301), "?", 1},
      {"w with the acute and the horn", kAnsel, "w" + esc(0x301) + esc(0x31B), "?", 1},
      {"z with the ogonek and the horn", kAnsel, "z" + esc(0x328) + esc(0x31B), "?", 1},
      {"alpha, then x with the acute and the horn", kAnsel, "a" + esc(0x3B1) + "x" + esc(0x301) + esc(0x31B) + "y",
       "a\x1Bga\x1B(B?y", 1},
      // ISO 6937 and Windows 1250: a Hebrew letter with its point, an
      // Arabic letter with its vowel sign.
      {"a Hebrew letter with its point", kIso6937, "a" + esc(0x5E2) + esc(0x5B8) + "b", "a?b", 1},
      {"a Hebrew letter with two points", kIso6937, esc(0x5D1) + esc(0x5BC) + esc(0x5B8), "?", 1},
      {"an Arabic letter with its vowel sign", kIso6937, esc(0x628) + esc(0x64E), "?", 1},
      {"a Hebrew letter with its point", kCp1250, "a" + esc(0x5E2) + esc(0x5B8) + "b", "a?b", 1},
      {"an Arabic letter with its vowel sign", kCp1250, esc(0x628) + esc(0x64E) + "c", "?c", 1},
      // T and t with the ogonek, in both stored forms; the cedilla T.
      {"T and t with the ogonek as escapes", kCp1250, "~,T~,t", "??", 2},
      {"T with a combining ogonek", kCp1250, "T" + esc(0x328), "?", 1},
      {"T and t with the cedilla", kCp1250, "~9T~9t", "\xDE\xFE", 0},
      {"T with a combining ogonek", kIso6937, "T" + esc(0x328), "?", 1},
      {"T with the ogonek as an escape", kAnsel, "~,T", "\xF1T", 0},
      // The right double quote.
      {"the right double quote", kUtf8, esc(0x201D), "\xE2\x80\x9D", 0},
      {"the right double quote", kCp1250, esc(0x201D), "\x94", 0},
      {"the right double quote", kIso6937, esc(0x201D), "\xBA", 0},
  };
  for (const Case& c : cases)
    for (const bool control : {false, true}) {
      const Written w = write(c.coding, c.stored, control);
      EXPECT_EQ(w.bytes, c.written) << c.what << " (" << c.coding << (control ? ", control)" : ")");
      EXPECT_EQ(w.substitutes, c.substitutes) << c.what << " (" << c.coding << (control ? ", control)" : ")");
    }
}

// The hard and soft signs (J=X): ISO 6937 writes them as apostrophes, and
// counts them; in a control field the hard sign's two apostrophes are one
// substitute, so that the field keeps its length.
TEST(ValueMarks, HardAndSoftSignsAreCountedAndKeepTheControlFieldsLength) {
  MENwskIm = kMenImEscapesMT;
  Written w = write(kIso6937, "~MA~TB");
  EXPECT_EQ(w.bytes, "'A''B");
  EXPECT_EQ(w.substitutes, 2);
  w = write(kIso6937, "~MA~TB", true);
  EXPECT_EQ(w.bytes, "'A?B");
  EXPECT_EQ(w.substitutes, 2);
  // Without J=X they are the apostrophe and the double quote of older
  // texts: no substitutes.
  MENwskIm = 0;
  w = write(kIso6937, "~MA~TB");
  EXPECT_EQ(w.bytes, "'A\"B");
  EXPECT_EQ(w.substitutes, 0);
}

// Every letter of the Latin, Greek, Cyrillic and Vietnamese blocks, bare
// and with one and two combining marks, stored as "~{n}" escapes and
// written in each coding: the value is one the independent reader takes,
// and it reads back as the same text (canonically) or the writer counted
// a substitute.
TEST(ValueMarks, EveryLetterWithNoneOneOrTwoMarksInEveryCoding) {
  const std::vector<char32_t> letters = daqtest::sweepLetters();
  const std::vector<std::u32string> markings = {U"", U"\u0301", U"\u0308", U"\u0323", U"\u0300",
                                                U"\u0323\u0302", U"\u0304\u0301", U"\u0301\u0301"};
  std::vector<std::u32string> texts;
  for (char32_t l : letters)
    for (const std::u32string& m : markings) texts.push_back(std::u32string(1, l) + m);
  // The stored forms, as a UTF-8 import stores what no table row reads.
  auto stored = [](const std::u32string& t) {
    std::string s = "a ";
    for (char32_t c : t) s += c < 0x80 ? std::string(1, static_cast<char>(c)) : esc(c);
    return s + " z";
  };
  struct Coding {
    int coding;
    const char* iconv;
  };
  for (const Coding cd : {Coding{kIso6937, "ISO_6937"}, Coding{kCp1250, "CP1250"}, Coding{kUtf8, "UTF-8"}}) {
    int whole = 0;
    for (const std::u32string& t : texts) {
      const Written w = write(cd.coding, stored(t));
      const std::string read = viaIconv(cd.iconv, w.bytes);
      const std::string what = utf8(t) + " in " + cd.iconv + ": " + w.bytes;
      ASSERT_NE(read, "<refused>") << what;
      ASSERT_NE(read, "<no iconv>");
      const bool same = nfd(decodeUtf8(read)) == nfd(U"a " + t + U" z");
      EXPECT_TRUE(same || w.substitutes == 1) << what << " read " << read << ", substitutes " << w.substitutes;
      if (same) {
        EXPECT_EQ(w.substitutes, 0) << what;
      }
      whole += same;
      if (cd.coding == kUtf8) {
        EXPECT_TRUE(same) << what;
        // NFC: a letter that has a precomposed form is written so.
        if (t.size() == 2 && marc8::compose(t[0], t[1]) != 0) {
          EXPECT_EQ(decodeUtf8(read).substr(2, 1), std::u32string(1, marc8::compose(t[0], t[1]))) << what;
        }
      }
    }
    EXPECT_GT(whole, 100) << cd.iconv;
  }
  // ANSEL, read by Perl's MARC::Charset (MARC-8): the values one after
  // another, each ended by "#".
  qeltest::ScratchDir dir;
  const std::string in = dir.path() + "/ansel", out = dir.path() + "/utf8";
  std::vector<Written> written;
  {
    std::ofstream f(in, std::ios::binary);
    for (const std::u32string& t : texts) {
      written.push_back(write(kAnsel, stored(t)));
      f << written.back().bytes << "#";
    }
  }
  const std::string perl =
      "perl -MMARC::Charset=marc8_to_utf8 -e 'local $/; my $t = <STDIN>; binmode STDOUT, \":utf8\"; "
      "print join(\"#\", map { marc8_to_utf8($_) } split(/#/, $t, -1));'";
  ASSERT_EQ(std::system((perl + " < " + in + " > " + out).c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  int whole = 0;
  for (size_t k = 0; k < texts.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(f, line, '#')) << k;
    const bool same = nfd(decodeUtf8(line)) == nfd(U"a " + texts[k] + U" z");
    const std::string what = utf8(texts[k]) + " in MARC-8: " + written[k].bytes + " read " + line;
    EXPECT_TRUE(same || written[k].substitutes == 1) << what;
    if (same) {
      EXPECT_EQ(written[k].substitutes, 0) << what;
    }
    whole += same;
  }
  EXPECT_GT(whole, 1000);
}

// ---- the property sweep: random texts of every script (sweeptexts.h),
// written in every coding and read back by independent readers.

using daqtest::isMarkChar;
using daqtest::kArabic;
using daqtest::kCjk;
using daqtest::kHebrew;
using daqtest::kSymbols;
using daqtest::SweepText;
using daqtest::sweepTexts;

// Characters: each a letter with the marks after it, in canonical
// decomposition with its marks in canonical order.
std::vector<std::u32string> characters(const std::u32string& text) {
  std::vector<std::u32string> out;
  for (char32_t c : nfd(text)) {
    if (isMarkChar(c) && !out.empty()) out.back() += c;
    else out.emplace_back(1, c);
  }
  for (std::u32string& ch : out) {
    std::u32string marks = ch.substr(1);
    marc8::canonicalOrder(marks);
    ch = ch.substr(0, 1) + marks;
  }
  return out;
}

bool substituteChar(const std::u32string& c) { return c == U"?" || c == U"\uFFFD"; }

std::string hex(const std::string& b) {
  std::string h;
  char t[4];
  for (unsigned char c : b) {
    std::snprintf(t, sizeof t, "%02X ", c);
    h += t;
  }
  return h;
}

// The stored form of a text as an import stores what no table row reads:
// ASCII as it is, every other character its "~{n}" escape.
std::string storedText(const std::u32string& t) {
  std::string s;
  for (char32_t c : t) s += c < 0x80 ? std::string(1, static_cast<char>(c)) : esc(c);
  return s;
}

// What one reader read back against what was written: every character
// itself or a substitute, as many as the text has (so a control field
// keeps its length), the substitutes as many as counted.  ISO 6937 writes
// the capital Cyrillic soft and hard signs (the escapes "~M" and "~T") as
// one and two apostrophes, counted (in a control field the hard sign is
// one substitute): signs.
void checkReadBack(const std::u32string& text, const Written& w, const std::string& read, const std::string& where,
                   bool signs = false, bool control = false) {
  std::vector<std::u32string> want;
  std::vector<bool> counted;
  for (const std::u32string& c : characters(text)) {
    const bool soft = c == U"\u042C", hard = c == U"\u042A";
    if (signs && (soft || (hard && !control))) {
      for (int k = soft ? 1 : 2; k > 0; --k) {
        want.push_back(U"'");
        counted.push_back(k == 1);
      }
      continue;
    }
    want.push_back(c);
    counted.push_back(false);
  }
  const std::vector<std::u32string> got = characters(decodeUtf8(read));
  const std::string what = where + ": " + utf8(text) + " written " + hex(w.bytes) + "read " + read;
  ASSERT_EQ(got.size(), want.size()) << what;
  int substitutes = 0;
  for (size_t k = 0; k < want.size(); ++k) {
    substitutes += counted[k];
    if (got[k] == want[k]) continue;
    EXPECT_TRUE(substituteChar(got[k])) << what << " (character " << k << ")";
    ++substitutes;
  }
  EXPECT_EQ(substitutes, w.substitutes) << what;
}

// Every text of the sweep, in data and control fields, written in ISO
// 6937, Windows 1250 and UTF-8 (read back by glibc's iconv) and in ANSEL
// (read back as MARC-8 by Perl's MARC::Charset and by YAZ).
TEST(ValueSweep, EveryCharacterComesBackAsItselfOrCounted) {
  MENwskIm = 0;
  const std::vector<SweepText> texts = sweepTexts();
  struct Coding {
    int coding;
    const char* iconv;
  };
  for (const bool control : {false, true}) {
    for (const Coding cd : {Coding{kIso6937, "ISO_6937"}, Coding{kCp1250, "CP1250"}, Coding{kUtf8, "UTF-8"}}) {
      for (const SweepText& st : texts) {
        const std::u32string& t = st.text;
        const Written w = write(cd.coding, storedText(t), control);
        const std::string read = viaIconv(cd.iconv, w.bytes);
        ASSERT_NE(read, "<no iconv>");
        const std::string where = std::string(cd.iconv) + (control ? " control" : " data");
        ASSERT_NE(read, "<refused>") << where << ": " << utf8(t) << " written " << hex(w.bytes);
        checkReadBack(t, w, read, where, cd.coding == kIso6937, control);
        if (cd.coding == kUtf8) {
          EXPECT_EQ(w.substitutes, 0) << where << ": " << utf8(t);
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    // MARC-8: the values one after another, each ended by the field
    // terminator (a control byte, no code of any set).
    qeltest::ScratchDir dir;
    const std::string in = dir.path() + "/ansel";
    std::vector<Written> written;
    {
      std::ofstream f(in, std::ios::binary);
      for (const SweepText& t : texts) {
        written.push_back(write(kAnsel, storedText(t.text), control));
        f << written.back().bytes << '\x1E';
      }
    }
    // YAZ's tables lack codes of the East Asian set (the trade mark sign,
    // some ideographs), it reads Hebrew points and Arabic vowel signs after
    // their letter, and a letter's marks that follow a letter with two
    // marks it puts on that letter: it checks the texts of the other
    // scripts by their characters without the marks (every value whole,
    // every control field its length).
    struct Reader {
      const char* name;
      std::string command;
      unsigned skipped;  // texts with these scripts are not checked
      bool letters;      // only the characters without their marks
    };
    const Reader readers[] = {
        {"MARC::Charset",
         "perl -MMARC::Charset=marc8_to_utf8 -e 'local $/; my $t = <STDIN>; binmode STDOUT, \":utf8\"; "
         "print join(\"\\x1E\", map { marc8_to_utf8($_) } split(/\\x1E/, $t, -1));' < " + in, 0, false},
        {"yaz-iconv", "yaz-iconv -f marc8 -t utf8 " + in, 1u << kArabic | 1u << kHebrew | 1u << kCjk | 1u << kSymbols, true},
    };
    for (const Reader& reader : readers) {
      const std::string out = dir.path() + "/utf8";
      ASSERT_EQ(std::system((reader.command + " > " + out).c_str()), 0) << reader.name;
      std::ifstream f(out, std::ios::binary);
      const std::string where = std::string("MARC-8 by ") + reader.name + (control ? " control" : " data");
      for (size_t k = 0; k < texts.size(); ++k) {
        std::string value;
        ASSERT_TRUE(std::getline(f, value, '\x1E')) << where << " " << k;
        if (texts[k].scripts & reader.skipped) continue;
        if (!reader.letters) {
          checkReadBack(texts[k].text, written[k], value, where, false, control);
        } else {
          std::u32string want, got;
          for (const std::u32string& c : characters(texts[k].text)) want += c[0];
          for (const std::u32string& c : characters(decodeUtf8(value))) got += c[0];
          EXPECT_EQ(got.size(), want.size()) << where << ": " << utf8(texts[k].text) << " read " << value;
          for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
            EXPECT_TRUE(got[i] == want[i] || got[i] == U'?') << where << ": " << utf8(texts[k].text) << " read " << value;
          }
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace

}  // namespace wyp4_marks_test
