// QEL's export into a new database in-process: the target's reduced
// description, and the open database's description in memory left as it
// was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "programs/qel/WYJ.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace export_test {

namespace {

// Indexes, a stored question, a sort key set, a macro, a duplicate index,
// and mask 1 that hides field 650 with its subfield.
const char* const kCatalogue =
    "index TW tytul 30 flags 0A\n"
    "index SU haslo 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "sub b key 1/1\n"
    "field 650\n"
    "sub a index SU\n"
    "field 700\n"
    "sub a\n"
    "question 1 Tytul elem:245/a:=\n"
    "sortset 1 Tytul 245/a\n"
    "macro 1 Makro abc\n"
    "dup 245/a:5\n"
    "mask 1 Krotka hide 650 650/a\n"
    "doc\n"
    "245 $a Lalka\n";

// The description areas in their stored bytes.
std::vector<uint8_t> packed() {
  std::vector<uint8_t> out(kOrgSize + kStructRoom + kMaskRoom + kIndexRoom);
  uint8_t* p = out.data();
  packOrgRecord(OPIorg, p);
  p += kOrgSize;
  p += packStructure(OPIstr, p);
  p += packMask(OPInaz, p);
  p += packIndexTable(OPIind, p);
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

class NewTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qelfix::build("kat", kCatalogue), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  }
  void TearDown() override {
    ZAMbaz(1);
    qelfix::close();
    qeltest::drop_script();
  }
  // Creates "nowa" from the description in memory, the question answered
  // with the key; WYP2zal's result.
  int create(const char* answer = "T") {
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::snprintf(nb, 100, "nowa");
    if (USTnazB(0) < 0) return -2;
    qeltest::feed_keys(answer);
    return WYP2zal();
  }

  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{wskop1, wskop2, wskop3, wskop4, NAZbaz, NAZbazDL, DLrecB, llind};
};

TEST_F(NewTarget, LeavesTheOpenDescriptionInMemoryAsItWas) {
  const std::vector<uint8_t> before = packed();
  ASSERT_EQ(create(), 0);
  EXPECT_EQ(packed(), before);
}

TEST_F(NewTarget, GetsTheVisibleElementsWithoutIndexesAndSettings) {
  ASSERT_EQ(CZYTopi1(0, 1), 0);
  ASSERT_EQ(create(), 0);
  qelfix::close();
  ASSERT_EQ(qelfix::open("nowa", 'r'), 0);
  // 245 a b and 700 a, in that order; 650 and its subfield were hidden.
  ASSERT_EQ(OPIstr.count, 5);
  const char* const names[] = {"245", "a", "b", "700", "a"};
  for (int e = 0; e < 5; ++e) {
    EXPECT_EQ(std::string(OPInaz.el[e].name, OPInaz.el[e].nameLen), names[e]) << e;
    EXPECT_EQ(OPIstr.el[e].index, 0) << e;
    EXPECT_EQ(OPIstr.el[e].composite, 0) << e;
    EXPECT_EQ((OPIstr.el[e].flags & kElemSubfield) != 0, e != 0 && e != 3) << e;
  }
  EXPECT_EQ(OPIind.count, 1);
  EXPECT_EQ(OPIorg.sortRec, 0);
  EXPECT_EQ(OPIorg.questionRec, 0);
  EXPECT_EQ(OPIorg.macroRec, 0);
  EXPECT_EQ(OPIorg.dupRec, 0);
  EXPECT_EQ(OPIorg.maskNameRec, 0);
  for (int m = 1; m < kMasks; ++m) EXPECT_EQ(OPIorg.maskRec[m], 0) << m;
  EXPECT_TRUE(qelfix::dumpIndexes().empty());
}

TEST_F(NewTarget, NotCreatedWhenTheAnswerIsNo) {
  EXPECT_EQ(create("N"), -1);
  EXPECT_FALSE(std::filesystem::exists("nowa.org"));
}

}  // namespace

}  // namespace export_test
