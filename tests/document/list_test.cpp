// The work buffers and the document list.
#include <vector>

#include "docfix.h"
#include "document/BUFOR.h"

namespace list_test {

using doctest::DocTest;

namespace {

// Tests share the global list: LISTA holds the numbers, LISPOL their count, and LISwsk becomes 1
// when an add or a removal changes the list.
class ListTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    DAJAREA(3);
    LISPOL = 0;
    LISwsk = 0;
  }
  // Writes LISTA directly instead of through DOPlis, so LISwsk stays 0 and repeated numbers are
  // kept; pass at most LIPlis numbers.
  void hold(const std::vector<int>& numbers) {
    LISPOL = 0;
    for (int n : numbers) LISTA[LISPOL++] = n;
    LISwsk = 0;
  }
  // Needs LISPOL of 0 or more, since a negative state would put the end of the range before its
  // start.
  std::vector<int> held() const { return std::vector<int>(LISTA, LISTA + LISPOL); }
};

TEST_F(ListTest, BuffersAndListHaveTheirFullSizes) {
  EXPECT_EQ(DLBUF, 65520);
  EXPECT_EQ(BUFWY, 819);
  EXPECT_EQ(MAXpe, 799);
  EXPECT_NE(BUFOR3, nullptr);
  ASSERT_NE(LISTA, nullptr);
  EXPECT_EQ(LIPlis, 64000);
  // The record buffer never lies inside the used part of the edit buffer.
  EXPECT_TRUE(BUFOR1 >= BUFOR + DLBUF || BUFOR1 + DLBUF <= BUFOR);
}

TEST_F(ListTest, AddingChecksDuplicatesOnlyWhenAsked) {
  nrdok = 7;
  EXPECT_EQ(DOPlis(1), 0);
  EXPECT_EQ(LISwsk, 1);
  LISwsk = 0;
  EXPECT_EQ(DOPlis(1), 0);  // held already: no change
  EXPECT_EQ(LISPOL, 1);
  EXPECT_EQ(LISwsk, 0);
  EXPECT_EQ(DOPlis(0), 0);  // added a second time
  EXPECT_EQ(held(), (std::vector<int>{7, 7}));
  EXPECT_EQ(LISwsk, 1);
}

TEST_F(ListTest, RemovingTakesOnlyTheFirstOccurrence) {
  hold({3, 9, 5, 9, 2});
  nrdok = 9;
  EXPECT_EQ(USUlis(), 0);
  // The gap closes and the order stays: the 9 at index 1 goes, and the one at index 3 moves to 2.
  EXPECT_EQ(held(), (std::vector<int>{3, 5, 9, 2}));
  EXPECT_EQ(LISwsk, 1);
  LISwsk = 0;
  nrdok = 44;
  EXPECT_EQ(USUlis(), 0);
  EXPECT_EQ(held(), (std::vector<int>{3, 5, 9, 2}));
  EXPECT_EQ(LISwsk, 0);
}

TEST_F(ListTest, PositionsInTheHeldList) {
  hold({3, 9, 5});
  struct Case {
    int nr, lis;
  } cases[] = {{3, 0}, {9, 1}, {5, 2}, {4, -1}};
  for (const Case& c : cases) {
    nrdok = c.nr;
    EXPECT_EQ(DAJlis(), c.lis) << c.nr;
  }
  EXPECT_EQ(DAJnlis(0), 1);
  EXPECT_EQ(DAJnlis(1), 2);
  EXPECT_EQ(DAJnlis(2), -1);
  EXPECT_EQ(DAJplis(2), 1);
  EXPECT_EQ(DAJplis(0), -1);
}

TEST_F(ListTest, ARangeOrAListFileIsNotHeldInMemory) {
  struct Case {
    int state;  // -1 a range, -2 the open list file
    int previous;  // DAJplis(1)
  } cases[] = {{-1, -1}, {-2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Leaves 3 in LISTA[0] before LISPOL is overwritten, so a search that ignored the state would
    // find nrdok there.
    hold({3, 9});
    LISPOL = c.state;
    LISTAp = 1;
    LISTAk = 50;
    nrdok = 3;
    EXPECT_EQ(DAJlis(), -1);
    EXPECT_EQ(DAJnlis(0), -1);
    EXPECT_EQ(DAJplis(1), c.previous);
    EXPECT_EQ(DOPlis(0), -1);
    EXPECT_EQ(DOPlis(1), -1);
    EXPECT_EQ(USUlis(), 0);
    EXPECT_EQ(LISPOL, c.state);
    EXPECT_EQ(LISTA[0], 3);
    EXPECT_EQ(LISwsk, 0);
    EXPECT_EQ(doctest::lastMessage(), 0);
  }
}

TEST_F(ListTest, AFullListRefusesWithMessage790) {
  const int capacity = LIPlis;
  // Only the count is raised; an accepted number would land at LISTA[64000], one past the last
  // slot.
  LISPOL = capacity;
  nrdok = 12;
  EXPECT_EQ(DOPlis(0), -1);
  EXPECT_EQ(LISPOL, capacity);
  EXPECT_EQ(doctest::lastMessage(), 790);
}

TEST_F(ListTest, NoListAtAllRefusesEveryNumber) {
  const int capacity = LIPlis;
  // With a capacity of 0 the empty list already counts as full, hence the same message 790.
  LIPlis = 0;  // as in a program started without the list
  nrdok = 12;
  EXPECT_EQ(DOPlis(0), -1);
  EXPECT_EQ(LISPOL, 0);
  EXPECT_EQ(doctest::lastMessage(), 790);
  // LIPlis is global, so it is put back for later tests; the EXPECT checks above do not return
  // early, so this line is reached.
  LIPlis = capacity;
}

}  // namespace

}  // namespace list_test
