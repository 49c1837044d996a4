// QEL's opening checks in-process: the other database of an import or an
// export, opened in slot 1, is refused when it is the open database itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "programs/qel/QEL.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "document/BUFOR.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace opening_test {

namespace {

const char* const kCatalogue =
    "index TW tytul 30 flags 0A\n"
    "field 245\n"
    "sub a index TW\n"
    "doc\n"
    "245 $a Przedwiośnie\n";

struct SlotCase {
  const char* what;
  const char* name;  // the database opened in slot 1
  int result;        // of WYKON2s
  int message;       // the message shown, 0 none
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

class OtherDatabase : public ::testing::TestWithParam<SlotCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(qelfix::build("kat", kCatalogue), "");
    ASSERT_EQ(qelfix::build("inna", kCatalogue), "");
    ASSERT_EQ(qelfix::open("kat", 'w'), 0);
  }
  void TearDown() override {
    ZAMbaz(1);
    qelfix::close();
    qeltest::drop_script();
  }
  // Slot 1 as the import opens its source: description and documents
  // read-only, no index file.
  int openSlot1(const std::string& name) {
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 300);
    std::snprintf(nb, 100, "%s", name.c_str());
    if (USTnazB(0) < 0) return -1;
    return OTWbaz0(1, 'r', 'r', 0);
  }

  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{wskop1, wskop2, wskop3, wskop4, NAZbaz, NAZbazDL, llind};
};

TEST_P(OtherDatabase, TheOpenDatabaseItselfIsRefused) {
  const SlotCase& c = GetParam();
  ASSERT_EQ(openSlot1(c.name), 0) << c.what;
  BLAtek[0] = 0;
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(WYKON2s(1), c.result) << c.what;
  EXPECT_EQ(qeltest::last_message(), c.message) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Slots, OtherDatabase,
                         ::testing::Values(SlotCase{"itself", "kat", -1, 655},
                                           SlotCase{"itself in capitals", "KAT", -1, 655},
                                           SlotCase{"another database", "inna", 0, 0}),
                         [](const ::testing::TestParamInfo<SlotCase>& i) { return std::to_string(i.index); });

}  // namespace

}  // namespace opening_test
