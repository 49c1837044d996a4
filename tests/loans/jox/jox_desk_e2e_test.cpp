// JOX end to end, the desk's transactions on the loans fixture (books
// "kat" on the right, readers "czyt" on the left; today 2024-03-05): lend,
// return with its fine, prolongation, reservation, cancellation, receipt,
// on-site use and the group return, each against the loans file's dump and
// the log lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <algorithm>
#include <dirent.h>

#include <string>
#include <vector>

#include "loans/lib/joxdump.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"

namespace jox_desk_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

using joxe2e::clock;

void fixture(Sandbox& box, const std::string& options = "") {
  joxe2e::writeList(box, "Ksiazki" + options + " r kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
}

// Into the desk with the loans password, the book (right panel) and the
// reader (left panel) found by identifier, the focus back on the books.
std::string desk(const std::string& book, const std::string& reader) {
  return joxe2e::kOpen + " D \\ESC " + book + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
}
// Leaves the desk, the menu and the list: exit code 0.
const std::string kEnd = " \\FC0 \\F0 \\F0";

std::string dump(const Sandbox& box) { return loanstest::dumpJox(box.path("kat.jox")); }
std::string logLines(const Sandbox& box) { return box.exists("kat.log") ? box.read("kat.log") : ""; }

// The lines of the dump that mention a text.
std::vector<std::string> linesWith(const std::string& dump, const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < dump.size()) {
    size_t e = dump.find('\n', p);
    if (e == std::string::npos) e = dump.size();
    std::string line = dump.substr(p, e - p);
    if (line.find(text) != std::string::npos) out.push_back(line);
    p = e + 1;
  }
  return out;
}

std::string log(const char* book, const char* reader, const char* word) {
  return loanstest::logLine(qelfix::mz(book), reader, qelfix::mz(word).c_str());
}

TEST(JoxDesk, LendWithProposedPeriodAndComment) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const std::string logBefore = logLines(box);
  // The category's periods are offered: 30 14 5 3 INNE; Right takes 14.
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\STP \\ENTE p i l n e \\ENTE" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string after = dump(box);
  EXPECT_EQ(linesWith(after, "book=\"Ż 103\""),
            (std::vector<std::string>{
                "  book=\"Ż 103\" ref=8 reader=\"C4\" mark=W day=11752 period=14 reminders=0 latest=0 before=0 third=0 "
                "comment=\"pilne\"",
                "  reader=\"C4\" book=\"Ż 103\" ref=7 mark=W day=11752 period=14 reminders=0 latest=0 before=0 third=0 "
                "comment=\"pilne\"",
                "  loan=240305 return=000000 book=\"Ż 103\" reader=\"C4\" seq=0 ref=7"}));
  EXPECT_EQ(logLines(box), logBefore + log("Ż 103", "C4", "Wypożyczenie"));
  EXPECT_NE(before, after);
}

TEST(JoxDesk, LendThenReturnInOneRun) {
  Sandbox box;
  fixture(box);
  const std::string before = linesWith(dump(box), "lw key")[0];
  // C1 already has Ż-101: the new loan is the reader's second item, and it
  // is the one selected, so the return finds the two panels agreeing.
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE \\F7 T" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string d = dump(box);
  EXPECT_EQ(linesWith(d, "lw key")[0], before);
  EXPECT_EQ(linesWith(d, "loan=240305 return=240305 book=\"Ż 103\" reader=\"C1\" seq=1 ref=7").size(), 1u) << d;
}

TEST(JoxDesk, LentCopyIsRefusedAndNothingChanges) {
  Sandbox box;
  fixture(box);
  const std::string before = dump(box);
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-102", "C4") + "\\F8", clock());
  EXPECT_NE(r.row(24).find("Ten egzemplarz jest wypożyczony"), std::string::npos) << r.screen_text();
  EXPECT_EQ(dump(box), before);
}

TEST(JoxDesk, LendOpenEndedTypedAfterInne) {
  Sandbox box;
  fixture(box);
  // End picks INNE; "*" alone is open-ended; Enter leaves the comment empty.
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\END \\ENTE * \\ENTE \\ENTE" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto lines = linesWith(dump(box), "book=\"Ż 103\" ref=8");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("period=30000"), std::string::npos) << lines[0];
}

TEST(JoxDesk, ReturnShowsOverdueDaysAndFine) {
  Sandbox box;
  fixture(box);
  // Ż-102 of C2: lent 2023-10-05 for 14 days, 138 days overdue; the fine
  // per day of the category is 50 (5 a day, no point): 690.
  const std::string keys = desk("Ż-102", "C2") + "\\F7";
  const RunResult asked = box.run("JOX", {"bazospis"}, keys, clock());
  EXPECT_NE(asked.row(5).find("Przetrzymano 138 dni"), std::string::npos) << asked.screen_text();
  EXPECT_NE(asked.row(5).find("Kara:    690"), std::string::npos) << asked.row(5);
  EXPECT_NE(asked.screen_text().find("Czy na pewno ZWROT"), std::string::npos);
  const std::string logBefore = logLines(box);
  // T returns; the copy is reserved, so the notice waits for a key.
  const RunResult done = box.run("JOX", {"bazospis"}, keys + " T", clock());
  EXPECT_NE(done.screen_text().find("ZAREZERWOWANY"), std::string::npos) << done.screen_text();
  const RunResult r = box.run("JOX", {"bazospis"}, "\\ENTE \\F0", clock());  // a fresh run reads the file
  (void)r;
  const std::string d = dump(box);
  EXPECT_TRUE(linesWith(d, "book=\"Ż 102\" ref=6 reader=\"C2\"").empty()) << d;
  EXPECT_EQ(linesWith(d, "loan=231005 return=240305 book=\"Ż 102\" reader=\"C2\" seq=1 ref=6").size(), 1u) << d;
  EXPECT_EQ(logLines(box), logBefore + log("Ż 102", "C2", "Zwrot"));
}

// After the return of a reserved copy the notice's key takes the
// "ZAREZERWOWANY" frame away: the desk is shown as before it.
TEST(JoxDesk, ReservedNoticeLeavesNoFrameBehind) {
  Sandbox box;
  fixture(box);
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-102", "C2") + "\\F7 T \\ESC", clock());
  EXPECT_EQ(r.screen_text().find("ZAREZERWOWANY"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.screen_text().find("Dokument jest przez kogoś"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.screen_text().find("Naciśnij jakiś klawisz"), std::string::npos) << r.screen_text();
}

// An overdue count of four digits keeps "dni" whole, before the fine.
TEST(JoxDesk, OverdueOfAThousandDaysOrMore) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki r kat czyt");
  // Ż-103 lent to C4 on day 10000 (2019-05-20) for 14 days: 1738 days
  // overdue; 5 a day: 8690.
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(loanstest::kStandardBooks, "lend Ż-103 C4 7 8 10000 14\n"); }), "");
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F7", clock());
  EXPECT_NE(r.row(5).find("Przetrzymano 1738 dni"), std::string::npos) << r.screen_text();
  EXPECT_NE(r.row(5).find("Kara:   8690"), std::string::npos) << r.row(5);
}

// A receipt template whose line width is 0 gives no receipt: the desk says
// so at the lend instead of passing over it.
TEST(JoxDesk, ReceiptTemplateOfLineWidthZeroIsSaid) {
  Sandbox box;
  fixture(box, " {D=rew.txt,I=R,J=N2}");
  box.write("rew.txt", "$TZ00Rewers $I$L");
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\ENTE \\ENTE", clock());
  EXPECT_TRUE(r.screen_contains("Nie można wpisać rewersu")) << r.screen_text();
  EXPECT_FALSE(box.exists("rewersy.txt"));
}

TEST(JoxDesk, FineGoesToASecondLogLineUnderOptionE) {
  Sandbox box;
  fixture(box, " {I=E}");
  const std::string logBefore = logLines(box);
  box.run("JOX", {"bazospis"}, desk("Ż-102", "C2") + "\\F7 T \\ESC", clock());
  EXPECT_EQ(logLines(box), logBefore + log("Ż 102", "C2", "Zwrot") + log("Ż 102", "C2", "    690"));
}

TEST(JoxDesk, ProlongationByDaysFromToday) {
  Sandbox box;
  fixture(box);
  // Ż-102 was lent 152 days ago: 14 more days from today is a period of 166.
  // The copy is reserved: the question first.
  const RunResult r =
      box.run("JOX", {"bazospis"}, desk("Ż-102", "C2") + "\\F6 T 1 4 \\ENTE \\ENTE" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto lines = linesWith(dump(box), "day=11600");
  ASSERT_EQ(lines.size(), 2u) << dump(box);
  for (const auto& l : lines) EXPECT_NE(l.find("day=11600 period=166 reminders=0"), std::string::npos) << l;
  EXPECT_NE(logLines(box).find(log("Ż 102", "C2", "Przedłużenie")), std::string::npos) << logLines(box);
}

TEST(JoxDesk, ReservationGetsItsQueuePlace) {
  Sandbox box;
  fixture(box, " {J=T1}");
  // Ż-102 has two reservations: C3 would be third in the queue, past the
  // one place the option allows without a question.
  const std::string keys = desk("Ż-102", "C3") + "R";
  const RunResult asked = box.run("JOX", {"bazospis"}, keys, clock());
  EXPECT_NE(asked.screen_text().find("Jesteś   3 w kolejce"), std::string::npos) << asked.screen_text();
  const RunResult r = box.run("JOX", {"bazospis"}, keys + " T d o \\ENTE" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto lines = linesWith(dump(box), "reader=\"C3\" book=\"Ż 102\"");
  ASSERT_EQ(lines.size(), 1u) << dump(box);
  // Today's date and the time of the virtual clock; last in the queue.
  EXPECT_NE(lines[0].find("date=240305 time=09"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("comment=\"do\""), std::string::npos) << lines[0];
  const auto queue = linesWith(dump(box), "  book=\"Ż 102\" date=");
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_NE(queue[2].find("reader=\"C3\""), std::string::npos) << queue[2];
}

TEST(JoxDesk, CancellationOfAReservationOnTheReadersPanel) {
  Sandbox box;
  fixture(box);
  const std::string logBefore = logLines(box);
  // C1's items: the loan of Ż 101, then the reservation of Ż 102.
  const RunResult r =
      box.run("JOX", {"bazospis"}, desk("Ż-102", "C1") + "\\TBL \\STD \\F7" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(linesWith(dump(box), "reader=\"C1\" book=\"Ż 102\"").empty()) << dump(box);
  EXPECT_EQ(logLines(box), logBefore + log("Ż 102", "C1", "Anul.rezerw."));
}

TEST(JoxDesk, ReceiptAfterALendIntoRewersyTxt) {
  Sandbox box;
  fixture(box, " {D=rew.txt,I=R,J=N2}");
  box.write("rew.txt", "Rewers$L$K\"245\"a\" $I$Ldla $C\"100\"n\"$Ldo $DZ $Z$L");
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\ENTE k s \\ENTE \\ESC" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box.exists("rewersy.txt"));
  // $I: the copy's identifier as its document has it ("Ż-103"), not as
  // the index key holds it ("Ż 103").
  EXPECT_EQ(box.read("rewersy.txt"), "Rewers\r\nCh\xB3opi \xAF-103\r\ndla \xAF" "ak, \xA3ucja\r\ndo 2024.04.04 ks\r\n");
}

// A receipt template that compiles to nothing (empty, or a comment only):
// JOX starts, and a lend writes an empty receipt.
TEST(JoxDesk, ReceiptTemplateCompilingToNothing) {
  for (const char* text : {"", "$: tylko komentarz\r\n"}) {
    SCOPED_TRACE(text);
    Sandbox box;
    fixture(box, " {D=rew.txt,I=R,J=N2}");
    box.write("rew.txt", text);
    const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\ENTE \\ENTE \\ESC" + kEnd, clock());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(linesWith(dump(box), "book=\"Ż 103\" ref=8 reader=\"C4\"").size(), 1u);
  }
}

TEST(JoxDesk, ReceiptOfAnOpenEndedLoanSaysBezterminowo) {
  Sandbox box;
  fixture(box, " {D=rew.txt,I=R,J=N2}");
  box.write("rew.txt", "do $DZ$L");
  box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "\\F8 \\END \\ENTE * \\ENTE \\ENTE \\ESC" + kEnd, clock());
  EXPECT_EQ(box.read("rewersy.txt"), "do bezterminowo\r\n");
}

TEST(JoxDesk, OnSiteUse) {
  Sandbox box;
  fixture(box);
  const std::string logBefore = logLines(box);
  box.run("JOX", {"bazospis"}, desk("Ż-103", "C4") + "! \\ESC \\ENTE" + kEnd, clock());
  const std::string d = dump(box);
  EXPECT_TRUE(linesWith(d, "book=\"Ż 103\" ref=").empty()) << d;
  EXPECT_EQ(linesWith(d, "loan=240305 return=240305 book=\"Ż 103\" reader=\"C4\" seq=1").size(), 1u) << d;
  EXPECT_EQ(logLines(box), logBefore + log("Ż 103", "C4", "Na miejscu"));
}

TEST(JoxDesk, GroupReturnOfAllTheReadersLoans) {
  Sandbox box;
  fixture(box, " {I=G}");
  const std::string logBefore = logLines(box);
  // Ż-103 lent to C1 first.  C1: the loans of Ż 101 and Ż 103, then the
  // reservation of Ż 102, which ends the run.  T: no confirmations.
  const RunResult r =
      box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE \\TBL # T" + kEnd, clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string d = dump(box);
  EXPECT_TRUE(linesWith(d, "reader=\"C1\" mark=W").empty()) << d;
  EXPECT_EQ(linesWith(d, "reader=\"C1\" book=\"Ż 102\"").size(), 1u) << "the reservation stays\n" << d;
  EXPECT_EQ(logLines(box), logBefore + log("Ż 103", "C1", "Wypożyczenie") + log("Ż 101", "C1", "Zwrot") +
                              log("Ż 103", "C1", "Zwrot"));
}

// A group return with confirmations (P) for a reader whose status asks
// before a return (S=C:0z): the status question takes the run's T, and
// the return's own question ("NIE - Enter") is left to the operator.
// Enter there is no: the loan stays, the run goes on past it and ends.
// The confirmation point of a return that is asked says Enter's answer,
// and Enter skips that loan too.
TEST(JoxDesk, GroupReturnWithConfirmationsTakesEnterAsNo) {
  struct Case {
    const char* options;
    const char* question;  // on the screen while the operator is asked
    const char* keys;      // its keys there
  };
  for (const Case& c : {Case{" {I=G,S=C:0z}", "Czy na pewno ZWROT", "NIE - Enter"},
                        Case{" {I=G}", "WYKONAĆ? [T/N, Enter = N]", "WYKONAĆ? [T/N, Enter = N]"}}) {
    SCOPED_TRACE(c.options);
    Sandbox box;
    fixture(box, c.options);
    const std::string before = dump(box);
    const std::string logBefore = logLines(box);
    const std::string keys = desk("Ż-103", "C2") + "\\TBL # P";
    const RunResult asked = box.run("JOX", {"bazospis"}, keys, clock());
    EXPECT_TRUE(asked.screen_contains(c.question)) << asked.screen_text();
    EXPECT_TRUE(asked.screen_contains(c.keys)) << asked.screen_text();
    const RunResult r = box.run("JOX", {"bazospis"}, keys + " \\ENTE" + kEnd, clock());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(dump(box), before);
    EXPECT_EQ(logLines(box), logBefore);
  }
}

TEST(JoxDesk, GroupProlongation) {
  Sandbox box;
  fixture(box, " {I=G}");
  // C2's one loan, Ż-102 (reserved by others: counted, not asked), 14 days
  // from today; message 0720 at the end.
  const std::string keys = desk("Ż-103", "C2") + "\\TBL ^ T 1 4 \\ENTE";
  const RunResult shown = box.run("JOX", {"bazospis"}, keys, clock());
  EXPECT_NE(shown.row(24).find("Co najmniej jedna z książek jest przez kogoś rezerwowana"), std::string::npos)
      << shown.screen_text();
  const auto lines = linesWith(dump(box), "day=11600");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_NE(l.find("period=166"), std::string::npos) << l;
}

TEST(JoxDesk, GroupProlongationWithStarDoesNothing) {
  Sandbox box;
  fixture(box, " {I=G}");
  const std::string before = dump(box);
  box.run("JOX", {"bazospis"}, desk("Ż-103", "C2") + "\\TBL ^ T * \\ENTE" + kEnd, clock());
  EXPECT_EQ(dump(box), before);
}

// Four JOX processes started at once on one loans file with shared work on
// (access letter W), each lending the same free copy to its own reader:
// one lend, whole (lw, pw, the open history entry and one log line), the
// other three refused with 0585, and no lock file left.
TEST(JoxDesk, FourDesksLendOneCopyOnce) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki W kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  const std::string logBefore = logLines(box);
  const char* readers[4] = {"C1", "C2", "C4", "C1"};
  std::vector<pid_t> pids;
  for (int n = 0; n < 4; ++n) {
    const std::string keys = "desk" + std::to_string(n) + ".keys";
    box.write(keys, desk("Ż-103", readers[n]) + "\\F8 \\ENTE \\ENTE");
    const pid_t p = fork();
    ASSERT_GE(p, 0);
    if (p == 0) {
      if (chdir(box.dir().c_str()) != 0) _exit(120);
      setenv("QEL_CONSOLE", "headless", 1);
      setenv("QEL_KEYS", keys.c_str(), 1);
      setenv("QEL_SCREEN", ("desk" + std::to_string(n) + ".screen").c_str(), 1);
      setenv("QEL_CLOCK", joxe2e::kToday, 1);
      const std::string prog = qeltest::program_path("JOX");
      execl(prog.c_str(), "JOX", "bazospis", static_cast<char*>(nullptr));
      _exit(121);
    }
    pids.push_back(p);
  }
  for (pid_t p : pids) {
    int st = 0;
    ASSERT_EQ(waitpid(p, &st, 0), p);
    // Each ends where its keys end, its files closed in order.
    EXPECT_TRUE(WIFEXITED(st));
  }
  int refused = 0, lent = 0;
  for (int n = 0; n < 4; ++n) {
    std::istringstream screen(box.read("desk" + std::to_string(n) + ".screen"));
    std::string row, last;
    for (int r = 0; r < 25 && std::getline(screen, row); ++r) last = row;
    if (last.find("Ten egzemplarz jest wypożyczony") != std::string::npos) ++refused;
    else ++lent;
  }
  EXPECT_EQ(lent, 1);
  EXPECT_EQ(refused, 3);
  const std::string d = dump(box);
  EXPECT_EQ(linesWith(d, "  book=\"Ż 103\" ref=").size(), 1u) << "lw\n" << d;
  EXPECT_EQ(linesWith(d, "book=\"Ż 103\" ref=7 mark=W").size(), 1u) << "pw\n" << d;
  EXPECT_EQ(linesWith(d, "loan=240305 return=000000 book=\"Ż 103\"").size(), 1u) << d;
  const std::string added = logLines(box).substr(logBefore.size());
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
  EXPECT_NE(added.find(qelfix::mz("Wypożyczenie")), std::string::npos) << added;
  for (const std::string& f : box.files()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
  const std::string tmp = box.path("TMP");
  std::vector<std::string> left;
  if (DIR* dir = opendir(tmp.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") left.push_back(n);
    }
    closedir(dir);
  }
  EXPECT_TRUE(left.empty()) << "a lock file left: " << (left.empty() ? "" : left.front());
}

}  // namespace

}  // namespace jox_desk_e2e_test
