// A database that cannot be opened, whatever the reason and whatever drives
// the run: every program that opens one ends nonzero at the failed open,
// its reason and the file's name on standard error and in its log, and no
// file changed or made.  The table runs each program over the reasons an
// open fails and the ways a run is driven: the night form (a key script of
// the list's entry holding Esc, Enter or F10, no terminal), no terminal
// without a script, and at a terminal (the script played there, and the
// one-database list with nobody's keys but the reader's own Esc).
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "support/harness.h"

namespace failed_open_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool holds(const std::string& text, const std::string& what) {
  return lowered(text).find(lowered(what)) != std::string::npos;
}

struct Program {
  const char* name;
  const char* program;
  const char* demo;                // "qeldemo" or "joxdemo"
  bool list;                       // started with a list file (else names)
  const char* rest;                // the entry's access letters (list) ...
  std::vector<std::string> after;  // ... and the arguments after the list
  const char* first = "";          // the script's keys that start the work
  // The hand-off file QELD.PAR written before the run ({db} the database's
  // path), for the print program, which is told its database there.
  const char* par = nullptr;
};

const char* const kQeldPar =
    "{db}#0#.\\tmp.zaz##############0 numstr\r\n#0 numdok\r\n#60 lzn\r\n#2 lwmd\r\n#00 maska\r\n"
    "#00000 OPInaz.wsk#\r\n0000 OPInaz.POLE [kk].wsk\r\n#";

// The database each program opens: {db} stands for the main database's
// path (the demo's "katalog", the loans pair's books "ksiazki").
const Program kPrograms[] = {
    {"Qel", "QEL", "qeldemo", true, "TWMU {db}", {}},
    {"Daq", "DAQ", "qeldemo", true, "TWMU {db}", {}},
    {"Nux", "NUX", "qeldemo", true, "TWMU {db}", {}},
    {"Huv", "HUV", "qeldemo", true, "TWMU {db}", {"/N"}},
    {"Feq", "FEQ", "qeldemo", true, "TWMU {db}", {}},
    {"Kalo", "KALO", "qeldemo", true, "TWMU {db}", {}},
    {"Nuxw", "NUXW", "qeldemo", true, "TWMU {db}", {}, "K \\F7 "},
    {"Teva", "TEVA", "qeldemo", true, "TWMU {db}", {}},
    {"Jox", "JOX", "joxdemo", true, "CWMUZ {db} czytelnicy", {}},
    {"Joxadm", "JOXADM", "joxdemo", true, "CWMUZ {db} czytelnicy", {}},
    {"Lax", "LAX", "joxdemo", true, "CWMUZ {db} czytelnicy", {}},
    {"Xeb", "XEB", "qeldemo", false, "", {"{db}", "nowa"}},
    {"Goz", "GOZ", "qeldemo", false, "", {"{db}", "/N", "/P", "/D"}},
    {"GozLoans", "GOZ", "joxdemo", false, "", {"{db}", "/N", "/P", "/D"}},
    // The print program: the demo's catalogue-card settings (USTKARTA.UST,
    // format OPEPKART.TTT), the database and a walk through all of it from
    // QELD.PAR as the cataloguing program writes it.
    {"Qeld", "QELD", "qeldemo", false, "", {"=KARTA"}, "", kQeldPar},
};

// Why the open fails: what is done to the sandbox (db: the main
// database's name), the path the entry then names, the file the message
// names and the words of its reason (any one of them; ASCII words, as the
// session log is in the programs' own code page).
struct Reason {
  const char* name;
  std::function<void(const Sandbox&, const std::string& db)> make;
  std::function<std::string(const std::string& db)> named;  // the entry's path
  std::function<std::string(const std::string& db)> file;   // named in the message
  std::vector<std::string> words;
  bool loansOnly = false;
  // A read of the sandbox's file that fails (RunOptions::read_fault, the
  // file found whatever its case): "" none.
  std::function<std::string(const Sandbox&, const std::string& db)> readFault = nullptr;
  // Opens that fail (RunOptions::open_fault): "" none.
  std::function<std::string(const std::string& db)> openFault = nullptr;
  // Another program writes the file the message names: its header reads
  // open (state M) and the writer's lock on it is held by the test for
  // the whole run.
  bool held = false;
};

void removeFile(const Sandbox& box, const std::string& name) {
  const std::string f = qeltest::actual(box, name);
  ASSERT_TRUE(box.exists(f)) << name;
  ASSERT_EQ(::unlink(box.path(f).c_str()), 0) << name;
}

std::string same(const std::string& db) { return db; }

// A folder of 50 characters: with it the database's path is longer than
// the 45 characters a database name may take.
const std::string kLongFolder = "katalogi_biblioteki_szkolnej_w_miescie_powiatowym";

const std::vector<Reason>& reasons() {
  static const std::vector<Reason> all = {
      {"NoDatabase", [](const Sandbox&, const std::string&) {}, [](const std::string&) { return std::string("brak"); },
       [](const std::string&) { return std::string("brak"); },
       {"nie ma", "nie istnieje"}},
      {"NoBaz", [](const Sandbox& b, const std::string& db) { removeFile(b, db + ".baz"); }, same,
       [](const std::string& db) { return db + ".baz"; }, {"nie ma"}},
      {"NoInd", [](const Sandbox& b, const std::string& db) { removeFile(b, db + ".ind"); }, same,
       [](const std::string& db) { return db + ".ind"; }, {"nie ma"}},
      {"NoOrg", [](const Sandbox& b, const std::string& db) { removeFile(b, db + ".org"); }, same,
       [](const std::string& db) { return db + ".org"; }, {"nie ma"}},
      {"BazIsAFolder",
       [](const Sandbox& b, const std::string& db) {
         const std::string f = qeltest::actual(b, db + ".baz");
         removeFile(b, f);
         b.mkdir(f);
       },
       same, [](const std::string& db) { return db + ".baz"; }, {"katalog"}},
      {"IndIsAPipe",
       [](const Sandbox& b, const std::string& db) {
         const std::string f = qeltest::actual(b, db + ".ind");
         removeFile(b, f);
         ASSERT_EQ(::mkfifo(b.path(f).c_str(), 0644), 0);
       },
       same, [](const std::string& db) { return db + ".ind"; }, {"potok"}},
      {"NameOver45",
       [](const Sandbox& b, const std::string& db) {
         b.mkdir(kLongFolder);
         for (const char* ext : {".baz", ".ind", ".org", ".jox"}) {
           const std::string f = qeltest::actual(b, db + ext);
           if (!b.exists(f)) continue;
           ASSERT_EQ(::rename(b.path(f).c_str(), b.path(kLongFolder + "/" + f).c_str()), 0);
         }
       },
       [](const std::string& db) { return kLongFolder + "/" + db; },
       [](const std::string& db) { return kLongFolder + "/" + db; }, {"45 znak"}},
      {"BazHeaderDamaged",
       [](const Sandbox& b, const std::string& db) {
         const std::string f = qeltest::actual(b, db + ".baz");
         std::string bytes = b.read(f);
         for (size_t i = 0; i < 32 && i < bytes.size(); ++i) bytes[i] = 'X';
         b.write(f, bytes);
       },
       same, [](const std::string& db) { return db + ".baz"; }, {"uszkodzony", "rekordu"}},
      // The description's records past its header cannot be read (a disk
      // error): the structure cannot be read.
      {"DescriptionUnreadable", [](const Sandbox&, const std::string&) {}, same,
       [](const std::string& db) { return db + ".org"; }, {"uszkodzony", "odczytu", "opis"}, false,
       [](const Sandbox& b, const std::string& db) { return qeltest::actual(b, db + ".org") + ":512"; }},
      // The system refuses the file to the user (root, who runs the tests,
      // is refused nothing: the refusal is the fault library's).
      {"BazNoPermission", [](const Sandbox&, const std::string&) {}, same,
       [](const std::string& db) { return db + ".baz"; }, {"upraw"}, false, nullptr,
       [](const std::string& db) { return db + ".baz:" + std::to_string(EACCES); }},
      {"OrgNoPermission", [](const Sandbox&, const std::string&) {}, same,
       [](const std::string& db) { return db + ".org"; }, {"upraw"}, false, nullptr,
       [](const std::string& db) { return db + ".org:" + std::to_string(EACCES); }},
      // The database's files on a disk mounted read-only (the program's
      // own folder, where its log is kept, writable): every open of them
      // for writing refused.
      {"ReadOnlyDisk", [](const Sandbox&, const std::string&) {}, same,
       [](const std::string& db) { return db + ".baz"; }, {"tylko do odczytu"}, false, nullptr,
       [](const std::string& db) {
         std::string f;
         for (const char* ext : {".baz", ".ind", ".org", ".jox", ".tmp"})
           f += (f.empty() ? "" : ",") + db + ext + ":" + std::to_string(EROFS) + ":w";
         return f + ",czytelnicy.*:" + std::to_string(EROFS) + ":w";
       }},
      // Another program holds the documents open for writing, and goes on
      // holding them.
      {"BazBusy", [](const Sandbox&, const std::string&) {}, same, [](const std::string& db) { return db + ".baz"; },
       {"zaj"}, false, nullptr, nullptr, true},
      {"LoansFileNoPermission", [](const Sandbox&, const std::string&) {}, same,
       [](const std::string& db) { return db + ".jox"; }, {"upraw"}, true, nullptr,
       [](const std::string& db) { return db + ".jox:" + std::to_string(EACCES); }},
      {"LoansFileIsAFolder",
       [](const Sandbox& b, const std::string& db) {
         const std::string f = qeltest::actual(b, db + ".jox");
         removeFile(b, f);
         b.mkdir(f);
       },
       same, [](const std::string& db) { return db + ".jox"; }, {"potok"}, true},
  };
  return all;
}

struct Row {
  const Program* program;
  const Reason* reason;
};

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const Program& p : kPrograms)
    for (const Reason& r : reasons()) {
      if (r.loansOnly && std::string(p.demo) != "joxdemo") continue;
      // GOZ on the loans pair for its loans file alone; GOZ mends a damaged
      // header (its work), which is no failed open.
      if (std::string(p.name) == "GozLoans" && !r.loansOnly) continue;
      if (std::string(p.program) == "GOZ" && std::string(r.name) == "BazHeaderDamaged") continue;
      // NUXW opens the description and the indexes alone.
      if (std::string(p.program) == "NUXW" && std::string(r.name).rfind("Baz", 0) == 0) continue;
      // Only QEL opens the database for writing as it opens it (the entry's
      // T): the others open it for reading, and a read-only disk meets
      // their first write, said as a failed write.
      if (std::string(r.name) == "ReadOnlyDisk" && std::string(p.program) != "QEL") continue;
      // GOZ names a file it cannot open or that another program writes in
      // its protocol, in its own words (GOZ.md).
      if (std::string(p.program) == "GOZ" &&
          (std::string(r.name).find("NoPermission") != std::string::npos || std::string(r.name) == "BazBusy"))
        continue;
      // LAX's statistics never read the loans file: it opens it only when
      // it is there to be opened.
      if (std::string(p.program) == "LAX" && r.loansOnly) continue;
      out.push_back({&p, &r});
    }
  return out;
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.program->name << "_" << r.reason->name; }

std::string withDb(std::string text, const std::string& db) {
  for (size_t at = text.find("{db}"); at != std::string::npos; at = text.find("{db}", at + db.size()))
    text.replace(at, 4, db);
  return text;
}

// Every file below the sandbox (one level of folders), byte for byte: the
// oracle's "no file changed or made" (the logs and the input history
// apart).
std::map<std::string, std::string> snapshot(const Sandbox& box) {
  std::map<std::string, std::string> out;
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    const std::string at = folder.empty() ? box.dir() : box.path(folder);
    std::vector<std::string> names;
    if (DIR* d = ::opendir(at.c_str())) {
      while (const dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      ::closedir(d);
    }
    for (const std::string& f : names) {
      const std::string rel = folder.empty() ? f : folder + "/" + f;
      struct stat st {};
      if (::lstat(box.path(rel).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        out[rel] = "<folder>";
        if (folder.empty()) walk(rel);
        continue;
      }
      if (!S_ISREG(st.st_mode)) {
        out[rel] = "<other>";
        continue;
      }
      const std::string l = lowered(rel);
      // The logs, and the line editor's input history that every end of a
      // program saves, are the run's own record, not its work.
      if ((l.size() > 4 && l.substr(l.size() - 4) == ".log") || l == "qel.ini") continue;
      out[rel] = box.read(rel);
    }
  };
  walk("");
  return out;
}

// The names of the files made, changed or gone between two snapshots.
std::string changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [name, bytes] : after)
    if (!before.count(name) || before.at(name) != bytes) out += name + " ";
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) out += name + "(gone) ";
  return out;
}

std::string logs(const Sandbox& box) {
  std::string out;
  for (const std::string& f : box.files())
    if (lowered(f).find(".log") != std::string::npos) out += box.read(f);
  return out;
}

struct Drive {
  const char* what;
  bool night;         // no terminal (else the headless terminal)
  bool script;        // the entry names a key script
  std::string keys;   // the script's keys, or the terminal's
};

class FailedOpen : public ::testing::TestWithParam<Row> {};

TEST_P(FailedOpen, EndsNonzeroNamingTheFileWhateverDrivesTheRun) {
  const Program& p = *GetParam().program;
  const Reason& why = *GetParam().reason;
  const std::string db = std::string(p.demo) == "joxdemo" ? "ksiazki" : "katalog";
  // The refusals the fault library makes do not reach a program linked
  // statically (QELD in the normal build): its rows run the tests' build
  // of it linked as every other program.
  const bool faulted = why.readFault || why.openFault;
  const std::string program = faulted ? qeltest::faultable_program(p.program) : std::string(p.program);
  if (faulted && !qeltest::faults_reach(program))
    GTEST_SKIP() << p.program << " is out of the fault library's reach in this build";
  const std::string escs = "\\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\F0 \\F0";
  const std::string enters = "\\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\F0 \\F0";
  const std::string f10s = "\\F0 \\F0 \\F0 \\F0 \\F0 \\F0";
  const Drive drives[] = {
      {"NightEsc", true, true, escs},
      {"NightEnter", true, true, enters},
      {"NightF10", true, true, f10s},
      {"NightNoScript", true, false, ""},
      {"TerminalScriptEsc", false, true, escs},
      {"TerminalOneDatabaseEsc", false, false, escs},
  };
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.what);
    // NUXW opens the database by its operation's keys: without a script
    // nothing is opened.
    if (std::string(p.program) == "NUXW" && d.night && !d.script) continue;
    // The reader at a terminal waits for the writer as long as he likes
    // (F10 gives the wait up; its bound is minutes): the runs nobody
    // watches are the ones that end at once.
    if (why.held && !d.night && !d.script) continue;
    // Programs given their names read no script.
    if (!p.list && d.script && !d.night) continue;
    if (!p.list && d.script && d.keys != escs) continue;
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, p.demo));
    why.make(box, db);
    if (HasFatalFailure()) return;
    const std::string path = why.named(db);
    std::vector<std::string> args;
    if (p.list) {
      const std::string entry = withDb(p.rest, path);
      box.write("bazospis", std::string("SYS 1\nNocny ") + (d.script ? "{WS=noc.skr} " : "") + entry + "\n");
      if (d.script) box.write("noc.skr", p.first + d.keys + "\n");
      args.push_back("bazospis");
    }
    for (const std::string& a : p.after) args.push_back(withDb(a, path));
    if (p.par != nullptr) box.write("QELD.PAR", withDb(p.par, path));
    int held = -1;
    if (why.held) {
      // The writer: the header's state M, and its lock held.
      const std::string f = qeltest::actual(box, db + ".baz");
      std::string bytes = box.read(f);
      ASSERT_GT(bytes.size(), 28u);
      bytes[28] = 'M';
      box.write(f, bytes);
      held = ::open(box.path(f).c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(held, 0);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
    }
    const auto before = snapshot(box);
    RunOptions o;
    o.night = d.night;
    if (why.readFault) o.read_fault = why.readFault(box, db);
    if (why.openFault) o.open_fault = why.openFault(db);
    // At the terminal without a script the reader types what starts the
    // work himself.
    const RunResult r = box.run(program, args, d.night ? "" : d.script ? d.keys : p.first + d.keys, o);
    if (held >= 0) ::close(held);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
    // Nothing done: no file changed or made.
    EXPECT_EQ(changed(before, snapshot(box)), "");
    // Its reason and the file's name in the session log, whoever reads
    // the screen (at the terminal: the databases of the list programs and
    // of the print program; the loans files and the programs given names
    // keep their own protocols).
    const std::string file = why.file(db);
    const std::string log = logs(box);
    const bool attended = !d.night && !d.script;
    if (!attended || ((p.list || p.par != nullptr) && !why.loansOnly)) {
      EXPECT_TRUE(holds(log, file)) << file << "\n" << log;
      EXPECT_TRUE(std::any_of(why.words.begin(), why.words.end(), [&](const std::string& w) { return holds(log, w); }))
          << log;
    }
    // A reader at the terminal has read the message (its wait for his
    // Esc); a run nobody watches says it where its output is kept.
    if (attended) continue;
    if (d.night) {
      EXPECT_EQ(r.out, "");
    }
    // Its reason and the file's name on standard error; no question left
    // for nobody.
    EXPECT_TRUE(holds(r.err, file)) << file << "\n" << r.err;
    EXPECT_TRUE(std::any_of(why.words.begin(), why.words.end(), [&](const std::string& w) { return holds(r.err, w); }))
        << r.err;
    EXPECT_FALSE(holds(r.err, "pytanie bez odpowiedzi")) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FailedOpen, ::testing::ValuesIn(rows()), [](const auto& info) {
  return std::string(info.param.program->name) + "_" + info.param.reason->name;
});

// GOZ refused a file of the database it is to mend (the system's refusal,
// or another program writing it): GOZ names the file and the reason in
// its protocol (goz.log under /D) and, when nobody watches, on standard
// error; it ends nonzero and changes no file.  The same oracle as the
// table above, over GOZ's own rows.
std::vector<Row> gozRefusedRows() {
  std::vector<Row> out;
  for (const Program& p : kPrograms) {
    if (std::string(p.program) != "GOZ") continue;
    for (const Reason& r : reasons()) {
      const std::string why = r.name;
      if (why.find("NoPermission") == std::string::npos && why != "BazBusy") continue;
      // GOZ on the loans pair for its loans file alone.
      if ((std::string(p.name) == "GozLoans") != r.loansOnly) continue;
      // A file another program writes is "zapisywany" in GOZ's words.
      if (r.held) {
        static const Reason busy = [] {
          Reason b = *std::find_if(reasons().begin(), reasons().end(),
                                   [](const Reason& x) { return std::string(x.name) == "BazBusy"; });
          b.words = {"zapisywany", "zapisuje"};
          return b;
        }();
        out.push_back({&p, &busy});
        continue;
      }
      out.push_back({&p, &r});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(GozRefused, FailedOpen, ::testing::ValuesIn(gozRefusedRows()), [](const auto& info) {
  return std::string(info.param.program->name) + "_" + info.param.reason->name;
});

// The print program's fixture, its database whole: the run prints every
// document and ends with 0, so that each of its rows above fails for its
// reason alone.
TEST(QeldFixture, PrintsTheWholeDatabase) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.write("QELD.PAR", withDb(kQeldPar, "katalog"));
  RunOptions cron;
  cron.night = true;
  const RunResult r = box.run("QELD", {"=KARTA"}, "", cron);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(box.exists("KATALOG.PRN")) << r.err;
  EXPECT_FALSE(box.read("KATALOG.PRN").empty());
}

// JOXADM's check of the loans file writes its report into jox.log, and
// opens the loans file for writing to mend what it finds.  A report that
// cannot be opened (a folder in its place, no rights, a read-only disk) or
// written, and a loans file its mend cannot open for writing (no rights,
// a read-only disk), make a check not done; so does a loans file the
// desk's lend cannot open for writing make a lend not made.  The run ends nonzero, the
// file's name and the reason in the session log and, when nobody
// watches, on standard error; "Koniec sprawdzania" is never said, and the
// loans file and the databases stay as they were.
struct CheckFault {
  const char* name;
  const char* file;  // the file named
  std::function<void(const Sandbox&)> make;
  std::string openFault;
  std::string writeFault;
  std::vector<std::string> words;
  // The loans file holds a loan one of whose entries is gone (its lw
  // entry deleted, as a stop between the loan's two writes leaves it):
  // the check's T makes it again, writing the loans file.
  bool mend = false;
  // The program and its keys ("" JOXADM's check); the desk's lend writes
  // the loans file as the check's mend does.
  const char* program = "JOXADM";
  std::string keys = "";
};

void PrintTo(const CheckFault& f, std::ostream* os) { *os << f.name; }

// The demo pair with P-201 lent to C2, its lw entry then deleted.
void halfALoan(const Sandbox& box) {
  box.write("bazospis", "SYS\nWypozyczalnia CWMUZ ksiazki czytelnicy\n");
  RunOptions o;
  o.env.emplace_back("QEL_CLOCK", "2024-03-05 09:07:45");
  const RunResult lend = box.run(
      "JOX", {"bazospis"},
      "\\ENTE D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0 \\ESC \\F0 \\F0", o);
  ASSERT_EQ(lend.exit_code, 0) << lend.screen_text();
  const std::string dropped = qeltest::inDir(box, [&]() -> std::string {
    int32_t h = 0;
    const std::string name = qeltest::actual(box, "ksiazki.jox");
    if (OPENX(name.c_str(), 'W', &h) != ST_OK) return "open";
    uint8_t key[80] = {}, data[128] = {};
    int32_t ref = 0;
    int rc = GETKEY(h, "lw", key, &ref, 'A', nullptr, 0, data);
    if (rc == ST_OK) rc = DELKEY(h, "lw", key, ref);
    CLOSEX(h);
    return rc == ST_OK ? "" : "delete " + std::to_string(rc);
  });
  ASSERT_EQ(dropped, "");
}

class LoansWorkFiles : public ::testing::TestWithParam<CheckFault> {};

TEST_P(LoansWorkFiles, AWorkThatCannotWriteItsFileEndsNonzeroNamingIt) {
  const CheckFault& f = GetParam();
  // The check, its questions answered T, then out of the program.
  const std::string check =
      f.keys.empty() ? "A P T T T T \\ESC \\ESC \\ESC \\ESC \\F0 \\F0 \\F0 \\F0" : f.keys;
  const Drive drives[] = {
      {"NightScript", true, true, check},
      {"TerminalScript", false, true, check},
      {"TerminalOneDatabase", false, false, check},
  };
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.what);
    Sandbox box;
    ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
    if (f.mend) halfALoan(box);
    if (HasFatalFailure()) return;
    if (f.make) f.make(box);
    box.write("bazospis", std::string("SYS 1\nNocny ") + (d.script ? "{WS=noc.skr} " : "") +
                              "CWMUZ ksiazki czytelnicy\n");
    if (d.script) box.write("noc.skr", d.keys + "\n");
    const auto before = snapshot(box);
    RunOptions o;
    o.night = d.night;
    o.open_fault = f.openFault;
    o.write_fault = f.writeFault;
    const RunResult r = box.run(f.program, {"bazospis"}, d.night ? "" : d.keys, o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.exit_code, 0) << r.err << r.screen_text();
    EXPECT_EQ(changed(before, snapshot(box)), "");
    // The session log (the report itself apart).
    std::string log;
    for (const std::string& name : box.files())
      if (lowered(name).find(".log") != std::string::npos && lowered(name) != "jox.log") log += box.read(name);
    EXPECT_TRUE(holds(log, f.file)) << log;
    EXPECT_TRUE(std::any_of(f.words.begin(), f.words.end(), [&](const std::string& w) { return holds(log, w); }))
        << log;
    EXPECT_FALSE(holds(r.err + r.screen_text(), "Koniec sprawdzania")) << r.err << r.screen_text();
    if (!d.night) continue;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(holds(r.err, f.file)) << r.err;
    EXPECT_TRUE(std::any_of(f.words.begin(), f.words.end(), [&](const std::string& w) { return holds(r.err, w); }))
        << r.err;
    EXPECT_FALSE(holds(r.err, "pytanie bez odpowiedzi")) << r.err;
  }
}

// The desk's lend of P-201 to C2, then out of the program.
const std::string kDeskLend =
    "D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\ESC \\ESC \\FC0 \\F0 \\F0 \\F0";

const CheckFault kCheckFaults[] = {
    {"ReportIsAFolder", "jox.log", [](const Sandbox& b) { b.mkdir("jox.log"); }, "", "", {"katalog"}},
    {"ReportNoPermission", "jox.log", nullptr, "jox.log:" + std::to_string(EACCES), "", {"upraw"}},
    {"ReportReadOnlyDisk", "jox.log", nullptr, "jox.log:" + std::to_string(EROFS) + ":w", "", {"tylko do odczytu"}},
    {"ReportFirstWriteFails", "jox.log", nullptr, "", "JOX.LOG:" + std::to_string(EIO) + ":1+",
     {"odczytu lub zapisu"}},
    {"ReportLaterWritesFail", "jox.log", nullptr, "", "JOX.LOG:" + std::to_string(EIO) + ":4+",
     {"odczytu lub zapisu"}},
    {"LoansFileNoPermission", "ksiazki.jox", nullptr, "ksiazki.jox:" + std::to_string(EACCES) + ":w", "", {"upraw"},
     true},
    {"LoansFileReadOnlyDisk", "ksiazki.jox", nullptr,
     "ksiazki.jox:" + std::to_string(EROFS) + ":w,ksiazki.jo~:" + std::to_string(EROFS) + ":w", "",
     {"tylko do odczytu"}, true},
    {"DeskLendLoansFileNoPermission", "ksiazki.jox", nullptr, "ksiazki.jox:" + std::to_string(EACCES) + ":w", "",
     {"upraw"}, false, "JOX", kDeskLend},
    {"DeskLendLoansFileReadOnlyDisk", "ksiazki.jox", nullptr,
     "ksiazki.jox:" + std::to_string(EROFS) + ":w,ksiazki.jo~:" + std::to_string(EROFS) + ":w", "",
     {"tylko do odczytu"}, false, "JOX", kDeskLend},
};

INSTANTIATE_TEST_SUITE_P(Check, LoansWorkFiles, ::testing::ValuesIn(kCheckFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// JOXADM without arguments from cron: its call shown, nothing waited
// for, exit code 0 as at a terminal; the call on standard error.
TEST(JoxadmWithoutArguments, EndsWithZeroFromCronSayingItsCall) {
  Sandbox box;
  RunOptions cron;
  cron.night = true;
  const RunResult r = box.run("JOXADM", {}, "", cron);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("JOXADM bazospis"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("pytanie bez odpowiedzi"), std::string::npos) << r.err;
}

}  // namespace

}  // namespace failed_open_e2e_test
