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
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "support/globals.h"

namespace grumod1_test {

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
      {TABwarm, 10, "", "\\Ente", 'E', 2},        // Enter means the first key
      {TABwarm, 10, "", "w", 'W', 8},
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

TEST_F(Prompts, ElementPromptAnswers) {
  struct Case {
    int flags;
    const char* keys;
    int result;
    int message;
  } cases[] = {
      {0, "245 \\Ente b \\Ente", 5, 0},
      {0, "\\Ente", -1, 0},
      {kNrqqFieldStar, "* \\Ente", -2, 0},
      {0, "* \\Ente \\Esc \\Ente", -1, 275},  // without the flag "*" is no field
      {kNrqqFieldOnly, "700 \\Ente", 6, 0},
      {kNrqqSubStar, "245 \\Ente * \\Ente", 3, 0},
      {kNrqqSubStar, "245 \\Ente \\Ente 100 \\Ente a \\Ente", 1, 0},  // empty subfield: the field again
      {0, "999 \\Ente \\Esc 245 \\Ente a \\Ente", 4, 275},
      {0, "700 \\Ente b \\Ente \\Esc 700 \\Ente a \\Ente", 7, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    feed_keys(c.keys);
    EXPECT_EQ(LISnrqq(12, c.flags), c.result);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(script_used());
  }
}

// The field name asked with the history flag goes to a list of its own, so
// that Up recalls the fields named before; the subfield names and the field
// names of the other prompts share another.
TEST_F(Prompts, ElementPromptRecallsFieldNames) {
  qeltest::SavedGlobals history{Bacb, Bacl};
  std::memset(Bacb, 0, sizeof Bacb);
  std::memset(Bacl, 0, sizeof Bacl);
  feed_keys("700 \\Ente a \\Ente");
  EXPECT_EQ(LISnrqq(12, kNrqqHistory), 7);
  // "700" recalled twice; b is no subfield of it.
  feed_keys("\\STG \\Ente b \\Ente \\Esc \\STG \\Ente a \\Ente");
  EXPECT_EQ(LISnrqq(12, kNrqqHistory), 7);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(lastMessage(), 270);
  EXPECT_EQ(Bacl[2], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(Bacb + 2 * 1200), "700");
  EXPECT_EQ(Bacl[3], 2);  // a, b
  BLAtek[0] = 0;
  feed_keys("\\STG \\Ente \\Esc \\Ente");
  EXPECT_EQ(LISnrqq(12, 0), -1);  // Up recalls a subfield name: no field
  EXPECT_EQ(lastMessage(), 275);
}

TEST_F(Prompts, ElementPromptScreenAndStore) {
  feed_keys("245 \\Ente b \\Ente");
  ASSERT_EQ(LISnrwk(3, 12), 0);
  EXPECT_EQ(ZMrob[3], 5);
  EXPECT_EQ(screen_row(12), std::string(10, ' ') + "pole: 245" + std::string(41 - 19, ' ') + "podpole:  b");
  feed_keys("\\Ente");
  EXPECT_EQ(LISnrwk(4, 12), -1);
  EXPECT_EQ(ZMrob[4], -1);
}

// The restructuring menu, the hierarchy menu and the condition table as the
// operations use them.
TEST_F(Prompts, OperationMenus) {
  struct Case {
    const char* const* table;
    int last;
    const char* excluded;
    const char* keys;
    int key;
    int chosen;
    int code;  // the chosen row's first byte
  } cases[] = {
      {TABprze, 23, "X", "x \\Ente", 10, 23, 'q'},  // X hidden and refused; Enter leaves
      {TABprze, 23, "", "@", '@', 2, 3},
      {TABprze, 23, "", "a", 'A', 7, 61},
      {TABprze, 23, "", "t", 'T', 18, 58},
      {TABprze, 23, "", "l", 'L', 20, 66},
      {TABprze, 23, "", "x", 'X', 23 - 1, 100},
      {TABwarm, 10, "", "\\Ente", 'E', 2, '.'},
      {TABsys, 8, "", "? r", 'R', 6, 74},  // "?" is none of its keys
      {TABsys, 8, "", "\\Ente", 10, 8, 'q'},
      {TABjakT, 8, "", "w", 'W', 5, '.'},
      {TABcomo, 9, "", "\\Ente l", 'L', 8, '.'},  // no line end among the keys: Enter waits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    feed_keys(c.keys);
    int chosen = -1;
    EXPECT_EQ(LIStabE(0, c.last, c.table, &chosen, "ls2", c.excluded), c.key);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(static_cast<unsigned char>(c.table[chosen][0]), c.code);
    EXPECT_TRUE(script_used());
  }
}

// Question groups of the add operation: every option row's position byte
// names its key letter, which stands between "(" and ")".
TEST(OptionTables, AddQuestionGroups) {
  const char* keys[kTABmovGroups] = {"W1BPN", "NSPK", "ZNW", "", "SPKZ", "PKAB", "SPKUZILNDWMX", "1W"};
  for (int g = 0; g < kTABmovGroups; ++g) {
    SCOPED_TRACE(g);
    const int first = kTABmovGroup[g], end = kTABmovGroup[g + 1];
    ASSERT_EQ(static_cast<int>(std::strlen(keys[g])), end - first - 1);
    for (int r = first + 1; r < end; ++r) {
      const char* row = TABmov[r];
      ASSERT_EQ(row[1], ' ');
      const int at = static_cast<unsigned char>(row[0]);
      const char* text = row + 2;
      ASSERT_LT(at, static_cast<int>(std::strlen(text)));
      EXPECT_EQ(text[at], keys[g][r - first - 1]);
      EXPECT_EQ(text[at - 1], '(');
      EXPECT_EQ(text[at + 1], ')');
    }
  }
  EXPECT_STREQ(TABmov[kTABmovGroup[3]], "0");
  EXPECT_STREQ(TABmov[kTABmovGroup[6]], MZ("Skąd brać treść:"));
}

}  // namespace

}  // namespace grumod1_test
