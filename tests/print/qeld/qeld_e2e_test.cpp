// QELD end to end: hand-off files as the cataloguing program and the print
// scripts write them, fixture databases, formats compiled by HOLT; the
// print file, QELD.LOG, UID.LOG, QELD.PAR, the screen and the exit code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "qeld_support.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/smalldisk.h"
#include "support/writesweep.h"

namespace qeld_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunResult;
using qeltest::Sandbox;

// A catalogue card: "S" once before all cards, then per document its
// number, author and title, "--" after each card, "E" at the end.
const char* const kCard =
    "S<crlf><K>\r\n"
    "<PD>#<Odrr><0><crlf><K>\r\n"
    "<Np>100<K>\r\n"
    "<PjI>A:<K>\r\n"
    "<PjK><crlf><K>\r\n"
    "<Npp>a<K>\r\n"
    "<PPj><Dpp><K>\r\n"
    "<Np>245<K>\r\n"
    "<PjI>T:<K>\r\n"
    "<PjK><crlf><K>\r\n"
    "<Npp>a<K>\r\n"
    "<PPj><Dpp><K>\r\n"
    "<Npp>b<K>\r\n"
    "<PPj>/<Dpp><K>\r\n"
    "<KD>--<crlf><K>\r\n"
    "<EP>E<crlf>";

std::string card(int32_t n, const std::string& author, const std::string& title) {
  return "#" + std::to_string(n) + "\r\n" + (author.empty() ? "" : "A:" + author + "\r\n") + "T:" + title +
         "\r\n--\r\n";
}

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s += static_cast<char>(x);
  return s;
}

// The cards of the three documents of kCatalogue.
std::vector<std::string> cards(const std::vector<int32_t>& d) {
  return {card(d[0], "Mickiewicz", "Pan Tadeusz"), card(d[1], "Sienkiewicz", qelfix::mz("Potop/powieść")),
          card(d[2], "", "Bez autora")};
}

std::string printed(const std::vector<std::string>& c, const std::vector<int>& which) {
  std::string s = "S\r\n";
  for (int i : which) s += c[static_cast<size_t>(i)];
  return s + "E\r\n";
}

// QELD.PAR in its full form with the card format on printer 2.
std::string par(const std::string& mode, const std::string& list, const std::string& from = "1",
                const std::string& count = "*", const std::string& copies = "N") {
  return fullPar({"KAT", mode, list, "2", "T", "3", "KART", from, count, copies, "", ""});
}

struct Catalogue {
  Sandbox box;
  std::vector<int32_t> d;
  std::vector<std::string> c;
  Catalogue() {
    d = build(box, "KAT", kCatalogue);
    box.write("qel.hlp", helpFile());
    c = cards(d);
    compile(box, "KART", kCard);
  }
};

// ---- selection modes with from, count and copies --------------------------

TEST(QeldSelection, ModesFromAndCountPrintTheRightDocuments) {
  struct Case {
    const char* name;
    std::string mode, from, count;
    bool list;  // a marked list tmp.zaz or a number file numery.zaz
    std::vector<int> listed;  // indexes into the documents
    std::vector<int> expected;
  } cases[] = {
      {"every document in number order", "0", "1", "*", false, {}, {0, 1, 2}},
      {"from 2 count 1 in number order", "0", "2", "1", false, {}, {1}},
      {"an unknown mode reads in number order", "7", "1", "2", false, {}, {0, 1}},
      {"by the index of authors", "1", "1", "*", false, {}, {0, 1}},
      {"by the marked list in its order", "2", "1", "*", true, {2, 0}, {2, 0}},
      {"the second of the marked list only", "2", "2", "1", true, {2, 0, 1}, {0}},
      {"by a number file", "3", "1", "*", true, {2, 0}, {2, 0}},
      {"count 0 prints nothing", "0", "1", "0", false, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Catalogue s;
    std::vector<int32_t> numbers;
    for (int i : k.listed) numbers.push_back(s.d[static_cast<size_t>(i)]);
    std::string list = k.mode == "1" ? "autor" : k.mode == "2" ? ".\\tmp.zaz" : "numery";
    if (k.mode == "2") s.box.write("tmp.zaz", handOffList("KAT", numbers));
    if (k.mode == "3") {
      // Numbers separated by anything that is not a digit, a header without
      // digits.
      std::string f = "KAT?\r\n";
      for (int32_t n : numbers) f += std::to_string(n) + ", ;";
      s.box.write("numery.zaz", f);
    }
    s.box.write("QELD.PAR", par(k.mode, list, k.from, k.count));
    RunResult r = qeld(s.box, {}, "\\Esc");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, k.expected)) << r.screen_text();
  }
}

// A list or number file named without its extension gets ".ZAZ", also in a
// folder whose name holds a dot.
TEST(QeldSelection, AListInADottedFolderGetsItsExtension) {
  for (const char* mode : {"2", "3"}) {
    SCOPED_TRACE(mode);
    Catalogue s;
    s.box.mkdir("LISTY.2026");
    const std::vector<int32_t> numbers = {s.d[2], s.d[0]};
    if (std::string(mode) == "2") {
      s.box.write("LISTY.2026/WYBOR.ZAZ", handOffList("KAT", numbers));
    } else {
      s.box.write("LISTY.2026/WYBOR.ZAZ", "KAT?\r\n" + std::to_string(numbers[0]) + ", " + std::to_string(numbers[1]) + "\r\n");
    }
    s.box.write("QELD.PAR", par(mode, "LISTY.2026\\WYBOR"));
    RunResult r = qeld(s.box, {}, "\\Esc");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {2, 0})) << r.screen_text();
  }
}

// 4294967301 is 2^32 + 5: cut to 32 bits it selected document 5 (the first
// of the catalogue).  A number no document can have makes the number file
// unusable: refused before anything is printed, as a missing file is.
TEST(QeldSelection, ANumberFileWithANumberNoDocumentCanHaveIsRefused) {
  Catalogue s;
  s.box.write("numery.zaz", "KAT?\r\n" + std::to_string(s.d[1]) + ", 4294967301\r\n");
  const std::string par0 = par("3", "numery");
  s.box.write("QELD.PAR", par0);
  RunResult r = qeld(s.box, {}, "\\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("brak zewn.listy zazn.")) << r.screen_text();
  EXPECT_FALSE(s.box.exists("KAT.PRN"));
  EXPECT_EQ(s.box.read("QELD.PAR"), par0);
}

TEST(QeldSelection, FromSNumberStartsThereInNumberOrder) {
  Catalogue s;
  s.box.write("tmp.zaz", handOffList("KAT", {s.d[0]}));
  // "s" + number forces number order, whatever the mode says.
  s.box.write("QELD.PAR", par("2", ".\\tmp.zaz", "s" + std::to_string(s.d[1])));
  RunResult r = qeld(s.box, {}, "\\Esc");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {1, 2}));
}

TEST(QeldSelection, TheCopiesQuestionPrintsEachDocumentAsOftenAsAnswered) {
  Catalogue s;
  s.box.write("tmp.zaz", handOffList("KAT", {s.d[0], s.d[1], s.d[2]}));
  s.box.write("QELD.PAR", par("2", ".\\tmp.zaz", "1", "*", "t"));
  // 2 copies of the first, none of the second (skipped), 1 of the third.
  RunResult r = qeld(s.box, {}, "\\Esc 2\\ENTE 0\\ENTE 1\\ENTE");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {0, 0, 2}));
  EXPECT_TRUE(r.screen_contains("Podaj liczbe kopii, nacisnij ENTER:1")) << r.screen_text();
}

TEST(QeldSelection, F10TypedDuringTheRunAsksWhetherToStop) {
  struct Case {
    const char* name;
    std::string mode, list, keys;
    std::vector<int> expected;
  } cases[] = {
      {"number order, stop confirmed", "0", "", "\\Esc \\<ahead> \\F0 \\</ahead> T \\Esc", {}},
      {"marked list, stop confirmed", "2", ".\\tmp.zaz", "\\Esc \\<ahead> \\F0 \\</ahead> T \\Esc", {}},
      {"marked list, stop refused", "2", ".\\tmp.zaz", "\\Esc \\<ahead> \\F0 \\</ahead> N", {0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Catalogue s;
    s.box.write("tmp.zaz", handOffList("KAT", {s.d[0], s.d[1]}));
    s.box.write("QELD.PAR", par(k.mode, k.list, "1", "2"));
    RunResult r = qeld(s.box, {}, k.keys);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, k.expected));
    EXPECT_EQ(parFields(s.box.read("QELD.PAR")).size(), 12u);  // the run ended normally
  }
}

// ---- missing documents: skipped with a message in every mode --------------

TEST(QeldMissing, AMissingDocumentIsSkippedAndLoggedInEveryMode) {
  struct Case {
    const char* name;
    std::string mode;
    bool beyond;  // the list also names a number beyond the database
    std::vector<int> expected;
    int skipped;
  } cases[] = {
      {"number order passes over the gap", "0", false, {0, 2}, 0},
      {"a stale index entry", "1", false, {0}, 1},
      {"a marked list", "2", true, {0, 2}, 2},
      {"a number file", "3", true, {0, 2}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Catalogue s;
    remove(s.box, "KAT", s.d[1]);
    std::string numbers = handOffList("KAT", {s.d[0], s.d[1], 99999, s.d[2]});
    s.box.write("tmp.zaz", numbers);
    s.box.write("numery.zaz", numbers);
    s.box.write("QELD.PAR", par(k.mode, k.mode == "1" ? "autor" : k.mode == "2" ? ".\\tmp.zaz" : "numery"));
    RunResult r = qeld(s.box, {}, "\\Esc \\Esc \\Esc");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    // Never the previous document again in place of the missing one.
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, k.expected));
    const std::string gone = std::to_string(s.d[1]) + "-nie ma takiego dokumentu";
    const std::string log = s.box.read("QELD.LOG");
    if (k.skipped == 0) {
      EXPECT_EQ(log.find("Pominieto"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(r.screen_contains(gone)) << r.screen_text();
    EXPECT_NE(log.find(gone + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Pominieto dokumentow: " + std::to_string(k.skipped) + "\r\n"), std::string::npos) << log;
    if (k.beyond) {
      EXPECT_TRUE(r.screen_contains("99999-dokument z poza bazy")) << r.screen_text();
      EXPECT_NE(log.find("99999-dokument z poza bazy\r\n"), std::string::npos);
    }
  }
}

// ---- the hand-off from the cataloguing program and the settings file ----

TEST(QeldParameters, HandOffWithSettingsPrintsTheListAndRewritesQeldPar) {
  Catalogue s;
  s.box.write("QELD.PAR", handOffPar("KAT"));
  s.box.write("tmp.zaz", handOffList("KAT", {s.d[1], s.d[0]}));
  // Lines 1-3 keep the hand-off's fields; the others set the print.
  s.box.write("USTKART.UST", settings({"@", "@", "@", "2", "x", "3", "kart", "1", "*", "N", "p1", "\xE6p2", "tytul"}));
  RunResult r = qeld(s.box, {"=KART"}, "\\Esc");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {1, 0}));
  // 12 fields: the list name upper-cased, "T" fifth, the conversion mode,
  // the format upper-cased; a parameter passes through the letter table.
  EXPECT_EQ(s.box.read("QELD.PAR"), "KAT#2#.\\TMP.ZAZ#2#T#3#KART#1#*#N#p1#\x86p2#");
}

TEST(QeldParameters, SettingsLinesTheirMarksAndTheirEnds) {
  {
    SCOPED_TRACE("@ without QELD.PAR drops the mark; a title with # hides the summary");
    Catalogue s;
    s.box.write("USTKART.UST", settings({"@KAT", "0", "", "2", "", "3", "KART", "1", "*", "N", "", "", "x#"}));
    RunResult r = qeld(s.box, {"=KART"});
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {0, 1, 2}));
    EXPECT_FALSE(r.screen_contains("Sposob wybierania"));
  }
  {
    SCOPED_TRACE("a last line without its line end is not used");
    Catalogue s;
    std::string ust = settings({"KAT", "0", "", "2", "", "3", "KART", "1", "2"}) + "L10:T";
    s.box.write("USTKART.UST", ust);
    RunResult r = qeld(s.box, {"=KART"}, "\\Esc");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {0, 1}));
    EXPECT_FALSE(r.screen_contains("Podaj liczbe kopii"));
  }
  {
    SCOPED_TRACE("a value ? is asked with its label; the first word is taken");
    Catalogue s;
    s.box.write("USTKART.UST", settings({"KAT", "0", "", "2", "", "3", "KART", "1", "1", "N", "?", ""}));
    RunResult r = qeld(s.box, {"=KART"}, "abc\\SPAC def\\ENTE \\Esc");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(parFields(s.box.read("QELD.PAR"))[10], "abc");
    // Seen on the screen when the run stops before clearing it.
    std::remove(s.box.path("OPEPKART.TTT").c_str());
    r = qeld(s.box, {"=KART"}, "xyz\\ENTE \\Esc \\Esc");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.screen_contains("L11xyz")) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Parametr 1:          xyz")) << r.screen_text();
  }
}

TEST(QeldParameters, PrinterChoosesFormatPrefixAndPrintFile) {
  struct Case {
    const char* printer;
    const char* code;
    const char* file;
  } cases[] = {{"3", "TX", "KAT.TEX"}, {"7", "EQ", "KAT.PRN"}, {"0", "X1", "KAT.PRN"}, {"1", "CI", "KAT.PRN"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.printer);
    Sandbox box;
    build(box, "KAT", kCatalogue);
    // "msp" is a blank and NUL is dropped in a TeX file only.
    compile(box, "KART", "<K><PD>a<sp>b<0><K><Np>100<K><KD><K><EP>", k.code);
    box.write("QELD.PAR", fullPar({"KAT", "0", "", k.printer, "", "3", "KART", "1", "1", "N", "", ""}));
    RunResult r = qeld(box, {}, "\\Esc");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(box.read(k.file), std::string(k.code) == "TX" ? "a b" : std::string("a\xB1" "b\0", 4));
    EXPECT_EQ(parFields(box.read("QELD.PAR"))[3], k.printer);
  }
}

TEST(QeldParameters, QeldformHoldsTheSettingsAndTheFormat) {
  Catalogue s;
  s.box.mkdir("formaty");
  s.box.write("formaty/OPEPKART.TTT", s.box.read("OPEPKART.TTT"));
  std::remove(s.box.path("OPEPKART.TTT").c_str());
  s.box.write("formaty/USTKART.UST", settings({"KAT", "0", "", "2", "", "3", "KART", "3", "*", "N"}));
  qeltest::RunOptions o;
  o.env.push_back({"QELDFORM", "D:\\FORMATY"});
  RunResult r = s.box.run("QELD", {"=KART"}, "\\Esc", o);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(s.box.read("KAT.PRN"), printed(s.c, {2}));
}

// ---- logs ------------------------------------------------------------------

TEST(QeldLogs, QeldLogGetsARecordOfEveryRunAndUidLogTheDescriptors) {
  Catalogue s;
  const std::string ttt = s.box.read("OPEPKART.TTT");
  s.box.write("QELD.PAR", par("0", "", "1", "1"));
  EXPECT_EQ(qeld(s.box, {}, "\\Esc").exit_code, 0);
  s.box.write("QELD.PAR", par("0", "", "1", "1"));
  EXPECT_EQ(qeld(s.box, {}, "\\Esc").exit_code, 0);
  const std::string run =
      "**** DATA: Mon Mar  2 09:00:00 2026\r\n\r\nDURAD, Wer.WG.4\r\nCzas startu: 09:00:00 2026\r\n\r\n"
      "Czas konca: 09:00:01 2026\r\n\r\n";
  EXPECT_EQ(s.box.read("QELD.LOG"), run + run);
  // One line per descriptor: position, section offset (after its "Np" or
  // "Npp" byte), field, subfield ("-" for a field), a subfield's class.
  const size_t np100 = ttt.find("\x81" "100"), np245 = ttt.find("\x81" "245");
  const size_t a1 = ttt.find("\x97" "a"), a2 = ttt.find("\x97" "a", np245), b2 = ttt.find("\x97" "b");
  const std::string uid = "0 " + std::to_string(np100 + 1) + " 100 - \r\n" + "1 " + std::to_string(a1 + 1) +
                          " 100 a 0 \r\n" + "2 " + std::to_string(np245 + 1) + " 245 - \r\n" + "3 " +
                          std::to_string(a2 + 1) + " 245 a 0 \r\n" + "4 " + std::to_string(b2 + 1) +
                          " 245 b 0 \r\n";
  EXPECT_EQ(s.box.read("UID.LOG"), uid);
}

// UID.LOG that the disk does not take (a link to /dev/full) is the write
// error 16: QELD stops with 1, never a run that looks complete.
TEST(QeldLogs, UidLogOnAFullDiskIsAFatalWriteError) {
  Catalogue s;
  ASSERT_EQ(::symlink("/dev/full", s.box.path("UID.LOG").c_str()), 0);
  s.box.write("QELD.PAR", par("0", "", "1", "1"));
  const RunResult r = qeld(s.box, {}, "\\Esc");
  EXPECT_TRUE(r.screen_contains("Błąd zapisu; prawdopodobnie nie ma miejsca na dysku")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("fatalny - 16")) << r.screen_text();
  EXPECT_EQ(qeld(s.box, {}, "\\Esc \\Esc").exit_code, 1);
}

// UID.LOG whose close fails once its write went through is the same write
// error 16.  (The close fault is preloaded, which a program linked
// statically, as QELD is in the normal build, does not take: the tests'
// build of it linked as every other program runs there.)
TEST(QeldLogs, UidLogWhoseCloseFailsIsAFatalWriteError) {
  const std::string qeld = qeltest::faultable_program("QELD");
  if (!qeltest::faults_reach(qeld)) GTEST_SKIP() << "QELD is linked statically";
  Catalogue s;
  qeltest::RunOptions o;
  o.close_fault = "UID.LOG:" + std::to_string(EIO);
  s.box.write("QELD.PAR", par("0", "", "1", "1"));
  const RunResult r = s.box.run(qeld, {}, "\\Esc", o);
  EXPECT_TRUE(r.screen_contains("Błąd zapisu; prawdopodobnie nie ma miejsca na dysku")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("fatalny - 16")) << r.screen_text();
  EXPECT_EQ(s.box.run(qeld, {}, "\\Esc \\Esc", o).exit_code, 1);
}

// QELD.LOG that the disk does not take is the write error 16 at the start:
// nothing is printed, QELD.PAR stays, exit code 1 (it ended with 0, its
// lines lost without a word).
TEST(QeldLogs, QeldLogOnAFullDiskIsAFatalWriteError) {
  Catalogue s;
  ASSERT_EQ(::symlink("/dev/full", s.box.path("QELD.LOG").c_str()), 0);
  const std::string before = par("0", "", "1", "1");
  s.box.write("QELD.PAR", before);
  const RunResult r = qeld(s.box, {}, "\\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Błąd zapisu; prawdopodobnie nie ma miejsca na dysku")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("fatalny - 16")) << r.screen_text();
  EXPECT_FALSE(s.box.exists("KAT.PRN"));
  EXPECT_EQ(s.box.read("QELD.PAR"), before);
}

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// QELD on a small disk of its own, 0-16 KB free in 4 KB steps (its outputs
// are of a few hundred bytes: a page each): QELD.LOG's page is nearly full,
// so its opening lines fit and its closing lines do not, and the print
// file, UID.LOG and the new QELD.PAR each need a page.  When all lands:
// exit code 0, the cards, the log's closing lines.  Otherwise: one fatal
// stop and exit code 1 (a log whose closing lines were lost ended with 0),
// the log in whole lines, QELD.PAR whole (as it was or as rewritten), and
// the same run with room completes.
TEST(QeldLogs, EveryOutputOnASmallDiskLandsOrIsSaid) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 512 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::vector<int32_t> d = build(box, "KAT", kCatalogue);
  box.write("qel.hlp", helpFile());
  compile(box, "KART", kCard);
  const std::string expected = printed(cards(d), {0, 1, 2});
  const std::string opening = "**** DATA: Mon Mar  2 09:00:00 2026\r\n\r\nDURAD, Wer.WG.4\r\n";
  // The earlier runs' lines: the page less the opening lines and 10 bytes.
  const std::string earlier = std::string(4096 - opening.size() - 12, '.') + "\r\n";
  int failed = 0, completed = 0;
  for (uint64_t free = 0; free <= 16 * 1024; free += 4096) {
    SCOPED_TRACE(free);
    disk.unfill();
    for (const char* name : {"KAT.PRN", "UID.LOG"}) ::unlink(box.path(name).c_str());
    box.write("QELD.LOG", earlier);
    box.write("QELD.PAR", par("0", ""));
    ASSERT_TRUE(disk.leaveFree(free));
    const RunResult r = qeld(box, {}, "\\Esc \\Esc");
    const std::string log = box.read("QELD.LOG");
    EXPECT_EQ(parFields(box.read("QELD.PAR")).size(), 12u);
    if (r.exit_code == 0) {
      ++completed;
      EXPECT_EQ(box.read("KAT.PRN"), expected);
      EXPECT_EQ(count(log, "Czas konca: "), 1u) << log.substr(earlier.size());
      continue;
    }
    ++failed;
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_EQ(count(r.screen_text(), "fatalny"), 1u) << r.screen_text();
    EXPECT_EQ(count(log, "Czas konca: "), 0u);
    EXPECT_EQ(log.compare(log.size() - 2, 2, "\r\n"), 0) << "whole lines: " << log.substr(earlier.size());
    disk.unfill();
    const RunResult again = qeld(box, {}, "\\Esc \\Esc");
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    EXPECT_EQ(box.read("KAT.PRN"), expected);
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(completed, 0);
}

// The alternative outputs of a format on a small disk of its own, 0-40 KB
// free in 4 KB steps.  Each kind writes 20,000 bytes (200 lines of 98
// letters and CR LF) to its output, each a way an output reaches the end
// of the run: opened by Open and left open by the format, opened by Openz
// under the name in a text register, written by the epilogue and left
// open, and one that the epilogue closes with Oclose.  The print file, the
// logs and QELD.PAR need a page each.  When all lands: exit code 0 and the
// output whole.  Otherwise one fatal stop and exit code 1, with QELD.PAR
// as it was: a run that ended with 0 and the output cut short (those left
// open were closed at the exit of the process, their results dropped)
// fails here.
class QeldAlternativeOutputs : public ::testing::TestWithParam<int> {};

TEST_P(QeldAlternativeOutputs, LandWholeOrAreSaid) {
  const std::string line = "<Opetl><40>" + std::string(98, 'x') + "<crlf><fi>";
  const std::string lines = "<Osre><40><199>" + line;
  struct Kind {
    const char* name;
    std::string prologue, document, epilogue;
  };
  const Kind kinds[] = {
      {"Open, left open", "<Open><1><7>ALT.TXT", "<Owyj><1>" + lines + "<Owyjk><0>", ""},
      {"Openz, written by the epilogue, left open", "<Ozlad><50><7>ALT.TXT<Openz><3><50>", "",
       "<Owyj><3>" + lines + "<Owyjk><0>"},
      {"Open, closed by the epilogue", "<Open><4><7>ALT.TXT", "<Owyj><4>" + lines + "<Owyjk><0>", "<Oclose><4>"},
  };
  std::string whole;
  for (int i = 0; i < 200; ++i) whole += std::string(98, 'x') + "\r\n";
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    qeltest::TightBox box;
    if (!box.ok()) GTEST_SKIP() << box.why();
    build(box, "KAT", kCatalogue);
    box.write("qel.hlp", helpFile());
    compile(box, "ALT", k.prologue + "S<K><PD>" + k.document + "<K><Np>100<K><KD><K><EP>" + k.epilogue + "E");
    const std::string before = fullPar({"KAT", "0", "", "2", "", "3", "ALT", "1", "1", "N", "", ""});
    box.write("QELD.PAR", before);
    ASSERT_TRUE(box.leave(GetParam()));
    const RunResult r = qeld(box, {}, "\\Esc \\Esc");
    box.unfill();
    if (r.exit_code == 0) {
      const std::string alt = box.read("ALT.TXT");
      EXPECT_EQ(alt.size(), whole.size());
      EXPECT_TRUE(alt == whole);
      EXPECT_EQ(box.read("KAT.PRN"), "SE");
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_EQ(count(r.screen_text(), "fatalny"), 1u) << r.screen_text();
    EXPECT_EQ(box.read("QELD.PAR"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, QeldAlternativeOutputs, ::testing::ValuesIn(qeltest::freeSizes(40, 4)),
                         qeltest::freeSizeName);

// ---- inputs read to a limit ----------------------------------------------------

// An endless file (/dev/zero) in the place of each input QELD reads ends
// the run at once, never a read without end (the harness's timeout would
// end it): it is no plain file, said naming it, then the input's own
// refusal: QELD.PAR cannot be read (0), the settings file cannot be read
// (99), the compiled format cannot be opened (53); the number file of
// mode 3 is refused so at the start.
TEST(QeldInputs, AnEndlessFileInAnInputsPlaceEndsTheRun) {
  struct Case {
    const char* input;
    std::vector<std::string> args;
    std::string par;
    const char* said;
  };
  const Case cases[] = {
      {"QELD.PAR", {}, "", "fatalny - 0"},
      {"USTX.UST", {"=X"}, par("0", ""), "fatalny - 99"},
      {"OPEPKART.TTT", {}, par("0", ""), "nie można otworzyć formatu"},
      {"numery.zaz", {}, par("3", "numery"), "to nie jest zwykly zbior: NUMERY.ZAZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Catalogue s;
    if (!c.par.empty()) s.box.write("QELD.PAR", c.par);
    ::unlink(s.box.path(c.input).c_str());
    ASSERT_EQ(::symlink("/dev/zero", s.box.path(c.input).c_str()), 0);
    qeltest::RunOptions o;
    o.timeout_seconds = 30;
    const RunResult r = s.box.run("QELD", c.args, "\\Esc \\Esc \\Esc", o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.said)) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("to nie jest zwykly zbior")) << r.screen_text();
  }
}

// A pipe nobody writes in QELD.PAR's place is never waited for: refused
// at once, said naming it; the run does not start.
TEST(QeldInputs, APipeInQeldParsPlaceIsRefusedAtOnce) {
  Catalogue s;
  ::unlink(s.box.path("QELD.PAR").c_str());
  ASSERT_EQ(::mkfifo(s.box.path("QELD.PAR").c_str(), 0644), 0);
  qeltest::RunOptions o;
  o.timeout_seconds = 30;
  const RunResult r = s.box.run("QELD", {}, "\\Esc \\Esc", o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("to nie jest zwykly zbior")) << r.screen_text();
  EXPECT_FALSE(s.box.exists("KAT.PRN"));
}

// The number file of mode 3 must be a plain file: a pipe nobody writes, a
// device or a folder in its place is refused at once, said naming it,
// never waited for.
TEST(QeldInputs, ANumberFileThatIsNoPlainFileIsRefusedAtOnce) {
  for (const char* kind : {"pipe", "device", "folder"}) {
    SCOPED_TRACE(kind);
    Catalogue s;
    s.box.write("QELD.PAR", par("3", "numery"));
    const std::string path = s.box.path("NUMERY.ZAZ");
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    if (std::string(kind) == "device") {
      ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);
    }
    if (std::string(kind) == "folder") s.box.mkdir("NUMERY.ZAZ");
    qeltest::RunOptions o;
    o.timeout_seconds = 30;
    const RunResult r = s.box.run("QELD", {}, "\\Esc \\Esc \\Esc", o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("to nie jest zwykly zbior: NUMERY.ZAZ")) << r.screen_text();
  }
}

// ---- numbers of the parameters -------------------------------------------------

// Every numeric field of QELD.PAR, and the settings file's "Sposob
// wybierania", is read with a bound: the largest signed 32-bit value is
// taken, a number past it (ten digits and more) refused - the run does not
// start, its message names the field, QELD.PAR stays as it was.  No field
// has negative values: a sign before the digits is refused so too
// ("niepoprawna liczba"), where it was read as no number (0); blanks
// before the digits are passed over.
TEST(QeldParameters, ANumberPastItsBoundIsRefused) {
  const std::string over = "99999999999", huge = std::string(40, '9'), bound = "2147483647";
  struct Case {
    int field;  // of the twelve of QELD.PAR
    const char* name;
    const char* before = "";  // what the number follows ("S": a start by document number)
  } fields[] = {{1, "Sposob wybierania"}, {3, "Druk"},           {5, "Konwersja"},
                {7, "Od dokumentu"},      {7, "Od dokumentu", "S"}, {8, "Liczba dokumentow"}};
  for (const Case& c : fields) {
    for (const std::string& value : {bound, std::string("2147483648"), over, huge, std::string("-1"),
                                     std::string("-2147483649"), std::string("+5"), std::string(" 1")}) {
      SCOPED_TRACE(std::string(c.name) + " " + c.before + value);
      std::vector<std::string> f = {"KAT", "0", "", "2", "T", "3", "KART", "1", "*", "N", "", ""};
      f[static_cast<size_t>(c.field)] = c.before + value;
      Catalogue s;
      s.box.write("QELD.PAR", fullPar(f));
      const std::string before = s.box.read("QELD.PAR");
      const RunResult r = qeld(s.box, {}, "\\Esc \\Esc \\Esc");
      const bool sign = value[0] == '-' || value[0] == '+';
      const std::string said = std::string(sign ? "niepoprawna liczba: " : "za duza liczba: ") + c.name;
      if (value == bound || value == " 1") {
        EXPECT_FALSE(r.screen_contains(said)) << r.screen_text();
        EXPECT_FALSE(r.screen_contains("niepoprawna liczba")) << r.screen_text();
        continue;
      }
      EXPECT_EQ(r.exit_code, 1) << r.screen_text();
      EXPECT_TRUE(r.screen_contains(said)) << r.screen_text();
      EXPECT_EQ(s.box.read("QELD.PAR"), before);
      EXPECT_FALSE(s.box.exists("KAT.PRN"));
    }
  }
  // The settings file's mode.
  for (const std::string& value : {over, huge, std::string("-2147483649"), std::string("-1")}) {
    SCOPED_TRACE("settings " + value);
    Catalogue s;
    s.box.write("USTKART.UST", settings({"KAT", value, "", "2", "", "3", "KART", "1", "*", "N", "", ""}));
    const RunResult r = qeld(s.box, {"=KART"}, "\\Esc \\Esc \\Esc");
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    const char* said = value[0] == '-' ? "niepoprawna liczba: Sposob wybierania" : "za duza liczba: Sposob wybierania";
    EXPECT_TRUE(r.screen_contains(said)) << r.screen_text();
    EXPECT_FALSE(s.box.exists("KAT.PRN"));
  }
}

// ---- exit codes and fatal stops -----------------------------------------------

TEST(QeldExit, StartUpFailuresAndFatalStopsEndWithOne) {
  struct Case {
    const char* name;
    std::string par;           // QELD.PAR ("" none)
    std::vector<std::string> args;
    std::string ttt;           // replaces the compiled format ("" keep)
    std::vector<std::string> screen;
  } cases[] = {
      {"no format", par("0", ""), {}, "-",
       {"Baza:                KAT", "Druk:                2 (2-WORD,Epson, 3-TeX, 4-Epson 24igl.)",
        "Format drukowania:   KART", "aby kontynuowac, nacisnij Esc", "JD,OPEPKART.TTT",
        "nie ma takiego formatu"}},
      {"no database", fullPar({"BRAK", "0", "", "2", "", "3", "KART", "1", "*", "N", "", ""}), {}, "",
       {"nie ma zbiorow bazy"}},
      {"no such index", par("1", "tytul"), {}, "", {"brak takiego indeksu"}},
      {"no marked list", par("2", "brak"), {}, "", {"brak listy zazn. dok."}},
      {"no number file", par("3", "brak"), {}, "", {"brak zewn.listy zazn."}},
      {"no settings file", par("0", ""), {"=BRAK"}, "", {"JD,nie ma zbioru USTAWIEN"}},
      {"two arguments", par("0", ""), {"=A", "=B"}, "", {"Dok. 0, Bląd fatalny - 500, naciśnij esc"}},
      {"an argument without =", par("0", ""), {"KART"}, "", {"Dok. 0, Bląd fatalny - 502, naciśnij esc"}},
      {"a format of the old kind", par("0", ""), {}, std::string("\x01" "4abc"),
       {"format starego typu - zastosuj HOLT", "Dok. 5, Bląd fatalny - 19, naciśnij esc"}},
      {"a type that is not a digit", par("0", ""), {}, std::string("\xFF" "xabc"),
       {"nieznany typ formatu", "Bląd fatalny - 12"}},
      {"an unknown type digit", par("0", ""), {}, std::string("\xFF" "9abc"),
       {"Błąd fatalny 23", "Bląd fatalny - 23"}},
      // Prologue "K", "KD", then the document start text "PD" ... .
      {"an opcode above 92", par("0", ""), {}, bytes({0xFF, '4', 0x99, 13, 10, 0x9A, 0xA8, 0x9D, 93, 0}),
       {"nie znana instrukcja", "Bląd fatalny - 31"}},
      {"a text function above 24", par("0", ""), {}, bytes({0xFF, '4', 0x99, 13, 10, 0x9A, 0xA8, 0x9D, 6, 25, 0}),
       {"nie znana funkcja <Ofun>", "Bląd fatalny - 32"}},
      {"the end of the format inside the document start", par("0", ""), {}, bytes({0xFF, '4', 0x99, 13, 10, 0x9A, 0xA8, 'x'}),
       {"Runaway,6", "Bląd fatalny - 38"}},
      {"the end of the format before KD", par("0", ""), {}, bytes({0xFF, '4', 0x99, 13, 10, 0xA8}),
       {"Runaway,1", "Bląd fatalny - 38"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Catalogue s;
    if (!k.par.empty()) s.box.write("QELD.PAR", k.par);
    if (k.ttt == "-") {
      std::remove(s.box.path("OPEPKART.TTT").c_str());
    } else if (!k.ttt.empty()) {
      s.box.write("OPEPKART.TTT", k.ttt);
    }
    RunResult r = qeld(s.box, k.args, "\\Esc \\Esc");
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    for (const auto& t : k.screen) EXPECT_TRUE(r.screen_contains(t)) << t << "\n" << r.screen_text();
    // QELD.PAR is not rewritten and no print file is finished.
    if (!k.par.empty()) {
      EXPECT_EQ(s.box.read("QELD.PAR"), k.par);
    }
  }
}

TEST(QeldExit, TwoArgumentsShowNoTextLine) {
  Catalogue s;
  RunResult r = qeld(s.box, {"=A", "=B"}, "\\Esc");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.screen_contains("nie można")) << r.screen_text();
}

TEST(QeldExit, AFatalErrorOfTheStorageEngineEndsWithFive) {
  Catalogue s;
  // The index file of another database: the index the list names is not in it.
  Sandbox other;
  build(other, "INNA", "index ZZ inny 20\nfield 100\nsub a index ZZ\ndoc\n100 $a x\n");
  s.box.write("KAT.IND", other.read("INNA.IND"));
  s.box.write("QELD.PAR", par("1", "autor"));
  RunResult r = qeld(s.box, {}, "\\Esc \\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// An index whose tree comes round (a child link back to pages met before):
// the print by that index prints each document it reaches once, in key
// order, and then ends through the fatal path with code 47, "Błąd
// wyszukiwania w bazie", instead of printing the same documents again and
// again.  The count limit of 240 bounds the run for a QELD that went on.
TEST(QeldExit, ALoopingIndexEndsThePrintByIndexWithASearchError) {
  Sandbox box;
  std::string text = "index AU autor 40 flags 02\nfield 100\nsub a index AU\nfield 245\nsub a\nsub b\n";
  for (int i = 0; i < 60; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    text += "doc\n100 $a Autor " + n + "\n245 $a Tytul " + n + "\n";
  }
  const std::vector<int32_t> d = build(box, "KAT", text);
  box.write("qel.hlp", helpFile());
  compile(box, "KART", kCard);
  loopIndex(box, "KAT", "AU", true);
  const std::string parText = par("1", "autor", "1", "240");
  box.write("QELD.PAR", parText);
  RunResult r = qeld(box, {}, "\\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Błąd wyszukiwania w bazie")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Bląd fatalny - 47")) << r.screen_text();
  EXPECT_EQ(box.read("QELD.PAR"), parText);
  // The cards printed: documents in the order of their authors, none twice.
  const std::string prn = box.read("KAT.PRN");
  size_t at = 0;
  int k = 0;
  for (; (at = prn.find("#", at)) != std::string::npos; ++k, ++at) {
    ASSERT_LT(k, 60) << "a document printed twice";
    const std::string n = (k < 10 ? "0" : "") + std::to_string(k);
    const std::string c = card(d[static_cast<size_t>(k)], "Autor " + n, "Tytul " + n);
    ASSERT_EQ(prn.compare(at, c.size(), c), 0) << prn;
  }
  EXPECT_GT(k, 0);
  EXPECT_LT(k, 60);
}

// ---- every write in turn ---------------------------------------------------

// The cards of the three documents printed, each write of the run failing
// in turn (support/writesweep.h), at the terminal and without one.  The
// faults are preloaded: where the build links QELD statically the rows
// run the tests' build of it linked as every other program.  After each row: the print file holds the cards from
// the first on, all of them when nothing failed; QELD.PAR is whole; the
// log is in whole lines and has its closing lines only in a run that
// ended well; a failure is one fatal stop.
class QeldWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(QeldWrites, CardsPrinted) {
  const std::string qeld = qeltest::faultable_program("QELD");
  if (!qeltest::faults_reach(qeld)) GTEST_SKIP() << "QELD is linked statically";
  static std::string expected;
  qeltest::SweptRun run;
  run.program = qeld;
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    const std::vector<int32_t> d = build(box, "KAT", kCatalogue);
    box.write("qel.hlp", helpFile());
    compile(box, "KART", kCard);
    box.write("QELD.PAR", par("0", "", "1", "*", "N"));
    expected = printed(cards(d), {0, 1, 2});
  });
  run.choose = "";
  run.work = "";
  run.leave = "\\Esc \\Esc";
  run.blockFiles = {"KAT.BAZ", "KAT.IND", "KAT.ORG"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const std::string prn = box.exists("KAT.PRN") ? box.read("KAT.PRN") : "";
    EXPECT_EQ(expected.compare(0, prn.size(), prn), 0) << "not the cards from the first on\n" << said;
    EXPECT_EQ(parFields(box.read("QELD.PAR")).size(), 12u) << said;
    const std::string log = box.read("QELD.LOG");
    if (!log.empty()) {
      EXPECT_EQ(log.compare(log.size() - 2, 2, "\r\n"), 0) << "whole lines: " << log << said;
    }
    if (!o.failed) {
      EXPECT_EQ(prn, expected) << said;
      EXPECT_EQ(count(log, "Czas konca: "), 1u) << log << said;
    } else if (o.kind.ending == qeltest::SweepEnding::kEsc) {
      EXPECT_EQ(count(o.r.screen_text(), "fatalny"), 1u) << said;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, QeldWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace qeld_e2e_test
