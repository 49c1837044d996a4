// Loans fixtures: a books catalogue whose structure marks the identifier
// and the loan status (loans flags), with loan standards and the loans
// password written as NUXW writes them, and a loans section written through
// the store operations, its identifiers coded as the catalogue's identifier
// index codes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/mazovia.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "loanstest.h"
#include "storage/BAZAD.h"
#include "platform/dosfile.h"
#include "standardset.h"
#include "support/fixture.h"

namespace fixture_test {

namespace {

class LoansFixtureTest : public loanstest::LoansTest {};

const char* const kBooks =
    "index ID sygnatura 20 flags 10 unique\n"
    "field 852 loans 00\n"
    "sub h index ID loans 04\n"
    "sub s loans 40\n"
    "field 245\n"
    "sub a\n"
    "loanstd 0 30 14 5 3 0 0 0 50\n"
    "loanstd 1 0 0 0 0 0 0 0 0\n"
    "loanstatus 0 zwykły\n"
    "loanstatus 1 czytelnia\n"
    "loanpass ab12\n"
    "doc\n"
    "852 $h Ż-101(P) $s 0\n"
    "245 $a Przedwiośnie\n"
    "doc\n"
    "852 $h Ż-102 $s 1\n"
    "245 $a Lalka\n";

TEST_F(LoansFixtureTest, BooksCatalogueWithLoansFlagsStandardsAndPassword) {
  ASSERT_EQ(qelfix::build("kat", kBooks), "");
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  EXPECT_EQ(OPIstr.el[1].flags & 0x04, 0x04);
  EXPECT_EQ(OPIstr.el[2].flags & 0x40, 0x40);
  EXPECT_EQ(OPIstr.el[0].flags & 0x44, 0);
  ASSERT_EQ(CZYTstdw(0), 0);
  EXPECT_EQ(OPIstd.rows[0][0], 30);
  EXPECT_EQ(OPIstd.rows[0][7], 50);
  EXPECT_EQ(std::string(OPIstd.statusNames[0], 13), std::string(MZ("zwykły")) + std::string(7, ' '));
  EXPECT_EQ(std::string(OPIorg.loanPassword, 4), "ab12");
  qelfix::close();
}

TEST_F(LoansFixtureTest, LoansSectionThroughTheOperations) {
  ASSERT_EQ(qelfix::build("kat", kBooks), "");
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  loanstest::codeIdentifiersAs(1);  // the identifier index ID
  const std::string section =
      "# current, overdue and open-ended loans, reservations, history, visits\n"
      "lend ż-101(P) c1 5 100 11752 30\n"
      "lend ż-102 c2 6 101 11600 14\n"
      "lend ż-103 c3 7 102 11000 30000\n"
      "reserve ż-102 c1 6 100 240304 101500\n"
      "lend ż-104 c1 8 100 11752 30\n"
      "return ż-104 c1 8\n"
      "visit c4\n";
  EXPECT_EQ(this->section(qelfix::mz(section)), "");
  qelfix::close();
  // "Ż-101" codes as Ż, a separator (shown as a blank) and 101; "(P)" is
  // dropped.
  const std::string block = " reminders=0 latest=0 before=0 third=0 comment=\"\"";
  EXPECT_EQ(dump(),
            "lw key=32 data=79 dups=N keys=3\n"
            "  book=\"Ż 101\" ref=100 reader=\"C1\" mark=W day=11752 period=30" + block + "\n"
            "  book=\"Ż 102\" ref=101 reader=\"C2\" mark=W day=11600 period=14" + block + "\n"
            "  book=\"Ż 103\" ref=102 reader=\"C3\" mark=W day=11000 period=30000" + block + "\n"
            "pw key=64 data=47 dups=N keys=3\n"
            "  reader=\"C1\" book=\"Ż 101\" ref=5 mark=W day=11752 period=30" + block + "\n"
            "  reader=\"C2\" book=\"Ż 102\" ref=6 mark=W day=11600 period=14" + block + "\n"
            "  reader=\"C3\" book=\"Ż 103\" ref=7 mark=W day=11000 period=30000" + block + "\n"
            "lr key=44 data=64 dups=N keys=1\n"
            "  book=\"Ż 102\" date=240304 time=101500 ref=100 reader=\"C1\" comment=\"\"\n"
            "pr key=64 data=44 dups=N keys=1\n"
            "  reader=\"C1\" book=\"Ż 102\" ref=6 date=240304 time=101500 comment=\"\"\n"
            "st key=77 data=0 dups=N keys=4\n"
            "  loan=220212 return=000000 book=\"Ż 103\" reader=\"C3\" seq=0 ref=7\n"
            "  loan=231005 return=000000 book=\"Ż 102\" reader=\"C2\" seq=0 ref=6\n"
            "  loan=240305 return=000000 book=\"Ż 101\" reader=\"C1\" seq=0 ref=5\n"
            "  loan=240305 return=240305 book=\"Ż 104\" reader=\"C1\" seq=1 ref=8\n"
            "so key=38 data=0 dups=N keys=4\n"
            "  date=240305 reader=\"C1\" ref=1\n"
            "  date=240305 reader=\"C2\" ref=1\n"
            "  date=240305 reader=\"C3\" ref=1\n"
            "  date=240305 reader=\"C4\" ref=1\n");
}

TEST_F(LoansFixtureTest, StandardSetMatchesItsGoldenDump) {
  loans::ZAMjox();
  plat::remove("kat.jox");  // the fixture's own
  ASSERT_EQ(loanstest::buildStandardSet(), "");
  std::string golden;
  ASSERT_TRUE(plat::read_file(std::string(QEL_SOURCE_DIR) + "/tests/loans/lib/golden/standard.jox.txt", golden));
  EXPECT_EQ(dump(), golden);
  // The books' document numbers in pw, st and lr are the catalogue's own.
  EXPECT_EQ(qelfix::built(), (std::vector<int32_t>{5, 6, 7, 8, 9}));
}

}  // namespace

}  // namespace fixture_test
