// Removing a dead reference: the key of the first search row, from the
// index the search walked, only for a document confirmed absent.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace klukry_test {

using namespace rettest;

namespace {

const std::string kText = std::string(kStructure) +
                          "doc\n100 $a Kowalski\n245 $a Kowalski\n"
                          "doc\n100 $a Nowak\n245 $a Nowak\n"
                          "doc\n100 $a Kowalski\n245 $a Inny\n";

class DeadReference : public ::testing::Test {
 protected:
  void SetUp() override {
    big();
    const std::string name = std::string("kl") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    n = fresh(name.substr(0, 8), kText);
    // The first document's record goes, its keys stay behind.
    ASSERT_EQ(USUZbaz(0, n[0]), 0);
  }
  void TearDown() override {
    plat::set_fault_injector(nullptr);
    openBig();
  }
  // The key of a text in index `symbol` with the reference.
  bool has(const char* symbol, const char* text, int32_t ref) {
    uint8_t key[kKeyRoom] = {};
    int start = 0;
    KODt0(reinterpret_cast<const uint8_t*>(text), &start, static_cast<int>(std::strlen(text)), key, kKeyRoom, 1, 0);
    int32_t r = ref;
    return DAJods(0, symbol, key, &r, 'G') == 0 && r == ref;
  }
  std::vector<int32_t> n;
};

TEST_F(DeadReference, SubfieldRowRemovesFromItsOwnIndex) {
  // Row 0 names the subfield 100a, element 1: position 1 of the index list
  // is another index (TY) holding the same key and reference.
  table({{1, A100, "=", "Kowalski"}});
  ASSERT_TRUE(has("AU", "Kowalski", n[0]));
  ASSERT_TRUE(has("TY", "Kowalski", n[0]));
  nrdok = n[0];
  EXPECT_EQ(KLUkry(), 0);
  EXPECT_FALSE(has("AU", "Kowalski", n[0]));
  EXPECT_TRUE(has("TY", "Kowalski", n[0]));
  EXPECT_TRUE(has("AU", "Kowalski", n[2]));
}

TEST_F(DeadReference, IndexRowRemovesFromTheListedIndex) {
  table({{0, TY, "=", "Kowalski"}});
  nrdok = n[0];
  EXPECT_EQ(KLUkry(), 0);
  EXPECT_FALSE(has("TY", "Kowalski", n[0]));
  EXPECT_TRUE(has("AU", "Kowalski", n[0]));
}

TEST_F(DeadReference, PresentDocumentKeepsItsKey) {
  table({{1, A100, "=", "Kowalski"}});
  nrdok = n[2];
  EXPECT_EQ(KLUkry(), 1);
  EXPECT_TRUE(has("AU", "Kowalski", n[2]));
}

int failReads(plat::FileOp op, int, uint32_t, uint32_t*) { return op == plat::FileOp::Read ? EIO : 0; }

TEST_F(DeadReference, AFailedReadRemovesNothing) {
  table({{1, A100, "=", "Kowalski"}});
  nrdok = n[0];
  plat::set_fault_injector(failReads);
  const int rc = KLUkry();
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(has("AU", "Kowalski", n[0]));
}

}  // namespace

namespace {

// A search over the dead reference: the document that cannot be read is
// reported and passed over; the count and the marking go on past it.
TEST_F(DeadReference, CountAndMarkPassOverIt) {
  table({{1, A100, "=", "Kowalski"}});
  MOVkry1();
  szulic = 1;
  SZUlic();
  EXPECT_EQ(zilu, 1);
  if (LISTA == nullptr) DAJAREB(1, 1);
  LISPOL = 0;
  MOVkry1();
  SZUzna();
  ASSERT_EQ(LISPOL, 1);
  EXPECT_EQ(LISTA[0], n[2]);
  LISPOL = 0;
}

}  // namespace

}  // namespace klukry_test
