// The compression of the loans file into rob.jox: the copy modes T, K and
// C against the new file's dump, an existing rob.jox, a stopped copy, and
// rob.jox put in the loans file's place.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admtest.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXUKL.h"
#include "loans/lib/joxdump.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

namespace compress_test {

namespace {

using loans::kJoxNiezgodne;

using admtest::AdmTest;
using admtest::kDump;
using admtest::without;

// Every index of a closed index file passes the tree check.
void expectSoundTrees(const char* path) {
  int32_t h = 0;
  ASSERT_EQ(OPENX(path, 'R', &h), 0);
  for (const char* sym : {"lw", "pw", "lr", "pr", "st", "so"}) {
    int32_t keys = 0, pages = 0;
    EXPECT_EQ(INFORi2(0, h, sym, &keys, &pages, 0, 0, 0), 0) << sym;
  }
  CLOSEX(h);
}

TEST_F(AdmTest, CompressionTCopiesEveryEntry) {
  // Many deleted entries first: the purge of the visits and the history.
  ASSERT_EQ(section("return B1 C1 5\nreturn B3 C4 7\nlend B1 C1 5 5 11752 30\nlend B3 C4 7 8 11750 30"), "");
  const std::string before = dump();
  ASSERT_EQ(loans::DOPjedA(0, bazy(), {}), 0);
  EXPECT_EQ(loanstest::dumpJox(loans::kRobJox), before);
  expectSoundTrees(loans::kRobJox);
  EXPECT_EQ(dump(), before);  // the loans file itself is only read
  expectIdle();
}

TEST_F(AdmTest, CompressionReportsEachIndexsProgress) {
  std::vector<std::string> seen;
  loans::DOPjedPostep = [&](int i, const char* symbol, int32_t done, int32_t total) {
    seen.push_back(std::to_string(i) + symbol + " " + std::to_string(done) + "/" + std::to_string(total));
  };
  const int rc = loans::DOPjedA(1, bazy(), {});
  loans::DOPjedPostep = nullptr;
  ASSERT_EQ(rc, 0);
  // In the order of the copy, each index started, stepped entry by entry
  // (the ones left out counted too) and completed.
  std::vector<std::string> starts;
  for (const std::string& s : seen)
    if (s.find(" -1/") != std::string::npos) starts.push_back(s.substr(0, 3));
  EXPECT_EQ(starts, (std::vector<std::string>{"0pw", "1lw", "2pr", "3lr", "4st", "5so"}));
  for (size_t k = 0; k + 1 < seen.size(); ++k) {
    const std::string& s = seen[k];
    if (s.find(" -1/") == std::string::npos) continue;
    const std::string total = s.substr(s.find('/') + 1);
    // Steps 1 .. total, then the completion (total/total once more).
    int32_t n = 0;
    size_t j = k + 1;
    for (; j < seen.size() && seen[j].substr(0, 3) == s.substr(0, 3); ++j) ++n;
    EXPECT_EQ(n, std::stoi(total) + 1) << s;
    EXPECT_EQ(seen[j - 1], s.substr(0, 3) + " " + total + "/" + total) << s;
  }
}

TEST_F(AdmTest, CompressionKLeavesOutTheEntriesOfABookGone) {
  books.erase("B2");
  ASSERT_EQ(loans::DOPjedA(1, bazy(), {}), 0);
  // Its loan, both reservations and its history; the visits all stay.
  EXPECT_EQ(loanstest::dumpJox(loans::kRobJox), without(kDump, {"\"B2\""}));
  expectSoundTrees(loans::kRobJox);
}

TEST_F(AdmTest, CompressionCLeavesOutTheEntriesOfAReaderGoneVisitsIncluded) {
  readers.erase("C4");
  ASSERT_EQ(loans::DOPjedA(2, bazy(), {}), 0);
  EXPECT_EQ(loanstest::dumpJox(loans::kRobJox), without(kDump, {"\"C4\""}));
}

// An index whose directory counts 0 keys (or a count one bit off, or
// 0xFFFFFFFF) beside a tree that holds keys, for each of the six, and the
// two sides of a pair counting apart: nothing copied (result 5, no
// rob.jox), the index named, the loans file as it was.  Whole again, the
// same file is copied whole.
TEST_F(AdmTest, CompressionRefusesACountThatIsNotItsTreesAndSidesThatDisagree) {
  struct Row {
    const char* sym;
    std::function<int32_t(int32_t)> count;  // the count written from the true one
    const char* named;
    int code;
  };
  const auto zero = [](int32_t) { return 0; };
  const std::vector<Row> rows = {
      {"lw", zero, "LW", kTreeCount},         {"pw", zero, "PW", kTreeCount},
      {"lr", zero, "LR", kTreeCount},         {"pr", zero, "PR", kTreeCount},
      {"st", zero, "ST", kTreeCount},         {"so", zero, "SO", kTreeCount},
      {"lw", [](int32_t n) { return n ^ 1; }, "LW", kTreeCount},
      {"st", [](int32_t) { return -1; }, "ST", kTreeCount},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sym);
    ASSERT_EQ(loans::ZAMjox(), 0);
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
    IndexDescriptor& d = metbpo[SZUFI(h, row.sym)];
    const int32_t was = d.keys;
    d.keys = row.count(was);
    ASSERT_EQ(CLOSEX(h), 0);
    ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
    const std::string damaged = dump();
    loans::AdmKom opis;
    EXPECT_EQ(loans::DOPjedA(0, bazy(), {}, {}, &opis), 5);
    EXPECT_EQ(opis.indeks, row.named);
    EXPECT_EQ(opis.kod, row.code);
    EXPECT_FALSE(plat::exists(loans::kRobJox));
    EXPECT_EQ(dump(), damaged);
    // The count set right again.
    ASSERT_EQ(loans::ZAMjox(), 0);
    ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
    metbpo[SZUFI(h, row.sym)].keys = was;
    ASSERT_EQ(CLOSEX(h), 0);
    ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  }
  // pw a loan short of lw: the side that counts fewer named.
  drop("pw", loanstest::ident("C1", 1) + loanstest::ident("B1"), 5);
  const std::string short1 = dump();
  loans::AdmKom opis;
  EXPECT_EQ(loans::DOPjedA(0, bazy(), {}, {}, &opis), 5);
  EXPECT_EQ(opis.indeks, "PW");
  EXPECT_EQ(opis.kod, kJoxNiezgodne);
  EXPECT_EQ(opis.zapisow, 3);
  EXPECT_EQ(opis.odczytano, 4);
  EXPECT_FALSE(plat::exists(loans::kRobJox));
  EXPECT_EQ(dump(), short1);
  expectIdle();
}

TEST_F(AdmTest, CompressionWithRobJoxPresentChangesNothing) {
  { std::ofstream("rob.jox") << "kept"; }
  EXPECT_EQ(loans::DOPjedA(0, bazy(), {}), -1);
  std::string s;
  ASSERT_TRUE(plat::read_file(loans::kRobJox, s));
  EXPECT_EQ(s, "kept");
  expectIdle();
}

TEST_F(AdmTest, StoppedCompressionLeavesNoRobJox) {
  int steps = 0;
  EXPECT_EQ(loans::DOPjedA(0, bazy(), [&] { return ++steps > 5; }), 2);
  EXPECT_FALSE(plat::exists(loans::kRobJox));
  EXPECT_EQ(dump(), kDump);
  expectIdle();
}

TEST_F(AdmTest, RobJoxPutInPlaceKeepsTheOldFileAsABackup) {
  ASSERT_EQ(section("return B1 C1 5"), "");
  const std::string before = dump();
  ASSERT_EQ(loans::DOPjedA(0, bazy(), {}), 0);
  std::string old;
  ASSERT_TRUE(plat::read_file("kat.jox", old));
  ASSERT_EQ(loans::DOPjedZamiana(), 0);
  EXPECT_FALSE(plat::exists(loans::kRobJox));
  EXPECT_EQ(loans::DOPjedKopia(), "kat.jxs");
  std::string kept;
  ASSERT_TRUE(plat::read_file("kat.jxs", kept));
  EXPECT_EQ(kept, old);
  EXPECT_FALSE(plat::exists("kat.jo~"));
  // The loans file is the compressed one, open read-only, and the desks
  // go on with it.
  EXPECT_EQ(dump(), before);
  expectIdle();
  EXPECT_EQ(section("lend B4 C2 8 6 11752 30"), "");
  EXPECT_NE(dump().find("book=\"B4\" ref=6 reader=\"C2\""), std::string::npos);
}

TEST_F(AdmTest, RobJoxPutInPlaceAfterTheQuestionWithTheLockReleased) {
  ASSERT_EQ(section("return B1 C1 5"), "");
  const std::string before = dump();
  bool asked = false;
  ASSERT_EQ(loans::DOPjedA(0, bazy(), {}, [&] {
              asked = true;
              // The question waits for the administrator: the desks go on.
              EXPECT_FALSE(lockLeft());
              return true;
            }),
            0);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(plat::exists(loans::kRobJox));
  EXPECT_TRUE(plat::exists("kat.jxs"));
  EXPECT_EQ(dump(), before);
  expectIdle();
}

// A desk lends while the question waits: the copy lacks that loan, so it
// is not put in place but removed, and the loan stays.
TEST_F(AdmTest, ADeskLendingWhileTheQuestionWaitsKeepsTheCopyOut) {
  EXPECT_EQ(loans::DOPjedA(0, bazy(), {}, [&] {
              EXPECT_EQ(section("lend B4 C2 8 6 11752 30"), "");
              return true;
            }),
            4);
  EXPECT_FALSE(plat::exists(loans::kRobJox));
  EXPECT_FALSE(plat::exists("kat.jxs"));
  EXPECT_NE(dump().find("book=\"B4\" ref=6 reader=\"C2\""), std::string::npos);
  expectIdle();
}

TEST_F(AdmTest, RobJoxNotPutInPlaceAfterADeskWroteTheLoansFile) {
  ASSERT_EQ(loans::DOPjedA(0, bazy(), {}, [] { return false; }), 0);
  ASSERT_EQ(section("lend B4 C2 8 6 11752 30"), "");
  const std::string now = dump();
  // The copy lacks the desk's loan: it is not put in place.
  EXPECT_EQ(loans::DOPjedZamiana(), -2);
  EXPECT_EQ(dump(), now);
  EXPECT_TRUE(plat::exists(loans::kRobJox));
  EXPECT_FALSE(plat::exists("kat.jxs"));
  expectIdle();
}

TEST_F(AdmTest, PuttingInPlaceWithoutRobJoxChangesNothing) {
  EXPECT_EQ(loans::DOPjedZamiana(), -1);
  EXPECT_EQ(dump(), kDump);
  expectIdle();
}

}  // namespace

}  // namespace compress_test
