// The steps of a browse in-process: by document number and along the
// duplicate index "ss".
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/DOKUM.h"

namespace browse_test {

using namespace rettest;

namespace {

// Checks SZUnr stepping by document number: the number in nrdok is itself a candidate, KIERsz
// gives the direction, and ktory follows the position.
TEST(ByNumber, StepsOverExistingDocumentsAndLaysTheLastOneOut) {
  const std::vector<int32_t> n =
      fresh("bynum", "field 100\nsub a\ndoc\n100 $a 1\ndoc\n100 $a 2\ndoc\n100 $a 3\ndoc\n100 $a 4\n");
  USUZbaz(0, n[1]);
  nrdok = n[0];
  KIERsz = 1;
  // Two further documents after the first one found, so three are passed and ktory goes from 0 to
  // 3.
  ILEop = 2;
  ktory = 0;
  ASSERT_EQ(SZUnr(), 0);
  // n[0], then n[2] (n[1] is gone), then n[3].
  EXPECT_EQ(nrdok, n[3]);
  EXPECT_EQ(ktory, 3);
  EXPECT_GT(OPIdok.h.count, 0);
  KIERsz = -1;
  ILEop = 0;
  nrdok = n[2] - 1;  // n[1]: deleted, skipped backward
  ASSERT_EQ(SZUnr(), 0);
  EXPECT_EQ(nrdok, n[0]);
  // One document backward lowers the position left by the forward step, 3 to 2.
  EXPECT_EQ(ktory, 2);
  // Far above the last number, so a forward step finds nothing and returns -1.
  nrdok = n.back() + 100;
  KIERsz = 1;
  EXPECT_EQ(SZUnr(), -1);
}

TEST(Duplicates, OneStepAlongTheKeyOfRowZero) {
  const std::vector<int32_t> n = fresh("dupl",
                                       "index ss dublety 20\n"
                                       "field 100\nsub a index ss\n"
                                       "doc\n100 $a Jan\n"
                                       "doc\n100 $a Ewa\n"
                                       "doc\n100 $a Jan\n");
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(1);
  KRYnew(0, 0, 0, '=', ' ');
  int start = 0;
  // The value is coded to width 20, the key length declared for "ss".
  KODt0(reinterpret_cast<const uint8_t*>("Jan"), &start, 3, KRYval(0), 20, 1, 0);
  nrdok = 0;
  ktory = 0;
  ASSERT_EQ(SZUkrV(1, 'G'), 0);
  EXPECT_EQ(nrdok, n[0]);
  // The search includes nrdok itself; without this step n[0] would be found again.
  ++nrdok;
  ASSERT_EQ(SZUkrV(1, 'G'), 0);
  EXPECT_EQ(nrdok, n[2]);
  EXPECT_EQ(ktory, 2);
  ++nrdok;
  EXPECT_EQ(SZUkrV(1, 'G'), -1);
  // Both decrements are needed to start below n[2], otherwise the backward step would stop there.
  --nrdok;
  --nrdok;
  ASSERT_EQ(SZUkrV(-1, 'C'), 0);
  EXPECT_EQ(nrdok, n[0]);
  EXPECT_EQ(KIERsz, -1);
}

}  // namespace

}  // namespace browse_test
