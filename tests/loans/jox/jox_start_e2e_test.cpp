// JOX end to end at the edges of its work on a pair: started while the
// cataloguing program holds the books database under the access letters of
// a single workstation (T) or of several (CWMU), with lock letters but no
// TMP folder for the locks, and the end of an ordinary session under the
// loans journal (letter Z) with the repair run after it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <string>

#include "loans/jox/joxe2e.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/loansfile.h"
#include "platform/dosfile.h"
#include "loans/lib/standardset.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace jox_start_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const std::string kEnd = " \\FC0 \\F0 \\F0";

std::string desk(const std::string& book, const std::string& reader) {
  return joxe2e::kOpen + " D \\ESC " + book + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
}

std::string loansFile(const Sandbox& box) { return box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox"; }

// The cataloguing program on the books database: under T it holds the
// document and index files open for writing for its whole session; under
// C it opens them for reading and writes only around a change.  The desk
// starts meanwhile: under T it waits for the books, showing so, and when
// the operator gives the wait up (F10) says the books busy, the file
// named; under CWMU it opens the pair.
TEST(JoxPairStart, BesideTheCataloguingProgramHoldingTheBooks) {
  const struct {
    const char* letters;
    char open;  // the cataloguing program's open of kat.baz and kat.ind
    bool opens;
  } cases[] = {{"TWMU", 'W', false}, {"CWMU", 'R', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    Sandbox box;
    joxe2e::writeList(box, std::string("Ksiazki ") + c.letters + " kat czyt");
    ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
    int32_t baz = 0, ind = 0, bl = 0;
    ASSERT_EQ(qeltest::inDir(box, [&] { return OPENF("kat.baz", c.open, &baz, &bl); }), ST_OK);
    ASSERT_EQ(qeltest::inDir(box, [&] { return OPENX("kat.ind", c.open, &ind); }), ST_OK);
    RunOptions o = joxe2e::clock();
    o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
    const RunResult r = box.run("JOX", {"bazospis"}, c.opens ? joxe2e::kOpen : "\\ENTE \\<ahead> \\F0 \\</ahead>", o);
    EXPECT_EQ(CLOSEX(ind), ST_OK);
    EXPECT_EQ(CLOSEF(baz), ST_OK);
    const std::string shown = r.screen_text();
    EXPECT_EQ(shown.find("%s"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("◙"), std::string::npos) << shown;
    if (c.opens) {
      EXPECT_TRUE(r.screen_contains("Udostępnianie")) << shown;
      continue;
    }
    // The wait shown, then the file named as busy.
    EXPECT_NE(box.read("waits").find("baza chwilowo zajęta, proszę czekać (F10 - rezygnacja)"), std::string::npos);
    EXPECT_EQ(joxe2e::trimmed(r.row(23)), "kat.baz") << shown;
    EXPECT_EQ(r.row(24).find("NIE MOŻNA OTWORZYĆ BAZY: baza chwilowo zajęta"), 0u) << shown;
  }
}

// Lock letters without the TMP folder the locks belong in: a lend names
// the missing folder at once instead of asking again and again, and the
// loans file stays as it was.
TEST(JoxPairStart, LockLettersWithoutATmpFolderNameIt) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki CWMU kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  ASSERT_EQ(qeltest::inDir(box, [] { return ::rmdir("TMP"); }), 0);
  const std::string before = loanstest::dumpJox(box.path(loansFile(box)));
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE", joxe2e::clock());
  const std::string line = joxe2e::trimmed(r.row(24));
  EXPECT_EQ(line.find("Nie ma katalogu na blokady: "), 0u) << r.screen_text();
  EXPECT_NE(line.find("TMP"), std::string::npos) << line;
  EXPECT_FALSE(r.screen_contains("Baza niedostępna")) << r.screen_text();
  EXPECT_EQ(loanstest::dumpJox(box.path(loansFile(box))), before);
  // The lend not done: the run does not end with 0.
  const RunResult end =
      box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE \\ESC" + kEnd, joxe2e::clock());
  EXPECT_EQ(end.exit_code, 1) << end.screen_text();
  EXPECT_EQ(loanstest::dumpJox(box.path(loansFile(box))), before);
}

// An ordinary session under the loans journal (letter Z): a lend, the end.
// No journal stays beside the loans file; the repair run after it finds
// the file as the session left it and leaves no journal either.
TEST(JoxPairEnd, AnOrdinarySessionLeavesNoJournalForTheRepair) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki CWMUZ kat czyt");
  box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  const auto journal = [&] { return box.exists("kat.jo~") || box.exists("KAT.JO~"); };
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string d = loanstest::dumpJox(box.path(loansFile(box)));
  EXPECT_NE(d.find("book=\"Ż 103\""), std::string::npos) << d;
  EXPECT_FALSE(journal());
  const RunResult goz = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "");
  EXPECT_EQ(goz.exit_code, 0) << goz.screen_text();
  EXPECT_FALSE(journal());
  EXPECT_EQ(loanstest::dumpJox(box.path(loansFile(box))), d);
}

// A desk stopped (killed) after a write under the loans journal kept
// between opens leaves the journal beside the closed loans file.  The next
// desk sets it aside as <journal>.GOZ with its line in qel.log, under the
// loans journal (Z) as without it, then lends and ends with no journal
// left; the journal's bytes are kept in the .GOZ file.
TEST(JoxPairStart, AJournalAStoppedDeskLeftIsSetAsideUnderEveryAccess) {
  for (const char* letters : {"CWMU", "CWMUZ"}) {
    SCOPED_TRACE(letters);
    Sandbox box;
    joxe2e::writeList(box, std::string("Ksiazki ") + letters + " kat czyt");
    ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
    const int stopped = qeltest::inDir(box, [] {
      return loanstest::deskChild("kat", [] {
        loans::JOXopc.journal = true;
        return loans::OTWbazRw('w') == 0 && loans::OTWbazRw('r') == 0 ? 0 : 3;
      });
    });
    ASSERT_EQ(stopped, 0);
    const std::string journal = box.exists("KAT.JO~") ? "KAT.JO~" : "kat.jo~";
    ASSERT_TRUE(box.exists(journal));
    const std::string left = box.read(journal);
    const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_NE(loanstest::dumpJox(box.path(loansFile(box))).find("book=\"Ż 103\""), std::string::npos);
    EXPECT_FALSE(box.exists(journal));
    ASSERT_TRUE(box.exists(journal + ".GOZ"));
    EXPECT_EQ(box.read(journal + ".GOZ"), left);
    const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
    EXPECT_NE(log.find("Kronika obok zamkni"), std::string::npos) << log;
  }
}

// Under the loans journal (Z) a desk keeps the journal between its writes:
// a desk that starts and ends meanwhile neither sets it aside nor removes
// it; the keeping desk's own end removes it.
TEST(JoxPairStart, TheJournalALiveDeskKeepsStays) {
  Sandbox box;
  joxe2e::writeList(box, "Ksiazki CWMUZ kat czyt");
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  // The keeping desk: a write, then it waits for "koniec" and closes the pair.
  const pid_t keeper = fork();
  ASSERT_GE(keeper, 0);
  if (keeper == 0) {
    const int rc = qeltest::inDir(box, [] {
      return loanstest::deskChild("kat", [] {
        loans::JOXopc.journal = true;
        if (loans::OTWbazRw('w') != 0 || loans::OTWbazRw('r') != 0) return 3;
        const int ready = plat::open("gotowe", O_WRONLY | O_CREAT, 0664);
        if (ready < 0) return 4;
        plat::close_settled(ready);
        for (int i = 0; i < 6000 && !plat::exists("koniec"); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loans::ZAMbaz(0);
        return 0;
      });
    });
    _exit(rc == 0 ? 0 : 1);
  }
  for (int i = 0; i < 6000 && !box.exists("gotowe"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(box.exists("gotowe"));
  const std::string journal = box.exists("KAT.JO~") ? "KAT.JO~" : "kat.jo~";
  ASSERT_TRUE(box.exists(journal));
  const RunResult r = box.run("JOX", {"bazospis"}, desk("Ż-103", "C1") + "\\F8 \\ENTE \\ENTE" + kEnd, joxe2e::clock());
  const bool kept = box.exists(journal);
  box.write("koniec", "");
  int status = 0;
  ASSERT_EQ(waitpid(keeper, &status, 0), keeper);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(loanstest::dumpJox(box.path(loansFile(box))).find("book=\"Ż 103\""), std::string::npos);
  EXPECT_TRUE(kept) << "removed while its desk keeps it";
  EXPECT_FALSE(box.exists(journal + ".GOZ"));
  EXPECT_FALSE(box.exists("qel.log") && box.read("qel.log").find("Kronika obok zamkni") != std::string::npos);
  EXPECT_FALSE(box.exists(journal)) << "left after the keeping desk's end";
}

}  // namespace

}  // namespace jox_start_e2e_test
