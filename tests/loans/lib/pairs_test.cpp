// The pairing rules of the loans file (JOXPARY.h): the faults of a file
// damaged by hand, one kind at a time, as the whole-file check names them;
// and, in builds that check invariants, the abort of a store operation that
// breaks a rule, while one that meets a fault already there goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPARY.h"
#include "loans/lib/JOXPLIK.h"
#include "loanstest.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace pairs_test {

namespace {

using loanstest::ident;
using loanstest::LoansTest;

class Pairs : public LoansTest {
 protected:
  // A loan of K1 to C1 (book 5, reader 7) and a reservation of K1 by C2
  // (reader 8), both written by the store operations.
  void twoEntries() {
    loan("k1", "c1", 5, 7);
    ASSERT_EQ(loans::WPIindW(), 0);
    reservation("k1", "c2", 5, 8, loanstest::kToday6, "090745", "na jutro");
    ASSERT_EQ(loans::WPIindR(), 0);
  }
  // The keys of the two entries by reader.
  static std::string pwKey() { return ident("c1", 1) + ident("k1"); }
  static std::string prKey() { return ident("c2", 1) + ident("k1"); }
  // The data of the entry of sym with the key given.
  static std::string data(const char* sym, const std::string& key) {
    loans::JoxWpis w;
    w.klucz = key;
    EXPECT_EQ(loans::JOXczytaj(sym, w, 'E'), 0) << sym;
    return w.dane;
  }
};

const char* const kLw = "lw entry book=\"K1\" reader=\"C1\" ref=7";
const char* const kPw = "pw entry book=\"K1\" reader=\"C1\" ref=5";
const char* const kLr = "lr entry book=\"K1\" reader=\"C2\" at=240305090745 ref=8";
const char* const kPr = "pr entry book=\"K1\" reader=\"C2\" at=240305090745 ref=5";

std::string z(const std::string& e, const char* sym, const char* other) {
  return e + ": no " + other + " entry (rule Z: every " + sym + " entry has its " + other + " entry)";
}
std::string o(const std::string& e, const char* other, int ref) {
  return e + ": its " + other + " entry has ref=" + std::to_string(ref) + " (rule O: no reference to document 0)";
}
std::string d(const std::string& e, const char* sym, const char* other) {
  return e + ": its " + other + " entry holds other data (rule D: the " + other + " entry mirrors the " + sym +
         " entry)";
}

TEST_F(Pairs, TheStoreOperationsLeaveNoFault) {
  twoEntries();
  EXPECT_EQ(loans::JOXparyBledy(), std::vector<std::string>{});
}

// Each damage as an outside writer would leave it, and the faults the
// check names for it, in the order lw, pw, lr, pr.
TEST_F(Pairs, EachDamageIsNamedByItsRuleAndEntry) {
  struct Case {
    const char* what;
    std::function<int()> damage;  // inside a write window: the engine's status
    std::vector<std::string> faults;
  };
  const std::string lwRef = ident("k1");
  const std::vector<Case> cases = {
      {"pw entry deleted", [&] { return DELKEY(loans::FDjox, "pw", pwKey().data(), 5); },
       {z(kLw, "lw", "pw")}},
      {"lw entry deleted", [&] { return DELKEY(loans::FDjox, "lw", lwRef.data(), 7); },
       {z(kPw, "pw", "lw")}},
      {"pr entry deleted", [&] { return DELKEY(loans::FDjox, "pr", prKey().data(), 5); },
       {z(kLr, "lr", "pr")}},
      {"pw entry under reference 0",
       [&] {
         const std::string pw = data("pw", pwKey());
         const int rc = DELKEY(loans::FDjox, "pw", pwKey().data(), 5);
         return rc != ST_OK ? rc : ADDKEY(loans::FDjox, "pw", pwKey().data(), 0, pw.data());
       },
       {o(kLw, "pw", 0), o("pw entry book=\"K1\" reader=\"C1\" ref=0", "lw", 7)}},
      {"pw block with another period",
       [&] {
         std::string pw = data("pw", pwKey());
         pw[38] = 31;  // the period's low byte
         return MODKEY(loans::FDjox, "pw", pwKey().data(), 5, pw.data());
       },
       {d(kLw, "lw", "pw"), d(kPw, "pw", "lw")}},
      {"pr comment changed",
       [&] {
         std::string pr = data("pr", prKey());
         pr[12] = 'N';  // the comment's first letter
         return MODKEY(loans::FDjox, "pr", prKey().data(), 5, pr.data());
       },
       {d(kLr, "lr", "pr"), d(kPr, "pr", "lr")}},
      {"lr directory counts one more",
       [&] {
         const int di = SZUFI(loans::FDjox, "lr");
         if (di < 0) return -1;
         metbpo[di].keys += 1;  // written back with the directory at the commit
         return 0;
       },
       {"index lr: its directory counts 1 entry more than its tree holds (rule: the count is the tree's)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    twoEntries();
    ASSERT_EQ(loans::OTWbazRw('w'), 0);
    ASSERT_EQ(c.damage(), 0);
    ASSERT_EQ(loans::OTWbazRw('r'), 0);
    EXPECT_EQ(loans::JOXparyBledy(), c.faults);
  }
}

// A store operation given images that are not one loan's breaks a rule;
// in builds that check invariants it aborts before its commit, naming the
// file, itself, the rule and the entry.
TEST_F(Pairs, AStoreOperationThatBreaksARuleAborts) {
  if (!kCheckInvariants) GTEST_SKIP() << "a build without the invariant checks";
  struct Case {
    const char* what;
    std::function<void()> operation;
    const char* message;  // a regular expression
  };
  const Case cases[] = {
      // A lend before the book's document number is known.
      {"a lend with book number 0",
       [&] {
         loan("k2", "c1", 0, 7);
         loans::WPIindW();
       },
       "invariant broken: kat\\.jox after WPIindW: lw entry book=\"K2\" reader=\"C1\" ref=7: its pw entry has "
       "ref=0 \\(rule O"},
      // The new identifier given to a loan whose two images disagree on
      // the reader: lw goes under the new book with the other reader.
      {"a new identifier from images of two loans",
       [&] {
         loan("k1", "c1", 5, 7);
         loans::MOVstrWP();
         loan("k1", "c2", 5, 7);
         loans::EKRllpp = 0;
         const std::string k3 = ident("k3");
         loans::ModIdent(0, reinterpret_cast<const uint8_t*>(k3.data()));
       },
       "invariant broken: kat\\.jox after ModIdent: lw entry book=\"K3\" reader=\"C2\" ref=7: no pw entry "
       "\\(rule Z"},
      // The administrator's window (the rewriting of references and
      // identifiers) is checked as the store operations' are.
      {"an administrator's window taking out one side of a loan",
       [&] {
         ASSERT_EQ(loans::JOXokno("POPide"), 0);
         ASSERT_EQ(DELKEY(loans::FDjox, "pw", pwKey().data(), 5), ST_OK);
         loans::JOXoknoKoniec(false);
       },
       "invariant broken: kat\\.jox after POPide: lw entry book=\"K1\" reader=\"C1\" ref=7: no pw entry "
       "\\(rule Z"},
  };
  for (const Case& c : cases) {
    // Each from a file of its own: the one before died inside its window,
    // with the lock held and the file open for writing.
    TearDown();
    SetUp();
    twoEntries();
    EXPECT_DEATH(c.operation(), c.message) << c.what;
  }
}

// Faults already in the file that leave its indexes whole (a loan whose
// two entries hold other data, a reservation by book that names document
// 0) do not stop an operation that leaves them as they were, nor one that
// mends them; the file's faults afterwards are the old ones.  (A file
// whose indexes are not whole - a side short of its twin, a count that
// disagrees with its tree - is refused before any change: the store
// operations' table, ops_test.)
TEST_F(Pairs, AFaultAlreadyThereLetsTheOperationsGoOn) {
  twoEntries();
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string other = data("pw", pwKey());
  other[38] = static_cast<char>(other[38] + 1);  // its period
  ASSERT_EQ(MODKEY(loans::FDjox, "pw", pwKey().data(), 5, other.data()), 0);
  loans::JoxWpis lr;
  lr.klucz = ident("k1") + std::string(loanstest::kToday6) + "090745";
  ASSERT_EQ(loans::JOXczytaj("lr", lr, 'E'), 0);
  ASSERT_EQ(DELKEY(loans::FDjox, "lr", lr.klucz.data(), lr.odsylacz), 0);
  ASSERT_EQ(ADDKEY(loans::FDjox, "lr", lr.klucz.data(), 0, lr.dane.data()), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  const std::vector<std::string> before = loans::JOXparyBledy();
  ASSERT_EQ(before.size(), 4u);  // lw and pw each other's D, lr and pr O
  loan("k2", "c3", 6, 9);
  ASSERT_EQ(loans::WPIindW(), 0);
  reservation("k2", "c1", 6, 7);
  ASSERT_EQ(loans::WPIindR(), 0);
  EXPECT_EQ(loans::JOXparyBledy(), before);
  // The return of the damaged loan removes its two entries: their faults
  // go, the reservation's stays.
  loan("k1", "c1", 5, 7);
  loans::MOVstrWP();
  ASSERT_EQ(loans::SKRindW(), 0);
  EXPECT_EQ(loans::JOXparyBledy(), (std::vector<std::string>{before[2], before[3]}));
}

}  // namespace

}  // namespace pairs_test
