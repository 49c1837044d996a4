// The loans desk on a really full disk: the demo pair on a small disk of its
// own (SmallDisk) with 0 to 64 KB left, where every growing write fails once
// the space is gone, undoes included.  A lend, a return, a prolongation and
// a reservation at the desk: at every size each is done, or said once (0110
// or 0635) with the loans file as it was, never a fatal stop; the desk goes
// on, the loans file is closed (Z) with no lock left, and the next desk run
// on the same disk works.  And the log line of an operation on a log that
// cannot be written (/dev/full): the operation is done and the message says
// that its log line was not written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "joxe2e.h"
#include "loans/lib/joxdump.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/smalldisk.h"
#include "support/writesweep.h"

namespace jox_fulldisk_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// The day of the runs.
RunOptions today() { return joxe2e::clock(); }

// The pair chosen, the desk: P-201 on the books panel and the reader on the
// readers panel, the focus back on the books.
std::string desk(const std::string& reader) {
  return "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
}
// Out of the desk, the menu and the list.
const std::string kEnd = " \\FC0 \\F0 \\F0";
// P-201 lent to C2 (Enter takes the first period, Enter an empty comment).
const std::string kLend = desk("C2") + "\\F8 \\ENTE \\ENTE";

// One operation at the desk: the keys before it (run with room to spare),
// its keys, and what its dump holds once it is done.
struct DeskOp {
  const char* name;
  bool lentFirst;
  std::string keys;
  const char* doneHas;  // a line the dump has once the operation is done
  const char* logWord;  // the operation word of its log line (ASCII part)
};

const std::vector<DeskOp>& deskOps() {
  static const std::vector<DeskOp> ops = {
      {"Lend", false, kLend, "  reader=\"C2\" book=\"P 201\" ref=", "Wypo"},
      // The reader's loan picked on the readers panel, F7, T.
      {"Return", true, desk("C2") + "\\TBL * \\F7 T", "  loan=240305 return=240305 book=\"P 201\" reader=\"C2\"", "Zwrot"},
      // 14 days from today, the comment kept.
      {"Prolongation", true, desk("C2") + "\\TBL * \\F6 1 4 \\ENTE \\ENTE", " period=14 ", "Prze"},
      // The lent copy reserved by C3, no comment.
      {"Reservation", true, desk("C3") + "R \\ENTE", "  reader=\"C3\" book=\"P 201\" ref=", "Rezerwacja"},
  };
  return ops;
}

// What a run on the small disk left: its result, the loans file's state
// and dump before and after, the lock files, the log, and the next desk's
// run on the same disk.
struct DeskRun {
  RunResult r;
  char state = '?';
  std::string before, after;
  std::vector<std::string> locks;
  // The loans file's journal kept between write opens (access letter Z),
  // left beside the closed file.
  bool journal = false;
  std::string log;
  RunResult next;
};

// The demo pair on a small disk with kb KB free (P-201 lent to C2 first,
// with room, when the operation needs it); JOX run with the keys; then a
// desk run again on the same disk, showing P-201 and C2.
DeskRun runSmall(const DeskOp& op, int kb, const std::string& keys) {
  DeskRun d;
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 1 << 20);
  if (!disk.ok() || !qeltest::buildDemo(box, "joxdemo")) {
    ADD_FAILURE() << "no demo on a small disk: " << disk.why();
    return d;
  }
  if (op.lentFirst) {
    EXPECT_EQ(box.run("JOX", {"bazospis"}, kLend + kEnd, today()).exit_code, 0);
  }
  d.before = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  if (!disk.leaveFree(static_cast<uint64_t>(kb) * 1024)) {
    ADD_FAILURE() << "the disk cannot be left with " << kb << " KB";
    return d;
  }
  d.r = box.run("JOX", {"bazospis"}, keys, today());
  const std::string bytes = box.read("KSIAZKI.JOX");
  d.state = bytes.size() > 28 ? bytes[28] : '?';
  d.locks = qeltest::namesIn(box.path("TMP"));
  for (const std::string& f : box.files()) d.journal = d.journal || qeltest::lower(f) == "ksiazki.jo~";
  d.log = box.read("ksiazki.log");
  d.after = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  d.next = box.run("JOX", {"bazospis"}, desk("C2"), today());
  return d;
}

// A message on row 24: its text, "" when none waits.
std::string message(const RunResult& r) {
  const std::string row = r.row(24);
  size_t at = row.find(" naciśnij \"Esc\"");
  if (at == std::string::npos) return "";
  while (at > 0 && row[at - 1] == ' ') --at;
  return row.substr(0, at);
}

bool fatal(const RunResult& r) {
  return r.screen_contains("BŁĄD FATALNY") || r.screen_contains("KONIEC PROGRAMU") ||
         r.screen_contains("Wystąpił błąd ");
}

// The desk with the books panel's key bar, no message waiting.
bool atDesk(const RunResult& r) { return r.screen_contains("ZWROT") && message(r).empty(); }

struct DiskCase {
  DeskOp op;
  int kb;
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.op.name << " " << c.kb << " KB"; }

class JoxSmallDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(JoxSmallDisk, EachOperationIsDoneOrSaidAndTheDeskGoesOn) {
  const DiskCase& c = GetParam();
  {
    Sandbox probe;
    qeltest::SmallDisk disk(probe.dir(), 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
  }
  // Every run: no fatal stop, the loans file closed, no lock left, and the
  // next desk on the same disk opens the pair and shows the books.
  auto sound = [](const DeskRun& d) {
    EXPECT_FALSE(fatal(d.r)) << d.r.screen_text();
    EXPECT_EQ(d.state, 'Z') << d.r.screen_text();
    EXPECT_TRUE(d.locks.empty()) << "lock file left: " << d.locks.front();
    EXPECT_FALSE(fatal(d.next)) << d.next.screen_text();
    EXPECT_TRUE(atDesk(d.next)) << d.next.screen_text();
    EXPECT_TRUE(d.next.screen_contains("P-201")) << d.next.screen_text();
  };

  const DeskRun at = runSmall(c.op, c.kb, c.op.keys);
  sound(at);
  ASSERT_FALSE(at.before.empty());
  ASSERT_FALSE(at.after.empty());
  const std::string said = message(at.r);
  const bool done = at.after != at.before;
  const bool logged = at.log.find(c.op.logWord) != std::string::npos;
  if (done) {
    EXPECT_NE(at.after.find(c.op.doneHas), std::string::npos) << at.after;
    // Its log line written, or said not to be.
    if (!logged) {
      EXPECT_EQ(said, "Wykonano; nie zapisano wiersza dziennika (brak miejsca)") << at.r.screen_text();
    } else {
      EXPECT_EQ(said, "") << at.r.screen_text();
    }
  } else {
    // Not done: 0110 (or 0635), the loans file and the log as they were.
    EXPECT_TRUE(said == "Brak pamięci dyskowej" || said == "Wystąpił błąd wejścia - wyjścia") << at.r.screen_text();
    EXPECT_FALSE(logged) << at.log;
  }
  if (!said.empty()) {
    // Said once: after Esc the desk again, no other message.
    const DeskRun passed = runSmall(c.op, c.kb, c.op.keys + " \\ESC");
    sound(passed);
    EXPECT_TRUE(atDesk(passed.r)) << passed.r.screen_text();
  }
  // The desk left with F10: the program ends as usual, and not with 0
  // after a write that failed (said).  The pair's close removes the loans
  // file's idle journal under the books database's lock: a lock file the
  // disk has no room for is a failed write of the run too, said at the
  // close with its reason and path, the journal left for the next write
  // open; a journal is left only so.
  const DeskRun whole = runSmall(c.op, c.kb, c.op.keys + (said.empty() ? "" : " \\ESC") + kEnd);
  sound(whole);
  const bool closeSaid = whole.r.screen_contains("Nie można założyć blokady: brak miejsca na dysku TMP\\ksiazki.tmp");
  EXPECT_EQ(closeSaid, whole.journal) << whole.r.screen_text();
  if (said.empty() && !closeSaid) EXPECT_EQ(whole.r.exit_code, 0) << whole.r.screen_text();
  else EXPECT_NE(whole.r.exit_code, 0) << whole.r.screen_text();
  EXPECT_EQ(whole.after, at.after);
}

std::vector<DiskCase> diskCases() {
  std::vector<DiskCase> out;
  for (const DeskOp& op : deskOps())
    for (int kb = 0; kb <= 64; kb += 4) out.push_back(DiskCase{op, kb});
  return out;
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, JoxSmallDisk, ::testing::ValuesIn(diskCases()),
                         [](const ::testing::TestParamInfo<DiskCase>& i) {
                           return std::string(i.param.op.name) + std::to_string(i.param.kb) + "KB";
                         });

// The log line of a lend on a log that cannot be written (the books
// database's log is /dev/full): the loan is made, the message says that
// its log line was not written, and the desk goes on; the run does not end
// with 0.
TEST(JoxLog, ALogLineNotWrittenIsSaidAndTheLoanStands) {
  for (const bool toTheEnd : {false, true}) {
    SCOPED_TRACE(toTheEnd ? "to the end" : "at the message");
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
    ::unlink(box.path("ksiazki.log").c_str());
    ASSERT_EQ(::symlink("/dev/full", box.path("ksiazki.log").c_str()), 0);
    const RunResult r = box.run("JOX", {"bazospis"}, kLend + (toTheEnd ? " \\ESC" + kEnd : ""), today());
    if (toTheEnd) {
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
    } else {
      EXPECT_EQ(message(r), "Wykonano; nie zapisano wiersza dziennika (brak miejsca)") << r.screen_text();
    }
    EXPECT_NE(loanstest::dumpJox(box.path("KSIAZKI.JOX")).find("  reader=\"C2\" book=\"P 201\" ref="),
              std::string::npos);
  }
}

// A lend meeting a write that fails otherwise than for want of room: past
// a file-size limit, an I/O error at a write of the loans file or of its
// journal, a read-only disk.  The lend is said not done in plain words
// (never as a full disk), the loans file is as it was and closed (Z) with
// no journal and no lock left, the run ended with F10 does not end with
// 0, and the next desk opens the pair.
struct Failure {
  std::string name;
  int64_t limit;      // a file-size limit, 0 none
  std::string fault;  // an injected write failure
  bool readOnly;      // the disk read-only for the run
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class JoxFailedWrite : public ::testing::TestWithParam<Failure> {};

TEST_P(JoxFailedWrite, TheLendIsSaidNotDoneAndTheNextDeskOpens) {
  const Failure& c = GetParam();
  RunOptions o = today();
  o.file_limit = c.limit;
  o.write_fault = c.fault;
  // The demo pair on a disk of its own, JOX run with the keys in the
  // case's condition; what it left; the next desk, with no failure.
  struct Left {
    RunResult r;
    char state = '?';
    std::string before, after;
    std::vector<std::string> files, locks;
    RunResult next;
  };
  auto run = [&](const std::string& keys) {
    Left l;
    Sandbox box;
    qeltest::SmallDisk disk(box.dir(), 4 << 20);
    if (!disk.ok() || !qeltest::buildDemo(box, "joxdemo")) {
      ADD_FAILURE() << "no demo on a small disk: " << disk.why();
      return l;
    }
    l.before = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
    if (c.readOnly) {
      EXPECT_TRUE(disk.readOnly(true));
    }
    l.r = box.run("JOX", {"bazospis"}, keys, o);
    disk.readOnly(false);
    const std::string bytes = box.read("KSIAZKI.JOX");
    l.state = bytes.size() > 28 ? bytes[28] : '?';
    l.files = box.files();
    l.locks = qeltest::namesIn(box.path("TMP"));
    l.after = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
    l.next = box.run("JOX", {"bazospis"}, desk("C2"), today());
    return l;
  };
  {
    Sandbox probe;
    qeltest::SmallDisk disk(probe.dir(), 1 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
  }
  const Left at = run(kLend);
  const Left whole = run(kLend + " \\ESC" + kEnd);
  // Said: the lend's failure, or the pair's opening for it, plainly.
  const std::string said = message(at.r);
  EXPECT_TRUE(said.rfind("Wystąpił błąd wejścia - wyjścia", 0) == 0 || said.find("dysk tylko do odczytu") != std::string::npos ||
              said.find("błąd odczytu lub zapisu dysku") != std::string::npos ||
              said.find("zbiór przekroczył dopuszczalną wielkość") != std::string::npos)
      << at.r.screen_text();
  EXPECT_FALSE(at.r.screen_contains("Brak pamięci dyskowej")) << at.r.screen_text();
  EXPECT_NE(whole.r.exit_code, 0) << whole.r.screen_text();
  EXPECT_NE(whole.r.exit_code, qeltest::kKeysUsedUp) << whole.r.screen_text();
  EXPECT_EQ(whole.r.signal, 0);
  for (const Left* l : {&at, &whole}) {
    EXPECT_FALSE(l->r.screen_contains("BŁĄD FATALNY")) << l->r.screen_text();
    EXPECT_EQ(l->state, 'Z') << l->r.screen_text();
    EXPECT_EQ(l->after, l->before);
    for (const std::string& f : l->files) EXPECT_NE(f.back(), '~') << "journal left: " << f;
    EXPECT_TRUE(l->locks.empty()) << "lock file left: " << l->locks.front();
    EXPECT_TRUE(atDesk(l->next)) << l->next.screen_text();
    EXPECT_TRUE(l->next.screen_contains("P-201")) << l->next.screen_text();
  }
}

std::vector<Failure> failures() {
  std::vector<Failure> out;
  for (const int kb : {12, 16, 20}) out.push_back({"Limit" + std::to_string(kb) + "KB", int64_t{kb} * 1024, "", false});
  for (const int nth : {1, 2, 3, 4})
    out.push_back({"LoansWrite" + std::to_string(nth) + "Eio", 0, "KSIAZKI.JOX:" + std::to_string(EIO) + ":" + std::to_string(nth), false});
  for (const int nth : {1, 2, 3})
    out.push_back({"JournalWrite" + std::to_string(nth) + "Eio", 0, "KSIAZKI.JO~:" + std::to_string(EIO) + ":" + std::to_string(nth), false});
  out.push_back({"ReadOnly", 0, "", true});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Failures, JoxFailedWrite, ::testing::ValuesIn(failures()),
                         [](const ::testing::TestParamInfo<Failure>& i) { return i.param.name; });

// ------------------------------------------------- every write in turn

// A lend at the desk with each write of the run failing in turn (support/
// writesweep.h), at the terminal and as a night job's key script.  After
// each row: the loan is in the loans file whole or not at all, there when
// nothing failed; the log's line is there exactly when the loan is, unless
// the line's own write failed (said: "nie zapisano wiersza dziennika"); a
// run whose keys end at a lend's failure names a loan not made.
class JoxWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(JoxWrites, Lend) {
  qeltest::SweptRun run;
  run.program = "JOX";
  run.make = [](const Sandbox& box) { ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo")); };
  run.label = "Wypozyczalnia";
  run.entry = "CWMUZ ksiazki czytelnicy";
  run.work = kLend.substr(std::string("\\ENTE ").size());
  run.leave = "\\ESC \\F0" + kEnd;
  run.blockFiles = {"KSIAZKI.JOX"};
  // The access letter Z keeps the loans file's journal between write
  // opens; removed as the pair closes under the lock, when the lock can be
  // had.
  run.idleJournals = {"KSIAZKI.JO~"};
  run.options = today();
  static const std::string before = [] {
    Sandbox box;
    EXPECT_TRUE(qeltest::buildDemo(box, "joxdemo"));
    return loanstest::dumpJox(box.path("KSIAZKI.JOX"));
  }();
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const std::string after = loanstest::dumpJox(box.path("KSIAZKI.JOX"));
    const bool lent = after.find("  reader=\"C2\" book=\"P 201\" ref=") != std::string::npos;
    if (!lent) {
      EXPECT_EQ(after, before) << said;
    }
    if (!o.failed) {
      EXPECT_TRUE(lent) << said;
    }
    EXPECT_TRUE(qeltest::namesIn(box.path("TMP")).empty()) << said;
    const bool line = box.read("ksiazki.log").find("Wypo") != std::string::npos;
    const bool lineFailed = o.failed && qeltest::lower(o.write.file) == "ksiazki.log";
    if (line || !lineFailed) {
      EXPECT_EQ(line, lent) << said;
    }
    // The lock file of the pair's close (after the lend's own lock, the
    // run's only other new file): the loan and its line stand, and the
    // refusal is said with the lock's path (a key file ending there ends
    // the run with its own code, nothing more to say).
    if (o.failed && o.nth > 1 && o.write.file.rfind("#", 0) == 0) {
      EXPECT_TRUE(lent && line) << said;
      if (o.kind.ending != qeltest::SweepEnding::kKeysEnd) {
        EXPECT_NE(said.find("Nie można założyć blokady: "), std::string::npos) << said;
        EXPECT_NE(said.find("azki.tmp"), std::string::npos) << said;
      }
    }
    if (o.kind.ending == qeltest::SweepEnding::kKeysEnd && o.failed) {
      const std::string m = message(o.r);
      if (m.rfind("Wykonano", 0) == 0) {
        EXPECT_TRUE(lent) << said;
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, JoxWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace jox_fulldisk_e2e_test
