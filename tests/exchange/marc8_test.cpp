// MARC-8 read by its designations (exchange/MARC8.h): the sets an escape
// sequence designates as G0 or G1, the returns to ASCII, the multibyte CJK
// set, blanks inside a set, combining marks before their character (also
// across escape sequences) given after it, a mark that ends the value, the
// right half of a double diacritic, bytes that no set reads; and the
// writer's designations.  The characters are those of the LC code tables.
#include <gtest/gtest.h>

#include <string>

#include "exchange/MARC8.h"

namespace marc8_test {

namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::u32string text;
};

const std::string E = "\x1B";

std::u32string decoded(const std::string& b) {
  std::u32string out;
  marc8::decode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), out);
  return out;
}

TEST(Marc8Decode, ByTheDesignations) {
  const Case cases[] = {
      {"ASCII and ANSEL", "Lw\xB1" "d\xE2z", U"Lwłdz\u0301"},
      {"basic Cyrillic, blank and full stop inside", E + "(NsUDXBY RAZWED^IKOW." + E + "(B",
       U"Судьбы разведчиков."},
      {"ESC s returns to ASCII", E + "(NAB" + E + "sab", U"абab"},
      {"ESC ( B while ASCII is on", E + "(Bab" + E + "(Bc", U"abc"},
      {"extended Cyrillic as G1", E + "(NOB" + E + ")Q\xEF" + "EKT" + E + "s", U"обЪект"},
      {"extended Cyrillic as G0", E + "(Q\x6F" + E + "(B", U"Ъ"},
      {"basic Greek and its accent", E + "(S\"J" + E + "s", U"Η\u0301"},
      {"Greek symbols, subscripts, superscripts", E + "gab" + E + "s " + "H" + E + "b2" + E + "sO" + E + "p3",
       U"αβ H₂O³"},
      {"Hebrew", E + "(2`" + E + "s", U"א"},
      {"CJK, three bytes", E + "$1" + "\x21\x30\x64" + E + "s", U"人"},
      {"a mark before an escape marks the letter after it", "x\xE2" + E + "(NA" + E + "s", U"xа\u0301"},
      {"a mark after an escape", E + "(NA" + E + "s\xF2" "d", U"аd\u0323"},
      {"a mark before a blank marks the blank", "a\xE2 b", U"a \u0301b"},
      {"a mark that ends the value", "Lo\xE2", U"Lo" + std::u32string(1, marc8::kDangling) + U"\u0301"},
      {"the double tilde's right half is read as nothing", "\xFA" "a\xFB" "b", U"a\u0360b"},
      {"a byte no set reads", "a\x80" "b", U"a" + std::u32string(1, marc8::kUnread + 0x80) + U"b"},
      // Beside a byte that a designated set does not read, that set.
      {"a byte the subscripts lack", E + "bO",
       std::u32string{marc8::kDesignated + marc8::kTechnique1 + 'b', marc8::kUnread + 'O'}},
      {"a byte a G1 set lacks", E + ")Q\xA1" "a",
       std::u32string{marc8::kDesignated + 0x1000 + 'Q', marc8::kUnread + 0xA1, U'a'}},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.bytes), c.text) << c.name;
}

TEST(Marc8Decode, EveryValueStartsInAsciiAndAnsel) {
  EXPECT_EQ(decoded(E + "(N" + "A"), U"а");
  EXPECT_EQ(decoded("a"), U"a");
}

TEST(Marc8Out, DesignatesOnlyWhenTheSetChanges) {
  std::string out;
  marc8::Out w(out);
  w.ascii("H", 1);
  w.put(*marc8::kodOf(U'₂'));
  w.ascii("O ", 2);
  w.put(*marc8::kodOf(U'а'));
  w.put(*marc8::kodOf(U'б'));
  w.put(*marc8::kodOf(U'\u0301'));  // ANSEL's acute, in G1: G0 stays
  w.put(*marc8::kodOf(U'в'));
  w.put(*marc8::kodOf(U'人'));
  w.end();
  EXPECT_EQ(out, "H" + E + "b2" + E + "(BO " + E + "(NAB\xE2W" + E + "$1\x21\x30\x64" + E + "(B");
}

TEST(Marc8Unicode, DecomposesAndComposes) {
  char32_t first = 0, mark = 0;
  ASSERT_TRUE(marc8::decompose(U'ṿ', &first, &mark));
  EXPECT_EQ(first, U'v');
  EXPECT_EQ(mark, U'\u0323');
  EXPECT_EQ(marc8::compose(U'v', U'\u0323'), U'ṿ');
  EXPECT_EQ(marc8::compose(U'η', U'\u0301'), U'ή');
  EXPECT_EQ(marc8::compose(U'x', U'\u0301'), 0u);
  // Excluded from composition: the Hebrew letter with its point stays two.
  EXPECT_EQ(marc8::compose(U'ש', U'\u05C1'), 0u);
}

}  // namespace

}  // namespace marc8_test
