// The desk panels' index list and key browser in process, driven by key
// scripts on the shadow screen: picking an index by letter, the window
// filled from a typed beginning, End and Up, the count of a key's
// documents (kept from the count itself, for the row counted), criteria
// made with F5 and F6 (a key wider than the panel makes a beginning-alike
// criterion), F4, F9 and Alt+F7; the identifier prompt's index help; the
// mask change by F3, by number and from the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXSZU.h"
#include "platform/codepage.h"
#include "searchtest.h"
#include "support/fixture.h"
#include "support/inproc.h"
#include "shadowdump.h"

namespace browser_test {

namespace {

using loanstest::golden;

using namespace loans;
using searchtest::DeskPanels;

// The screen's text rows as UTF-8, trailing blanks dropped.
std::string screen() {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) plat::append_utf8(line, plat::glyph(wsklitM, ekranZ[r * 80 + c]));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

void expectGolden(const std::string& name) {
  const std::string got = screen();
  EXPECT_EQ(got, golden(name)) << name;
  if (got != golden(name)) {
    const char* t = std::getenv("TMPDIR");
    std::ofstream(std::string(t ? t : "/tmp") + "/" + name + ".actual") << got;
  }
}

// The text of window row r of the focused panel.
std::string windowRow(int r) {
  std::string row = qeltest::screen_row(EKRind.top + r);
  row = row.size() > static_cast<size_t>(EKRind.left) ? row.substr(static_cast<size_t>(EKRind.left)) : "";
  if (row.size() > static_cast<size_t>(EKRind.right - EKRind.left + 1))
    row.resize(static_cast<size_t>(EKRind.right - EKRind.left + 1));
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class Browser : public DeskPanels {
 protected:
  // The books panel with the title index picked and shown.
  void titles(int32_t extraRef = 0) {
    open(extraRef);
    focus(0);
    USTtabi();
    qeltest::feed_keys("t \\ENTE");
    ASSERT_EQ(WYBind(), -1);
    ASSERT_EQ(nrindD[0], indexPos(0, "TY"));
    ASSERT_EQ(WYPind(), 0);
  }
  // The full screen as the identifier prompt's index help has it.
  void fullScreen() {
    EKRind = {0, 79, kPanelTop, kPanelBottom};
    EKRindSZ = 80;
    EKRdlw = 79;
  }
};

TEST_F(Browser, IndexListAndTheFirstKeys) {
  open();
  focus(0);
  USTtabi();
  expectGolden("browser-list.screen");
  // A letter moves to the next index whose name begins with it.
  qeltest::feed_keys("t \\ENTE");
  EXPECT_EQ(WYBind(), -1);
  EXPECT_EQ(nrindD[0], indexPos(0, "TY"));
  for (const char* keys : {"\\TBL", "\\ESC", "\\F0"}) {
    qeltest::feed_keys(keys);
    const int want = keys[1] == 'T' ? 9 : keys[1] == 'E' ? 27 : 68;
    EXPECT_EQ(WYBind(), want) << keys;
  }
  qeltest::feed_keys("\\STD \\STD \\STD \\HOM \\STD \\STG \\END \\ENTE");
  EXPECT_EQ(WYBind(), -1);
  EXPECT_EQ(nrindD[0], OPIindD[0].count - 1);
  nrindD[0] = indexPos(0, "TY");
  ASSERT_EQ(WYPind(), 0);
  expectGolden("browser-titles.screen");
}

TEST_F(Browser, TypedBeginningEndAndUp) {
  titles();
  qeltest::feed_keys("his \\ENTE \\ESC");
  EXPECT_EQ(INDdisp(), 27);
  EXPECT_EQ(windowRow(0), "HISTORIA LITERATURY POLSKIEJ TOM 3");
  EXPECT_EQ(windowRow(1), "HISTORIA LITERATURY POLSKIEJ W ZARYSIE");
  EXPECT_EQ(windowRow(2), "HISTORIA LITERATURY POLSKIEJ W ZARYSIE");
  EXPECT_EQ(windowRow(3), "LALKA");
  // Right in a window of two rows: forward a key, past every key alike as
  // far as the panel shows.
  EKRindWY = 2;
  qeltest::feed_keys("his \\ENTE \\STP \\ESC");
  EXPECT_EQ(INDdisp(), 27);
  EXPECT_EQ(windowRow(0), "HISTORIA LITERATURY POLSKIEJ W ZARYSIE");
  EXPECT_EQ(windowRow(1), "LALKA");
  EKRindWY = kPanelRows;
  // End: the last key alone; Up steps back a key at a time.
  qeltest::feed_keys("\\END \\ESC");
  EXPECT_EQ(INDdisp(), 27);
  EXPECT_EQ(KLUli[0], 1);
  EXPECT_EQ(windowRow(0), qelfix::mz("PRZEDWIOŚNIE"));
  qeltest::feed_keys("\\STG \\STG \\ESC");
  EXPECT_EQ(INDdisp(), 27);
  EXPECT_EQ(KLUli[0], 3);
  EXPECT_EQ(KLUnrD[0], 0);
  EXPECT_EQ(windowRow(0), "LALKA");
  EXPECT_EQ(windowRow(1), "NOWE NUMERY");
  // Nothing after the typed key: message 0220 and the window from the
  // start.
  BLAnr = 0;
  qeltest::feed_keys("zzz \\ENTE \\ESC");
  EXPECT_EQ(INDdisp(), 27);
  EXPECT_EQ(BLAnr, 220);
  EXPECT_EQ(windowRow(0), "ALFA");
}

TEST_F(Browser, CountIsKeptForTheRowCounted) {
  titles();
  fullScreen();
  CLREKR();
  ASSERT_EQ(KLUwyp(), 0);
  // Alfa and Beta have four documents each, Gamma one.
  qeltest::feed_keys("\\F7 \\STD \\F7 \\STG \\F5 \\TBL");
  EXPECT_EQ(CHOind(), 9);
  EXPECT_EQ(qeltest::screen_row(kPanelTop).substr(62), "  4");
  EXPECT_EQ(qeltest::screen_row(kPanelTop + 1).substr(62), "  4");
  ASSERT_EQ(KRYT[0].count, 1);
  EXPECT_EQ(ziluD[0], 4) << "the first criterion takes the count of its key";
  expectGolden("browser-count.screen");
  // Counted on another row than the one taken: no count.
  KRYT[0].count = 0;
  qeltest::feed_keys("\\HOM \\F7 \\STD \\STD \\STD \\STD \\STD \\STD \\F6");
  EXPECT_EQ(CHOind(), 64);
  EXPECT_EQ(KRYT[0].count, 1);
  EXPECT_EQ(ziluD[0], 0);
  // Counted on the row taken after the window moved: that count.
  KRYT[0].count = 0;
  qeltest::feed_keys("\\HOM \\PGD \\STD \\STD \\F7 \\F6");
  EXPECT_EQ(CHOind(), 64);
  EXPECT_EQ(ziluD[0], 1);
}

TEST_F(Browser, CriteriaFromTheBrowser) {
  titles();
  // Alfa and Beta: all, then any (Alt+F7); F4 takes the last back.
  qeltest::feed_keys("\\F5 \\STD \\F5 \\FA7 \\TBL");
  EXPECT_EQ(CHOind(), 9);
  ASSERT_EQ(KRYT[0].count, 2);
  EXPECT_EQ(wsklub[0], 1);
  EXPECT_NE(qeltest::screen_row(23).find("Alt+F7:  I   LUB"), std::string::npos);
  qeltest::feed_keys("\\F4 \\ESC");
  EXPECT_EQ(CHOind(), 27);
  EXPECT_EQ(KRYT[0].count, 1);
  qeltest::feed_keys("\\F9 \\F0");
  EXPECT_EQ(CHOind(), 68);
  EXPECT_EQ(KRYT[0].count, 0);
  // Fourteen criteria at most.
  for (int i = 0; i < 16; ++i) {
    qeltest::feed_keys("\\F5 \\ESC");
    CHOind();
  }
  EXPECT_EQ(KRYT[0].count, kKryMax);
}

TEST_F(Browser, WideKeyMakesABeginningAlikeSearch) {
  titles();
  qeltest::feed_keys("historia \\ENTE \\STD \\F6");
  EXPECT_EQ(CHOind(), 64);
  ASSERT_EQ(KRYT[0].count, 1);
  EXPECT_EQ(KRYT[0].row[0].op[0], '>');
  nrdok[0] = 0;
  KIERsz = 1;
  std::vector<int32_t> hits;
  for (int i = 0; i < 5; ++i) {
    ++nrdok[0];
    if (SZUkry() != 0) break;
    hits.push_back(nrdok[0]);
  }
  EXPECT_EQ(hits, (std::vector<int32_t>{16, 17}));
  // A short key makes an ordinary criterion.
  KRYT[0].count = 0;
  qeltest::feed_keys("alfa \\ENTE \\F6");
  EXPECT_EQ(CHOind(), 64);
  EXPECT_EQ(KRYT[0].row[0].op[0], '=');
}

TEST_F(Browser, IdentifierPromptWithIndexHelp) {
  open();
  focus(0);
  char answer[40];
  qeltest::feed_keys("A12 \\ENTE");
  EXPECT_EQ(DajIdt(1, "Historia", answer), 3);
  EXPECT_STREQ(answer, "A12");
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(DajIdt(0, "Historia", answer), 0);
  // "?": the readers' identifier index; F10 asks again, F6 takes a key.
  qeltest::feed_keys("? \\F0 ? \\STD \\STD \\F6");
  EXPECT_EQ(DajIdt(0, "Historia", answer), 72);
  EXPECT_STREQ(answer, "C3");
  EXPECT_EQ(EKRllpp, 0) << "the focus comes back";
  EXPECT_EQ(KRYT[1].count, 0) << "the readers panel's criteria are left as they were";
}

TEST_F(Browser, MaskChanges) {
  open();
  focus(0);
  nrdok[0] = 10;
  ASSERT_EQ(CZYTdok(1, 0), 0);
  EXPECT_EQ(nrmasD[0], 0);
  // F3 and F2: the next and previous masks in use, round.
  struct Step {
    int key;
    int mask;
  };
  for (const Step& s : {Step{kKeyF3, 2}, Step{kKeyF3, 5}, Step{kKeyF3, 0}, Step{kKeyF2, 5}, Step{kKeyF2, 2}}) {
    EXPECT_EQ(MAS(s.key), 0);
    EXPECT_EQ(nrmasD[0], s.mask);
  }
  ASSERT_EQ(CZYTdok(1, 0), 0);
  expectGolden("mask-2.screen");
  // By number: 40 is no mask number, 7 no mask in use.
  BLAnr = 0;
  qeltest::feed_keys("40 \\ENTE \\ESC 7 \\ENTE \\ESC 5 \\ENTE");
  EXPECT_EQ(MAS(kKeyShiftF3), 0);
  EXPECT_EQ(nrmasD[0], 5);
  EXPECT_EQ(BLAnr, 385);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qeltest::screen_row(24), "");
  // From the list: the marked mask moves down from the current one.
  qeltest::feed_keys("\\STG \\STG \\ENTE");
  EXPECT_EQ(MAS(kKeyCtrlF3), 0);
  EXPECT_EQ(nrmasD[0], 0);
  qeltest::feed_keys("2 \\ENTE");
  EXPECT_EQ(MAS(kKeyCtrlF3), 0);
  EXPECT_EQ(nrmasD[0], 2);
  qeltest::feed_keys("\\STD \\ESC");
  EXPECT_EQ(MAS(kKeyCtrlF3), -1);
  EXPECT_EQ(nrmasD[0], 2) << "Esc keeps the mask";
  expectGolden("mask-list.screen");
}

// A key whose documents run past 1000000 is shown once: the window's next
// key is looked up past every document number.
TEST_F(Browser, KeyOfALargeDocumentNumberShownOnce) {
  titles(1000001);
  int gammas = 0;
  for (int r = 0; r < KLUli[0]; ++r) gammas += windowRow(r) == "GAMMA";
  EXPECT_EQ(gammas, 1);
  EXPECT_EQ(windowRow(7), "HISTORIA LITERATURY POLSKIEJ TOM 3");
}

}  // namespace

}  // namespace browser_test
