// Desks and the cataloguing program on the demo pair at once, as a library
// with several workstations and a desk runs it (CWMUZ, CWMU): one of them
// held at one of its writes (QEL's save, a desk's lend) while another
// starts.  The other waits for it, showing "baza chwilowo zajęta", or
// starts at once; it never takes the moment for a failed open or for
// missing rights, and works once the first has gone on.  Every loan and
// document is kept.
//
// The held program is stopped inside its write by the fault library
// (RunOptions::write_pause) and let go when the other shows its wait or
// has ended: the test waits on files, never on time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loans/lib/joxdump.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "lockwait.h"

namespace jox_shared_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kWait = "baza chwilowo zajęta";

RunOptions run(const std::string& tag) {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  o.run_tag = tag;
  return o;
}

// The pair chosen and the desk opened: its index choice shows.
const std::string kDeskStart = "\\ENTE D";
// A lend at the desk: the copy to the reader, the first period, no
// comment; out of the desk, the menu and the list.
std::string lend(const std::string& copy, const std::string& reader) {
  return "\\ENTE D \\ESC " + copy + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
}
// QEL on the books: a new document saved, then out of the entering, the
// menu and the list.
std::string enter(const std::string& text) { return "\\ENTE \\F2 " + text + " \\F8 \\F0 \\F0 \\F0"; }

using lockwait::Beside;
using lockwait::waitShown;

// Waits until what is awaited holds (a file appears, a program ends); a
// bound against a test that would hang, far beyond any run.
bool until(const std::function<bool()>& awaited) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!awaited()) {
    if (std::chrono::steady_clock::now() > bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Held {
  const char* program;  // the held one
  std::string keys;
  const char* file;     // held at its nth write of this file
  const char* other;    // started meanwhile
  std::string otherKeys;
};

// What one case leaves: the other's run, the held one's, and whether it
// was held at all (false: the held program has fewer writes of the file).
struct Outcome {
  bool held = false;
  RunResult first, other;
  std::string waits;  // the screens the other showed while it waited
};

// The demo pair under the letters, the held program stopped at its nth
// write of the file while the other runs; let go once the other shows its
// wait or has ended.
Outcome runHeld(const Sandbox& box, const char* letters, const Held& c, int nth) {
  box.write("bazospis", std::string("SYS\nWypozyczalnia ") + letters + " ksiazki czytelnicy\n");
  Outcome out;
  RunOptions held = run("held");
  held.write_pause = std::string(c.file) + ":" + std::to_string(nth) + ":" + box.path("hit") + ":" + box.path("go");
  Beside first(box, c.program, c.keys, held);
  EXPECT_TRUE(until([&] { return box.exists("hit") || first.done(); }));
  out.held = box.exists("hit");
  if (!out.held) {
    out.first = first.join();
    return out;
  }
  RunOptions o = run("other");
  o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
  Beside other(box, c.other, c.otherKeys, o);
  EXPECT_TRUE(until([&] {
    return other.done() || waitShown(box, "waits");
  }));
  if (box.exists("waits")) out.waits = box.read("waits");
  box.write("go", "");
  out.other = other.join();
  out.first = first.join();
  return out;
}

// The loan of the copy to the reader is in the loans file.
bool lent(const Sandbox& box, const std::string& reader, const std::string& copy) {
  const std::string d = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  return d.find("reader=\"" + reader + "\" book=\"" + copy + "\"") != std::string::npos;
}

// The last document of the books, as QEL shows it: its first line.
std::string lastDocument(const Sandbox& box) {
  return box.run("QEL", {"bazospis"}, "\\ENTE \\F5 * \\ENTE", run("look")).row(0);
}

void expectNoRefusal(const RunResult& r) {
  const std::string s = r.screen_text();
  for (const char* text : {"BŁĄD PRZY OTWIERANIU", "rekord zatrzymany", "uprawnienia sieciowe", "Nie można założyć blokady",
                           "Baza niedostępna"})
    EXPECT_EQ(s.find(text), std::string::npos) << text << "\n" << s;
}

const char* const kLetters[] = {"CWMUZ", "CWMU"};

// QEL's save held at each of its writes of the books' files and their
// journals; a desk starts meanwhile: it opens the pair (waiting while the
// books are being written), and lends once QEL is done.
TEST(JoxShared, ADeskStartsBesideASaveHeldAtEachWrite) {
  if (!qeltest::faults_reach("QEL")) GTEST_SKIP() << "QEL is linked statically";
  int waited = 0;  // cases in which the desk waited for the books
  for (const char* letters : kLetters) {
    for (const char* file : {"KSIAZKI.BA~", "KSIAZKI.BAZ", "KSIAZKI.IN~", "KSIAZKI.IND"}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(letters) + " " + file + " write " + std::to_string(nth));
        Sandbox box;
        ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
        const Outcome o = runHeld(box, letters, {"QEL", enter("Zazolc"), file, "JOX", kDeskStart}, nth);
        if (!o.held) {
          // The journals are written under Z only; the files always.
          if (std::string(file).back() != '~') {
            EXPECT_GT(nth, 1) << "never written: " << o.first.screen_text();
          }
          break;
        }
        waited += !o.waits.empty();
        EXPECT_TRUE(o.other.screen_contains("Wybierz indeks i naciśnij")) << o.other.screen_text() << o.waits;
        expectNoRefusal(o.other);
        EXPECT_EQ(o.first.exit_code, 0) << o.first.screen_text();
        const RunResult after = box.run("JOX", {"bazospis"}, lend("P-201", "C2"), run("after"));
        EXPECT_EQ(after.exit_code, 0) << after.screen_text();
        EXPECT_TRUE(lent(box, "C2", "P 201"));
        EXPECT_EQ(lastDocument(box).rfind("100   aZazolc", 0), 0u);
        EXPECT_TRUE(std::filesystem::is_empty(box.path("TMP")));
      }
    }
  }
  EXPECT_GT(waited, 0);
}

// A desk's lend held at each of its writes of the loans file and its
// journal; QEL starts meanwhile and saves a document: it waits for the
// lock the desk holds (never "sprawdź uprawnienia sieciowe", never
// read-only), and both the loan and the document are kept.
TEST(JoxShared, QelStartsAndSavesBesideALendHeldAtEachWrite) {
  if (!qeltest::faults_reach("JOX")) GTEST_SKIP() << "JOX is linked statically";
  int waited = 0;  // cases in which QEL waited for the desk
  for (const char* letters : kLetters) {
    for (const char* file : {"KSIAZKI.JOX", "KSIAZKI.JO~"}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(letters) + " " + file + " write " + std::to_string(nth));
        Sandbox box;
        ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
        const Outcome o = runHeld(box, letters, {"JOX", lend("P-201", "C2"), file, "QEL", enter("Zazolc")}, nth);
        if (!o.held) {
          if (std::string(file).back() != '~') {
            EXPECT_GT(nth, 1) << "never written: " << o.first.screen_text();
          }
          break;
        }
        waited += !o.waits.empty();
        EXPECT_EQ(o.other.exit_code, 0) << o.other.screen_text();
        expectNoRefusal(o.other);
        EXPECT_EQ(o.first.exit_code, 0) << o.first.screen_text();
        EXPECT_TRUE(lent(box, "C2", "P 201"));
        EXPECT_EQ(lastDocument(box).rfind("100   aZazolc", 0), 0u);
        EXPECT_TRUE(std::filesystem::is_empty(box.path("TMP")));
      }
    }
  }
  EXPECT_GT(waited, 0);
}

// Two desks: one's lend held at each of its writes of the loans file; the
// other starts meanwhile (waiting while the loans file is written), and
// lends another copy once the first is done.
TEST(JoxShared, ADeskStartsBesideAnotherDesksLendHeldAtEachWrite) {
  if (!qeltest::faults_reach("JOX")) GTEST_SKIP() << "JOX is linked statically";
  for (const char* letters : kLetters) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(letters) + " write " + std::to_string(nth));
      Sandbox box;
      ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
      const Outcome o = runHeld(box, letters, {"JOX", lend("P-201", "C2"), "KSIAZKI.JOX", "JOX", kDeskStart}, nth);
      if (!o.held) {
        EXPECT_GT(nth, 1) << "never written: " << o.first.screen_text();
        break;
      }
      EXPECT_TRUE(o.other.screen_contains("Wybierz indeks i naciśnij")) << o.other.screen_text() << o.waits;
      expectNoRefusal(o.other);
      EXPECT_EQ(o.first.exit_code, 0) << o.first.screen_text();
      const RunResult after = box.run("JOX", {"bazospis"}, lend("P-202", "C1"), run("after"));
      EXPECT_EQ(after.exit_code, 0) << after.screen_text();
      EXPECT_TRUE(lent(box, "C2", "P 201"));
      EXPECT_TRUE(lent(box, "C1", "P 202"));
      EXPECT_TRUE(std::filesystem::is_empty(box.path("TMP")));
    }
  }
}


// Two desks and two cataloguers at once, one of them held at one of its
// writes or removals: the other three, started meanwhile, wait for it (or
// pass it by) and go on once it is let go.  Nobody is refused, and every
// loan and document is kept.
struct Program {
  const char* name;  // nullptr: not run
  std::string keys;
};

// Where the held one is stopped: at its nth write of the file, or at its
// nth removal of it.
struct HeldAt {
  int held;  // which of the four is held
  const char* file;
  bool removal;
};

// The four at once under the letters, held as the row says; false when
// the held one does not reach it (it has fewer writes or removals of the
// file).  waited counts the others that showed their wait.
bool fourBesideOneHeld(const char* letters, const Program (&programs)[4], const HeldAt& c, int nth, int& waited,
                       bool catalogueWritten) {
  Sandbox box;
  EXPECT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  box.write("bazospis", std::string("SYS\nWypozyczalnia ") + letters + " ksiazki czytelnicy\n");
  RunOptions held = run("held");
  const std::string pause = std::string(c.file) + ":" + std::to_string(nth) + ":" + box.path("hit") + ":" + box.path("go");
  (c.removal ? held.unlink_pause : held.write_pause) = pause;
  Beside first(box, programs[c.held].name, programs[c.held].keys, held);
  EXPECT_TRUE(until([&] { return box.exists("hit") || first.done(); }));
  if (!box.exists("hit")) {
    const RunResult r = first.join();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    return false;
  }
  std::vector<std::unique_ptr<Beside>> others;
  std::vector<std::string> shown;
  for (int k = 0; k < 4; ++k) {
    if (k == c.held || programs[k].name == nullptr) continue;
    const std::string waits = "waits" + std::to_string(k);
    RunOptions o = run("other" + std::to_string(k));
    o.env.emplace_back("QEL_FLUSHES", box.path(waits));
    o.timeout_seconds = 300;
    others.push_back(std::make_unique<Beside>(box, programs[k].name, programs[k].keys, o));
    shown.push_back(waits);
  }
  EXPECT_TRUE(until([&] {
    for (size_t k = 0; k < others.size(); ++k) {
      const bool waits = waitShown(box, shown[k]);
      if (!others[k]->done() && !waits) return false;
    }
    return true;
  }));
  for (const std::string& w : shown) waited += waitShown(box, w);
  box.write("go", "");
  for (auto& o : others) {
    const RunResult r = o->join();
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    expectNoRefusal(r);
  }
  const RunResult r = first.join();
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  expectNoRefusal(r);
  EXPECT_TRUE(lent(box, "C2", "P 201"));
  EXPECT_TRUE(lent(box, "C1", "P 202"));
  const std::string books = box.read("KSIAZKI.BAZ");
  EXPECT_EQ(books.find("Zazolc") != std::string::npos, catalogueWritten);
  EXPECT_EQ(books.find("Gesla") != std::string::npos, catalogueWritten && programs[3].name != nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(box.path("TMP")));
  lockwait::expectNothingToRepair(box, letters);
  return true;
}

// The held one at each of its writes: a desk's lend at the loans file and
// its journal, a save at the books' files and their journals, under every
// entry under which the cataloguers and the desks share the pair: C first
// (writing only around each change), with the lock files.
TEST(JoxShared, TwoDesksAndTwoCataloguersBesideOneHeldAtEachWrite) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  const Program programs[] = {
      {"JOX", lend("P-201", "C2")}, {"JOX", lend("P-202", "C1")}, {"QEL", enter("Zazolc")}, {"QEL", enter("Gesla")}};
  const HeldAt cases[] = {{0, "KSIAZKI.JOX", false}, {0, "KSIAZKI.JO~", false}, {2, "KSIAZKI.BAZ", false},
                          {2, "KSIAZKI.IND", false}, {2, "KSIAZKI.BA~", false}, {2, "KSIAZKI.IN~", false}};
  int waited = 0;  // programs that waited for the held one
  for (const char* letters : {"CWMUZ", "CWMU", "CWM", "CW"}) {
    for (const auto& c : cases) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(letters) + " " + programs[c.held].name + " held at " + c.file + " write " +
                     std::to_string(nth));
        if (!fourBesideOneHeld(letters, programs, c, nth, waited, true)) {
          // The journals are written under Z only; the files always.
          if (std::string(c.file).back() != '~') {
            EXPECT_GT(nth, 1) << "never written";
          }
          break;
        }
      }
    }
  }
  EXPECT_GT(waited, 0);
}

// The held one at each of its removals, those of its clean end among them
// (F10: the desk's removal of its idle journal under the database's lock,
// the cataloguer's of its files' journals), and at each removal of the
// database's lock file it took, under every entry of the manuals with lock
// files.  Under C letters the cataloguers share the pair with the desks.
// Under T letters one cataloguer writes the books for its whole session (a
// second one is refused until it ends: the manuals give such an entry to
// the one workstation that changes many documents at once), and the desks
// wait for its session.  Under WMUZ, the desks' own entry, the cataloguers
// only read.  Entries without W, M or U take no lock file: they are one
// workstation's (two desks under them refuse each other by design), so they
// have no rows here.
TEST(JoxShared, TwoDesksAndTwoCataloguersBesideOneHeldAtEachRemoval) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  // QEL under WMUZ: the last document found and shown, then out.
  const std::string look = "\\ENTE \\F5 * \\ENTE \\ESC \\F0 \\F0 \\F0 \\F0";
  const HeldAt cases[] = {{0, "KSIAZKI.JO~", true}, {0, "ksiazki.tmp", true}, {2, "KSIAZKI.BA~", true},
                          {2, "KSIAZKI.IN~", true},  {2, "ksiazki.tmp", true}};
  int waited = 0;
  for (const char* letters : {"CWMUZ", "CWMU", "CWM", "CW", "TWMUZ", "TWMU", "TKWMU", "WMUZ"}) {
    const bool writes = lockwait::qelWrites(letters);
    const bool shared = letters[0] != 'T';
    const Program programs[] = {{"JOX", lend("P-201", "C2")},
                                {"JOX", lend("P-202", "C1")},
                                {"QEL", writes ? enter("Zazolc") : look},
                                {shared ? "QEL" : nullptr, writes ? enter("Gesla") : look}};
    for (const auto& c : cases) {
      int reached = 0;
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(letters) + " " + programs[c.held].name + " held at " + c.file + " removal " +
                     std::to_string(nth));
        if (!fourBesideOneHeld(letters, programs, c, nth, waited, writes)) break;
        ++reached;
      }
      SCOPED_TRACE(std::string(letters) + " " + programs[c.held].name + " " + c.file);
      // Every program removes the lock file it took; the desk under Z
      // removes its idle journal at its end.
      if (std::string(c.file) == "ksiazki.tmp" && (c.held == 0 || writes)) {
        EXPECT_GT(reached, 0);
      }
      if (std::string(c.file) == "KSIAZKI.JO~" && std::string(letters).find('Z') != std::string::npos) {
        EXPECT_GT(reached, 0);
      }
    }
  }
  EXPECT_GT(waited, 0);
}

// QEL's group modification of the whole catalogue (every title's text from
// its first "a" on made "@": 20 of the 30 documents of the list) under the
// entries whose group modification writes with the lock files (T first:
// under C letters with W, M or U the list menu offers no group
// modification).  A desk's lend runs beside it: held at each of its writes
// of the loans file and its journal while the group modification starts
// (the modification reads the loans file for each document's held copies),
// and the other way round, the group modification held at each of its
// writes of the books while the desk starts its lend.  Each waits for the
// other or passes it by; the run changes its 20 documents, none refused as
// held ("Książka wypożyczona"), and the loan is kept.
const char* const kGroupChange =
    "\\ENTE \\F8 \\F4 1 \\ENTE 34 \\ENTE \\F4 m o T 245 \\ENTE a \\ENTE \\ENTE T K \\ENTE a \\ENTE @ \\ENTE \\F0 \\F0 \\F0";

// The documents whose stored title holds the group modification's "@".
int changedTitles(const Sandbox& box) {
  const std::string books = box.read("KSIAZKI.BAZ");
  int n = 0;
  for (size_t at = books.find('@'); at != std::string::npos; at = books.find('@', at + 1)) ++n;
  return n;
}

TEST(JoxShared, AGroupModificationBesideALendHeldAtEachWrite) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  int rows = 0;
  for (const char* letters : {"TWMU", "TWMUZ", "TKWMU"}) {
    const Held cases[] = {{"JOX", lend("P-201", "C2"), "KSIAZKI.JOX", "QEL", kGroupChange},
                          {"JOX", lend("P-201", "C2"), "KSIAZKI.JO~", "QEL", kGroupChange},
                          {"QEL", kGroupChange, "KSIAZKI.BAZ", "JOX", lend("P-201", "C2")},
                          {"QEL", kGroupChange, "KSIAZKI.IND", "JOX", lend("P-201", "C2")}};
    for (const Held& c : cases) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(letters) + " " + c.program + " held at " + c.file + " write " + std::to_string(nth));
        Sandbox box;
        ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
        const Outcome o = runHeld(box, letters, c, nth);
        if (!o.held) {
          EXPECT_EQ(o.first.exit_code, 0) << o.first.screen_text();
          if (std::string(c.file).back() != '~') {
            EXPECT_GT(nth, 1) << "never written: " << o.first.screen_text();
          }
          break;
        }
        ++rows;
        const RunResult& qel = std::string(c.program) == "QEL" ? o.first : o.other;
        const RunResult& desk = std::string(c.program) == "QEL" ? o.other : o.first;
        EXPECT_EQ(qel.exit_code, 0) << qel.screen_text();
        EXPECT_EQ(desk.exit_code, 0) << desk.screen_text() << o.waits;
        expectNoRefusal(qel);
        expectNoRefusal(desk);
        EXPECT_FALSE(qel.screen_contains("Książka wypożyczona")) << qel.screen_text();
        EXPECT_TRUE(lent(box, "C2", "P 201"));
        EXPECT_EQ(changedTitles(box), 20);
        lockwait::expectNothingToRepair(box, letters);
      }
    }
  }
  EXPECT_GT(rows, 0);
}

// A desk open before QEL's group modification starts lends the very copy
// whose identifier the modification changes (P-201 of "Lalka" becomes
// P-299): the desk is held just before its lend takes the database's lock,
// the modification is held at each of its writes of the books, and the
// desk goes on meanwhile (waiting while the modification holds the lock).
// Whichever comes first, no loan names a copy the books no longer have:
// the lend first, and the modification refuses the held copy ("Książka
// wypożyczona"); the change first, and the desk finds no such copy
// ("Brak takiego identyfikatora").
TEST(JoxShared, AGroupModificationAndALendOfTheCopyItChanges) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  const std::string change =
      "\\ENTE \\F8 \\F4 1 \\ENTE 34 \\ENTE \\F4 m o T 852 \\ENTE h \\ENTE \\ENTE T K \\ENTE 201 \\ENTE 299 \\ENTE "
      "\\F0 \\F0 \\F0";
  int rows = 0;
  for (const char* letters : {"TWMU", "TWMUZ", "TKWMU"}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(letters) + " the group modification held at its books write " + std::to_string(nth));
      Sandbox box;
      ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
      box.write("bazospis", std::string("SYS\nWypozyczalnia ") + letters + " ksiazki czytelnicy\n");
      RunOptions d = run("desk");
      d.env.emplace_back("QEL_FLUSHES", box.path("waitsD"));
      lockwait::HeldDesk desk(box, lend("P-201", "C2"), "ksiazki.tmp", "", d);
      ASSERT_TRUE(desk.heldAtLock()) << desk.join().screen_text();
      RunOptions q = run("qel");
      q.write_pause = "KSIAZKI.BAZ:" + std::to_string(nth) + ":" + box.path("hitQ") + ":" + box.path("goQ");
      q.timeout_seconds = 300;
      Beside qel(box, "QEL", change, q);
      ASSERT_TRUE(until([&] { return box.exists("hitQ") || qel.done(); }));
      const bool held = box.exists("hitQ");
      desk.goFromLock();
      EXPECT_TRUE(until([&] { return desk.done() || waitShown(box, "waitsD"); }));
      box.write("goQ", "");
      const RunResult rq = qel.join();
      const RunResult rd = desk.join();
      expectNoRefusal(rq);
      expectNoRefusal(rd);
      const std::string books = box.read("KSIAZKI.BAZ");
      const bool kept = books.find("P-201") != std::string::npos;
      EXPECT_NE(kept, books.find("P-299") != std::string::npos);
      if (lent(box, "C2", "P 201")) {
        // The lend came first: the modification finds the copy held.
        EXPECT_TRUE(kept) << "the loan names a copy the books no longer have\n" << rd.screen_text();
        EXPECT_TRUE(rq.screen_contains("Książka wypożyczona")) << rq.screen_text();
      } else {
        // The change came first: the desk finds no such copy.
        EXPECT_FALSE(kept);
        EXPECT_EQ(rq.exit_code, 0) << rq.screen_text();
      }
      lockwait::expectNothingToRepair(box, letters);
      if (!held) break;
      ++rows;
    }
  }
  EXPECT_GT(rows, 0);
}

// A cataloguing session under T letters keeps its database's identifier
// index open for writing once it has written it, and takes at each save
// the lock the desk's lend takes.  A desk that showed the copy and the
// reader before the session's save looks both up again under that lock:
// it never waits for the index the session holds (the session waits for
// its lock: each would wait for the other), judges the held side by the
// document, and lends at once; the session's save then goes on.  Both end
// with 0, the loan and the saved document kept.
TEST(JoxShared, ALendBesideASessionHoldingTheIdentifiersIndex) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  struct Session {
    const char* name;
    const char* entry;  // QEL's list entry
    // Where the session is held: the link of its own lock at its save,
    // the index open for writing by then.
    const char* lock;
    const char* db;  // the database it saves into
  };
  const Session sessions[] = {
      {"a session on the books", "Wypozyczalnia TWMU ksiazki czytelnicy", "ksiazki.tmp:2", "KSIAZKI"},
      {"a session on the readers", "Czytelnicy TWMU czytelnicy ksiazki", "czytelnicy.tmp:2", "CZYTELNICY"},
  };
  for (const Session& c : sessions) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
    box.write("bazospis", "SYS\nWypozyczalnia TWMU ksiazki czytelnicy\n");
    box.write("qelspis", std::string("SYS\n") + c.entry + "\n");
    RunOptions d = run("desk");
    d.link_pause = "ksiazki.tmp:1:" + box.path("hitD") + ":" + box.path("goD");
    d.timeout_seconds = 300;
    Beside desk(box, "JOX", lend("P-201", "C2"), d);
    struct LetGo {
      const Sandbox& box;
      ~LetGo() {
        box.write("goD", "");
        box.write("goQ", "");
      }
    } letGo{box};
    ASSERT_TRUE(until([&] { return box.exists("hitD") || desk.done(); }));
    ASSERT_TRUE(box.exists("hitD")) << desk.join().screen_text();
    RunOptions q = run("qel");
    q.link_pause = std::string(c.lock) + ":" + box.path("hitQ") + ":" + box.path("goQ");
    q.timeout_seconds = 300;
    Beside qel(box, "QEL", enter("Zazolc"), q, "qelspis");
    ASSERT_TRUE(until([&] { return box.exists("hitQ") || qel.done(); }));
    ASSERT_TRUE(box.exists("hitQ")) << qel.join().screen_text();
    ASSERT_EQ(box.read(std::string(c.db) + ".IND").substr(28, 1), "M");
    // The desk ends its lend while the session is still held.
    box.write("goD", "");
    EXPECT_TRUE(until([&] { return desk.done(); }));
    const RunResult rd = desk.join();
    box.write("goQ", "");
    const RunResult rq = qel.join();
    EXPECT_EQ(rd.exit_code, 0) << rd.screen_text();
    expectNoRefusal(rd);
    EXPECT_TRUE(lent(box, "C2", "P 201")) << rd.screen_text();
    EXPECT_EQ(rq.exit_code, 0) << rq.screen_text();
    expectNoRefusal(rq);
    EXPECT_NE(box.read(std::string(c.db) + ".BAZ").find("Zazolc"), std::string::npos) << rq.screen_text();
    lockwait::expectNothingToRepair(box, "TWMU");
  }
}

}  // namespace

}  // namespace jox_shared_e2e_test
