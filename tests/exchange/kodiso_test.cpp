// The character-set tables of ISO 2709 records: every UTF-8 entry against
// the character its escape stands for, both ways; ISO 6937 and Windows 1250
// against glibc's iconv; ANSEL against the standard's diacritic bytes; the
// "~{n}" escape encoded in UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/KODISO.h"

namespace kodiso_test {

namespace {

struct Meaning {
  const char* in;    // the database's text (Polish letters in Mazovia)
  const char* utf8;  // the character it stands for
};

// By the meaning of each escape: "~" + mark + letter the letter with that
// diacritic (the acute O and o of "~'O" and "~'o" stand after the Polish
// letters, so that reading them gives Ó and ó), "~^" the Greek letters, the single signs, the bare
// marks as combining diacritics, and the 18 Polish letters, in table order.
const Meaning kUnik[] = {
    {"~0A", "À"}, {"~0E", "È"}, {"~0I", "Ì"}, {"~0O", "Ò"}, {"~0U", "Ù"}, {"~0a", "à"},
    {"~0e", "è"}, {"~0i", "ì"}, {"~0o", "ò"}, {"~0u", "ù"}, {"~'A", "Á"}, {"~'E", "É"},
    {"~'I", "Í"}, {"~'U", "Ú"}, {"~'Y", "Ý"}, {"~'a", "á"}, {"~'e", "é"}, {"~'i", "í"},
    {"~'u", "ú"}, {"~'y", "ý"}, {"~'L", "Ĺ"}, {"~'l", "ĺ"}, {"~'R", "Ŕ"}, {"~'r", "ŕ"},
{"~1A", "Â"}, {"~1E", "Ê"}, {"~1I", "Î"}, {"~1O", "Ô"},
    {"~1U", "Û"}, {"~1a", "â"}, {"~1e", "ê"}, {"~1i", "î"}, {"~1o", "ô"}, {"~1u", "û"},
    {"~1C", "Ĉ"}, {"~1c", "ĉ"}, {"~1G", "Ĝ"}, {"~1g", "ĝ"}, {"~1H", "Ĥ"}, {"~1h", "ĥ"},
    {"~1J", "Ĵ"}, {"~1j", "ĵ"}, {"~1S", "Ŝ"}, {"~1s", "ŝ"}, {"~1W", "Ŵ"}, {"~1w", "ŵ"},
    {"~1Y", "Ŷ"}, {"~1y", "ŷ"}, {"~2A", "Ã"}, {"~2N", "Ñ"}, {"~2O", "Õ"}, {"~2a", "ã"},
    {"~2n", "ñ"}, {"~2o", "õ"}, {"~2I", "Ĩ"}, {"~2i", "ĩ"}, {"~2U", "Ũ"}, {"~2u", "ũ"},
    {"~:A", "Ä"}, {"~:E", "Ë"}, {"~:I", "Ï"}, {"~:O", "Ö"}, {"~:U", "Ü"}, {"~:a", "ä"},
    {"~:e", "ë"}, {"~:i", "ï"}, {"~:o", "ö"}, {"~:u", "ü"}, {"~:y", "ÿ"}, {"~:Y", "Ÿ"},
    {"~6A", "Å"}, {"~6a", "å"}, {"~6U", "Ů"}, {"~6u", "ů"}, {"~/A", "Æ"}, {"~/D", "Ð"},
    {"~/O", "Ø"}, {"~/a", "æ"}, {"~/d", "ð"}, {"~/o", "ø"}, {"~/E", "Œ"}, {"~/e", "œ"},
    {"~9C", "Ç"}, {"~9c", "ç"}, {"~9K", "Ķ"}, {"~9k", "ķ"}, {"~9L", "Ļ"}, {"~9l", "ļ"},
    {"~9N", "Ņ"}, {"~9n", "ņ"}, {"~9R", "Ŗ"}, {"~9r", "ŗ"}, {"~9S", "Ş"}, {"~9s", "ş"},
    {"~9T", "Ţ"}, {"~9t", "ţ"}, {"~9I", "Į"}, {"~9i", "į"}, {"~9U", "Ų"}, {"~9u", "ų"},
    {"~3A", "Ā"}, {"~3a", "ā"}, {"~3E", "Ē"}, {"~3e", "ē"}, {"~3I", "Ī"}, {"~3i", "ī"},
    {"~3O", "Ō"}, {"~3o", "ō"}, {"~3U", "Ū"}, {"~3u", "ū"}, {"~4A", "Ă"}, {"~4a", "ă"},
    {"~4E", "Ĕ"}, {"~4e", "ĕ"}, {"~4G", "Ğ"}, {"~4g", "ğ"}, {"~4I", "Ĭ"}, {"~4i", "ĭ"},
    {"~4O", "Ŏ"}, {"~4o", "ŏ"}, {"~4U", "Ŭ"}, {"~4u", "ŭ"}, {"~.C", "Ċ"}, {"~.c", "ċ"},
    {"~.E", "Ė"}, {"~.e", "ė"}, {"~.G", "Ġ"}, {"~.g", "ġ"}, {"~.I", "İ"}, {"~.W", "Ẇ"},
    {"~.w", "ẇ"}, {"~.i", "ı"}, {"~5C", "Č"}, {"~5c", "č"}, {"~5D", "Ď"}, {"~5E", "Ě"},
    {"~5e", "ě"}, {"~5A", "Ǎ"}, {"~5a", "ǎ"}, {"~5N", "Ň"}, {"~5n", "ň"}, {"~5R", "Ř"},
    {"~5r", "ř"}, {"~5S", "Š"}, {"~5s", "š"}, {"~5T", "Ť"}, {"~5Z", "Ž"}, {"~5z", "ž"},
    {"~5G", "Ǧ"}, {"~5U", "Ǔ"}, {"~5I", "Ǐ"}, {"~5g", "ǧ"}, {"~5u", "ǔ"}, {"~5i", "ǐ"},
    {"~7d", "ď"}, {"~7L", "Ľ"}, {"~7l", "ľ"}, {"~7t", "ť"}, {"~\\D", "Đ"},
    {"~\\d", "đ"}, {"~,G", "Ģ"}, {"~,I", "Į"}, {"~,i", "į"}, {"~,U", "Ų"}, {"~,u", "ų"},
    {"~*g", "ģ"}, {"~\"O", "Ő"}, {"~\"o", "ő"}, {"~\"U", "Ű"}, {"~\"u", "ű"},
    {"~8H", "Ḥ"}, {"~8h", "ḥ"}, {"~8S", "Ṣ"}, {"~8s", "ṣ"}, {"~8T", "Ṭ"}, {"~8t", "ṭ"},
    {"~^A", "Α"}, {"~^B", "Β"}, {"~^G", "Γ"}, {"~^D", "Δ"}, {"~^E", "Ε"}, {"~^Z", "Ζ"},
    {"~^I", "Η"}, {"~^T", "Θ"}, {"~^J", "Ι"}, {"~^K", "Κ"}, {"~^L", "Λ"}, {"~^M", "Μ"},
    {"~^N", "Ν"}, {"~^X", "Ξ"}, {"~^O", "Ο"}, {"~^P", "Π"}, {"~^R", "Ρ"}, {"~^S", "Σ"},
    {"~^U", "Τ"}, {"~^Y", "Υ"}, {"~^F", "Φ"}, {"~^H", "Χ"}, {"~^Q", "Ψ"}, {"~^W", "Ω"},
    {"~^a", "α"}, {"~^b", "β"}, {"~^g", "γ"}, {"~^d", "δ"}, {"~^e", "ε"}, {"~^z", "ζ"},
    {"~^i", "η"}, {"~^t", "θ"}, {"~^j", "ι"}, {"~^k", "κ"}, {"~^l", "λ"}, {"~^m", "μ"},
    {"~^n", "ν"}, {"~^x", "ξ"}, {"~^o", "ο"}, {"~^p", "π"}, {"~^r", "ρ"}, {"~^s", "σ"},
    {"~^u", "τ"}, {"~^y", "υ"}, {"~^f", "φ"}, {"~^h", "χ"}, {"~^q", "ψ"}, {"~^w", "ω"},
    {"~{181}x", "µ"}, {"~^v", "∏"}, {"~^V", "∑"}, {"~)1", "¹"}, {"~)2", "²"}, {"~)3", "³"},
    {"~ss", "ß"}, {"~Ss", "ß"}, {"~SS", "ß"}, {"~sS", "ß"}, {"~!", "¡"}, {"~$", "£"},
    {"~&", "§"}, {"~C", "°"}, {"~o", "º"}, {"~e", "€"}, {"~i", "…"}, {"~?", "¿"},
    {"~x", "×"}, {"~H", "Ħ"}, {"~h", "ħ"}, {"~D", "„"}, {"~{8221}x", "”"}, {"~G", "”"}, {"~y", "’"},
    {"~z", "‘"}, {"~P", "→"}, {"~T", "Ъ"}, {"~t", "ъ"}, {"~M", "Ь"}, {"~m", "ь"},
    {"~3s", "s\u0304"}, {"~0", "\u0300"}, {"~'", "\u0301"}, {"~1", "\u0302"},
    {"~2", "\u0303"}, {"~3", "\u0304"}, {"~4", "\u0306"}, {"~5", "\u030C"},
    {"~6", "\u030A"}, {"~7", "\u0315"}, {"~8", "\u0323"}, {"~9", "\u0327"},
    {"~:", "\u0308"}, {"~.", "\u0307"}, {"~,", "\u0328"}, {"~/", "\u0338"},
    {"~\"", "\u030B"}, {"~#", "\u0331"}, {"~-", "\u0311"}, {"\x86", "ą"}, {"\x8D", "ć"},
    {"\x91", "ę"}, {"\x92", "ł"}, {"\xA4", "ń"}, {"\xA2", "ó"}, {"\x9E", "ś"},
    {"\xA6", "ź"}, {"\xA7", "ż"}, {"\x8F", "Ą"}, {"\x95", "Ć"}, {"\x90", "Ę"},
    {"\x9C", "Ł"}, {"\xA5", "Ń"}, {"\xA3", "Ó"}, {"\x98", "Ś"}, {"\xA0", "Ź"},
    {"\xA1", "Ż"}, {"~'O", "Ó"}, {"~'o", "ó"}, {"~~", "~"},
};

std::string s(const char* p) { return std::string(p); }
const uint8_t* u(const std::string& t) { return reinterpret_cast<const uint8_t*>(t.data()); }
int size(const std::string& t) { return static_cast<int>(t.size()); }

int entries(const ZnakISO* t) {
  int n = 0;
  while (s(t[n].ext) != "q") ++n;
  return n;
}

// The table in use after UstPtrK, restored at the end of each test.
class IsoTables : public ::testing::Test {
 protected:
  ~IsoTables() override { PtrK = kept_; }
  const ZnakISO* kept_ = PtrK;
};

TEST_F(IsoTables, ChosenByCoding) {
  const std::pair<int, const ZnakISO*> cases[] = {{1, TAB6937}, {2, TABansel}, {3, TABunik},
                                                  {4, TAB1250}, {0, TAB1250}, {9, TAB1250}};
  for (const auto& [coding, table] : cases) {
    UstPtrK(coding);
    EXPECT_EQ(PtrK, table) << coding;
  }
}

TEST_F(IsoTables, EntryCounts) {
  EXPECT_EQ(entries(TABunik), static_cast<int>(std::size(kUnik)));
  // Each with the literal tilde ("~~" written as one "~").
  EXPECT_EQ(entries(TAB6937), 149);
  EXPECT_EQ(entries(TABansel), 127);
  EXPECT_EQ(entries(TAB1250), 137);
}

// Writing finds each letter or escape and gives its character's bytes
// ("~^m" is the Greek mu, the micro sign is stored as its own "~{181}x",
// as the other codings read it); reading those bytes
// gives the letter or escape back, or the first entry of the same
// character where two escapes share one.  The Cyrillic letters ("~T" Ъ,
// "~M" Ь and their small letters) are written only: read, they are no
// entry (the readers give their "~{n}" escapes, never the apostrophe
// escapes).
TEST_F(IsoTables, EveryUtf8EntryBothWays) {
  UstPtrK(3);
  for (size_t k = 0; k < std::size(kUnik); ++k) {
    const std::string in = kUnik[k].in, out = kUnik[k].utf8;
    int len = 0;
    const int w = WYP4wpr4(u(in), size(in), &len);
    ASSERT_GE(w, 0) << in;
    EXPECT_EQ(len, size(in)) << in;
    size_t written = 0;
    while (s(kUnik[written].in) != in) ++written;
    EXPECT_EQ(s(PtrK[w].ext), s(kUnik[written].utf8)) << in;
    const auto lead = static_cast<uint8_t>(out[0]);
    if (lead >= 0xD0 && lead <= 0xD3) {
      EXPECT_LT(PtrKwej(u(out), size(out), 0, &len), 0) << in;
      continue;
    }
    size_t first = 0;
    while (s(kUnik[first].utf8) != out) ++first;
    const int r = PtrKwej(u(out), size(out), 0, &len);
    ASSERT_GE(r, 0) << in;
    EXPECT_EQ(len, size(out)) << in;
    EXPECT_EQ(s(PtrK[r].in), s(kUnik[first].in)) << in;
  }
}

TEST_F(IsoTables, WritingTakesTheLongestEntryFirstInOrder) {
  UstPtrK(3);
  // "~3s" is s with a combining macron, ahead of the bare macron "~3".
  const std::string t = "~3s";
  int len = 0;
  const int w = WYP4wpr4(u(t), size(t), &len);
  ASSERT_GE(w, 0);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(s(PtrK[w].ext), "s\u0304");
  // A letter without an entry of its own: the bare mark, the letter after.
  const std::string x = "~'x";
  ASSERT_GE(WYP4wpr4(u(x), size(x), &len), 0);
  EXPECT_EQ(len, 2);
  const std::string none = "abc";
  EXPECT_EQ(WYP4wpr4(u(none), size(none), &len), -1);
}

// What iconv makes of the bytes, "" when it cannot convert them.
std::string viaIconv(const char* from, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  std::string in = bytes;
  char out[64];
  char* ip = in.data();
  char* op = out;
  size_t il = in.size(), ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || il != 0) return "";
  return std::string(out, static_cast<size_t>(op - out));
}

// The UTF-8 character of a letter or escape, "" when the UTF-8 table has
// none.
std::string meaning(const std::string& in) {
  for (const Meaning& m : kUnik)
    if (in == m.in) return m.utf8;
  return "";
}

// Each entry of a single-character coding that stands for a letter or sign
// the UTF-8 table knows converts, by iconv, to that same character.  The
// plain substitutes (quotes, angle quotes, bars), the bytes kept as they
// are and the bare diacritics have no character of their own to compare.
void expectAsIconv(const ZnakISO* table, const char* coding, const std::vector<std::string>& skipped, int atLeast) {
  int compared = 0;
  for (int k = 0; s(table[k].ext) != "q"; ++k) {
    const std::string in = table[k].in;
    const std::string want = meaning(in);
    bool skip = want.empty();
    for (const std::string& x : skipped) skip = skip || in == x;
    if (skip) continue;
    const std::string got = viaIconv(coding, table[k].ext);
    if (got.empty()) continue;  // a lone non-spacing diacritic
    EXPECT_EQ(got, want) << coding << " entry " << k << " " << in;
    ++compared;
  }
  EXPECT_GE(compared, atLeast) << coding;
}

// ISO 6937 writes "~G" as its closing double quote; "~7" stands for the
// apostrophe-like caron in Windows 1250.  "~M" and "~T" (the Cyrillic soft
// and hard signs) are written as apostrophes.  "~^W" (the Greek capital
// omega) is written as ISO 6937's ohm sign, Unicode's same character.
TEST_F(IsoTables, Iso6937AsIconv) { expectAsIconv(TAB6937, "ISO_6937", {"~G", "~M", "~T", "~^W"}, 30); }
TEST_F(IsoTables, Windows1250AsIconv) { expectAsIconv(TAB1250, "CP1250", {"~7"}, 70); }

// ANSEL (not known to iconv): a letter with a diacritic is the standard's
// combining byte followed by the base letter.
TEST_F(IsoTables, AnselDiacritics) {
  struct Row {
    const char* in;
    const char* ext;
  };
  const Row rows[] = {
      {"\x8D", "\xE2" "c"}, {"\x95", "\xE2" "C"}, {"\xA4", "\xE2n"}, {"\xA5", "\xE2N"}, {"\xA2", "\xE2o"},
      {"\xA3", "\xE2O"},    {"\x9E", "\xE2s"},    {"\x98", "\xE2S"}, {"\xA6", "\xE2z"}, {"\xA0", "\xE2Z"},
      {"\x86", "\xF1" "a"}, {"\x91", "\xF1" "e"}, {"\x8F", "\xF1" "A"}, {"\x90", "\xF1" "E"},
      {"\x92", "\xB1"},     {"\x9C", "\xA1"},     {"\xA7", "\xE7z"}, {"\xA1", "\xE7Z"},
      {"~0", "\xE1"},       {"~'", "\xE2"},       {"~1", "\xE3"},    {"~2", "\xE4"},    {"~3", "\xE5"},
      {"~4", "\xE6"},       {"~.", "\xE7"},       {"~:", "\xE8"},    {"~5", "\xE9"},    {"~6", "\xEA"},
      {"~\"", "\xEE"},      {"~9", "\xF0"},       {"~,", "\xF1"},    {"~8", "\xF2"},
      {"~/O", "\xA2"},      {"~/o", "\xB2"},      {"~/A", "\xA5"},   {"~/a", "\xB5"},   {"~/E", "\xA6"},
      {"~/e", "\xB6"},      {"~\\D", "\xA3"},     {"~\\d", "\xB3"},  {"~$", "\xB9"},    {"~C", "\xC0"},
      {"~?", "\xC5"},       {"~!", "\xC6"},
  };
  UstPtrK(2);
  for (const Row& r : rows) {
    int len = 0;
    const std::string in = r.in;
    const int w = WYP4wpr4(u(in), size(in), &len);
    ASSERT_GE(w, 0) << in;
    EXPECT_EQ(s(PtrK[w].ext), r.ext) << in;
  }
  // Reading a diacritic with a letter that has no entry keeps the mark as
  // an escape; variant A starts at row 10, so the acute stays an escape.
  const std::string acuteC = "\xE2" "c";
  int len = 0;
  EXPECT_EQ(s(PtrK[PtrKwej(u(acuteC), 2, 0, &len)].in), "\x8D");
  EXPECT_EQ(s(PtrK[PtrKwej(u(acuteC), 2, 10, &len)].in), "~'");
  EXPECT_EQ(len, 1);
}

// What a side of a row matches: its text, where a "~{n}" escape with its
// fallback letter ends at its "}" (the letter matches any byte).
std::string matched(const char* side, bool internal) {
  std::string t = side;
  const size_t close = t.find('}');
  if (internal && t.compare(0, 2, "~{") == 0 && close != std::string::npos && close + 2 == t.size())
    t.erase(close + 1);
  return t;
}

// No row stands before a longer one whose side its own side begins (a bare
// diacritic before the letters written with it, a sign before its longer
// forms): the first match would always take the shorter, and the longer
// would never be read or written.  Equal sides are rows that only the
// other direction uses.
TEST_F(IsoTables, NoRowShadowsALongerOne) {
  const std::pair<const char*, const ZnakISO*> tables[] = {
      {"TABunik", TABunik}, {"TAB6937", TAB6937}, {"TABansel", TABansel}, {"TAB1250", TAB1250}};
  for (const auto& [name, table] : tables)
    for (const bool internal : {true, false})
      for (int i = 0; s(table[i].ext) != "q"; ++i) {
        const std::string a = matched(internal ? table[i].in : table[i].ext, internal);
        if (a.empty()) continue;
        for (int j = i + 1; s(table[j].ext) != "q"; ++j) {
          const std::string b = matched(internal ? table[j].in : table[j].ext, internal);
          EXPECT_FALSE(b.size() > a.size() && b.compare(0, a.size(), a) == 0)
              << name << (internal ? " text " : " bytes ") << "row " << i << " \"" << a << "\" before row " << j
              << " \"" << b << "\"";
        }
      }
}

TEST_F(IsoTables, Utf8EscapeEncoded) {
  struct Case {
    const char* text;
    int consumed;
    const char* bytes;  // nullptr: not encoded
  };
  const Case cases[] = {
      {"~{261}a rest", 7, "\xC4\x85"},       // decimal, the fallback letter passed over
      {"~{x105}a", 8, "\xC4\x85"},           // hexadecimal
      {"~{X105}a", 8, "\xC4\x85"},
      {"~{1041}B", 8, "\xD0\x91"},
      {"~{8364}x", 8, "\xE2\x82\xAC"},      // three bytes
      {"~{128512}x", 10, "\xF0\x9F\x98\x80"},  // four bytes
      {"~{x10FFFF}x", 11, "\xF4\x8F\xBF\xBF"},  // the last code point
      // Always valid UTF-8: beyond U+10FFFF and surrogates give U+FFFD
      // (no five- or six-byte forms), a number below 128 its ASCII
      // character, a control character (which could end a field) U+FFFD.
      {"~{x110000}x", 11, "\xEF\xBF\xBD"},
      {"~{2097152}x", 11, "\xEF\xBF\xBD"},
      {"~{67108864}x", 12, "\xEF\xBF\xBD"},
      {"~{55296}x", 9, "\xEF\xBF\xBD"},
      {"~{xDFFF}x", 9, "\xEF\xBF\xBD"},
      {"~{65}A", 6, "A"},
      {"~{x7E}~", 7, "~"},
      {"~{30}x", 6, "\xEF\xBF\xBD"},
      {"~{127}x", 7, "\xEF\xBF\xBD"},
      {"~{261", 5, "\xC4\x85"},              // not closed: ends with the value
      // The number read whole: leading zeros name the character; a number
      // past U+10FFFF at any length, or a byte that is no digit of the
      // base, is U+FFFD, never the character its cut or wrapped value or
      // a letter taken for a digit would be.
      {"~{000000000000261}a", 19, "\xC4\x85"},
      {"~{x0000000000105}a", 18, "\xC4\x85"},
      {"~{2147483713}x", 14, "\xEF\xBF\xBD"},   // 2^31 + 65: 65 in 31 bits
      {"~{4294967361}x", 14, "\xEF\xBF\xBD"},   // 2^32 + 65
      {"~{x100000041}x", 14, "\xEF\xBF\xBD"},
      {"~{99999999999999999999999999}x", 30, "\xEF\xBF\xBD"},
      {"~{26G}x", 7, "\xEF\xBF\xBD"},          // G was 16: 276
      {"~{2 6}x", 7, "\xEF\xBF\xBD"},
      {"~{x1G}x", 7, "\xEF\xBF\xBD"},
      {"~{}x", 4, "\xEF\xBF\xBD"},
      {"~'e", 0, nullptr},
  };
  UstPtrK(3);
  for (const Case& c : cases) {
    const std::string t = c.text;
    uint8_t out[8] = {};
    int consumed = 0;
    const int n = WYP4wpr4a(u(t), size(t), &consumed, out);
    if (!c.bytes) {
      EXPECT_EQ(n, -1) << c.text;
      continue;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n < 0 ? 0 : n)), c.bytes) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  // Only with UTF-8 coding.
  UstPtrK(4);
  const std::string t = "~{261}a";
  uint8_t out[8];
  int consumed = 0;
  EXPECT_EQ(WYP4wpr4a(u(t), size(t), &consumed, out), -1);
}

}  // namespace

}  // namespace kodiso_test
