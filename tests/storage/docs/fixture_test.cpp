// The fixture builder: the text form gives the structure, the index table,
// the numbering entries and the documents with their keys and hierarchy.
#include <cstring>
#include <string>

#include "docstest.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace docs_fixture_test {

using docstest::DocsTest;

namespace {

// Field 100 with one subfield and field 245 with two make five structure entries; the second and
// third documents both hang under the first.
const char* kExample =
    "# a catalogue\n"
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "number NR 5 17\n"
    "doc\n"
    "100 $a Mickiewicz, Adam\n"
    "245 $a Pan Tadeusz $b czyli ostatni zajazd na Litwie\n"
    "doc sup 1 date 991231\n"
    "245 $a Księga pierwsza: Gospodarstwo\n"
    "doc sup 1\n"
    "245 $a Żółć\n";

class Fixture : public DocsTest {};

TEST_F(Fixture, BuildsTheDescriptionDocumentsKeysAndHierarchy) {
  ASSERT_EQ(qelfix::build("kat", kExample), "");
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  EXPECT_EQ(OPIstr.count, 5);
  EXPECT_EQ(OPIstr.el[1].flags & 1, 1);
  EXPECT_EQ(OPIstr.el[1].index, 1);
  EXPECT_EQ(OPIstr.el[2].index, 2);
  // Entry 4 is subfield b of field 245, whose key 0/2 is stored as 0x02.
  EXPECT_EQ(OPIstr.el[4].composite, 0x02);
  // The hierarchy index 00 takes position 0 although the text does not declare it, so AU is index
  // 1 and TY is index 2.
  EXPECT_EQ(OPIind.count, 3);
  EXPECT_EQ(std::string(OPIind.e[0].symbol, 2), "00");
  EXPECT_EQ(std::string(OPIind.e[2].symbol, 2), "TY");
  EXPECT_EQ(OPIind.e[2].flags, 0x44);
  EXPECT_EQ(OPIind.e[2].keyLen, 60);
  EXPECT_EQ(std::string(OPInaz.el[3].name, 1), "a");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(symboL), 3), std::string("NR\0", 3));
  // The next number sits above the four low bits that hold the width: 17 * 16 + 5 = 277.
  EXPECT_EQ(symboN[0], 17 * 16 + 5);

  // The document numbers come in the order of the text; the size is asserted because n[0] to n[2]
  // are read below.
  const std::vector<int32_t> n = qelfix::built();
  ASSERT_EQ(n.size(), 3u);
  ASSERT_EQ(CZYTbaz(0, n[0]), 0);
  // One entry for each field and subfield: 100, a, 245, a, b.
  EXPECT_EQ(OPIdok1.h.count, 5);
  EXPECT_EQ(OPIdok1.h.subordinates, 2);
  ASSERT_EQ(CZYTbaz(0, n[1]), 0);
  EXPECT_EQ(OPIdok1.h.superior, n[0]);
  EXPECT_EQ(std::string(OPIdok1.h.entryDate, 6), "991231");
  ASSERT_EQ(CZYTbaz(0, n[2]), 0);
  // Polish letters in Mazovia: Ż 161, ó 162, ł 146, ć 141.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1) + OPIdok1.e[1].position, 5), "\xA1\xA2\x92\x8D\xFD");
  EXPECT_EQ(CZYTbaz(0, n[2] + 1), -1);

  auto keys = qelfix::dumpIndexes();
  int au = 0, ty = 0, hier = 0;
  for (const auto& [sym, key, ref] : keys) {
    if (sym == "AU") ++au;
    if (sym == "TY") ++ty;
    if (sym == "00") {
      ++hier;
      // A hierarchy key is the superior's number in four bytes, lowest first. The expected string
      // sets only the first byte, so it holds while n[0] is below 256.
      EXPECT_EQ(key, std::string(1, static_cast<char>(n[0])) + std::string(3, '\0'));
    }
  }
  // Only the first document has field 100, all three have a title, and two name a superior.
  EXPECT_EQ(au, 1);
  EXPECT_EQ(ty, 3);
  EXPECT_EQ(hier, 2);
  qelfix::close();
  // The dump was taken while the database was open, so it can still be compared here with the keys
  // rebuilt from the documents.
  EXPECT_EQ(qelfix::rebuiltKeys("kat", "kopia"), keys);
}

TEST_F(Fixture, BadInputIsNamed) {
  // A sup too large for its range is reported by its line, while sup 1 in the first document is a
  // valid number and is reported by document, since no document comes before it.
  const std::pair<const char*, const char*> cases[] = {
      {"sub a\n", "line 1: a subfield before any field"},
      {"index AU\n", "line 1: index SYM name keylen"},
      {"field 100 index XX\n", "unknown index XX"},
      {"field 100\nsub a\ndoc\n200 $a x\n", "document 1: unknown element"},
      {"bogus\n", "line 1: unknown statement bogus"},
      {"field 100\nsub a\ndoc sup 1\n100 $a x\n", "document 1: sup names no earlier document"},
      // Numbers read whole within their field's range: past it, at any
      // length, or with a letter, the line is named (never a number cut
      // or wrapped: 4294967297 is 1 in 32 bits).
      {"index AU nazwa 99999999999\n", "line 1: index SYM name keylen"},
      {"index AU nazwa 12x\n", "line 1: index SYM name keylen"},
      {"index AU nazwa 12 flags 1FFFFFFFF\n", "line 1: flags HEX"},
      {"field 100 key 16/1\n", "line 1: key K/P"},
      {"field 100 key 1/4294967297\n", "line 1: key K/P"},
      {"field 100 loans 4x\n", "line 1: loans HEX"},
      {"number KS 4 9999999999\n", "line 1: number SYMBOL WIDTH NEXT (at most 4)"},
      {"number KS 16 1\n", "line 1: number SYMBOL WIDTH NEXT (at most 4)"},
      {"mask 4294967297 T\n", "line 1: mask number 1-31"},
      {"settings 100000000\n", "line 1: settings HEX"},
      {"question 4294967297 T a\n", "line 1: question N TITLE ..."},
      {"loanstatus 4294967296 X\n", "line 1: loanstatus N NAME"},
      {"loanstd 4294967296 1 2 3 4 5 6 7 8\n", "line 1: loanstd ROW V1 ... V8"},
      {"field 100\nsub a\ndoc sup 4294967297\n100 $a x\n", "line 3: sup N"},
  };
  int n = 0;
  // Each case builds under its own name, zle1, zle2 and so on, so files left by one build do not
  // meet the next.
  for (const auto& [text, error] : cases)
    EXPECT_EQ(qelfix::build("zle" + std::to_string(++n), text), error) << text;
}

}  // namespace

}  // namespace docs_fixture_test
