// The administrator's routines of the loans file in process: the loans to
// move and one loan moved by the identifier correction, and the test of an
// identifier the compression makes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "admtest.h"
#include "loans/admin/ADM.h"
#include "console/DOS-EKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXMON.h"
#include "support/inproc.h"

namespace routines_test {

namespace {

using admtest::AdmTest;
using admtest::kDump;
using loanstest::ident;

// The moves of a table row, in the order of their old identifiers.
loans::AdmPoprzedni relabelled(const std::map<std::string, std::string>& moves) {
  return admtest::relabelled({moves.begin(), moves.end()});
}

// The loans to move, in pw order (C1's B1, C2's B2, C4's B3): those whose
// book keeps their identifier as its previous one; none changed.
TEST_F(AdmTest, LoansToMoveOfTheIdentifierCorrection) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> moves;
    bool dropLw;  // the lw entry of B1's loan gone first
    std::vector<std::string> moved;  // "reader:old>new"
    int32_t bezLW;
  };
  const Case cases[] = {
      {"a chain", {{"B1", "B2"}, {"B2", "B3"}, {"B3", "B4"}}, false, {"C1:B1>B2", "C2:B2>B3", "C4:B3>B4"}, 0},
      {"one", {{"B2", "B9"}}, false, {"C2:B2>B9"}, 0},
      {"a returned copy's identifier moves no loan", {{"B4", "B9"}}, false, {}, 0},
      {"the same identifier again is no move", {{"B1", "B1"}}, false, {}, 0},
      {"nothing relabelled", {}, false, {}, 0},
      // Last: it takes an entry out of the file the others read.
      {"a loan without its lw entry is counted and left", {{"B1", "B2"}, {"B2", "B3"}}, true, {"C2:B2>B3"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dropLw) drop("lw", ident("B1"), 5);
    loans::AdmPopide r;
    const std::vector<loans::AdmPrzeniesienie> got = loans::POPide1(relabelled(c.moves), r);
    std::vector<std::string> moved;
    for (const loans::AdmPrzeniesienie& p : got) {
      std::string from, to;
      for (const auto& [f, t] : c.moves)
        if (ident(f) == p.pw.klucz.substr(32, 32) && ident(t) == p.nowy) from = f, to = t;
      const std::string reader = p.pw.klucz.substr(0, 32) == ident("C1")   ? "C1"
                                 : p.pw.klucz.substr(0, 32) == ident("C2") ? "C2"
                                 : p.pw.klucz.substr(0, 32) == ident("C4") ? "C4"
                                                                           : "?";
      moved.push_back(reader + ":" + from + ">" + to);
      EXPECT_EQ(p.lw.klucz, p.pw.klucz.substr(32, 32));
    }
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(r.bezLW, c.bezLW);
  }
}

// One loan added again under its new identifier inside a write window:
// refused on the side whose key is taken, and the window undone leaves the
// file as it was.
TEST_F(AdmTest, OneLoanOfTheIdentifierCorrection) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> moves;
    int message;
  };
  const Case cases[] = {
      {"onto a free identifier", {{"B3", "B4"}}, 0},
      {"onto the identifier of a copy lent to another", {{"B1", "B2"}}, 540},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loans::AdmPopide r;
    const std::vector<loans::AdmPrzeniesienie> got = loans::POPide1(relabelled(c.moves), r);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(loans::JOXokno("test"), 0);
    bool malo = false;
    EXPECT_EQ(loans::POPide3(got[0], &malo), c.message);
    EXPECT_FALSE(malo);
    // Undone: not committed.
    EXPECT_EQ(loans::JOXoknoKoniec(true), -1);
    EXPECT_EQ(dump(), kDump);
  }
}

// Each loan of the reminder removal shown in the frame as the pass takes
// it: the book (with full), the reader, the comment and the dates; the
// reminders only when it has some.
TEST_F(AdmTest, LoanShownInTheFrame) {
  CLREKR();
  struct Shown {
    std::string book, reader, due, reminders;
  };
  std::vector<Shown> full, brief;
  for (int f : {1, 0}) {
    std::vector<Shown>& out = f ? full : brief;
    loans::USUmon(
        'M',
        [&out, f] {
          CLREKR();
          loans::MONdisp(f);
          out.push_back({qeltest::screen_row(10), qeltest::screen_row(11), qeltest::screen_row(14),
                         qeltest::screen_row(15)});
          return false;  // shown, not changed
        },
        {});
  }
  // The lw entries in book order: B1 (C1), B2 (C2), B3 (C4), B5 (C3,
  // open-ended).
  ASSERT_EQ(full.size(), 4u);
  ASSERT_EQ(brief.size(), 4u);
  const char* books[] = {"B1", "B2", "B3", "B5"};
  const char* readers[] = {"C1", "C2", "C4", "C3"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(books[i]);
    // The label's Polish letters are in the display's code page.
    EXPECT_EQ(full[i].book.substr(19, 10), "ident. ksi");
    EXPECT_EQ(full[i].book.substr(34), books[i]);
    EXPECT_EQ(full[i].reader, std::string(19, ' ') + "ident. czyt.:  " + readers[i]);
    EXPECT_EQ(full[i].reminders, "");
    EXPECT_EQ(brief[i].book, "");
    EXPECT_EQ(brief[i].reader, full[i].reader);
    EXPECT_EQ(brief[i].due, "");
  }
  EXPECT_EQ(full[0].due.substr(19, 14), "termin zwrotu:");
  EXPECT_EQ(full[0].due.size(), 48u);  // dd.mm.rrrr at 38
  EXPECT_EQ(full[3].due.substr(38), "bezterminowo");
  EXPECT_EQ(dump(), kDump);
}

// The compression's test of an identifier at a position of the entry's key
// and data, in the database of the copy mode.
TEST(AdmCompressionTest, IdentifierOfTheEntry) {
  loans::AdmBazy bazy;
  bazy.szukaj = [](int db, const uint8_t* id) -> int32_t {
    if (db == 0 && std::memcmp(id, ident("B1").data(), 32) == 0) return 5;
    if (db == 1 && std::memcmp(id, ident("C1").data(), 32) == 0) return 7;
    return 0;
  };
  loans::AdmWpis w;
  w.klucz = ident("C1") + ident("B1");  // a pw key: reader, book
  w.dane = std::string(47, '\0');
  struct Case {
    int position, mode, result;
  };
  const Case cases[] = {
      {32, 1, 0},   // the book, in the books database
      {0, 2, 0},    // the reader, in the readers database
      {0, 1, -1},   // the reader looked for among the books
      {32, 2, -1},  // the book among the readers
      {-1, 1, 0},   // no identifier to test: copied
      {64, 1, -1},  // past the key: zeros, no such book
      {70, 2, -1},  // beyond the entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(loans::CZYjest(w, c.position, c.mode, bazy), c.result) << c.position << " " << c.mode;
}

}  // namespace

}  // namespace routines_test
