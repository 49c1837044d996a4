// The desk's panels in process: the standard loans fixture with one more
// title of four copies (lent and overdue, lent, reserved, free) composed
// on the books panel and a reader with the pseudo-fields of his loans on
// the readers panel, both drawn on the shadow screen and compared with a
// golden dump (text rows, then attributes); the item list's bound at 700
// copies; the field filter; hidden subfields; the window and the loan and
// reservation views.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "platform/codepage.h"
#include "storage/BAZAD.h"
#include "storage/maskflags.h"
#include "storage/btree.h"
#include "support/globals.h"
#include "support/fixture.h"
#include "support/inproc.h"
#include "shadowdump.h"
#include "loans/lib/deskpair.h"

namespace panel_test {

namespace {

using loanstest::golden;
// Rows 0-19: the panels and their headers.
std::string dump() { return loanstest::dump(20); }

using namespace loans;

// Document 10 of the books: four copies.
const char* const kFourCopies = "doc\n245 $a Wesele\n852 $h W-1 $s 0\n852 $h W-2 $s 1\n852 $h W-3 $s 0\n852 $h W-4 $s 0\n";
const char* const kFourLoans =
    "lend W-1 C1 10 5 11600 14\n"
    "lend W-2 C2 10 6 11752 30\n"
    "reserve W-3 C4 10 8 240305 100000\n";

// The standard set with more books appended and more loans written.
std::string buildSet(const std::string& moreBooks, const std::string& moreLoans) {
  if (std::string e = qelfix::build("czyt", loanstest::kStandardReaders); !e.empty()) return "czyt: " + e;
  const std::string books = std::string(loanstest::kStandardBooks) + moreBooks;
  if (std::string e = qelfix::build("kat", books.c_str()); !e.empty()) return "kat: " + e;
  ::mkdir("TMP", 0755);
  if (qelfix::open("kat", 'r') != 0) return "kat: open";
  std::strcpy(NAZbaz, "kat");
  WYKON2b();
  WYKON2c();
  loanstest::codeIdentifiersAs(1);
  std::string result;
  int32_t h = 0;
  if (MAKEX("kat.jox", kJoxPage) != ST_OK || OPENX("kat.jox", 'W', &h) != ST_OK) return "kat.jox";
  loans::FDjox = h;
  if (MAKEind() != 0) result = "kat.jox indexes";
  CLOSEX(h);
  loans::FDjox = 0;
  if (result.empty() && OTWbazw(JOXnaz(), 'R') != 0) result = "kat.jox open";
  if (result.empty()) {
    std::string line = loanstest::writeSection(qelfix::mz(std::string(loanstest::kStandardLoans) + moreLoans));
    if (!line.empty()) result = "loans: " + line;
  }
  ZAMjox();
  loanstest::codeIdentifiersAs(-1);
  qelfix::close();
  return result;
}

// A display buffer's text of the panel as lines (fillers and end marks as
// blanks, separators as commas), trailing blanks dropped.
std::string bufferText(int d) {
  std::string out;
  for (int32_t s = 0; s < BUFmyD[d]; s += EKRindSZ) {
    std::string line;
    for (int i = 0; i < EKRindSZ; ++i) {
      uint8_t c = static_cast<uint8_t>(EKRbuf[d][s + i]);
      line += c == 252 || c == 253 ? ' ' : c == 251 ? ',' : static_cast<char>(c);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string statuses(int d) {
  std::string s;
  for (int i = 0; i < OPIsygD[d].count; ++i) s += OPIsygD[d].item[i].status;
  return s;
}

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace();
    keepSz_ = EKRindSZ;
    keepDlw_ = EKRdlw;
  }
  void open(const std::string& moreBooks = kFourCopies, const std::string& moreLoans = kFourLoans) {
    ASSERT_EQ(buildSet(moreBooks, moreLoans), "");
    loanstest::prepareDesk();
    ASSERT_EQ(pair_.open(false), 0);
  }
  void TearDown() override {
    pair_.close();
    EKRindSZ = keepSz_;
    EKRdlw = keepDlw_;
    dir_.reset();
  }
  static void TearDownTestSuite() {
    loanstest::freeDeskBuffers();
    EKRbuf[0] = EKRbuf[1] = nullptr;
    EKRatr[0] = EKRatr[1] = nullptr;
  }
  // Reads and composes document n on panel d with the selected item.
  static int compose(int d, int32_t n, int selected) {
    EKRllpp = d;
    OPIust(d);
    USTpanel(d);
    if (CZYTbaz(d, n) != 0) return -1;
    nrdok[d] = n;
    if (d == 1) {
      OPIsyg.selected = 0;
      if (DOCZjox() != 0) return -1;
    }
    OPIsygD[d].selected = static_cast<int16_t>(selected);
    BUFpeD[d] = 0;
    return BUFDPR();
  }
  static void draw(int d) {
    EKRllpp = d;
    OPIust(d);
    USTpanel(d);
    DISPB0(0);
    DISPBpe();
  }
  std::optional<qeltest::ScratchDir> dir_;
  loanstest::DeskPair pair_;
  int keepSz_ = 0, keepDlw_ = 0;
};

// The label lengths of the panel's database (EKRllpp): a field's name and
// its filler of 3, a subfield's name alone; an entry of the composed
// document by its element; an element outside the structure 0 long.
TEST(PanelAccessors, LabelLengthsOfElementsAndEntries) {
  qeltest::SavedGlobals saved{loans::OPIstrD, loans::OPInazD, loans::OPIdokP, loans::EKRllpp};
  const struct {
    uint8_t subfield;
    uint8_t nameLen;
  } elements[2][3] = {{{0, 3}, {1, 1}, {0, 5}}, {{0, 7}, {1, 2}, {1, 0}}};
  for (int d = 0; d < 2; ++d) {
    loans::OPIstrD[d].count = 3;
    loans::OPInazD[d].count = 3;
    for (int e = 0; e < 3; ++e) {
      loans::OPIstrD[d].el[e].flags = elements[d][e].subfield ? kElemSubfield : 0;
      loans::OPInazD[d].el[e].nameLen = elements[d][e].nameLen;
    }
    loans::OPIdokP[d].count = 3;
    for (int i = 0; i < 3; ++i) loans::OPIdokP[d].element[i] = 2 - i;  // entries in reverse order
  }
  struct Case {
    int panel;  // EKRllpp
    int element;
    int fil, str;
  };
  const Case cases[] = {
      {0, 0, 3, 6}, {0, 1, 0, 1}, {0, 2, 3, 8}, {1, 0, 3, 10}, {1, 1, 0, 2}, {1, 2, 0, 0}, {0, 3, 3, 3}, {0, -1, 3, 3},
  };
  for (const Case& c : cases) {
    loans::EKRllpp = c.panel;
    EXPECT_EQ(loans::DLNfil(c.element), c.fil) << c.panel << " " << c.element;
    EXPECT_EQ(loans::DLNstr(c.element), c.str) << c.panel << " " << c.element;
    if (c.element >= 0 && c.element < 3) {
      EXPECT_EQ(loans::NROPS(2 - c.element), c.element);
      EXPECT_EQ(loans::DLNdok(2 - c.element), c.str) << "entry " << 2 - c.element;
    }
  }
}

TEST_F(Panels, BookAndReaderPanelsMatchTheirGoldenDump) {
  open();
  // The title is the 3rd of 12 hits, its second copy selected; the reader
  // C1 the first hit of an uncounted search, under restricted access.
  ASSERT_EQ(compose(0, 10, 1), 0);
  EXPECT_EQ(statuses(0), "PWR ");
  ktoryD[0] = 3;
  ziluD[0] = 12;
  NIEczyt = 1;
  ASSERT_EQ(compose(1, 5, 0), 0);
  EXPECT_EQ(statuses(1), "PWR") << "W-1 overdue, Ż-101 lent today, Ż-102 reserved";
  ASSERT_GE(BUFide, 0);
  ktoryD[1] = 1;
  ziluD[1] = 0;
  const std::string before = bufferText(1);
  draw(0);
  draw(1);
  const std::string got = dump();
  const std::string want = golden("panels.screen");
  EXPECT_EQ(got, want);
  if (got != want) std::ofstream(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/panels.screen.actual") << got;
  EXPECT_EQ(bufferText(1), before) << "the stored identifier is put back after drawing";
  EXPECT_NE(before.find("C1"), std::string::npos);
  EXPECT_EQ(qeltest::screen_row(2).find("C1"), std::string::npos);
}

TEST_F(Panels, ReaderIdentifierShownWithoutRestriction) {
  open();
  NIEczyt = 0;
  ASSERT_EQ(compose(1, 5, -1), 0);
  draw(1);
  bool seen = false;
  for (int r = 2; r < 19; ++r) seen = seen || qeltest::screen_row(r).find("C1") != std::string::npos;
  EXPECT_TRUE(seen);
}

TEST_F(Panels, TitleWithMoreThan700CopiesStopsAtTheBoundWithMessage5) {
  // The four-copy title read, then 700 copies X-1 .. X-700 appended to it
  // in the record buffer: 704 copies, X-696 the 700th and lent.
  open(kFourCopies, std::string(kFourLoans) + "lend X-696 C1 10 5 11752 30\n");
  EKRllpp = 0;
  OPIust(0);
  USTpanel(0);
  ASSERT_EQ(CZYTbaz(0, 10), 0);
  const int h = nrjox[0];
  const int f = DAJpole(h);
  for (int i = 1; i <= 700; ++i) {
    const std::string id = "X-" + std::to_string(i);
    for (int k = 0; k < 2; ++k) {
      const int n = OPIdokD.count;
      OPIdokD.element[n] = k == 0 ? f : h;
      OPIdokD.position[n] = OPIdokD.textEnd;
      const std::string text = k == 0 ? "" : id;
      std::memcpy(PTRB2 + OPIdokD.textEnd, text.data(), text.size());
      PTRB2[OPIdokD.textEnd + static_cast<int32_t>(text.size())] = static_cast<char>(0xFD);
      OPIdokD.textEnd += static_cast<int32_t>(text.size()) + 1;
      ++OPIdokD.count;
    }
  }
  OPIsygD[0].selected = 0;
  BUFpeD[0] = 0;
  ASSERT_EQ(BUFDPR(), 0);
  EXPECT_EQ(OPIsygD[0].count, kSygMax);
  EXPECT_EQ(BLAnr, 5);
  EXPECT_EQ(BUFcut, 1);
  EXPECT_EQ(statuses(0).substr(0, 4), "PWR ");
  EXPECT_EQ(OPIsygD[0].item[699].status, 'W') << "the 700th copy is lent";
  const std::string text = bufferText(0);
  EXPECT_NE(text.find("X-696 (W)"), std::string::npos);
  EXPECT_EQ(text.find("X-697"), std::string::npos) << "no copy shown without its item";
  // Every item points at its own identifier in the buffer.
  for (int i = 0; i < OPIsygD[0].count; ++i) {
    const PanelItem& it = OPIsygD[0].item[i];
    const std::string id = (i < 4 ? "W-" + std::to_string(i + 1) : "X-" + std::to_string(i - 3)) + " (";
    ASSERT_EQ(std::string(EKRbuf[0] + it.row * EKRindSZ + it.column, id.size()), id) << i;
  }
  // Drawn at its end: the last line inside the used length.
  BUFpeD[0] = BUFmyD[0] / EKRindSZ - 1;
  draw(0);
  EXPECT_NE(qeltest::screen_row(2).find("X-696 (W)"), std::string::npos);
  EXPECT_EQ(qeltest::screen_row(3), "") << "past the used length";
}

TEST_F(Panels, FieldFilterKeepsOnlyMatchingCopies) {
  open();
  const int h = nrjox[0];
  struct Case {
    const char* g2;
    const char* copies;  // the copies shown, in order
  };
  const Case cases[] = {
      {"=w-2", "W-2"},
      {"#W-", ""},
      {"-", ""},
      {"+", "W-1 W-2 W-3 W-4"},
      {"#W-3", "W-1 W-2 W-4"},
  };
  for (const Case& c : cases) {
    opcje.PolWar1 = h;
    std::snprintf(opcje.PolWar2, sizeof opcje.PolWar2, "%s", c.g2);
    ASSERT_EQ(compose(0, 10, -1), 0);
    std::string shown;
    for (int i = 0; i < OPIsygD[0].count; ++i) {
      const PanelItem& it = OPIsygD[0].item[i];
      if (!shown.empty()) shown += ' ';
      shown += std::string(EKRbuf[0] + it.row * EKRindSZ + it.column, 3);
    }
    EXPECT_EQ(shown, c.copies) << c.g2;
    EXPECT_NE(bufferText(0).find("Wesele"), std::string::npos) << c.g2 << ": the title field is not a copy field";
  }
  opcje.PolWar1 = -1;
  opcje.PolWar2[0] = 0;
}

// The composition's steps over document 10, whose directory is 245 0,
// $a 1, then per copy 852, $h, $s: W-1 at 2-4 (lent on 11600 for 14
// days), W-2 at 5-7 (lent today for 30), W-3 at 8-10 (reserved), W-4 at
// 11-13 (free).
TEST_F(Panels, CompositionStepsFilterColourAndStatus) {
  open();
  EKRllpp = 0;
  OPIust(0);
  ASSERT_EQ(CZYTbaz(0, 10), 0);
  const int h = nrjox[0];
  const int s = OPIdokD.element[4];
  const int f852 = OPIdokD.element[2];
  ASSERT_EQ(OPIdokD.element[3], h);
  // The field filter of G1 = $h on the occurrence of W-2 and on the title.
  struct Filter {
    const char* g2;
    int i, j;
    int panel;
    bool out;
  } filters[] = {
      {"=w-2", 5, 8, 0, false}, {"=W-3", 5, 8, 0, true}, {"=W-", 5, 8, 0, false}, {"-", 5, 8, 0, true},
      {"+", 5, 8, 0, false},    {"#W-2", 5, 8, 0, true}, {"#W-3", 5, 8, 0, false}, {"-", 0, 2, 0, false},
      {"-", 5, 8, 1, false},    {"", 5, 8, 0, false},
  };
  for (const Filter& c : filters) {
    SCOPED_TRACE(testing::Message() << '"' << c.g2 << "\" " << c.i << " panel " << c.panel);
    opcje.PolWar1 = h;
    std::snprintf(opcje.PolWar2, sizeof opcje.PolWar2, "%s", c.g2);
    EKRllpp = c.panel;
    EXPECT_EQ(BUFDPR2a(c.i, c.j), c.out);
  }
  EKRllpp = 0;
  opcje.PolWar1 = -1;
  opcje.PolWar2[0] = 0;
  // The colours of option P=: the first row naming the subfield or its
  // field, of this database; none given: intense.
  struct Colour {
    int rows;
    int table[2][3];
    int e;
    bool ident;
    int colour;  // -1 normal, -2 intense
  } colours[] = {
      {0, {}, s, false, -1},
      {1, {{0, s, 12}}, s, false, 12},
      {1, {{0, f852, 13}}, s, false, 13},
      {2, {{1, s, 12}, {0, f852, 14}}, s, false, 14},
      {2, {{0, f852, 0}, {0, s, 12}}, s, false, -2},
      {1, {{0, h, 12}}, h, true, -1},
      {1, {{0, s, 12}}, OPIdokD.element[1], false, -1},
  };
  const int keepRows = opcje.PODpps;
  for (const Colour& c : colours) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " element " << c.e);
    opcje.PODpps = c.rows;
    for (int r = 0; r < c.rows; ++r)
      for (int k = 0; k < 3; ++k) opcje.PODppsT[r][k] = c.table[r][k];
    const int want = c.colour == -1 ? EnoriZ : c.colour == -2 ? EinsiZ : c.colour;
    EXPECT_EQ(BUFDPR4a(c.e, c.ident), want);
  }
  opcje.PODpps = keepRows;
  // The copies' letters, on today and on the days about W-1's due day
  // (11614).
  struct Status {
    int i;
    int32_t today;  // -1: not known
    char letter;
    bool lent;
  } statuses[] = {
      {3, 11752, 'P', true}, {3, -1, 'W', true},   {3, 11614, 'W', true}, {3, 11615, 'P', true},
      {6, 11752, 'W', true}, {9, 11752, 'R', false}, {12, 11752, ' ', false},
  };
  for (const Status& c : statuses) {
    SCOPED_TRACE(testing::Message() << c.i << " on " << c.today);
    bool lent = !c.lent, keyed = false;
    uint8_t key[32] = {};
    EXPECT_EQ(BUFDPR4b(c.i, c.today < 0 ? nullptr : &c.today, &lent, key, &keyed), c.letter);
    EXPECT_EQ(lent, c.lent);
    EXPECT_TRUE(keyed);
    uint8_t want[32];
    ASSERT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[c.i], want, 0), 0);
    EXPECT_EQ(std::memcmp(key, want, 32), 0);
  }
}

TEST_F(Panels, HiddenSubfieldsLeaveNoFieldAndModeJoinsFields) {
  open();
  EKRllpp = 0;
  const int a = SZSTRQ("a", 1, SZSTRP("245", 3));
  ASSERT_GT(a, 0);
  const uint8_t keep = OPInazD[0].el[a].flags;
  OPInazD[0].el[a].flags |= kMaskHidden;
  ASSERT_EQ(compose(0, 10, -1), 0);
  EXPECT_EQ(bufferText(0).find("Wesele"), std::string::npos);
  for (int i = 0; i < OPIdokP[0].count; ++i) EXPECT_NE(OPIdokP[0].element[i], DAJpole(a)) << "no entry of 245";
  OPInazD[0].el[a].flags = keep;
  // Fields start lines unless mode 0x0200.
  ASSERT_EQ(compose(0, 10, -1), 0);
  const int32_t apart = BUFmyD[0];
  const uint16_t mode = wsknazD[0];
  wsknazD[0] = static_cast<uint16_t>(mode | kDispFieldsRunOn);
  ASSERT_EQ(compose(0, 10, -1), 0);
  EXPECT_LT(BUFmyD[0], apart);
  wsknazD[0] = mode;
}

TEST_F(Panels, WindowScrollsAndClearsPastTheEnd) {
  open();
  ASSERT_EQ(compose(0, 10, -1), 0);
  const int lines = BUFmyD[0] / EKRindSZ;
  ASSERT_GE(lines, 2);
  std::memset(ekranZ, 'x', sizeof ekranZ);
  BUFpeD[0] = 1;
  draw(0);
  // Row 2 shows buffer line 1; rows past the used length are blank in the
  // panel's columns and the other panel's columns are untouched.
  std::string line1(EKRbuf[0] + EKRindSZ, 10);
  for (char& c : line1)
    if (static_cast<uint8_t>(c) >= 251) c = ' ';
  EXPECT_EQ(qeltest::screen_row(2).substr(0, 10), line1);
  EXPECT_EQ(qeltest::screen_row(18).substr(0, 39), std::string(39, ' '));
  EXPECT_EQ(qeltest::screen_row(18).substr(40, 5), "xxxxx");
}

TEST_F(Panels, LoanAndReservationViews) {
  open();
  EKRllpp = 0;
  OPIust(0);
  USTpanel(0);
  // The open-ended loan of C-001 and the overdue loan of Ż-102 from lw.
  struct Case {
    const char* book;
    const char* row1;
  };
  const Case cases[] = {
      {"C-001", "Wypożyczenie bezterminowe"},
      {"Ż-102", "Przewidyw. zwrot:  19.10.2023"},
  };
  for (const Case& c : cases) {
    CLREKR();
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    const std::string key = loanstest::ident(qelfix::mz(c.book));
    std::memcpy(loans::OPIindWL, key.data(), 32);
    int32_t ref = 0;
    loanstest::codeIdentifiersAs(1);
    ASSERT_EQ(INDget("lw", &ref, 'N'), 0) << c.book;
    ASSERT_EQ(std::memcmp(loans::OPIindWL, key.data(), 32), 0) << c.book;
    DISPjoxW(1000, 'l');
    EXPECT_EQ(qeltest::screen_row(11), qelfix::mz(c.row1)) << c.book;
  }
  EXPECT_EQ(qeltest::screen_row(10), MZ("Data wypożyczenia: 05.10.2023"));
  // The reservation of Ż-102 by C1 (2024-03-04 10:15:00).
  CLREKR();
  std::memset(OPIindRL, 0, sizeof OPIindRL);
  const std::string key = loanstest::ident(qelfix::mz("Ż-102"));
  std::memcpy(OPIindRL, key.data(), 32);
  int32_t ref = 0;
  ASSERT_EQ(INDget("lr", &ref, 'N'), 0);
  DISPjoxR(500);
  EXPECT_EQ(qeltest::screen_row(5), "Data rezerwacji:   04.03.2024");
  EXPECT_EQ(qeltest::screen_row(6), "Godz:                10:15:00");
}

TEST_F(Panels, ReadersPanelOnTheLeftWhenLewPraIsClear) {
  open();
  LewPra = 0;
  ASSERT_EQ(compose(1, 6, -1), 0);
  draw(1);
  ASSERT_EQ(compose(0, 10, -1), 0);
  draw(0);
  EXPECT_EQ(qeltest::screen_row(0).substr(0, 4), "KTO?");
  EXPECT_EQ(qeltest::screen_row(0).substr(40, 3), "CO?");
  EXPECT_NE(qeltest::screen_row(2).find("Nowak"), std::string::npos);
  EXPECT_LT(qeltest::screen_row(2).find("Nowak"), 39u);
  EXPECT_EQ(qeltest::screen_row(2).substr(40, 3), "245");
}

TEST_F(Panels, TypedIdentifierSelectsItsOwnCopy) {
  // Copies laid out as A12, A123, B-7 and a12b: a typed identifier picks
  // the copy it ends with, never a longer one it is the start of.
  open("doc\n245 $a Inne\n852 $h A123 $s 0\n852 $h A12 $s 0\n852 $h B-7 $s 0\n852 $h a12b $s 0\n", "");
  ASSERT_EQ(compose(0, 10, -1), 0);
  ASSERT_EQ(OPIsygD[0].count, 4);
  struct Case {
    const char* typed;
    int item;
  };
  const Case cases[] = {
      {"A12", 1}, {"a12", 1}, {"A123", 0}, {"B-7", 2}, {"b 7", 2}, {"A12B", 3}, {"A1", 0}, {"Z9", 0}, {"A1234", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(USTsyg(c.typed, static_cast<int>(std::strlen(c.typed))), c.item) << c.typed;
  EKRllpp = 1;
  EXPECT_EQ(USTsyg("A12", 3), 0) << "the readers panel";
}

// Each copy item keeps its identifier coded from the subfield text as
// stored, as its status letter is looked up, whatever the layout made of
// the text: a bracket of its own (the standard index, flag 10, passes over
// a bracket's contents), a "|" left out of the layout, Polish letters
// shown plain.  Expected codes by the key coding's rules: Ż 0x36, a
// letter twice its place, digits from 64, one 0 between words.
TEST_F(Panels, ItemKeysAreTheStoredIdentifiersWhateverTheLayout) {
  open("doc\n245 $a Inne\n852 $h Ż(2)01 $s 0\n852 $h B|12 $s 0\n852 $h C(3)x $s 0\n", "lend Ż(2)01 C1 10 5 11752 30\n");
  const uint8_t keep = pollit;
  pollit = 1;
  const int rc = compose(0, 10, -1);
  pollit = keep;
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(OPIsygD[0].count, 3);
  EXPECT_NE(bufferText(0).find("Z(2)01 (W)"), std::string::npos) << bufferText(0);
  const std::vector<std::vector<uint8_t>> want = {{0x36, 0, 64, 65}, {4, 65, 66}, {6, 0, 48}};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> k(32, 0);
    std::copy(want[i].begin(), want[i].end(), k.begin());
    uint8_t got[32];
    ASSERT_TRUE(PANklucz(0, i, got)) << i;
    EXPECT_EQ(std::vector<uint8_t>(got, got + 32), k) << i;
  }
  EXPECT_EQ(statuses(0), "W  ");
  // The typed identifier selects its copy: the laid-out text compared up
  // to the status mark, its own bracket with it.
  EXPECT_EQ(USTsyg("C(3)x", 5), 2);
  EXPECT_FALSE(PANklucz(0, 3, nullptr)) << "no such item";
}

TEST_F(Panels, SubfieldSeparatorLeftOutUnderOptionIN) {
  // Labels of later subfields hidden (mode 0x0001 against the name flag):
  // a separator follows the text before them, shown as ",", unless the
  // entry's option I has the letter N.
  open();
  const uint16_t mode = wsknazD[0];
  const int keepN = opcje.NIEdru2;
  wsknazD[0] = static_cast<uint16_t>(mode | kDispHideLaterSubNames);
  auto copyLine = [] {
    const std::string text = bufferText(0);
    const size_t at = text.find("W-1 (P)");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  opcje.NIEdru2 = 0;
  ASSERT_EQ(compose(0, 10, -1), 0);
  EXPECT_EQ(copyLine().substr(0, 9), "W-1 (P), ") << bufferText(0);
  opcje.NIEdru2 = kOpt2NoSeparator;
  ASSERT_EQ(compose(0, 10, -1), 0);
  EXPECT_EQ(copyLine().find(','), std::string::npos) << bufferText(0);
  EXPECT_NE(copyLine().find('0'), std::string::npos) << "the status subfield still shown";
  opcje.NIEdru2 = keepN;
  wsknazD[0] = mode;
}

}  // namespace

}  // namespace panel_test
