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
#include <sstream>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "exchange/KODISO.h"
#include "exchange/MARC8.h"
#include "platform/codepage.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WYP4.h"
#include "support/harness.h"
#include "sweepletters.h"

namespace wyp4_marks_test {

namespace {

constexpr int kIso6937 = 1, kAnsel = 2, kUtf8 = 3, kCp1250 = 4;

struct Written {
  std::string bytes;
  int substitutes;
};

// One stored value written in the coding, with the substitutes counted.
Written write(int coding, const std::string& stored, bool control = false) {
  WskKod2 = coding;
  UstPtrK(coding);
  wsklitM = 0;
  Lzast = 0;
  Written w;
  WYP4val(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), control, w.bytes);
  w.substitutes = Lzast;
  WskKod2 = 0;
  UstPtrK(3);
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

}  // namespace

}  // namespace wyp4_marks_test
