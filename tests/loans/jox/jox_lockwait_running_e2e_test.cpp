// The cataloguing program already at work on the books (the database open,
// a document being entered, modified or deleted) when another program takes
// the database's lock for a moment: QEL is held just before each time it
// takes the lock (the fault library's link pause at the lock file), the
// test takes the lock as the other program would (the lock file with its
// owner line and the owner's lock on it, and under C letters the books'
// documents being written under it) and lets QEL go on.  QEL shows its
// wait ("baza chwilowo zajęta"), and once the lock is let go does what it
// was doing: the document stored once, the indexes agreeing with the
// documents, no lock file left and every header closed.  At the write
// itself, F10 typed during the wait gives the write up and the keys
// running out end the run (86): nothing written, the documents and indexes
// as before, nothing to repair.
//
// The test waits on files (the program's mark at the pause, its flushed
// screens, its end), never on time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "lockwait.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace jox_lockwait_running_e2e_test {

namespace {

using namespace lockwait;

// Every document of the books by its number, as stored.
std::map<int32_t, std::string> documents(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    std::map<int32_t, std::string> all;
    if (qelfix::open("ksiazki", 'r') != 0) return all;
    for (int32_t n = 1; n < 400; ++n)
      if (CZYTbaz(0, n) == 0) all[n] = std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    qelfix::close();
    return all;
  });
}

// The books' index keys as stored, and as rebuilt from the documents.
std::vector<qelfix::Key> keys(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("ksiazki", 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
}
std::vector<qelfix::Key> rebuilt(const Sandbox& box) {
  return qeltest::inDir(box, [] { return qelfix::rebuiltKeys("ksiazki", "audit"); });
}

// Under a C entry a change is asked for by Shift+F2 first.
std::string toWriting(const std::string& letters) { return letters[0] == 'C' ? " \\FS2" : ""; }

// What QEL does, up to its write (F8, or T at the deletion's question),
// and the keys that take it out afterwards.
struct Op {
  const char* name;
  std::function<std::string(const std::string& letters)> toTheWrite;
  const char* leave;
  // The text the screen shows while the write waits (the document being
  // written), which tells the write's lock from the others.
  const char* shown;
  // Whether the letters allow it.
  std::function<bool(const std::string& letters)> allowed;
  // Whether the documents after are those before with the operation done.
  std::function<void(const std::map<int32_t, std::string>& before, const std::map<int32_t, std::string>& after)>
      expectDone;
};

bool has(const std::string& letters, char c) { return letters.find(c) != std::string::npos; }

// The last document, found by F5 and "*" (said to be the end of the set:
// Esc).
const char* const kFindLast = "\\ENTE \\F5 * \\ENTE \\ESC";

const std::vector<Op>& ops() {
  static const std::vector<Op> all = {
      {"a new document saved", [](const std::string&) { return std::string("\\ENTE \\F2 Zazolc \\F8"); },
       " \\F0 \\F0 \\F0 \\F0", "Zazolc", [](const std::string& l) { return qelWrites(l); },
       [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), before.size() + 1);
         int fresh = 0;
         for (const auto& [n, rec] : after) {
           if (before.count(n)) {
             EXPECT_EQ(rec, before.at(n)) << n;
           } else {
             ++fresh;
             EXPECT_NE(rec.find("Zazolc"), std::string::npos) << n;
           }
         }
         EXPECT_EQ(fresh, 1);
       }},
      {"the last document modified",
       [](const std::string& l) { return std::string(kFindLast) + toWriting(l) + " \\F3 \\END Aaa \\F8"; },
       " \\F0 \\ENTE \\F0 \\F0", "Aaa",
       [](const std::string& l) { return qelWrites(l) && (l[0] != 'C' || has(l, 'M')); },
       [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size(), before.size());
         const int32_t last = before.rbegin()->first;
         for (const auto& [n, rec] : after) {
           if (n == last) {
             EXPECT_NE(rec.find("Aaa"), std::string::npos);
             EXPECT_EQ(before.at(n).find("Aaa"), std::string::npos);
           } else {
             EXPECT_EQ(rec, before.at(n)) << n;
           }
         }
       }},
      {"the last document deleted",
       [](const std::string& l) { return std::string(kFindLast) + toWriting(l) + " \\F7 T"; }, " \\F0 \\ENTE \\F0 \\F0",
       "Konopnicka", [](const std::string& l) { return qelWrites(l) && (l[0] != 'C' || has(l, 'U')); },
       [](const auto& before, const auto& after) {
         ASSERT_EQ(after.size() + 1, before.size());
         const int32_t last = before.rbegin()->first;
         EXPECT_EQ(after.count(last), 0u);
         for (const auto& [n, rec] : after) EXPECT_EQ(rec, before.at(n)) << n;
       }},
  };
  return all;
}

// The holds another program takes: the lock file alone (the moment between
// two of its writes), under a C entry the lock file with the books'
// documents being written (its save), and the lock file with a closed file
// looked at under its write lock, as at another program's clean end: a
// desk's removal of its idle journal (the loans file), and under a C entry
// a cataloguer's closing of the books.  Under an entry whose first letter
// is not C, QEL writes the books for its whole session: nobody else writes
// or closes them meanwhile.
struct Point {
  const char* name;
  const char* file;
  bool open;  // the file marked open for writing (else only locked)
};
const Point kPoints[] = {{"the lock file", nullptr, false},
                         {"the lock file and the books written", "KSIAZKI.BAZ", true},
                         {"the lock file and a desk's clean end", "KSIAZKI.JOX", false},
                         {"the lock file and a cataloguer's clean end", "KSIAZKI.BAZ", false}};
bool meets(const std::string& letters, const Point& p) {
  return p.file == nullptr || std::string(p.file) == "KSIAZKI.JOX" || letters[0] == 'C';
}

void prepare(const Sandbox& box, const std::string& letters) {
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  box.write("bazospis", "SYS\nWypozyczalnia " + letters + " ksiazki czytelnicy\n");
}

// One run of QEL held before its nth taking of the lock; the lock taken by
// the test meanwhile and let go once QEL shows its wait (or has ended).
struct Outcome {
  bool held = false;     // QEL reached its nth taking
  bool waited = false;   // and showed its wait
  std::string waitScreen;  // the last screen flushed with the wait on it
  RunResult result;
};

// With letGo false the lock is held until QEL has ended (the rows where
// the wait is given up or its keys run out).
Outcome heldAt(const Sandbox& box, const std::string& keys, const Point& point, int nth, RunOptions o, bool letGo) {
  Outcome out;
  o.link_pause = "ksiazki.tmp:" + std::to_string(nth) + ":" + box.path("hit") + ":" + box.path("go");
  o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
  Beside qel(box, "QEL", keys, o);
  EXPECT_TRUE(until([&] { return box.exists("hit") || qel.done(); }));
  out.held = box.exists("hit");
  std::unique_ptr<Hold> hold;
  if (out.held) {
    hold = lockAnd(box, point.file, point.open);
    box.write("go", "");
    EXPECT_TRUE(until([&] {
      return qel.done() || waitShown(box, "waits");
    }));
  }
  const std::string waits = box.exists("waits") ? box.read("waits") : "";
  const size_t at = waits.rfind(kWait);
  out.waited = at != std::string::npos;
  if (out.waited) {
    const size_t from = waits.rfind("----\n", at);
    const size_t start = from == std::string::npos ? 0 : from + 5;
    out.waitScreen = waits.substr(start, waits.find("----\n", at) - start);
  }
  if (hold && letGo) hold->release();
  out.result = qel.join();
  if (hold) hold->release();
  return out;
}

void expectIndexesAgree(const Sandbox& box) {
  const auto stored = keys(box);
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, rebuilt(box));
}

// Every time QEL takes the database's lock while entering, modifying or
// deleting a document, the lock taken by another program just before: QEL
// waits, showing so, and does the operation once it is let go.  The
// taking at which QEL writes the document is the one whose wait shows the
// document; there F10 typed during the wait, and the keys running out,
// leave the documents and indexes as they were.
void waitsUnderEveryLetter(const Op& op) {
  for (const char* letters : kLetters) {
    if (!op.allowed(letters)) continue;
    {
      for (const Point& point : kPoints) {
        if (!meets(letters, point)) continue;
        SCOPED_TRACE(std::string(letters) + ": " + op.name + ", " + point.name);
        std::map<int32_t, std::string> docs0;
        std::vector<qelfix::Key> keys0;
        int writeAt = 0;
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE("held before taking " + std::to_string(nth));
          Sandbox box;
          prepare(box, letters);
          if (::testing::Test::HasFatalFailure()) return;
          docs0 = documents(box);
          keys0 = keys(box);
          ASSERT_FALSE(docs0.empty());
          const Outcome out = heldAt(box, op.toTheWrite(letters) + op.leave, point, nth, run("held"), true);
          EXPECT_EQ(out.result.exit_code, 0) << out.result.screen_text();
          expectNoRefusal(out.result);
          if (out.held) {
            EXPECT_TRUE(out.waited) << out.result.screen_text();
            if (out.waitScreen.find(op.shown) != std::string::npos) writeAt = nth;
          }
          expectNothingToRepair(box, letters);
          op.expectDone(docs0, documents(box));
          expectIndexesAgree(box);
          if (!out.held) break;
        }
        if (!takesLocks(letters)) {
          EXPECT_EQ(writeAt, 0);
          continue;
        }
        EXPECT_GT(writeAt, 0) << "no wait at the write";
        if (writeAt == 0) continue;
        // F10 during the write's wait, and the keys ending there.  Given
        // up, the wait is gone from the screen and QEL is back where the
        // write was asked for, the document still in its hands (its keys
        // then end there); ended while waiting, the wait is still shown.
        for (const bool f10 : {true, false}) {
          SCOPED_TRACE(f10 ? "F10 during the wait" : "the keys ending during the wait");
          Sandbox box;
          prepare(box, letters);
          if (::testing::Test::HasFatalFailure()) return;
          RunOptions o = run(f10 ? "gave up" : "ended");
          o.timeout_seconds = 300;
          const Outcome out = heldAt(box, op.toTheWrite(letters) + (f10 ? " \\F0" : ""), point, writeAt, o, false);
          EXPECT_TRUE(out.held);
          EXPECT_TRUE(out.waited);
          EXPECT_EQ(out.result.exit_code, plat::kExitKeysExhausted) << out.result.screen_text();
          EXPECT_EQ(out.result.screen_contains(kWait), !f10) << out.result.screen_text();
          EXPECT_TRUE(out.result.screen_contains(op.shown)) << out.result.screen_text();
          expectNoRefusal(out.result);
          expectNothingToRepair(box, letters);
          EXPECT_EQ(documents(box), docs0);
          EXPECT_EQ(keys(box), keys0);
          expectIndexesAgree(box);
        }
      }
    }
  }
}

TEST(LockWaitRunning, ANewDocumentsSave) { waitsUnderEveryLetter(ops()[0]); }
TEST(LockWaitRunning, AModificationsSave) { waitsUnderEveryLetter(ops()[1]); }
TEST(LockWaitRunning, ADeletion) { waitsUnderEveryLetter(ops()[2]); }

}  // namespace

}  // namespace jox_lockwait_running_e2e_test
