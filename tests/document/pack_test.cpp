// Packing the edit form back into the record buffer.
#include <cstring>
#include <string>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace pack_test {

using doctest::DocTest;
using doctest::element;
using doctest::record;
using doctest::store;
using doctest::structure;

namespace {

class Pack : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    structure({{"F", {"a", "b"}}, {"G", {"c"}}});
  }
  // Lays out one occurrence of F with the texts a and b in edit form, then
  // replaces the text of a in the edit buffer by `typed` (as the editor
  // would leave it) and packs.
  int packTyped(const std::string& typed) {
    store({{element("F"), ""}, {element("F", "a"), "x"}, {element("F", "b"), "tail"}});
    EXPECT_EQ(BUFDPR(1), 0);
    // Edit form: "F" fillers at 0, a at 4 (text at 5), b on line 2.
    std::memset(BUFOR, ' ', 240);
    std::memcpy(BUFOR, "F\xFC\xFC\xFC" "a", 5);
    std::memcpy(BUFOR + 5, typed.data(), typed.size());
    BUFOR[5 + typed.size()] = kTextEnd;
    std::memcpy(BUFOR + 160, "btail\xFD", 6);
    OPIdok.e[2].position = 160;
    BUFmy = 240;
    return BUFCPR();
  }
};

TEST_F(Pack, TextsAreCleaned) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"  Ala   ma |||kota ", "Ala ma ||kota"},
      {"dom \xBA", "dom"},
      {"a \xBA b", "a\xBA b"},
      {"a\xBA\xBA\xBA b", "a\xBA b"},
      {"||| Ala", "Ala"},
      {"ala || kot", "ala ||kot"},
      {"ala | kot", "ala |kot"},
      {"Tade~{} " + std::string(70, ' ') + "usz", "Tadeusz"},
      {"one" + std::string(80, ' ') + "two", "one two"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(packTyped(c.typed), 0) << c.typed;
    ASSERT_EQ(OPIdok1.h.count, 3) << c.typed;
    const int n = static_cast<int>(c.stored.size());
    EXPECT_EQ(record(0, n + 1), c.stored + "\xFD") << c.typed;
    EXPECT_EQ(OPIdok1.e[0].position, 0);
    EXPECT_EQ(OPIdok1.e[1].position, 0);
    EXPECT_EQ(OPIdok1.e[2].position, n + 1);
    EXPECT_EQ(record(n + 1, n + 6), "tail\xFD") << c.typed;
  }
}

TEST_F(Pack, EmptyTextsAreDroppedWithTheirOccurrence) {
  // Only blanks and bars: the subfield goes; its occurrence keeps b.
  ASSERT_EQ(packTyped("  | |"), 0);
  ASSERT_EQ(OPIdok1.h.count, 2);
  EXPECT_EQ(OPIdok1.e[1].element, element("F", "b"));
  EXPECT_EQ(record(0, 5), "tail\xFD");

  // Only separators or a soft break: the same, so that a record packed
  // again after its layout stays as it is.
  for (const std::string& typed : {std::string("\xBA"), std::string(" \xBA\xBA "), std::string("~{} ")}) {
    ASSERT_EQ(packTyped(typed), 0);
    EXPECT_EQ(OPIdok1.h.count, 2) << typed;
    EXPECT_EQ(record(0, 5), "tail\xFD") << typed;
  }

  // Every subfield empty: nothing is left.
  store({{element("F"), ""}, {element("F", "a"), ""}, {element("F", "b"), " "}});
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(BUFCPR(), -1);
  EXPECT_EQ(OPIdok1.h.count, 0);
}

TEST_F(Pack, AFieldEntryWithoutSubfieldsIsDropped) {
  store({{element("F"), ""}, {element("F", "a"), "x"}, {element("G"), ""}, {element("G", "c"), "y"}});
  ASSERT_EQ(BUFDPR(1), 0);
  ASSERT_EQ(OPIdok.h.count, 4);
  OPIdok.h.count = 3;  // the editor left G without its subfield
  ASSERT_EQ(BUFCPR(), 0);
  EXPECT_EQ(OPIdok1.h.count, 2);
  EXPECT_EQ(record(0, 2), "x\xFD");
}

TEST_F(Pack, RecordIsPaddedToTheEightyByteStep) {
  struct Case {
    int t, bufmy1;
  } cases[] = {{2, 80}, {79, 80}, {80, 160}, {160, 240}, {161, 240}};
  for (const Case& c : cases) {
    // One text of t bytes with its end mark.
    store({{element("F"), ""}, {element("F", "a"), std::string(c.t - 1, 'q')}});
    ASSERT_EQ(BUFDPR(1), 0);
    std::memset(BUFOR1, '#', 400);
    ASSERT_EQ(BUFCPR(), 0);
    EXPECT_EQ(BUFmy1, c.bufmy1) << c.t;
    EXPECT_EQ(BUFOR1[c.t - 1], 0xFD) << c.t;
    EXPECT_EQ(record(c.t, BUFmy1), std::string(BUFmy1 - c.t, ' ')) << c.t;
    EXPECT_EQ(BUF1wsk, 0);
  }
}

}  // namespace

}  // namespace pack_test
