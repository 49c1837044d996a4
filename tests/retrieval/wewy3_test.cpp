// Choosing the documents of an export: by number, by a range, by the list,
// and the menu of the ways, which offers the list only when it holds
// numbers (or in mode 0); mapping the current mask onto another
// database's.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "retfix.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "tests/support/fixture.h"
#include "tests/support/globals.h"
#include "tests/support/inproc.h"

namespace wewy3_test {

namespace {

class Selection : public ::testing::Test {
 protected:
  Selection() {
    qelfix::buffers();
    DAJAREB(1, 1);
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{nrdok, NrPoczD, NrKonD, NrLis, LISPOL, wskmen2};
};

TEST_F(Selection, ARangeGivesEveryNumberOnce) {
  rettest::keys("5\\ENTE 8\\ENTE");
  ASSERT_EQ(WEWYzbm0(), 0);
  std::vector<int> got;
  while (WEWYzbm() == 0) got.push_back(nrdok);
  EXPECT_EQ(got, (std::vector<int>{5, 6, 7, 8}));
}

// Document numbers beyond the five digits of a short number.
TEST_F(Selection, NumbersOfMoreThanFiveDigits) {
  rettest::keys("99998\\ENTE 100001\\ENTE");
  ASSERT_EQ(WEWYzbm0(), 0);
  std::vector<int> got;
  while (WEWYzbm() == 0) got.push_back(nrdok);
  EXPECT_EQ(got, (std::vector<int>{99998, 99999, 100000, 100001}));
  rettest::keys("12345678\\ENTE");
  ASSERT_EQ(WEWYzbn(), 0);
  EXPECT_EQ(nrdok, 12345678);
}

TEST_F(Selection, AnEmptyEndOfRangeRefuses) {
  rettest::keys("5\\ENTE \\ENTE");
  EXPECT_EQ(WEWYzbm0(), -1);
}

TEST_F(Selection, TheListInItsOrder) {
  LISPOL = 3;
  LISTA[0] = 9;
  LISTA[1] = 2;
  LISTA[2] = 40;
  NrLis = 0;
  std::vector<int> got;
  while (WEWYzbl() == 0) got.push_back(nrdok);
  EXPECT_EQ(got, (std::vector<int>{9, 2, 40}));
}

TEST_F(Selection, OneNumber) {
  rettest::keys("123\\ENTE");
  ASSERT_EQ(WEWYzbn(), 0);
  EXPECT_EQ(nrdok, 123);
  rettest::keys("\\ENTE");
  EXPECT_EQ(WEWYzbn(), -1);
}

struct MenuCase {
  int mode;
  int listed;
  const char* keys;
  int result;
};

class SelectionMenu : public Selection, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SelectionMenu, Keys) {
  LISPOL = GetParam().listed;
  rettest::keys(GetParam().keys);
  EXPECT_EQ(WEWYjakS(GetParam().mode), GetParam().result) << GetParam().keys;
}

const MenuCase kMenu[] = {
    {1, 0, "\\F8 \\F5", 1},  // F8 not offered in mode 1 with an empty list
    {1, 2, "\\F8", 4},
    {0, 0, "\\F8", 4},       // mode 0 offers the list always
    {0, 0, "\\F6 \\F7", 3},  // the criterion only in mode 1
    {1, 0, "\\F6", 2},
    {1, 0, "x \\F0", -1},
};
INSTANTIATE_TEST_SUITE_P(Keys, SelectionMenu, ::testing::ValuesIn(kMenu));

TEST_F(Selection, CtrlF10AsksForTheMainMenu) {
  wskmen2 = 0;
  rettest::keys("\\FC0");
  EXPECT_EQ(WEWYjakS(0), -1);
  EXPECT_EQ(wskmen2, 1);
}

}  // namespace

namespace {

// The current mask takes the other database's order for the elements both
// name alike; the rest is hidden.
class MaskMapping : public ::testing::Test {
 protected:
  void TearDown() override {
    ZAMbaz(1);
    qeltest::drop_script();
    rettest::closeAll();
  }
  int element(const char* field, const char* sub = nullptr) {
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(field), static_cast<int>(std::strlen(field)));
    if (!sub) return f;
    return SZSTRQ(reinterpret_cast<const unsigned char*>(sub), static_cast<int>(std::strlen(sub)), f);
  }
  // Opens the database `name` of the working directory into slot 1.
  void openOther(const char* name) {
    rettest::keys(std::string(name) + "\\ENTE");
    ASSERT_EQ(CZYTnazW(0), 7);
    ASSERT_EQ(OTWbaz0(1, 'r', 'r', 'r'), 0);
  }
  qeltest::ScratchDir dir_;
};

// Another database's name is taken whole: one that no database can have
// (a path longer than 45 characters, 1415) is refused with its message,
// never cut into the name of "kat", which exists; a dot in a folder's name
// is the folder's, so "kat.2024/nowa" names "nowa" there (none of its
// files exists), never "kat".  The name goes through the one rule of
// database names, so a name the block files could not open (its full path
// from the scratch folder "/tmp/qeltest-dir-XXXXXX" over 64 characters) is
// refused as a database choice refuses it.
TEST_F(MaskMapping, ANameNoDatabaseCanHaveIsRefused) {
  ASSERT_EQ(qelfix::build("kat", "field 245\nsub a\n"), "");
  // The keys as a key script writes them ("\\ " a backslash).
  struct Case {
    std::string keys;
    int result;   // the existence mask, -1 refused
    int message;  // 0 none, -1 a text of no number
    const char* baz;  // the document file's path built, "" not looked at
    const char* said;  // a text of the message shown, "" not looked at
  };
  const Case cases[] = {
      {"kat.2024/nowa", 0, 0, "kat.2024/nowa.baz", ""},
      {"kat.2024\\\\ nowa", 0, 0, "kat.2024\\nowa.baz", ""},
      {"kat" + std::string(43, 'x'), -1, 1415, "", ""},
      {"kat" + std::string(37, 'x'), -1, -1, "", "64 znaki"},
      {"kat" + std::string(20, 'x'), 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    CLREKRi(24);
    // A message stays on its row (no wait for Esc), to be read after.
    qeltest::SavedGlobals unattended{BLAbezEsc};
    BLAbezEsc = 1;
    rettest::keys(c.keys + "\\ENTE \\ESC");
    EXPECT_EQ(CZYTnazW(0), c.result);
    EXPECT_EQ(qeltest::last_message(), c.message);
    if (*c.baz) {
      EXPECT_STREQ(reinterpret_cast<const char*>(BUFOR), c.baz);
    }
    if (*c.said) {
      EXPECT_NE(qeltest::screen_row(24).find(c.said), std::string::npos) << qeltest::screen_row(24);
    }
  }
}

TEST_F(MaskMapping, OrdersByTheOtherMask) {
  ASSERT_EQ(qelfix::build("inna", "field 245\nsub a\nfield 100\nsub a\nfield 999\nsub z\n"), "");
  rettest::fresh("ta", "field 100\nsub a\nfield 245\nsub a\nsub b\nfield 650\nsub x\n");
  openOther("inna");
  rettest::keys("\\ENTE");
  ASSERT_EQ(WEWYmas(1), 0);
  struct Expect {
    int e;
    bool hidden;
    int order;
  };
  const Expect expected[] = {
      {element("245"), false, 0}, {element("245", "a"), false, 1}, {element("100"), false, 2},
      {element("100", "a"), false, 3}, {element("245", "b"), true, -1}, {element("650"), true, -1},
      {element("650", "x"), true, -1},
  };
  for (const Expect& x : expected) {
    EXPECT_EQ((OPInaz.el[x.e].flags & kMaskHidden) != 0, x.hidden) << x.e;
    if (!x.hidden) {
      EXPECT_EQ(OPInaz.el[x.e].order, x.order) << x.e;
    }
  }
}

TEST_F(MaskMapping, NothingInCommon) {
  ASSERT_EQ(qelfix::build("obca", "field 999\nsub z\n"), "");
  rettest::fresh("tb", "field 100\nsub a\n");
  openOther("obca");
  rettest::keys("\\ENTE \\ESC");
  EXPECT_EQ(WEWYmas(0), -1);
  EXPECT_EQ(qeltest::last_message(), 175);
}

}  // namespace

namespace {

struct FormCase {
  int exportForm;
  const char* keys;
  int result;
  int form;
  int number;
};

class ExchangeForm : public ::testing::TestWithParam<FormCase> {
 protected:
  void TearDown() override {
    qeltest::drop_script();
    rettest::closeAll();
  }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{RDwy, RDwe, CzyNum, TABjak};
};

// The letters choose the form (N and D: MARC with numbers, on export
// only), arrows move the highlight that Enter takes; then the mask choice
// (left with F10).
TEST_P(ExchangeForm, Keys) {
  rettest::fresh("forma", "field 100\nsub a\n");
  RDwy = RDwe = 0;
  rettest::keys(GetParam().keys);
  EXPECT_EQ(WEWYjakD(GetParam().exportForm), GetParam().result) << GetParam().keys;
  if (GetParam().result == 0) {
    EXPECT_EQ(GetParam().exportForm ? RDwy : RDwe, GetParam().form) << GetParam().keys;
    EXPECT_EQ(CzyNum, GetParam().number) << GetParam().keys;
  }
}

const FormCase kFormCases[] = {
    {1, "m \\F0", 0, 1, 0},       {1, "D \\F0", 0, 1, 2},      {1, "n \\F0", 0, 1, 1},
    {0, "N b \\F0", 0, 2, 0},     {1, "\\STD \\STD \\ENTE \\F0", 0, 2, 0},
    {0, "\\END \\STG \\ENTE \\F0", 0, 1, 0}, {1, "\\F0", -1, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Keys, ExchangeForm, ::testing::ValuesIn(kFormCases));

TEST(IndicatorTable, TheDigitAndTheBarsAnswer) {
  qeltest::SavedGlobals saved(TABjak);
  TABjak = 0;
  rettest::keys("5T");
  WEWYjak3(1);
  EXPECT_EQ(TABjak, 0x105);
  rettest::keys("\\ENTE n");
  WEWYjak3(1);
  EXPECT_EQ(TABjak, 5);
  rettest::keys("9 2");  // 9 is no table
  WEWYjak3(0);
  EXPECT_EQ(TABjak, 2);
  qeltest::drop_script();
}

}  // namespace

}  // namespace wewy3_test
