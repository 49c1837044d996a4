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

namespace jox_lockwait_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kWait = "baza chwilowo zajęta";

// The access letters of the list entry shared by the desk and QEL.
const char* const kLetters[] = {"T", "Z", "CW", "CWM", "CWMU", "CWMUZ", "TWMU", "TWMUZ", "TKWMU", "WMUZ"};

bool takesLocks(const std::string& letters) { return letters.find_first_of("WMU", 1) != std::string::npos; }
// QEL writes documents under an entry whose first letter is T, K, Z or C.
bool qelWrites(const std::string& letters) { return std::string("TKZC").find(letters[0]) != std::string::npos; }

RunOptions run(const std::string& tag) {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:00:00"}};
  o.run_tag = tag;
  return o;
}

// ---------------------------------------------------------------- holds

// A lock held by this process as another program holds it, let go by
// release() (or at the end of its life).
class Hold {
 public:
  virtual ~Hold() = default;
  virtual void release() = 0;
};

// The books database's lock file: the owner line of a live program on this
// host (this process) and the owner's lock on the whole file.
class LockFileHold : public Hold {
 public:
  explicit LockFileHold(const std::string& path) : path_(path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Not inherited by the programs this test starts: the lock is this
    // process's alone.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    EXPECT_GE(fd_, 0) << path;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string owner = std::string(host) + " " + std::to_string(::getpid()) + "\n";
    EXPECT_EQ(::write(fd_, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    EXPECT_EQ(plat::lock(fd_, 0, 0, true, false), 0);
  }
  ~LockFileHold() override { release(); }
  void release() override {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// A block file open for writing: its write lock taken, then its header's
// state M; let go in the other order, the header as it was.
class WriteHold : public Hold {
 public:
  explicit WriteHold(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(plat::lock(fd_, 0, 0, true, false), 0);
    EXPECT_EQ(::pread(fd_, &state_, 1, kStateAt), 1);
    const char m = 'M';
    EXPECT_EQ(::pwrite(fd_, &m, 1, kStateAt), 1);
  }
  ~WriteHold() override { release(); }
  void release() override {
    if (fd_ < 0) return;
    EXPECT_EQ(::pwrite(fd_, &state_, 1, kStateAt), 1);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  char state_ = 0;
};

// Several locks held at once, let go in the order the holder lets them go
// (its files closed, then its lock file removed).
class Holds : public Hold {
 public:
  void add(std::unique_ptr<Hold> h) { holds_.push_back(std::move(h)); }
  void release() override {
    for (auto& h : holds_) h->release();
  }

 private:
  std::vector<std::unique_ptr<Hold>> holds_;
};

// The lock points, held as the program that holds them does: a lend at
// another desk (the books database's lock file, and the loans file being
// written under it), a save in the cataloguing program (the lock file, and
// the books' documents being written under it), or the lock file alone
// (the moment between two writes).
struct Point {
  const char* name;
  std::function<std::unique_ptr<Hold>(const Sandbox&)> take;
};

std::unique_ptr<Hold> lockAnd(const Sandbox& box, const char* file) {
  auto h = std::make_unique<Holds>();
  if (file) h->add(std::make_unique<WriteHold>(box.path(file)));
  h->add(std::make_unique<LockFileHold>(box.path("TMP/ksiazki.tmp")));
  return h;
}

const Point kDatabaseLock{"the books database's lock file",
                          [](const Sandbox& box) { return lockAnd(box, nullptr); }};
const Point kLoansFile{"another desk's lend writing the loans file",
                       [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.JOX"); }};
const Point kBooksFile{"a save writing the books' documents",
                       [](const Sandbox& box) { return lockAnd(box, "KSIAZKI.BAZ"); }};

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
  // written are met at the start, when the entry is chosen (Enter).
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

const Point* const kPoints[] = {&kDatabaseLock, &kLoansFile, &kBooksFile};

// Whether the point is one the program meets for a moment under the
// letters.  Under an entry whose first letter is T, K or Z the cataloguing
// program writes the books for its whole session, so the books being
// written by another program are no moment it waits for (it says the
// database busy at once, as a desk of such an entry is told).  Under an
// entry without W, M or U nobody takes the lock file: such an entry is
// one workstation's: the program passes the lock by, and a desk's write
// meeting another desk's is refused.
bool aMoment(const std::string& letters, const Op& op, const Point& point) {
  if (std::string(op.program) == "QEL" && &point == &kBooksFile && letters[0] != 'C') return false;
  if (std::string(op.program) == "JOX" && &point == &kLoansFile && !takesLocks(letters)) return false;
  return true;
}

// Waits until what is awaited holds; a bound against a test that would
// hang, far beyond any run.
bool until(const std::function<bool()>& awaited) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!awaited()) {
    if (std::chrono::steady_clock::now() > bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A program run beside the test (from a thread of its own).
class Beside {
 public:
  Beside(const Sandbox& box, const std::string& program, const std::string& keys, const RunOptions& o)
      : thread_([this, &box, program, keys, o] {
          result_ = box.run(program, {"bazospis"}, keys, o);
          done_ = true;
        }) {}
  ~Beside() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }
  RunResult join() {
    thread_.join();
    return result_;
  }

 private:
  RunResult result_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

void expectNoRefusal(const RunResult& r) {
  const std::string s = r.screen_text();
  for (const char* text : {"BŁĄD PRZY OTWIERANIU", "rekord zatrzymany", "uprawnienia sieciowe",
                           "Nie można założyć blokady", "Baza niedostępna", "NIE MOŻNA OTWORZYĆ", "naprawić"})
    EXPECT_EQ(s.find(text), std::string::npos) << text << "\n" << s;
}

// Nothing the programs leave needs the repair: no lock file, every block
// file's header closed, and no journal beside a file but one kept between
// opens (letter Z), which the next write open takes over.
void expectNothingToRepair(const Sandbox& box, const std::string& letters) {
  EXPECT_TRUE(!box.exists("TMP") || std::filesystem::is_empty(box.path("TMP")));
  for (const std::string& f : box.files()) {
    for (const char* ext : {".BAZ", ".IND", ".ORG", ".JOX"}) {
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ext) == 0) {
        EXPECT_EQ(box.read(f).at(kStateAt), 'Z') << f;
      }
    }
    if (letters.find('Z') == std::string::npos) {
      EXPECT_NE(f.back(), '~') << f;
    }
  }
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
          return program.done() || (box.exists("waits") && box.read("waits").find(kWait) != std::string::npos);
        }));
        const bool waited = box.exists("waits") && box.read("waits").find(kWait) != std::string::npos;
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
        const std::string keys = row.point == &kDatabaseLock ? row.op->keysToTheLock : "\\ENTE";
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
