// Text templates of reminders and receipts on the standard loans fixture
// (books "kat", readers "czyt", today 2024-03-05): every code compiled and
// filled against the bytes the rules give, the sections, the bound of the
// receipt text, and the receipts file with copies side by side.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/KODUJ.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXTXT.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "platform/dosfile.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "loans/lib/deskpair.h"

namespace templates_test {

namespace {

using namespace loans;

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace();
    ASSERT_EQ(loanstest::buildStandardSet(), "");
    loanstest::prepareDesk();
    ASSERT_EQ(loanstest::openPairDb(0, "kat"), 0);
    ASSERT_EQ(loanstest::openPairDb(1, "czyt"), 0);
    opcje.NIEdru3 |= kOpt3NoEditRewersy;  // no editor started on the receipts file
    DRUwsk = 2;
    opcje.DRUpfi[2] = 1;  // plain lines: LF alone, no page breaks
    kan::DRUdlt[2] = 60;
    kan::DRUdlw[2] = 80;
    kan::DRUmar[2] = 0;
    REWokr = -1;
    std::memset(REWkom, 0, sizeof REWkom);
    REWsep = 0;
    TXTlic = 0;
    JAKtxt1 = 0;
    loans::nrdok[0] = 6;
    loans::nrdok[1] = 6;
  }
  void TearDown() override {
    opcje.DRUpfi[2] = 0;
    opcje.NIEdru3 = 0;
    loans::ZAMbaz(1);
    loans::ZAMbaz(0);
    TXTszab[0].length = TXTszab[1].length = -1;
    dir_.reset();
  }
  static void TearDownTestSuite() {
    loanstest::freeDeskBuffers();
  }

  // The loan of book by reader in the lw and pw images, as the loans file
  // holds it.
  static void loanOf(const std::string& book, const std::string& reader) {
    const std::string b = loanstest::ident(qelfix::mz(book));
    const std::string r = loanstest::ident(qelfix::mz(reader));
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    std::memcpy(loans::OPIindWL, b.data(), 32);
    int32_t ref = 0;
    ASSERT_EQ(INDget("lw", &ref, 'E'), 0) << book;
    MOVstrWP();
    std::memcpy(PTRideWP, r.data(), 32);
  }
  // The images of a receipt before any loan: book and reader only.
  static void pairOf(const std::string& book, const std::string& reader) {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    std::memset(OPIindWP, 0, sizeof OPIindWP);
    std::memcpy(PTRsygWL, loanstest::ident(qelfix::mz(book)).data(), 32);
    std::memcpy(PTRideWL, loanstest::ident(qelfix::mz(reader)).data(), 32);
    MOVstrWP();
  }

  // Compiles the template text for kind and fills a section: REWwyn.
  static std::string fill(const std::string& source, int kind, int section = 0) {
    kan::DRUdlw[2] = 80;
    compile(source, kind);
    return run(kind, section);
  }
  static void compile(const std::string& source, int kind) {
    int h = plat::open("t.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    EXPECT_EQ(plat::write(h, source.data(), static_cast<uint32_t>(source.size())), static_cast<int32_t>(source.size()));
    EXPECT_EQ(plat::close(h), 0);
    TXTfd = plat::open("t.txt", O_RDONLY);
    EXPECT_EQ(TXTczyt(kind), 0);
    plat::close_settled(TXTfd);
    TXTfd = -1;
  }
  static std::string run(int kind, int section) {
    JAKtxt = kind;
    REWlic = 0;
    kan::DRUnrk = kan::DRUnrw = 0;
    EXPECT_GE(TXTwypi(section), 0);
    return std::string(reinterpret_cast<char*>(REWwyn), static_cast<size_t>(REWlic));
  }

  std::optional<qeltest::ScratchDir> dir_;
  qeltest::SavedGlobals saved_;
};

TEST_F(Templates, FixedTextAndPlainCodes) {
  pairOf("Ż-103", "C2");
  struct Case {
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      {"Ala ma kota", "Ala ma kota"},
      // The file's line breaks and comments do not reach the output.
      {"a\r\nb$: komentarz $DB\r\nc", "abc"},
      {"a$L2b", "a\n\nb"},
      {"a$_     b", "ab"},
      {"$$ 5", "$ 5"},
      {"$/41$\\62$/24", "Ab$"},
      {"$X", "X"},        // any other letter stays as text
      {"$RX", "X"},       // "$R" with another letter
      {"$DQ", "Q"},       // "$D" with another letter
      {"$RK/$RC", "6/6"},
      {"ab$S3c", "ab   c"},
      {"ab$S:10c", "ab        c"},
      {"x$L:03y", "x\n\n\ny"},
      {"$TZ05x", "x"},  // a setting prints nothing
      {"$TZx", "Zx"},   // a setting without digits is dropped
      {"$K\"245\"a\"", "Ch\xB3opi"},
      {"$C\"100\"n\"", "Nowak, Jan"},
      {"$K\"245\"q\"", "\"245\"q\""},  // no subfield q: the code dropped
      {"$K\"245\"a", "\"245\"a"},      // a quote missing
      {"$K\"2450000000000\"a\"", "\"2450000000000\"a\""},  // name over 12
      {"[$?IK\"245\"ma$?K]", "[ma]"},
      {"[$?BC\"100\"nie ma$?K]", "[]"},
      {"[$?BC\"100\"a$?IK\"245\"b$?K]", "[b]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(fill(c.source, 1), c.out);
  }
}

TEST_F(Templates, ReceiptDatesAndComment) {
  pairOf("Ż-103", "C2");
  REWokr = 14;
  std::strcpy(REWkom, "pilne");
  EXPECT_EQ(fill("$DB $DZ $dz $DW [$DM] $Z", 1), "2024.03.05 2024.03.19 19.03.2024 2024.03.05 [] pilne");
  // A comment filling all 32 characters is cut after its last blank.
  std::memcpy(REWkom, "do zwrotu przed sesja egzaminacy", 32);
  EXPECT_EQ(fill("[$Z]", 1), "[do zwrotu przed sesja ]");
  std::memcpy(REWkom, "abcdefghijabcdefghijabcdefghijab", 32);
  EXPECT_EQ(fill("[$Z]", 1), "[]");
  // No period kept: no comment, no due day.
  REWokr = -1;
  std::strcpy(REWkom, "pilne");
  EXPECT_EQ(fill("[$Z][$DZ]", 1), "[][]");
  // An open-ended loan has no due day.
  REWokr = 30000;
  EXPECT_EQ(fill("$DZ", 1), "bezterminowo");
}

TEST_F(Templates, ReminderDatesFinesAndCounts) {
  loanOf("Ż-102", "C2");  // lent 2023-10-05 for 14 days: 138 days overdue
  EXPECT_EQ(fill("$DW $DZ $dz [$DM] $N $DB", 0), "2023.10.05 2023.10.19 19.10.2023 [---] 0 2024.03.05");
  struct Case {
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      {"$W2", "276"},
      {"$W0,5", "69.0"},
      {"$W1.50", "207.00"},
      {"$W0.05", "6.90"},
      {"$W2 zl", "276 zl"},
      {"$W123456789", "17037035649"},  // eight characters of rate: 12345678 x 138, then "9"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(fill(c.source, 0), c.out);
  }
}

TEST_F(Templates, FineNeverNegativeAndOpenEndedNeverFined) {
  loanOf("Ż-101", "C1");  // lent today for 30 days
  EXPECT_EQ(fill("$W2/$W0.05", 0), "0/0.00");
  loanOf("C-001", "C3");  // open-ended
  EXPECT_EQ(fill("$W2 $DZ", 0), "0 bezterminowo");
}

TEST_F(Templates, IdentifierAndCopySelectors) {
  pairOf("Ż-103", "C4");
  // Subfield values and the identifier in Windows 1250, the identifier as
  // the book's document has it ("Ż-103"; its key holds "Ż 103").
  EXPECT_EQ(fill("$I|$C\"100\"n\"", 1), "\xAF-103|\xAF" "ak, \xA3ucja");
  // "N": copies not lent (Ż-103 of Chłopi); "I": the loaned copy's occurrence.
  pairOf("Ż-103", "C2");
  loans::nrdok[0] = 7;
  EXPECT_EQ(fill("[$K\"852\"h\"/N1]", 1), "[\xAF-103]");
  EXPECT_EQ(fill("[$K\"852\"s\"/I]", 1), "[0]");
  EXPECT_EQ(fill("[$K\"852\"h\"/2]", 1), "[]");
  pairOf("Ż-102", "C2");
  EXPECT_EQ(fill("[$K\"852\"h\"/N]", 1), "[]") << "a lent copy is left out";
  // A missing document prints " ??? ".
  pairOf("X-999", "C2");
  EXPECT_EQ(fill("[$K\"245\"a\"][$C\"100\"a\"]", 1), "[ ??? ][C2]");
}

TEST_F(Templates, WidthsWrapAndCut) {
  pairOf("Ż-103", "C2");
  // A word that would reach the line width starts a new line, indented
  // by the plain width.
  EXPECT_EQ(fill("$TZ13Czyt: $C\"100\"n\"(2)", 1), "Czyt: Nowak, \n  Jan");
  EXPECT_EQ(fill("$C\"100\"n\"(<8)", 1), "Nowak, ...");
  EXPECT_EQ(fill("$TL01$C\"100\"n\"(<8)", 1), "Nowak, \nJan");
}

TEST_F(Templates, Sections) {
  pairOf("Ż-103", "C2");
  compile("A$*B$*C", 0);
  EXPECT_EQ(run(0, 0), "ABC");
  EXPECT_EQ(run(0, 1), "A");
  EXPECT_EQ(run(0, 2), "B");
  EXPECT_EQ(run(0, 3), "C");
  compile("A$*B", 0);
  EXPECT_EQ(run(0, 2), "B");
  EXPECT_EQ(run(0, 3), "AB") << "fewer than two separators: the whole text";
  compile("A", 0);
  for (int s = 0; s <= 3; ++s) EXPECT_EQ(run(0, s), "A");
  // The closing section pads the collective reminder to three loans.
  compile("R$*L$*$P3-x-$Pkoniec", 0);
  TXTlic = 1;
  EXPECT_EQ(run(0, 3), "-x--x-koniec");
}

TEST_F(Templates, FillStopsAtTheBufferWithMessage735) {
  pairOf("Ż-103", "C2");
  std::string source;
  for (int i = 0; i < 2500; ++i) source += "$C\"100\"n\"";  // 25,000 characters out
  compile(source, 1);
  JAKtxt = 1;
  REWlic = 0;
  BLAnr = 0;
  EXPECT_EQ(TXTwypi(0), 1);
  EXPECT_EQ(REWlic, kTxtMax);
  EXPECT_EQ(BLAnr, 735);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(REWwyn), 10), "Nowak, Jan");
}

TEST_F(Templates, TooLongFileIsCutWithMessage735) {
  BLAnr = 0;
  compile(std::string(25000, 'x'), 1);
  EXPECT_EQ(BLAnr, 735);
  EXPECT_EQ(TXTszab[1].length, kTxtRoom);
}

TEST_F(Templates, ReceiptsFileWithCopiesSideBySide) {
  pairOf("Ż-102", "C2");
  opcje.DRUpfi[2] = 0;
  compile("$TK02$TS010Rewers$L$K\"245\"a\"$L", 1);
  EXPECT_EQ(DRUwilu, 2);
  EXPECT_EQ(DRUszer, 10);
  run(1, 0);
  BLAnr = 0;
  ASSERT_EQ(PRIrew2(), 0);
  EXPECT_EQ(BLAnr, 565);
  std::string out;
  ASSERT_TRUE(plat::read_file("rewersy.txt", out));
  EXPECT_EQ(out, "Rewers    Rewers\r\nLalka     Lalka\r\n");
  // A second receipt replaces the first unless option J letter V appends.
  ASSERT_EQ(PRIrew2(), 0);
  ASSERT_TRUE(plat::read_file("rewersy.txt", out));
  EXPECT_EQ(out, "Rewers    Rewers\r\nLalka     Lalka\r\n");
  opcje.REWovr = 1;
  ASSERT_EQ(PRIrew2(), 0);
  ASSERT_TRUE(plat::read_file("rewersy.txt", out));
  EXPECT_EQ(out, "Rewers    Rewers\r\nLalka     Lalka\r\nRewers    Rewers\r\nLalka     Lalka\r\n");
  // A copy width above 60 forces one copy.
  compile("$TK02$TS070x", 1);
  EXPECT_EQ(DRUwilu, 1);
}

TEST_F(Templates, ReceiptIntoTheQueueOrTheFile) {
  pairOf("Ż-102", "C2");
  opcje.DRUpfi[2] = 0;
  std::strcpy(opcje.REWbuf, "rew.txt");
  int h = plat::open("rew.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
  const std::string t = "Rewers $K\"245\"a\" do $DZ$L";
  EXPECT_EQ(plat::write(h, t.data(), static_cast<uint32_t>(t.size())), static_cast<int32_t>(t.size()));
  EXPECT_EQ(plat::close(h), 0);
  ASSERT_EQ(REWlad(), 0);
  ASSERT_TRUE(REWjest());
  REWokr = 14;
  ASSERT_EQ(REWwyk(), 0);
  EXPECT_EQ(REWokr, -1) << "the kept period is forgotten";
  std::string out;
  ASSERT_TRUE(plat::read_file("rewersy.txt", out));
  EXPECT_EQ(out, "Rewers Lalka do 2024.03.19\r\n");
  // F= queues it instead.
  opcje.DRUpfi[2] = 1;
  ASSERT_EQ(ZALbazZ(), 0);
  ::remove("rewersy.txt");
  REWokr = 30000;
  ASSERT_EQ(REWwyk(), 0);
  EXPECT_FALSE(plat::exists("rewersy.txt"));
  int32_t rec = 0;
  ASSERT_EQ(GETbazZ(&rec), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(REWwyn), static_cast<size_t>(REWlic)),
            "Rewers Lalka do bezterminowo\n");
}

TEST_F(Templates, MissingReceiptTemplate) {
  std::strcpy(opcje.REWbuf, "brak.txt");
  BLAnr = 0;
  EXPECT_EQ(REWlad(), -1);
  EXPECT_EQ(BLAnr, 465);
  EXPECT_FALSE(REWjest());
  EXPECT_EQ(REWwyk(), -1);
}

}  // namespace

}  // namespace templates_test
