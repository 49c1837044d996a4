// The check and repair of the loans file against the report it appends to
// jox.log: entries missing on one side, a reader gone from the readers
// database, a broken pw tree emptied and refilled; a second check after
// the repair finds nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "admtest.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/btree.h"
#include "support/fixture.h"

namespace check_test {

namespace {

using admtest::AdmTest;
using qelfix::mz;

std::string id(const std::string& text) {
  std::string s = text;
  s.resize(32, ' ');
  return s;
}

std::string readLog() {
  std::string s;
  plat::read_file("jox.log", s);
  // The time of day is the clock's: compared as a pattern.
  return std::regex_replace(s, std::regex("2024\\.03\\.05  [0-9][0-9]:[0-9][0-9]:[0-9][0-9]"), "2024.03.05  TIME");
}

std::string head() {
  return mz("\n\n********************************\n2024.03.05  TIME\n\nObjaśnienia:\n"
            "Z:    brak zapisu po drugiej stronie\nO:    odsyłacz do dokumentu 0\n"
            "K:    brak dokumentu w bazie książek\nC:    brak dokumentu w bazie czytelników\n"
            "***:  usunięto\n+++:  odtworzono z drugiej strony\n\nSzczegółowe badanie indeksów JOX\n");
}
const std::string kSoundTrees = "PW            indeks poprawny  \nLW            indeks poprawny  \n";
std::string pwHead() { return mz("\n\nCzytelnik                        Książka  "); }
std::string lwHead() { return mz("\n\nKsiążka                          Czytelnik"); }

// Answers to the entry questions, one after another.
loans::AdmSprPytania answers(std::vector<char>* asked, std::string given) {
  loans::AdmSprPytania p;
  p.blad = [asked, given](const char*, char kind) mutable {
    asked->push_back(kind);
    const char a = given.empty() ? 'N' : given[0];
    if (!given.empty()) given.erase(0, 1);
    return a;
  };
  return p;
}

// A loan missing one of its two entries is made whole again from the
// entry that is there (T), never deleted: the side that holds it is sound.
// An entry whose reader is gone from the readers database has no sound
// twin (its twin names the same reader): it goes.
TEST_F(AdmTest, DamagedEntriesReportedAndMendedOrDeletedThenASecondCheckIsClean) {
  drop("lw", loanstest::ident("B1"), 5);                              // pw C1/B1 without its lw
  drop("pw", loanstest::ident("C2") + loanstest::ident("B2"), 6);     // lw B2 without its pw
  readers.erase("C3");                                                // C3's card is gone
  std::vector<char> asked;
  // pw: Y mends or deletes this and the later faulty ones; lw: T, then T.
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "YTT"), &r), 0);
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "ZZC");
  EXPECT_EQ(readLog(), head() + kSoundTrees + pwHead() +                //
                           "\n" + id("C1") + " " + id("B1") + "Z  +++" +  //
                           "\n" + id("C3") + " " + id("B5") + "C  ***" +  // the standing answer
                           lwHead() +                                   //
                           "\n" + id("B2") + " " + id("C2") + "Z  +++" +  //
                           "\n" + id("B5") + " " + id("C3") + "C  ***");
  EXPECT_EQ(r.pw.bledow, 2);
  EXPECT_EQ(r.pw.usunieto, 1);
  EXPECT_EQ(r.pw.odtworzono, 1);
  EXPECT_EQ(r.lw.usunieto, 1);
  EXPECT_EQ(r.lw.odtworzono, 1);
  // The two loans whole again, as they were; only C3's loan went.
  EXPECT_EQ(dump(), admtest::without(admtest::kDump, {"book=\"B5\" ref=7 reader=\"C3\"",
                                                      "reader=\"C3\" book=\"B5\" ref=9"}));
  expectIdle();

  const std::string first = readLog();
  asked.clear();
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, ""), &r), 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(readLog(), first + head() + kSoundTrees + pwHead() + lwHead());
  EXPECT_EQ(r.pw.bledow + r.lw.bledow, 0);
}

// One byte of one side's entry damaged, the other side intact: with every
// answer T the damaged entry is rewritten from its twin and the loan kept.
// A row per field of each side's entry: the reader or the book of the key,
// the reference, the reader of lw's data.
TEST_F(AdmTest, ADamagedEntryWithASoundTwinIsRewrittenFromIt) {
  struct Row {
    const char* name;
    const char* sym;
    std::string key;
    int32_t ref;
    int at;  // the byte changed: in key + data; -1 the reference
  };
  const std::string c4b3 = loanstest::ident("C4") + loanstest::ident("B3");
  const std::vector<Row> rows = {
      {"pw reader", "pw", c4b3, 7, 1},        {"pw book", "pw", c4b3, 7, 33},
      {"pw reference", "pw", c4b3, 7, -1},    {"lw book", "lw", loanstest::ident("B3"), 8, 1},
      {"lw reference", "lw", loanstest::ident("B3"), 8, -1}, {"lw reader", "lw", loanstest::ident("B3"), 8, 33},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ASSERT_EQ(loans::OTWbazRw('w'), 0);
    std::string key = row.key;
    int32_t ref = row.ref;
    char data[100] = {};
    const int dl = row.sym[0] == 'p' ? 47 : 79;
    ASSERT_EQ(GETKEY(loans::FDjox, row.sym, key.data(), &ref, 'E', nullptr, dl, data), 0);
    ASSERT_EQ(DELKEY(loans::FDjox, row.sym, key.data(), ref), 0);
    std::string all = key + std::string(data, static_cast<size_t>(dl));
    if (row.at < 0) ref = 77;
    else all[static_cast<size_t>(row.at)] = 'Q';
    ASSERT_EQ(ADDKEY(loans::FDjox, row.sym, all.data(), ref, all.data() + key.size()), 0);
    ASSERT_EQ(loans::OTWbazRw('r'), 0);
    std::vector<char> asked;
    loans::AdmSpr r;
    ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "TTTTTTTT"), &r), 0);
    EXPECT_EQ(dump(), admtest::kDump) << readLog();
    EXPECT_EQ(r.pw.odtworzono + r.lw.odtworzono, 1) << readLog();
    plat::remove("jox.log");
  }
}

// GOZ emptied lw (its tree was damaged) and said to refill it: the check's
// refill answered N or Enter (its default) offers no sound pw loan for
// deletion as one "without its other side", names lw and changes nothing;
// answered T it refills lw and the loans are whole.
TEST_F(AdmTest, AnIndexEmptiedBeforeIsNeverTheGroundOfADeletion) {
  for (const char* sym : {"lw", "pw"}) {
    for (const bool refill : {false, true}) {
      SCOPED_TRACE(std::string(sym) + (refill ? " refilled" : " not refilled"));
      TearDown();
      SetUp();
      ASSERT_EQ(loans::OTWbazRw('w'), 0);
      ASSERT_EQ(SPRpusty(loans::FDjox, sym), 0);
      ASSERT_EQ(loans::OTWbazRw('r'), 0);
      const std::string emptied = dump();
      loans::AdmSprPytania p;
      int offered = 0;
      p.wypelnic = [&](const char*) { return refill; };
      p.blad = [&](const char*, char) {
        ++offered;
        return 'T';
      };
      loans::AdmSpr r;
      ASSERT_EQ(loans::POPspr(bazy(), p, &r), 0);
      EXPECT_EQ(offered, 0);
      if (refill) {
        EXPECT_EQ(r.bledny, "");
        EXPECT_EQ(dump(), admtest::kDump);
      } else {
        EXPECT_EQ(r.bledny, sym[0] == 'l' ? "LW" : "PW");
        EXPECT_EQ(dump(), emptied);
      }
      plat::remove("jox.log");
    }
  }
}

TEST_F(AdmTest, EntryPassReportsItsProgress) {
  drop("lw", loanstest::ident("B1"), 5);  // pw C1/B1 without its lw
  std::vector<char> asked;
  loans::AdmSprPytania p = answers(&asked, "T");
  std::vector<std::string> seen;
  p.postep = [&](const char* index, int32_t done, int32_t total, const std::string& first, const std::string& second,
                 const loans::AdmSprIndeks& r) {
    seen.push_back(std::string(index) + " " + std::to_string(done) + "/" + std::to_string(total) + " " + first + "|" +
                   second + " " + std::to_string(r.bledow) + " " + std::to_string(r.usunieto));
  };
  ASSERT_EQ(loans::POPspr(bazy(), p, nullptr), 0);
  // Each pass starts with its total, then one step per entry with the
  // entry's identifiers (pw: reader then book; lw: book then reader) and
  // the counts so far, and ends with the counts after its last entry.
  const auto step = [](const char* pass, const char* done, const char* a, const char* b, const char* counts) {
    return std::string(pass) + " " + done + " " + id(a) + "|" + id(b) + " " + counts;
  };
  // The loan is mended (its lw entry made again from pw): one error, none
  // deleted, and the lw pass meets four entries.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "pw -1/4 | 0 0", step("pw", "1/4", "C1", "B1", "0 0"), step("pw", "2/4", "C2", "B2", "1 0"),
                      step("pw", "3/4", "C3", "B5", "1 0"), step("pw", "4/4", "C4", "B3", "1 0"),
                      step("pw", "4/4", "C4", "B3", "1 0"), "lw -1/4 | 0 0", step("lw", "1/4", "B1", "C1", "0 0"),
                      step("lw", "2/4", "B2", "C2", "0 0"), step("lw", "3/4", "B3", "C4", "0 0"),
                      step("lw", "4/4", "B5", "C3", "0 0"), step("lw", "4/4", "B5", "C3", "0 0")}));
}

TEST_F(AdmTest, StandingKeepAnswerAsksNoMoreAndIsClearedForTheNextIndex) {
  readers.erase("C1");
  readers.erase("C4");
  std::vector<char> asked;
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "ZN"), nullptr), 0);
  // pw: C1/B1 asked (Z: keep it and the later ones), C4/B3 kept without a
  // question; lw: B1 asked again (N keeps this one only), B3 asked.
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "CCC");
  EXPECT_EQ(dump(), admtest::kDump);
}

// Stepping from one key to the next goes past any reference: an entry
// whose reference is above a million is checked once and the pass ends.
TEST_F(AdmTest, ReferenceAboveAMillionIsSteppedPast) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string key = loanstest::ident("B9"), data = loanstest::ident("C1") + std::string(47, '\0');
  data[32] = 'W';
  ASSERT_EQ(ADDKEY(loans::FDjox, "lw", key.data(), 1500000, data.data()), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  books["B9"] = 10;
  std::vector<char> asked;
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "N"), nullptr), 0);
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "Z");
}

// A loan's two entries under identifiers that differ only where the books'
// identifier index does not look (lw keyed B3X, pw C4/B3; both find the
// book of B3): each lacks its counterpart, and which is right cannot be
// told, so even T leaves both.  The check says so and does not count as a
// clean one (pozostawione, the run's exit code); the next check lists them
// again.
TEST_F(AdmTest, APairWhoseRightSideCannotBeToldIsLeftAndSaid) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string key = loanstest::ident("B3");
  int32_t ref = 0;
  char data[79] = {};
  ASSERT_EQ(GETKEY(loans::FDjox, "lw", key.data(), &ref, 'E', nullptr, sizeof data, data), 0);
  ASSERT_EQ(DELKEY(loans::FDjox, "lw", key.data(), ref), 0);
  const std::string other = loanstest::ident("B3X");
  ASSERT_EQ(ADDKEY(loans::FDjox, "lw", other.data(), ref, data), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  books["B3X"] = books.at("B3");
  const std::string damaged = dump();
  for (int round = 0; round < 2; ++round) {
    std::vector<char> asked;
    loans::AdmSpr r;
    ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "TTTT"), &r), 0);
    EXPECT_EQ(std::string(asked.begin(), asked.end()), "ZZ") << round;
    EXPECT_EQ(r.pozostawione(), 2) << round;
    EXPECT_EQ(r.pw.usunieto + r.lw.usunieto + r.pw.odtworzono + r.lw.odtworzono, 0) << round;
    EXPECT_EQ(dump(), damaged) << round;
  }
  const std::string log = readLog();
  EXPECT_NE(log.find(mz("Pozostawiono błędnych zapisów: 2 - następne sprawdzenie je wykaże")), std::string::npos)
      << log;
}

// lw's entry of B1 names reader C2 while pw holds C1/B1: the pw pass finds
// C1/B1 sound (lw has B1), the lw pass finds B1/C2 without its pw entry;
// pw names the copy under another reader, so which one is right cannot be
// told, and T deletes it.  The pw entry C1/B1 is then without its lw
// entry: the same check meets it again under a second pw pass and makes
// its lw entry again, so that one run leaves the file sound and the copy
// lent to one reader.  An entry kept is asked once.
TEST_F(AdmTest, RepairLeavesNoCounterpartOfADeletedEntryBehind) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string key = loanstest::ident("B1");
  int32_t ref = 0;
  char data[79] = {};
  ASSERT_EQ(GETKEY(loans::FDjox, "lw", key.data(), &ref, 'E', nullptr, sizeof data, data), 0);
  std::memcpy(data, loanstest::ident("C2").data(), 32);
  ASSERT_EQ(MODKEY(loans::FDjox, "lw", key.data(), ref, data), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  readers.erase("C3");  // C3/B5 kept (N) on both sides: asked once each
  std::vector<char> asked;
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "NTNT"), &r), 0);
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "CZCZ");
  EXPECT_EQ(readLog(), head() + kSoundTrees + pwHead() +                  //
                           "\n" + id("C3") + " " + id("B5") + "C" +        //
                           lwHead() +                                     //
                           "\n" + id("B1") + " " + id("C2") + "Z  ***" +   //
                           "\n" + id("B5") + " " + id("C3") + "C" +        //
                           pwHead() +                                     //
                           "\n" + id("C1") + " " + id("B1") + "Z  +++" +   //
                           lwHead() +                                     //
                           // The two kept are left in the file, said.
                           mz("\nPozostawiono błędnych zapisów: 2 - następne sprawdzenie je wykaże\n"));
  EXPECT_EQ(r.pw.odtworzono, 1);
  EXPECT_EQ(r.lw.usunieto, 1);
  EXPECT_EQ(r.pozostawione(), 2);
  // B1 lent to C1 alone, as pw had it.
  EXPECT_EQ(dump(), admtest::kDump);

  // A second check finds only the entries kept.
  asked.clear();
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "NN"), &r), 0);
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "CC");
  EXPECT_EQ(r.pw.usunieto + r.lw.usunieto, 0);
  EXPECT_EQ(r.pozostawione(), 2);
}

// The root page of an index with its first two keys swapped: out of order
// (the tree check's code 6).  Changed in the page cache of a write open
// and written back at its close, as a faulty write would leave it.
void swapRootKeys(const char* sym) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  int idx = 0, di = 0;
  ASSERT_EQ(btIndexOf(loans::FDjox, sym, true, &idx, &di), 0);
  const PageShape s = shapeOf(metbpo[di]);
  int b = 0;
  ASSERT_EQ(CZYTBL(idx, metbpo[di].root, &b), 0);
  uint8_t* page = bufBT[b].page;
  ASSERT_GE(pgCount(page), 2);
  uint8_t* k0 = pgKey(page, s, 0);
  uint8_t* k1 = pgKey(page, s, 1);
  std::string t(reinterpret_cast<char*>(k0), static_cast<size_t>(s.kb));
  std::memcpy(k0, k1, static_cast<size_t>(s.kb));
  std::memcpy(k1, t.data(), t.size());
  bufBT[b].state = PB_CHANGED;
  ASSERT_EQ(btWriteBackFile(static_cast<int16_t>(loans::FDjox)), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
}

// A loan whose lw entry names reader document 0: both of its entries are
// reported 'O' (the pw entry through its counterpart).
TEST_F(AdmTest, ReferenceToDocumentZero) {
  ASSERT_EQ(loans::OTWbazRw('w'), 0);
  std::string lk = loanstest::ident("B9"), ld = loanstest::ident("C1") + std::string(47, '\0');
  std::string pk = loanstest::ident("C1") + loanstest::ident("B9"), pd(47, '\0');
  ld[32] = pd[0] = 'W';
  ASSERT_EQ(ADDKEY(loans::FDjox, "lw", lk.data(), 0, ld.data()), 0);
  ASSERT_EQ(ADDKEY(loans::FDjox, "pw", pk.data(), 10, pd.data()), 0);
  ASSERT_EQ(loans::OTWbazRw('r'), 0);
  books["B9"] = 10;
  std::vector<char> asked;
  ASSERT_EQ(loans::POPspr(bazy(), answers(&asked, "NN"), nullptr), 0);
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "OO");
  EXPECT_NE(readLog().find("\n" + id("C1") + " " + id("B9") + "O" + mz("\n\nKsiążka")), std::string::npos);
}

// A refill meets a loan whose book is gone from the books database: no
// reference for its new pw entry, so it is left out and reported 'K'.
TEST_F(AdmTest, RefillLeavesOutALoanWhoseOtherSideIsGone) {
  swapRootKeys("pw");
  books.erase("B2");
  loans::AdmSprPytania p;
  p.usunac = [](const char*, int) { return true; };
  p.wypelnic = [](const char*) { return true; };
  p.blad = [](const char*, char) { return 'N'; };
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), p, &r), 0);
  EXPECT_EQ(r.pw.pominieto, 1);
  EXPECT_NE(readLog().find(mz("Wypełnianie pustego indeksu\n") + id("B2") + " " + id("C2") + "K\n" +
                           mz("Wypełniono indeks\n")),
            std::string::npos)
      << readLog();
  EXPECT_EQ(dump(), admtest::without(admtest::kDump, {"reader=\"C2\" book=\"B2\" ref=6 mark"}));
}

TEST_F(AdmTest, BrokenPwTreeEmptiedAndRefilledFromLw) {
  swapRootKeys("pw");
  loans::AdmSprPytania p;
  std::vector<std::string> emptied, refilled;
  p.usunac = [&](const char* index, int code) {
    emptied.push_back(std::string(index) + " " + std::to_string(code));
    return true;
  };
  p.wypelnic = [&](const char* index) {
    refilled.push_back(index);
    return true;
  };
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), p, &r), 0);
  EXPECT_EQ(emptied, std::vector<std::string>{"PW 6"});
  EXPECT_EQ(refilled, std::vector<std::string>{"PW"});
  EXPECT_EQ(readLog(), head() + mz("PW            indeks błędny, rc =  6\n"
                                   "              indeks usunięty, należy go potem wypełnić\n") +
                           "LW            indeks poprawny  \n" + mz("\nWypełnianie pustego indeksu\nWypełniono indeks\n") +
                           pwHead() + lwHead());
  // The refilled pw is the one the loans had.
  EXPECT_EQ(dump(), admtest::kDump);
  int32_t keys = 0, pages = 0;
  EXPECT_EQ(INFORi2(0, loans::FDjox, "pw", &keys, &pages, 0, 0, 0), 0);
  expectIdle();
}

TEST_F(AdmTest, DamagedTreeLeftWhenTheAnswerIsN) {
  swapRootKeys("lw");
  loans::AdmSprPytania p;
  p.usunac = [](const char*, int) { return false; };
  bool offered = false;
  p.wypelnic = [&](const char*) { return offered = true; };
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), p, &r), 0);
  EXPECT_EQ(r.lw.stan, -1);
  EXPECT_FALSE(offered);
  EXPECT_NE(readLog().find(mz("LW            indeks błędny, rc =  6\n")), std::string::npos);
  // Left damaged, it is named, and no entry is checked against it.
  EXPECT_EQ(r.bledny, "LW");
  EXPECT_EQ(r.pw.bledow + r.lw.bledow, 0);
}

// Both loan trees damaged: neither can be refilled from the other, so
// neither is offered for emptying, no entry is offered for deletion, and
// the file stays as it was.
TEST_F(AdmTest, BothTreesDamagedNeitherIsEmptiedNorAnyEntryOffered) {
  swapRootKeys("pw");
  swapRootKeys("lw");
  const std::string before = dump();
  loans::AdmSprPytania p;
  int emptying = 0, entries = 0;
  p.usunac = [&](const char*, int) { return ++emptying > 0; };
  p.wypelnic = [](const char*) { return true; };
  p.blad = [&](const char*, char) {
    ++entries;
    return 'T';
  };
  loans::AdmSpr r;
  ASSERT_EQ(loans::POPspr(bazy(), p, &r), 0);
  EXPECT_EQ(emptying, 0);
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(r.bledny, "PW i LW");
  EXPECT_EQ(dump(), before);
  EXPECT_NE(readLog().find(mz("Indeksy PW i LW błędne - zapisów nie sprawdzono; zbiór jox należy naprawić")),
            std::string::npos)
      << readLog();
  expectIdle();
}

TEST_F(AdmTest, ReportThatCannotBeOpenedChecksNothing) {
  ASSERT_EQ(::mkdir("jox.log", 0755), 0);
  EXPECT_EQ(loans::POPspr(bazy(), {}, nullptr), -1);
  EXPECT_EQ(loans::BLAnr, 480);
}

}  // namespace

}  // namespace check_test
