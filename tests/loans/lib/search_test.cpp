// The desk panels' search in process, on the standard loans fixture with
// more titles: the document of a typed identifier on either panel (the
// copy selected by its identifier, "A12" not "A123"), the search by all,
// any and beginning-alike criteria stepped both ways with the position
// among the hits, the count of hits, the end mark of a row that no
// document number reaches, and the action keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSPR.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/JOXPRZ.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXZES.h"
#include "searchtest.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/inproc.h"

namespace search_test {

namespace {

using namespace loans;
using searchtest::DeskPanels;

// The hits of the focused panel's criteria stepped in a direction from
// document `from` until the end, with the position among the hits of each.
std::vector<std::pair<int32_t, int32_t>> walk(int dir, int32_t from) {
  std::vector<std::pair<int32_t, int32_t>> hits;
  const int d = EKRllpp;
  nrdok[d] = from;
  KIERsz = dir;
  for (int guard = 0; guard < 100; ++guard) {
    nrdok[d] += dir;
    if (SZUkry() != 0) {
      nrdok[d] -= dir;
      break;
    }
    hits.emplace_back(nrdok[d], ktoryD[d]);
  }
  return hits;
}

std::vector<int32_t> docs(const std::vector<std::pair<int32_t, int32_t>>& hits) {
  std::vector<int32_t> v;
  for (auto& h : hits) v.push_back(h.first);
  return v;
}

using Docs = std::vector<int32_t>;

TEST_F(DeskPanels, TypedIdentifierFindsTheTitleAndSelectsItsCopy) {
  open();
  struct Case {
    const char* typed;
    int32_t doc;
    int item;
  };
  // Document 10 lays out its copies as A12, A123 and A1.
  const Case cases[] = {{"A12", 10, 0}, {"A123", 10, 1}, {"a1", 10, 2}, {"Ż-103", 7, 0}, {"C-001", 9, 0}};
  for (const Case& c : cases) {
    focus(0);
    const std::string t = qelfix::mz(c.typed);
    ASSERT_EQ(CZYTide(t.c_str(), static_cast<int>(t.size()), 1), 0) << c.typed;
    EXPECT_EQ(nrdok[0], c.doc) << c.typed;
    EXPECT_EQ(OPIsygD[0].selected, c.item) << c.typed;
  }
}

TEST_F(DeskPanels, TypedIdentifierOnTheReadersPanel) {
  open();
  focus(1);
  ASSERT_EQ(CZYTide("C3", 2, 1), 0);
  EXPECT_EQ(nrdok[1], 7);
  EXPECT_EQ(OPIsygD[1].selected, 0);
  bool shown = false;
  for (int r = 2; r < 19; ++r) shown = shown || qeltest::screen_row(r).find("Wi") != std::string::npos;
  EXPECT_TRUE(shown) << "the reader's document is drawn";
}

TEST_F(DeskPanels, UnknownIdentifierReportsOnlyWhenAsked) {
  open();
  focus(0);
  BLAnr = 0;
  EXPECT_EQ(CZYTide("ZZZ", 3, 0), -1);
  EXPECT_EQ(BLAnr, 0);
  EXPECT_EQ(nrdok[0], 0) << "the panel's document is forgotten";
  EXPECT_EQ(CZYTide("ZZZ", 3, 1), -1);
  EXPECT_EQ(BLAnr, 125);
  uint8_t key[32];
  const uint8_t text[] = {'A', '1', '2', 0xFD};
  ASSERT_EQ(KLUbud(text, key, 0), 0);
  nrdok[0] = 0;
  EXPECT_EQ(SZUide1(key), 0);
  EXPECT_EQ(nrdok[0], 10);
}

// The document of the lw image's book (books) or the pw image's reader
// (readers): its number in nrdok of that side; an identifier of no
// document leaves it.
TEST_F(DeskPanels, DocumentOfTheIdentifierInALoanImage) {
  open();
  struct Case {
    int d;
    const char* ident;
    int result;
    int32_t doc;  // nrdok[d] afterwards (-5 before)
  };
  const Case cases[] = {
      {0, "A12", 0, 10}, {0, "a1", 0, 10}, {0, "C-001", 0, 9}, {0, "ZZZ", -1, -5},
      {1, "C3", 0, 7},   {1, "ZZZ", -1, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.d << " " << c.ident);
    std::string t = qelfix::mz(c.ident);
    t.push_back(static_cast<char>(0xFD));
    uint8_t key[32];
    ASSERT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(t.data()), key, c.d), 0);
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    std::memset(loans::OPIindWP, 0, sizeof loans::OPIindWP);
    std::memcpy(c.d == 0 ? PTRsygWL : PTRideWP, key, 32);
    nrdok[c.d] = -5;
    EXPECT_EQ(DAJodsD(c.d), c.result);
    EXPECT_EQ(nrdok[c.d], c.doc);
    EXPECT_EQ(std::memcmp(c.d == 0 ? PTRsygWL : PTRideWP, key, 32), 0) << "the image as it was";
  }
  EXPECT_EQ(DAJodsD(2), -1);
}

TEST_F(DeskPanels, AllCriteriaStepBothWays) {
  open();
  focus(0);
  criteria(0, {"Alfa", "Beta"});
  EXPECT_EQ(docs(walk(1, 0)), (Docs{10, 13, 15}));
  EXPECT_EQ(ktoryD[0], 3);
  EXPECT_EQ(docs(walk(-1, 15)), (Docs{13, 10}));
  EXPECT_EQ(ktoryD[0], 1);
  // Three keys: only what all three share.
  criteria(0, {"Alfa", "Beta", "Delta"});
  EXPECT_EQ(docs(walk(1, 0)), (Docs{15}));
}

TEST_F(DeskPanels, AnyCriterionStepsBothWays) {
  open();
  focus(0);
  criteria(0, {"Beta", "Gamma"}, 1);
  const auto hits = walk(1, 0);
  EXPECT_EQ(docs(hits), (Docs{10, 12, 13, 14, 15}));
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].second, static_cast<int32_t>(i + 1));
  // Back from the last hit: the one before it, not one beyond the rows'
  // forward positions.
  EXPECT_EQ(docs(walk(-1, 15)), (Docs{14, 13, 12, 10}));
  // Turning round in the middle.
  criteria(0, {"Alfa", "Gamma"}, 1);
  nrdok[0] = 0;
  KIERsz = 1;
  for (int32_t want : {10, 11, 13}) {
    ++nrdok[0];
    ASSERT_EQ(SZUkry(), 0);
    EXPECT_EQ(nrdok[0], want);
  }
  KIERsz = -1;
  --nrdok[0];
  ASSERT_EQ(SZUkry(), 0);
  EXPECT_EQ(nrdok[0], 11);
  KIERsz = 1;
  ++nrdok[0];
  ASSERT_EQ(SZUkry(), 0);
  EXPECT_EQ(nrdok[0], 13);
}

TEST_F(DeskPanels, PrefixCriterionTakesEveryKeyAlikeAsFarAsThePanelShows) {
  open();
  focus(0);
  // The titles of 16 and 17 agree in their first 39 characters; 18 differs
  // at the 30th.
  prefix(0, "Historia literatury polskiej w zarysie, tom 1");
  EXPECT_EQ(docs(walk(1, 0)), (Docs{16, 17}));
}

TEST_F(DeskPanels, CountOfHits) {
  open();
  focus(0);
  criteria(0, {"Alfa", "Beta"});
  nrdok[0] = 13;
  EXPECT_EQ(loans::SZUlic(), 3);
  EXPECT_EQ(nrdok[0], 13) << "the panel's document stays";
  EXPECT_EQ(qeltest::screen_row(24), "") << "row 24 cleared";
  criteria(0, {"Beta", "Gamma"}, 1);
  EXPECT_EQ(loans::SZUlic(), 5);
}

// A document numbered 1000000 is found like any other: the end of a row is
// marked with a number no document reaches.
TEST_F(DeskPanels, DocumentOneMillionIsAHitLikeAnyOther) {
  open(1000000);
  focus(0);
  criteria(0, {"Gamma", "Beta"}, 1);
  EXPECT_EQ(docs(walk(1, 0)), (Docs{10, 12, 13, 14, 15, 1000000}));
  EXPECT_EQ(docs(walk(-1, 1000000)), (Docs{15, 14, 13, 12, 10}));
  criteria(0, {"Gamma"});
  EXPECT_EQ(docs(walk(1, 0)), (Docs{14, 1000000}));
}

TEST_F(DeskPanels, ActionKeys) {
  open();
  focus(0);
  struct Case {
    const char* keys;
    int code;
    int dir;  // KIERsz afterwards (9: not changed)
  };
  const Case cases[] = {
      {"\\ENTE", '?', 1}, {"+", '?', 1},      {"n", '?', 1},       {"\\F5", '?', 1},  {"-", '>', -1},
      {"p", '>', -1},     {"\\F4", '>', -1},  {"\\ESC", 5, 9},     {"/", 1, 9},       {"i", 1, 9},
      {"*", 2, 9},        {"8", 2, 9},        {"d", 2, 9},         {">", 3, 9},       {"s", 3, 9},
      {"<", 4, 9},        {"o", 4, 9},        {"#", 6, 9},         {"3", 6, 9},       {"^", 7, 9},
      {"!", 8, 9},        {"1", 8, 9},        {"c", 68, 9},        {"j", 67, 9},      {"m", 64, 9},
      {"q", 92, 9},       {"r", 111, 9},      {"t", 91, 9},        {"v", 102, 9},     {"w", 66, 9},
      {"x", 103, 9},      {"y", 112, 9},      {"z", 65, 9},        {"\\TBL", 9, 9},   {"\\F6", 64, 9},
      {"\\F7", 65, 9},    {"\\F8", 66, 9},    {"\\F9", 67, 9},     {"\\F0", 68, 9},  {"\\FS6", 89, 9},
      {"\\FS8", 91, 9},   {"\\FS9", 92, 9},   {"\\FC0", 103, 9},  {"\\FA8", 111, 9}, {"\\FA9", 112, 9},
      // Keys that give nothing are passed over.
      {"\\FA2 b \\F6", 64, 9}, {"e \\ENTE \\FC8 \\ENTE m", 64, 9},
  };
  for (const Case& c : cases) {
    KIERsz = 7;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(SZUopr(), c.code) << c.keys;
    if (c.dir != 9) {
      EXPECT_EQ(KIERsz, c.dir) << c.keys;
    }
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
  }
  // Shift+F8, Shift+F9 and V are passed over under option I letters T, Q, V.
  const int keep = opcje.NIEdru1;
  opcje.NIEdru1 = kOpt1IgnoreShiftF8 | kOpt1IgnoreShiftF9 | kOpt1IgnoreCodeV;
  qeltest::feed_keys("t \\FS8 q \\FS9 v \\F7");
  EXPECT_EQ(SZUopr(), 65);
  opcje.NIEdru1 = keep;
}

// The two copies A12 and A123 of document 10 lent to C2 and returned
// today, A123 the later loan.
const char* const kTwoLoans =
    "lend A12 C2 10 6 11700 30\nreturn A12 C2 10\nlend A123 C2 10 6 11720 30\nreturn A123 C2 10\n";

TEST_F(DeskPanels, WasTheTitleLentToTheReader) {
  open(0, kTwoLoans);
  struct Case {
    int32_t book, reader;
    int rc;
    const char* loan;
    const char* back;
  };
  const Case cases[] = {
      {10, 6, 0, "240202", "240305"},  // the later of two copies' loans
      {5, 5, 0, "240305", "000000"},   // out now
      {8, 5, 0, "240222", "240305"},   // returned today
      {8, 6, -1, "", ""},              // never
      {7, 8, -1, "", ""},
  };
  for (const Case& c : cases) {
    show(0, c.book);
    show(1, c.reader);
    char loan[7] = {}, back[7] = {};
    EXPECT_EQ(CzyByloSzu(loan, back), c.rc) << c.book << " " << c.reader;
    EXPECT_STREQ(loan, c.loan) << c.book << " " << c.reader;
    EXPECT_STREQ(back, c.back) << c.book << " " << c.reader;
  }
  // Shown: never lent on row 24; a loan in the box, the screen put back.
  show(0, 8);
  show(1, 6);
  qeltest::feed_keys("\\ESC");
  EXPECT_EQ(CzyBylo(), 0);
  EXPECT_TRUE(qeltest::script_used()) << "the message waits for Esc";
  show(1, 5);
  const std::string row20 = qeltest::screen_row(20);
  qeltest::feed_keys("x");
  EXPECT_EQ(CzyBylo(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qeltest::screen_row(20), row20);
  // The action key 2 asks it when the other panel shows a document.
  focus(0);
  NRop[1] = 7;
  qeltest::feed_keys("2 x \\F5");
  EXPECT_EQ(SZUopr(), '?');
  EXPECT_TRUE(qeltest::script_used());
  NRop[1] = 0;
}

// The export's lines of one loan and of one reservation, over the pair:
// the identifier columns as the documents keep them (Ż-101 is stored as
// "Ż-101(P)"), or "?" and the identifier decoded from its codes ("-" has
// none: a blank), the dates, the reminders and the comment.
TEST_F(DeskPanels, ExportLinesOfALoanAndAReservation) {
  qeltest::SavedGlobals keep{NIEczyt};
  open();
  auto key = [](const std::string& id) {
    std::array<uint8_t, kIdLen> k{};
    const std::string t = id + "\xFD";
    EXPECT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(t.data()), k.data(), 0), 0);
    return k;
  };
  auto col = [](const std::string& text) { return text + std::string(33 - text.size(), ' '); };
  struct Case {
    int readerOrder, length;
    const char* reader;
    const char* book;
    int16_t period, reminders, latest;
    int restricted;
    std::string first, second;  // columns 0-32 and 33-65
    const char* due;            // from column 78
    const char* lastReminder;   // from column 89 ("" blank)
    int n;
    bool found;
  } cases[] = {
      {1, 88, "C1", MZ("Ż-101"), 30, 0, 0, 0, col("C1"), col(MZ("Ż-101(P)")), "2024.04.04", "", 88, true},
      {0, 88, "C1", MZ("Ż-101"), 30, 0, 0, 0, col(MZ("Ż-101(P)")), col("C1"), "2024.04.04", "", 88, true},
      {1, 138, "C2", MZ("Ż-102"), 14, 12, 20, 0, col("C2"), col(MZ("Ż-102")), "2024.03.19", " 12  2024.03.25", 138, true},
      {1, 138, "C2", MZ("Ż-102"), 14, 0, 20, 0, col("C2"), col(MZ("Ż-102")), "2024.03.19", "", 138, true},
      {1, 88, "C3", "C-001", 30000, 0, 0, 0, col("C3"), col("C-001"), "bezterminowo", "", 90, true},
      {1, 88, "C1", "Z-999", 30, 0, 0, 0, col("C1"), col("?Z 999"), "2024.04.04", "", 88, false},
      {1, 88, "C9", MZ("Ż-101"), 30, 0, 0, 0, col("?C9"), col(MZ("Ż-101(P)")), "2024.04.04", "", 88, true},
      {1, 88, "C1", MZ("Ż-101"), 30, 0, 0, 1, col("**"), col(MZ("Ż-101(P)")), "2024.04.04", "", 88, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reader << " " << c.book << " order " << c.readerOrder << " length " << c.length);
    NIEczyt = c.restricted;
    uint8_t* image = c.readerOrder ? loans::OPIindWP : loans::OPIindWL;
    std::memset(image, 0, c.readerOrder ? sizeof loans::OPIindWP : sizeof loans::OPIindWL);
    std::memcpy(c.readerOrder ? PTRideWP : PTRideWL, key(c.reader).data(), kIdLen);
    std::memcpy(c.readerOrder ? PTRsygWP : PTRsygWL, key(c.book).data(), kIdLen);
    LoanBlock b;
    b.day = 11752;  // 2024.03.05
    b.period = c.period;
    b.reminders = c.reminders;
    b.latest = c.latest;
    std::memset(b.comment, ' ', 32);
    std::memcpy(b.comment, "pilne", 5);
    if (c.readerOrder) ustBlokWP(b);
    else ustBlokWL(b);
    char line[201];
    bool found = !c.found;
    const int n = EXPjox2(c.readerOrder, line, c.length, &found);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(found, c.found);
    const std::string l(line, 200);
    EXPECT_EQ(l.substr(0, 33), c.first);
    EXPECT_EQ(l.substr(33, 33), c.second);
    EXPECT_EQ(l.substr(66, 12), "2024.03.05  ");
    EXPECT_EQ(l.substr(78, std::strlen(c.due)), c.due);
    if (c.length > 88) {
      const std::string want = std::string(c.lastReminder) + std::string(17 - std::strlen(c.lastReminder), ' ');
      EXPECT_EQ(l.substr(89, 17), want);
      EXPECT_EQ(l.substr(106, 32), "pilne" + std::string(27, ' '));
    } else if (std::strlen(c.due) == 10) {
      EXPECT_EQ(l.substr(88, 112), std::string(112, ' ')) << "the short line ends at 88";
    }
  }
  NIEczyt = 0;
  // A reservation's columns: the book first, the date's letter rule.
  struct Res {
    const char* date;
    const char* shown;
  } res[] = {{"240305", "24.03.05"}, {"A40305", "04.03.05"}, {"991231", "99.12.31"}};
  for (const Res& r : res) {
    SCOPED_TRACE(r.date);
    std::memset(OPIindRL, 0, sizeof OPIindRL);
    std::memcpy(PTRsygRL, key(MZ("Ż-102")).data(), kIdLen);
    std::memcpy(PTRideRL, key("C4").data(), kIdLen);
    std::memcpy(PTRdreRL, r.date, 6);
    std::memcpy(PTRcreRL, "090745", 6);
    std::memcpy(PTRkomRL, "na wtorek", 9);
    char line[201];
    std::memset(line, ' ', 200);
    EXPECT_EQ(EXPjoxR3(line), 0);
    EXPECT_EQ(EXPjoxR4(line), 0);
    const std::string l(line, 119);
    EXPECT_EQ(l.substr(0, 33), col(MZ("Ż-102")));
    EXPECT_EQ(l.substr(33, 33), col("C4"));
    EXPECT_EQ(l.substr(66, 21), std::string(r.shown) + "   09:07:45  ");
    EXPECT_EQ(l.substr(87, 32), "na wtorek" + std::string(23, ' '));
  }
  // The date columns alone: the calendar's last day and a day past it.
  char line[20];
  std::memset(line, ' ', sizeof line);
  EXPECT_EQ(DISPjoxZ(line, 2, 39446, 0), 12);
  EXPECT_EQ(std::string(line + 2, 10), "2099.12.31");
  std::memset(line, ' ', sizeof line);
  EXPECT_EQ(DISPjoxZ(line, 2, 39446, 1), -1);
  EXPECT_EQ(std::string(line, 20), std::string(20, ' '));
}

// The questions of the list of loans or returns: the kind, the help, the
// period; today's loans and the returns from the first loan on.
TEST_F(DeskPanels, LoansOrReturnsListQuestions) {
  qeltest::SavedGlobals keep{LAXopis};
  open();
  struct Case {
    const char* keys;
    int rc;
    bool returns;
  } cases[] = {
      {"\\ENTE", -1, false}, {"\\F0", -1, false},   {"W 3", 0, false},        {"Z 3", 0, true},
      {"W \\ENTE", -1, false}, {"x w 1", 0, false},  {"\\F1 \\ESC Z 2", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::feed_keys(c.keys);
    bool returns = !c.returns, any = false;
    EXPECT_EQ(JoxZwr1(&returns, &any), c.rc);
    EXPECT_TRUE(qeltest::script_used());
    if (c.rc == 0) {
      EXPECT_EQ(returns, c.returns);
      EXPECT_TRUE(any) << "a loan made today";
    }
  }
}

// The pair's base paths and their lengths, at which the files of each
// database are named.
TEST_F(DeskPanels, BasePathsOfThePair) {
  NAZbazKd = NAZbazCd = -1;
  open();
  EXPECT_EQ(std::string(NAZbazK), "kat");
  EXPECT_EQ(NAZbazKd, 3);
  EXPECT_EQ(std::string(NAZbazC), "czyt");
  EXPECT_EQ(NAZbazCd, 4);
}

// The loan or reservation of a panel's item read from the loans file, and
// the pw and pr keys built from a reader's item.  Reader C1 (document 5)
// holds Ż-101 (title 5) lent and Ż-102 (title 6) reserved; Ż-102 is lent
// to C2 (reader 6); Ż-103 (title 7) is free.
TEST_F(DeskPanels, LoanOfAnItemFromTheLoansFile) {
  open();
  auto key = [](const char* id) {
    std::array<uint8_t, kIdLen> k{};
    const std::string t = std::string(id) + "\xFD";
    EXPECT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(t.data()), k.data(), 0), 0);
    return k;
  };
  struct Case {
    int focused;      // the panel the item is on
    int32_t book, reader;
    int item;         // -1 the selected one (item 0 selected but in the last rows)
    int selected;
    int rcOp2;        // PRZYop2
    int32_t refOp2;
    int rcOp3;        // PRZYop3 (the readers panel's selected item)
    int32_t refOp3;
  } cases[] = {
      {1, 5, 5, 0, 0, 0, 5, 0, 5},    {1, 5, 5, 1, 1, -1, 0, 0, 6},  {1, 5, 5, -1, 1, -1, 0, 0, 6},
      {1, 6, 6, 0, 0, 0, 6, 0, 6},    {1, 5, 5, 2, 0, -1, 0, 0, 5},  {0, 6, 5, 0, 0, 0, 6, 0, 5},
      {0, 7, 5, 0, 0, -1, 0, 0, 5},   {0, 5, 5, -1, 0, 0, 5, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "panel " << c.focused << " book " << c.book << " reader " << c.reader
                                    << " item " << c.item << " selected " << c.selected);
    show(0, c.book);
    show(1, c.reader);
    OPIsygD[1].selected = static_cast<int16_t>(c.focused == 1 ? c.selected : 0);
    focus(c.focused);
    int32_t ref = -7;
    EXPECT_EQ(PRZYop2(c.item, &ref), c.rcOp2);
    if (c.rcOp2 == 0) {
      EXPECT_EQ(ref, c.refOp2);
    }
    ref = -7;
    EXPECT_EQ(PRZYop3(&ref), c.rcOp3);
    if (c.rcOp3 == 0) {
      EXPECT_EQ(ref, c.refOp3);
    }
  }
  // The keys: the reader's identifier and the book of the item, in the
  // pw image or the pr image.
  show(1, 5);
  ASSERT_EQ(BudKlp(0, 1, -1), 0);
  EXPECT_EQ(0, std::memcmp(PTRideWP, key("C1").data(), kIdLen));
  EXPECT_EQ(0, std::memcmp(PTRsygWP, key(MZ("Ż-102")).data(), kIdLen));
  ASSERT_EQ(BudKlp(1, 0, 0), 0);
  EXPECT_EQ(0, std::memcmp(PTRideRP, key("C1").data(), kIdLen));
  EXPECT_EQ(0, std::memcmp(PTRsygRP, key(MZ("Ż-101")).data(), kIdLen));
  EXPECT_EQ(BudKlp(0, 2, -1), -1) << "no third item";
  EXPECT_EQ(BudKlp(0, 0, 1), -1) << "no second identifier occurrence";
}

// The entries of a stored document shown in loan views: the subfields
// flagged for them (852 $s), in a title's copy fields only the named
// copy's.  Entries of document 10: 245 0, $a 1, 245 2, $a 3, 852 4, $h 5,
// $s 6, 852 7, $h 8, $s 9, 852 10, $h 11, $s 12; of document 19: 245 0,
// $a 1, 852 2, $h 3, $s 4, $o 5, 852 6, $h 7, $s 8.
TEST_F(DeskPanels, LoanViewFieldsOfTheCopy) {
  open();
  struct Case {
    int d;
    int32_t doc;
    const char* copy;  // nullptr: every copy
    const char* shown;
  } cases[] = {
      {0, 10, nullptr, "6 9 12 "}, {0, 10, "A12", "6 "}, {0, 10, "A123", "9 "}, {0, 10, "A1", "12 "},
      {0, 10, "ZZ", ""},           {0, 19, "N-1", "4 "}, {0, 19, "O-1", ""},    {0, 19, "N-2", "8 "},
      {0, 11, "A1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.doc) + " " + (c.copy ? c.copy : "all"));
    uint8_t key[kIdLen] = {};
    if (c.copy) {
      std::string t = std::string(c.copy) + "\xFD";
      ASSERT_EQ(KLUbud(reinterpret_cast<const uint8_t*>(t.data()), key, 0), 0);
    }
    ASSERT_EQ(CZYTbaz(c.d, c.doc), 0);
    std::string s;
    int field = -1, column = 7, lastField = -1;
    for (int i = 0; i < OPIdokD.count; ++i) {
      if (CZYskr(c.d, i, &field, &column, c.copy ? key : nullptr) == 0) {
        s += std::to_string(i) + " ";
        EXPECT_EQ(field, lastField) << "a subfield keeps its field";
      } else if (field == i) {
        EXPECT_EQ(column, 0) << "a field resets the column count";
        lastField = i;
        column = 7;
      }
    }
    EXPECT_EQ(s, c.shown);
  }
  // A reader's document is never cut to one copy.
  ASSERT_EQ(CZYTbaz(1, 6), 0);
  uint8_t key[kIdLen] = {1};
  std::string all, one;
  int field = -1, column = 0;
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (CZYskr(1, i, &field, &column, nullptr) == 0) all += std::to_string(i) + " ";
    if (CZYskr(1, i, &field, &column, key) == 0) one += std::to_string(i) + " ";
  }
  EXPECT_EQ(one, all);
}

// Loans and reservations kept under a copy's older identifier move to the
// current one when the title is read for the panel.
TEST_F(DeskPanels, LoansMoveToTheCopysNewIdentifier) {
  open(0, "lend O-1 C3 19 7 11750 30\nreserve O-1 C4 19 8 240305 100000\n");
  const int keep = opcje.IdStK;
  opcje.IdStK = SZSTRPQ("852", 3, "o", 1, 0);
  ASSERT_GT(opcje.IdStK, 0);
  show(0, 19);
  EXPECT_EQ(opcje.IdStK, SZSTRPQ("852", 3, "o", 1, 0)) << "a sound option stays";
  auto lentTo = [](const char* book) {
    std::memset(loans::OPIindWL, 0, 32);
    const std::string id = loanstest::ident(book);
    std::memcpy(loans::OPIindWL, id.data(), 32);
    int32_t ref = 0;
    return INDget("lw", &ref, 'E') == 0 ? ref : 0;
  };
  EXPECT_EQ(lentTo("N-1"), 7) << "the loan is under the new identifier";
  EXPECT_EQ(lentTo("O-1"), 0) << "and no longer under the old one";
  std::memset(OPIindRL, 0, 44);
  const std::string n1 = loanstest::ident("N-1");
  std::memcpy(OPIindRL, n1.data(), 32);
  int32_t ref = 0;
  EXPECT_EQ(INDget("lr", &ref, 'N'), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(OPIindRL), 32), n1) << "the reservation too";
  EXPECT_EQ(OPIsygD[0].item[0].status, 'W') << "N-1 shown lent";
  // An old-identifier element outside the identifier's index: message 310
  // and the option forgotten.
  BLAnr = 0;
  opcje.IdStK = SZSTRPQ("245", 3, "a", 1, 0);
  show(0, 19);
  EXPECT_EQ(BLAnr, 310);
  EXPECT_EQ(opcje.IdStK, 0);
  opcje.IdStK = keep;
}

// The readers panel shown again is read again: a loan made meanwhile
// shows; the focus stays where it was.
TEST_F(DeskPanels, ReadersPanelShownAgainIsReadAgain) {
  open();
  show(1, 6);
  ASSERT_EQ(OPIsygD[1].count, 1) << "Ż-102";
  show(0, 7);
  ASSERT_EQ(loanstest::writeSection(qelfix::mz("lend Ż-103 C2 7 6 11752 30\n")), "");
  nrdok[0] = 7;
  nrdok[1] = 6;
  focus(0);
  EXPECT_EQ(DISPllpp(1), 0);
  EXPECT_EQ(EKRllpp, 0);
  EXPECT_EQ(OPIsygD[1].count, 2);
  EXPECT_EQ(EKRind.left, 0) << "the books panel's geometry is back";
  bool shown = false;
  for (int r = 2; r < 19; ++r) {
    const std::string row = qeltest::screen_row(r);
    shown = shown || (row.size() > 40 && row.substr(40).find("103 (W)") != std::string::npos);
  }
  EXPECT_TRUE(shown) << "the new loan on the readers panel, at the right";
}

// A move the store refuses (the new identifier is lent already) is not
// tried again and again: the loan stays under the old identifier.
TEST_F(DeskPanels, RefusedMoveEndsTheRun) {
  open(0, "lend O-1 C3 19 7 11750 30\nlend N-1 C4 19 8 11751 30\n");
  const int keep = opcje.IdStK;
  opcje.IdStK = SZSTRPQ("852", 3, "o", 1, 0);
  qeltest::feed_keys("\\ESC \\ESC \\ESC \\ESC");
  show(0, 19);
  std::memset(loans::OPIindWL, 0, 32);
  const std::string old = loanstest::ident("O-1");
  std::memcpy(loans::OPIindWL, old.data(), 32);
  int32_t ref = 0;
  EXPECT_EQ(INDget("lw", &ref, 'E'), 0) << "the loan under the old identifier is kept";
  EXPECT_EQ(ref, 7);
  opcje.IdStK = keep;
}

// The cursor keys of the document state move the selected copy round the
// items; with none selected Up takes the last.
TEST_F(DeskPanels, CursorKeysMoveTheSelectedItem) {
  open();
  show(0, 10);
  ASSERT_EQ(OPIsygD[0].count, 3);
  struct Case {
    int16_t from;
    const char* keys;
    int16_t to;
  };
  const Case cases[] = {{0, "\\STD", 1}, {2, "\\STD", 0}, {0, "\\STG", 2}, {2, "\\STL", 1},
                        {1, "\\STP \\STP", 0}, {-1, "\\STG", 2}, {-1, "\\STD", 0}};
  for (const Case& c : cases) {
    OPIsygD[0].selected = c.from;
    qeltest::feed_keys(std::string(c.keys) + " \\ESC");
    EXPECT_EQ(SZUopr(), 5) << c.keys;
    EXPECT_EQ(OPIsygD[0].selected, c.to) << c.from << " " << c.keys;
  }
  // A: the next free copy (A123 is lent).
  ASSERT_EQ(loanstest::writeSection(qelfix::mz("lend A123 C3 10 7 11752 30\n")), "");
  nrdok[0] = 10;
  show(0, 10);
  OPIsygD[0].selected = 0;
  qeltest::feed_keys("a \\ESC");
  EXPECT_EQ(SZUopr(), 5);
  EXPECT_EQ(OPIsygD[0].selected, 2);
}

}  // namespace

}  // namespace search_test
