// The store operations, each against the dump of the loans file it leaves
// and the log line it writes; the ways out of a write window; the lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "joxdump.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXUKL.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/inproc.h"

namespace ops_test {

namespace {

using loanstest::LoansTest;
using loanstest::logLine;

const std::string kNoRes = "lr key=44 data=64 dups=N keys=0\npr key=64 data=44 dups=N keys=0\n";
const std::string kBlock30 = " mark=W day=11752 period=30 reminders=0 latest=0 before=0 third=0 comment=";

std::string lwpw(int n) {
  return "lw key=32 data=79 dups=N keys=" + std::to_string(n) + "\n";
}

TEST_F(LoansTest, Lend) {
  loan("k1", "c1", 5, 7, loanstest::kToday, 30, "pilne");
  ASSERT_EQ(loans::WPIindW(), 0);
  EXPECT_EQ(dump(),
            "lw key=32 data=79 dups=N keys=1\n"
            "  book=\"K1\" ref=7 reader=\"C1\"" + kBlock30 + "\"pilne\"\n"
            "pw key=64 data=47 dups=N keys=1\n"
            "  reader=\"C1\" book=\"K1\" ref=5" + kBlock30 + "\"pilne\"\n" + kNoRes +
            "st key=77 data=0 dups=N keys=1\n"
            "  loan=240305 return=000000 book=\"K1\" reader=\"C1\" seq=0 ref=5\n"
            "so key=38 data=0 dups=N keys=1\n"
            "  date=240305 reader=\"C1\" ref=1\n");
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Wypożyczenie")));
  expectIdle();
}

TEST_F(LoansTest, LendWithTypedDateTakesHistoryDateFromTheLoanDay) {
  loans::JOXopc.datjox = 1;
  loan("k1", "c1", 5, 7, 2921, 14);  // 1999-12-31
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string d = dump();
  EXPECT_NE(d.find("loan=991231 return=000000"), std::string::npos) << d;
  EXPECT_NE(d.find("date=991231 reader=\"C1\""), std::string::npos) << d;
}

TEST_F(LoansTest, SecondLoanOfACopyIsRefused) {
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string before = dump();
  const std::string logBefore = log();
  loan("k1", "c2", 5, 8);
  EXPECT_EQ(loans::WPIindW(), -1);
  EXPECT_EQ(loans::BLAnr, 165);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(log(), logBefore);
  expectIdle();
}

TEST_F(LoansTest, RefusedByReaderIndexTakesTheBookEntryBack) {
  // A pw entry without its lw entry, beside an lw entry of another copy
  // (so that the two sides count alike, as a damaged file may hold).
  loan("k1", "c1", 5, 7);
  loans::MOVstrWP();
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  ASSERT_EQ(loans::INDadde("pw", 5, 1), 0);
  loan("k9", "c9", 9, 9);
  ASSERT_EQ(loans::INDadde("lw", 9, 1), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  const std::string before = dump();
  loan("k1", "c1", 5, 7);
  EXPECT_EQ(loans::WPIindW(), -1);
  EXPECT_EQ(loans::BLAnr, 165);
  EXPECT_EQ(dump(), before) << "no lw entry is left behind";
  expectIdle();
}

// A loans file is used for lending, returning, reserving (and every other
// change of its loans) only when each index the operation reads or writes
// is whole: a side emptied beside its twin, a count that disagrees with
// its tree (0 with the tree whole among them), keys out of order.  Each
// damage below, made on a file of two loans (k1 to c1, k5 to c5), a
// reservation (k1 by c5), their history and visits, against each store
// operation: the operation that touches the damaged index changes
// nothing and says 0755 (a loans or reservations index: JOXADM's check)
// or 0760 (the history or the visits: GOZ); one that does not touch it is
// done.
TEST_F(LoansTest, NothingChangesOnIndexesThatAreNotWhole) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 30\n"
                    "lend k5 c5 9 11 11750 30\n"
                    "reserve k1 c5 5 11 240305 090000\n"),
            "");
  ASSERT_EQ(loans::ZAMjox(), 0);
  std::string sound;
  ASSERT_TRUE(plat::read_file("kat.jox", sound));
  // Written back under the name the engine gave it (its case as on the
  // disk).
  const auto put = [](const std::string& bytes) {
    const int fd = plat::open("kat.jox", O_WRONLY | O_TRUNC);
    const bool ok = fd >= 0 && plat::write_whole(fd, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return fd >= 0 && plat::close(fd) == 0 && ok;
  };
  // Damage made with the file open for writing, its directory written
  // back by the close.
  const auto descriptor = [](int32_t h, const char* sym) -> IndexDescriptor& { return metbpo[SZUFI(h, sym)]; };
  // lw's root page (its block's bytes in the file) with k1's key, its
  // first, made k9's, which sorts after k5's: the page's keys out of
  // order.
  int32_t lwRoot = 0;
  {
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
    lwRoot = metbpo[SZUFI(h, "lw")].root;
    ASSERT_EQ(CLOSEX(h), 0);
  }
  std::string outOfOrder = sound;
  {
    const size_t at = 128 + static_cast<size_t>(lwRoot - 1) * (loans::kJoxPage + 10);
    const size_t k1 = outOfOrder.find(loanstest::ident("k1"), at);
    ASSERT_LT(k1, at + loans::kJoxPage + 10);
    outOfOrder.replace(k1, 32, loanstest::ident("k9"));
  }
  const auto oneSide = [](int32_t h, const char* sym) {
    uint8_t key[kMaxKey] = {}, data[kMaxDataLen] = {};
    int32_t ref = 0;
    ASSERT_EQ(GETKEY(h, sym, key, &ref, 'A', nullptr, kMaxDataLen, data), 0);
    ASSERT_EQ(DELKEY(h, sym, key, ref), 0);
  };
  struct Damage {
    const char* name;
    const char* index;  // the index damaged, upper case
    std::function<void(int32_t)> make;  // null: the file's bytes changed
  };
  const std::vector<Damage> damages = {
      {"lw emptied beside pw", "LW", [&](int32_t h) { oneSide(h, "lw"); oneSide(h, "lw"); }},
      {"pw one entry short", "PW", [&](int32_t h) { oneSide(h, "pw"); }},
      {"lw count 0, tree whole", "LW", [&](int32_t h) { descriptor(h, "lw").keys = 0; }},
      {"pw count a bit more", "PW", [&](int32_t h) { descriptor(h, "pw").keys ^= 4; }},
      {"lw keys out of order", "LW", nullptr},
      {"lr emptied beside pr", "LR", [&](int32_t h) { oneSide(h, "lr"); }},
      {"pr count 0, tree whole", "PR", [&](int32_t h) { descriptor(h, "pr").keys = 0; }},
      {"st count 0, tree whole", "ST", [&](int32_t h) { descriptor(h, "st").keys = 0; }},
      {"so count a bit more", "SO", [&](int32_t h) { descriptor(h, "so").keys ^= 8; }},
  };
  struct Op {
    const char* name;
    const char* touches;  // the indexes it reads or writes
    std::function<int()> run;
  };
  const std::vector<Op> ops = {
      {"lend", "LWPWLRPRSTSO", [&] { loan("k2", "c2", 6, 8); return loans::WPIindW(); }},
      {"return", "LWPWLRPRSTSO", [&] { returnOf("k5", "c5", 9); return loans::SKRindW(); }},
      {"reserve", "LWPWLRPR", [&] { reservation("k5", "c3", 9, 9); return loans::WPIindR(); }},
      {"cancel", "LRPR", [&] { cancelOf("k1", "c5"); return loans::SKRindR(1); }},
      {"rewrite", "LWPWST", [&] {
         loan("k1", "c1", 5, 7, 11750, 44);
         loans::MOVstrWP();
         return loans::INDmodW(MZ("Przedłużenie"));
       }},
      {"on-site use", "LWPWSTSO", [&] { loan("k3", "c3", 7, 9, loanstest::kToday, 0); return loans::WPIindW2(); }},
      {"visit", "SO", [&] {
         loan("k3", "c4", 7, 10);
         loans::MOVstrWO();
         return loans::WPIindSO();
       }},
  };
  for (const Damage& d : damages) {
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(d.name) + ", " + op.name);
      loans::ZAMjox();
      ASSERT_TRUE(put(d.make ? sound : outOfOrder));
      if (d.make) {
        int32_t h = 0;
        ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
        d.make(h);
        ASSERT_EQ(btWriteBackFile(static_cast<int16_t>(h)), 0);
        ASSERT_EQ(CLOSEX(h), 0);
      }
      ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
      loans::JOXspojnyZapomnij();
      const std::string before = dump();
      const std::string logBefore = log();
      loans::BLAnr = 0;
      const int rc = op.run();
      const bool touched = std::string(op.touches).find(d.index) != std::string::npos &&
                           std::string(op.touches).find(d.index) % 2 == 0;
      if (touched) {
        // The message names the tool that mends the index: JOXADM's check
        // the loans (lw, pw), GOZ the reservations and the history.
        EXPECT_EQ(loans::BLAnr, d.index[0] == 'S' ? 760 : d.index[1] == 'R' ? 757 : 755);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(log(), logBefore);
        EXPECT_TRUE(loans::NIEwykonano());
        if (std::string(op.name) != "rewrite" && std::string(op.name) != "visit") {
          EXPECT_EQ(rc, -1);
        }
      } else {
        EXPECT_NE(loans::BLAnr, 755);
        EXPECT_NE(loans::BLAnr, 757);
        EXPECT_NE(loans::BLAnr, 760);
        EXPECT_EQ(rc, 0);
        EXPECT_NE(dump(), before) << "done";
      }
      expectIdle();
    }
  }
}

// A file found not whole is judged whole again by the next write: once
// mended (the count set right again) the operation is done.
TEST_F(LoansTest, AFileMendedSinceARefusalServesAgain) {
  ASSERT_EQ(section("lend k1 c1 5 7 11750 30\n"), "");
  ASSERT_EQ(loans::ZAMjox(), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  metbpo[SZUFI(h, "lw")].keys = 0;
  ASSERT_EQ(btWriteBackFile(static_cast<int16_t>(h)), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  // Taken for empty, k1 would seem free: its second loan is refused.
  loan("k1", "c2", 5, 8);
  EXPECT_EQ(loans::WPIindW(), -1);
  EXPECT_EQ(loans::BLAnr, 755);
  ASSERT_EQ(loans::ZAMjox(), 0);
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  metbpo[SZUFI(h, "lw")].keys = 1;
  ASSERT_EQ(btWriteBackFile(static_cast<int16_t>(h)), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  loans::BLAnr = 0;
  loan("k2", "c2", 6, 8);
  EXPECT_EQ(loans::WPIindW(), 0);
  EXPECT_EQ(loans::BLAnr, 0);
  EXPECT_NE(dump().find("lw key=32 data=79 dups=N keys=2"), std::string::npos) << dump();
  expectIdle();
}

TEST_F(LoansTest, OnSiteUse) {
  loan("k1", "c1", 5, 7, loanstest::kToday, 0);
  ASSERT_EQ(loans::WPIindW2(), 0);
  EXPECT_EQ(dump(), lwpw(0) + "pw key=64 data=47 dups=N keys=0\n" + kNoRes +
                        "st key=77 data=0 dups=N keys=1\n"
                        "  loan=240305 return=240305 book=\"K1\" reader=\"C1\" seq=1 ref=5\n"
                        "so key=38 data=0 dups=N keys=1\n"
                        "  date=240305 reader=\"C1\" ref=1\n");
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Na miejscu")));
  expectIdle();
}

TEST_F(LoansTest, HistoryKeepsNineClosedEntriesOfOneDay) {
  for (int i = 0; i < 10; ++i) {
    loan("k1", "c1", 5, 7, loanstest::kToday, 0);
    ASSERT_EQ(loans::WPIindW2(), 0);
  }
  const std::string d = dump();
  EXPECT_NE(d.find("st key=77 data=0 dups=N keys=9\n"), std::string::npos) << d;
  EXPECT_NE(d.find("seq=9 ref=5"), std::string::npos);
  EXPECT_EQ(d.find("seq=10"), std::string::npos);
  expectIdle();
}

TEST_F(LoansTest, Return) {
  loan("k1", "c1", 5, 7, 11700, 30);
  ASSERT_EQ(loans::WPIindW(), 0);
  returnOf("k1", "c1", 5);
  loans::nrdok[1] = 0;  // the borrower's number comes from lw
  ASSERT_EQ(loans::SKRindW(), 0);
  EXPECT_EQ(loans::nrdok[1], 7);
  EXPECT_EQ(loans::BLAnr, 0);
  // The loan was made on day 11700 (2024-01-13) with loan dates typed by
  // hand off: its history and visit keys carry the day it was entered.
  EXPECT_EQ(dump(), lwpw(0) + "pw key=64 data=47 dups=N keys=0\n" + kNoRes +
                        "st key=77 data=0 dups=N keys=1\n"
                        "  loan=240113 return=240305 book=\"K1\" reader=\"C1\" seq=1 ref=5\n"
                        "so key=38 data=0 dups=N keys=1\n"
                        "  date=240305 reader=\"C1\" ref=1\n");
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Wypożyczenie")) + logLine("K1", "C1", MZ("Zwrot")));
  expectIdle();
}

TEST_F(LoansTest, SecondReturnOnTheSameDayGetsSequenceTwo) {
  for (int i = 0; i < 2; ++i) {
    loan("k1", "c1", 5, 7);
    ASSERT_EQ(loans::WPIindW(), 0);
    returnOf("k1", "c1", 5);
    ASSERT_EQ(loans::SKRindW(), 0);
  }
  EXPECT_EQ(dump(), lwpw(0) + "pw key=64 data=47 dups=N keys=0\n" + kNoRes +
                        "st key=77 data=0 dups=N keys=2\n"
                        "  loan=240305 return=240305 book=\"K1\" reader=\"C1\" seq=1 ref=5\n"
                        "  loan=240305 return=240305 book=\"K1\" reader=\"C1\" seq=2 ref=5\n"
                        "so key=38 data=0 dups=N keys=1\n"
                        "  date=240305 reader=\"C1\" ref=1\n");
}

// A return of a loan whose lw entry is missing (beside an lw entry of
// another copy, so that the two sides count alike) still deletes pw,
// reports message 490, closes the history and logs "Zwrot".
TEST_F(LoansTest, ReturnWithoutBookEntryStillClosesTheLoan) {
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  ASSERT_EQ(loans::INDadde("lw", 7, 0), 0);
  loan("k9", "c9", 9, 9);
  ASSERT_EQ(loans::INDadde("lw", 9, 1), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  returnOf("k1", "c1", 5);
  ASSERT_EQ(loans::SKRindW(), 0);
  EXPECT_EQ(loans::BLAnr, 490);
  const std::string d = dump();
  EXPECT_NE(d.find("pw key=64 data=47 dups=N keys=0"), std::string::npos) << d;
  EXPECT_NE(d.find("loan=240305 return=240305 book=\"K1\" reader=\"C1\" seq=1 ref=5"), std::string::npos) << d;
  EXPECT_EQ(d.find("return=000000"), std::string::npos) << d;
  EXPECT_EQ(log().substr(log().size() - logLine("K1", "C1", MZ("Zwrot")).size()), logLine("K1", "C1", MZ("Zwrot")));
  expectIdle();
}

TEST_F(LoansTest, ReserveAndCancel) {
  reservation("k1", "c2", 5, 8, loanstest::kToday6, "090745", "na jutro");
  ASSERT_EQ(loans::WPIindR(), 0);
  EXPECT_EQ(dump(), lwpw(0) + "pw key=64 data=47 dups=N keys=0\n"
                              "lr key=44 data=64 dups=N keys=1\n"
                              "  book=\"K1\" date=240305 time=090745 ref=8 reader=\"C2\" comment=\"na jutro\"\n"
                              "pr key=64 data=44 dups=N keys=1\n"
                              "  reader=\"C2\" book=\"K1\" ref=5 date=240305 time=090745 comment=\"na jutro\"\n"
                              "st key=77 data=0 dups=N keys=0\n"
                              "so key=38 data=0 dups=N keys=0\n");
  expectIdle();
  cancelOf("k1", "c2");
  ASSERT_EQ(loans::SKRindR(1), 0);
  EXPECT_EQ(dump(), lwpw(0) + "pw key=64 data=47 dups=N keys=0\n" + kNoRes +
                        "st key=77 data=0 dups=N keys=0\nso key=38 data=0 dups=N keys=0\n");
  EXPECT_EQ(log(), logLine("K1", "C2", MZ("Rezerwacja")) + logLine("K1", "C2", MZ("Anul.rezerw.")));
  expectIdle();
}

TEST_F(LoansTest, ReservationLogShowsItsOwnIdentifiersAndVisitUnderOptionL) {
  loans::JOXopc.visitOnRes = true;
  loan("k9", "c9", 1, 2);  // a loan in the images, not the reservation's
  loans::MOVstrWP();
  reservation("k1", "c2", 5, 8);
  ASSERT_EQ(loans::WPIindR(), 0);
  EXPECT_EQ(log(), logLine("K1", "C2", MZ("Rezerwacja")));
  EXPECT_NE(dump().find("so key=38 data=0 dups=N keys=1\n  date=240305 reader=\"C2\" ref=1\n"), std::string::npos);
}

TEST_F(LoansTest, SecondReservationBySameReaderLeavesNothing) {
  reservation("k1", "c2", 5, 8, "240304", "100000");
  ASSERT_EQ(loans::WPIindR(), 0);
  const std::string before = dump();
  reservation("k1", "c2", 5, 8, "240305", "110000");
  EXPECT_EQ(loans::WPIindR(), -1);
  EXPECT_EQ(loans::BLAnr, 165);
  EXPECT_EQ(dump(), before);
  expectIdle();
}

TEST_F(LoansTest, CancelOfNoReservation) {
  cancelOf("k1", "c2");
  EXPECT_EQ(loans::SKRindR(1), -1);
  EXPECT_EQ(loans::BLAnr, 175);
  EXPECT_EQ(log(), "");
  expectIdle();
}

TEST_F(LoansTest, RewriteKeepsBothLoanEntriesAndHistoryInStep) {
  loans::JOXopc.histOnMod = true;
  loan("k1", "c1", 5, 7, 11700, 30);
  ASSERT_EQ(loans::WPIindW(), 0);
  // Prolongation from today: a new loan day and period, reminders cleared;
  // the pw image holds a stale block, which must not be written.
  loans::LoanBlock b = loans::blokWL();
  b.day = loanstest::kToday;
  b.period = 30;
  b.reminders = 3;
  loans::ZERlimo(b);
  loans::ustBlokWL(b);
  std::memset(loans::PTRdodWP, 0x41, 47);
  ASSERT_EQ(loans::INDmodW(loans::kSlowoPrz), 0);
  EXPECT_EQ(dump(),
            "lw key=32 data=79 dups=N keys=1\n"
            "  book=\"K1\" ref=7 reader=\"C1\"" + kBlock30 + "\"\"\n"
            "pw key=64 data=47 dups=N keys=1\n"
            "  reader=\"C1\" book=\"K1\" ref=5" + kBlock30 + "\"\"\n" + kNoRes +
            "st key=77 data=0 dups=N keys=1\n"
            "  loan=240305 return=000000 book=\"K1\" reader=\"C1\" seq=0 ref=5\n"
            "so key=38 data=0 dups=N keys=1\n"
            "  date=240305 reader=\"C1\" ref=1\n");
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Wypożyczenie")) + logLine("K1", "C1", MZ("Przedłużenie")));
  expectIdle();
}

TEST_F(LoansTest, RewriteLogsTheCallersWord) {
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  loans::LoanBlock b = loans::blokWL();
  b.reminders = 1;
  b.latest = 31;
  loans::ustBlokWL(b);
  ASSERT_EQ(loans::INDmodW(MZ("Monit")), 0);
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Wypożyczenie")) + logLine("K1", "C1", MZ("Monit")));
  EXPECT_NE(dump().find("reminders=1 latest=31"), std::string::npos);
}

TEST_F(LoansTest, Visit) {
  loan("k1", "c3", 5, 9);
  loans::MOVstrWO();
  ASSERT_EQ(loans::WPIindSO(), 0);
  ASSERT_EQ(loans::WPIindSO(), 0);
  EXPECT_NE(dump().find("so key=38 data=0 dups=N keys=1\n  date=240305 reader=\"C3\" ref=1\n"), std::string::npos);
  EXPECT_EQ(log(), "");
  expectIdle();
}

TEST_F(LoansTest, NewBookIdentifierOfALoan) {
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  loans::EKRllpp = 0;
  const std::string fresh = loanstest::ident("k2");
  ASSERT_EQ(loans::ModIdent(0, reinterpret_cast<const uint8_t*>(fresh.data())), 0);
  const std::string d = dump();
  EXPECT_NE(d.find("  book=\"K2\" ref=7 reader=\"C1\""), std::string::npos) << d;
  EXPECT_NE(d.find("  reader=\"C1\" book=\"K2\" ref=5"), std::string::npos) << d;
  EXPECT_EQ(d.find("book=\"K1\" ref"), std::string::npos) << d;
  EXPECT_EQ(log(), logLine("K1", "C1", MZ("Wypożyczenie")));
  expectIdle();
}

TEST_F(LoansTest, NewIdentifierTakenByAnotherLoanLosesNothing) {
  loan("k2", "c2", 6, 8);
  ASSERT_EQ(loans::WPIindW(), 0);
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string before = dump();
  loans::EKRllpp = 0;
  const std::string taken = loanstest::ident("k2");
  EXPECT_EQ(loans::ModIdent(0, reinterpret_cast<const uint8_t*>(taken.data())), -1);
  EXPECT_EQ(dump(), before);
  expectIdle();
}

TEST_F(LoansTest, NewReaderIdentifierOfAReservation) {
  reservation("k1", "c2", 5, 8);
  ASSERT_EQ(loans::WPIindR(), 0);
  loans::MOVstrRP();
  loans::EKRllpp = 1;
  const std::string fresh = loanstest::ident("c5");
  ASSERT_EQ(loans::ModIdent(1, reinterpret_cast<const uint8_t*>(fresh.data())), 0);
  const std::string d = dump();
  EXPECT_NE(d.find("  book=\"K1\" date=240305 time=090745 ref=8 reader=\"C5\""), std::string::npos) << d;
  EXPECT_NE(d.find("  reader=\"C5\" book=\"K1\" ref=5"), std::string::npos) << d;
  EXPECT_EQ(d.find("C2"), std::string::npos) << d;
}

// The loan is done, and a log line the disk did not take is said as such:
// done, its log line not written (not 0110 alone, which reads as a loan
// that failed and would be made again).
TEST_F(LoansTest, ALogLineOnAFullDiskIsSaid) {
  ASSERT_EQ(::symlink("/dev/full", "kat.log"), 0);
  loans::BLAtek[0] = 0;
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  EXPECT_EQ(std::string(loans::BLAtek), MZ("Wykonano; nie zapisano wiersza dziennika (brak miejsca)"));
  EXPECT_NE(dump().find("K1"), std::string::npos);
}

TEST_F(LoansTest, LogOptions) {
  loans::JOXopc.logLoh = true;
  loans::JOXopc.logLetter = true;
  loans::JOXopc.logTime = true;
  setenv("LN", "ANNA-KOWALSKA", 1);
  // The time is the console's when the line is written: read before and
  // after the loan (the clock has run on through the earlier cases of this
  // process, a wait at a lock among them).
  char before[10] = {}, after[10] = {};  // "HH:MM:SS "
  BTIM(before);
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  BTIM(after);
  unsetenv("LN");
  std::string loh;
  ASSERT_TRUE(plat::read_file("kat.loh", loh));
  EXPECT_EQ(log(), "");
  std::string want = "K1";
  want.resize(20, ' ');
  want += "  C1";
  want.resize(42, ' ');
  ASSERT_GE(loh.size(), 69u);
  EXPECT_EQ(loh.substr(0, 56), want + "  2024.03.05  ");
  const std::string at = loh.substr(56, 8);
  EXPECT_TRUE(std::string(before, 8) <= at && at <= std::string(after, 8))
      << at << " not within " << std::string(before, 8) << " - " << std::string(after, 8);
  EXPECT_EQ(loh.substr(64, 4), "    ");
  EXPECT_EQ(loh.substr(68), "W  ANNA-KOW\n");
}

TEST_F(LoansTest, WithoutSharedWorkNoLockFile) {
  wskop3 = 0;
  // A lock file another program left would stop a desk with shared work.
  ASSERT_TRUE(plat::create_with_content("TMP/kat.tmp", "x 1\n", 4, 0664, false) >= 0);
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  EXPECT_EQ(FDsem, -1);
  std::string content;
  ASSERT_TRUE(plat::read_file("TMP/kat.tmp", content));
  EXPECT_EQ(content, "x 1\n") << "without shared work the lock is never touched";
}

// A process holding the books database's lock until killed.
pid_t lockHolder() {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t p = fork();
  if (p == 0) {
    close(fds[0]);
    char ok = loans::Sema(0) == 0 ? 'y' : 'n';
    (void)!write(fds[1], &ok, 1);
    for (;;) pause();
  }
  close(fds[1]);
  char ok = 0;
  EXPECT_EQ(read(fds[0], &ok, 1), 1);
  close(fds[0]);
  EXPECT_EQ(ok, 'y');
  return p;
}

TEST_F(LoansTest, LockRefusedChangesNothing) {
  pid_t holder = lockHolder();
  loan("k1", "c1", 5, 7);
  qeltest::feed_keys("N");  // "Baza niedostępna; czy próbę powtórzyć [T/N]"
  EXPECT_EQ(loans::WPIindW(), -1);
  EXPECT_TRUE(qeltest::script_used());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(dump().find("keys=1"), std::string::npos);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(FDsem, -1);
}

TEST_F(LoansTest, DeadDesksLockIsTakenOver) {
  pid_t holder = lockHolder();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(lockLeft());
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  expectIdle();
}

// The fatal stop and the nearly-full-disk stop raised inside a write
// window: the change is undone from the journal, the lock is gone, exit 5.
TEST_F(LoansTest, StopsInsideTheWindowUndoItReleaseTheLockAndEndWithFive) {
  loans::JOXopc.journal = true;
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string before = dump();
  for (const bool fatal : {true, false}) {
    SCOPED_TRACE(fatal ? "FATAL" : "OVDYSK");
    pid_t p = fork();
    if (p == 0) {
      loan("k2", "c1", 6, 7);
      loans::MOVstrWP();
      if (loans::OTWbazRw('w') != 0) _exit(3);
      if (loans::INDadde("lw", 7, 1) != 0) _exit(4);
      btWriteBackFile(static_cast<int16_t>(loans::FDjox));
      if (fatal) loans::FATAL(999, 7);
      loans::OVDYSK();
    }
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5) << "the stop ends as on the cataloguing side";
    EXPECT_FALSE(lockLeft());
    std::string bytes;
    ASSERT_TRUE(plat::read_file("kat.jox", bytes));
    EXPECT_EQ(bytes[28], 'Z') << "closed, not left for the repair";
    EXPECT_EQ(dump(), before);
  }
}

// The first write of a whole block of the loans file (2048 data bytes and
// the block's 10) fails as on a full disk; room is made before the next.
int fullDisk(plat::FileOp op, int, uint32_t count, uint32_t*) {
  static bool failed = false;
  if (op != plat::FileOp::Write || count != 2058 || failed) return 0;
  failed = true;
  return ENOSPC;
}

TEST_F(LoansTest, FullDiskInsideTheWindowLeavesNothingHalfDone) {
  loans::JOXopc.journal = true;
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string before = dump();
  const std::string logBefore = log();
  pid_t p = fork();
  if (p == 0) {
    plat::set_fault_injector(fullDisk);
    loan("k2", "c2", 6, 8);
    const int rc = loans::WPIindW();
    plat::set_fault_injector(nullptr);
    _exit(rc == 0 ? 10 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(p, &status, 0), p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 10) << "a lend that did not reach the disk was reported done";
  EXPECT_FALSE(lockLeft());
  std::string bytes;
  ASSERT_TRUE(plat::read_file("kat.jox", bytes));
  EXPECT_EQ(bytes[28], 'Z');
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(log(), logBefore);
}

TEST_F(LoansTest, WriterKilledUnderTheJournalIsRepairedAndItsLockTakenOver) {
  loans::JOXopc.journal = true;
  loan("k1", "c1", 5, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  const std::string before = dump();
  pid_t p = fork();
  if (p == 0) {
    loan("k2", "c1", 6, 7);
    loans::MOVstrWP();
    if (loans::OTWbazRw('w') != 0) _exit(3);
    if (loans::INDadde("lw", 7, 1) != 0) _exit(4);
    btWriteBackFile(static_cast<int16_t>(loans::FDjox));
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(p, &status, 0), p);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(lockLeft());
  loans::ZAMjox();
  std::string bytes;
  ASSERT_TRUE(plat::read_file("kat.jox", bytes));
  ASSERT_EQ(bytes[28], 'M');
  EXPECT_EQ(btREST("kat.jox", 0, nullptr), 0);
  EXPECT_EQ(dump(), before) << "the operation cut off is wholly absent";
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  loan("k2", "c1", 6, 7);
  ASSERT_EQ(loans::WPIindW(), 0);
  expectIdle();
  EXPECT_NE(dump().find("lw key=32 data=79 dups=N keys=2"), std::string::npos);
}

TEST_F(LoansTest, ReadWaitsForAnotherDesksWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t p = fork();
  if (p == 0) {
    close(fds[0]);
    loan("k1", "c1", 5, 7);
    loans::MOVstrWP();
    if (loans::OTWbazRw('w') != 0) _exit(3);
    (void)!write(fds[1], "w", 1);
    usleep(300000);
    loans::INDadde("lw", 7, 1);
    loans::INDadde("pw", 5, 1);
    loans::OTWbazRw('r');
    _exit(0);
  }
  close(fds[1]);
  char c = 0;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
  // The desk's look-up meets the write open: it waits for its end.
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  std::memcpy(loans::PTRsygWL, loanstest::ident("k1").data(), 32);
  int32_t ref = 0;
  EXPECT_EQ(loans::INDget("lw", &ref, 'E'), 0);
  EXPECT_EQ(ref, 7);
  int status = 0;
  ASSERT_EQ(waitpid(p, &status, 0), p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

}  // namespace ops_test
