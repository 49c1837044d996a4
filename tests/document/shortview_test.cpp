// The short view: a document of an auxiliary database laid out without
// names, the texts of one line joined by commas.
#include <string>
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"
#include "document/COMPR2.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace shortview_test {

using doctest::DocTest;
using doctest::E;
using doctest::element;
using doctest::Entries;
using doctest::entries;
using doctest::lastMessage;
using doctest::line;
using doctest::store;
using doctest::Stored;
using doctest::structure;

namespace {

class ShortView : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    structure({{"TYT", {"a", "b"}}, {"AUT", {"c", "d"}}});
    TYT = element("TYT"), a = element("TYT", "a"), b = element("TYT", "b");
    AUT = element("AUT"), c = element("AUT", "c"), d = element("AUT", "d");
  }
  // Gives the elements the row-mask bit of database slot s.
  void bits(int s, const std::vector<int>& els) {
    for (int e : els) OPIstr.el[e].rowMask = static_cast<uint8_t>(OPIstr.el[e].rowMask | (1 << s));
  }
  int TYT = 0, a = 0, b = 0, AUT = 0, c = 0, d = 0;
};

TEST_F(ShortView, TextsOfALineJoinedByCommas) {
  bits(2, {a, b, c});
  store({{TYT, ""}, {a, "textA"}, {b, "textB"}, {AUT, ""}, {c, "Nowak"}, {d, "ukryty"}});
  ASSERT_EQ(BUFSKR(2), 0);
  EXPECT_EQ(lastMessage(), 0);
  EXPECT_EQ(line(0), "textA, textB" + E);
  EXPECT_EQ(line(1), "Nowak" + E);
  // A subfield without the bit opens a line of its own, empty here.
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(BUFmy, 240);
  EXPECT_EQ(entries(), (Entries{{TYT, 0}, {a, 0}, {b, 6}, {AUT, 80}, {c, 80}, {d, 160}}));
}

TEST_F(ShortView, OnlyTheSlotsBitCounts) {
  bits(2, {a, b});
  bits(0, {b});
  store({{TYT, ""}, {a, "textA"}, {b, "textB"}});
  ASSERT_EQ(BUFSKR(0), 0);
  // Under slot 0 'a' lacks the bit: it opens the line (the one TYT opened
  // stayed empty), 'b' follows it.
  EXPECT_EQ(line(0), "textB" + E);
  EXPECT_EQ(entries(), (Entries{{TYT, 0}, {a, 0}, {b, 0}}));
  EXPECT_EQ(BUFmy, 80);
}

TEST_F(ShortView, EntriesWithTheBitBeforeAnyLineAreNotShown) {
  bits(2, {TYT, a, b});
  store({{TYT, ""}, {a, "textA"}, {b, "textB"}, {AUT, ""}, {c, "Nowak"}});
  bits(2, {c});
  ASSERT_EQ(BUFSKR(2), 0);
  EXPECT_EQ(line(0), "Nowak" + E);
  EXPECT_EQ(OPIdok.h.count, 2);
}

TEST_F(ShortView, WordsWrapAndSeparatorsAreDropped) {
  bits(2, {a, b});
  const std::string x70(70, 'x');
  store({{TYT, ""}, {a, "ala|ma \xBAkota"}, {b, x70}});
  ASSERT_EQ(BUFSKR(2), 0);
  // The long text does not fit after the first: it starts the next line.
  EXPECT_EQ(line(0), "alama kota,");
  EXPECT_EQ(line(1), x70 + E);
  EXPECT_EQ(BUFmy, 160);
}

TEST_F(ShortView, OverflowKeepsTheLinesWritten) {
  bits(2, {a});
  std::vector<Stored> doc;
  for (int k = 0; k < 1000; ++k) {
    doc.push_back({TYT, ""});
    doc.push_back({a, "w" + std::to_string(k)});
  }
  store(doc);
  ASSERT_EQ(BUFSKR(2), 0);
  EXPECT_EQ(lastMessage(), 145);
  EXPECT_EQ(line(0), "w0" + E);
  EXPECT_EQ(line(BUFWY - 1), "w" + std::to_string(BUFWY - 1) + E);
  EXPECT_EQ(BUFmy, DLBUF);
}

}  // namespace

}  // namespace shortview_test
