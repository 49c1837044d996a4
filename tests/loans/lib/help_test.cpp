// Help files of the loans programs: where the program's help file is
// looked for, the page index (3-character keys, at most 2500 pages), pages
// with their mark-up and the footer against golden shadow-screen dumps,
// and browsing a run of pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXSZU.h"
#include "retrieval/OPRKRY.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/VER.h"
#include "storage/description.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "shadowdump.h"

namespace help_test {

namespace {

using loanstest::golden;
using loanstest::dump;

// The fixture help file (Mazovia, CR LF lines): the program's pages "abc"
// (three), "abd", "pus" (one holding only blanks between two others) and
// "mar" (the mark-up).
std::string fixture() {
  std::string h;
  h += "$Habc pierwsza\r\nStrona pierwsza\r\n$<Uwaga$> ostatnia linia\r\n";
  h += "$Habc\r\nStrona druga\r\n";
  h += "$Habc\r\nStrona trzecia\r\n";
  h += "$Habd\r\nInny temat\r\n";
  h += "$Hpus\r\nPierwsza pusta obok\r\n$Hpus\r\n   \r\n\t\r\n$Hpus\r\nTrzecia\r\n";
  h += std::string("$Hmar\r\n") + MZ("Zażółć gęślą $(jaźń$) $[miga$] ${oba$} 100$$ $\\41$\\42\r\n");
  h += "\ta\tb\r\n$L10dziesiaty wiersz\r\n$F01$X koniec\r\n";
  h += std::string(100, 'x') + "\r\n";
  return h;
}

class LoansHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(NazwaP, sizeof NazwaP, "%s", "6JOX");
    std::ofstream("joxv.hlp", std::ios::binary) << fixture();
    wsklitM = 0;
    wsklitE = 1;
    pollit = 0;
    ASSERT_EQ(loans::HLPotw("JOX", 0), 0);
  }
  void TearDown() override {
    HLPkon();
    qeltest::drop_script();
  }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{NazwaP, wsklitM, wsklitE, pollit, dzwon, loans::BLAnr};
};

// The index entry of the first page with the key.
int pageOf(const char* key) {
  for (int p = 0; p < HELP.count; ++p)
    if (std::string(HELP.page[p].key, 3) == key) return p;
  return -1;
}

TEST_F(LoansHelp, IndexHasEveryPageWithItsThreeCharacterKey) {
  EXPECT_EQ(HELP.count, 8);
  EXPECT_EQ(HLPnrs, 8);
  EXPECT_EQ(FDhp1, -1);
  EXPECT_EQ(std::string(HELP.page[0].key, 4), std::string("abc\0", 4)) << "3 characters kept";
  EXPECT_EQ(HELP.page[0].offset, 0);
  EXPECT_EQ(pageOf("abd"), 3);
  EXPECT_EQ(pageOf("mar"), 7);
  EXPECT_EQ(pageOf("xyz"), -1);
}

TEST_F(LoansHelp, PageAndFooterAgainstTheGoldenScreen) {
  const struct {
    const char* key;
    bool previous, next;
    const char* file;
  } cases[] = {
      {"abc", false, true, "help_abc.screen"},
      {"mar", true, false, "help_mar.screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    CLREKR();
    dzwon = 1;
    EXPECT_GT(loans::HLPdsp(pageOf(c.key), FDhp), 0);
    qeltest::feed_keys("\\ESC");
    EXPECT_EQ(loans::HLPcdd(c.previous, c.next, pageOf(c.key)), 127);
    // The clock at column 72 shows the time of the run: its form is
    // checked, then it is masked for the golden screen.
    const std::string clock(reinterpret_cast<const char*>(ekranZ) + 24 * 80 + 72, 8);
    for (int i = 0; i < 8; ++i) {
      if (i == 2 || i == 5) {
        EXPECT_EQ(clock[i], ':') << clock;
      } else {
        EXPECT_TRUE(clock[i] >= '0' && clock[i] <= '9') << clock;
      }
      ekranZ[24 * 80 + 72 + i] = 'T';
    }
    EXPECT_EQ(dump(), golden(c.file));
  }
}

// A page's help function 04 shows the focused panel's criteria with their
// combination; without criteria it shows nothing, and other numbers are
// passed over.  The rows: the panel, its criteria, its combination.
TEST_F(LoansHelp, CriteriaFunctionOfAPage) {
  qeltest::SavedGlobals more{loans::KRYT, loans::wsklub, loans::OPIindC, loans::OPIindD, loans::EKRllpp, EKRpoc};
  // Two indexes of the readers database: NAZWISKO (key length 8) and
  // IDENT (40, wider than the view's 40 columns are not).
  auto entry = [](int k, const char* name, int16_t len) {
    IndexEntry& e = loans::OPIindC.e[k];
    e = IndexEntry{};
    e.nameLen = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(e.name, name, e.nameLen);
    e.keyLen = len;
  };
  loans::OPIindC.count = 3;
  entry(1, "NAZWISKO", 8);
  entry(2, "IDENT", 60);
  loans::OPIindD[1].count = 2;
  loans::OPIindD[1].index[0] = 1;
  loans::OPIindD[1].index[1] = 2;
  loans::OPIindD[0].count = 0;
  EKRpoc = 2;
  auto criterion = [](int d, int i, int index, const char* text) {
    loans::KryRow& r = loans::KRYT[d].row[i];
    r = loans::KryRow{};
    r.index = static_cast<int16_t>(index);
    std::memcpy(r.op, "= ", 2);
    for (size_t k = 0; text[k]; ++k) r.key[k] = static_cast<uint8_t>(KODz(static_cast<unsigned char>(text[k]), 0));
  };
  struct Row {
    int panel, criteria, lub;
    const char* page;
    std::vector<std::string> rows;  // screen rows 1, 4, 5 as expected
  } cases[] = {
      {1, 2, 0, "$F04",
       {MZ("Ustawione są następujące kryteria szukania (połączone spójnikiem   I  ):"),
        "  NAZWISKO                  =  KOWAL\xB0\xB0\xB0",
        "  IDENT                     =  12 A" + std::string(36, '\xB0')}},
      {1, 2, 1, "$F04",
       {MZ("Ustawione są następujące kryteria szukania (połączone spójnikiem  LUB ):"),
        "  NAZWISKO                  =  KOWAL\xB0\xB0\xB0",
        "  IDENT                     =  12 A" + std::string(36, '\xB0')}},
      {0, 0, 0, "$F04", {"", "", ""}},
      {1, 2, 0, "$F01$F07", {"", "", ""}},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " panel " + std::to_string(c.panel) + " lub " + std::to_string(c.lub));
    loans::EKRllpp = c.panel;
    loans::KRYT[0].count = loans::KRYT[1].count = 0;
    loans::KRYT[c.panel].count = static_cast<int16_t>(c.criteria);
    loans::wsklub[c.panel] = c.lub;
    if (c.criteria) {
      criterion(c.panel, 0, 0, "KOWAL");
      criterion(c.panel, 1, 1, "12 A");
    }
    CLREKR();
    HLPkon();
    std::ofstream("joxv.hlp", std::ios::binary) << "$Hkry\r\n" << c.page << "\r\n";
    ASSERT_EQ(loans::HLPotw("JOX", 0), 0);
    EXPECT_EQ(loans::HLPdsp(0, FDhp), 0) << "the function's cells are not the page's";
    EXPECT_EQ(qeltest::screen_row(0), "");
    EXPECT_EQ(qeltest::screen_row(1), c.rows[0]);
    EXPECT_EQ(qeltest::screen_row(4), c.rows[1]);
    EXPECT_EQ(qeltest::screen_row(5), c.rows[2]);
    if (!c.rows[1].empty()) {
      EXPECT_EQ(ekranS[4 * 80 + 2], EreviZ) << "the index name";
      EXPECT_EQ(ekranS[4 * 80 + 14], EnoriZ);
    }
  }
}

TEST_F(LoansHelp, BrowsingARunOfPages) {
  const struct {
    const char* key;
    const char* keys;
    int shown;  // index entry of the page shown last
  } cases[] = {
      {"abc", "N N N \\ESC", 2},        // "N" on the last page does nothing
      {"abc", "N N P \\ESC", 1},
      {"abc", "\\PGD \\PGD \\PGU \\ESC", 1},
      {"abc", "+ 2 \\ESC", 2},
      {"abc", "+ 9 - 1 \\ESC", 1},      // a step stops at the run's end
      {"abd", "N P \\ESC", 3},           // a run of one page
      {"pus", "N \\ESC", 6},             // the page of blanks is passed over
      {"pus", "N P \\ESC", 4},
      {"abc", "x N \\F0", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.keys);
    CLREKR();
    loans::EKRpri1(500, "pod spodem");
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::HLPszu(c.key, 0), 0);
    EXPECT_EQ(loans::HLPakt, c.shown);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(qeltest::screen_row(5), "pod spodem") << "the screen put back";
  }
  EXPECT_EQ(loans::HLPszu("xyz", 0), -1);
  EXPECT_EQ(loans::HLPszu("abc", 1), -1) << "no user's help file";
}

TEST_F(LoansHelp, FooterKeys) {
  CLREKR();
  dzwon = 0;
  qeltest::feed_keys("d ? \\ESC");
  EXPECT_EQ(loans::HLPcdd(0, 0, pageOf("abd")), 127);
  EXPECT_EQ(dzwon, 1) << "D toggles the bell";
  // The loans footer's bell mark: 15 while the bell is off, a blank while
  // it sounds (the core's is the other way round).
  EXPECT_EQ(ekranZ[24 * 80 + 66], 15) << "the mark of the bell off";
  EXPECT_EQ(qeltest::screen_row(23), "strona: abd");
  qeltest::feed_keys("d \ESC");
  EXPECT_EQ(loans::HLPcdd(0, 0, pageOf("abd")), 127);
  EXPECT_EQ(dzwon, 0);
  EXPECT_EQ(ekranZ[24 * 80 + 66], ' ') << "the mark of the bell on";
  qeltest::feed_keys("l");
  EXPECT_EQ(loans::HLPcdd(0, 0, 0), 0) << "L shows the page again";
  EXPECT_EQ(pollit, 1);
  qeltest::feed_keys("n p \\<C-F10>");
  qeltest::feed_keys("n p \\FC0");
  EXPECT_EQ(loans::HLPcdd(0, 0, 0), 127) << "N and P without pages do nothing";
}

TEST_F(LoansHelp, UsersHelpFileAppendsItsPages) {
  std::ofstream("ksiazki.hlp", std::ios::binary) << "$Hjox\r\nHelp biblioteki\r\n$Habc\r\nJej abc\r\n";
  ASSERT_EQ(loans::HLPotw("ksiazki.baz", 1), 0);
  EXPECT_EQ(HELP.count, 10);
  EXPECT_EQ(HLPnrs, 8);
  qeltest::feed_keys("N \\ESC");
  EXPECT_EQ(loans::HLPszu("abc", 1), 0);
  EXPECT_EQ(loans::HLPakt, 9) << "the user's own abc, a run of one";
  EXPECT_EQ(loans::HLPotw("brak.baz", 1), -1);
  EXPECT_EQ(HELP.count, 8) << "the user's pages gone with its file";
}

TEST_F(LoansHelp, LookedForHereThenBesideTheProgram) {
  HLPkon();
  const std::string here = dir_.path();
  ASSERT_EQ(plat::mkdir("prog"), 0);
  ASSERT_EQ(std::rename("joxv.hlp", "prog/joxv.hlp"), 0);
  loans::BLAnr = 0;
  EXPECT_EQ(loans::HLPotw("prog\\JOX", 0), 0);
  EXPECT_EQ(HELP.count, 8);
  HLPkon();
  EXPECT_EQ(loans::HLPotw("JOX", 0), -1);
  EXPECT_EQ(FDhp, -1);
  std::snprintf(NazwaP, sizeof NazwaP, "%s", "ALAX");
  EXPECT_STREQ(loans::HLPplik(), "laxv.hlp");
  std::snprintf(NazwaP, sizeof NazwaP, "%s", "BJOXADM");
  EXPECT_STREQ(loans::HLPplik(), "joxv.hlp");
}

TEST_F(LoansHelp, LongPageIsCutAtItsBuffer) {
  HLPkon();
  std::string h = "$Hdlu\r\n";
  for (int i = 0; i < 40; ++i) h += std::string(70, static_cast<char>('a' + i % 26)) + "\r\n";
  h += "$Hnas\r\nnastepna\r\n";
  std::ofstream("joxv.hlp", std::ios::binary | std::ios::trunc) << h;
  ASSERT_EQ(loans::HLPotw("JOX", 0), 0);
  CLREKR();
  // 2100 bytes of the page are read: its first line and 28 lines of 72
  // bytes, the last cut; rows past 23 are not shown.
  EXPECT_EQ(loans::HLPdsp(0, FDhp), 24 * 70);
  EXPECT_LE(HLPtekDL, kHelpPageBytes);
  EXPECT_EQ(qeltest::screen_row(23), std::string(70, 'x'));
  EXPECT_EQ(qeltest::screen_row(24), "");
}

TEST_F(LoansHelp, IndexStopsAt2500PagesWithOneMessage) {
  HLPkon();
  std::string h;
  for (int i = 0; i < 2501; ++i) h += "$Hp" + std::to_string(i % 10) + "x\r\nstrona\r\n";
  std::ofstream("joxv.hlp", std::ios::binary | std::ios::trunc) << h;
  loans::BLAnr = 0;
  EXPECT_EQ(loans::HLPotw("JOX", 0), 0);
  EXPECT_EQ(HELP.count, kHelpPages);
  EXPECT_EQ(loans::BLAnr, 680);
}

// A structure of the current database: fields "100", "245" (its name
// with the byte 251 and a filler) and "300", each with subfields.
class LoansNameLists : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    const struct {
      const char* name;
      bool sub;
    } els[] = {{"100", false}, {"a", true},  {"b", true}, {"245\xFB\xFCx", false},
               {"a", true},    {"Tytul", true}, {"300", false}, {"c", true}};
    OPIstr.count = OPInaz.count = 8;
    for (int e = 0; e < 8; ++e) setElement(e, els[e].name, els[e].sub);
    CLREKR();
  }
  void TearDown() override { qeltest::drop_script(); }
  static void setElement(int e, const std::string& name, bool sub) {
    OPIstr.el[e] = {};
    OPIstr.el[e].flags = sub ? kElemSubfield : 0;
    OPInaz.el[e] = {};
    OPInaz.el[e].nameLen = static_cast<uint8_t>(name.size());
    std::memcpy(OPInaz.el[e].name, name.data(), name.size());
  }
  qeltest::SavedGlobals saved_{OPIstr, OPInaz, wsklitM, ROBtmp};
};

TEST_F(LoansNameLists, FieldsAndSubfieldsInColumns) {
  EXPECT_EQ(loans::HLPwyp(0, 0), 3);
  // Columns of 20: the number in 4 places, ". ", the name in 14.
  EXPECT_EQ(qeltest::screen_row(1), "   1. 100           " "   2. 245, x        " "   3. 300");
  CLREKR();
  EXPECT_EQ(loans::HLPwyp(1, 4), 2);
  EXPECT_EQ(qeltest::screen_row(4), "   1. a             " "   2. Tytul");
  CLREKR();
  // 100 fields: rows 1 to 22 hold 88 of them, then the notice.
  OPIstr.count = OPInaz.count = 100;
  for (int e = 0; e < 100; ++e) setElement(e, "F" + std::to_string(e), false);
  EXPECT_EQ(loans::HLPwyp(0, 0), 88);
  EXPECT_EQ(qeltest::screen_row(22).substr(0, 10), "  85. F84 ");
  EXPECT_EQ(qeltest::screen_row(23), MZ("Nie wszystkie nazwy zostały wypisane"));
}

TEST_F(LoansNameLists, ChoosingAName) {
  const struct {
    int kind, field;
    const char* keys;
    const char* chosen;  // "" none
  } cases[] = {
      {1, 0, "\\ENTE", "100"},
      {1, 0, "\\STP \\STP \\ENTE", "300"},
      {1, 0, "\\END \\STL \\ENTE", "245,"},       // the name up to its first blank
      {1, 0, "3 \\ENTE", "300"},                     // by its number
      {1, 0, "\\ESC", ""},
      {2, 3, "t \\ENTE", "Tytul"},                   // by its first letter
      {2, 0, "\\STP \\ENTE", "b"},
      {2, 6, "\\F0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    loans::EKRpri1(0, "pod spodem");
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::HLPstr(c.kind, c.field), 0);
    EXPECT_EQ(std::string(ROBtmp + 1, static_cast<size_t>(ROBtmp[0])), c.chosen);
    EXPECT_EQ(qeltest::screen_row(0), "pod spodem") << "the screen put back";
    EXPECT_TRUE(qeltest::script_used());
  }
}

}  // namespace

}  // namespace help_test
