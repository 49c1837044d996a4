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
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/dbstandins.h"
#include "support/headless.h"

namespace {

// Messages wait for Esc; the console has plenty of them after the scripts.
const bool kHeadless = (qeltest::start_headless_console(5000), true);

// Feeds the keys (key-script notation) to the key reader.
void keys(const std::string& text) {
  static char path[] = "/tmp/qelbatch-skr-XXXXXX";
  static bool made = false;
  if (!made) {
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    made = true;
  }
  std::FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  if (FDskr) std::fclose(FDskr);
  FDskr = std::fopen(path, "rb");
  ASSERT_NE(FDskr, nullptr);
}

// The keys of the script were all used.
bool scriptUsed() { return FDskr == nullptr || std::feof(FDskr) || std::fgetc(FDskr) == EOF; }

std::string row(int r) {
  std::string s(reinterpret_cast<const char*>(ekranZ) + r * 80, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int lastMessage() {
  if (BLAtek[0] == 0) return 0;
  for (const char* const* e = TabBla; (*e)[0] != 'q'; ++e)
    if (std::strcmp(*e + 5, BLAtek) == 0) return std::atoi(std::string(*e, 4).c_str());
  return -1;
}

// Fields 100 {a, b}, 245 {a, b}, 700 {a}: elements 0 .. 7.
class Prompts : public ::testing::Test {
 protected:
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
    keys(c.keys);
    EXPECT_EQ(LISpp(c.n, 16, 25), c.result);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_STREQ(reinterpret_cast<const char*>(rob), c.kept);
    EXPECT_TRUE(scriptUsed());
  }
  // The empty answer on a later row ends the list in the work record.
  EXPECT_EQ(ZMrob[4], -1);
  EXPECT_EQ(ZMrob[0], 7);
  EXPECT_EQ(ZMrob[2], 7);
}

TEST_F(Prompts, FieldPromptScreen) {
  keys("100 \\Ente");
  ASSERT_EQ(LISpp(1, 4, 10), 0);
  EXPECT_EQ(row(9), "    pole: 100");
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
    keys(c.keys);
    EXPECT_EQ(LISqq1(c.field, 849), c.result);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(scriptUsed());
  }
  keys("a \\Ente");
  ASSERT_EQ(LISqq1(3, 849), 4);
  EXPECT_EQ(row(8).substr(49), "a");
  EXPECT_STREQ(reinterpret_cast<const char*>(rob) + kLISqqName, "a");
}

TEST_F(Prompts, PickListGivesTheName) {
  // "?" opens the list of fields; Enter takes the highlighted first one.
  keys("? \\Ente \\Ente");
  EXPECT_EQ(LISpp(0, 16, 25), 0);
  EXPECT_EQ(row(8).substr(16), "pole:    100");
}

const char* const kWarm[] = {
    MZ("Określ warunek:"),
    "ETRPDX\nW",
    ".bez warunku (Enter)",
    MZ(".początek równy (T)"),
    MZ(".początek różny (R)"),
    MZ(".potwierdzać (P)"),
    MZ(".tylko gdy całe podpole równe wskazanemu tekstowi (X)"),
    MZ(".tylko gdy określona długość podpola (D)"),
    MZ(".pominąć pola nie spełniające warunku (W)"),
    "q",
};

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
    keys(c.keys);
    int chosen = -1;
    EXPECT_EQ(LIStabE(c.row, 14, c.table, &chosen, "grm", c.excluded), c.key);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_TRUE(scriptUsed());
  }
}

TEST_F(Prompts, TableMenuShowsTheChoice) {
  keys("@");
  int chosen = -1;
  ASSERT_EQ(LIStabE(-9, 14, TABmasW, &chosen, "", ""), '@');
  EXPECT_EQ(row(9), std::string(16, ' ') + MZ("Określ warunek dla podpola:"));
  EXPECT_EQ(row(10), std::string(21, ' ') + "zawiera tekst (@)");
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(ekranS[10 * 80 + 21 + 15], EinsiZ);
  EXPECT_EQ(ekranS[10 * 80 + 21], EnoriZ);

  // Leaving with Enter leaves the title alone.
  keys("\\Ente");
  ASSERT_EQ(LIStabE(-9, 14, TABmasW, &chosen, "", ""), 10);
  EXPECT_EQ(row(10), "");
}

}  // namespace
