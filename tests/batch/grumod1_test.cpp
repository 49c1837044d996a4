// The element prompts and the option menu of a table of strings, in-process
// on the headless console with the keys given through a key script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "tests/batch/warmtable.h"
#include "support/globals.h"

namespace {

// Messages wait for Esc; the console has plenty of them after the scripts.
const bool kHeadless = (qeltest::start_headless_console(5000), true);

using qeltest::feed_keys;
using qeltest::screen_row;
using qeltest::script_used;

int lastMessage() { return qeltest::last_message(); }

// Fields 100 {a, b}, 245 {a, b}, 700 {a}: elements 0 .. 7.
class Prompts : public ::testing::Test {
 protected:
  // The structure, texts and settings SetUp and the tests change, put back
  // after each.
  qeltest::SavedGlobals saved_{OPIstr, OPInaz, BLAtek, wsklitM, ZMrob};

  void SetUp() override {
    struct Def {
      const char* name;
      bool sub;
    } defs[] = {{"100", false}, {"a", true}, {"b", true}, {"245", false},
                {"a", true},    {"b", true}, {"700", false}, {"a", true}};
    int n = 0;
    for (const Def& d : defs) {
      OPIstr.el[n] = StructureElement{};
      OPIstr.el[n].flags = d.sub ? kElemSubfield : 0;
      OPInaz.el[n] = MaskElement{};
      OPInaz.el[n].nameLen = static_cast<uint8_t>(std::strlen(d.name));
      std::memcpy(OPInaz.el[n].name, d.name, std::strlen(d.name));
      ++n;
    }
    OPIstr.count = OPInaz.count = static_cast<int16_t>(n);
    BLAtek[0] = 0;
    wsklitM = 0;  // program texts shown as they are
    CLREKR();
    for (int& z : ZMrob) z = 7;
  }
};

TEST_F(Prompts, FieldPromptAnswers) {
  struct Case {
    int n;
    const char* keys;
    int result;
    int message;
    const char* kept;
  } cases[] = {
      {0, "245 \\Ente", 3, 0, "245"},
      {1, "700 \\Ente", 6, 0, "700"},
      {0, "999 \\Ente", -1, 275, "999"},
      {0, "\\Ente", -3, 0, ""},
      {2, "\\Ente", -2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    feed_keys(c.keys);
    EXPECT_EQ(LISpp(c.n, 16, 25), c.result);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_STREQ(reinterpret_cast<const char*>(rob), c.kept);
    EXPECT_TRUE(script_used());
  }
  // The empty answer on a later row ends the list in the work record.
  EXPECT_EQ(ZMrob[4], -1);
  EXPECT_EQ(ZMrob[0], 7);
  EXPECT_EQ(ZMrob[2], 7);
}

TEST_F(Prompts, FieldPromptScreen) {
  feed_keys("100 \\Ente");
  ASSERT_EQ(LISpp(1, 4, 10), 0);
  EXPECT_EQ(screen_row(9), "    pole: 100");
}

TEST_F(Prompts, SubfieldPromptAnswers) {
  struct Case {
    int field;
    const char* keys;
    int result;
    int message;
  } cases[] = {
      {3, "b \\Ente", 5, 0},
      {0, "b \\Ente", 2, 0},
      {6, "b \\Ente", -1, 270},  // 700 has no b
      {3, "\\Ente", -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    feed_keys(c.keys);
    EXPECT_EQ(LISqq1(c.field, 849), c.result);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(script_used());
  }
  feed_keys("a \\Ente");
  ASSERT_EQ(LISqq1(3, 849), 4);
  EXPECT_EQ(screen_row(8).substr(49), "a");
  EXPECT_STREQ(reinterpret_cast<const char*>(rob) + kLISqqName, "a");
}

TEST_F(Prompts, PickListGivesTheName) {
  // "?" opens the list of fields; Enter takes the highlighted first one.
  feed_keys("? \\Ente \\Ente");
  EXPECT_EQ(LISpp(0, 16, 25), 0);
  EXPECT_EQ(screen_row(8).substr(16), "pole:    100");
}

using batchtest::kWarm;

// A table with two keys in one row, and a row the caller may hide.
const char* const kTwo[] = {
    "Co robic:", "\nPBX@", "\x03Zmienic nazwe pol (P lub @)", "\x3C" "Bez pierwszego (B)", "\x64" "Super (X)", "q",
};

TEST_F(Prompts, TableMenuChoices) {
  struct Case {
    const char* const* table;
    int row;
    const char* excluded;
    const char* keys;
    int key;
    int chosen;
  } cases[] = {
      {TABmasW, -9, "", "@", '@', 6},
      {TABmasW, -9, "", ":", ':', 5},
      {TABmasW, -9, "", "t", 'T', 4},           // letters are taken in capitals
      {TABmasW, -9, "", "x ?  \\Ente", 10, 8},  // Enter leaves: the "q" row
      {kWarm, 10, "", "\\Ente", 'E', 2},        // Enter means the first key
      {kWarm, 10, "", "w", 'W', 8},
      {kTwo, 0, "X", "x @", '@', 2},            // X hidden and refused; @ is the second key
      {kTwo, 0, "", "X", 'X', 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    feed_keys(c.keys);
    int chosen = -1;
    EXPECT_EQ(LIStabE(c.row, 14, c.table, &chosen, "grm", c.excluded), c.key);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_TRUE(script_used());
  }
}

TEST_F(Prompts, TableMenuShowsTheChoice) {
  feed_keys("@");
  int chosen = -1;
  ASSERT_EQ(LIStabE(-9, 14, TABmasW, &chosen, "", ""), '@');
  EXPECT_EQ(screen_row(9), std::string(16, ' ') + MZ("Określ warunek dla podpola:"));
  EXPECT_EQ(screen_row(10), std::string(21, ' ') + "zawiera tekst (@)");
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(screen_row(r), "") << r;
  EXPECT_EQ(ekranS[10 * 80 + 21 + 15], EinsiZ);
  EXPECT_EQ(ekranS[10 * 80 + 21], EnoriZ);

  // Leaving with Enter leaves the title alone.
  feed_keys("\\Ente");
  ASSERT_EQ(LIStabE(-9, 14, TABmasW, &chosen, "", ""), 10);
  EXPECT_EQ(screen_row(10), "");
}

}  // namespace
