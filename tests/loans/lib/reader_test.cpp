// The reader's loans inside the reader document: the standard loans fixture
// opened as a pair, a reader with a current, an overdue and an open-ended
// loan and a reservation; the pseudo-fields appended once; the count of a
// second loans file; the 700-item bound; the accessors over the pair.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSPR.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "storage/blockfile.h"
#include "console/KODUJ.h"
#include "support/fixture.h"
#include "support/inproc.h"
#include "loans/lib/deskpair.h"

namespace reader_test {

namespace {

using namespace loans;

class ReaderLoans : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace();
    ASSERT_EQ(loanstest::buildStandardSet(), "");
    loanstest::prepareDesk();
    ASSERT_EQ(loanstest::openPairDb(0, "kat"), 0);
    ASSERT_EQ(loanstest::openPairDb(1, "czyt"), 0);
  }
  void TearDown() override {
    if (FDpod > 0) CLOSEX(FDpod);
    FDpod = -1;
    loans::ZAMbaz(1);
    loans::ZAMbaz(0);
    dir_.reset();
  }
  // The blocks DajBufory took from the allocation, given back after the
  // suite.
  static void TearDownTestSuite() {
    loanstest::freeDeskBuffers();
  }
  // The appended entries: "P", "S1 text" or "S2 text", one a line, then
  // the statuses.
  static std::string pseudoDump(int own) {
    std::string out;
    for (int i = own; i < OPIdokD.count; ++i) {
      int k = OPIdokD.element[i] - (OPIstrD[1].count - 3);
      out += k == 0 ? "P" : k == 1 ? "S1 " : "S2 ";
      for (const char* p = PTRB2 + OPIdokD.position[i]; static_cast<uint8_t>(*p) != 0xFD; ++p) out += *p;
      out += '\n';
    }
    out += std::string(OPIsyg.status, static_cast<size_t>(OPIsyg.count));
    return out;
  }
  std::optional<qeltest::ScratchDir> dir_;
};

TEST_F(ReaderLoans, CurrentOverdueOpenEndedAndReserved) {
  // C1 (document 5) has Ż-101 lent today and Ż-102 reserved; it gets
  // Ż-103 overdue (lent 2024-01-14 for 14 days) and Ż-104 open-ended.
  ASSERT_EQ(loanstest::writeSection(qelfix::mz("lend Ż-103 C1 7 5 11700 14\nlend Ż-104 C1 8 5 11000 30000\n")), "");
  ASSERT_EQ(CZYTbaz(1, 5), 0);
  const int own = OPIdokD.count;
  OPIsyg.selected = 0;
  ASSERT_EQ(DOCZjox(), 0);
  EXPECT_EQ(pseudoDump(own), qelfix::mz("P\nS1 Ż 101\nS1 Ż 103\nS1 Ż 104\nP\nS1 Ż 102\nWPWR"));
  // Read twice: one set.
  ASSERT_EQ(DOCZjox(), 0);
  EXPECT_EQ(OPIdokD.count, own + 6);
  // A second loans file with the same loans: the count as S2.
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
  FDpod = h;
  ASSERT_EQ(CZYTbaz(1, 5), 0);
  ASSERT_EQ(DOCZjox(), 0);
  EXPECT_EQ(pseudoDump(own), qelfix::mz("P\nS1 Ż 101\nS1 Ż 103\nS1 Ż 104\nP\nS1 Ż 102\nS2 wypożyczeń z innej bazy: 3\nWPWR"));
}

// The steps of DOCZjox one by one on reader C1 (document 5: Ż-101 lent
// today, Ż-102 reserved) with an entry of no book written before its
// loans: each entry read in turn (0 added, 67 passed over, -1 no more),
// a kind's items with their statuses, and an entry appended at the end of
// the texts or refused for want of room.
TEST_F(ReaderLoans, PseudoFieldSteps) {
  ASSERT_EQ(loanstest::writeSection(qelfix::mz("lend Ż-103 C1 7 5 11700 14\n")), "");
  ZAMjox();
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  const std::string reader = loanstest::ident("C1");
  {
    uint8_t key[64] = {};
    uint8_t data[47] = {'W'};
    std::memcpy(key, reader.data(), 32);
    ASSERT_EQ(ADDKEY(h, "pw", key, 5, data), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(OTWbazw("kat.jox", 'R'), 0);
  ASSERT_EQ(USTdat(), 0);
  const uint8_t* id = reinterpret_cast<const uint8_t*>(reader.data());
  const struct {
    int kind;
    std::vector<int> results;  // of DOCZjoxI, first while nothing was added
    const char* entries;       // what was appended
  } cases[] = {
      {0, {67, 0, 0, -1}, "P\nS1 Ż 101\nS1 Ż 103\n"},
      {1, {0, -1}, "P\nS1 Ż 102\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CZYTbaz(1, 5), 0);
    const int own = OPIdokD.count;
    OPIsyg.count = 0;
    uint8_t* key = c.kind ? OPIindRP : OPIindWP;
    std::memset(key, 0, 64);
    std::memcpy(key, id, 32);
    int32_t ref = 0;
    bool first = true;
    std::vector<int> got;
    for (int r = 0; r != -1 && got.size() < 10;) {
      r = DOCZjoxI(first, c.kind, &ref, id);
      if (r == 0) first = false;
      got.push_back(r);
    }
    EXPECT_EQ(got, c.results) << "kind " << c.kind;
    EXPECT_EQ(pseudoDump(own), qelfix::mz(c.entries)) << "kind " << c.kind;
    // The whole kind: the same entries and the items' statuses.
    ASSERT_EQ(CZYTbaz(1, 5), 0);
    OPIsyg.count = 0;
    OPIsyg.selected = 0;
    EXPECT_EQ(DOCZjoxX(c.kind, id), 0);
    EXPECT_EQ(pseudoDump(own), qelfix::mz(c.entries) + (c.kind ? "R" : "WP")) << "kind " << c.kind;
  }
  // Appending: an empty text, a text, then a buffer with no room left.
  ASSERT_EQ(CZYTbaz(1, 5), 0);
  OPIsyg.count = 0;
  const int own = OPIdokD.count;
  const int32_t end = OPIdokD.textEnd;
  EXPECT_EQ(DOCZjoxP(OPIstrD[1].count - 3), 0);
  EXPECT_EQ(DOCZjoxP(OPIstrD[1].count - 1, "abc", 3), 0);
  EXPECT_EQ(OPIdokD.position[own], end);
  EXPECT_EQ(OPIdokD.position[own + 1], end + 1);
  EXPECT_EQ(OPIdokD.textEnd, end + 5);
  EXPECT_EQ(pseudoDump(own), "P\nS2 abc\n");
  const int32_t keepRoom = DLBUF1;
  DLBUF1 = OPIdokD.textEnd + 4 + 6 * (OPIdokD.count + 1) + 22;
  EXPECT_EQ(DOCZjoxP(OPIstrD[1].count - 1, "abc", 3), -1) << "no room for the text, its mark and the directory";
  EXPECT_EQ(DOCZjoxP(OPIstrD[1].count - 1, "ab", 2), 0);
  DLBUF1 = keepRoom;
  EXPECT_EQ(OPIdokD.count, own + 3);
}

// Whether the copy of the lw image is reserved: C1's Ż-102 is, the lent
// Ż-101 and a copy the file does not hold are not.
TEST_F(ReaderLoans, CopyOfTheLwImageReserved) {
  const struct {
    const char* copy;
    int result;
  } cases[] = {{"Ż-102", 0}, {"Ż-101", -1}, {"Ż-999", -1}};
  for (const auto& c : cases) {
    std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
    const std::string copy = loanstest::ident(qelfix::mz(c.copy));
    std::memcpy(PTRsygWL, copy.data(), 32);
    EXPECT_EQ(CZYrez(), c.result) << c.copy;
  }
}

// The return comment: typed, it becomes a mark line of kind 3 beside the
// readers database (the reader's number right-aligned in 8, a blank, the
// text); nothing typed writes nothing; the screen is put back.
TEST_F(ReaderLoans, ReturnCommentIntoTheMarkFile) {
  qeltest::SavedGlobals keep{nrdok};
  const std::string marks = std::string(NAZbazC) + ".txt";
  std::remove(marks.c_str());
  const struct {
    int32_t reader;
    const char* keys;
    const char* added;
  } cases[] = {
      {5, "u w a g a \\ENTE", "       5 uwaga\n"},
      {12, "\\ENTE", ""},
      {12, "z w r o t \\SPAC p o z n o \\ENTE", "      12 zwrot pozno\n"},
  };
  std::string want;
  for (const auto& c : cases) {
    CLREKR();
    loans::EKRpri1(1000, "pod spodem");
    nrdok[1] = c.reader;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(WPIdoKOM(), 0) << c.keys;
    EXPECT_TRUE(qeltest::script_used()) << c.keys;
    EXPECT_EQ(qeltest::screen_row(10), "pod spodem") << "the screen put back";
    want += c.added;
    std::ifstream in(marks, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << c.keys;
  }
}

TEST_F(ReaderLoans, OpenEndedDueDayReadsBezterminowo) {
  char out[13];
  EXPECT_EQ(DATzwr(11000, kOpenEnded, out), 0);
  EXPECT_STREQ(out, "bezterminowo");
  EXPECT_EQ(DATzwr(11752, 30, out), 0);
  EXPECT_STREQ(out, "2024.04.04");
  EXPECT_EQ(DniPrzetrz(0, kOpenEnded, 39000), 0) << "never overdue";
}

TEST_F(ReaderLoans, ItemListStopsAtItsBoundWithMessage5) {
  // 701 loans of C4 written straight into pw.
  ZAMjox();
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  const std::string reader = loanstest::ident("C4");
  for (int i = 0; i < 701; ++i) {
    uint8_t key[64] = {};
    uint8_t data[47] = {'W'};
    std::memcpy(key, reader.data(), 32);
    const std::string book = loanstest::ident("X" + std::to_string(1000 + i));
    std::memcpy(key + 32, book.data(), 32);
    ASSERT_EQ(ADDKEY(h, "pw", key, 5, data), 0) << i;
  }
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(OTWbazw("kat.jox", 'R'), 0);
  ASSERT_EQ(CZYTbaz(1, 8), 0);
  BLAnr = 0;
  ASSERT_EQ(DOCZjox(), 0);
  EXPECT_EQ(OPIsyg.count, kSygMax);
  EXPECT_EQ(BLAnr, 5);
}

TEST_F(ReaderLoans, PairDescriptions) {
  EXPECT_EQ(OPIstrD[1].count, nrjox[1] + 3) << "three pseudo-elements";
  const MaskRecord& m = OPInazD[1];
  EXPECT_EQ(std::string(m.el[m.count - 3].name, 4), "STAN");
  EXPECT_EQ(m.el[m.count - 2].name[0], '_');
  EXPECT_EQ(OPIstdD.version, 3);
  EXPECT_EQ(std::string(OPIorgD[0].loanPassword, 4), "ab12");
  EXPECT_GE(nrjox[8], 0) << "the books' status element";
  EXPECT_EQ(OPIindC.e[OPIindD[0].index[nrjox[3]]].symbol[0], 'I');
}

// Each database keeps the code page of its own description; reading the
// readers' does not change the current one, only OPIust does.
TEST_F(ReaderLoans, CodePagePerDatabase) {
  loans::ZAMbaz(1);
  int32_t h = 0, bl = 0;
  ASSERT_EQ(OPENF("czyt.org", 'W', &h, &bl), ST_OK);
  uint8_t rec[256];
  int32_t len = sizeof rec;
  ASSERT_EQ(GETREC(h, 5, rec, &len), ST_OK);
  rec[24] = 2;
  ASSERT_EQ(PUTREC(h, 5, rec, 256), ST_OK);
  ASSERT_EQ(CLOSEF(h), ST_OK);
  OPIust(0);
  const int books = wsklitM;
  ASSERT_EQ(loanstest::openPairDb(1, "czyt"), 0);
  EXPECT_EQ(wsklitD[1], 2);
  EXPECT_EQ(wsklitD[0], OPIorgD[0].codePage);
  EXPECT_EQ(wsklitM, books) << "reading a description does not switch";
  OPIust(1);
  EXPECT_EQ(wsklitM, 2);
  OPIust(0);
  EXPECT_EQ(wsklitM, books);
}

TEST_F(ReaderLoans, Accessors) {
  EKRllpp = 0;
  const int f = SZSTRP("852", 3);
  ASSERT_GE(f, 0);
  EXPECT_EQ(CZYpole(f, 0), 0);
  const int h = SZSTRQ("h", 1, f);
  EXPECT_EQ(h, nrjox[0]);
  EXPECT_EQ(CZYpole(h, 0), 1);
  EXPECT_EQ(DAJpole(h), f);
  EXPECT_EQ(DLNfil(f), 3);
  EXPECT_EQ(DLNfil(h), 0);
  EXPECT_EQ(CZYpole(-1, 0), 0);
  EXPECT_EQ(CZYpole(OPIstrD[0].count, 0), 0);
  EXPECT_EQ(SZSTRQ("a", 1, f), -1) << "a subfield of another field";
  EXPECT_EQ(SZSTRQ("h", 1, -1), -1);
  EXPECT_EQ(SZSTRPQ("852", 3, "h", 1, 0), h);
  EXPECT_EQ(EKRllpp, 0);
  EXPECT_EQ(PORNAZ("abc  ", "abc", 5, 3), 0);
  EXPECT_EQ(PORNAZ("ab", "abc", 2, 3), 2);
  EXPECT_EQ(PORNAZ("abc", "ab", 3, 2), 1);
  EXPECT_NE(PORNAZ("Abc", "abc", 3, 3), 0);
  EXPECT_EQ(PORNAZ("ab\xFC\xFD", "ab", 4, 2), 0);
  EKRindSZ = 80;
  EKRdlw = 78;
  EXPECT_EQ(POCZ(165), 160);
  EXPECT_EQ(KON(165), 239);
  EXPECT_EQ(KON1(165), 237);
}

}  // namespace

}  // namespace reader_test
