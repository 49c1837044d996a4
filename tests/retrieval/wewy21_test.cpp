// The import driver: every kind against a document found or not found by
// its identifier, the trial run, numbering of kinds P and S, the hierarchy
// of a MARC import, an export imported again into an empty database, the
// duplicate signal, and the refusals that keep a stored document whole.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"
#include "tests/support/globals.h"
#include "tests/support/inproc.h"

namespace wewy21_test {

namespace {

// The documents the test reader hands to the driver, one per call.
std::deque<qelfix::Document> g_inputs;
int g_reads = 0;
// The most blocks the journal listed when an input was read.
int g_journalPeak = 0;
// Writes of the file layer so far (counted by the sweep's injector), and,
// while recording, where each write open of the import began: the
// documents stored before it and the writes made before it.
int g_writes = 0;
bool g_recordGroups = false;
std::vector<std::pair<int, int>> g_groupStarts;

}  // namespace

}  // namespace wewy21_test

// The import's reader: the next queued document laid out into the edit
// buffer with its header, as a program's reader leaves it.
// Bound by name, it stands outside the file's namespace.
int WPRjedc() {
  using namespace wewy21_test;
  if (g_inputs.empty()) return -1;
  ++g_reads;
  g_journalPeak = std::max(g_journalPeak, static_cast<int>(btKRON.count));
  // Nothing journaled yet: a write open (a group) begins with this document.
  if (g_recordGroups && btKRON.count == 0) g_groupStarts.emplace_back(g_reads - 1, g_writes);
  const qelfix::Document d = g_inputs.front();
  g_inputs.pop_front();
  if (!qelfix::load(d)) return 1;
  BUFDPR(1);
  return 0;
}

namespace wewy21_test {

namespace {

// A stored document as (element name, text) lines, fields as "F:name".
using Shape = std::vector<std::string>;

Shape shapeOf(int32_t n) {
  Shape s;
  if (CZYTbaz(0, n) != 0) return s;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
    if (!CZYpole(e)) {
      s.push_back("F:" + name);
      continue;
    }
    const unsigned char* t = BUFOR1 + OPIdok1.e[i].position;
    int k = 0;
    while (t[k] != kTextEnd) ++k;
    s.push_back(name + "=" + std::string(reinterpret_cast<const char*>(t), k));
  }
  return s;
}

// Every readable document: number -> shape.
std::map<int32_t, Shape> allDocs() {
  std::map<int32_t, Shape> m;
  for (int32_t n = 1;; ++n) {
    const int r = CZYTbaz(0, n);
    if (r == -1) break;
    if (r == 0) m[n] = shapeOf(n);
  }
  return m;
}

qelfix::Document doc(const std::string& lines, int32_t superior = 0) {
  qelfix::Document d;
  EXPECT_TRUE(qelfix::parseDocument(lines, d)) << lines;
  d.superior = superior;
  return d;
}

const char* const kImportStructure =
    "index AU autor 40 flags 02\n"
    "index SY sygn 20 flags 10 unique\n"
    "field 001\nsub b\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a\n"
    "field 650\nsub x\n"
    "field 900\nsub a index SY\n";

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::make_unique<qeltest::SavedGlobals>(RDimp, RDimp1, RDwe, ZMrob, BLwe, BLwe1, BLwe2, MENwskIm,
                                                     MENwskI, WskNrd1, WskNrd3, WskOvr1, NRmin, nrdok, BLAtek);
    RDwe = 0;
    BLwe = 0;
    BLwe2 = 0;
    MENwskIm = 0;
    MENwskI = 0;
    WskNrd1 = WskNrd3 = WskOvr1 = 0;
    g_inputs.clear();
    g_reads = 0;
  }
  void TearDown() override {
    g_inputs.clear();
    qeltest::drop_script();
    rettest::closeAll();
  }
  std::vector<int32_t> build(const std::string& docs) {
    static int built = 0;
    name_ = "imp" + std::to_string(++built);
    return rettest::fresh(name_, std::string(kImportStructure) + docs);
  }
  int element(const char* field, const char* sub = nullptr) {
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(field), static_cast<int>(std::strlen(field)));
    if (!sub) return f;
    return SZSTRQ(reinterpret_cast<const unsigned char*>(sub), static_cast<int>(std::strlen(sub)), f);
  }
  // One field range: from the field through the field before `end`.
  void range(const char* first, const char* end) {
    ZMrob[0] = element(first);
    ZMrob[1] = element(end);
    ZMrob[2] = -1;
  }
  // Imports the queued documents as one batch: the count stored.
  int32_t run() {
    int32_t count = 0, errors = 0;
    WPRall1(&count, &errors);
    return count;
  }
  qeltest::ScratchDir dir_;
  std::unique_ptr<qeltest::SavedGlobals> saved_;
  std::unique_ptr<qeltest::SavedGlobals> saved_export_;
  std::string name_;
};

// ---- the kinds

struct KindCase {
  int kind;  // index into "PSWDFT"
  bool found;
  int32_t stored;        // documents the batch counts
  const char* existing;  // the shape of the document that was there
  bool added;            // a new document was added
};

class Kinds : public Import, public ::testing::WithParamInterface<KindCase> {};

const char* const kOld = "F:900|a=S-1|F:100|a=Stary autor|F:245|a=Stary tytul";
const char* const kReplaced = "F:900|a=S-1|F:100|a=Nowy autor|F:650|x=nowe haslo|F:245|a=Stary tytul";
const char* const kMerged = "F:900|a=S-1|F:100|a=Stary autor|F:245|a=Stary tytul|F:650|x=nowe haslo";

std::string joined(const Shape& s) {
  std::string t;
  for (const std::string& l : s) t += (t.empty() ? "" : "|") + l;
  return t;
}

TEST_P(Kinds, FoundAndNotFound) {
  const KindCase& c = GetParam();
  const std::vector<int32_t> n = build("doc\n900 $a S-1\n100 $a Stary autor\n245 $a Stary tytul\n");
  RDimp = c.kind;
  RDimp1 = element("900", "a");
  // W, F keep 245 of the stored document; D, T append 650 of the input.
  const bool keeps = c.kind == 2 || c.kind == 4;
  range(keeps ? "245" : "650", keeps ? "650" : "900");
  g_inputs.push_back(doc(std::string("900 $a ") + (c.found ? "S-1" : "S-9") +
                         "\n100 $a Nowy autor\n650 $x nowe haslo\n"));
  EXPECT_EQ(run(), c.stored);
  const auto docs = allDocs();
  EXPECT_EQ(joined(docs.at(n[0])), c.existing);
  EXPECT_EQ(docs.size(), c.added ? 2u : 1u);
  if (c.added) {
    const Shape& added = docs.rbegin()->second;
    EXPECT_EQ(joined(added), std::string("F:900|a=") + (c.found ? "S-1" : "S-9") +
                                 "|F:100|a=Nowy autor|F:650|x=nowe haslo");
  }
}

const KindCase kKinds[] = {
    {0, true, 1, kOld, true},   {0, false, 1, kOld, true},       // P: always a new document
    {1, true, 1, kOld, true},   {1, false, 1, kOld, true},       // S: the same, without keys
    {2, true, 1, kReplaced, false}, {2, false, 1, kOld, true},   // W: replace, or add
    {3, true, 1, kMerged, false},   {3, false, 1, kOld, true},   // D: append fields, or add
    {4, true, 1, kReplaced, false}, {4, false, 0, kOld, false},  // F: replace, or skip
    {5, true, 1, kMerged, false},   {5, false, 0, kOld, false},  // T: append fields, or skip
};
INSTANTIATE_TEST_SUITE_P(Table, Kinds, ::testing::ValuesIn(kKinds));

// A replacement takes the old keys away and gives the new ones, and keeps
// the number and entry date.
TEST_F(Import, AReplacementMovesTheKeys) {
  const std::vector<int32_t> n = build("doc date 200101\n900 $a S-1\n100 $a Stary autor\n");
  RDimp = 2;
  RDimp1 = element("900", "a");
  ZMrob[0] = -1;
  g_inputs.push_back(doc("900 $a S-1\n100 $a Nowy autor\n"));
  EXPECT_EQ(run(), 1);
  std::vector<std::string> authors;
  for (const auto& [sym, key, ref] : qelfix::dumpIndexes(0))
    if (sym == "AU") authors.push_back(key.substr(0, 4) + "/" + std::to_string(ref == n[0]));
  EXPECT_EQ(authors.size(), 1u);
  ASSERT_EQ(CZYTbaz(0, n[0]), 0);
  EXPECT_EQ(std::string(OPIdok1.h.entryDate, 6), "200101");
  EXPECT_NE(OPIdok1.h.modDate[0], ' ');
}

// The identifier is coded as its index codes keys: the index skips text in
// parentheses, so "S-1 (kopia)" finds the document stored as "S-1 (a)".
TEST_F(Import, TheIdentifierIsCodedAsItsIndexCodes) {
  const std::vector<int32_t> n = build("doc\n900 $a S-1 (a)\n245 $a Stary\n");
  RDimp = 5;
  RDimp1 = element("900", "a");
  range("650", "900");
  g_inputs.push_back(doc("900 $a S-1 (kopia)\n650 $x dopisane\n"));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(joined(shapeOf(n[0])), "F:900|a=S-1 (a)|F:245|a=Stary|F:650|x=dopisane");
}

TEST_F(Import, KindDWhoseRangesHoldNothingLeavesTheDocument) {
  const std::vector<int32_t> n = build("doc\n900 $a S-1\n245 $a Stary\n");
  RDimp = 3;
  RDimp1 = element("900", "a");
  range("650", "900");
  g_inputs.push_back(doc("900 $a S-1\n100 $a Nowy\n"));
  EXPECT_EQ(run(), 1);  // counted as imported
  EXPECT_EQ(joined(shapeOf(n[0])), "F:900|a=S-1|F:245|a=Stary");
}

// A stored document that the index names but that cannot be read is an
// error of the input, not an import.
TEST_F(Import, AnUnreadableTargetIsNotCounted) {
  const std::vector<int32_t> n = build("doc\n900 $a S-1\n245 $a Stary\n");
  ASSERT_EQ(USUZbaz(0, n[0]), 0);  // the key stays behind
  RDimp = 3;
  RDimp1 = element("900", "a");
  range("650", "900");
  g_inputs.push_back(doc("900 $a S-1\n650 $x nowe\n"));
  int32_t count = 0, errors = 0;
  WPRall1(&count, &errors);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(qeltest::last_message(), 804);
}

// A replacement whose kept fields do not fit beside the input is refused:
// the stored document stays as it was.
TEST_F(Import, AReplacementThatCannotKeepItsFieldsIsRefused) {
  const std::string big(DLBUF / 2, 'x');
  const std::vector<int32_t> n = build("doc\n900 $a S-1\n245 $a " + big + "\n");
  RDimp = 2;
  RDimp1 = element("900", "a");
  range("245", "650");
  g_inputs.push_back(doc("900 $a S-1\n650 $x " + big + "\n"));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(qeltest::last_message(), 570);
  EXPECT_EQ(joined(shapeOf(n[0])), "F:900|a=S-1|F:245|a=" + big);
}

// ---- trial run, numbering

TEST_F(Import, ATrialRunChangesNothing) {
  build("doc\n900 $a S-1\n100 $a A\n");
  const auto before = allDocs();
  const auto keysBefore = qelfix::dumpIndexes(0);
  MENwskIm = kMenImTrialImport;
  for (int kind = 0; kind < 6; ++kind) {
    RDimp = kind;
    RDimp1 = element("900", "a");
    ZMrob[0] = -1;
    g_inputs.push_back(doc("900 $a S-1\n100 $a B\n"));
    g_inputs.push_back(doc("900 $a S-2\n100 $a C\n"));
    EXPECT_EQ(run(), 2) << kind;  // every input read and counted
  }
  EXPECT_EQ(allDocs(), before);
  EXPECT_EQ(qelfix::dumpIndexes(0), keysBefore);
}

// Kind P may take the number of a deleted document, as the import allows; kind S
// always numbers after the highest.
TEST_F(Import, NumbersOfKindsPAndS) {
  const std::vector<int32_t> n = build("doc\n100 $a A\ndoc\n100 $a B\ndoc\n100 $a C\n");
  ASSERT_EQ(USUZbaz(0, n[1]), 0);
  RDimp = 0;
  g_inputs.push_back(doc("100 $a P\n"));
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(joined(shapeOf(n[1])), "F:100|a=P");
  ASSERT_EQ(USUZbaz(0, n[0]), 0);
  RDimp = 1;
  NRmin = 2147000000;
  g_inputs.push_back(doc("100 $a S\n"));
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(CZYTbaz(0, n[0]), 1);  // the gap stays
  EXPECT_GT(NRmin, n[2]);
  EXPECT_EQ(joined(shapeOf(NRmin)), "F:100|a=S");
}

// ---- the hierarchy of a MARC import

TEST_F(Import, TheHierarchySequence) {
  build("");
  RDwe = 1;
  RDimp = 0;
  const char* const levels[] = {"G", "P", "S", "S", "P", "S", "G"};
  for (const char* l : levels) g_inputs.push_back(doc(std::string("001 $b ") + l + "\n245 $a " + l + "\n"));
  EXPECT_EQ(run(), 7);
  std::vector<int32_t> number;
  std::vector<int32_t> superior, subordinates;
  for (const auto& [num, shape] : allDocs()) {
    ASSERT_EQ(CZYTbaz(0, num), 0);
    number.push_back(num);
    superior.push_back(OPIdok1.h.superior);
    subordinates.push_back(OPIdok1.h.subordinates);
  }
  ASSERT_EQ(number.size(), 7u);
  const std::vector<int32_t> sup = {0, number[0], number[1], number[1], number[0], number[4], 0};
  EXPECT_EQ(superior, sup);
  EXPECT_EQ(subordinates, (std::vector<int32_t>{2, 2, 0, 0, 1, 0, 0}));
  int links = 0;
  for (const auto& [sym, key, ref] : qelfix::dumpIndexes(0)) links += sym == "00";
  EXPECT_EQ(links, 5);
}

// A batch stopped after a duplicate still writes the subordinate count
// its top document has gathered.
TEST_F(Import, AStoppedBatchWritesThePendingCounts) {
  const std::vector<int32_t> n = build("doc\n900 $a S-1\n");
  RDwe = 1;
  RDimp = 0;
  BLwe2 = 1;
  g_inputs.push_back(doc("001 $b G\n245 $a g\n"));
  g_inputs.push_back(doc("001 $b P\n245 $a p\n900 $a S-1\n"));
  g_inputs.push_back(doc("001 $b P\n245 $a nieczytany\n"));
  rettest::keys("N");
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(g_reads, 2);
  const auto docs = allDocs();
  ASSERT_EQ(docs.size(), 3u);
  const int32_t top = std::next(docs.begin())->first;
  ASSERT_NE(top, n[0]);
  ASSERT_EQ(CZYTbaz(0, top), 0);
  EXPECT_EQ(OPIdok1.h.subordinates, 1);
}

// An S with no part document before it is stored without a link.
TEST_F(Import, ALoneSubordinateHasNoLink) {
  build("");
  RDwe = 1;
  RDimp = 0;
  g_inputs.push_back(doc("001 $b G\n245 $a g\n"));
  g_inputs.push_back(doc("001 $b s\n245 $a s\n"));
  EXPECT_EQ(run(), 2);
  for (const auto& [num, shape] : allDocs()) {
    ASSERT_EQ(CZYTbaz(0, num), 0);
    EXPECT_EQ(OPIdok1.h.superior, 0);
    EXPECT_EQ(OPIdok1.h.subordinates, 0);
  }
}

// ---- the duplicate signal

TEST_F(Import, AnsweringNoToADuplicateStopsAfterIt) {
  build("doc\n900 $a S-1\n");
  RDimp = 0;
  BLwe2 = 1;
  g_inputs.push_back(doc("900 $a S-1\n245 $a pierwszy\n"));
  g_inputs.push_back(doc("900 $a S-2\n245 $a drugi\n"));
  rettest::keys("N");
  int32_t count = 0, errors = 0;
  WPRall1(&count, &errors);
  EXPECT_EQ(count, 1);  // stored, with its refused key reported
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(g_reads, 1);
  EXPECT_EQ(allDocs().size(), 2u);
}

// The import's question after a refused key (the duplicate signal on):
// T, also lower-case, goes on and is not asked again (0); N, Enter and Esc
// stop the import after the document (2); with the signal off or already
// answered nothing is asked.  The question's row is cleared.
TEST(ImportQuestion, GoOnOrStopAfterARefusedKey) {
  const struct {
    int we2;
    const char* keys;  // "" not asked
    int after;
  } cases[] = {
      {1, "T", 0}, {1, "t", 0}, {1, "N", 2}, {1, "\\ENTE", 2}, {1, "\\ESC", 2}, {0, "", 0}, {2, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.we2) + " " + c.keys);
    BLwe2 = c.we2;
    qeltest::feed_keys(*c.keys ? c.keys : "X");
    EXPECT_EQ(WPRkont(), 0);
    EXPECT_EQ(BLwe2, c.after);
    EXPECT_EQ(qeltest::script_used(), *c.keys != 0) << "asked only with the signal on";
    EXPECT_EQ(qeltest::screen_row(24).find("Czy"), std::string::npos);
    qeltest::drop_script();
  }
  BLwe2 = 0;
}

// A refused key under each routing of the errors and each answer to the
// question: the log takes the pair once per refusal, N, Enter and Esc stop
// after the document, and without the question the import goes on.
TEST_F(Import, ARefusedKeyUnderEachRoutingAndAnswer) {
  const struct {
    int we, we2;
    const char* keys;
    int reads, errors, logged;  // documents read, of them with errors, pairs in the log
  } cases[] = {
      // Keys typed before the run are discarded: a script's answer reaches
      // the question as its end (no T); T itself is the question's own
      // table (WPRkont's).
      {0, 0, "", 3, 2, 0}, {0, 1, "N", 1, 1, 0}, {0, 1, "\\ENTE", 1, 1, 0},
      {2, 0, "", 3, 2, 2}, {2, 1, "N", 1, 1, 1}, {2, 1, "\\ESC", 1, 1, 1},
  };
  const std::string second = MZ("Tej wartości nie wprowadzono do indeksu!!! popraw ten błąd");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.we) + "/" + std::to_string(c.we2) + " " + c.keys);
    build("doc\n900 $a S-1\n");
    RDimp = 0;
    BLwe = c.we;
    BLwe2 = c.we2;
    ZAMlog();
    std::remove("qel.log");
    if (c.we == 2) { ASSERT_EQ(OTWlog(), 0); }
    g_inputs.clear();
    g_reads = 0;
    g_inputs.push_back(doc("900 $a S-1\n245 $a pierwszy\n"));
    g_inputs.push_back(doc("900 $a S-2\n245 $a drugi\n"));
    g_inputs.push_back(doc("900 $a S-1\n245 $a trzeci\n"));
    if (*c.keys) rettest::keys(c.keys);
    int32_t count = 0, errors = 0;
    WPRall1(&count, &errors);
    EXPECT_EQ(g_reads, c.reads);
    EXPECT_EQ(count, c.reads);
    EXPECT_EQ(errors, c.errors);
    EXPECT_TRUE(qeltest::script_used()) << "one question at most";
    ZAMlog();
    std::ifstream in("qel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pairs = 0;
    for (size_t at = log.find(second); at != std::string::npos; at = log.find(second, at + 1)) ++pairs;
    EXPECT_EQ(pairs, c.logged) << log;
    qeltest::drop_script();
    rettest::closeAll();
  }
  BLwe = 0;
  BLwe2 = 0;
}

// The documents of the sweep and of the long import: each with a key in
// both indexes.
qelfix::Document numbered(int i) {
  return doc("100 $a Autor " + std::to_string(i) + "\n245 $a Tytul numer " + std::to_string(i) + " z serii " +
             std::to_string(i % 97) + "\n900 $a S-" + std::to_string(i) + "\n");
}

// A long import under a journal starts a new journal whenever the list of
// journaled blocks passes the bulk writers' threshold (a few thousand
// blocks, not a couple of hundred), and every document arrives.
TEST_F(Import, TheJournalIsRestartedOnALongImport) {
  build("");
  rettest::closeAll();
  ASSERT_EQ(qelfix::open(name_, 'w', 1), 0);
  RDimp = 0;
  constexpr int kDocs = 12000;
  for (int i = 0; i < kDocs; ++i) g_inputs.push_back(numbered(i));
  g_journalPeak = 0;
  g_groupStarts.clear();
  g_recordGroups = true;
  EXPECT_EQ(run(), kDocs);
  g_recordGroups = false;
  EXPECT_GT(g_journalPeak, kBulkJournal / 2);
  EXPECT_LE(g_journalPeak, kBulkJournal + 100);
  // Restarted at least once after the first group.
  EXPECT_GE(g_groupStarts.size(), 2u);
  EXPECT_EQ(allDocs().size(), static_cast<size_t>(kDocs));
  qelfix::close();
}

// ---- an import killed in the middle of a group

int g_killAt = 0;
int killAtWrite(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Write && ++g_writes == g_killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}

// The files of the database name (its upper-cased name and an extension).
std::vector<std::string> filesOf(const std::string& name) {
  std::string up = name;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::string> out;
  for (const char* ext : {".BAZ", ".IND", ".ORG"}) out.push_back(up + ext);
  return out;
}

std::string slurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& f, const std::string& bytes) { std::ofstream(f, std::ios::binary) << bytes; }

// An import of groups of a few thousand journaled blocks, killed at write
// k of its second group, for every k of that group (every write with
// QEL_IMPORT_SWEEP=all, the long run; else a stride through the group and
// every write of its last stretch, where the group is committed): the
// repair (the replay of each file's journal, which for a kill late in the
// group holds thousands of records) leaves the documents of the first
// group, with their keys, and nothing of the second; or, killed after the
// second group's commit, both groups whole.  Each file is its own commit,
// the document file's first: killed between the two, the second group's
// documents are kept without their keys (never keys without documents).
TEST_F(Import, KilledAtAnyWriteOfAGroupTheRepairKeepsTheEarlierGroups) {
  build("");
  rettest::closeAll();
  const std::vector<std::string> files = filesOf(name_);
  std::vector<std::string> pristine;
  for (const std::string& f : files) pristine.push_back(slurp(f));
  RDimp = 0;
  // Documents of some 10 KB: a group is a few hundred of them, so that
  // each killed run is short.
  constexpr int kDocs = 1500;
  std::string notes;
  for (int k = 0; k < 5; ++k) notes += "650 $x " + std::string(1900, static_cast<char>('k' + k)) + "\n";
  std::vector<qelfix::Document> docs;
  for (int i = 0; i < kDocs; ++i)
    docs.push_back(doc("100 $a Autor " + std::to_string(i) + "\n" + notes + "900 $a S-" + std::to_string(i) + "\n"));
  auto queue = [&] { g_inputs.assign(docs.begin(), docs.end()); };
  // The recording run: where the groups begin.
  ASSERT_EQ(qelfix::open(name_, 'w', 1), 0);
  queue();
  g_writes = 0;
  g_killAt = -1;
  g_groupStarts.clear();
  g_recordGroups = true;
  plat::set_fault_injector(killAtWrite);
  EXPECT_EQ(run(), kDocs);
  plat::set_fault_injector(nullptr);
  g_recordGroups = false;
  qelfix::close();
  ASSERT_GE(g_groupStarts.size(), 3u) << "the documents fill fewer than three groups";
  const auto [before, firstWrite] = g_groupStarts[1];
  const auto [after, lastWrite] = g_groupStarts[2];
  ASSERT_GT(lastWrite - firstWrite, 100);
  // QEL_IMPORT_SWEEP=all kills at every write of the group; "all:i:n"
  // at every n-th from the i-th (a share of the sweep for one process).
  const char* all = std::getenv("QEL_IMPORT_SWEEP");
  const std::string sweep = all ? all : "";
  const bool every = sweep.rfind("all", 0) == 0;
  int share = 0, shares = 1;
  if (every && std::sscanf(sweep.c_str(), "all:%d:%d", &share, &shares) != 2) share = 0, shares = 1;
  const int span = lastWrite - firstWrite;
  const int stride = every ? 1 : std::max(1, span / 6);
  const int tail = every ? span : 16;
  std::fprintf(stderr, "groups begin after %d documents (%d writes) and %d (%d)\n", before, firstWrite, after,
               lastWrite);
  std::map<int, int> seen;  // documents after the repair, how often
  size_t longestJournal = 0;
  int checks = 0, between = 0;
  std::vector<int> kills;
  for (int k = firstWrite + 1; k <= lastWrite; ++k)
    if ((k - firstWrite - 1) % stride == 0 || k > lastWrite - tail) kills.push_back(k);
  for (int k : kills) {
    if (every && (k - firstWrite - 1) % shares != share) continue;
    SCOPED_TRACE("killed at write " + std::to_string(k) + " (group from " + std::to_string(firstWrite + 1) + " to " +
                 std::to_string(lastWrite) + ")");
    for (size_t f = 0; f < files.size(); ++f) spit(files[f], pristine[f]);
    for (const char* j : {".BA~", ".IN~", ".OR~"}) std::remove((files[0].substr(0, files[0].size() - 4) + j).c_str());
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (qelfix::open(name_, 'w', 1) != 0) ::_exit(2);
      queue();
      g_writes = 0;
      g_killAt = k;
      plat::set_fault_injector(killAtWrite);
      run();
      ::_exit(4);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The repair: each file left open for writing is put back by its
    // journal.
    for (const std::string& f : files) {
      const std::string journal = f.substr(0, f.size() - 1) + "~";
      std::ifstream j(journal, std::ios::binary | std::ios::ate);
      if (j) longestJournal = std::max(longestJournal, static_cast<size_t>(j.tellg()));
      const int rc = btREST(f.c_str(), 0, nullptr);
      ASSERT_TRUE(rc == RS_OK || rc == RS_MENDED) << f << " " << rc;
    }
    ASSERT_EQ(qelfix::open(name_, 'r'), 0);
    size_t readable = 0;
    for (int32_t n = 1, r; (r = CZYTbaz(0, n)) != -1; ++n) readable += r == 0;
    const size_t docs = readable;
    const std::vector<qelfix::Key> stored = qelfix::dumpIndexes(0);
    qelfix::close();
    ++seen[static_cast<int>(docs)];
    ASSERT_TRUE(docs == static_cast<size_t>(before) || docs == static_cast<size_t>(after)) << docs;
    // The index file is committed after the document file: its keys are
    // those of the first group, or of both; never a key without its
    // document.  Every so often, and whenever both files hold the same
    // groups, the indexes rebuilt from the documents hold exactly these keys.
    int sy = 0;
    for (const auto& [symbol, key, ref] : stored) sy += symbol == "SY";
    ASSERT_TRUE(sy == before || sy == after) << sy;
    EXPECT_LE(sy, static_cast<int>(docs));
    if (sy < static_cast<int>(docs)) {
      ++between;
    } else if (++checks % 16 == 1 || k == lastWrite) {
      EXPECT_EQ(stored, qelfix::rebuiltKeys(name_, name_ + "r"));
    }
  }
  std::fprintf(stderr, "kills: %d kept the first group, %d both, %d between the two files' commits\n", seen[before],
               seen[after] - between, between);
  EXPECT_GT(seen[before], 0);
  // The journal replayed held the records of thousands of blocks (8 bytes
  // each for the blocks the group added, most of them).
  EXPECT_GT(longestJournal, static_cast<size_t>(kBulkJournal / 2) * 8);
}

// In search-with-modification access the documents of an import go to the
// disk in groups, each one commit of both files (at most its eight syncs),
// not one or more commits a document; every document arrives with its keys.
int g_syncs = 0;
int countSyncs(plat::FileOp op, int, uint32_t, uint32_t*) {
  if (op == plat::FileOp::Sync) ++g_syncs;
  return 0;
}

TEST_F(Import, StoredDocumentsAreCommittedInGroups) {
  build("");
  rettest::closeAll();
  ASSERT_EQ(qelfix::open(name_, 'c', 1), 0);
  RDimp = 0;
  constexpr int kDocs = 250;
  for (int i = 0; i < kDocs; ++i)
    g_inputs.push_back(doc("100 $a Autor " + std::to_string(i) + "\n900 $a S-" + std::to_string(i) + "\n"));
  g_syncs = 0;
  plat::set_fault_injector(countSyncs);
  EXPECT_EQ(run(), kDocs);
  plat::set_fault_injector(nullptr);
  // Groups of 100, or fewer where the journal's list grows long: far fewer
  // commits than documents.
  EXPECT_GT(g_syncs, 0);
  EXPECT_LE(g_syncs, 8 * 6);
  EXPECT_EQ(allDocs().size(), static_cast<size_t>(kDocs));
  int keys = 0;
  for (const auto& [symbol, key, ref] : qelfix::dumpIndexes(0))
    if (symbol == "SY") ++keys;
  EXPECT_EQ(keys, kDocs);
  qelfix::close();
}

// ---- the options dialog

TEST_F(Import, TheOptionsDialog) {
  build("");
  // Kind W, errors into the log, the identifier (an unindexed subfield is
  // refused first), one range of kept fields.
  rettest::keys("wr 245\\SPAC a\\ENTE \\ESC 900\\SPAC a\\ENTE 245\\ENTE 245\\ENTE \\ENTE");
  ASSERT_EQ(WPRjak0(), 0);
  EXPECT_EQ(RDimp, 2);
  EXPECT_EQ(BLwe, 2);
  EXPECT_EQ(RDimp1, element("900", "a"));
  EXPECT_EQ(ZMrob[0], element("245"));
  EXPECT_EQ(ZMrob[1], element("650"));
  EXPECT_EQ(ZMrob[2], -1);
  ZAMlog();
  // Kind T needs a range; F10 cancels.
  rettest::keys("tn900\\SPAC a\\ENTE \\ENTE");
  EXPECT_EQ(WPRjak0(), -1);
  rettest::keys("\\F0");
  EXPECT_EQ(WPRjak0(), -1);
}

// The field question of the dialog: the label, then the name typed after
// it; an unknown name is refused with message 275, an empty one cancels.
TEST_F(Import, TheFieldQuestion) {
  build("");
  const struct {
    const char* name;
    const char* typed;
    const char* field;  // nullptr: the result below
    int result;
  } cases[] = {
      {"known field", "245\\ENTE", "245", 0},
      {"another field", "650\\ENTE", "650", 0},
      {"empty answer", "\\ENTE", nullptr, -2},
      {"no such field", "999\\ENTE \\ESC", nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CLREKR();
    rettest::keys(c.typed);
    const int got = WEWYpp(15 * 100 + 14, "od: ");
    EXPECT_EQ(got, c.field ? element(c.field) : c.result);
    std::string row;
    for (int k = 14; k < 18; ++k) row += static_cast<char>(EKRscaCc(15 * 80 + k));
    EXPECT_EQ(row, "od: ");
    if (c.field) {
      std::string typed;
      for (int k = 18; k < 21; ++k) typed += static_cast<char>(EKRscaCc(15 * 80 + k));
      EXPECT_EQ(typed, c.field) << "the name is read after the label";
    }
  }
}

// Each answer of the dialog stays on its question's row within the 80
// columns: from column 40, or ending at column 80 when it is longer than
// 40 ("R - tworzyć raport o błędach w zbiorze "qel.log"", 48); the row
// below keeps nothing of it.
TEST_F(Import, TheAnswersFitTheirRows) {
  build("");
  const struct {
    const char* key;
    int first, count;
    const char* answer;
  } cases[] = {
      {"p", 0, 7, "P - pełny (z indeksami)"},
      {"w", 0, 7, "W - wymiana lub dopisanie dokumentu"},
      {"n", 8, 4, "N - pomijać informacje o błędach"},
      {"r", 8, 4, "R - tworzyć raport o błędach w zbiorze \"qel.log\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CLREKR();
    rettest::keys(c.key);
    WPRjak01(6, c.first, c.count);
    std::string row, below;
    for (int k = 0; k < 80; ++k) {
      row += static_cast<char>(EKRscaCc(6 * 80 + k));
      below += static_cast<char>(EKRscaCc(7 * 80 + k));
    }
    const std::string answer = qelfix::mz(c.answer);
    const size_t at = answer.size() > 40 ? 80 - answer.size() : 40;
    EXPECT_EQ(row.substr(at, answer.size()), answer) << row;
    EXPECT_EQ(below.find_first_not_of(' '), std::string::npos) << below;
  }
}

// An identifier answer that ends right after its separator (blank, "/" or
// "$") names no subfield: it is refused with a message and asked again,
// and a whole answer after it is taken.
TEST_F(Import, AnIdentifierEndingAtItsSeparatorIsAskedAgain) {
  build("");
  for (const char* answer : {"900\\SPAC", "900/", "900$", "900\\SPAC \\SPAC", "900/$", "/", "$"}) {
    SCOPED_TRACE(answer);
    ZAMlog();
    rettest::keys(std::string("wr ") + answer + " \\ENTE \\ESC 900\\SPAC a\\ENTE 245\\ENTE 245\\ENTE \\ENTE");
    ASSERT_EQ(WPRjak0(), 0);
    EXPECT_EQ(RDimp1, element("900", "a"));
  }
  ZAMlog();
}

// ---- an export imported again

// The documents of MARC exchange text as the export writes it: a document
// starts at an empty line, a field line at its tag, continuation lines (five
// blanks) join their line, "~R" is '%' and "~~" is '~'.
std::vector<qelfix::Document> readMarc(const std::string& text) {
  std::string t;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 7, "\r\n     ") == 0) {
      i += 6;
      continue;
    }
    if (text.compare(i, 2, "\r\n") == 0) {
      t += '\n';
      ++i;
      continue;
    }
    t += text[i];
  }
  std::vector<qelfix::Document> docs;
  size_t at = 0;
  while (at < t.size()) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    const std::string line = t.substr(at, end - at);
    at = end + 1;
    if (line.empty()) {
      if (docs.empty() || !docs.back().fields.empty()) docs.emplace_back();
      continue;
    }
    qelfix::Occurrence o;
    o.field = line.substr(0, 3);
    size_t p = line.find('%');
    while (p != std::string::npos) {
      size_t q = line.find('%', p + 1);
      std::string body = line.substr(p + 2, (q == std::string::npos ? line.size() : q) - p - 2);
      if (q != std::string::npos) body.pop_back();  // the blank between subfields
      std::string value;
      for (size_t k = 0; k < body.size(); ++k) {
        if (body[k] == '~' && k + 1 < body.size() && (body[k + 1] == 'R' || body[k + 1] == '~')) {
          value += body[k + 1] == 'R' ? '%' : '~';
          ++k;
        } else {
          value += body[k];
        }
      }
      o.subs.emplace_back(std::string(1, line[p + 1]), value);
      p = q;
    }
    docs.back().fields.push_back(o);
  }
  if (!docs.empty() && docs.back().fields.empty()) docs.pop_back();
  return docs;
}

TEST_F(Import, AnExportImportedIntoAnEmptyDatabaseGivesEqualDocuments) {
  const std::string longText =
      "Bardzo dlugi tytul, ktory na pewno nie zmiesci sie w jednym wierszu zbioru wymiany i musi zostac "
      "przeniesiony do wierszy kontynuacji, slowo po slowie, bez dzielenia zadnego z nich";
  const std::vector<int32_t> n = build(
      "doc\n100 $a Mickiewicz, Adam\n245 $a " + longText + "\n650 $x 100% ~R ~~ znaki a|b ~'e\n"
      "doc\n900 $a S-7\n650 $x jeden\n650 $x dwa\n");
  const auto original = allDocs();
  saved_export_ = std::make_unique<qeltest::SavedGlobals>(RDwy, CzyNum, TABjak, EKSdlw, FDwy, FDwyTxt);
  RDwy = 1;
  CzyNum = 0;
  TABjak = 0;
  EKSdlw = 80;
  FDwy = plat::open("wymiana.txt", O_CREAT | O_WRONLY | O_TRUNC, 0664);
  FDwyTxt = 1;
  for (int32_t d : n) {
    ASSERT_EQ(CZYTbaz(0, d), 0);
    ASSERT_EQ(WYP1wpr(), 0);
  }
  plat::close_settled(FDwy);
  FDwy = -1;
  std::string text;
  ASSERT_TRUE(plat::read_file("wymiana.txt", text));
  for (const qelfix::Document& d : readMarc(text)) g_inputs.push_back(d);
  ASSERT_EQ(g_inputs.size(), 2u);
  build("");  // an empty database of the same structure
  RDimp = 0;
  EXPECT_EQ(run(), 2);
  std::vector<Shape> before, after;
  for (const auto& [num, s] : original) before.push_back(s);
  for (const auto& [num, s] : allDocs()) after.push_back(s);
  EXPECT_EQ(after, before);
}

}  // namespace

}  // namespace wewy21_test
