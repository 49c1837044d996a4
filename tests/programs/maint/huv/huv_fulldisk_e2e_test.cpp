// HUV's filling (F7, both indexes, from the first document) of a database
// without keys on a small disk of its own, swept over 0 to 128 KB free.
// At every size either the fill ends with "Koniec wypełniania indeksów",
// every key written, and HUV ends with 0; or the failure is said once
// (0105), no end message follows it, HUV does not end with 0, and the
// index file is left closed (no journal beside it: QEL opens the database)
// holding exactly the keys of the documents up to the one the session log
// names as the last done.  A later run with room, from the document after
// it, fills the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace huv_fulldisk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;
using Keys = std::vector<qelfix::Key>;

std::string catalogue(int documents = 300) {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TW tytul 40 flags 02\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a index TW\n";
  for (int i = 1; i <= documents; ++i)
    t += "doc\n100 $a Autor " + std::to_string(i) + "\n245 $a Tytuł " + std::to_string(i * 7 % 300) + "\n";
  return t;
}

// The keys of a database, all indexes.
Keys keysOf(const Sandbox& box, const std::string& db) {
  return qeltest::inDir(box, [&] {
    Keys k;
    if (qelfix::open(db, 'r') == 0) k = qelfix::dumpIndexes();
    qelfix::close();
    return k;
  });
}

// The catalogue with its keys, and "pus" its copy without keys; the
// catalogue kept or not.
void prepare(const Sandbox& box, bool keepSource = false, int documents = 300) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", catalogue(documents)); }), "");
  ASSERT_TRUE(qeltest::inDir(box, [] {
    const bool ok = qelfix::keylessCopy("kat", "pus");
    qelfix::close();
    return ok;
  }));
  if (!keepSource)
    for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) std::remove(box.path(qeltest::actual(box, f)).c_str());
}

// The last document done as qel.log names it, 0 when it does not.
int32_t lastDone(const Sandbox& box) {
  const std::string log = box.read("qel.log");
  const std::string label = "Ostatni opracowany dokument: ";
  const size_t at = log.rfind(label);
  return at == std::string::npos ? 0 : std::stoi(log.substr(at + label.size()));
}

// Both indexes filled from the document `from`, errors on the screen.
std::string fill(int32_t from) { return "pus\\ENTE \\F7 T T E " + std::to_string(from) + "\\ENTE"; }
const std::string kLeave = " \\ESC \\F0 \\ENTE";

class HuvFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(HuvFullDisk, TheFillEndsOrIsSaidOnceAndKeepsWhatItCommitted) {
  const int kb = GetParam();
  Keys all;
  {
    Sandbox whole;
    prepare(whole, true);
    all = keysOf(whole, "kat");
    ASSERT_FALSE(all.empty());
  }
  TightBox box;
  if (!box.ok()) GTEST_SKIP() << box.why();
  prepare(box);
  ASSERT_TRUE(box.leave(kb));
  // Up to the first message that waits for Esc.
  const RunResult first = box.run("HUV", {}, fill(1));
  box.unfill();
  if (first.row(24).rfind("Koniec wypełniania indeksów", 0) == 0) {
    EXPECT_EQ(keysOf(box, "pus"), all);
    TightBox again;
    prepare(again);
    ASSERT_TRUE(again.leave(kb));
    const RunResult r = again.run("HUV", {}, fill(1) + kLeave);
    // The input history, written last, may find no room: said, and then
    // the run does not end with 0.
    if (r.screen_contains("Brak pamięci dyskowej")) {
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    }
    return;
  }
  EXPECT_EQ(first.row(24).rfind("Brak pamięci dyskowej", 0), 0u) << first.screen_text();
  // The index file closed, no journal: the keys of the documents up to
  // the last one done, and no others.
  for (const char* f : {"pus.ind", "pus.baz", "pus.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, f));
    ASSERT_GT(bytes.size(), 28u) << f;
    EXPECT_EQ(bytes[28], 'Z') << f << "\n" << first.screen_text();
  }
  for (const std::string& f : box.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
  const int32_t done = lastDone(box);
  Keys upTo;
  for (const qelfix::Key& k : all)
    if (std::get<2>(k) <= done) upTo.push_back(k);
  EXPECT_EQ(keysOf(box, "pus"), upTo) << "last done " << done << "\n" << first.screen_text();
  {
    // Said once: after Esc no other message, and the run does not end
    // with 0.
    TightBox again;
    prepare(again);
    ASSERT_TRUE(again.leave(kb));
    const RunResult passed = again.run("HUV", {}, fill(1) + " \\ESC");
    EXPECT_EQ(passed.row(24).find("naciśnij"), std::string::npos) << passed.screen_text();
    EXPECT_FALSE(passed.screen_contains("Koniec wypełniania")) << passed.screen_text();
    TightBox third;
    prepare(third);
    ASSERT_TRUE(third.leave(kb));
    const RunResult r = third.run("HUV", {}, fill(1) + " \\ESC \\F0 \\ENTE");
    EXPECT_NE(r.exit_code, 0) << r.screen_text();
    EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  }
  // A later run with room fills the rest, from the document after the
  // last one done.
  const RunResult later = box.run("HUV", {}, fill(done + 1) + kLeave);
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  EXPECT_EQ(keysOf(box, "pus"), all);
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, HuvFullDisk, ::testing::ValuesIn(qeltest::freeSizes()), qeltest::freeSizeName);

// The fill meeting a write that fails otherwise than for want of room:
// past a file-size limit, an I/O error at a write of the index file or of
// its journal, or at the index file's header (its write open and the
// close that commits the fill), a read-only disk.  Each is
// said plainly (never as a full disk), HUV does not end with 0, the files
// are left closed with no journal beside them holding the keys of the
// documents up to the last one done, and a later run (no GOZ between)
// fills the rest.
struct Failure {
  std::string name;
  int64_t limit;       // a file-size limit, 0 none
  std::string fault;   // an injected write failure
  bool readOnly;       // the disk read-only for the run
  int messages = 1;    // the messages the run waits at (one Esc each)
  // The system's reason the message names, as the program words it.
  std::string reason = "";
};

std::ostream& operator<<(std::ostream& o, const Failure& f) { return o << f.name; }

class HuvFailedWrite : public ::testing::TestWithParam<Failure> {};

TEST_P(HuvFailedWrite, SaidPlainlyClosedAndFilledByTheNextRun) {
  const Failure& c = GetParam();
  static Keys all;
  if (all.empty()) {
    Sandbox whole;
    prepare(whole, true);
    all = keysOf(whole, "kat");
    ASSERT_FALSE(all.empty());
  }
  qeltest::RunOptions o;
  o.file_limit = c.limit;
  o.write_fault = c.fault;
  // A fresh database on a disk of its own in the case's condition, HUV run
  // with the keys.
  auto run = [&](TightBox& box, const std::string& keys) {
    prepare(box);
    if (c.readOnly) {
      EXPECT_TRUE(box.readOnly(true));
    }
    const RunResult r = box.run("HUV", {}, keys, o);
    box.readOnly(false);
    return r;
  };
  TightBox first;
  if (!first.ok()) GTEST_SKIP() << first.why();
  // Up to the first message, and the whole run.
  const RunResult said = run(first, fill(1));
  TightBox box;
  std::string escs;
  for (int i = 0; i < c.messages; ++i) escs += " \\ESC";
  const RunResult r = run(box, fill(1) + escs + " \\F0 \\ENTE");
  // The message; a write open the disk refused names the system's reason.
  const std::string message = said.message_row();
  EXPECT_TRUE(message.rfind("Wystąpił błąd wejścia - wyjścia", 0) == 0 ||
              message.rfind("NIE MOŻNA OTWORZYĆ BAZY: ", 0) == 0)
      << said.screen_text();
  // Which failure it was: a size limit or a read-only disk is not said as
  // a failing disk.  (A journal that could not be made is said as that.)
  if (message.rfind("NIE MOŻNA OTWORZYĆ BAZY: nie można założyć kroniki", 0) != 0) {
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.reason << "\n" << said.screen_text();
  }
  EXPECT_FALSE(said.screen_contains("Brak pamięci dyskowej")) << said.screen_text();
  EXPECT_FALSE(said.screen_contains("Koniec wypełniania")) << said.screen_text();
  EXPECT_NE(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.signal, 0);
  // (A file left open would end the reading below.)
  ASSERT_TRUE(qeltest::closedNoJournal(box, {"pus.ind", "pus.baz", "pus.org"}, r.screen_text()));
  const int32_t done = lastDone(box);
  Keys upTo;
  for (const qelfix::Key& k : all)
    if (std::get<2>(k) <= done) upTo.push_back(k);
  EXPECT_EQ(keysOf(box, "pus"), upTo) << "last done " << done << "\n" << r.screen_text() << box.read("qel.log");
  const RunResult later = box.run("HUV", {}, fill(done + 1) + kLeave);
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  EXPECT_EQ(keysOf(box, "pus"), all);
}

std::vector<Failure> failures() {
  std::vector<Failure> out;
  const std::string limit = "zbiór przekroczył dopuszczalną wielkość";
  const std::string io = "błąd odczytu lub zapisu dysku";
  const std::string readOnly = "dysk tylko do odczytu";
  for (const int kb : {8, 16, 24, 32})
    out.push_back({"Limit" + std::to_string(kb) + "KB", int64_t{kb} * 1024, "", false, 1, limit});
  for (const int nth : {1, 2, 3, 10})
    out.push_back({"IndexWrite" + std::to_string(nth) + "Eio", 0, "PUS.IND:" + std::to_string(EIO) + ":" + std::to_string(nth), false, 1, io});
  // A file-size limit met at a write of the index file.
  for (const int nth : {2, 10})
    out.push_back({"IndexWrite" + std::to_string(nth) + "Efbig", 0,
                   "PUS.IND:" + std::to_string(EFBIG) + ":" + std::to_string(nth), false, 1, limit});
  for (const int nth : {1, 2, 3})
    out.push_back({"JournalWrite" + std::to_string(nth) + "Eio", 0, "PUS.IN~:" + std::to_string(EIO) + ":" + std::to_string(nth), false, 1, io});
  // The index file's header, written at its write open (1) and at the
  // close that commits the fill (2).
  for (const int nth : {1, 2})
    out.push_back({"IndexHeader" + std::to_string(nth) + "Eio", 0, "PUS.IND:" + std::to_string(EIO) + ":" + std::to_string(nth) + "@0", false, 1, io});
  // The session log (qel.log) the fill's report goes to, alone and with
  // the close that commits the fill failing too.
  for (const int nth : {1, 2, 3}) {
    const std::string log = "QEL.LOG:" + std::to_string(EIO) + ":" + std::to_string(nth);
    out.push_back({"LogWrite" + std::to_string(nth) + "Eio", 0, log, false, 1, io});
    out.push_back({"LogWrite" + std::to_string(nth) + "AndIndexHeader2Eio", 0,
                   log + ",PUS.IND:" + std::to_string(EIO) + ":2@0", false, 2, io});
  }
  out.push_back({"ReadOnly", 0, "", true, 1, readOnly});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Failures, HuvFailedWrite, ::testing::ValuesIn(failures()),
                         [](const ::testing::TestParamInfo<Failure>& i) { return i.param.name; });

// ------------------------------------------------- every write in turn

// Both indexes of four documents filled through the list's entry, each
// write of the run failing in turn (support/writesweep.h).  After each
// row: the index file holds exactly the keys of the documents up to some
// document, those up to the last one done as qel.log names it (unless the
// write that failed was the log's own), all of them when nothing failed;
// and a run whose screen shows the end of the filling holds them all.
constexpr int kSweptDocuments = 4;

void checkFill(const Sandbox& box, const qeltest::SweepOutcome& o) {
  const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
  static const Keys all = [] {
    Sandbox whole;
    prepare(whole, true, kSweptDocuments);
    return keysOf(whole, "kat");
  }();
  auto upTo = [&](int32_t done) {
    Keys k;
    for (const qelfix::Key& key : all)
      if (std::get<2>(key) <= done) k.push_back(key);
    return k;
  };
  const Keys stored = keysOf(box, "pus");
  // The documents whose keys are there: a prefix of the documents.
  int32_t filled = 0;
  for (const qelfix::Key& k : stored) filled = std::max(filled, std::get<2>(k));
  EXPECT_EQ(stored, upTo(filled)) << said;
  const bool logFailed = o.failed && qeltest::lower(o.write.file) == "qel.log";
  if (!o.failed) {
    EXPECT_EQ(stored, all) << said;
  } else if (!logFailed) {
    EXPECT_EQ(stored, upTo(lastDone(box))) << "last done " << lastDone(box) << "\n" << said << box.read("qel.log");
  }
  if (o.r.screen_contains("Koniec wypełniania")) {
    EXPECT_EQ(stored, all) << said;
  }
}

class HuvWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(HuvWrites, BothIndexesFilled) {
  qeltest::SweptRun run;
  run.program = "HUV";
  run.make = qeltest::madeOnce([](const Sandbox& box) { prepare(box, false, kSweptDocuments); });
  run.label = "Katalog";
  run.entry = "T pus";
  run.work = "\\F7 T T E 1 \\ENTE";
  run.leave = "\\ESC \\F0 \\F0";
  run.blockFiles = {"pus.baz", "pus.ind", "pus.org"};
  qeltest::sweepWrites(run, GetParam(), checkFill);
}

INSTANTIATE_TEST_SUITE_P(Writes, HuvWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace huv_fulldisk_e2e_test
