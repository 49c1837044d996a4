// QEL's group modification (a text change of every title, each title
// growing, over a range of the catalogue) that a write fails in, and that
// ends at the failure's message in each way a run ends: Esc there (and
// F10 out of the program), SIGTERM, SIGHUP (the terminal closed) or the key
// file running out while the message waits.  Over the access letters of
// the entry (the write access without a journal TWMU, and with one TKWMU;
// the search with modification offers no group change in the list menu)
// and the kinds of failure (a full disk, a
// file-size limit, an I/O error once, a disk gone read-only from a write
// on), at one group and at several.
//
// After each run, whatever the ending: every document is stored as it was
// or as the run changed it, the documents changed being the groups (a
// hundred each) before the failure and none after; the index holds
// exactly the keys rebuilt from the documents; the count the run showed,
// where the menu it returns to shows it, is the documents changed; a run
// ended from outside ends with the failure's message on its screen; every
// header reads closed and no journal is left; the exit code is the
// ending's and never 0; and the next run opens the catalogue and ends
// with 0, no repair asked for.  A disk gone read-only takes no undo
// either: there the files keep their journals and the next run names the
// repair.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/console.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace lis_run_end_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;

// The title's "a" the change replaces, and what it becomes: the title
// grows, so its document grows and its key changes.
const std::string kGrown = "OOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO";
// The rest of a title: a document nearly fills its block (246 bytes),
// so that the grown one takes a block more at the end of the file.
const std::string kLong(150, 'x');
constexpr int32_t kBlock = 246;

std::string catalogueText(int documents) {
  std::string t =
      "settings 2000\n"
      "index TW tytul 40 flags 0A\n"
      "index AU autor 30 flags 02\n"
      "field 245\nsub a index TW\n"
      "field 100\nsub a index AU\n";
  for (int i = 1; i <= documents; ++i)
    t += "doc\n245 $a Tytul " + std::to_string(i) + " " + kLong + " a\n100 $a Autor " + std::to_string(i) + "\n";
  return t;
}

// How the run ends at the failure's message.
enum class Ending { kEsc, kEscThenF10, kTerm, kHangUp, kKeysEnd };

struct EndingCase {
  const char* name;
  Ending ending;
};
const EndingCase kEndings[] = {{"Esc", Ending::kEsc},
                               {"EscThenF10", Ending::kEscThenF10},
                               {"Term", Ending::kTerm},
                               {"HangUp", Ending::kHangUp},
                               {"KeysEnd", Ending::kKeysEnd}};

// The failure the run meets in its middle.
enum class Kind { kFullDisk, kSizeLimit, kIoOnce, kReadOnlyFrom };
struct KindCase {
  const char* name;
  Kind kind;
};
const KindCase kKinds[] = {{"FullDisk", Kind::kFullDisk},
                           {"SizeLimit", Kind::kSizeLimit},
                           {"IoOnce", Kind::kIoOnce},
                           {"ReadOnlyFrom", Kind::kReadOnlyFrom}};

struct Case {
  std::string name;
  const char* access;
  int documents;
  Kind kind;
  Ending ending;
};

std::ostream& operator<<(std::ostream& o, const Case& c) { return o << c.name; }

// What the catalogue holds after the run: per document whether its title
// was changed (-1 unreadable, or neither the old title nor the new one),
// and whether the keys equal those rebuilt from the documents.
struct After {
  bool opened = false;
  std::vector<int> changed;  // per document: 1 changed, 0 as stored, -1 other
  bool keysWhole = false;
};

After afterRun(const Sandbox& box, const std::vector<int32_t>& numbers, int documents) {
  return qeltest::inDir(box, [&] {
    After a;
    if (qelfix::open("kat", 'r') != 0) return a;
    a.opened = true;
    for (int i = 1; i <= documents; ++i) {
      const int32_t n = numbers[static_cast<size_t>(i - 1)];
      int state = -1;
      if (CZYTbaz(0, n) == 0) {
        const std::string text(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
        const std::string old = "Tytul " + std::to_string(i) + " " + kLong + " a";
        const std::string now = "Tytul " + std::to_string(i) + " " + kLong + " " + kGrown;
        state = text.find(now) != std::string::npos ? 1 : text.find(old) != std::string::npos ? 0 : -1;
      }
      a.changed.push_back(state);
    }
    const std::vector<qelfix::Key> stored = qelfix::dumpIndexes();
    qelfix::close();
    a.keysWhole = !stored.empty() && stored == qelfix::rebuiltKeys("kat", "audit");
    return a;
  });
}

// The catalogue in the sandbox under the entry's access letters.
void prepare(const Sandbox& box, const std::string& access, int documents) {
  box.write("bazospis", "SYS\r\nKatalog " + access + " kat\r\n");
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", catalogueText(documents), kBlock); }), "");
  ASSERT_EQ(qelfix::built().size(), static_cast<size_t>(documents));
}

// From the database list into the list menu, the range of every document
// marked, and the text change of 245 $a ("a" by the grown text, a text
// and not single characters, no condition) confirmed: the run starts at
// the last key.
std::string groupChange(int32_t first, int32_t last) {
  return "\\ENTE \\F8 \\F4 " + std::to_string(first) + " \\ENTE " + std::to_string(last) +
         " \\ENTE m o T 245 \\ENTE a \\ENTE \\ENTE T K \\ENTE a \\ENTE " + kGrown + " \\ENTE";
}

std::string countShown(const RunResult& r) {
  for (int row = 1; row <= 24; ++row)
    if (r.row(row).rfind("Zmieniono dokumentów: ", 0) == 0) return r.row(row);
  return "";
}

class GroupChangeEnded : public ::testing::TestWithParam<Case> {};

TEST_P(GroupChangeEnded, PutsTheFailedGroupBackWhole) {
  const Case& c = GetParam();
  if (!qeltest::faults_reach("QEL")) GTEST_SKIP() << "the fault hooks do not reach QEL";
  TightBox box(static_cast<uint64_t>(c.documents) * 2048 + (4 << 20));
  if (!box.ok()) GTEST_SKIP() << box.why();
  prepare(box, c.access, c.documents);
  const std::vector<int32_t> numbers = qelfix::built();
  RunOptions o;
  o.timeout_seconds = 600;
  // The failure in the middle of the run: past the first group, or inside
  // it when there is one.  A stop from outside comes as the failing write
  // fails, so that it is asked while the failure's message waits; the
  // failures whose write cannot be known beforehand (a disk that fills, a
  // size limit) are then made at a write the test names.
  const int middle = c.documents > 100 ? c.documents / 2 : c.documents / 3;
  const bool signalled = c.ending == Ending::kTerm || c.ending == Ending::kHangUp;
  const std::string stop =
      signalled ? "!" + std::to_string(c.ending == Ending::kTerm ? SIGTERM : SIGHUP) : std::string();
  const std::string at = ":" + std::to_string(middle);
  switch (c.kind) {
    case Kind::kFullDisk:
      if (signalled) o.write_fault = "KAT.BAZ:" + std::to_string(ENOSPC) + at + stop;
      // Room for a part of the first group's journal and grown documents.
      else ASSERT_TRUE(box.leave(16));
      break;
    case Kind::kSizeLimit:
      o.write_fault = "KAT.BAZ:" + std::to_string(EFBIG) + at + stop;
      break;
    case Kind::kIoOnce: o.write_fault = "KAT.BAZ:" + std::to_string(EIO) + at + stop; break;
    case Kind::kReadOnlyFrom: o.write_fault = "KAT.*:" + std::to_string(EROFS) + at + "+" + stop; break;
  }
  std::string keys = groupChange(numbers.front(), numbers.back());
  int expectedExit = qeltest::kKeysUsedUp;
  switch (c.ending) {
    case Ending::kEsc:
      // Esc at the message; the keys end in the list menu the run returns
      // to, which shows its count.
      keys += " \\ESC";
      break;
    case Ending::kEscThenF10:
      // Esc at the message, F10 out of the list menu, the database and the
      // program (Esc passes a message of the database's close, if any).
      keys += " \\ESC \\F0 \\F0 \\ESC \\F0 \\ESC";
      expectedExit = 5;
      break;
    case Ending::kTerm:
    case Ending::kHangUp:
      // Keys that would go on if the stop were not taken.
      keys += " \\ESC \\F0 \\F0 \\F0";
      expectedExit = 128 + (c.ending == Ending::kTerm ? SIGTERM : SIGHUP);
      break;
    case Ending::kKeysEnd: break;
  }
  const RunResult r = box.run("QEL", {"bazospis"}, keys, o);
  box.unfill();
  ASSERT_FALSE(r.timed_out) << r.screen_text();
  EXPECT_EQ(r.signal, 0) << r.screen_text();
  if (c.kind != Kind::kReadOnlyFrom) {
    EXPECT_EQ(r.exit_code, expectedExit) << r.screen_text();
  }
  // (A file left open would end the reading below.)
  if (c.kind == Kind::kReadOnlyFrom) {
    // Nothing can be put back on a disk that takes no writes: the files
    // keep their journals, and the next run names the repair.
    EXPECT_NE(r.exit_code, 0) << r.screen_text();
    const RunResult next = box.run("QEL", {"bazospis"}, "\\ENTE");
    EXPECT_TRUE(next.screen_contains("programem GOZ")) << next.screen_text();
    return;
  }
  ASSERT_TRUE(qeltest::closedNoJournal(box, {"kat.baz", "kat.ind", "kat.org"}, r.screen_text()));
  const After a = afterRun(box, numbers, c.documents);
  ASSERT_TRUE(a.opened) << r.screen_text();
  EXPECT_TRUE(a.keysWhole) << r.screen_text();
  // Whole groups changed, in order, then none.
  int changed = 0;
  int firstOld = 0;
  for (int i = 1; i <= c.documents; ++i) {
    const int s = a.changed[static_cast<size_t>(i - 1)];
    ASSERT_NE(s, -1) << "document " << i << "\n" << r.screen_text();
    if (s == 1) {
      EXPECT_EQ(firstOld, 0) << "document " << i << " changed after " << firstOld << " was left";
      ++changed;
    } else if (firstOld == 0) {
      firstOld = i;
    }
  }
  EXPECT_LT(changed, c.documents) << "the failure was met: " << r.screen_text();
  EXPECT_EQ(changed % 100, 0) << changed << "\n" << r.screen_text();
  // The failure's message is the run's last word whatever ended it.
  if (c.ending != Ending::kEsc && c.ending != Ending::kEscThenF10) {
    const std::string said = r.message_row();
    EXPECT_TRUE(said.rfind("Brak pamięci dyskowej", 0) == 0 || said.rfind("Wystąpił błąd wejścia - wyjścia", 0) == 0)
        << r.screen_text();
  }
  const std::string count = countShown(r);
  if (c.ending == Ending::kEsc || !count.empty()) {
    EXPECT_EQ(count, "Zmieniono dokumentów: " + std::to_string(changed)) << r.screen_text();
  }
  // The next run opens the catalogue, no repair named, and ends with 0.
  const RunResult next = box.run("QEL", {"bazospis"}, "\\ENTE \\F0 \\F0");
  EXPECT_EQ(next.exit_code, 0) << next.screen_text();
  EXPECT_FALSE(next.screen_contains("GOZ")) << next.screen_text();
}

// One group (60 documents) and several (250) in every run; a library's
// catalogue crossing a group boundary (6,001) at one failure per ending
// here, and the whole table of failures under the label long.
std::vector<Case> cases() {
  std::vector<Case> out;
  const bool all = std::getenv("QEL_GROUP_CHANGE_LONG") != nullptr;
  for (const char* access : {"TWMU", "TKWMU"})
    for (const int documents : {60, 250, 6001})
      for (const KindCase& k : kKinds)
        for (const EndingCase& e : kEndings) {
          const bool large = documents > 1000;
          if (large && std::string(access) != "TWMU") continue;
          if (large && !all && k.kind != Kind::kIoOnce) continue;
          if (!large && all) continue;
          out.push_back(Case{std::string(access) + "_" + std::to_string(documents) + "_" + k.name + "_" + e.name,
                             access, documents, k.kind, e.ending});
        }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Endings, GroupChangeEnded, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// ------------------------------------------------- every write in turn

// The group change of three documents under the write access without a
// journal (TWMU, where the run takes a journal of its own), each write of
// the run failing in turn (support/writesweep.h), at the terminal and as a
// night job's key script.  After each row: the documents changed or not,
// all of them (one group), changed when nothing failed; the index the keys
// of the documents; the count the list menu shows is the documents
// changed; "Zapisano" is said only of a group stored.
class GroupChangeWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

constexpr int kDocuments = 3;

TEST_P(GroupChangeWrites, WholeGroupAndWhatIsSaid) {
  static std::vector<int32_t> numbers;
  qeltest::SweptRun run;
  run.program = "QEL";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    prepare(box, "TWMU", kDocuments);
    numbers = qelfix::built();
  });
  if (numbers.empty()) {
    Sandbox box;
    run.make(box);
  }
  run.label = "Katalog";
  run.entry = "TWMU kat";
  const std::string keys = groupChange(numbers.front(), numbers.back());
  run.work = keys.substr(std::string("\\ENTE ").size());
  run.leave = "\\ESC \\F0 \\F0 \\ESC \\F0 \\ESC";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const After a = afterRun(box, numbers, kDocuments);
    ASSERT_TRUE(a.opened) << said;
    EXPECT_TRUE(a.keysWhole) << said;
    int changed = 0;
    for (const int state : a.changed) {
      EXPECT_NE(state, -1) << said;
      changed += state == 1;
    }
    EXPECT_TRUE(changed == 0 || changed == kDocuments) << changed << "\n" << said;
    if (!o.failed) {
      EXPECT_EQ(changed, kDocuments) << said;
    }
    const std::string count = countShown(o.r);
    if (!count.empty()) {
      EXPECT_EQ(count, "Zmieniono dokumentów: " + std::to_string(changed)) << said;
    }
    if (o.r.message_row().rfind("Zapisano", 0) == 0 || o.r.err.find("Zapisano") != std::string::npos) {
      EXPECT_EQ(changed, kDocuments) << said;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, GroupChangeWrites, ::testing::ValuesIn(qeltest::sweepKinds()),
                         qeltest::sweepKindName);

}  // namespace

}  // namespace lis_run_end_e2e_test
