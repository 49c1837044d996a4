// NUX in-process: the display-order move of the index screens, and the
// deletion of an index whose tree cannot be deleted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "programs/nux/NUXind.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace nux_index_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// ------------------------------------------------------ display order

struct MoveCase {
  const char* what;
  std::vector<uint8_t> before;  // display numbers of entries 1..n
  int a, b;
  std::vector<uint8_t> after;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class SortMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SortMove, RenumbersTheRangeTouched) {
  const MoveCase& c = GetParam();
  std::vector<uint8_t> order = {0};
  order.insert(order.end(), c.before.begin(), c.before.end());
  SORmove(order.data(), static_cast<int>(order.size()), c.a, c.b);
  EXPECT_EQ(std::vector<uint8_t>(order.begin() + 1, order.end()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SortMove,
    ::testing::Values(MoveCase{"3 behind 1", {1, 2, 3}, 3, 1, {1, 3, 2}},
                      MoveCase{"1 behind 3", {1, 2, 3}, 1, 3, {3, 1, 2}},
                      MoveCase{"behind itself", {1, 2, 3}, 2, 2, {1, 2, 3}},
                      MoveCase{"5 behind 2 of six", {1, 2, 3, 4, 5, 6}, 5, 2, {1, 2, 4, 5, 3, 6}},
                      MoveCase{"2 behind 5 of six", {1, 2, 3, 4, 5, 6}, 2, 5, {1, 5, 2, 3, 4, 6}},
                      MoveCase{"numbers out of entry order", {3, 1, 2}, 3, 1, {2, 1, 3}},
                      MoveCase{"the last behind the one before", {1, 2, 3}, 3, 2, {1, 2, 3}}));

// ------------------------------------------- deleting: the tree stays

// The database in slot 0 as the index screens open it, but with the index
// file open for reading only: DELETX refuses every deletion.
void openReadOnlyIndexes() {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "kat");
  ASSERT_EQ(USTnazB(0), 7);
  ASSERT_EQ(OTWbaz0(0, 'v', 0, 'r'), 0);
  ASSERT_EQ(CZYTopi(0, 0), 0);
}

TEST(NuxIndexDeletion, AnEntryStaysWhileItsTreeCannotBeDeleted) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", "index AU autor 40\nfield 100\nsub a index AU\ndoc\n100 $a Nowak\n"), "");
  openReadOnlyIndexes();
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC \\ESC \\ESC");
  Iii = 1;
  EXPECT_EQ(USUind1(0), -1);
  qeltest::drop_script();
  EXPECT_EQ(qeltest::last_message(), 1410);
  // The entry and its link stay: the tree "AU" still has its owner.
  EXPECT_EQ(OPIind.e[1].keyLen, 40);
  EXPECT_EQ(std::string(OPIind.e[1].symbol, 2), "AU");
  EXPECT_EQ(OPIind.count, 2);
  EXPECT_EQ(OPIstr.el[1].index, 1);
  int32_t keys = 0;
  EXPECT_EQ(INFORB(id[0][1], "AU", &keys), 'D');
  EXPECT_EQ(keys, 1);
  ZAMbaz(0);
}

}  // namespace

namespace {

// The duplicate index whose tree cannot be deleted stays defined.
TEST(NuxIndexDeletion, TheDuplicateIndexStaysWhileItsTreeCannotBeDeleted) {
  qeltest::ScratchDir dir;
  ASSERT_EQ(qelfix::build("kat", "field 245\nsub a\ndup 245/a:5\ndoc\n245 $a Lalka\n"), "");
  ASSERT_EQ(qelfix::open("kat", 'w'), 0);
  ASSERT_EQ(CREATXa(id[0][1], "ss", 72, "a ", 'D', 0), 0);
  qelfix::close();
  openReadOnlyIndexes();
  const int32_t record = OPIorg.dupRec;
  ASSERT_NE(record, 0);
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC \\ESC \\ESC");
  USUindD2(0);
  qeltest::drop_script();
  EXPECT_EQ(qeltest::last_message(), 1410);
  EXPECT_EQ(OPIorg.dupRec, record);
  int32_t keys = 0;
  EXPECT_EQ(INFORB(id[0][1], "ss", &keys), 'D');
  ZAMbaz(0);
}

}  // namespace

}  // namespace nux_index_test
