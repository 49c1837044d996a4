// An import stopped from outside (a closed terminal, SIGTERM) leaves in the
// session log qel.log the line that says how far it got: the last document
// stored, the record of the input it came from, and the record to resume
// from.  Cut at that record, the rest of the input imported again gives
// every record once.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_stop_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// A catalogue whose index NR holds each document's 001, so the documents
// an import stored are read off the index: one key per record stored.
const char* const kCatalogue =
    "index NR numer 10\n"
    "field LDR\n"
    "sub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
    "field 001\nsub a index NR\n"
    "field 245\nsub \\xFC\nsub a\n"
    "doc\n245 $\xFC 00 $a Stary dokument\n";

constexpr int kRecords = 12;

// Records first to last (from 1) of the input: 001 "rNN" and a title.
std::string input(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "r%02d", i);
    out += isotest::record({{"001", id}, {"245", isotest::field("00", "$aTytul " + std::to_string(i))}}, "am", ' ');
  }
  return out;
}

// One kind-4 file imported in full with its keys, errors nowhere.
std::string importKeys(const std::string& file) {
  return "\\ENTE \\F3 P N I \\ENTE " + typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0";
}

// The keys of index NR: (key, document).
std::vector<std::pair<std::string, int32_t>> numbers(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    std::vector<std::pair<std::string, int32_t>> out;
    if (qelfix::open("kat", 'r') == 0) {
      for (const qelfix::Key& k : qelfix::dumpIndexes())
        if (std::get<0>(k) == "NR") out.emplace_back(std::get<1>(k), std::get<2>(k));
    }
    qelfix::close();
    return out;
  });
}

TEST(DaqStop, AStoppedImportLogsWhereToResume) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog R kat\n");
    box.write("daqv.hlp", qeltest::kOperatorHelp);
    box.mkdir("TMP");
    ASSERT_EQ(qeltest::inDir(box, [] { return qelfix::build("kat", kCatalogue); }), "");
    box.write("in.mrc", input(1, kRecords));
    // The import looks at the keyboard before each record: keys typed ahead
    // (not F10) let five records pass, and the stop comes at the sixth look.
    RunOptions o;
    o.signal_at_pause = sig;
    const RunResult cut = box.run(
        "DAQ", {"bazospis"},
        "\\ENTE \\F3 P N I \\ENTE " + typed("in.mrc") + "\\ENTE \\<ahead> x x x x x \\</ahead> \\<pause>", o);
    EXPECT_TRUE(cut.signal_sent) << cut.screen_text();
    EXPECT_EQ(cut.exit_code, 128 + sig) << cut.screen_text();

    // What was stored: the first records, one document each.
    const auto stored = numbers(box);
    const int k = static_cast<int>(stored.size());
    ASSERT_GT(k, 0) << "the stop came before the first document";
    ASSERT_LT(k, kRecords) << "the stop came after the last document";
    int32_t last = 0;
    for (const auto& s : stored) last = std::max(last, s.second);
    const std::string want = qelfix::mz("Import przerwany: ostatni zapisany dokument: " + std::to_string(last) +
                                        " (rekord " + std::to_string(k) + " zbioru: in.mrc); wznowić od rekordu: " +
                                        std::to_string(k + 1) + "\r\n");
    ASSERT_TRUE(box.exists("qel.log"));
    const std::string log = box.read("qel.log");
    EXPECT_NE(log.find(want), std::string::npos) << log;

    // The input cut where the log says, imported: every record once.
    box.write("rest.mrc", input(k + 1, kRecords));
    const RunResult rest = box.run("DAQ", {"bazospis"}, importKeys("rest.mrc"));
    EXPECT_EQ(rest.exit_code, 0) << rest.screen_text();
    std::set<std::string> keys;
    const auto all = numbers(box);
    for (const auto& s : all) keys.insert(s.first);
    EXPECT_EQ(all.size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(keys.size(), static_cast<size_t>(kRecords));
  }
}

}  // namespace

}  // namespace daq_stop_e2e_test
