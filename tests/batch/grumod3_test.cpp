// Document tests, hierarchy links and dates, and the special bibliographic
// actions on fixture databases, in-process on the headless console (keys
// through a key script): the report lines of each test letter in the
// session log, attaching documents to a superior and refusing a cycle, the
// header repairs and entry dates, and the actions' documents text by text.
// After every run that writes, the index holds exactly the keys rebuilt
// from the stored documents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batch/GRUMOD3.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "batchtest.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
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

namespace grumod3_test {

namespace {

class Grumod3 : public docstest::DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    DAJAREB(1, 1);
    saved.emplace(LISPOL, LISTAp, LISTAk, FDlis, OczyQ, ZMrob, RDpro, LISkod, BLwe1, SpecTyp, StatT1, StatT2, StatT3,
                  GruNaW, CZYeof, DLBUF);
    LISPOL = 0;
    FDlis = -1;
    OczyQ = 0;
    for (int& z : ZMrob) z = -1;
  }
  void TearDown() override {
    saved.reset();
    DocsTest::TearDown();
  }

  // Builds the database and opens it for writing with the change log on.
  void make(const std::string& text, const std::string& name = "kat") {
    wsklog = 0;
    ASSERT_EQ(qelfix::build(name, text), "");
    num = qelfix::built();
    ASSERT_EQ(qelfix::open(name, 'w'), 0);
    wsklog = 1;
    db = name;
  }
  void listAll() {
    LISPOL = 0;
    for (int32_t n : num) LISTA[LISPOL++] = n;
  }
  int32_t at(int place) const { return num[static_cast<size_t>(place - 1)]; }
  // The place (1-n) of a document number, 0 for none.
  int place(int32_t n) const { return batchtest::placeOf(num, n); }
  // The change log: per line its letter and the place of its document.
  std::string changes() const { return batchtest::changeLog(db, num); }
  // The reports in the session log: each line without its date and time,
  // empty lines and the log's opening and closing lines left out, the
  // number of a "dokument: " line given as "#" and the document's place.
  std::vector<std::string> reports() const {
    static const std::regex stamp("^\\S+  \\d\\d:\\d\\d:\\d\\d  ");
    std::vector<std::string> out;
    for (std::string l : docstest::lines("qel.log")) {
      l = std::regex_replace(l, stamp, "");
      if (l.empty() || l.rfind("Otwarcie logu", 0) == 0 || l == MZ("Zamknięcie logu")) continue;
      if (l.rfind("dokument: ", 0) == 0) l = "dokument: #" + std::to_string(place(std::stoi(l.substr(10))));
      out.push_back(l);
    }
    return out;
  }
  // The document at a place as the text form writes it, one field
  // occurrence a line: "FIELD $SUB text ...".
  std::string render(int p) {
    if (CZYTbaz(0, at(p)) != 0) return "(unreadable)";
    std::string s;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const MaskElement& m = OPInaz.el[OPIdok1.e[i].element];
      const std::string name(reinterpret_cast<const char*>(m.name), m.nameLen);
      if (!CZYpoleN(i, 1)) {
        s += (s.empty() ? "" : "\n") + name;
        continue;
      }
      s += " $" + name + " ";
      for (int b = OPIdok1.e[i].position; b < BUFmy1 && BUFOR1[b] != kTextEnd; ++b) s += static_cast<char>(BUFOR1[b]);
    }
    return s;
  }
  // Closes the database; its index against the keys rebuilt from its
  // documents.
  void expectAudit() { batchtest::expectAudit(db, audits); }
  // Rewrites the header of the document at a place (no change-log line).
  void setHeader(int p, int32_t superior, int32_t subordinates) {
    ASSERT_EQ(CZYTbaz(0, at(p)), 0);
    OPIdok1.h.superior = superior;
    OPIdok1.h.subordinates = subordinates;
    wsklog = 0;
    EXPECT_EQ(PISZbaz(0, at(p)), 0);
    wsklog = 1;
  }
  // An index search for the documents of an author, set up as the criteria
  // editor leaves it.
  static void searchAuthor(const std::string& name) { batchtest::searchIndex1(name); }

  std::optional<qeltest::SavedGlobals> saved;
  std::vector<int32_t> num;
  std::string db;
  int audits = 0;
};

const char* kTested =
    "index AU autor 40\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a\nsub b\n"
    "field 490\nsub a\n";

// Each test letter through the whole operation (confirmation, dialog with
// reports into the session log, run over the list): the report lines.
TEST_F(Grumod3, ReportLinesPerTestLetter) {
  struct Case {
    const char* name;
    const char* docs;
    const char* keys;  // after the confirmation; "#1" stands for the first document's number
    std::vector<std::string> expected;
  } cases[] = {
      {"L",
       "doc\n245 $a X $b ab  c\n"
       "doc\n245 $a X $b abcdef\n"
       "doc\n245 $a X $b abcd $b abcdefghijklmnopq\n",
       "L R 245 \\Ente b \\Ente 4 \\Ente",
       {"dokument: #2", MZ("245 / b: zła długość: abcdef"), "dokument: #3",
        MZ("245 / b: zła długość: abcdefghijklmno...")}},
      {"D",
       "doc\n490 $a Nowy Sącz\n"
       "doc\n490 $a Nowy   Sącz\n"
       "doc\n490 $a Nowy Sącz 2\n"
       "doc\n490 $a Nowy $a Nowy Sączek\n",
       "D R 490 \\Ente a \\Ente #1 \\Ente",
       {"dokument: #4", MZ("490 / a: niedozwolona wartość: Nowy")}},
      {"X",
       "doc\n100 $a Ab\n"  // 3 text bytes, 2 entries, the header: 37
       "doc\n100 $a Abc\n",
       "X R 37 \\Ente",
       {"dokument: #2", MZ("Za długi")}},
      {"M",
       "doc\n100 $a A\n490 $a S\n"
       "doc\n100 $a B\n",
       "M R",
       {"dokument: #2", "490: brak"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink("qel.log");
    make(std::string(kTested) + c.docs, "tst" + std::to_string(++k));
    listAll();
    // The mask makes 490 obligatory.
    OPInaz.el[5].flags |= kMaskObligatory;
    const std::string keys = std::regex_replace(c.keys, std::regex("#1"), std::to_string(at(1)));
    qeltest::feed_keys("T " + keys);
    EXPECT_EQ(LISpro(10), 0);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(reports(), c.expected);
    EXPECT_EQ(changes(), "G X");
    // The count of documents with reports stays on the progress row.
    EXPECT_NE(qeltest::screen_row(22).find(MZ("w tym z błędami:")), std::string::npos) << qeltest::screen_row(22);
    qelfix::close();
  }
}

// The order test (its dialog is the sort's) on the working copies: a bad
// order ends the run's check, a repeated value is reported once.
TEST_F(Grumod3, OrderTestReports) {
  make(std::string(kTested) + "doc\n245 $a T $b b $b a\ndoc\n245 $a T $b a $b A $b a\ndoc\n245 $a T $b a $b b\n");
  listAll();
  ::unlink("qel.log");
  BLwe = 2;
  ASSERT_EQ(OTWlog(), 0);
  BLwe1 = 0;
  ZMrob[0] = 'W';
  ZMrob[1] = 4;  // 245 b
  ZMrob[2] = -1;
  RDpro = 10;
  EXPECT_EQ(LISpro1(10), 0);
  ZAMlog();
  EXPECT_EQ(BLwe1, 2);  // documents with reports
  EXPECT_EQ(reports(), (std::vector<std::string>{"dokument: #1", MZ("245 / b: złe uporządkowanie"), "dokument: #2",
                                                  MZ("245 / b: powtórzona wartość")}));
  EXPECT_EQ(changes(), "G X");
}

// Reports on the screen wait for Esc each; the count of documents with
// errors is not shown.
TEST_F(Grumod3, ScreenReportsShowNoCount) {
  make(std::string(kTested) + "doc\n245 $a X $b abcdef\n");
  listAll();
  qeltest::feed_keys("T L E 245 \\Ente b \\Ente 4 \\Ente \\Esc");
  EXPECT_EQ(LISpro(10), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(qeltest::screen_row(22).find(MZ("w tym z błędami:")), std::string::npos);
  EXPECT_EQ(BLwe1, 0);
}

TEST_F(Grumod3, ModelThatCannotBeReadLeaves) {
  make(std::string(kTested) + "doc\n490 $a A\n");
  listAll();
  qeltest::feed_keys("T D E 490 \\Ente a \\Ente 99999 \\Ente \\Esc");
  EXPECT_EQ(LISpro(10), -1);
  EXPECT_EQ(docstest::lastMessage(), 340);
  EXPECT_EQ(changes(), "");
}

const char* kSeries =
    "index AU autor 40\n"
    "field 100\nsub a index AU\n"
    "field 490\nsub a\n";

// Attaching the list to a superior: the links, the keys and the count are
// what the hierarchy test checks, which then reports nothing.
TEST_F(Grumod3, AttachedDocumentsPassTheHierarchyTest) {
  make(std::string(kSeries) +
       "doc\n100 $a Ewa\n490 $a Seria\n"
       "doc\n100 $a Jan\n490 $a Seria\n"
       "doc\n100 $a Ola\n490 $a Seria\n"
       "doc\n100 $a Ala\n490 $a Seria\n");
  LISPOL = 3;
  for (int p = 2; p <= 4; ++p) LISTA[p - 2] = at(p);
  qeltest::feed_keys("T N " + std::to_string(at(1)) + " \\Ente");
  EXPECT_EQ(LISpro(11), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(changes(), "G M2 M3 M4 M1 X");
  ASSERT_EQ(CZYTbaz(0, at(1)), 0);
  EXPECT_EQ(OPIdok1.h.subordinates, 3);
  for (int p = 2; p <= 4; ++p) {
    ASSERT_EQ(CZYTbaz(0, at(p)), 0);
    EXPECT_EQ(OPIdok1.h.superior, at(1));
  }
  ::unlink("qel.log");
  listAll();
  qeltest::feed_keys("T H R 490 \\Ente a \\Ente");
  EXPECT_EQ(LISpro(10), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(reports(), std::vector<std::string>{});
  expectAudit();
}

// Every finding of the hierarchy test, each under the document it was
// found for.
TEST_F(Grumod3, HierarchyFindings) {
  make(std::string(kSeries) +
       "doc\n490 $a S\n"         // 1: subordinates 2, 3 (no link), 4
       "doc sup 1\n490 $a S\n"   // 2
       "doc\n490 $a S\n"         // 3: an entry for a missing subordinate
       "doc sup 1\n490 $a Inna\n"  // 4: disagrees with 1
       "doc\n490 $a S\n"         // 5: links a missing document
       "doc\n490 $a S\n"         // 6: count 2, one subordinate
       "doc sup 6\n490 $a S\n"   // 7
       "doc\n490 $a S\n");       // 8: links 3, which has no subordinates
  ASSERT_EQ(KLUhie(0, at(3), at(1), 1), 0);
  ASSERT_EQ(KLUhie(0, 99998, at(3), 1), 0);
  setHeader(5, 99999, 0);
  setHeader(6, 0, 2);
  setHeader(8, at(3), 0);
  listAll();
  ::unlink("qel.log");
  BLwe = 2;
  ASSERT_EQ(OTWlog(), 0);
  BLwe1 = 0;
  ZMrob[0] = 'H';
  ZMrob[1] = 3;  // 490 a
  RDpro = 10;
  EXPECT_EQ(LISpro1(10), 0);
  ZAMlog();
  EXPECT_EQ(BLwe1, 6);
  EXPECT_EQ(reports(), (std::vector<std::string>{
                           "dokument: #1", "Syn ma innego ojca", MZ("Niezgodność pola z synem"), MZ("Za dużo synów"),
                           "dokument: #3", "Brak syna", MZ("Za dużo synów"),
                           "dokument: #4", MZ("Niezgodność pola z ojcem"),
                           "dokument: #5", "Brak ojca",
                           "dokument: #6", MZ("Brak synów"),
                           "dokument: #8", "Ojciec nie ma tego syna"}));
  EXPECT_EQ(changes(), "G X");
}

// The superior (or one above it) among the run's own documents is refused
// at the choice, a list file at once; nothing is written.
TEST_F(Grumod3, SuperiorInTheRunIsRefusedAtTheChoice) {
  struct Case {
    const char* name;
    int superior;  // place
    int message;
  } cases[] = {
      {"list holds the superior's superior", 2, 125},
      {"range holds the superior", 2, 125},
      {"list holds the superior", 1, 125},
      {"list file", 2, 120},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(std::string(kSeries) + "doc\n100 $a Ewa\ndoc sup 1\n100 $a Jan\ndoc\n100 $a Ewa\n", "h" + std::to_string(++k));
    const std::string name = c.name;
    LISPOL = 2;
    LISTA[0] = at(1);
    LISTA[1] = at(3);
    if (name == "range holds the superior") {
      LISPOL = -1;
      LISTAp = at(1);
      LISTAk = at(3);
    } else if (name == "list file") {
      LISPOL = -2;
    }
    docstest::clearMessage();
    // The message, then an empty answer leaves.
    qeltest::feed_keys("T N " + std::to_string(at(c.superior)) + " \\Ente \\Esc \\Ente");
    if (c.message == 120) qeltest::feed_keys("T N \\Esc");
    EXPECT_EQ(LISpro(11), -1);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(docstest::lastMessage(), c.message);
    EXPECT_EQ(changes(), "");
    expectAudit();
  }
}

// A search whose results include the superior, or a document above it:
// those documents are refused one by one with their message, the others
// attached; no document becomes its own superior or one of its superior's.
TEST_F(Grumod3, SearchNeverMakesACycle) {
  struct Case {
    int superior;  // place
    std::string log;
    int count;  // subordinates of the superior afterwards
  } cases[] = {
      {2, "G M3 M2 X", 1},  // 1, above 2, is refused
      {1, "G M3 M1 X", 2},  // 1 itself is refused
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.superior);
    // "Ewa" finds 1 and 3; 2 is a subordinate of 1.
    make(std::string(kSeries) + "doc\n100 $a Ewa\ndoc sup 1\n100 $a Jan\ndoc\n100 $a Ewa\n", "s" + std::to_string(++k));
    searchAuthor("Ewa");
    docstest::clearMessage();
    qeltest::feed_keys("T N " + std::to_string(at(c.superior)) + " \\Ente \\Esc");
    EXPECT_EQ(LISpro(-11), 0);
    EXPECT_EQ(docstest::lastMessage(), 125);
    EXPECT_EQ(changes(), c.log);
    ASSERT_EQ(CZYTbaz(0, at(1)), 0);
    EXPECT_EQ(OPIdok1.h.superior, 0);
    ASSERT_EQ(CZYTbaz(0, at(c.superior)), 0);
    EXPECT_EQ(OPIdok1.h.subordinates, c.count);
    ASSERT_EQ(CZYTbaz(0, at(3)), 0);
    EXPECT_EQ(OPIdok1.h.superior, at(c.superior));
    expectAudit();
  }
}

// A chain that loops back on itself (a damaged database) still ends: the
// walk visits each document once, and every document of the loop is
// refused.
TEST_F(Grumod3, LoopingChainEnds) {
  make(std::string(kSeries) + "doc\n100 $a Ewa\ndoc sup 1\n100 $a Jan\ndoc\n100 $a Ola\n");
  setHeader(1, at(2), 1);
  LISPOL = 1;
  LISTA[0] = at(3);
  docstest::clearMessage();
  qeltest::feed_keys("T N " + std::to_string(at(2)) + " \\Ente");
  EXPECT_EQ(LISpro(11), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(docstest::lastMessage(), 0);
  EXPECT_EQ(changes(), "G M3 M2 X");
}

// The write of the first document attached fails (the disk is full): the
// run ends there, a write that fails being a failed write of the run and
// not of one document, and the hierarchy key added for it goes again after
// the run: nothing is attached, the superior counts nothing, and the index
// agrees with the stored links.
TEST_F(Grumod3, FailedWritesLeaveNoHierarchyKeys) {
  make(std::string(kSeries) + "doc\n100 $a Ewa\ndoc\n100 $a Jan\ndoc\n100 $a Ola\n");
  LISPOL = 2;
  LISTA[0] = at(2);
  LISTA[1] = at(3);
  batchtest::failNextDocumentWrite();
  qeltest::feed_keys("T N " + std::to_string(at(1)) + " \\Ente");
  EXPECT_EQ(LISpro(11), 0);
  storetest::removeFaults();
  // Said as the full disk it met: the run writes under a journal.
  EXPECT_EQ(docstest::lastMessage(), 105);
  EXPECT_EQ(ZMrob[1], 0);
  const struct {
    int32_t superior, subordinates;
  } after[] = {{0, 0}, {0, 0}, {0, 0}};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(CZYTbaz(0, at(p)), 0);
    EXPECT_EQ(OPIdok1.h.superior, after[p - 1].superior);
    EXPECT_EQ(OPIdok1.h.subordinates, after[p - 1].subordinates);
  }
  // The superior is written with its count as every run ends.
  EXPECT_EQ(changes(), "G M1 X");
  plat::forget_write_failures();
  expectAudit();
}

TEST_F(Grumod3, HeaderRepairs) {
  struct Case {
    int code;
    int32_t superior, subordinates;
    int result;
    int32_t superiorAfter, subordinatesAfter;
  } cases[] = {
      {71, -5, 0, 0, 0, 0},  {72, -5, 0, -1, -5, 0}, {73, -5, 0, -1, -5, 0}, {74, -5, 0, -1, -5, 0},
      {71, 7, 0, -1, 7, 0},  {73, 7, 0, 0, 0, 0},    {74, 7, 0, 0, 0, 0},    {72, 0, 3, 0, 0, 0},
      {74, 0, 3, 0, 0, 0},   {74, -5, 2, 0, 0, 0},   {73, 0, 3, -1, 0, 3},   {72, 7, 0, -1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.superior) + "/" + std::to_string(c.subordinates));
    OPIdok1.h.superior = c.superior;
    OPIdok1.h.subordinates = c.subordinates;
    RDpro = c.code;
    EXPECT_EQ(LISiba3(), c.result);
    EXPECT_EQ(OPIdok1.h.superior, c.superiorAfter);
    EXPECT_EQ(OPIdok1.h.subordinates, c.subordinatesAfter);
  }
}

TEST_F(Grumod3, EntryDate) {
  make(std::string(kSeries) + "doc\n100 $a Ewa\ndoc\n100 $a Jan\n");
  listAll();
  qeltest::feed_keys("T W 99123 \\Ente \\Esc");
  EXPECT_EQ(LISpro(11), -1);
  EXPECT_EQ(docstest::lastMessage(), 1385);
  EXPECT_EQ(changes(), "");
  qeltest::feed_keys("T W 991231 \\Ente");
  EXPECT_EQ(LISpro(11), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(RDpro, 75);
  EXPECT_EQ(changes(), "G M1 M2 X");
  for (int p = 1; p <= 2; ++p) {
    ASSERT_EQ(CZYTbaz(0, at(p)), 0);
    EXPECT_EQ(std::string(OPIdok1.h.entryDate, 6), "991231");
  }
}

TEST_F(Grumod3, DecimalForms) {
  struct Case {
    int32_t value;
    const char* tenths;
    const char* hundredths;
  } cases[] = {
      {5, "0.5", "0.05"}, {1234, "123.4", "12.34"}, {7, "0.7", "0.07"}, {117, "11.7", "1.17"},
      {0, "0.0", "0.00"}, {50, "5.0", "0.50"},      {10, "1.0", "0.10"},
  };
  for (const Case& c : cases) {
    char out[16];
    WSkro1(c.value, out);
    EXPECT_STREQ(out, c.tenths) << c.value;
    WSkro(c.value, out);
    EXPECT_STREQ(out, c.hundredths) << c.value;
  }
}

const char* kPhysical =
    "index LN liczba 10\n"
    "field 210\nsub a\nsub 1\nsub c\nsub 2\nsub l\nsub 3\nsub w\n"
    "field 212\nsub a\nsub 1\nsub c\nsub 2\nsub l\nsub 3\nsub w\n"
    "field 215\nsub d\nsub e\nsub f\nsub k\nsub n index LN\nsub x\n"
    "field 305\nsub 1\nsub w\n"
    "field 803\nsub c\nsub n\nsub o\n"
    "field 805\nsub 1\n"
    "field 806\nsub a\n"
    "field 808\nsub a\n"
    "field 811\nsub a\nsub 1\nsub c\nsub 2\nsub l\nsub 3\n"
    "field 814\nsub a\n"
    "field 816\nsub a\n"
    "field 820\nsub a\nsub 1\n"
    "field 822\nsub a\n"
    "field 824\nsub a\nsub 1\n"
    "field 826\nsub a\n";

// Action 2 on whole documents: the counts of 803 in 215 n, the copies into
// 805 and 811, the statistics and the notes.
TEST_F(Grumod3, PhysicalDescriptionStatistics) {
  struct Case {
    const char* doc;
    const char* after;
  } cases[] = {
      {"215 $d A4 $e 120 $n 2\n215 $d B5 $e 64 $n 1\n",
       "215 $d A4 $e 120 $n 2\n215 $d B5 $e 64 $n 1\n826 $a Cały nakład = 0\n806 $a 101\n808 $a 3\n814 $a 11.7\n"
       "816 $a 35.3\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
      {"215 $d A4 $e 100 $n 1 $k 7 $f 5\n",
       "215 $d A4 $e 100 $n 1 $k 7 $f 5\n806 $a 100\n808 $a 1\n814 $a 12.5\n816 $a 12.5\n820 $a 0.7 $1 2\n"
       "822 $a 0.7\n824 $a 0.05 $1 1"},
      {"215 $d C5 $e 10 $n 1\n",
       "215 $d C5 $e 10 $n 1\n826 $a Zły format arkusza\n826 $a Cały nakład = 0\n806 $a 10\n808 $a 1\n"
       "814 $a 0.0\n816 $a 0.0\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
      {"305 $1 Wyd $w x\n212 $a Tytuł $1 x $w 1\n215 $d A4 $e 8 $n 1\n",
       "305 $1 Wyd $w x\n212 $a Tytuł $1 x $w 1\n215 $d A4 $e 8 $n 1\n805 $1 Wyd\n"
       "811 $a Tytuł $1 x $c  $2  $l  $3 \n826 $a Cały nakład = 0\n806 $a 8\n808 $a 1\n814 $a 1.0\n"
       "816 $a 1.0\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
      {"215 $d A4 $e 80 $x 1 $n 5\n215 $d A5 $e 40 $x 2 $n 9\n803 $n p $n q $n r $o 2\n803 $c 4 $o 1\n803 $c 2\n",
       "215 $d A4 $e 80 $x 1 $n 4\n215 $d A5 $e 40 $x 2 $n 3\n803 $n p $n q $n r $o 2\n803 $c 4 $o 1\n803 $c 2\n"
       "826 $a Brak nr opi_fiz w polu 803\n826 $a Cały nakład = 0\n806 $a 62\n808 $a 7\n814 $a 6.7\n"
       "816 $a 47.5\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
      {"210 $a Miejsce $3 t $w 1\n811 $a Stare $c Stare c\n215 $d A6 $e 1.000 $n 1,0\n",
       "210 $a Miejsce $3 t $w 1\n811 $a Miejsce $c \n215 $d A6 $e 1.000 $n 1,0\n826 $a Cały nakład = 0\n"
       "806 $a 1000\n808 $a 10\n814 $a 31.2\n816 $a 312.0\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
  };
  std::string text = kPhysical;
  for (const Case& c : cases) text += "doc\n" + std::string(c.doc);
  make(text);
  listAll();
  // The restructuring menu offers the action; here it is chosen directly.
  qeltest::feed_keys("2");
  ASSERT_EQ(LISspeX1(), 0);
  EXPECT_EQ(docstest::lastMessage(), 0);
  RDpro = 100;
  EXPECT_EQ(LISpro1(100), 0);
  EXPECT_EQ(changes(), "G M1 M2 M3 M4 M5 M6 X");
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(render(static_cast<int>(k) + 1), qelfix::mz(cases[k].after));
  }
  expectAudit();
}

// A number of a value past what a number holds (2^32 + 1 items, 20 digits
// of pages) is no number: noted in the document as "Niepoprawny numer"
// and counted as 0, never wrapped into 1 or cut to the bound.
TEST_F(Grumod3, AStatisticsNumberPastWhatANumberHoldsIsNoted) {
  const struct {
    const char* doc;
    const char* after;
  } cases[] = {
      {"215 $d A4 $e 100 $n 4294967297\n",
       "215 $d A4 $e 100 $n 4294967297\n826 $a Niepoprawny numer\n826 $a Cały nakład = 0\n806 $a 0\n808 $a 0\n"
       "814 $a 0.0\n816 $a 0.0\n820 $a 0.0\n822 $a 0.0\n824 $a 0.00 $1 0"},
      {"215 $d A4 $e 99999999999999999999 $n 1\n",
       "215 $d A4 $e 99999999999999999999 $n 1\n826 $a Niepoprawny numer\n826 $a Brak stron w opi_fiz\n"
       "826 $a Cały nakład = 0\n806 $a 0\n808 $a 1\n814 $a 0.0\n816 $a 0.0\n820 $a 0.0\n822 $a 0.0\n"
       "824 $a 0.00 $1 0"},
  };
  std::string text = kPhysical;
  for (const auto& c : cases) text += "doc\n" + std::string(c.doc);
  make(text);
  listAll();
  qeltest::feed_keys("2");
  ASSERT_EQ(LISspeX1(), 0);
  RDpro = 100;
  EXPECT_EQ(LISpro1(100), 0);
  EXPECT_EQ(changes(), "G M1 M2 X");
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(render(static_cast<int>(k) + 1), qelfix::mz(cases[k].after));
  }
  expectAudit();
}

const char* kSums =
    "index SU suma 20\n"
    "field 300\nsub t\nsub b index SU\nsub c\n";

// Action 1 over field 300 (its control subfield t) with the summed
// subfields given, as its dialog leaves it.
void sumsOf(std::vector<int> summed, const char* result, const char* renamed, const char* added) {
  SpecTyp = 1;
  ZMrob[0] = static_cast<int>(summed.size());
  ZMrob[1] = 0;
  ZMrob[2] = 1;
  for (size_t k = 0; k < summed.size(); ++k) ZMrob[3 + k] = summed[k];
  std::strcpy(StatT1, result);
  std::strcpy(StatT2, renamed);
  std::strcpy(StatT3, added);
}

// Action 1 through its dialog: the parts' sums into a new result
// occurrence.
TEST_F(Grumod3, SumsIntoANewResult) {
  make(std::string(kSums) + "doc\n300 $t CZ 1 $b 12 zł\n300 $t CZ 2 $b 30\n300 $t inne $b 5\n");
  listAll();
  qeltest::feed_keys("1 300 \\Ente t \\Ente SUMA \\Ente \\Ente CZ \\Ente b \\Ente \\Ente");
  ASSERT_EQ(LISspeX1(), 0);
  EXPECT_TRUE(qeltest::script_used());
  EXPECT_EQ(SpecTyp, 1);
  EXPECT_STREQ(StatT1, "SUMA");
  EXPECT_STREQ(StatT2, "");
  EXPECT_STREQ(StatT3, "CZ");
  EXPECT_EQ(qeltest::screen_row(2), "Podaj tekst w polu wynikowym (300/t): SUMA");
  RDpro = 100;
  EXPECT_EQ(LISpro1(100), 0);
  EXPECT_EQ(render(1), qelfix::mz("300 $t CZ 1 $b 12 zł\n300 $t CZ 2 $b 30\n300 $t inne $b 5\n300 $t SUMA $b 42"));
  expectAudit();
}

// Ctrl+K, G, V, Y and U (bytes 11, 7, 22, 25, 21 of a key script, handed
// on as Alt keys) are no choice of the action: the 1 after them is.
TEST_F(Grumod3, CtrlKeysAreNoAction) {
  make(std::string(kSums) + "doc\n300 $t CZ 1 $b 12 zł\n");
  listAll();
  for (const char c : {'\x0b', '\x07', '\x16', '\x19', '\x15'}) {
    SCOPED_TRACE(static_cast<int>(c));
    SpecTyp = 0;
    qeltest::feed_keys(std::string(1, c) + "1 300 \\Ente t \\Ente SUMA \\Ente \\Ente CZ \\Ente b \\Ente \\Ente");
    ASSERT_EQ(LISspeX1(), 0);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(SpecTyp, 1);
    EXPECT_STREQ(StatT1, "SUMA");
  }
}

// An existing result is counted too, gets the new control text, and a
// summed subfield it lacked; a second occurrence of a summed subfield in it
// gets 0.
TEST_F(Grumod3, SumsIntoAnExistingResult) {
  make(std::string(kSums) + "doc\n300 $t SUMA $b 5 $b 9\n300 $t CZ $b 1 $c 2\n");
  listAll();
  sumsOf({2, 3}, "SUMA", "RAZEM", "CZ");  // b, c
  RDpro = 100;
  EXPECT_EQ(LISpro1(100), 0);
  EXPECT_EQ(render(1), "300 $t RAZEM $b 15 $b 0 $c 2\n300 $t CZ $b 1 $c 2");
  expectAudit();
}

// The document would outgrow the record buffer: it is left as stored,
// after message 570, and the run goes on.
TEST_F(Grumod3, ActionThatDoesNotFitChangesNothing) {
  make(std::string(kSums) + "doc\n300 $t CZ $b 1\n");
  listAll();
  sumsOf({2}, "SUMA", "", "CZ");
  ASSERT_EQ(CZYTbaz(0, at(1)), 0);
  nrdok = at(1);
  const std::string before(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  const int entries = OPIdok1.h.count;
  const int room = DLBUF;
  DLBUF = BUFmy1 + 4;
  EXPECT_EQ(LISspeX3(), -1);
  EXPECT_EQ(docstest::lastMessage(), 570);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1)), before);
  EXPECT_EQ(OPIdok1.h.count, entries);
  DLBUF = room;
  expectAudit();
}

}  // namespace

}  // namespace grumod3_test
