// KALO in process: the three steps of the index choice over a joint index
// list set up by hand (the catalogue's heading index AU; the authority
// database's HO and AK of one key length, KR of another), the keys given
// as a key script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/MENU.h"
#include "programs/maint/kalo/KALO.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace kalo_choice_test {

namespace {

class KaloChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    const struct {
      const char* name;
      int slot, keyLen;
    } items[4] = {{"AU", 0, 40}, {"HO", 2, 40}, {"AK", 2, 40}, {"KR", 2, 20}};
    OPIindI.count = 4;
    for (int i = 0; i < 4; ++i) {
      OPIindI.index[i] = static_cast<uint8_t>(i);
      OPIindI.slot[i] = static_cast<uint8_t>(items[i].slot);
      OPIind.e[i] = IndexEntry{};
      OPIind.e[i].nameLen = 2;
      std::memcpy(OPIind.e[i].name, items[i].name, 2);
      std::memcpy(OPIind.e[i].symbol, items[i].name, 2);
      OPIind.e[i].keyLen = static_cast<int16_t>(items[i].keyLen);
    }
    llind[0] = 1;
    llind[2] = 3;
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved{OPIindI, OPIind, llind, INDdlk, INDzer, INDhead, INDsrc, INDnew, TABsynL, TABsynN};
};

TEST_F(KaloChoice, EachStep) {
  struct Case {
    const char* what;
    int step;  // 1, 2, 3 (source HO, INDdlk 40)
    const char* keys;
    int item;
    int message;  // the last message shown, 0 none
    int dlk;      // INDdlk after the step
  };
  const Case cases[] = {
      {"the heading index", 1, "\\ENTE ", 0, 0, 40},
      {"the heading choice abandoned", 1, "\\F0 ", -1, 0, 40},
      {"the source index, its length kept", 2, "\\ENTE ", 1, 0, 40},
      {"another source, another length", 2, "\\STD \\STD \\ENTE ", 3, 0, 20},
      {"the last by End", 2, "\\END \\ENTE ", 3, 0, 20},
      {"no step before the first", 2, "\\STG \\ENTE ", 1, 0, 40},
      {"the source abandoned", 2, "\\F0 ", -1, 0, 40},
      {"a target other than the source", 3, "\\STD \\ENTE ", 2, 0, 40},
      {"the source as target refused, another taken", 3, "\\ENTE \\ESC \\STD \\ENTE ", 2, 1370, 40},
      {"another length refused, another taken", 3, "\\END \\ENTE \\ESC \\STD \\ENTE ", 2, 1375, 40},
      {"the target abandoned", 3, "\\F0 ", -1, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INDdlk = 40;
    BLAtek[0] = 0;
    qeltest::feed_keys(c.keys);
    const int item = c.step == 1 ? WYBOR1() : c.step == 2 ? WYBOR2() : WYBOR3(1);
    EXPECT_EQ(item, c.item);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(qeltest::last_message(), c.message);
    EXPECT_EQ(INDdlk, c.dlk);
    if (item >= 0) {
      const std::string row = qeltest::screen_row(c.step);
      EXPECT_EQ(row.substr(60), std::string(OPIind.e[item].name, 2));
    }
    // An empty target is not emptied.
    if (c.step == 3 && item >= 0) {
      EXPECT_EQ(INDzer, 0);
    }
  }
}

// The whole choice: accepted with T it is stored; N starts again.
TEST_F(KaloChoice, AcceptedOrStartedAgain) {
  qeltest::feed_keys("\\ENTE \\ENTE \\STD \\ENTE N \\ENTE \\ENTE \\STD \\ENTE T");
  EXPECT_EQ(WYBOR(0), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(INDhead, 0);
  EXPECT_EQ(INDsrc, 1);
  EXPECT_EQ(INDnew, 2);
  EXPECT_EQ(TABsynL, 3);
  EXPECT_EQ(TABsynN[0], 0);
  EXPECT_EQ(TABsynN[1], 2);
  EXPECT_EQ(TABsynN[2], 1);
  // Abandoning the source goes back to the heading; abandoning that ends.
  qeltest::feed_keys("\\ENTE \\F0 \\F0 ");
  EXPECT_EQ(WYBOR(1), -1);
  EXPECT_TRUE(qeltest::script_used());
}

}  // namespace

}  // namespace kalo_choice_test
