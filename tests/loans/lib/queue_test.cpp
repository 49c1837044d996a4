// The receipt queue: appends, takes lowest record first, a take that leaves
// the receipt until it was printed, the clear, a missing file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXREW.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"

namespace queue_test {

namespace {

// Runs the receipt queue through append, take, delete and clear on the file kat.rew. Text and
// length pass through the shared globals REWwyn and REWlic, while BLAnr holds the number of the
// last message. A take hands back a record number, and the receipt leaves the queue only when that
// number is given to DELbazZ.
class QueueTest : public loanstest::LoansTest {
 protected:
  void SetUp() override {
    LoansTest::SetUp();
    loans::ZALbazZ();
    // A fatal failure here keeps the test body from running without its queue file.
    ASSERT_EQ(loans::BLAnr, 695);
  }
  static int append(const std::string& text) {
    // Copied without a terminating zero, so REWlic alone tells where the text ends; no bound is
    // checked here.
    std::memcpy(loans::REWwyn, text.data(), text.size());
    loans::REWlic = static_cast<int32_t>(text.size());
    return loans::WPIbazZ();
  }
  // Takes, "prints" and deletes the next receipt: its text, or "" when the
  // queue is empty.
  static std::string printNext() {
    int32_t n = 0;
    // A missing file (2) also ends up as "", so tests that must tell it from an empty queue (1)
    // call GETbazZ themselves.
    if (loans::GETbazZ(&n) != 0) return "";
    std::string text(reinterpret_cast<char*>(loans::REWwyn), static_cast<size_t>(loans::REWlic));
    EXPECT_EQ(loans::DELbazZ(n), 0);
    return text;
  }
};

TEST_F(QueueTest, TakenInTheOrderAppended) {
  ASSERT_EQ(append("pierwszy"), 0);
  EXPECT_EQ(loans::BLAnr, 570);
  ASSERT_EQ(append(std::string(3000, 'd')), 0);  // three blocks
  ASSERT_EQ(append("trzeci"), 0);
  EXPECT_EQ(printNext(), "pierwszy");
  EXPECT_EQ(printNext(), std::string(3000, 'd'));
  EXPECT_EQ(printNext(), "trzeci");
  int32_t n = -1;
  EXPECT_EQ(loans::GETbazZ(&n), 1);
  EXPECT_FALSE(lockLeft());
}

TEST_F(QueueTest, TakeLeavesTheReceiptUntilItWasPrinted) {
  ASSERT_EQ(append("rewers"), 0);
  int32_t first = 0, again = 0;
  ASSERT_EQ(loans::GETbazZ(&first), 0);
  // The printing workstation stops before printing: the next take gives the
  // same receipt.
  ASSERT_EQ(loans::GETbazZ(&again), 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(loans::REWwyn), 6), "rewers");
  ASSERT_EQ(loans::DELbazZ(first), 0);
  EXPECT_EQ(loans::GETbazZ(&again), 1);
  EXPECT_EQ(loans::DELbazZ(first), 0) << "deleting a receipt gone already is no fault";
}

TEST_F(QueueTest, EmptyTakeLeavesTheFileUnchanged) {
  std::string before, after;
  ASSERT_TRUE(plat::read_file("kat.rew", before));
  int32_t n = 0;
  EXPECT_EQ(loans::GETbazZ(&n), 1);
  ASSERT_TRUE(plat::read_file("kat.rew", after));
  EXPECT_EQ(after, before);
}

TEST_F(QueueTest, LongReceiptIsCutWhenTaken) {
  // The append accepts 500 bytes more than kRewMax; the cut shows only in REWlic after the take.
  ASSERT_EQ(append(std::string(loans::kRewMax + 500, 'x')), 0);
  int32_t n = 0;
  ASSERT_EQ(loans::GETbazZ(&n), 0);
  EXPECT_EQ(loans::REWlic, loans::kRewMax);
}

TEST_F(QueueTest, ClearEmptiesTheQueue) {
  for (const char* t : {"a", "b", "c"}) ASSERT_EQ(append(t), 0);
  // One receipt is deleted first, so the clear meets a queue already partly used, with "b" and "c"
  // left.
  EXPECT_EQ(printNext(), "a");
  ASSERT_EQ(loans::USUbazZ(), 0);
  int32_t n = 0;
  EXPECT_EQ(loans::GETbazZ(&n), 1);
  ASSERT_EQ(append("d"), 0);
  EXPECT_EQ(printNext(), "d");
}

TEST_F(QueueTest, MissingFile) {
  plat::remove("kat.rew");
  EXPECT_EQ(append("x"), -1);
  EXPECT_EQ(loans::BLAnr, 495);
  int32_t n = 0;
  EXPECT_EQ(loans::GETbazZ(&n), 2);
  // Zeroed so that the 445 below can only come from USUbazZ, which returns 0 even without the
  // file.
  loans::BLAnr = 0;
  EXPECT_EQ(loans::USUbazZ(), 0);
  EXPECT_EQ(loans::BLAnr, 445);
  EXPECT_FALSE(lockLeft());
  EXPECT_EQ(FDsem, -1);
}

}  // namespace

}  // namespace queue_test
