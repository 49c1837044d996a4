// Forced deletion, the purge of the history indexes, rewriting references
// and book identifiers, reminder removal and the receipt queue, each
// against the dump of the loans file it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "admtest.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXREW.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace ops_test {

namespace {

using admtest::AdmTest;
using admtest::kDump;
using admtest::relabelled;
using admtest::with;
using admtest::without;
using loanstest::ident;

TEST_F(AdmTest, ForcedDeletionOfALoanOnTheBookSideLeavesTheReaderSide) {
  const std::string id = ident("B2");
  loans::AdmWpis w = loans::USUwymStart(1, reinterpret_cast<const uint8_t*>(id.data()));
  ASSERT_EQ(loans::USUwymKrok(1, reinterpret_cast<const uint8_t*>(id.data()), w, 'N'), 0);
  EXPECT_EQ(w.odsylacz, 6);
  EXPECT_EQ(w.dane.substr(0, 32), ident("C2"));
  // The identifier's only entry: no next one, and none before it.
  loans::AdmWpis end = w;
  EXPECT_EQ(loans::USUwymKrok(1, reinterpret_cast<const uint8_t*>(id.data()), end, 'N'), -1);
  EXPECT_EQ(loans::USUwymKrok(1, reinterpret_cast<const uint8_t*>(id.data()), end, 'P'), -1);
  ASSERT_EQ(loans::USUwymUsun(1, w), 0);
  EXPECT_EQ(dump(), without(kDump, {"book=\"B2\" ref=6 reader=\"C2\""}));
  expectIdle();
}

TEST_F(AdmTest, ForcedDeletionOfAReservationOnTheReaderSide) {
  const std::string id = ident("C4");
  const auto* p = reinterpret_cast<const uint8_t*>(id.data());
  loans::AdmWpis w = loans::USUwymStart(4, p);
  ASSERT_EQ(loans::USUwymKrok(4, p, w, 'N'), 0);
  ASSERT_EQ(loans::USUwymUsun(4, w), 0);
  EXPECT_EQ(dump(), without(kDump, {"reader=\"C4\" book=\"B2\" ref=6 date=240305"}));
}

TEST_F(AdmTest, ForcedDeletionFindsNothingForAnotherIdentifier) {
  // "B" is not the beginning of B1's identifier once padded with zeros;
  // C9 has no entries at all.
  for (const char* text : {"B", "C9"}) {
    const std::string id = ident(text);
    const auto* p = reinterpret_cast<const uint8_t*>(id.data());
    for (int kind = 1; kind <= 4; ++kind) {
      loans::AdmWpis w = loans::USUwymStart(kind, p);
      EXPECT_EQ(loans::USUwymKrok(kind, p, w, 'N'), -1) << text << " " << kind;
    }
  }
}

TEST(AdmPurgeDate, OnlyARealDateNotAfterTodayIsTaken) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: refused
  } cases[] = {
      {"29999999", nullptr}, {"19991231", nullptr}, {"2024030", nullptr},  {"202403051", nullptr},
      {"20240230", nullptr}, {"20230229", nullptr}, {"20240306", nullptr}, {"2024a305", nullptr},
      {"", nullptr},         {"20240305", "240305"}, {"20240229", "240229"}, {"20000101", "000101"},
  };
  for (const Case& c : cases) {
    char key[7] = {};
    const int rc = loans::LAXusuData(c.text, key);
    if (c.key == nullptr) {
      EXPECT_EQ(rc, -1) << c.text;
    } else {
      EXPECT_EQ(rc, 0) << c.text;
      EXPECT_STREQ(key, c.key) << c.text;
    }
  }
}

// The purge keeps the open entry of every loan still out (B5's of 2022 and
// B2's of 2023, both before the date): only the returned loan's entry of
// 2024-02-22 goes.
TEST_F(AdmTest, PurgeOfTheHistoryUpToADateInBatchesWhileADeskLends) {
  char key[7] = {};
  ASSERT_EQ(loans::LAXusuData("20240222", key), 0);
  EXPECT_EQ(loans::LAXusuIle(0, key), 1);
  int batches = 0;
  // Between two batches the lock is free: a desk lends B4 to C2 meanwhile.
  auto lend = [&] {
    if (++batches == 2) {
      EXPECT_FALSE(lockLeft());
      EXPECT_EQ(section("lend B4 C2 8 6 11752 30"), "");
    }
    return false;
  };
  int32_t gone = 0;
  ASSERT_EQ(loans::LAXusu3(0, key, lend, &gone, 1), 0);
  EXPECT_EQ(gone, 1);
  EXPECT_GE(batches, 2);
  std::string want = without(kDump, {"loan=240222"});
  // The desk's loan is all there.
  want = with(want, "lw key=32 data=79 dups=N keys=4\n", "lw key=32 data=79 dups=N keys=5\n");
  want = with(want, "  book=\"B5\" ref=7",
              "  book=\"B4\" ref=6 reader=\"C2\" mark=W day=11752 period=30 reminders=0 latest=0 before=0 third=0 "
              "comment=\"\"\n  book=\"B5\" ref=7");
  want = with(want, "pw key=64 data=47 dups=N keys=4\n", "pw key=64 data=47 dups=N keys=5\n");
  want = with(want, "  reader=\"C3\"",
              "  reader=\"C2\" book=\"B4\" ref=8 mark=W day=11752 period=30 reminders=0 latest=0 before=0 third=0 "
              "comment=\"\"\n  reader=\"C3\"");
  want = with(want, "st key=77 data=0 dups=N keys=4\n", "st key=77 data=0 dups=N keys=5\n");
  want = with(want, "  loan=240305 return=000000 book=\"B1\" reader=\"C1\" seq=0 ref=5\n",
              "  loan=240305 return=000000 book=\"B1\" reader=\"C1\" seq=0 ref=5\n"
              "  loan=240305 return=000000 book=\"B4\" reader=\"C2\" seq=0 ref=8\n");
  EXPECT_EQ(dump(), want);
  expectIdle();
}

// The purge with loans out on and around its date, across 1999/2000: of
// the history up to a date, the entries of returned loans go (one of 1999,
// the oldest, and one of 2024), and the open entry of every loan still out
// stays, whether it lies before the date (1999, 2022, 2023), on it or after
// it.  The history then agrees with the loans: every loan out keeps its
// open entry.
TEST_F(AdmTest, PurgeKeepsTheOpenEntryOfEveryLoanStillOut) {
  // Day 2708 is 1999-06-01: B6 lent then and still out, B7 lent then and
  // returned today.
  ASSERT_EQ(section("lend B6 C4 10 8 2708 30000\nlend B7 C2 11 6 2708 30\nreturn B7 C2 11\n"), "");
  struct Case {
    const char* date;
    int32_t gone;  // entries purged
  } cases[] = {{"19991231", -1}, {"20000101", 1}, {"20240222", 2}, {"20240303", 2}, {"20240305", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    char key[7] = {};
    if (c.gone < 0) {
      // A date before 2000 is no purge date (its century is not typed).
      EXPECT_EQ(loans::LAXusuData(c.date, key), -1);
      continue;
    }
    ASSERT_EQ(loans::LAXusuData(c.date, key), 0);
    EXPECT_EQ(loans::LAXusuIle(0, key), c.gone);
  }
  const std::string before = dump();
  int32_t gone = 0;
  char key[7] = {};
  ASSERT_EQ(loans::LAXusuData("20240305", key), 0);
  ASSERT_EQ(loans::LAXusu3(0, key, {}, &gone, 1), 0);
  EXPECT_EQ(gone, 2);
  const std::string after = dump();
  // The returned loans' entries are gone ...
  EXPECT_EQ(after.find("return=240305 book=\"B7\""), std::string::npos) << after;
  EXPECT_EQ(after.find("return=240305 book=\"B4\""), std::string::npos) << after;
  // ... and every loan out keeps its open entry.
  for (const char* open : {"loan=990601 return=000000 book=\"B6\"", "loan=220212 return=000000 book=\"B5\"",
                           "loan=231005 return=000000 book=\"B2\"", "loan=240303 return=000000 book=\"B3\"",
                           "loan=240305 return=000000 book=\"B1\""})
    EXPECT_NE(after.find(open), std::string::npos) << open << "\n" << after;
  EXPECT_NE(after.find("st key=77 data=0 dups=N keys=5"), std::string::npos) << after;
  // A second purge finds nothing more to purge.
  EXPECT_EQ(loans::LAXusuIle(0, key), 0);
  ASSERT_EQ(loans::LAXusu3(0, key, {}, &gone, 1), 0);
  EXPECT_EQ(gone, 0);
  EXPECT_NE(before, after);
  expectIdle();
}

TEST_F(AdmTest, PurgeOfTheVisitsUpToToday) {
  char key[7] = {};
  ASSERT_EQ(loans::LAXusuData("20240305", key), 0);
  int32_t gone = 0;
  ASSERT_EQ(loans::LAXusu3(1, key, {}, &gone), 0);
  EXPECT_EQ(gone, 4);
  EXPECT_EQ(dump(), without(kDump, {"date=240305 reader="}));
  expectIdle();
}

TEST_F(AdmTest, PurgeStoppedBeforeItsFirstBatchDeletesNothing) {
  int32_t gone = -1;
  ASSERT_EQ(loans::LAXusu3(0, "240305", [] { return true; }, &gone), 0);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(dump(), kDump);
}

TEST_F(AdmTest, RewritingAfterTheReadersWereRenumbered) {
  for (auto& [text, nr] : readers) nr += 10;
  EXPECT_EQ(loans::POPnum(1, bazy(), {}), 1);
  std::string want = kDump;
  want = with(want, "book=\"B1\" ref=5", "book=\"B1\" ref=15");
  want = with(want, "book=\"B2\" ref=6", "book=\"B2\" ref=16");
  want = with(want, "book=\"B3\" ref=8", "book=\"B3\" ref=18");
  want = with(want, "book=\"B5\" ref=7", "book=\"B5\" ref=17");
  want = with(want, "time=101500 ref=5", "time=101500 ref=15");
  want = with(want, "time=090000 ref=8", "time=090000 ref=18");
  EXPECT_EQ(dump(), want);
  // The reader side names books: nothing to do there, nor a second time.
  EXPECT_EQ(loans::POPnum(2, bazy(), {}), 0);
  EXPECT_EQ(loans::POPnum(1, bazy(), {}), 0);
  EXPECT_EQ(dump(), want);
  expectIdle();
}

TEST_F(AdmTest, RewritingLeavesAnEntryWhoseIdentifierIsNotFound) {
  books.erase("B2");
  books["B1"] = 25;
  EXPECT_EQ(loans::POPnum(2, bazy(), {}), 1);
  EXPECT_EQ(dump(), with(kDump, "reader=\"C1\" book=\"B1\" ref=5", "reader=\"C1\" book=\"B1\" ref=25"));
}

TEST_F(AdmTest, IdentifierCorrectionGoesOnPastALoanWithoutItsLwEntry) {
  drop("lw", ident("B1"), 5);
  // B1 (document 5) and B2 (document 6) now carry B11 and B12, keeping
  // their old identifiers as the previous ones.
  loans::AdmPoprzedni prev = [](int32_t doc, const uint8_t* old, uint8_t* now, loans::AdmTeksty*) {
    const char* was = doc == 5 ? "B1" : doc == 6 ? "B2" : nullptr;
    if (was == nullptr || std::memcmp(ident(was).data(), old, 32) != 0) return false;
    std::memcpy(now, ident(doc == 5 ? "B11" : "B12").data(), 32);
    return true;
  };
  loans::AdmPopide r;
  ASSERT_EQ(loans::POPide(prev, &r), 0);
  EXPECT_EQ(r.bezLW, 1);
  EXPECT_EQ(r.poprawiono, 1);
  const std::string d = dump();
  EXPECT_NE(d.find("  book=\"B12\" ref=6 reader=\"C2\" mark=W day=11600 period=14"), std::string::npos) << d;
  EXPECT_NE(d.find("  reader=\"C2\" book=\"B12\" ref=6 mark=W day=11600 period=14"), std::string::npos) << d;
  EXPECT_NE(d.find("  reader=\"C1\" book=\"B1\" ref=5"), std::string::npos) << d;  // left for the check
  EXPECT_EQ(d.find("\"B2\" ref=6 reader"), std::string::npos) << d;
  // Reservations and the history keep their identifiers.
  EXPECT_NE(d.find("  book=\"B2\" date=240304"), std::string::npos) << d;
  expectIdle();
}

TEST_F(AdmTest, IdentifierCorrectionMovesAChainOfRelabelledCopiesWhole) {
  // B1 (lent to C1) is now B2, B2 (lent to C2) B3, B3 (lent to C4) B4;
  // B4 was returned, so the chain ends on a free identifier.  Each loan
  // moves once: C1's is not carried on to B3 when the pass meets it again.
  loans::AdmPopide r;
  ASSERT_EQ(loans::POPide(relabelled({{"B1", "B2"}, {"B2", "B3"}, {"B3", "B4"}}), &r), 0);
  EXPECT_FALSE(r.wycofano);
  EXPECT_EQ(r.poprawiono, 3);
  std::string want = kDump;
  want = with(want, "book=\"B3\" ref=8 reader=\"C4\"", "book=\"B4\" ref=8 reader=\"C4\"");
  want = with(want, "book=\"B2\" ref=6 reader=\"C2\"", "book=\"B3\" ref=6 reader=\"C2\"");
  want = with(want, "book=\"B1\" ref=5 reader=\"C1\"", "book=\"B2\" ref=5 reader=\"C1\"");
  want = with(want, "reader=\"C1\" book=\"B1\" ref=5", "reader=\"C1\" book=\"B2\" ref=5");
  want = with(want, "reader=\"C2\" book=\"B2\" ref=6", "reader=\"C2\" book=\"B3\" ref=6");
  want = with(want, "reader=\"C4\" book=\"B3\" ref=7", "reader=\"C4\" book=\"B4\" ref=7");
  // Reservations and the history keep the identifiers they were made under.
  EXPECT_EQ(dump(), want);
  expectIdle();
}

TEST_F(AdmTest, IdentifierCorrectionSwapsTwoLentCopies) {
  loans::AdmPopide r;
  ASSERT_EQ(loans::POPide(relabelled({{"B1", "B2"}, {"B2", "B1"}}), &r), 0);
  EXPECT_EQ(r.poprawiono, 2);
  const std::string c1 = " mark=W day=11752 period=30 reminders=0 latest=0 before=0 third=0 comment=\"\"\n";
  const std::string c2 = " mark=W day=11600 period=14 reminders=0 latest=0 before=0 third=0 comment=\"\"\n";
  std::string want = kDump;
  want = with(want, "  book=\"B1\" ref=5 reader=\"C1\"" + c1 + "  book=\"B2\" ref=6 reader=\"C2\"" + c2,
              "  book=\"B1\" ref=6 reader=\"C2\"" + c2 + "  book=\"B2\" ref=5 reader=\"C1\"" + c1);
  want = with(want, "reader=\"C1\" book=\"B1\" ref=5", "reader=\"C1\" book=\"B2\" ref=5");
  want = with(want, "reader=\"C2\" book=\"B2\" ref=6", "reader=\"C2\" book=\"B1\" ref=6");
  EXPECT_EQ(dump(), want);
  expectIdle();
}

TEST_F(AdmTest, IdentifierCorrectionThatCannotMoveALoanChangesNothing) {
  // B3 (C4's) could move to the free B4, but B1 (C1's) would land on B2,
  // whose loan to C2 stays: the whole window is undone, and the loan that
  // could not be moved is named.
  loans::AdmPopide r;
  EXPECT_EQ(loans::POPide(relabelled({{"B3", "B4"}, {"B1", "B2"}}), &r), -2);
  EXPECT_TRUE(r.wycofano);
  EXPECT_EQ(r.poprawiono, 0);
  EXPECT_EQ(r.komunikat, 540);
  EXPECT_EQ(r.czytelnik, "C1");
  EXPECT_EQ(r.stary, "B1");
  EXPECT_EQ(r.teksty.dawny, "B1");
  EXPECT_EQ(r.teksty.obecny, "B2");
  EXPECT_EQ(dump(), kDump);
  expectIdle();
}

// Gives the loan of book by reader three reminders (30, 20 and 10 days
// after the loan day), lw and pw alike.
void threeReminders(const std::string& book, const std::string& reader) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string lk = ident(book), pk = ident(reader) + ident(book);
  uint8_t lwd[79], pwd[47];
  int32_t lref = 0, pref = 0;
  ASSERT_EQ(GETKEY(loans::FDjox, "lw", lk.data(), &lref, 'E', nullptr, 79, lwd), 0);
  ASSERT_EQ(GETKEY(loans::FDjox, "pw", pk.data(), &pref, 'E', nullptr, 47, pwd), 0);
  loans::LoanBlock b;
  loans::unpackLoanBlock(lwd + 32, b);
  b.reminders = 3;
  b.latest = 30;
  b.before = 20;
  b.third = 10;
  loans::packLoanBlock(b, lwd + 32);
  loans::packLoanBlock(b, pwd);
  ASSERT_EQ(MODKEY(loans::FDjox, "lw", lk.data(), lref, lwd), 0);
  ASSERT_EQ(MODKEY(loans::FDjox, "pw", pk.data(), pref, pwd), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
}

TEST_F(AdmTest, ReminderRemovalTakesBackTheLatestThenAll) {
  threeReminders("B2", "C2");
  const std::string three = "day=11600 period=14 reminders=3 latest=30 before=20 third=10";
  std::string base = kDump;
  base = with(base, "day=11600 period=14 reminders=0 latest=0 before=0 third=0", three);
  base = with(base, "day=11600 period=14 reminders=0 latest=0 before=0 third=0", three);
  ASSERT_EQ(dump(), base);
  const std::string before = log();
  // Only B2's loan is chosen; the others have no reminders anyway.
  EXPECT_EQ(loans::USUmon('M', {}, {}), 1);
  const std::string two = "day=11600 period=14 reminders=2 latest=20 before=10 third=0";
  EXPECT_EQ(dump(), with(with(base, three, two), three, two));
  EXPECT_EQ(log(), before + loanstest::logLine("B2", "C2", MZ("Usun.monitu")));
  EXPECT_EQ(loans::USUmon('W', {}, {}), 1);
  EXPECT_EQ(dump(), kDump);
  EXPECT_EQ(loans::USUmon('W', {}, {}), 0);  // none left: nothing rewritten, nothing logged
  EXPECT_EQ(log(), before + loanstest::logLine("B2", "C2", MZ("Usun.monitu")) +
                       loanstest::logLine("B2", "C2", MZ("Usun.monitu")));
  expectIdle();
}

TEST_F(AdmTest, ReminderRemovalOnlyForTheLoansChosen) {
  threeReminders("B1", "C1");
  threeReminders("B2", "C2");
  // The selection takes the loans of reader C2 only.
  auto chosen = [] { return std::memcmp(loans::PTRideWL, ident("C2").data(), 32) == 0; };
  EXPECT_EQ(loans::USUmon('W', chosen, {}), 1);
  const std::string d = dump();
  EXPECT_NE(d.find("book=\"B1\" ref=5 reader=\"C1\" mark=W day=11752 period=30 reminders=3"), std::string::npos) << d;
  EXPECT_NE(d.find("book=\"B2\" ref=6 reader=\"C2\" mark=W day=11600 period=14 reminders=0"), std::string::npos) << d;
}

TEST_F(AdmTest, ReceiptQueueCreatedAndClearedLeavesTheLoansFile) {
  EXPECT_FALSE(plat::exists("kat.rew"));
  loans::ZALbazZ();
  EXPECT_TRUE(plat::exists("kat.rew"));
  EXPECT_EQ(loans::BLAnr, 695);
  EXPECT_EQ(loans::USUbazZ(), 0);
  EXPECT_EQ(dump(), kDump);
  expectIdle();
}

}  // namespace

}  // namespace ops_test
