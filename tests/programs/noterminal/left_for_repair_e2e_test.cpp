// A disk that fails every write from some write of a batch run on: the
// save, its undo and the closes all refused, so that the database may be
// left open (state M) for the repair.  Whatever drives the run (a reader
// at the terminal, a night job's key script without a terminal), the run
// does not end with 0, and a database file left so is said by the run
// itself: "Bazę należy naprawić programem GOZ", the file's name and
// message 0696 on the screen, and for a night job on standard error and
// in the session log, and the next run of GOZ mends it.  A run that left
// every file closed says no such thing, and the next open takes the
// database as it is (a copy the run failed to make is gone).  The
// writers are each program that writes a database through a list's
// entry or its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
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
  // The arguments after the list.
  std::vector<std::string> args = {};
  // The entry's own options (beside the script's), and what follows the
  // database's name in it.
  std::string options = "";
  std::string more = "";
  // The databases of the run made otherwise ("kat" the one the faults
  // strike): the numbers of kat's documents; nullptr withDocuments() or
  // the bare structure, as filled says.
  std::vector<int32_t> (*prepare)(const Sandbox&) = nullptr;
  // The database the work writes, whose writes fail.
  std::string target = "kat";
  // Started with a list (else given its names in the arguments, the work
  // its keys at a terminal and none without one).
  bool list = true;
  // The work makes the database it writes (a copy): a make that failed
  // leaves none of it.
  bool makes = false;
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

// The catalogue without its keys (kat), made from one with them: enough
// documents that filling the title index writes some tens of blocks.
std::vector<int32_t> keyless(const Sandbox& box) {
  std::string t = kStructure;
  for (int i = 1; i <= 400; ++i)
    t += "doc\n001 $a r" + std::to_string(i) + "\n245 $a Tytul " + std::to_string(i * 7919 % 400) + " " +
         std::string(20, 'a' + i % 26) + "\n";
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("zrodlo", t); }), "");
  const std::vector<int32_t> n = qelfix::built();
  EXPECT_TRUE(qeltest::inDir(box, [] {
    const bool ok = qelfix::keylessCopy("zrodlo", "kat");
    qelfix::close();
    return ok;
  }));
  return n;
}

// HUV's fill (F7) of the title index, errors on the screen, from the
// first document.
std::string huvFill(int32_t first, int32_t) { return "\\F7 T E " + std::to_string(first) + "\\ENTE"; }

// NUX's fill of the title index (F4 the indexes, F7 F4 the filling; its
// question answered T; errors on the screen, from the first document).
std::string nuxFill(int32_t first, int32_t) {
  return "\\F4 \\F7 \\F4 T E " + std::to_string(first) + " \\ENTE";
}

// FEQ's copies: 852 $h the identifier (the loans' field), $p the shelf
// mark, both indexed.
std::vector<int32_t> copies(const Sandbox& box) {
  std::string t =
      "index ID sygnatura 20 unique\n"
      "index SP polka 20 flags 02\n"
      "field 245\nsub a\n"
      "field 852\nsub h index ID loans 04\nsub p index SP\nsub c\n";
  for (int i = 1; i <= kRecords; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n245 $a Tytul " + n + " " + std::string(200, 'a' + i % 26) + "\n852 $h A-" + std::to_string(100 + i) +
         " $p P" + n + " $c Miejsce " + n + "\n";
  }
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", t); }), "");
  return qelfix::built();
}

// FEQ's markers where there are none (F8; code 0).
std::string feqMarkers(int32_t, int32_t) { return "\\F8 0 p \\ENTE"; }

// TEVA's authority database (khw) and the catalogue (kat) whose headings
// its exchange rewrites: the number row and the heading's row.
std::vector<int32_t> authorities(const Sandbox& box) {
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  std::string a =
      "index NR numer 20 unique\n"
      "field 001\nsub a index NR\n"
      "field 100\nsub a\nsub b\nsub c\n";
  std::string c =
      "index AU autor 40 flags 02\n"
      "index NK khw 20 flags 02\n"
      "field 100\nsub a index AU\nsub b\nsub c\nsub x\nsub 9 index NK\n"
      "field 245\nsub a\n";
  for (int i = 1; i <= kRecords; ++i) {
    const std::string n = std::to_string(i);
    a += "doc\n001 $a A" + n + "\n100 $a Autor numer " + n + " " + std::string(100, 'a' + i % 26) + "\n";
    c += "doc\n100 $a Autor " + n + " $9 A" + n + "\n245 $a Tytul " + n + "\n";
  }
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("khw", a); }), "");
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", c); }), "");
  return qelfix::built();
}

// KALO's catalogue (kat: its headings in AU) and authority database (khw:
// headings and see-from references in HO, and the target index AK).
std::vector<int32_t> referenced(const Sandbox& box) {
  std::string c = "index AU autor 40\nfield 100\nsub a index AU\nfield 245\nsub a\n";
  std::string a = "index HO hasla 40\nindex AK aktywne 40\nfield 100\nsub a index HO\nfield 400\nsub a index HO\n";
  for (int i = 1; i <= 300; ++i) {
    const std::string n = std::to_string(i * 7919 % 300);
    c += "doc\n100 $a Autor " + n + "\n245 $a Tytul " + n + "\n";
    a += "doc\n100 $a Autor " + n + "\n400 $a Inna postac " + n + "\n400 $a Trzecia " + n + "\n";
  }
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", c); }), "");
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("khw", a); }), "");
  return qelfix::built();
}

// KALO's active references (F7): the heading index AU, the source HO, the
// target AK.
std::string kaloActive(int32_t, int32_t) { return "\\F7 \\ENTE \\ENTE \\STD \\ENTE T"; }

// NUXW's structure: 100 $a feeds a unique index of 20 characters, a sound
// identifier; 200 $s and $t the short description.
std::vector<int32_t> described(const Sandbox& box) {
  std::string t = "index ID identyfikator 20 unique\nfield 100\nsub a index ID\nfield 200\nsub s\nsub t\n";
  for (int i = 1; i <= kRecords; ++i) t += "doc\n100 $a N" + std::to_string(i) + "\n200 $s Opis $t Tytul\n";
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", t); }), "");
  return qelfix::built();
}

// NUXW's loans identifier (K, F7 the books' database, F2): 100 $a.
std::string nuxwIdentifier(int32_t, int32_t) { return "K \\F7 \\F2 1 0 0 \\ENTE a \\ENTE \\F0"; }

// The whole authority database marked, the exchange run.
std::string tevaExchange(int32_t, int32_t) { return "\\F8 \\F6 \\F0 \\F2"; }

const Writer kWriters[] = {
    {"DaqImportJournal", "DAQ", "TKWMU", import},
    {"DaqImportWrite", "DAQ", "TWMU", import},
    {"DaqImportShared", "DAQ", "CKWMU", import},
    {"QelGroupChangeJournal", "QEL", "TKWMU", groupChange, true},
    {"QelGroupChangeWrite", "QEL", "TWMU", groupChange, true},
    {"HuvFill", "HUV", "TWMU", huvFill, false, {"/N"}, "", "", keyless},
    {"NuxFill", "NUX", "TWMU", nuxFill, false, {}, "", "", keyless},
    {"FeqMarkers", "FEQ", "CWMU", feqMarkers, false, {}, "", "", copies},
    {"TevaExchange", "TEVA", "CWMU", tevaExchange, false, {}, "HW=1:1:5:0:1:3:1:3,YYN=", " khw", authorities},
    {"NuxwIdentifier", "NUXW", "TWMU", nuxwIdentifier, false, {}, "", "", described},
    {"XebCopy", "XEB", "", [](int32_t, int32_t) { return std::string(); }, true, {"kat", "nowa"}, "", "", nullptr,
     "nowa", false, true},
    {"KaloActive", "KALO", "R", kaloActive, false, {}, "S1=2hw1", " khw", referenced, "khw"},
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

// Whether the database opens for reading, every file closed (no repair
// owed).
bool opensWhole(const Sandbox& box, const std::string& db) {
  for (const char* ext : {".baz", ".ind", ".org"}) {
    const std::string bytes = box.read(qeltest::actual(box, db + ext));
    if (bytes.size() <= 28 || bytes[28] != 'Z') return false;
  }
  return qeltest::inDir(box, [&] {
    const bool ok = qelfix::open(db, 'r') == 0;
    qelfix::close();
    return ok;
  });
}

// The next run of GOZ on the database (no questions, its protocol kept)
// mends what the run left: afterwards it opens whole.
void mendedByGoz(const Sandbox& box, const std::string& db) {
  RunOptions cron;
  cron.night = true;
  const RunResult g = box.run("GOZ", {db, "/N", "/P", "/D"}, "", cron);
  ASSERT_FALSE(g.timed_out);
  EXPECT_EQ(g.signal, 0);
  EXPECT_TRUE(opensWhole(box, db)) << g.err << (box.exists("goz.log") ? box.read("goz.log") : "");
}

// Message 0696's words (the screen shows a message without its number;
// ASCII, as the session log is in the programs' own code page).
const char* const kSaid = "Dysk nie przyj";

// A run that left the files `left` for the repair says so: a file named
// with the program that repairs it on the screen or standard error (what
// the run `said`), and with the message in the session log; a night job
// writes nothing on standard output and says the message on standard
// error.
void namedForRepair(const std::string& said, const std::string& log, const std::vector<std::string>& left, bool night,
                    const RunResult& r) {
  EXPECT_TRUE(holds(said, "programem GOZ")) << said;
  bool named = false;
  for (const std::string& f : left) named = named || holds(said, f);
  EXPECT_TRUE(named) << said;
  EXPECT_TRUE(holds(log, kSaid)) << log;
  named = false;
  for (const std::string& f : left) named = named || holds(log, f);
  EXPECT_TRUE(named) << log;
  if (!night) return;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(holds(said, kSaid)) << said;
}

class LeftForRepair : public ::testing::TestWithParam<Row> {};

// The writer's databases made in a fresh sandbox with the programs' help
// files and the DAQ export the import reads; the numbers of the
// documents the work is given.
std::vector<int32_t> prepareFor(const Sandbox& box, const Writer& w) {
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("feqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  box.write("a.mrc", exported());
  std::vector<int32_t> numbers{0};
  if (w.prepare) return w.prepare(box);
  EXPECT_EQ(qeltest::inDir(box, [&] { return qelfix::build("kat", w.filled ? withDocuments() : kStructure); }), "");
  if (w.filled) numbers = qelfix::built();
  return numbers;
}

// The writer's work run through the list's entry: as a night job (its
// keys the entry's script, no terminal) or at the terminal; leave: the
// keys that leave the program follow the work (else the terminal's keys
// end with the work, and the screen is the one they left it at).
RunResult runWork(const Sandbox& box, const Writer& w, const std::vector<int32_t>& numbers, bool night, RunOptions o,
                  bool leave = true) {
  const std::string work = w.work(numbers.front(), numbers.back());
  if (!w.list) {
    o.night = night;
    return box.run(w.program, w.args, night ? "" : work + (leave ? kLeave : ""), o);
  }
  std::vector<std::string> args{"bazospis"};
  args.insert(args.end(), w.args.begin(), w.args.end());
  const std::string entry = w.access + std::string(" ");
  const std::string tail = "kat" + w.more + "\n";
  if (night) {
    const std::string options = "{WS=noc.skr" + (w.options.empty() ? "" : "," + w.options) + "} ";
    box.write("bazospis", "SYS 1\nKatalog " + options + entry + tail);
    box.write("noc.skr", work + kLeave + "\n");
    o.night = true;
    return box.run(w.program, args, "", o);
  }
  const std::string options = w.options.empty() ? "" : "{" + w.options + "} ";
  box.write("bazospis", "SYS\nKatalog " + entry + options + tail);
  return box.run(w.program, args, "\\ENTE " + work + (leave ? kLeave : ""), o);
}

std::string uppercase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST_P(LeftForRepair, IsSaidByTheRunThatLeftIt) {
  const Row& row = GetParam();
  const Writer& w = *row.writer;
  ASSERT_NE(exported(), "");
  Sandbox box;
  const std::vector<int32_t> numbers = prepareFor(box, w);
  if (HasFailure()) return;
  ASSERT_FALSE(numbers.empty());
  RunOptions o;
  o.write_fault = uppercase(w.target) + ".*:" + std::to_string(EIO) + ":" + std::to_string(row.from) + "+";
  o.env.emplace_back("QEL_FAULT_MARK", box.path("struck"));
  const RunResult r = runWork(box, w, numbers, row.night, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  // The work writes the database: its first write is struck.
  if (row.from == 1) {
    EXPECT_TRUE(box.exists("struck")) << r.err << r.screen_text();
  }
  // A run whose writes failed from one on never ends with 0 (a run of
  // fewer writes met no failure).
  if (box.exists("struck")) {
    EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
  }
  // The files the run left open for the repair.
  std::vector<std::string> left;
  for (const char* ext : {".baz", ".ind", ".org"}) {
    const std::string f = w.target + ext;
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
    // What the run wrote was undone or kept whole: the next open finds
    // the database as the screen left it, with no repair.  A database the
    // run failed to make is gone.
    bool gone = true;
    for (const char* ext : {".baz", ".ind", ".org"}) gone = gone && !box.exists(qeltest::actual(box, w.target + ext));
    if (w.makes && box.exists("struck") && gone) return;
    EXPECT_TRUE(opensWhole(box, w.target)) << said << "\n" << ::testing::PrintToString(box.files());
    return;
  }
  mendedByGoz(box, w.target);
  // The file named, with the program that repairs it, on the screen or on
  // standard error, and with the message in the session log.
  namedForRepair(said, log, left, row.night, r);
}

INSTANTIATE_TEST_SUITE_P(Writers, LeftForRepair, ::testing::ValuesIn(rows()), [](const auto& info) {
  return std::string(info.param.writer->name) + "From" + std::to_string(info.param.from) +
         (info.param.night ? "Night" : "Terminal");
});

// The loans programs on the demo pair (books "ksiazki" with the loans
// file KSIAZKI.JOX, readers "czytelnicy"): every write to the work's files
// fails from write `from` on.  The desk's lend of P-201 to C2 (the books
// database's files and the loans file struck), and JOXADM's compression of
// the loans file (its copy struck), end as every
// program's end does: a file left for the repair is named with GOZ and
// message 0696 (on the screen, in the session log, and for a night job on
// standard error), and the run ends nonzero; a run that left every file
// closed claims nothing, and the next open takes the pair as it is.
struct LoansWork {
  const char* name;
  const char* program;
  // The keys after the list's entry is chosen, to the program's end.
  std::string keys;
  // The files whose writes fail (the write fault's name), and the block
  // files among them that a run may leave for the repair.
  std::string struck;
  std::vector<std::string> files;
};

const LoansWork kLoansWorks[] = {
    {"JoxLend", "JOX", "D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0", "KSIAZKI.*",
     {"ksiazki.baz", "ksiazki.ind", "ksiazki.org", "ksiazki.jox"}},
    {"JoxadmCompression", "JOXADM", "A M K T \\ESC \\ESC \\F0 \\F0 \\F0", "ROB.*", {"rob.jox", "ksiazki.jox"}},
    // The check's report: a check whose report could not be written whole
    // is no check done.
    {"JoxadmCheck", "JOXADM", "A P \\ESC \\ESC \\F0 \\F0 \\F0", "JOX.LOG", {"ksiazki.jox"}},
};

struct LoansRow {
  const LoansWork* work;
  int from;
  bool night;
};

std::vector<LoansRow> loansRows() {
  std::vector<LoansRow> out;
  for (const LoansWork& w : kLoansWorks)
    for (int from : {1, 2, 3, 4, 6, 9, 14})
      for (bool night : {false, true}) out.push_back({&w, from, night});
  return out;
}

void PrintTo(const LoansRow& r, std::ostream* os) {
  *os << r.work->name << " from write " << r.from << (r.night ? " night" : " terminal");
}

RunOptions joxClock() {
  RunOptions o;
  o.env.emplace_back("QEL_CLOCK", "2024-03-05 09:07:45");
  return o;
}

// The first write of a QEL session's end on a database it holds under T:
// the session's opening writes (its three headers marked open) come
// before it.
constexpr int kClosingWrite = 4;

class LoansLeftForRepair : public ::testing::TestWithParam<LoansRow> {};

// The state byte of a block file's header ('?' when it has none).
char stateOf(const Sandbox& box, const std::string& f) {
  const std::string name = qeltest::actual(box, f);
  if (!box.exists(name)) return '?';
  const std::string bytes = box.read(name);
  return bytes.size() > 28 ? bytes[28] : '?';
}

TEST_P(LoansLeftForRepair, IsSaidByTheRunThatLeftIt) {
  const LoansRow& row = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  RunOptions o = joxClock();
  o.env.emplace_back("QEL_FAULT_MARK", box.path("struck"));
  o.write_fault = row.work->struck + ":" + std::to_string(EIO) + ":" + std::to_string(row.from) + "+";
  RunResult r;
  if (row.night) {
    box.write("bazospis", "SYS 1\nWypozyczalnia {WS=noc.skr} CWMUZ ksiazki czytelnicy\n");
    box.write("noc.skr", row.work->keys + "\n");
    o.night = true;
    r = box.run(row.work->program, {"bazospis"}, "", o);
  } else {
    r = box.run(row.work->program, {"bazospis"}, "\\ENTE " + row.work->keys + kLeave, o);
  }
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  if (row.from == 1) {
    EXPECT_TRUE(box.exists("struck")) << r.err << r.screen_text();
  }
  if (box.exists("struck")) {
    EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
  }
  std::vector<std::string> left;
  for (const std::string& f : row.work->files)
    if (stateOf(box, f) == 'M') left.push_back(f);
  const std::string said = row.night ? r.err : r.screen_text() + "\n" + r.err;
  const std::string log = logs(box);
  if (left.empty()) {
    EXPECT_FALSE(holds(said, kSaid)) << said;
    EXPECT_FALSE(holds(log, kSaid)) << log;
    // The next desk opens the pair as the run left it, the books database
    // closed.
    for (const char* f : {"ksiazki.baz", "ksiazki.ind", "ksiazki.org"}) EXPECT_EQ(stateOf(box, f), 'Z') << f;
    box.write("bazospis", "SYS\nWypozyczalnia CWMUZ ksiazki czytelnicy\n");
    const RunResult next =
        box.run("JOX", {"bazospis"}, "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL ", joxClock());
    EXPECT_TRUE(next.screen_contains("ZWROT")) << next.err << next.screen_text();
    EXPECT_FALSE(holds(next.screen_text(), "programem GOZ")) << next.screen_text();
    return;
  }
  // GOZ mends the database whose file was left; the loans file's own
  // repair is the next desk's (its journal) or JOXADM's check.
  bool database = false;
  for (const std::string& f : left) database = database || f != "ksiazki.jox";
  if (database) mendedByGoz(box, "ksiazki");
  namedForRepair(said, log, left, row.night, r);
}

INSTANTIATE_TEST_SUITE_P(Loans, LoansLeftForRepair, ::testing::ValuesIn(loansRows()), [](const auto& info) {
  return std::string(info.param.work->name) + "From" + std::to_string(info.param.from) +
         (info.param.night ? "Night" : "Terminal");
});

// The loans programs read the pair's databases and write only the loans
// file and their own outputs ("the loans programs themselves never write
// the books database"): with every write of the books' and the readers'
// .BAZ, .IND and .ORG failing from the first on, a lend, a return,
// JOXADM's check and compression and a statistic of LAX strike none of
// them, do their work and end with 0; the two databases stay byte for
// byte, so that no run of theirs can leave one for the repair.
struct PairWork {
  const char* name;
  const char* program;
  std::string keys;  // after the entry, to the program's end
  // The file the work makes ("" the loans file, which it changes).
  const char* made;
};

const PairWork kPairWorks[] = {
    {"JoxLend", "JOX", kLoansWorks[0].keys, ""},
    {"JoxReturn", "JOX",
     "D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\TBL * \\F7 T \\FC0 \\F0 \\F0", ""},
    {"JoxadmCheck", "JOXADM", "A P \\ESC \\ESC \\F0 \\F0 \\F0", "jox.log"},
    {"JoxadmCompression", "JOXADM", "A M K T T \\ESC \\ESC \\F0 \\F0 \\F0", "ksiazki.jxs"},
    {"LaxStatistic", "LAX", "S N 245 \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N D tytuly \\ENTE \\F0 \\F0 \\F0",
     "tytuly.wyn"},
};

struct PairRow {
  const PairWork* work;
  bool night;
};

std::vector<PairRow> pairRows() {
  std::vector<PairRow> out;
  for (const PairWork& w : kPairWorks)
    for (bool night : {false, true}) out.push_back({&w, night});
  return out;
}

void PrintTo(const PairRow& r, std::ostream* os) { *os << r.work->name << (r.night ? " night" : " terminal"); }

// The pair's database files, byte for byte.
std::map<std::string, std::string> pairFiles(const Sandbox& box) {
  std::map<std::string, std::string> out;
  for (const char* db : {"ksiazki", "czytelnicy"})
    for (const char* ext : {".baz", ".ind", ".org"}) {
      const std::string f = qeltest::actual(box, std::string(db) + ext);
      out[f] = box.exists(f) ? box.read(f) : "<none>";
    }
  return out;
}

// A run on the demo pair through its entry: as a night job (its keys the
// entry's script) or at the terminal (Enter on the entry, then the keys).
RunResult runOnPair(const Sandbox& box, const char* program, const std::string& keys, bool night, RunOptions o) {
  if (night) {
    box.write("bazospis", "SYS 1\nWypozyczalnia {WS=noc.skr} CWMUZ ksiazki czytelnicy\n");
    box.write("noc.skr", keys + "\n");
    o.night = true;
    return box.run(program, {"bazospis"}, "", o);
  }
  box.write("bazospis", "SYS\nWypozyczalnia CWMUZ ksiazki czytelnicy\n");
  return box.run(program, {"bazospis"}, "\\ENTE " + keys + kLeave, o);
}

class LoansNeverWriteThePair : public ::testing::TestWithParam<PairRow> {};

TEST_P(LoansNeverWriteThePair, NoWriteOfTheirDatabasesIsMade) {
  const PairRow& row = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  const auto before = pairFiles(box);
  const std::string loans = box.read(qeltest::actual(box, "ksiazki.jox"));
  RunOptions o = joxClock();
  o.env.emplace_back("QEL_FAULT_MARK", box.path("struck"));
  const std::string eio = std::to_string(EIO);
  o.write_fault = "KSIAZKI.BAZ:" + eio + ":1+,KSIAZKI.IND:" + eio + ":1+,KSIAZKI.ORG:" + eio + ":1+,CZYTELNICY.*:" +
                  eio + ":1+";
  const RunResult r = runOnPair(box, row.work->program, row.work->keys, row.night, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_FALSE(box.exists("struck")) << r.err << r.screen_text();
  EXPECT_EQ(r.exit_code, 0) << r.err << r.screen_text();
  EXPECT_TRUE(pairFiles(box) == before) << r.err << r.screen_text();
  EXPECT_FALSE(holds(r.err + r.screen_text() + logs(box), kSaid)) << r.err << r.screen_text();
  // The work was done.
  if (*row.work->made) {
    EXPECT_TRUE(box.exists(qeltest::actual(box, row.work->made))) << ::testing::PrintToString(box.files());
  } else {
    EXPECT_NE(box.read(qeltest::actual(box, "ksiazki.jox")), loans);
  }
}

INSTANTIATE_TEST_SUITE_P(Loans, LoansNeverWriteThePair, ::testing::ValuesIn(pairRows()), [](const auto& info) {
  return std::string(info.param.work->name) + (info.param.night ? "Night" : "Terminal");
});

// A database of the pair, the books or the readers, left needing the
// repair by a cataloguer's run whose writes failed (QEL holding it under
// T, every write from the closing header on refused: its close could not
// mark it closed).  The next open of the pair by JOX, JOXADM or LAX names
// the file and the repair, on standard error for a night job and in the
// session log, ends nonzero and changes nothing; GOZ then mends the
// database, and the desk lends again.
struct PairOpener {
  const char* name;
  const char* program;
  bool readers;  // it opens the readers database too (LAX opens the books alone)
};

const PairOpener kPairOpeners[] = {{"Jox", "JOX", true}, {"Joxadm", "JOXADM", true}, {"Lax", "LAX", false}};

struct PairRepairRow {
  const PairOpener* opener;
  const char* db;  // the database left for the repair
  bool night;
};

std::vector<PairRepairRow> pairRepairRows() {
  std::vector<PairRepairRow> out;
  for (const PairOpener& p : kPairOpeners)
    for (const char* db : {"ksiazki", "czytelnicy"})
      for (bool night : {false, true})
        if (p.readers || std::string(db) == "ksiazki") out.push_back({&p, db, night});
  return out;
}

void PrintTo(const PairRepairRow& r, std::ostream* os) {
  *os << r.opener->name << " " << r.db << (r.night ? " night" : " terminal");
}

// The pair's files whose header says they are open for a change (state M).
std::vector<std::string> leftOpen(const Sandbox& box, const std::string& db) {
  std::vector<std::string> out;
  for (const char* ext : {".baz", ".ind", ".org"})
    if (stateOf(box, db + ext) == 'M') out.push_back(db + ext);
  return out;
}

class LoansPairLeftForRepair : public ::testing::TestWithParam<PairRepairRow> {};

TEST_P(LoansPairLeftForRepair, IsNamedByTheNextOpenAndMendedByGoz) {
  const PairRepairRow& row = GetParam();
  const std::string db = row.db;
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  // The cataloguer's run: its writes refused from the first write of its
  // end on (the session's opening writes made).
  box.write("dzien.lst", "SYS\nDzien TWMU " + db + "\n");
  RunOptions failing = joxClock();
  failing.write_fault = uppercase(db) + ".*:" + std::to_string(EIO) + ":" + std::to_string(kClosingWrite) + "+";
  const RunResult cataloguer = box.run("QEL", {"dzien.lst"}, "\\ENTE " + kLeave, failing);
  ASSERT_FALSE(cataloguer.timed_out);
  const std::vector<std::string> left = leftOpen(box, db);
  ASSERT_FALSE(left.empty()) << cataloguer.screen_text();
  EXPECT_NE(cataloguer.exit_code, 0);
  // The next open of the pair.
  std::map<std::string, std::string> before = pairFiles(box);
  before["ksiazki.jox"] = box.read(qeltest::actual(box, "ksiazki.jox"));
  const std::string logsBefore = logs(box);
  RunOptions o = joxClock();
  box.write("bazospis", "SYS 1\nWypozyczalnia " + std::string(row.night ? "{WS=noc.skr} " : "") +
                            "CWMUZ ksiazki czytelnicy\n");
  box.write("noc.skr", "\\ESC \\ESC \\ENTE \\F0 \\F0 \\F0\n");
  o.night = row.night;
  const RunResult r = box.run(row.opener->program, {"bazospis"}, row.night ? "" : "\\ESC \\ESC \\F0 \\F0 \\F0", o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
  std::map<std::string, std::string> after = pairFiles(box);
  after["ksiazki.jox"] = box.read(qeltest::actual(box, "ksiazki.jox"));
  EXPECT_TRUE(after == before) << r.err << r.screen_text();
  // The file and the reason in the session log (what this run added) and,
  // for a night job, on standard error, nothing on standard output.
  const std::string log = logs(box).substr(std::min(logsBefore.size(), logs(box).size()));
  bool named = false;
  for (const std::string& f : left) named = named || holds(log, f);
  EXPECT_TRUE(named) << log;
  EXPECT_TRUE(holds(log, "po modyfikacji")) << log;
  if (row.night) {
    EXPECT_EQ(r.out, "");
    named = false;
    for (const std::string& f : left) named = named || holds(r.err, f);
    EXPECT_TRUE(named) << r.err;
    EXPECT_TRUE(holds(r.err, "po modyfikacji")) << r.err;
  }
  // GOZ mends it; the desk then lends.
  mendedByGoz(box, db);
  EXPECT_TRUE(leftOpen(box, db).empty());
  box.write("bazospis", "SYS\nWypozyczalnia CWMUZ ksiazki czytelnicy\n");
  const RunResult lend = box.run("JOX", {"bazospis"}, "\\ENTE " + kLoansWorks[0].keys + kLeave, joxClock());
  EXPECT_EQ(lend.exit_code, 0) << lend.err << lend.screen_text();
  const RunResult shown =
      box.run("JOX", {"bazospis"}, "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL ", joxClock());
  EXPECT_TRUE(shown.screen_contains("hP-201 (W)")) << shown.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Loans, LoansPairLeftForRepair, ::testing::ValuesIn(pairRepairRows()), [](const auto& info) {
  return std::string(info.param.opener->name) + (std::string(info.param.db) == "ksiazki" ? "Books" : "Readers") +
         (info.param.night ? "Night" : "Terminal");
});

// The databases on a disk mounted read-only: the programs open them for
// reading, so the disk first refuses them at the work's first write (every
// open for writing and every write of the database's files refused with
// EROFS; the program's own folder, where its log is kept, writable).  The
// refusal is said as a failed write naming the file and the disk's
// reason; the run ends nonzero, nothing of the database changes and
// nothing is left for the repair.
struct ReadOnlyRow {
  const Writer* writer;
  bool night;
};

std::vector<ReadOnlyRow> readOnlyRows() {
  std::vector<ReadOnlyRow> out;
  for (const Writer& w : kWriters)
    for (bool night : {false, true})
      // (The terminal of a program given its names is not looked at: its
      // message is passed as its keys end.)
      if (w.list || night) out.push_back({&w, night});
  return out;
}

void PrintTo(const ReadOnlyRow& r, std::ostream* os) { *os << r.writer->name << (r.night ? " night" : " terminal"); }

class ReadOnlyDisk : public ::testing::TestWithParam<ReadOnlyRow> {};

TEST_P(ReadOnlyDisk, TheFirstWriteIsSaidNamingTheFile) {
  const Writer& w = *GetParam().writer;
  const bool night = GetParam().night;
  ASSERT_NE(exported(), "");
  Sandbox box;
  const std::vector<int32_t> numbers = prepareFor(box, w);
  if (HasFailure()) return;
  ASSERT_FALSE(numbers.empty());
  std::map<std::string, std::string> before;
  for (const char* ext : {".baz", ".ind", ".org"}) {
    const std::string f = qeltest::actual(box, w.target + ext);
    before[f] = box.exists(f) ? box.read(f) : "<none>";
  }
  const std::string db = uppercase(w.target);
  RunOptions o;
  const std::string erofs = std::to_string(EROFS);
  o.open_fault = db + ".*:" + erofs + ":w";
  o.write_fault = db + ".*:" + erofs + ":1+";
  const RunResult r = runWork(box, w, numbers, night, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
  // Nothing of the database changed, nothing left open.
  for (const auto& [f, bytes] : before)
    EXPECT_TRUE((box.exists(f) ? box.read(f) : "<none>") == bytes) << f << " changed\n" << r.screen_text();
  // At the terminal: the screen at the message the work's keys led to
  // (a run of its own, its keys ending there).
  std::string said = r.err;
  if (!night) {
    Sandbox again;
    const std::vector<int32_t> n = prepareFor(again, w);
    said = runWork(again, w, n, false, o, false).screen_text();
  }
  const std::string log = logs(box);
  bool named = false;
  for (const char* ext : {".baz", ".ind", ".org"}) named = named || holds(said, w.target + ext);
  EXPECT_TRUE(named) << said;
  EXPECT_TRUE(holds(said, "tylko do odczytu")) << said;
  EXPECT_FALSE(holds(said, kSaid)) << said;
  if (!night) return;
  EXPECT_EQ(r.out, "");
  named = false;
  for (const char* ext : {".baz", ".ind", ".org"}) named = named || holds(log, w.target + ext);
  EXPECT_TRUE(named) << log;
  EXPECT_TRUE(holds(log, "tylko do odczytu")) << log;
}

INSTANTIATE_TEST_SUITE_P(Writers, ReadOnlyDisk, ::testing::ValuesIn(readOnlyRows()), [](const auto& info) {
  return std::string(info.param.writer->name) + (info.param.night ? "Night" : "Terminal");
});

}  // namespace

}  // namespace left_for_repair_e2e_test
