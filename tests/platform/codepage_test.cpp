// The glyph tables of the screen code pages, checked against the C library's
// own converters, and the Mazovia letters against the code page's letter table.
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace codepage_test {

namespace {

// The character iconv gives for one byte of a code page, 0 when none.
char32_t iconv_char(const char* codepage, uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", codepage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || ol != 4) return 0;
  uint32_t v;
  std::memcpy(&v, out, 4);
  return v;
}

struct Page {
  int id;
  const char* iconv_name;
};

void PrintTo(const Page& p, std::ostream* os) { *os << p.iconv_name; }

class GlyphTable : public ::testing::TestWithParam<Page> {};

TEST_P(GlyphTable, PrintableBytesMatchTheSystemConverter) {
  const Page p = GetParam();
  int compared = 0;
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    char32_t want = iconv_char(p.iconv_name, static_cast<uint8_t>(b));
    if (want == 0 || (want >= 0x80 && want < 0xA0)) {
      // Undefined or a control character in this code page.
      EXPECT_EQ(plat::glyph(p.id, static_cast<uint8_t>(b)), U'\uFFFD') << "byte " << b;
      continue;
    }
    EXPECT_EQ(plat::glyph(p.id, static_cast<uint8_t>(b)), want) << p.iconv_name << " byte " << b;
    EXPECT_EQ(plat::byte_for(p.id, want), b) << p.iconv_name << " byte " << b;
    ++compared;
  }
  EXPECT_GT(compared, 180);
}

INSTANTIATE_TEST_SUITE_P(CodePages, GlyphTable,
                         ::testing::Values(Page{1, "CP852"}, Page{2, "ISO-8859-2"}, Page{3, "CP1250"}),
                         [](const ::testing::TestParamInfo<Page>& info) {
                           std::string n = info.param.iconv_name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

TEST(GlyphTable, ControlBytesShowThePcGlyphsInEveryCodePage) {
  for (int cp = 0; cp < 4; ++cp) {
    EXPECT_EQ(plat::glyph(cp, 16), U'►');
    EXPECT_EQ(plat::glyph(cp, 17), U'◄');
    EXPECT_EQ(plat::glyph(cp, 1), U'☺');
    EXPECT_EQ(plat::glyph(cp, 0), U' ');
    EXPECT_EQ(plat::glyph(cp, 127), U'⌂');
  }
}

TEST(GlyphTable, MazoviaIsThePcSetWithThePolishLetters) {
  // Lower- and upper-case Polish letters of the Mazovia code page, in the
  // order a c e l n o s z(acute) z(dot).
  const uint8_t lower[9] = {134, 141, 145, 146, 164, 162, 158, 166, 167};
  const uint8_t upper[9] = {143, 149, 144, 156, 165, 163, 152, 160, 161};
  const char32_t lower_u[9] = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż'};
  const char32_t upper_u[9] = {U'Ą', U'Ć', U'Ę', U'Ł', U'Ń', U'Ó', U'Ś', U'Ź', U'Ż'};
  bool polish[256] = {};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(plat::glyph(0, lower[i]), lower_u[i]);
    EXPECT_EQ(plat::glyph(0, upper[i]), upper_u[i]);
    EXPECT_EQ(plat::byte_for(0, lower_u[i]), lower[i]);
    EXPECT_EQ(plat::byte_for(0, upper_u[i]), upper[i]);
    polish[lower[i]] = polish[upper[i]] = true;
  }
  for (int b = 0x20; b < 256; ++b) {
    if (polish[b] || b == 0x7F) continue;
    EXPECT_EQ(plat::glyph(0, static_cast<uint8_t>(b)), iconv_char("CP437", static_cast<uint8_t>(b))) << b;
  }
  // The frame bytes are the PC box-drawing characters.
  EXPECT_EQ(plat::glyph(0, 201), U'╔');
  EXPECT_EQ(plat::glyph(1, 205), U'═');
}

TEST(Utf8, DecodesAndRejects) {
  char32_t ch = 0;
  const uint8_t ok[] = {0xC4, 0x85};
  EXPECT_EQ(plat::decode_utf8(ok, 2, &ch), 2);
  EXPECT_EQ(ch, U'ą');
  EXPECT_EQ(plat::decode_utf8(ok, 1, &ch), 0);  // needs more
  const uint8_t bad_cont[] = {0xC4, 0x41};
  EXPECT_EQ(plat::decode_utf8(bad_cont, 2, &ch), -1);
  const uint8_t overlong[] = {0xC0, 0x80};
  EXPECT_EQ(plat::decode_utf8(overlong, 2, &ch), -1);
  const uint8_t lead_ff[] = {0xFF};
  EXPECT_EQ(plat::decode_utf8(lead_ff, 1, &ch), -1);
  std::string s;
  plat::append_utf8(s, U'ż');
  plat::append_utf8(s, U'╔');
  EXPECT_EQ(s, "ż╔");
}

}  // namespace

}  // namespace codepage_test
