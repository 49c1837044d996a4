// The administrator pages behind F1 in the help: file statistics, the
// indexes with their elements, and the document structure.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace admin_e2e_test {

namespace {

// The pages wait for another key once the script has been typed, so running out of keys is the
// expected end of a run here and not an error.
constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// The rows expected below follow from this text: two indexes, three fields with 2, 3 and 1
// subfields, and one document. A line added or moved here shifts the row numbers the tests read.
const char* const kStructure =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "field 100\n"
    "sub a index AU\n"
    "sub b\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "sub c key 0/4\n"
    "field 300\n"
    "sub a\n"
    "doc\n"
    "100 $a Mickiewicz\n";

// The help of a fresh database built from kStructure, with the keys typed.
qeltest::RunResult RunAdmin(const std::string& keys) {
  // Each call starts from a new sandbox, so a second run does not carry on from the first: its
  // keys must lead from the opening page again.
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nstrona\n");
  box.write("s.txt", kStructure);
  return box.run("menprobe", {"-admin", "s.txt"}, keys);
}

TEST(AdminPages, IndexPageThenStructurePage) {
  auto first = RunAdmin("\\F1");
  EXPECT_EQ(first.exit_code, kKeysUsedUp);
  EXPECT_EQ(first.row(0).substr(0, 6), "Baza: ");
  EXPECT_EQ(first.attr(0, 0), 0x71);
  EXPECT_EQ(first.row(1).substr(0, 30), "Dł. rekordu w bazie:        S");
  EXPECT_NE(first.row(1).find("l. dok.:      1"), std::string::npos);
  EXPECT_EQ(first.row(3), "Indeksy:");
  EXPECT_EQ(first.row(4), " 1.  autor        (100/a)");
  // Index TY is set on field 245 as a whole, so its brackets name the three subfields that carry a
  // key, while AU names its single one.
  EXPECT_EQ(first.row(5), " 2. *tytul        (245/a-b, c)");
  // Position 0 means the row begins with the hint. The first page offers only the way forward, the
  // last one only the way back.
  EXPECT_EQ(first.row(24).find(" N następny"), 0u);
  EXPECT_EQ(first.row(24).find("poprzedni"), std::string::npos);

  auto second = RunAdmin("\\F1 N");
  EXPECT_EQ(second.row(0), "Struktura dokumentu: (tylko pola i podpola wskazane w masce):");
  EXPECT_EQ(second.row(1), "  1. 100           a             b");
  EXPECT_EQ(second.row(2), "  2. 245           a             b             c");
  EXPECT_EQ(second.row(3), "  3. 300           a");
  EXPECT_EQ(second.row(24).find("następny"), std::string::npos);
  EXPECT_NE(second.row(24).find("P poprzedni"), std::string::npos);

  // Esc closes the pages and the help page comes back.
  auto back = RunAdmin("\\F1 \\Esc");
  EXPECT_EQ(back.row(0), "strona");
}

}  // namespace

namespace {

TEST(AdminPages, InformationBlockOfAHelpPage) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\n$F01\n$L08liczba dok.:\n");
  box.write("s.txt", kStructure);
  // No keys are typed: the opening help page itself carries the block, from row 8 on.
  auto r = box.run("menprobe", {"-admin", "s.txt"});
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(8).substr(0, 31), "liczba dok.:                  1");
  EXPECT_EQ(r.row(8).substr(46, 3), "  2");
  EXPECT_EQ(r.row(9).substr(40), "Maks.:  dł. dok.: 65520, LISTA:     0");
  EXPECT_EQ(r.row(10), "Indeksy:");
  EXPECT_EQ(r.row(11), "   1. autor            2. tytul");
  EXPECT_NE(r.row(5).find("(kat)"), std::string::npos);
}

}  // namespace

}  // namespace admin_e2e_test
