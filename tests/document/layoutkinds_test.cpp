// The steps of the layout used on their own: one field or one subfield of
// the editor's current entries laid out after an existing edit form,
// subfield order under display flag 0x4000, the MARC form's continuation
// lines, and positions beyond 32767.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/DRUK.h"
#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace layoutkinds_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::Entries;
using doctest::entries;
using doctest::F3;
using doctest::line;
using doctest::store;
using doctest::structure;

namespace {

class Kinds : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    structure({{"F", {"a", "b"}}, {"G", {"c"}}});
    F = element("F");
    a = element("F", "a");
    b = element("F", "b");
    G = element("G");
    c = element("G", "c");
    // The edited document: F with a and b; the current field entry is 0,
    // the current entry its subfield b.
    store({{F, ""}, {a, "x"}, {b, "y"}});
    EXPECT_EQ(BUFDPR(1), 0);
    BUFip = 0;
    BUFiq = 2;
    // The other document, whose elements are added.
    store({{F, ""}, {a, "1"}, {b, "2"}, {G, ""}, {c, "3"}, {F, ""}, {a, "4"}, {F, ""}, {b, "5"}, {b, "6"}});
  }
  void TearDown() override {
    BUFip = BUFiq = 0;
    DocTest::TearDown();
  }
  int F = 0, a = 0, b = 0, G = 0, c = 0;
};

TEST_F(Kinds, WhatEachKindSelects) {
  struct Case {
    int kind;
    std::vector<int> answers;  // BRACpp of the stored entries 0..9
  } cases[] = {
      {0, {3, -1, -1, 2, -1, 2, -1, 3, -1, -1}},
      {1, {3, -1, -1, 2, -1, 2, -1, 3, -1, -1}},
      {2, {3, -1, -1, -1, -1, 2, -1, 3, -1, -1}},   // occurrences of F
      {3, {1, -1, -1, -1, -1, 0, -1, 2, -1, -1}},   // their b subfields
      {4, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& k : cases) {
    std::vector<int> got;
    for (int i = 0; i < 10; ++i) got.push_back(BRACpp(k.kind, i));
    EXPECT_EQ(got, k.answers) << "kind " << k.kind;
  }
  // Without a current field entry nothing is selected.
  BUFip = -1;
  EXPECT_EQ(BRACpp(2, 0), -1);
}

TEST_F(Kinds, AFieldLaidOutAfterTheEditForm) {
  int pos = 7;  // not a line start: the first field starts the next line
  EXPECT_EQ(BUFDPR1(kmin, pos, 2), 250);
  EXPECT_EQ(pos, 250);
  EXPECT_EQ(line(0), "F" + F3 + "ax" + E + "by" + E);
  EXPECT_EQ(line(1), "F" + F3 + "a1" + E + "b2" + E);
  EXPECT_EQ(line(2), "F" + F3 + "a4" + E);
  EXPECT_EQ(line(3), "F" + F3 + "b5" + E + "b6" + E);
  EXPECT_EQ(entries(3), (Entries{{F, 80}, {a, 84}, {b, 87}, {F, 160}, {a, 164}, {F, 240}, {b, 244}, {b, 247}}));
  // Unlike BUFDPR, the edit form's earlier entries stay.
  EXPECT_EQ(entries(0).front(), (std::pair<int, int>{F, 0}));
}

TEST_F(Kinds, ASubfieldLaidOutWithoutFieldNames) {
  int pos = 80;
  EXPECT_EQ(BUFDPR1(kmin, pos, 3), 89);
  EXPECT_EQ(line(1), "b2" + E + "b5" + E + "b6" + E);
  EXPECT_EQ(entries(3), (Entries{{b, 80}, {b, 83}, {b, 86}}));
}

TEST_F(Kinds, TheDisplayKindLeavesHiddenElementsOut) {
  OPInaz.el[b].flags = 0x02;
  int pos = 80;
  BUFDPR1(kmin, pos, 0);
  EXPECT_EQ(line(1), "F" + F3 + "a1" + E);
  EXPECT_EQ(line(2), "G" + F3 + "c3" + E);
  EXPECT_EQ(line(3), "F" + F3 + "a4" + E);
  EXPECT_EQ(line(4), "");
  EXPECT_EQ(OPIdok.h.count, 3 + 6);
}

TEST_F(Kinds, AFullBufferAnswersMinusOne) {
  int pos = DLBUF - 80;  // the last line
  EXPECT_EQ(BUFDPR1(kmin, pos, 2), -1);
  EXPECT_EQ(pos, -1);
}

TEST_F(Kinds, OneWordCopiedWithItsEndByte) {
  const std::string text = "a|b\xBA" "c d\xFD";
  std::memcpy(BUFOR1, text.data(), text.size());
  BUFmy1 = static_cast<int>(text.size());
  std::memset(BUFOR, ' ', 160);
  // A negative count: its complement, separators dropped.
  int src = 0, pos = 10;
  EXPECT_EQ(BUFDPR7(src, pos, ~5), 14);
  EXPECT_EQ(src, 6);
  EXPECT_EQ(line(0), std::string(10, ' ') + "abc");
  // A word that reaches the line end is cut with the soft break.
  src = 0;
  pos = 74;
  EXPECT_EQ(BUFDPR7(src, pos, 5), 85);
  EXPECT_EQ(src, 6);
  EXPECT_EQ(line(0).substr(74), "a~{}");
  EXPECT_EQ(BUFOR[78], ' ');
  EXPECT_EQ(line(1), "|b\xBA" "c");
  EXPECT_EQ(BUFnl(0), 0);
  EXPECT_EQ(BUFnl(1), 80);
  EXPECT_EQ(BUFnl(DLBUF - 80), DLBUF - 80);
  EXPECT_EQ(BUFnl(DLBUF - 79), -1);
}

TEST_F(Kinds, SubfieldsInTheOrderOfTheMask) {
  structure({{"F", {"a", "b", "c"}}}, 0x4000);
  OPInaz.el[element("F", "a")].order = 3;
  OPInaz.el[element("F", "b")].order = 1;
  OPInaz.el[element("F", "c")].order = 2;
  store({{element("F"), ""}, {element("F", "a"), "A1"}, {element("F", "c"), "C"}, {element("F", "b"), "B"},
         {element("F", "a"), "A2"}});
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "bB" + E + "cC" + E + "aA1" + E + "aA2" + E);
  // Without the flag the stored order holds.
  wsknaz = 0;
  ASSERT_EQ(BUFDPR(0), 0);
  EXPECT_EQ(line(0), "F" + F3 + "aA1" + E + "cC" + E + "bB" + E + "aA2" + E);
}

TEST_F(Kinds, AnOccurrenceWithoutKnownSubfieldsIsLeftOut) {
  store({{F, ""}, {999, "junk"}, {20000, "more"}, {G, ""}, {c, "3"}});
  ASSERT_EQ(BUFDPR(1), 0);
  EXPECT_EQ(line(0), "G" + F3 + "c3" + E);
  EXPECT_EQ(entries(0), (Entries{{G, 0}, {c, 4}}));
}

TEST_F(Kinds, MarcFormContinuesAtColumnFive) {
  structure({{"245", {"a", "b"}}});
  store({{element("245"), ""},
         {element("245", "a"), std::string(60, 'x') + " " + std::string(20, 'y')},
         {element("245", "b"), "z"}});
  NrMARC = 1;
  ASSERT_EQ(BUFDPR(0), 0);
  NrMARC = 0;
  // Tag, two blank indicators (no indicator subfield), "%a".
  EXPECT_EQ(line(0), "245  %a" + std::string(60, 'x'));
  EXPECT_EQ(line(1), "     " + std::string(20, 'y') + E + "%bz" + E);
}

TEST_F(Kinds, PositionsBeyondThirtyTwoThousand) {
  // 818 occurrences, one a line: the last at line 817 (position 65360).
  std::vector<doctest::Stored> doc;
  for (int k = 0; k < 818; ++k) {
    doc.push_back({F, ""});
    doc.push_back({a, "t" + std::to_string(k)});
  }
  store(doc);
  std::vector<uint16_t> starts(20000, 0);
  PTRppB = starts.data();
  ASSERT_EQ(BUFDPR(1), 0);
  PTRppB = nullptr;
  EXPECT_EQ(doctest::lastMessage(), 0);
  ASSERT_EQ(OPIdok.h.count, 2 * 818);
  for (int k : {409, 410, 600, 817}) {
    EXPECT_EQ(OPIdok.e[2 * k].position, 80 * k) << k;
    EXPECT_EQ(OPIdok.e[2 * k + 1].position, 80 * k + 4) << k;
    EXPECT_EQ(starts[2 * k + 1], 80 * k + 5) << k;
  }
  EXPECT_EQ(line(817), "F" + F3 + "at817" + E);
  EXPECT_EQ(BUFmy, 818 * 80);
  // Packed back, every text is found again.
  ASSERT_EQ(BUFCPR(), 0);
  ASSERT_EQ(OPIdok1.h.count, 2 * 818);
  EXPECT_EQ(doctest::record(OPIdok1.e[2 * 817 + 1].position, OPIdok1.e[2 * 817 + 1].position + 5), "t817" + E);
}

}  // namespace

}  // namespace layoutkinds_test
