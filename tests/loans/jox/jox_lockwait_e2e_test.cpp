// The desk and the cataloguing program at every lock another program holds
// for a moment, under the access letters of the manuals: the books
// database's lock file (a save or a lend of another workstation), the loans
// file being written (another desk's lend) and the books' document file
// being written (a save).  This test holds the lock as that program would
// (the lock file with its owner line and the owner's lock on it, or the
// file's write lock with its header marked open for writing) and lets it
// go once the program shows its wait ("baza chwilowo zajęta"), or has
// ended: the program waits and goes on, nothing refused and nothing lost.
// When the program's keys run out while it waits, it ends as at any
// prompt (86), leaving nothing to repair: the operation it waited for is
// simply not done, and the next run does it.
//
// The test waits on files (the program's flushed screens, its end), never
// on time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loans/lib/joxdump.h"
#include "platform/dosfile.h"
#include "storage/blockfile.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "lockwait.h"

namespace jox_lockwait_e2e_test {

namespace {

using namespace lockwait;

// The lock points, held as the program that holds them does: a lend at
// another desk (the books database's lock file, and the loans file being
// written under it), a save in the cataloguing program (the lock file, and
// the books' documents being written under it), or the lock file alone
// (the moment between two writes).
struct Point {
  const char* name;
  std::function<std::unique_ptr<Hold>(const Sandbox&)> take;
  // Met as the entry is chosen (a file being written is met by the open);
  // else where the program takes the lock file.
  bool atOpen;
};

const Point kDatabaseLock{"the books database's lock file",
                          [](const Sandbox& box) { return lockAnd(box, nullptr); }, false};
const Point kLoansFile{"another desk's lend writing the loans file",
                       [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.JOX"); }, true};
const Point kBooksFile{"a save writing the books' documents",
                       [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.BAZ"); }, true};
// Another program at its clean end: a desk under the lock file looks at
// the closed loans file (its write lock) before it removes its idle
// journal; a cataloguer closes the books' files under the lock.
const Point kDeskEnd{"another desk's clean end removing its idle journal",
                     [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.JOX", false); }, false};
const Point kCataloguerEnd{"a cataloguer's clean end closing the books",
                           [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.BAZ", false); }, false};

// ------------------------------------------------------------ operations

// A lend at the desk: the copy to the reader, the first period, no
// comment; out of the desk, the menu and the list.
std::string lendKeys(const std::string& copy, const std::string& reader) {
  return "\\ENTE D \\ESC " + copy + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
}
// The return of the copy from the reader (confirmed), then out.
std::string returnKeys(const std::string& copy, const std::string& reader) {
  return "\\ENTE D \\ESC " + copy + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL \\F7 T \\FC0 \\F0 \\F0";
}
// QEL on the books: a new document saved, then out of the entering, the
// menu and the list.
std::string enterKeys(const std::string& text) { return "\\ENTE \\F2 " + text + " \\F8 \\F0 \\F0 \\F0"; }

std::string loans(const Sandbox& box) { return loanstest::dumpJox(box.path("KSIAZKI.JOX")); }
bool lent(const Sandbox& box, const std::string& reader, const std::string& copy) {
  return loans(box).find("reader=\"" + reader + "\" book=\"" + copy + "\"") != std::string::npos;
}
// The copy is lent now (its entry in the loans index, not only in the
// history).
bool heldNow(const Sandbox& box, const std::string& copy) {
  return loans(box).find("book=\"" + copy + "\" ref=") != std::string::npos;
}
// The last document of the books, as QEL shows it: its first line.
std::string lastDocument(const Sandbox& box) {
  return box.run("QEL", {"bazospis"}, "\\ENTE \\F5 * \\ENTE", run("look")).row(0);
}

struct Op {
  const char* name;
  const char* program;
  // Run before the hold is taken (a loan to return), or empty.
  std::string setup;
  std::string keys;
  // The keys up to the point where the program meets the database's lock
  // file: given alone, they run out while it waits there.  The files being
  // written are met at the start, when the entry is chosen (Enter); a file
  // only looked at under its write lock (a clean end), at the lock file.
  std::string keysToTheLock;
  // Whether the operation is done in the files, and whether it is not.
  std::function<bool(const Sandbox&)> done;
  // Under which letters the program meets the point (else it may pass).
  std::function<bool(const std::string& letters, const Point&)> meets;
  // Whether the row is one the program runs under the letters at all.
  std::function<bool(const std::string& letters)> runs;
};

const std::vector<Op>& ops() {
  static const std::vector<Op> all = {
      {"the desk's lend", "JOX", "", lendKeys("P-201", "C2"),
       "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE",
       [](const Sandbox& box) { return lent(box, "C2", "P 201"); },
       [](const std::string& letters, const Point& p) { return takesLocks(letters) || &p == &kBooksFile; },
       [](const std::string&) { return true; }},
      {"the desk's return", "JOX", lendKeys("P-201", "C2"), returnKeys("P-201", "C2"),
       "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F7 T",
       [](const Sandbox& box) { return !heldNow(box, "P 201"); },
       [](const std::string& letters, const Point& p) { return takesLocks(letters) || &p == &kBooksFile; },
       [](const std::string&) { return true; }},
      {"QEL's save of a new document", "QEL", "", enterKeys("Zazolc"), "\\ENTE \\F2 Zazolc \\F8",
       [](const Sandbox& box) { return lastDocument(box).rfind("100   aZazolc", 0) == 0; },
       [](const std::string& letters, const Point& p) { return takesLocks(letters) || &p == &kBooksFile; },
       [](const std::string& letters) { return qelWrites(letters); }},
  };
  return all;
}

const Point* const kPoints[] = {&kDatabaseLock, &kLoansFile, &kBooksFile, &kDeskEnd, &kCataloguerEnd};

// Whether the point is one the program meets for a moment under the
// letters.  Under an entry whose first letter is T, K or Z the cataloguing
// program writes the books for its whole session, so the books being
// written by another program are no moment it waits for (it says the
// database busy at once, as a desk of such an entry is told).  Under an
// entry without W, M or U nobody takes the lock file: such an entry is
// one workstation's: the program passes the lock by, and a desk's write
// meeting another desk's (or its clean end) is refused.
bool aMoment(const std::string& letters, const Op& op, const Point& point) {
  // Without lock files nothing orders a program's clean end against
  // another's write open: such an entry is one workstation's.
  if ((&point == &kDeskEnd || &point == &kCataloguerEnd) && !takesLocks(letters)) return false;
  if (std::string(op.program) == "QEL" && &point == &kBooksFile && letters[0] != 'C') return false;
  if (std::string(op.program) == "JOX" && &point == &kLoansFile && !takesLocks(letters)) return false;
  return true;
}

void prepare(const Sandbox& box, const std::string& letters, const Op& op) {
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  box.write("bazospis", "SYS\nWypozyczalnia " + letters + " ksiazki czytelnicy\n");
  if (!op.setup.empty()) {
    const RunResult r = box.run(op.program, {"bazospis"}, op.setup, run("setup"));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  }
  ASSERT_FALSE(op.done(box));
}

// Every operation at every lock point under every letter: the program
// started while the lock is held waits, showing so, and goes on when it is
// let go; the operation is done and every loan and document kept.
TEST(LockWait, EveryLockPointUnderEveryLetterIsWaitedFor) {
  for (const char* letters : kLetters) {
    for (const Op& op : ops()) {
      if (!op.runs(letters)) continue;
      for (const Point* point : kPoints) {
        if (!aMoment(letters, op, *point)) continue;
        SCOPED_TRACE(std::string(letters) + ": " + op.name + " at " + point->name);
        Sandbox box;
        prepare(box, letters, op);
        if (HasFatalFailure()) return;
        std::unique_ptr<Hold> hold = point->take(box);
        RunOptions o = run("waiting");
        o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
        Beside program(box, op.program, op.keys, o);
        EXPECT_TRUE(until([&] {
          return program.done() || waitShown(box, "waits");
        }));
        const bool waited = waitShown(box, "waits");
        hold->release();
        const RunResult r = program.join();
        EXPECT_EQ(r.exit_code, 0) << r.screen_text();
        if (op.meets(letters, *point)) {
          EXPECT_TRUE(waited) << r.screen_text();
        }
        expectNoRefusal(r);
        EXPECT_TRUE(op.done(box)) << r.screen_text() << loans(box);
        expectNothingToRepair(box, letters);
      }
    }
  }
}

// The keys run out while the program waits at the lock: it ends as at any
// prompt whose keys ran out (86), the operation not done and nothing left
// to repair; the next run does it.  The rows run side by side: each waits
// the half minute of the console's clock after which a key file counts as
// used up.
TEST(LockWait, AWaitEndsWhenTheKeysRunOut) {
  struct Row {
    std::string letters;
    const Op* op;
    const Point* point;
    std::unique_ptr<Sandbox> box;
    std::unique_ptr<Hold> hold;
    RunResult result;
  };
  std::vector<Row> rows;
  for (const char* letters : {"CWMU", "CWMUZ", "TWMU", "WMUZ", "T"}) {
    for (const Op& op : ops()) {
      if (!op.runs(letters)) continue;
      for (const Point* point : kPoints) {
        if (!aMoment(letters, op, *point) || !op.meets(letters, *point)) continue;
        Row row{letters, &op, point, std::make_unique<Sandbox>(), nullptr, {}};
        SCOPED_TRACE(std::string(letters) + ": " + op.name + " at " + point->name);
        prepare(*row.box, letters, op);
        if (HasFatalFailure()) return;
        row.hold = point->take(*row.box);
        rows.push_back(std::move(row));
      }
    }
  }
  {
    std::vector<std::thread> threads;
    for (Row& row : rows) {
      threads.emplace_back([&row] {
        RunOptions o = run("waiting");
        o.timeout_seconds = 300;
        const std::string keys = row.point->atOpen ? "\\ENTE" : row.op->keysToTheLock;
        row.result = row.box->run(row.op->program, {"bazospis"}, keys, o);
      });
    }
    for (std::thread& t : threads) t.join();
  }
  for (Row& row : rows) {
    SCOPED_TRACE(row.letters + ": " + row.op->name + " at " + row.point->name);
    const Sandbox& box = *row.box;
    EXPECT_EQ(row.result.exit_code, plat::kExitKeysExhausted) << row.result.screen_text();
    EXPECT_TRUE(row.result.screen_contains(kWait)) << row.result.screen_text();
    row.hold->release();
    EXPECT_FALSE(row.op->done(box));
    expectNothingToRepair(box, row.letters);
    const RunResult next = box.run(row.op->program, {"bazospis"}, row.op->keys, run("next"));
    EXPECT_EQ(next.exit_code, 0) << next.screen_text();
    expectNoRefusal(next);
    EXPECT_TRUE(row.op->done(box)) << next.screen_text();
    expectNothingToRepair(box, row.letters);
  }
}

}  // namespace

}  // namespace jox_lockwait_e2e_test
