// The batch driver on fixture databases, in-process on the headless console
// (confirmation keys through a key script): the sources and their
// change-log lines, a range past the end, the deletion with a refused
// document, the operation code against the sign of the argument, a write
// that fails, and runs killed at a write and repaired.  After every run the
// index holds exactly the keys rebuilt from the stored documents.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batch/GRUMOD3.h"
#include "batch/GRUMOD4.h"
#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/mazovia.h"
#include "batchdb.h"
#include "batchtest.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "tests/support/fixture.h"

namespace driver_test {

namespace {

// The documents refused by the delete hook below.
std::set<int32_t> g_refused;

}  // namespace

}  // namespace driver_test

// Deletes the current document as the cataloguing program does: its keys,
// its record, its place in the list; the documents of g_refused are refused.
// Bound by name, it stands outside the file's namespace.
int SKR() {
  using namespace driver_test;
  if (g_refused.count(nrdok) || CZYTbaz(0, nrdok) != 0) return -1;
  KLbaz(0, -1, -1);
  if (USUZbaz(0, nrdok) != 0) return -1;
  USUlis();
  return 0;
}

namespace driver_test {

namespace {


// 245 b and c feed the second part of the composite title key, in the
// order they stand in (their order counts); 650 x its own index.
const char* kStructure =
    "index AU autor 40\n"
    "index TY tytul 60 flags 04\n"
    "index HA hasla 30\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\nsub c key 0/2\n"
    "field 650\nsub x index HA\n";
constexpr int kSub245b = 4;
constexpr int kField650 = 6;
constexpr int kSub650x = 7;

// Six documents; sorting 245 b changes the 1st, 3rd and 5th.
const char* kDocs =
    "doc\n100 $a Nowak\n245 $a Pierwszy $b zeta $b alfa\n650 $x b\n650 $x a\n"
    "doc\n100 $a Kowal\n245 $a Drugi $b alfa $b beta\n"
    "doc\n100 $a Wolny\n245 $a Trzeci $c w $b y $b x $b x\n"
    "doc\n100 $a Adam\n245 $a Czwarty\n"
    "doc\n100 $a Ewa\n245 $a Piaty $b b $b a\n"
    "doc\n100 $a Jan\n245 $a Szosty\n650 $x t\n";

class Driver : public batchtest::BatchDb {
 protected:
  void SetUp() override {
    BatchDb::SetUp();
    g_refused.clear();
  }
  // The delete hook serves the other batch tests as well: it refuses nothing
  // then.
  void TearDown() override {
    g_refused.clear();
    BatchDb::TearDown();
  }

  // Builds the database of the six documents, open for writing with the
  // change log on.
  void make(const std::string& name, int32_t blockLen = 502, char access = 'w', int journal = 0) {
    build(name, std::string(kStructure) + kDocs, blockLen, access, journal);
  }
  // An index search for the documents of an author, set up as the criteria
  // editor leaves it, from the first document on.
  static void searchAuthor(const std::string& name) { batchtest::searchIndex1(name); }
};

// Sorting 245 b over each kind of source: the G line, an M line for every
// document the run changed, in the order the source gives them, the X line.
TEST_F(Driver, SourcesGiveTheirLogLines) {
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"list", "G M1 M3 M5 X"},
      {"range", "G M1 M3 M5 X"},
      {"file", "G M5 M1 X"},
      {"empty", "G X"},
      {"search", "G M5 X"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make("kat" + std::to_string(++k));
    LISPOL = 0;
    if (FDlis >= 0) plat::close_settled(FDlis);
    FDlis = -1;
    const std::string source = c.name;
    int code = 55;
    if (source == "list") {
      listAll();
    } else if (source == "range") {
      LISPOL = -1;
      LISTAp = num.front();
      LISTAk = num.back();
    } else if (source == "file") {
      std::ofstream("lista.zaz", std::ios::binary)
          << "D:\\KAT?\r\n" << num[4] << ", " << num[1] << ",\r\n" << num[0];  // no line end at the end
      std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
      ASSERT_EQ(LISnrC(2), 0);
      LISPOL = -2;
    } else if (source == "search") {
      searchAuthor("Ewa");
      code = -55;
    }
    RDpro = 55;
    ZMrob[1] = kSub245b;
    ZMrob[2] = -1;
    EXPECT_EQ(LISpro1(code), 0);
    EXPECT_EQ(log(), c.expected);
    EXPECT_EQ(docstest::lastMessage(), 0);
    expectAudit();
  }
}

// From 1 to 99999999 over small blocks (documents of several blocks) with
// one document deleted: numbers that start no document are passed over
// silently and not counted, and the end of the file ends the run.
TEST_F(Driver, RangePastTheEnd) {
  make("kat", 64);
  ASSERT_EQ(CZYTbaz(0, num[1]), 0);
  nrdok = num[1];
  ASSERT_EQ(KLbaz(0, -1, -1), 0);
  ASSERT_EQ(USUZbaz(0, nrdok), 0);
  LISPOL = -1;
  LISTAp = 1;
  LISTAk = 99999999;
  RDpro = 55;
  ZMrob[1] = kSub245b;
  ZMrob[2] = -1;
  wsklog = 0;
  ASSERT_EQ(LISpro1(55), 0);
  EXPECT_EQ(docstest::lastMessage(), 0);
  // The last progress line: the number past the end, the ordinal that five
  // existing documents leave.
  const std::string row = qeltest::screen_row(22);
  EXPECT_NE(row.find("(6/?)"), std::string::npos) << row;
  EXPECT_EQ(row.substr(0, 23), "opracowywany dokument: ");
  for (int at : {1, 3, 5}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(CZYTbaz(0, num[static_cast<size_t>(at - 1)]), 0);
    EXPECT_NE(std::string(OPIdok1.h.modDate, 6), "      ");
  }
  expectAudit();
}

// Deleting five listed documents, the third refused: only the third stays
// in the list, the others are deleted and none of them is written again.
TEST_F(Driver, DeletionWithARefusal) {
  make("kat");
  LISPOL = 0;
  for (int k = 0; k < 5; ++k) LISTA[LISPOL++] = num[static_cast<size_t>(k)];
  g_refused.insert(num[2]);
  qeltest::feed_keys("TAK");
  EXPECT_EQ(LISpro(1), 0);
  EXPECT_TRUE(qeltest::script_used());
  ASSERT_EQ(LISPOL, 1);
  EXPECT_EQ(LISTA[0], num[2]);
  EXPECT_EQ(log(), "G U1 U2 U4 U5 X");
  for (int at = 1; at <= 6; ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(stored(at).empty(), at != 3 && at != 6);
  }
  expectAudit();
}

// A negative code runs over the search, and still is the deletion: its
// confirmation asks for T, A, K, its progress line names it, and the
// documents it deletes are not written.
TEST_F(Driver, NegativeCodeIsTheSameOperation) {
  make("kat");
  searchAuthor("Ewa");
  qeltest::feed_keys("T \\Ente");  // no A, K: refused
  EXPECT_EQ(LISpro(-1), 0);
  EXPECT_EQ(log(), "");
  qeltest::feed_keys("TAK");
  EXPECT_EQ(LISpro(-1), 0);
  EXPECT_EQ(log(), "G U5 X");
  EXPECT_EQ(qeltest::screen_row(22).substr(0, 20), MZ("skreślany dokument: "));
  EXPECT_EQ(stored(5), "");
  expectAudit();
}

TEST_F(Driver, Confirmations) {
  make("kat");
  listAll();
  struct Case {
    int code;
    const char* keys;
    int result;
  } cases[] = {
      {1, "TAK", 0},   {1, "TAX", -1}, {1, "t", -1}, {1, "T \\F1", -1}, {55, "T", 0},
      {55, "t", -1},   {-55, "T", 0},  {-1, "TA \\Ente", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(LIStak(c.code), c.result);
    EXPECT_TRUE(qeltest::script_used());
  }
}

// A run whose operation leaves its dialog writes nothing; reports go to the
// screen again.
TEST_F(Driver, LeftDialogRestoresReports) {
  make("kat");
  listAll();
  qeltest::feed_keys("T \\Ente");
  EXPECT_EQ(LISpro(9), -1);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(BLwe, 1);
  EXPECT_EQ(FDwl, -1);
  EXPECT_EQ(log(), "");
}

// What follows the last document of the operations that have something
// there, run on the search: setting a superior writes the superior after
// the last document; the print to a file writes no change-log lines
// whichever the source.
TEST_F(Driver, NegativeCodeFinishesAsItsOperation) {
  make("kat");
  qeltest::SavedGlobals saved0{SpecTyp, LISkod};
  searchAuthor("Ewa");
  RDpro = 11;
  ZMrob[0] = num[0];
  ZMrob[1] = 0;
  EXPECT_EQ(LISpro1(-11), 0);
  EXPECT_EQ(log(), "G M5 M1 X");
  ASSERT_EQ(CZYTbaz(0, num[0]), 0);
  EXPECT_EQ(OPIdok1.h.subordinates, 1);
  searchAuthor("Ewa");
  SpecTyp = 0;
  RDpro = 100;
  EXPECT_EQ(LISpro1(-100), 0);
  EXPECT_EQ(log(), "G M5 M1 X G X");
  qeltest::SavedGlobals saved{EKRdlw, DRUods, DRUnrw, NrMARC};
  EKRdlw = 80;
  DRUods = 0;
  NrMARC = 0;
  FDwy = plat::open("wy.txt", O_WRONLY | O_CREAT | O_TRUNC, 0664);
  ASSERT_GE(FDwy, 0);
  searchAuthor("Ewa");
  RDpro = 1016;
  EXPECT_EQ(LISpro1(-1016), 0);
  plat::close_settled(FDwy);
  FDwy = -1;
  std::string printed;
  ASSERT_TRUE(plat::read_file("wy.txt", printed));
  EXPECT_NE(printed.find("Piaty"), std::string::npos) << printed;
  EXPECT_EQ(log(), "G M5 M1 X G X");
  expectAudit();
}

// The macro operation shows each document's action menu, whose keys come
// from the macro chosen before the run, played from its start for every
// document: here F3, which runs the program's modification (it saves for
// itself, so the driver writes nothing), and F10.
std::vector<int32_t> g_modified;

}  // namespace

}  // namespace driver_test

// The core's hook, bound by name: it stands outside the file's namespace.
int MOD() {
  using namespace driver_test;
  g_modified.push_back(nrdok);
  return 0;
}

namespace driver_test {

namespace {

TEST_F(Driver, MacroRunsTheActionMenuOnEachDocument) {
  make("kat");
  LISPOL = 2;
  LISTA[0] = num[3];
  LISTA[1] = num[0];
  qeltest::SavedGlobals saved{wskop1, wskop2, MACsta, MAClic, MAClicD, HLPbuf};
  wskop1 = wskop2 = 'w';
  const unsigned char macro[] = {2, 61, 2, 68, 0};  // F3, F10
  std::memcpy(HLPbuf, macro, sizeof macro);
  g_modified.clear();
  RDpro = 62;
  EXPECT_EQ(LISpro1(62), 0);
  EXPECT_EQ(g_modified, (std::vector<int32_t>{num[3], num[0]}));
  EXPECT_EQ(MACsta & 2, 0);
  EXPECT_EQ(log(), "G X");
  expectAudit();
}

// The write of a changed document fails: the document stays as stored and
// so do its keys (the step had replaced its title keys by the new order's).
TEST_F(Driver, FailedWriteKeepsTheStoredKeys) {
  make("kat");
  LISPOL = 1;
  LISTA[0] = num[0];
  const std::string before = stored(1);
  batchtest::failNextDocumentWrite();
  RDpro = 55;
  ZMrob[1] = kSub245b;
  ZMrob[2] = -1;
  EXPECT_EQ(LISpro1(55), 0);
  storetest::removeFaults();
  // The run writes under a journal (the write access takes one for it):
  // the failure is said as the full disk it met, and its group put back.
  EXPECT_EQ(docstest::lastMessage(), 105);
  EXPECT_EQ(log(), "G X");
  EXPECT_EQ(stored(1), before);
  expectAudit();
}

// In search-with-modification access the documents a run changes go to the
// disk together: one commit of both files for the run (at most its eight
// syncs: the journals, the states M, the data, the closing headers), not
// commits of their own for every document and its keys.
TEST_F(Driver, ChangedDocumentsShareOneCommit) {
  make("kat", 502, 'c', 1);
  listAll();
  RDpro = 55;
  ZMrob[1] = kSub245b;
  ZMrob[2] = -1;
  storetest::installFaults(storetest::FaultPlan{});
  storetest::clearFaultLog();
  EXPECT_EQ(LISpro1(55), 0);
  int syncs = 0;
  for (const storetest::LoggedCall& c : storetest::faultLog())
    if (c.op == static_cast<int>(plat::FileOp::Sync)) ++syncs;
  storetest::removeFaults();
  EXPECT_LE(syncs, 8);
  EXPECT_EQ(log(), "G M1 M3 M5 X");
  EXPECT_EQ(docstest::lastMessage(), 0);
  expectAudit();
}

// Ordering by the structure puts 245 b before c in the 3rd document's title,
// which changes its composite key: the keys follow.  Ordering the runs of
// 650 by x changes no key.
TEST_F(Driver, OrderingKeepsTheKeys) {
  make("kat");
  listAll();
  RDpro = 58;
  ZMrob[0] = 'U';
  ZMrob[1] = 'T';
  EXPECT_EQ(LISpro1(58), 0);
  RDpro = 59;
  ZMrob[1] = kField650;
  ZMrob[2] = kSub650x;
  ZMrob[3] = 'R';
  EXPECT_EQ(LISpro1(59), 0);
  EXPECT_EQ(log(), "G M3 X G M1 X");
  expectAudit();
}

// Runs killed at a write of the run (a child process, SIGKILLed) and
// repaired: every document is wholly in its old or its new form, and the
// index agrees with the documents.
TEST_F(Driver, KilledRunIsRepaired) {
  make("kat", 128, 'w', 1);
  qelfix::close();
  const storetest::Bytes baz0 = storetest::readFile("KAT.BAZ"), ind0 = storetest::readFile("KAT.IND");
  auto writes = [] {
    int32_t n = 0;
    for (const storetest::LoggedCall& c : storetest::faultLog())
      if (c.op == static_cast<int>(plat::FileOp::Write)) ++n;
    return n;
  };
  // The run; *inRun gets the writes made until it ended.
  auto run = [&](int32_t* inRun) {
    if (qelfix::open("kat", 'w', 1) != 0) return;
    listAll();
    RDpro = 56;
    ZMrob[1] = kSub245b;
    ZMrob[2] = -1;
    LISpro1(56);
    if (inRun) *inRun = writes();
    qelfix::close();
  };
  // The forms before and after a whole run, and the writes of the run.
  std::map<int, std::string> before, after;
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  for (int at = 1; at <= 6; ++at) before[at] = stored(at);
  qelfix::close();
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int status = storetest::runChild([&] {
    storetest::installFaults(storetest::FaultPlan{});
    int32_t inRun = 0;
    run(&inRun);
    (void)!::write(pipefd[1], &inRun, sizeof inRun);
  });
  ::close(pipefd[1]);
  int32_t inRun = 0;
  ASSERT_EQ(::read(pipefd[0], &inRun, sizeof inRun), static_cast<ssize_t>(sizeof inRun));
  ::close(pipefd[0]);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_GT(inRun, 10);
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  for (int at = 1; at <= 6; ++at) after[at] = stored(at);
  qelfix::close();
  EXPECT_NE(after[1], before[1]);

  std::mt19937 random(20240305);
  std::set<int32_t> points = {1, inRun};
  while (points.size() < 12) points.insert(1 + static_cast<int32_t>(random() % static_cast<uint32_t>(inRun)));
  for (int32_t w : points) {
    SCOPED_TRACE("killed at write " + std::to_string(w));
    storetest::writeFile("KAT.BAZ", baz0);
    storetest::writeFile("KAT.IND", ind0);
    ::unlink("KAT.BA~");
    ::unlink("KAT.IN~");
    status = storetest::runKilledAtWrite(w, [&] { run(nullptr); });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(btREST("KAT.BAZ", 0, nullptr) % 4, 0);
    ASSERT_EQ(btREST("KAT.IND", 0, nullptr) % 4, 0);
    EXPECT_EQ(storetest::checkSound("KAT.BAZ"), "");
    EXPECT_EQ(storetest::checkSound("KAT.IND"), "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    for (int at = 1; at <= 6; ++at) {
      SCOPED_TRACE(at);
      const std::string got = stored(at);
      EXPECT_TRUE(got == before[at] || got == after[at]);
    }
    expectAudit();
  }
}

}  // namespace

}  // namespace driver_test
