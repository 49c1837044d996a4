// NUX's code-page conversion (Mazovia to Windows 1250) stopped on its way
// and finished by the documented repair: GOZ where the stop left the files
// for it, then the conversion chosen again, resumed from its run file.
// Stopped by SIGTERM or SIGKILL at several writes of the document file, by
// an I/O error once, or by the database's files turning read-only from a
// write on; over one commit group of documents and several (and, labelled
// long, a library of 40,000).  After each: every document holds its texts
// converted exactly once (each Polish letter's Windows 1250 byte, written
// out here by hand), the code page recorded is Windows 1250, no run file
// is left, and the index holds exactly the keys rebuilt from the documents
// - the same keys it held before the conversion, as keys do not depend on
// the code page the texts are stored in.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "nuxconv.h"
#include "nuxe2e.h"

namespace nux_convert_stop_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const std::string kSystem = "kat \\ENTE T \\FS9 ";
const std::string kEnd = "\\F0 \\F0 \\ENTE";
// The conversion asked from the first document, and the one resumed (a
// run file left: no first number is asked).
const std::string kConvert = "\\F5 1 \\ENTE M W \\ESC ";
const std::string kResume = "\\F5 M W \\ESC ";

// The eighteen Polish letters: Mazovia byte, Windows 1250 byte.
const std::map<uint8_t, uint8_t> kToWindows = {
    {0x86, 0xB9}, {0x8D, 0xE6}, {0x91, 0xEA}, {0x92, 0xB3}, {0xA4, 0xF1}, {0xA2, 0xF3},
    {0x9E, 0x9C}, {0xA6, 0x9F}, {0xA7, 0xBF}, {0x8F, 0xA5}, {0x95, 0xC6}, {0x90, 0xCA},
    {0x9C, 0xA3}, {0xA5, 0xD1}, {0xA3, 0xD3}, {0x98, 0x8C}, {0xA0, 0x8F}, {0xA1, 0xAF}};

// Four indexes: a plain one, a composite one of a field's subfields, one
// key per word, and one that takes each key once.
std::string fixture(int documents) {
  std::string s =
      "index AU autor 40 flags 02\n"
      "index TY tytul 60 flags 44\n"
      "index HA haslo 30 flags 08\n"
      "index SY sygnatura 20 unique\n"
      "field 100\nsub a index AU\n"
      "field 245 index TY\nsub a key 0/1\nsub b key 0/2\n"
      "field 650\nsub a index HA\n"
      "field 852\nsub a index SY\n";
  for (int i = 1; i <= documents; ++i) {
    const std::string n = std::to_string(i);
    s += "doc\n100 $a Wiśniewski, Józef " + std::to_string(i % 97) + "\n245 $a Słońce wieś " + n +
         " $b Zażółć gęślą jaźń\n650 $a Łódź Kraków Gdańsk Źródło " + std::to_string(i % 13) +
         "\n852 $a Śr-" + n + "\n";
  }
  return s;
}

// A record as the conversion makes it from the Mazovia one: each letter's
// byte replaced in the texts; the directory and the header (but for the
// modification date, which the conversion sets) as they were.
std::string converted(const std::string& rec) {
  std::string out = rec;
  if (rec.size() < kDocHeaderSize) return out;
  DocumentHeader h;
  unpackDocHeader(reinterpret_cast<const uint8_t*>(rec.data()) + rec.size() - kDocHeaderSize, h);
  const size_t texts = rec.size() - kDocHeaderSize - kDocEntrySize * static_cast<size_t>(h.count);
  for (size_t i = 0; i < texts; ++i) {
    const auto it = kToWindows.find(static_cast<uint8_t>(rec[i]));
    if (it != kToWindows.end()) out[i] = static_cast<char>(it->second);
  }
  return out;
}

// The record with its modification date blanked (bytes 6-11 of the header).
std::string undated(std::string rec) {
  if (rec.size() >= kDocHeaderSize) rec.replace(rec.size() - kDocHeaderSize + 6, 6, 6, ' ');
  return rec;
}

bool runFileLeft(const Sandbox& box) {
  const std::vector<std::string> names = qeltest::filesLower(box);
  return std::find(names.begin(), names.end(), "kat.nux") != names.end();
}

enum class Stop { kTerm, kKill, kEio, kReadOnly };

struct Case {
  std::string name;
  int documents;
  Stop stop;
  int percent;        // where in the document file the stop comes
  bool repair;        // GOZ run before the conversion is chosen again
  bool long_ = false; // a library's size: run under the label long
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The database of n documents: its records and its index before any
// conversion, made once per size and copied into each case's sandbox.
struct Built {
  std::vector<int32_t> numbers;
  std::vector<std::string> records;
  std::vector<qelfix::Key> keys;
  std::map<std::string, std::string> files;
};

const Built& built(int documents) {
  static std::map<int, Built> made;
  auto it = made.find(documents);
  if (it != made.end()) return it->second;
  Sandbox box;
  Built b;
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", fixture(documents)); }), "");
  b.numbers = qeltest::inDir(box, [] { return qelfix::built(); });
  b.records = qeltest::inDir(box, [&] { return nuxconv::records(b.numbers); });
  b.keys = qeltest::inDir(box, [] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("kat", 'r') == 0) {
      k = qelfix::dumpIndexes(0);
      qelfix::close();
    }
    return k;
  });
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) b.files[f] = box.read(f);
  return made.emplace(documents, std::move(b)).first->second;
}

class NuxConvertStopped : public ::testing::TestWithParam<Case> {};

TEST_P(NuxConvertStopped, ResumedEveryDocumentOnceAndTheIndexAgrees) {
  const Case& c = GetParam();
  if (c.long_ && std::getenv("QEL_NUX_LONG") == nullptr) GTEST_SKIP() << "a library's size: ctest -L long";
  const Built& b = built(c.documents);
  ASSERT_FALSE(b.keys.empty());
  Sandbox box;
  nuxe2e::withHelp(box);
  for (const auto& [name, bytes] : b.files) box.write(name, bytes);

  qeltest::RunOptions o;
  o.timeout_seconds = c.long_ ? 1800 : 120;
  // A signal comes before the first write past that point of the document
  // file (the write then made: a stop at a moment of the run's own, not a
  // failed write); a failure at the n-th write of the file, each document
  // being about one write.
  const int64_t at = static_cast<int64_t>(b.files.at("KAT.BAZ").size()) * c.percent / 100;
  const std::string nth = std::to_string(c.documents * c.percent / 100 + 1);
  switch (c.stop) {
    case Stop::kTerm: o.write_signal = "KAT.BAZ:" + std::to_string(SIGTERM) + ":" + std::to_string(at); break;
    case Stop::kKill: o.write_signal = "KAT.BAZ:" + std::to_string(SIGKILL) + ":" + std::to_string(at); break;
    case Stop::kEio: o.write_fault = "KAT.BAZ:" + std::to_string(EIO) + ":" + nth; break;
    case Stop::kReadOnly: o.write_fault = "KAT.*:" + std::to_string(EROFS) + ":" + nth + "+"; break;
  }
  o.env.push_back({"QEL_FAULT_MARK", box.path("struck")});
  const RunResult r = box.run("NUX", {}, kSystem + kConvert + kEnd + " \\ESC \\F0 \\ENTE", o);
  const bool signalled = c.stop == Stop::kTerm || c.stop == Stop::kKill;
  if (!signalled) { ASSERT_TRUE(box.exists("struck")) << "the failure came after the last write"; }
  switch (c.stop) {
    case Stop::kTerm:
      EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.screen_text();
      // Ended as F10 ends: the files closed, nothing for a repair.
      EXPECT_TRUE(qeltest::closedNoJournal(box, {"kat.baz", "kat.ind", "kat.org"}, r.screen_text()));
      break;
    case Stop::kKill: EXPECT_EQ(r.signal, SIGKILL); break;
    case Stop::kEio:
    case Stop::kReadOnly:
      EXPECT_NE(r.exit_code, 0) << r.screen_text();
      EXPECT_NE(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
      break;
  }
  if (c.repair) {
    qeltest::RunOptions goz;
    goz.timeout_seconds = o.timeout_seconds;
    const RunResult g = box.run("GOZ", {"kat", "/N", "/P"}, "\\ESC \\ESC \\ESC \\ESC", goz);
    EXPECT_EQ(g.exit_code, 0) << g.screen_text();
  }
  qeltest::RunOptions later;
  later.timeout_seconds = o.timeout_seconds;
  const bool pending = runFileLeft(box);
  const RunResult again = box.run("NUX", {}, kSystem + (pending ? kResume : kConvert) + kEnd, later);
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  EXPECT_FALSE(runFileLeft(box));
  EXPECT_EQ(qeltest::inDir(box, [] { return nuxconv::codePage(); }), 3);

  const std::vector<std::string> now = qeltest::inDir(box, [&] { return nuxconv::records(b.numbers); });
  ASSERT_EQ(now.size(), b.numbers.size());
  int wrong = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (undated(now[i]) == undated(converted(b.records[i]))) continue;
    if (++wrong <= 5) ADD_FAILURE() << "document " << b.numbers[i] << " not converted exactly once";
  }
  EXPECT_EQ(wrong, 0);
  // "Słońce wieś" in Windows 1250 in the first document.
  EXPECT_NE(now.front().find("S\xB3o\xF1" "ce wie\x9C"), std::string::npos);

  const std::vector<qelfix::Key> index = qeltest::inDir(box, [] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("kat", 'r') == 0) {
      k = qelfix::dumpIndexes(0);
      qelfix::close();
    }
    return k;
  });
  const std::vector<qelfix::Key> rebuilt =
      qeltest::inDir(box, [] { return qelfix::rebuiltKeys("kat", "scratch"); });
  EXPECT_EQ(index.size(), rebuilt.size());
  EXPECT_TRUE(index == rebuilt) << "the index disagrees with the documents";
  EXPECT_TRUE(index == b.keys) << "the index is not the one the documents had before";
}

// The stops over the document file: early in the first commit group, in
// its middle, near the end; several groups add stops in later groups.
std::vector<Case> cases() {
  std::vector<Case> out;
  const struct {
    const char* name;
    Stop stop;
    bool repair;
  } stops[] = {{"Term", Stop::kTerm, false},          {"TermThenGoz", Stop::kTerm, true},
               {"Kill", Stop::kKill, true},           {"Eio", Stop::kEio, true},
               {"ReadOnly", Stop::kReadOnly, true}};
  const struct {
    const char* name;
    int documents;
    std::vector<int> percents;
    bool long_;
  } scales[] = {{"OneGroup", 100, {5, 45, 90}, false},
                {"SeveralGroups", 700, {5, 30, 60, 95}, false},
                {"Library", 40000, {12, 57}, true}};
  for (const auto& s : scales)
    for (const auto& st : stops)
      for (int percent : s.percents)
        out.push_back({std::string(s.name) + st.name + "At" + std::to_string(percent) + "Percent", s.documents,
                       st.stop, percent, st.repair, s.long_});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Stops, NuxConvertStopped, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace

}  // namespace nux_convert_stop_e2e_test
