// The index table of a further database slot joined to the working table
// and the ordered list (CZYTij2), and the status a description write leaves
// for the structure program's error line (rcnux).

#include "dbtest.h"
#include "document/BUFOR.h"
#include "sample.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "storage/description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace db_desc_steps_test {

namespace {

struct JoinCase {
  const char* name;
  int present;                    // entries already in OPIind (slot 0's)
  std::vector<int> orders;        // display order of entries 1.. of the table
  std::vector<int> keyLens;       // their key lengths (0: not in use)
  int limit;                      // the slot's llind before
  std::vector<int> expected;      // orders of the appended entries, in turn
  int limitAfter;
};

class JoinSlot : public ::testing::TestWithParam<JoinCase> {
 protected:
  void SetUp() override {
    std::memcpy(&savedInd_, &OPIind, sizeof OPIind);
    std::memcpy(&savedList_, &OPIindI, sizeof OPIindI);
    std::memcpy(savedLimits_, llind, sizeof llind);
  }
  void TearDown() override {
    std::memcpy(&OPIind, &savedInd_, sizeof OPIind);
    std::memcpy(&OPIindI, &savedList_, sizeof OPIindI);
    std::memcpy(llind, savedLimits_, sizeof llind);
  }

 private:
  IndexTable savedInd_;
  OrderedIndexList savedList_;
  int savedLimits_[8];
};

TEST_P(JoinSlot, AppendsTheSlotsIndexesInDisplayOrder) {
  const JoinCase& c = GetParam();
  std::memset(&OPIind, 0, sizeof OPIind);
  std::memset(&OPIindI, 0, sizeof OPIindI);
  OPIind.count = static_cast<int16_t>(c.present);
  for (int i = 1; i < c.present; ++i) {
    OPIind.e[i].keyLen = 10;
    OPIindI.index[OPIindI.count] = static_cast<uint8_t>(i);
    OPIindI.slot[OPIindI.count++] = 0;
  }
  const int listBefore = OPIindI.count;
  IndexTable t{};
  t.count = static_cast<int16_t>(c.orders.size() + 1);
  t.e[0].keyLen = 8;  // the hierarchy entry: never appended
  t.e[0].order = 200;
  for (size_t i = 0; i < c.orders.size(); ++i) {
    t.e[i + 1].order = static_cast<uint8_t>(c.orders[i]);
    t.e[i + 1].keyLen = static_cast<int16_t>(c.keyLens[i]);
  }
  llind[2] = c.limit;
  const int appended = CZYTij2(2, &t);
  ASSERT_EQ(appended, static_cast<int>(c.expected.size()));
  EXPECT_EQ(OPIind.count, c.present + appended);
  EXPECT_EQ(OPIindI.count, listBefore + appended);
  for (int k = 0; k < appended; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(OPIind.e[c.present + k].order, c.expected[static_cast<size_t>(k)]);
    EXPECT_EQ(OPIindI.index[listBefore + k], c.present + k);
    EXPECT_EQ(OPIindI.slot[listBefore + k], 2);
  }
  EXPECT_EQ(t.e[0].order, 200) << "the hierarchy entry stays first";
  EXPECT_EQ(llind[2], c.limitAfter);
}

std::vector<int> run(int from, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinSlot,
    ::testing::Values(JoinCase{"SortedByDisplayOrder", 3, {5, 1, 3}, {10, 10, 10}, 64, {1, 3, 5}, 3},
                      JoinCase{"EntriesWithoutKeySkipped", 3, {4, 2, 9}, {10, 0, 10}, 64, {4, 9}, 2},
                      JoinCase{"NoEntries", 3, {}, {}, 64, {}, 0},
                      JoinCase{"LimitKeptWhenSmaller", 1, {2, 1, 3}, {10, 10, 10}, 1, {1, 2, 3}, 1},
                      // The working table holds 64 entries: what does not fit is
                      // left out rather than written past it.
                      JoinCase{"TableRunsFull", 62, run(1, 5), std::vector<int>(5, 10), 64, {1, 2}, 2}),
    [](const auto& i) { return std::string(i.param.name); });

struct WriteCase {
  const char* name;
  char letter;       // the open of the .org file
  int expected;      // ZAPopis's result
  int status;        // rcnux after it
};

class DescriptionWrite : public dbtest::DbTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DescriptionWrite, LeavesTheLibrarysStatus) {
  const WriteCase& c = GetParam();
  ASSERT_EQ(dbsample::make("kat"), 0);
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 400);
  std::strcpy(nb, "kat");
  ASSERT_EQ(USTnazB(0), 7);
  ASSERT_EQ(OTWbaz0(0, c.letter, c.letter, c.letter), 0);
  ASSERT_EQ(CZYTopi(0, 0), 0);
  rcnux = -5;
  EXPECT_EQ(ZAPopis(0, 1), c.expected);
  EXPECT_EQ(rcnux, c.status);
}

INSTANTIATE_TEST_SUITE_P(Rows, DescriptionWrite,
                         ::testing::Values(WriteCase{"Written", 'w', 0, 0},
                                           WriteCase{"OpenForReadingOnly", 'r', -1, ST_READONLY}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace db_desc_steps_test
