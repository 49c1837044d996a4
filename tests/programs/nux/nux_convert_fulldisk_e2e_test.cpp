// NUX's code-page conversion on a full disk: the database on a small disk
// of its own, swept over 0 to 128 KB free.  At every size the conversion
// is done (exit 0, the code page set, every document converted, no run
// file left) or said and not ended with 0: every document is then as it
// was or converted, never half written, and a later run with room finishes
// it (resumed by its run file when one was left).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/writesweep.h"
#include "nuxconv.h"
#include "nuxe2e.h"

namespace nux_convert_fulldisk_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::TightBox;

const std::string kSystem = "kat \\ENTE T \\FS9 ";
const std::string kEnd = "\\F0 \\F0 \\ENTE";

// Two hundred documents with Polish letters (Mazovia 0xA7 is "ż", 0x86 "ą"),
// each a few hundred bytes, so that the conversion commits more than one
// stretch of blocks.
std::string fixture() {
  std::string s = "field 245\nsub a\nsub b\n";
  for (int i = 0; i < 200; ++i)
    s += "doc date 200101\n245 $a Zażółć " + std::to_string(i) + " $b " + std::string(300, 'x') + " ąę\n";
  return s;
}

std::vector<std::string> records(const Sandbox& box, const std::vector<int32_t>& numbers) {
  return qeltest::inDir(box, [&] { return nuxconv::records(numbers); });
}

int codePage(const Sandbox& box) {
  return qeltest::inDir(box, [] { return nuxconv::codePage(); });
}

// The numbers of the documents that are not as wanted.
std::vector<int32_t> differing(const std::vector<std::string>& now, const std::vector<std::string>& want,
                               const std::vector<int32_t>& numbers) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (i >= now.size() || now[i] != want[i]) out.push_back(numbers[i]);
  return out;
}

// Whether the conversion's run file is there (its name's case as the
// database's path gives it).
bool runFileLeft(const Sandbox& box) {
  const std::vector<std::string> names = qeltest::filesLower(box);
  return std::find(names.begin(), names.end(), "kat.nux") != names.end();
}

class NuxConvertFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(NuxConvertFullDisk, DoneOrSaidAndFinishedByTheNextRun) {
  // The records the conversion gives, from a run with room.
  static std::vector<std::string> converted;
  static std::vector<std::string> original;
  static std::vector<int32_t> numbers;
  static int bells = 0;
  if (converted.empty()) {
    Sandbox ref;
    nuxe2e::withHelp(ref);
    ASSERT_EQ(qeltest::inDir(ref, [] { return qelfix::build("kat", fixture()); }), "");
    numbers = qeltest::inDir(ref, [] { return qelfix::built(); });
    original = records(ref, numbers);
    const RunResult r = ref.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\ESC " + kEnd);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    bells = r.bells;
    converted = records(ref, numbers);
    ASSERT_NE(converted, original);
  }

  TightBox box;
  if (!box.ok()) GTEST_SKIP() << box.why();
  nuxe2e::withHelp(box);
  ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", fixture()); }), "");
  ASSERT_TRUE(box.leave(GetParam()));
  const RunResult r = box.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\ESC " + kEnd);
  box.unfill();
  const bool pending = runFileLeft(box);
  const std::vector<std::string> now = records(box, numbers);
  if (r.exit_code == 0) {
    // Nothing said but what a run with room says.
    EXPECT_EQ(r.bells, bells) << r.screen_text();
    EXPECT_FALSE(pending) << r.screen_text();
    EXPECT_EQ(codePage(box), 3) << r.screen_text();
    EXPECT_EQ(differing(now, converted, numbers), std::vector<int32_t>{}) << r.screen_text();
    return;
  }
  EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  ASSERT_EQ(now.size(), numbers.size());
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_TRUE(now[i] == original[i] || now[i] == converted[i]) << "document " << numbers[i];

  // With room: a run file left is resumed with the same codes, else the
  // conversion is asked again.
  const std::string keys = pending ? "\\F5 M W \\ESC " : "\\F5 1 \\ENTE M W \\ESC ";
  const RunResult later = box.run("NUX", {}, kSystem + keys + kEnd);
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  EXPECT_EQ(codePage(box), 3) << later.screen_text();
  EXPECT_EQ(differing(records(box, numbers), converted, numbers), std::vector<int32_t>{});
  EXPECT_FALSE(runFileLeft(box));
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, NuxConvertFullDisk, ::testing::ValuesIn(qeltest::freeSizes()),
                         qeltest::freeSizeName);

}  // namespace

}  // namespace nux_convert_fulldisk_e2e_test

namespace nux_convert_fulldisk_e2e_test {

namespace {

// The conversion meeting a write that fails otherwise than for want of
// room: past a file-size limit, an I/O error at a write of the document
// file or of its journal, a read-only disk.  Each is said plainly (a full
// disk's words only for a full disk), the run does not end with 0, the
// three files are left closed with no journal beside them, every document
// is as it was or converted, and a later run (no GOZ between) finishes the
// conversion.
struct Failure {
  const char* name;
  int64_t limit = 0;      // a file-size limit, 0 none
  std::string fault;      // an injected write failure
  bool readOnly = false;  // the disk read-only for the run
};

std::ostream& operator<<(std::ostream& o, const Failure& f) { return o << f.name; }

class NuxConvertFailedWrite : public ::testing::TestWithParam<Failure> {};

TEST_P(NuxConvertFailedWrite, SaidPlainlyClosedAndFinishedByTheNextRun) {
  const Failure& c = GetParam();
  // The records before and after a conversion with room.
  static std::vector<int32_t> numbers;
  static std::vector<std::string> original, converted;
  if (converted.empty()) {
    Sandbox ref;
    nuxe2e::withHelp(ref);
    ASSERT_EQ(qeltest::inDir(ref, [] { return qelfix::build("kat", fixture()); }), "");
    numbers = qeltest::inDir(ref, [] { return qelfix::built(); });
    original = records(ref, numbers);
    ASSERT_EQ(ref.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\ESC " + kEnd).exit_code, 0);
    converted = records(ref, numbers);
  }
  qeltest::RunOptions o;
  o.file_limit = c.limit;
  o.write_fault = c.fault;
  // The database on a disk of its own brought to the case's condition,
  // NUX run with the keys.
  auto run = [&](TightBox& box, const std::string& keys) {
    nuxe2e::withHelp(box);
    EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", fixture()); }), "");
    if (c.readOnly) {
      EXPECT_TRUE(box.readOnly(true));
    }
    const RunResult r = box.run("NUX", {}, keys, o);
    box.readOnly(false);
    return r;
  };
  // Up to the failure's message, and the whole run.
  const std::string toMessage = kSystem + "\\F5 1 \\ENTE M W";
  TightBox first(4 << 20);
  if (!first.ok()) GTEST_SKIP() << first.why();
  const RunResult said = run(first, toMessage);
  TightBox box(4 << 20);
  const RunResult r = run(box, toMessage + " \\ESC \\ESC \\ESC " + kEnd + " \\ESC \\F0 \\ENTE");
  // Said by the writer, as the conversion's own failed write (0070), or as
  // the journal that could not be made.
  EXPECT_TRUE(said.screen_contains("Wystąpił błąd wejścia - wyjścia") ||
              said.screen_contains("nie można założyć kroniki") ||
              said.screen_contains("Błąd przy zapisywaniu dokumentu") ||
              said.screen_contains(c.readOnly ? "dysk tylko do odczytu" : "błąd odczytu lub zapisu dysku") ||
              said.screen_contains("zbiór przekroczył dopuszczalną wielkość"))
      << said.screen_text();
  EXPECT_FALSE(said.screen_contains("Brak pamięci dyskowej")) << said.screen_text();
  EXPECT_NE(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_EQ(r.signal, 0);
  // (A file left open would end the reading below.)
  ASSERT_TRUE(qeltest::closedNoJournal(box, {"kat.baz", "kat.ind", "kat.org"}, r.screen_text()));
  const std::vector<std::string> now = records(box, numbers);
  ASSERT_EQ(now.size(), numbers.size());
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_TRUE(now[i] == original[i] || now[i] == converted[i]) << "document " << numbers[i];

  const std::string keys = runFileLeft(box) ? "\\F5 M W \\ESC " : "\\F5 1 \\ENTE M W \\ESC ";
  const RunResult later = box.run("NUX", {}, kSystem + keys + kEnd);
  EXPECT_EQ(later.exit_code, 0) << later.screen_text();
  EXPECT_EQ(codePage(box), 3) << later.screen_text();
  EXPECT_EQ(differing(records(box, numbers), converted, numbers), std::vector<int32_t>{});
  EXPECT_FALSE(runFileLeft(box));
}

std::vector<Failure> failures() {
  std::vector<Failure> out;
  for (const int kb : {8, 64, 96}) out.push_back({"Limit", int64_t{kb} * 1024, "", false});
  for (const int nth : {1, 2, 3, 10, 40})
    out.push_back({"Eio", 0, "KAT.BAZ:" + std::to_string(EIO) + ":" + std::to_string(nth), false});
  for (const int nth : {1, 2, 3, 5})
    out.push_back({"JournalEio", 0, "KAT.BA~:" + std::to_string(EIO) + ":" + std::to_string(nth), false});
  out.push_back({"ReadOnly", 0, "", true});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Failures, NuxConvertFailedWrite, ::testing::ValuesIn(failures()),
                         [](const ::testing::TestParamInfo<Failure>& i) {
                           const Failure& f = i.param;
                           std::string tail = f.limit ? std::to_string(f.limit / 1024) + "KB" : "";
                           if (!f.fault.empty()) tail = f.fault.substr(f.fault.rfind(':') + 1);
                           return std::string(f.name) + tail;
                         });

// ------------------------------------------------- every write in turn

// The conversion of three documents chosen through the list, each write of
// the run failing in turn (support/writesweep.h).  After each row every
// document is as it was or converted, the index holds the keys of the
// documents, and a run in which nothing failed converted them all and set
// the code page.
const char* const kSmall =
    "index TW tytul 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "sub b\n"
    "doc date 200101\n245 $a Zażółć $b pierwszy ąę\n"
    "doc date 200101\n245 $a Gęś $b drugi\n"
    "doc date 200101\n245 $a Łąka $b trzeci ż\n";

// A record with its modification date blanked (a night job's run has the
// real clock, not the test's).
std::string undated(std::string rec) {
  const size_t at = rec.find("200101");
  if (at != std::string::npos && at + 12 <= rec.size()) rec.replace(at + 6, 6, 6, ' ');
  return rec;
}

std::vector<std::string> undatedRecords(const Sandbox& box, const std::vector<int32_t>& numbers) {
  std::vector<std::string> out = records(box, numbers);
  for (std::string& r : out) r = undated(r);
  return out;
}

class NuxWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(NuxWrites, ConversionWholeDocumentsAndKeys) {
  static std::vector<int32_t> numbers;
  static std::vector<std::string> original, converted;
  if (converted.empty()) {
    Sandbox ref;
    nuxe2e::withHelp(ref);
    ASSERT_EQ(qeltest::inDir(ref, [] { return qelfix::build("kat", kSmall); }), "");
    numbers = qeltest::inDir(ref, [] { return qelfix::built(); });
    original = undatedRecords(ref, numbers);
    ASSERT_EQ(ref.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\ESC " + kEnd).exit_code, 0);
    converted = undatedRecords(ref, numbers);
    ASSERT_NE(converted, original);
  }
  qeltest::SweptRun run;
  run.program = "NUX";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
    EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kSmall); }), "");
  });
  run.label = "Katalog";
  run.entry = "TWMU kat";
  run.work = "\\FS9 \\F5 1 \\ENTE M W";
  run.leave = "\\ESC \\F0 \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const std::vector<std::string> now = undatedRecords(box, numbers);
    ASSERT_EQ(now.size(), numbers.size()) << said;
    for (size_t i = 0; i < now.size(); ++i)
      EXPECT_TRUE(now[i] == original[i] || now[i] == converted[i]) << "document " << numbers[i] << "\n" << said;
    if (!o.failed) {
      EXPECT_EQ(now, converted) << said;
      EXPECT_EQ(codePage(box), 3) << said;
    }
    if (runFileLeft(box)) {
      // A conversion that stopped partway is pending (its run file): the
      // next run finishes it, and then the index is the documents' own.
      EXPECT_NE(o.r.exit_code, 0) << said;
      const RunResult later = box.run("NUX", {}, kSystem + "\\F5 M W \\ESC " + kEnd);
      EXPECT_EQ(later.exit_code, 0) << later.screen_text();
      EXPECT_EQ(undatedRecords(box, numbers), converted) << later.screen_text();
    }
    EXPECT_EQ(qeltest::inDir(box, [] { return qelfix::keysAgainstDocuments("kat"); }), "") << said;
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, NuxWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace nux_convert_fulldisk_e2e_test
