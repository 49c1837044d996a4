// A disk that fails every write from some write of a batch run on: the
// save, its undo and the closes all refused, so that the database may be
// left open (state M) for the repair.  Whatever drives the run (a reader
// at the terminal, a night job's key script without a terminal), the run
// does not end with 0, and a database file left so is said by the run
// itself: "Bazę należy naprawić programem GOZ", the file's name and
// message 0696 on the screen, and for a night job on standard error and
// in the session log.  A run that left every file closed says no such
// thing.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace left_for_repair_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool holds(const std::string& text, const std::string& what) {
  return lowered(text).find(lowered(what)) != std::string::npos;
}

// A MARC 21 structure with its titles indexed, and documents of it.
const char* const kStructure =
    "index TW tytul 30 flags 0A\n"
    "field LDR\n"
    "sub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
    "field 001\nsub a\n"
    "field 245\nsub \\xFC\nsub a index TW\nsub c\n";

constexpr int kRecords = 12;

std::string withDocuments() {
  std::string t = kStructure;
  for (int i = 1; i <= kRecords; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n001 $a r" + n + "\n245 $\xFC 10 $a Tytul numer " + n + " " + std::string(300, 'a' + i % 26) +
         " $c Autor " + n + "\n";
  }
  return t;
}

// The records of a catalogue of withDocuments(), exported by DAQ (ISO
// 2709, kind 4).
std::string exported() {
  static const std::string file = [] {
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog R kat\n");
    box.write("daqv.hlp", qeltest::kOperatorHelp);
    box.mkdir("TMP");
    if (const std::string built = qeltest::inDir(box, [] { return qelfix::build("kat", withDocuments()); });
        !built.empty()) {
      ADD_FAILURE() << built;
      return std::string();
    }
    const std::vector<int32_t> n = qelfix::built();
    const RunResult r = box.run("DAQ", {"bazospis"},
                                "\\ENTE \\F4 I \\ENTE " + typed("a.mrc") + "\\ENTE T \\F7 " + std::to_string(n.front()) +
                                    " \\ENTE " + std::to_string(n.back()) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    if (r.exit_code != 0) ADD_FAILURE() << r.screen_text();
    return r.exit_code == 0 ? box.read("a.mrc") : std::string();
  }();
  return file;
}

// A batch writer's run: the entry's access letters, and the keys that do
// its work once the entry is chosen and leave the program (the terminal's
// keys begin with Enter on the entry; a night job's list opens it alone).
struct Writer {
  const char* name;
  const char* program;
  const char* access;
  // The work's keys, given the first and the last document of the
  // catalogue (0 and 0 for the empty one an import fills).
  std::function<std::string(int32_t first, int32_t last)> work;
  bool filled = false;  // the catalogue holds withDocuments()
};

const std::string kImport = "\\F3 P N I \\ENTE " + typed("a.mrc") + "\\ENTE";
const std::string kLeave =
    " \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\F0 \\F0 \\F0 \\F0 \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC";

std::string import(int32_t, int32_t) { return kImport; }

// QEL's group modification: the range of every document marked in the
// list menu, each title's "a" changed to a longer text.
std::string groupChange(int32_t first, int32_t last) {
  return "\\F8 \\F4 " + std::to_string(first) + " \\ENTE " + std::to_string(last) +
         " \\ENTE m o T 245 \\ENTE a \\ENTE \\ENTE T K \\ENTE a \\ENTE " + std::string(40, 'O') + " \\ENTE";
}

const Writer kWriters[] = {
    {"DaqImportJournal", "DAQ", "TKWMU", import},
    {"DaqImportWrite", "DAQ", "TWMU", import},
    {"DaqImportShared", "DAQ", "CKWMU", import},
    {"QelGroupChangeJournal", "QEL", "TKWMU", groupChange, true},
    {"QelGroupChangeWrite", "QEL", "TWMU", groupChange, true},
};

struct Row {
  const Writer* writer;
  int from;    // the write from which every write fails
  bool night;  // no terminal, the keys a key script; else the terminal
};

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const Writer& w : kWriters)
    for (int from : {1, 2, 3, 4, 6, 9, 14, 20, 30})
      for (bool night : {false, true}) out.push_back({&w, from, night});
  return out;
}

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.writer->name << " from write " << r.from << (r.night ? " night" : " terminal");
}

std::string logs(const Sandbox& box) {
  std::string out;
  for (const std::string& f : box.files())
    if (lowered(f).find(".log") != std::string::npos) out += box.read(f);
  return out;
}

// Message 0696's words (the screen shows a message without its number;
// ASCII, as the session log is in the programs' own code page).
const char* const kSaid = "Dysk nie przyj";

class LeftForRepair : public ::testing::TestWithParam<Row> {};

TEST_P(LeftForRepair, IsSaidByTheRunThatLeftIt) {
  const Row& row = GetParam();
  const Writer& w = *row.writer;
  ASSERT_NE(exported(), "");
  Sandbox box;
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", w.filled ? withDocuments() : kStructure); }), "");
  const std::vector<int32_t> numbers = w.filled ? qelfix::built() : std::vector<int32_t>{0};
  const std::string work = w.work(numbers.front(), numbers.back());
  box.write("a.mrc", exported());
  RunOptions o;
  o.write_fault = "KAT.*:" + std::to_string(EIO) + ":" + std::to_string(row.from) + "+";
  o.env.emplace_back("QEL_FAULT_MARK", box.path("struck"));
  RunResult r;
  if (row.night) {
    box.write("bazospis", std::string("SYS 1\nKatalog {WS=noc.skr} ") + w.access + " kat\n");
    box.write("noc.skr", work + kLeave + "\n");
    o.night = true;
    r = box.run(w.program, {"bazospis"}, "", o);
  } else {
    box.write("bazospis", std::string("SYS\nKatalog ") + w.access + " kat\n");
    r = box.run(w.program, {"bazospis"}, "\\ENTE " + work + kLeave, o);
  }
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  // A run whose writes failed from one on never ends with 0 (a run of
  // fewer writes met no failure).
  if (box.exists("struck")) EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
  // The files the run left open for the repair.
  std::vector<std::string> left;
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, f));
    if (bytes.size() > 28 && bytes[28] == 'M') left.push_back(f);
  }
  // What the run showed: a night job's standard error; at the terminal
  // the screen it ended with (rows 21 and 22 stay once Esc has passed the
  // message below them) and the standard error of a run a stop ended.
  const std::string said = row.night ? r.err : r.screen_text() + "\n" + r.err;
  const std::string log = logs(box);
  if (left.empty()) {
    EXPECT_FALSE(holds(said, kSaid)) << said;
    EXPECT_FALSE(holds(log, kSaid)) << log;
    return;
  }
  // The file named, with the program that repairs it, on the screen or on
  // standard error, and with the message in the session log.
  EXPECT_TRUE(holds(said, "programem GOZ")) << said;
  bool named = false;
  for (const std::string& f : left) named = named || holds(said, f);
  EXPECT_TRUE(named) << said;
  EXPECT_TRUE(holds(log, kSaid)) << log;
  named = false;
  for (const std::string& f : left) named = named || holds(log, f);
  EXPECT_TRUE(named) << log;
  if (!row.night) return;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(holds(said, kSaid)) << said;
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftForRepair, ::testing::ValuesIn(rows()), [](const auto& info) {
  return std::string(info.param.writer->name) + "From" + std::to_string(info.param.from) +
         (info.param.night ? "Night" : "Terminal");
});

}  // namespace

}  // namespace left_for_repair_e2e_test
