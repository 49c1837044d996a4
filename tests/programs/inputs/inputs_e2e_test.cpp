// Every outside input of every program, each in the forms a file's place
// can take: a pipe nobody writes, a device that never ends (/dev/zero), a
// device that takes nothing and reads as endless (/dev/full), a folder, a
// 3 GB sparse file, an empty file, a file at its format's bound and one
// byte past it; and SIGTERM and SIGHUP sent while it is read.
//
// The inputs are those of the manuals (docs/*.md: command lines, option
// blocks, prompts, environment) and of the product's opens of outside
// inputs (plat::open_plain and the readers built on it): one row per input
// and form, one program start each.  The oracle of every row:
// - the run ends by itself (no read without end, no open waiting for a
//   writer), with no sanitizer report and no signal of its own;
// - a pipe, a device or a folder is refused, said naming the input, and
//   left as it was (never replaced, never written); a file past its bound
//   is refused so (or, where the format says the rest is ignored, read to
//   the bound); a file at its bound, and an empty one, is read;
// - a stop sent while the input is read (the NTH read of it, through the
//   test's fault library) ends the program within a second of the signal
//   with the signal's exit code (128 + signal), where a 3 GB file that is
//   read to its end (an import, the session log) is stopped in its third
//   block;
// - the files are as F10 leaves them: the database files closed (no
//   journal left, no lock file in TMP).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"
#include "tests/programs/qel/isorecord.h"

namespace inputs_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// The forms of an input's place.
enum class Form { kPipe, kZero, kFull, kFolder, kHuge, kEmpty, kAtBound, kPastBound, kTerm, kHup };

const char* formName(Form f) {
  switch (f) {
    case Form::kPipe: return "Pipe";
    case Form::kZero: return "DevZero";
    case Form::kFull: return "DevFull";
    case Form::kFolder: return "Folder";
    case Form::kHuge: return "Huge3GB";
    case Form::kEmpty: return "Empty";
    case Form::kAtBound: return "AtBound";
    case Form::kPastBound: return "PastBound";
    case Form::kTerm: return "Sigterm";
    case Form::kHup: return "Sighup";
  }
  return "";
}

// What a 3 GB file in an input's place comes to.
enum class Huge {
  kRefused,      // longer than the format's bound: refused (tooLong said)
  kReadToBound,  // the format reads its start and ignores the rest (shown said)
  kStopped,      // read to its end, block by block: stopped by SIGTERM in its third block
  kNotHung,      // no bound of its own (a database file): only ends by itself
};

// The words of the messages.
const char* const kNotPlain = "To nie jest zwykły zbiór (potok, urządzenie lub katalog): ";
const char* const kTooLong = "Zbiór dłuższy, niż może być zbiór tego rodzaju: ";

struct Input {
  std::string name;  // of the rows: program and input
  const char* demo;  // "qeldemo" or "joxdemo"
  std::string program;
  std::vector<std::string> args;
  std::string keys;  // up to the read (the run ends where they run out, as F10)
  std::string file;  // the input, in the sandbox
  int64_t bound;     // the format's bound in bytes; -1 none of its own
  // A sound content of n bytes (n the bound, or small where there is none).
  std::function<std::string(int64_t)> content;
  std::vector<std::string> refused;  // said for a pipe, a device, a folder
  std::vector<std::string> tooLong;  // said past the bound (none: read to it)
  std::vector<std::string> shown;    // said when the input was read (a bound row)
  Huge huge;
  std::vector<std::string> dbFiles;  // closed as F10 leaves them
  // The list of the sandbox, when the input needs an entry of its own.
  std::string list = {};
  // The environment of the run.
  std::vector<std::pair<std::string, std::string>> env = {};
  // A log the program writes what it says to (GOZ's goz.log), read with
  // the screen.
  std::string log = {};
  int64_t small = 64;  // the size of a sound content of an input without a bound
  // The read of the input a stop is sent at: the first, or a later one for
  // an input used while it is read (a key script, its keys played a block
  // at a time).
  int stopRead = 1;
  // Where a repair keeps a huge input whole when it cannot read it and
  // makes the file again (GOZ's index file): the input's place then holds
  // the file made anew, closed.  Empty: the place is left as it was.
  std::string keptAs = {};
  // The exit code of a run that refuses the input and so does not do its
  // work (XEB's copy: 3), beside 0 and 1.
  int refusedExit = 1;
  // Files a run that refuses the input, or is stopped while it reads it,
  // leaves not made (XEB's new database and its help).
  std::vector<std::string> notMade = {};
  // The forms the row is tried in; empty: every form that applies.
  std::vector<Form> forms = {};
};

struct Row {
  const Input* input;
  Form form;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.input->name << formName(r.form); }

// ---- contents --------------------------------------------------------------

std::string zeros(int64_t n) { return std::string(static_cast<size_t>(n), '\0'); }
std::string blanks(int64_t n) { return std::string(static_cast<size_t>(n), ' '); }

// A text and blanks after it up to n bytes.
std::function<std::string(int64_t)> padded(const std::string& head) {
  return [head](int64_t n) {
    std::string s = head;
    if (static_cast<int64_t>(s.size()) < n) s += blanks(n - static_cast<int64_t>(s.size()));
    return s;
  };
}

// The demo's list with a screen-text line that fills it to n bytes.
std::function<std::string(int64_t)> listOf(const std::string& entries) {
  return [entries](int64_t n) {
    std::string s = entries + "$ ";
    if (static_cast<int64_t>(s.size()) < n) s += std::string(static_cast<size_t>(n) - s.size(), 'x');
    return s;
  };
}

// A key script of n bytes: the Down key again and again (it moves the
// highlight and changes nothing), for as long as it plays.
std::string downKeys(int64_t n) {
  std::string s;
  while (static_cast<int64_t>(s.size()) + 5 <= n) s += "\\STD ";
  return s + blanks(n - static_cast<int64_t>(s.size()));
}

// Keystroke buffers: "BUF\n" and 16 empty buffers of 129 bytes each ended
// by a line end.
std::string buffers(int64_t n) {
  std::string s = "BUF\n";
  for (int k = 0; k < 16; ++k) s += std::string(129, '\0') + "\n";
  if (static_cast<int64_t>(s.size()) < n) s += zeros(n - static_cast<int64_t>(s.size()));
  return s;
}

// GOZ's list of emptied indexes: lines of an index symbol each (one no
// index of the demo has), blanks after them up to n bytes.
std::string owedList(int64_t n) {
  std::string s;
  while (static_cast<int64_t>(s.size()) + 3 <= n) s += "ZZ\n";
  return s + blanks(n - static_cast<int64_t>(s.size()));
}

// One ISO 2709 record for the import.
std::string oneRecord(int64_t) {
  return isotest::record({{"001", "r01"}, {"245", isotest::field("00", "$aTytul")}}, "am", ' ');
}

const char* const kQelList = "SYS\n$(4)<  Katalog demonstracyjny QEL\nKatalog TWMU katalog\n";
const char* const kJoxList = "SYS\nWypozyczalnia CWMUZ ksiazki czytelnicy\n";
const std::vector<std::string> kKatalog = {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"};

// ---- the demo ------------------------------------------------------------------

// The demo a row starts from, built once for all the table's rows (each row
// is a process of its own, and a build of the demo costs more than the
// row's own run): kept beside the test program, named by its builder's path
// and time, so that a rebuilt builder or the sanitizer build's own builder
// gets a demo of its own.  A process that finds none builds one in a folder
// of its own and moves it into place whole (a rename), so that rows started
// at once never see half a demo.
bool demoIn(const Sandbox& box, const std::string& builder) {
  namespace fs = std::filesystem;
  const std::string prog = qeltest::program_path(builder);
  struct stat st {};
  if (::stat(prog.c_str(), &st) != 0) return false;
  std::error_code ec;
  const fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return qeltest::buildDemo(box, builder);
  const fs::path cache = here / "demos" /
                         (builder + "-" + std::to_string(std::hash<std::string>{}(prog)) + "-" +
                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  if (!fs::is_directory(cache, ec)) {
    Sandbox made;
    if (!qeltest::buildDemo(made, builder)) return false;
    const fs::path part = cache.string() + ".part" + std::to_string(::getpid());
    fs::create_directories(cache.parent_path(), ec);
    fs::copy(made.dir(), part, fs::copy_options::recursive, ec);
    if (ec) return qeltest::buildDemo(box, builder);
    // Another row's demo already in place: ours goes.
    if (::rename(part.c_str(), cache.c_str()) != 0) fs::remove_all(part, ec);
  }
  fs::copy(cache, box.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// ---- the inputs --------------------------------------------------------------

std::vector<Input> inputs() {
  std::vector<Input> in;
  const std::vector<std::string> notPlainIni = {kNotPlain, "qel.ini"}, tooLongIni = {kTooLong, "qel.ini"};
  // qel.ini, the input history, read at the start of every program that
  // keeps one: exactly its 7,200 bytes are a history.
  struct Ini {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> db;
  };
  for (const Ini& p : std::vector<Ini>{{"QEL", {"bazospis"}, {}},
                                       {"DAQ", {"bazospis"}, {}},
                                       {"NUX", {"bazospis"}, {}},
                                       {"HUV", {"bazospis"}, {}},
                                       {"FEQ", {"bazospis"}, {}},
                                       {"XEB", {}, {}},
                                       // GOZ without /P: the message waits for its Esc.
                                       {"GOZ", {"katalog", "/N"}, kKatalog}}) {
    in.push_back(Input{std::string(p.program) + "QelIni", "qeldemo", p.program, p.args, "", "qel.ini", 7200, zeros,
                       notPlainIni, tooLongIni, {}, Huge::kRefused, p.db});
  }
  // The database list of every program that reads one: read to 149,999
  // bytes, the rest of a longer one ignored.
  for (const char* program : {"QEL", "DAQ", "NUX", "HUV", "TEVA", "FEQ", "KALO", "NUXW"}) {
    in.push_back(Input{std::string(program) + "List", "qeldemo", program, {"bazospis"}, "", "bazospis", 149999,
                       listOf(kQelList), {"Nie można otworzyć zbioru z nazwami", "bazospis"}, {}, {"Katalog"},
                       Huge::kReadToBound, {}});
  }
  for (const char* program : {"JOX", "JOXADM", "LAX"}) {
    in.push_back(Input{std::string(program) + "List", "joxdemo", program, {"bazospis"}, "", "bazospis", 149999,
                       listOf(kJoxList), {"Nie można otworzyć bazospisu", "bazospis"}, {}, {"Wypozyczalnia"},
                       Huge::kReadToBound, {}});
  }
  // QEL's entry options naming files: the key script (WS=), the keystroke
  // buffers (B=) and a document-number list (BZ=); the database's own
  // files opened by the entry (one-database mode opens it at once).
  {
    Input ws{"QelKeyScript", "qeldemo", "QEL", {"bazospis"}, "", "skrypt", 16 << 20, downKeys,
             {kNotPlain, "skrypt"}, {kTooLong, "skrypt"}, {}, Huge::kRefused, kKatalog};
    ws.list = "SYS 1\nKatalog {WS=skrypt} TWMU katalog\n";
    // Stopped while it plays: in its third block, its first keys played.
    ws.stopRead = 3;
    in.push_back(ws);
    Input b{"QelBuffers", "qeldemo", "QEL", {"bazospis"}, "", "bufory", 2084, buffers,
            {kNotPlain, "bufory"}, {kTooLong, "bufory"}, {}, Huge::kRefused, kKatalog};
    b.list = "SYS 1\nKatalog {B=bufory} TWMU katalog\n";
    in.push_back(b);
    Input bz{"QelNumberList", "qeldemo", "QEL", {"bazospis"}, "", "lista", 16 << 20, padded("KATALOG\r\n5, 6\r\n"),
             {kNotPlain, "lista"}, {kTooLong, "lista"}, {}, Huge::kRefused, kKatalog};
    bz.list = "SYS 1\nKatalog {BZ=lista} TWMU katalog\n";
    in.push_back(bz);
    for (const std::string& f : kKatalog) {
      std::vector<std::string> others;
      for (const std::string& o : kKatalog)
        if (o != f) others.push_back(o);
      Input db{"Qel" + f.substr(8), "qeldemo", "QEL", {"bazospis"}, "", f, -1, nullptr,
               {"NIE MOŻNA OTWORZYĆ BAZY: to", qeltest::lower(f)}, {}, {}, Huge::kNotHung, others};
      db.list = "SYS 1\nKatalog TWMU katalog\n";
      in.push_back(db);
    }
  }
  // GOZ's opens of the database files (/N /P /D: a night's check).
  for (const std::string& f : kKatalog) {
    std::vector<std::string> others;
    for (const std::string& o : kKatalog)
      if (o != f) others.push_back(o);
    Input g{"Goz" + f.substr(8), "qeldemo", "GOZ", {"katalog", "/N", "/P", "/D"}, "", f, -1, nullptr,
            {"Nie mo", f + " (errno ="}, {}, {}, Huge::kNotHung, others};
    g.log = "goz.log";
    if (f == "KATALOG.IND") g.keptAs = "KATALOG.IND.GOZ";
    in.push_back(g);
  }
  // GOZ's list of the indexes it emptied that the documents do not fill
  // (<db>.gzw), read by every comparison of the keys: at most every index
  // of the table and the duplicate index, three bytes each.  One that
  // cannot be read is said naming it and kept as it lies.
  {
    Input g{"GozOwedList", "qeldemo", "GOZ", {"katalog", "/N", "/P", "/D"}, "", "katalog.gzw", 195, owedList,
            {"Nie mo", "gzw (errno =", "to nie jest zwyk"}, {"Nie mo", "gzw (errno =  27)"}, {}, Huge::kRefused,
            kKatalog};
    g.log = "goz.log";
    in.push_back(g);
  }
  // XEB's copy of the database's help file with the database: a help file
  // is read to 32 MB at most.  One that cannot be copied fails the copy
  // (exit code 3), and nothing of the new database is left.
  {
    Input x{"XebHelpCopy", "qeldemo", "XEB", {"katalog", "nowa"}, "", "katalog.hlp", 32 << 20,
            padded("$Hkat1\r\npomoc bazy\r\n"), {kNotPlain, ".hlp"}, {kTooLong, ".hlp"}, {}, Huge::kRefused, kKatalog};
    x.refusedExit = 3;
    x.notMade = {"nowa.baz", "nowa.ind", "nowa.org", "nowa.hlp"};
    in.push_back(x);
  }
  // DAQ's import (kinds I and O) and its marked list (F8).
  for (const char kind : {'I', 'O'}) {
    Input imp{std::string("DaqImport") + kind, "qeldemo", "DAQ", {"bazospis"},
              std::string("\\ENTE \\F3 P N N ") + kind + " \\ENTE " + typed("rec.mrc") + "\\ENTE ", "rec.mrc", -1,
              oneRecord, {kNotPlain, "rec.mrc"}, {}, {}, Huge::kStopped, kKatalog};
    in.push_back(imp);
  }
  in.push_back(Input{"DaqMarkedList", "qeldemo", "DAQ", {"bazospis"}, "\\ENTE \\F8 " + typed("lista") + "\\ENTE ",
                     "lista.zaz", 16 << 20, padded("KATALOG\r\n5, 6\r\n"), {kNotPlain, "lista.zaz"},
                     {kTooLong, "lista.zaz"}, {}, Huge::kRefused, kKatalog});
  // HUV's resume reads the session log for where the filling stopped.
  in.push_back(Input{"HuvResumeLog", "qeldemo", "HUV", {"bazospis"}, "\\ENTE \\FC7 T ", "qel.log", -1,
                     padded("Otwarcie logu (baza katalog)\r\n"), {"qel.log"}, {}, {}, Huge::kStopped, kKatalog});
  // JOX's receipt template (D=), looked at when the entry is chosen.
  {
    Input d{"JoxReceiptTemplate", "joxdemo", "JOX", {"bazospis"}, "\\ENTE ", "szablon", -1, padded("Rewers\r\n"),
            {kNotPlain, "szablon"}, {}, {}, Huge::kNotHung, {}};
    d.list = "SYS\nWypozyczalnia {D=szablon} CWMUZ ksiazki czytelnicy\n";
    in.push_back(d);
  }
  // The database's lock file, read for the owner it names when one is in
  // the way as QEL asks whether the workstation may write: no lock file
  // (a pipe, a device, a folder) is no lock anyone holds, never waited for
  // as one nor read, and the lock cannot be made there, said naming it; a
  // stop is taken while its owner line is read.  (A lock file of any
  // length is only its owner line, read to its bound: no size of its own.)
  {
    Input l{"QelLockFile", "qeldemo", "QEL", {"bazospis"}, "", "TMP/katalog.tmp", -1,
            padded("no-such-host.example 1\n"), {"Nie można założyć blokady", "katalog.tmp"}, {}, {},
            Huge::kNotHung, {}};
    l.list = "SYS 1\nKatalog TWMU katalog\n";
    l.forms = {Form::kPipe, Form::kZero, Form::kFull, Form::kFolder, Form::kTerm, Form::kHup};
    in.push_back(l);
  }
  // The headless console's key file (QEL_KEYS), as every program reads it.
  {
    Input k{"QelKeyFile", "qeldemo", "QEL", {"bazospis"}, "", "klawisze", 16 << 20, blanks,
            {"QEL_KEYS", "to nie jest zwykly zbior"}, {"QEL_KEYS", "zbior klawiszy dluzszy"}, {}, Huge::kRefused, {}};
    in.push_back(k);
  }
  return in;
}

const std::vector<Input>& allInputs() {
  static const std::vector<Input> kInputs = inputs();
  return kInputs;
}

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const Input& i : allInputs()) {
    for (Form f : {Form::kPipe, Form::kZero, Form::kFull, Form::kFolder, Form::kHuge, Form::kEmpty, Form::kAtBound,
                   Form::kPastBound, Form::kTerm, Form::kHup}) {
      if (!i.forms.empty() && std::find(i.forms.begin(), i.forms.end(), f) == i.forms.end()) continue;
      if (i.bound < 0 && (f == Form::kAtBound || f == Form::kPastBound)) continue;
      if (!i.content && (f == Form::kEmpty || f == Form::kAtBound || f == Form::kPastBound)) continue;
      out.push_back(Row{&i, f});
    }
  }
  return out;
}

// ---- the run and its oracle -----------------------------------------------

// Whether the run said every text (on the screen, standard output or
// standard error).
bool saidAll(const RunResult& r, const std::vector<std::string>& texts) {
  const std::string all = r.screen_text() + "\n" + r.out + "\n" + r.err;
  for (const std::string& t : texts)
    if (all.find(t) == std::string::npos) return false;
  return true;
}

// The type and size of what lies at a path (the link itself not followed
// past it: a link to a device stays that link).
std::string kindAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) {
    char t[256] = {};
    const ssize_t n = ::readlink(path.c_str(), t, sizeof t - 1);
    return "link to " + std::string(t, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) return "folder";
  return "file of " + std::to_string(st.st_size);
}

class OutsideInput : public ::testing::TestWithParam<Row> {};

TEST_P(OutsideInput, RefusedReadOrStoppedAsItsFormCalls) {
  const Input& in = *GetParam().input;
  const Form form = GetParam().form;
  Sandbox box;
  ASSERT_TRUE(demoIn(box, in.demo));
  if (!in.list.empty()) box.write("bazospis", in.list);
  const std::string path = box.path(in.file);
  std::error_code ec;
  if (in.file.rfind("TMP/", 0) == 0 && !box.exists("TMP")) box.mkdir("TMP");
  std::filesystem::remove(path, ec);
  const int64_t sound = in.bound >= 0 ? std::min<int64_t>(in.bound, 4096) : in.small;
  switch (form) {
    case Form::kPipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case Form::kZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case Form::kFull: ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0); break;
    case Form::kFolder: box.mkdir(in.file); break;
    case Form::kHuge:
      // A sound start where the format reads one, the rest a hole.
      box.write(in.file, in.content ? in.content(sound) : std::string());
      ASSERT_EQ(::truncate(path.c_str(), 3LL << 30), 0);
      break;
    case Form::kEmpty: box.write(in.file, ""); break;
    case Form::kAtBound: box.write(in.file, in.content(in.bound)); break;
    case Form::kPastBound: box.write(in.file, in.content(in.bound) + " "); break;
    case Form::kTerm:
    case Form::kHup:
      if (in.content) {
        box.write(in.file, in.content(in.bound >= 0 ? in.bound : in.small));
      } else {
        // A database file's sound content is the demo's own.
        Sandbox demo;
        ASSERT_TRUE(demoIn(demo, in.demo));
        box.write(in.file, demo.read(in.file));
      }
      break;
  }
  const std::string before = kindAt(path);

  RunOptions o;
  o.timeout_seconds = 60;
  o.env = in.env;
  std::string keys = in.keys;
  if (in.file == "klawisze") o.env.emplace_back("QEL_KEYS", path);
  const bool stop = form == Form::kTerm || form == Form::kHup || (form == Form::kHuge && in.huge == Huge::kStopped);
  const int sig = form == Form::kHup ? SIGHUP : SIGTERM;
  if (stop) {
    if (!qeltest::faults_reach(in.program)) GTEST_SKIP() << in.program << " is linked statically";
    // The third block of a 3 GB file, else its first read.
    o.read_signal = in.file + ":" + std::to_string(sig) + ":" + std::to_string(form == Form::kHuge ? 3 : in.stopRead);
    o.env.emplace_back("QEL_FAULT_MARK", box.path("signalled"));
  }
  RunResult r = box.run(in.program, in.args, keys, o);
  if (!in.log.empty() && box.exists(in.log)) r.out += "\n" + box.read(in.log);

  // It ends by itself, with no report of the sanitizers and no signal.
  ASSERT_FALSE(r.timed_out) << r.screen_text();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  const std::string said = r.screen_text() + "\n" + r.err;
  switch (form) {
    case Form::kPipe:
    case Form::kZero:
    case Form::kFull:
    case Form::kFolder:
      EXPECT_TRUE(saidAll(r, in.refused)) << said;
      EXPECT_EQ(kindAt(path), before) << "the input's place is left as it was";
      break;
    case Form::kHuge:
      if (in.huge == Huge::kRefused) {
        EXPECT_TRUE(saidAll(r, in.tooLong)) << said;
      }
      if (in.huge == Huge::kReadToBound) {
        EXPECT_TRUE(saidAll(r, in.shown)) << said;
      }
      if (in.huge != Huge::kStopped && in.keptAs.empty()) {
        EXPECT_EQ(kindAt(path), before);
      }
      if (!in.keptAs.empty()) {
        // Kept as it lay, with its holes: no byte of it written again.
        EXPECT_EQ(kindAt(box.path(in.keptAs)), before);
        struct stat st {};
        ASSERT_EQ(::stat(box.path(in.keptAs).c_str(), &st), 0);
        EXPECT_LT(st.st_blocks * 512LL, 1LL << 20) << "the file kept was written";
        const std::string made = box.read(in.file);
        EXPECT_TRUE(made.size() > 28 && made[28] == 'Z') << in.file << " not made again and closed\n" << said;
      }
      break;
    case Form::kPastBound:
      if (!in.tooLong.empty()) {
        EXPECT_TRUE(saidAll(r, in.tooLong)) << said;
      } else {
        EXPECT_TRUE(saidAll(r, in.shown)) << said;
      }
      break;
    case Form::kEmpty:
    case Form::kAtBound:
      if (!in.refused.empty()) {
        EXPECT_FALSE(saidAll(r, {kNotPlain, in.file})) << said;
      }
      if (!in.tooLong.empty()) {
        EXPECT_FALSE(saidAll(r, in.tooLong)) << said;
      }
      if (form == Form::kAtBound && !in.shown.empty()) {
        EXPECT_TRUE(saidAll(r, in.shown)) << said;
      }
      break;
    case Form::kTerm:
    case Form::kHup: break;
  }
  if (stop) {
    ASSERT_TRUE(box.exists("signalled")) << "the input was not read: " << said;
    EXPECT_EQ(r.exit_code, 128 + sig) << said;
    // Within a second of the signal, with a margin for a loaded machine
    // (and for the sanitizers' start of the handler).
    struct stat st {};
    ASSERT_EQ(::stat(box.path("signalled").c_str(), &st), 0);
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                          std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(r.ended - at).count();
    EXPECT_LT(took, qeltest::scaled(3000, 6000)) << "ms from the signal to the end";
  } else {
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1 || r.exit_code == in.refusedExit ||
                r.exit_code == qeltest::kKeysUsedUp)
        << r.exit_code << said;
  }
  if (form != Form::kEmpty && form != Form::kAtBound) {
    for (const std::string& f : in.notMade) EXPECT_FALSE(box.exists(qeltest::actual(box, f))) << f << " left\n" << said;
  }
  // The files as F10 leaves them.
  if (!in.dbFiles.empty()) {
    std::vector<const char*> files;
    for (const std::string& f : in.dbFiles) files.push_back(f.c_str());
    for (const char* f : files) {
      const std::string bytes = box.read(qeltest::actual(box, f));
      EXPECT_TRUE(bytes.size() > 28 && bytes[28] == 'Z') << f << " not closed\n" << said;
    }
  }
  for (const std::string& f : box.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
  if (box.exists("TMP")) {
    // (But the input itself when it is a lock file in the way.)
    std::vector<std::string> left = qeltest::namesIn(box.path("TMP"));
    left.erase(std::remove(left.begin(), left.end(), in.file.substr(in.file.rfind('/') + 1)), left.end());
    EXPECT_TRUE(left.empty()) << "a lock file left";
  }
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  return info.param.input->name + formName(info.param.form);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OutsideInput, ::testing::ValuesIn(rows()), rowName);


// ---- the working folder removed under the program --------------------------

// Every program that writes its input history (qel.ini) by a name relative
// to its working folder as it ends: started in a folder that is removed
// while it runs (stopped at its first read of the history, the folder
// removed, then let go on), ended by SIGHUP, SIGTERM or its key script's
// end.  The history is written nowhere else (the root above all: a name
// was once resolved against "/" when the working folder could not be
// read), and the run does not end with 0.
struct GoneFolder {
  const char* program;
  std::vector<std::string> args;
};

const GoneFolder kGoneFolder[] = {
    {"QEL", {"bazospis"}}, {"DAQ", {"bazospis"}}, {"NUX", {"bazospis"}}, {"HUV", {"bazospis"}},
    {"FEQ", {"bazospis"}}, {"XEB", {}},           {"GOZ", {"katalog", "/N"}},
};

struct GoneRow {
  const GoneFolder* program;
  int signal;  // SIGHUP or SIGTERM; 0: the key script's end
};

void PrintTo(const GoneRow& r, std::ostream* os) { *os << r.program->program << " " << r.signal; }

std::vector<GoneRow> goneRows() {
  std::vector<GoneRow> out;
  for (const GoneFolder& g : kGoneFolder)
    for (const int sig : {SIGHUP, SIGTERM, 0}) {
      out.push_back(GoneRow{&g, sig});
    }
  return out;
}

// What the root folder holds but folders: each entry's node, size and time of change,
// so that a file made there, or one already there (a stray qel.ini of an
// old run) written again, shows.
std::map<std::string, std::tuple<ino_t, off_t, int64_t>> rootEntries() {
  std::map<std::string, std::tuple<ino_t, off_t, int64_t>> out;
  if (DIR* d = ::opendir("/")) {
    while (const dirent* e = ::readdir(d)) {
      struct stat st {};
      const std::string name = e->d_name;
      // (The folders' own times change with whatever runs beside.)
      if (name == "." || name == ".." || ::lstat(("/" + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      out[name] = {st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    ::closedir(d);
  }
  return out;
}

class WorkingFolderGone : public ::testing::TestWithParam<GoneRow> {};

TEST_P(WorkingFolderGone, TheHistoryIsLostSaidAndWrittenNowhereElse) {
  const GoneFolder& g = *GetParam().program;
  const int sig = GetParam().signal;
  Sandbox box, aside;
  ASSERT_TRUE(demoIn(box, "qeldemo"));
  if (!qeltest::faults_reach(g.program)) GTEST_SKIP() << g.program << " is linked statically";
  box.write("qel.ini", zeros(7200));
  const auto rootBefore = rootEntries();
  RunOptions o;
  o.timeout_seconds = 60;
  o.read_signal = "qel.ini:" + std::to_string(SIGSTOP) + ":1";
  o.env.emplace_back("QEL_FAULT_MARK", aside.path("stopped"));
  bool removed = false;
  o.at_stop = [&](pid_t pid) {
    std::error_code ec;
    std::filesystem::remove_all(box.dir(), ec);
    removed = !ec && !std::filesystem::exists(box.dir());
    if (sig != 0) ::kill(pid, sig);
  };
  const RunResult r = box.run(g.program, g.args, "", o);
  ASSERT_FALSE(r.timed_out) << r.screen_text();
  ASSERT_TRUE(aside.exists("stopped")) << "qel.ini was not read: " << r.screen_text() << r.err;
  ASSERT_TRUE(removed);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  const std::string said = r.screen_text() + "\n" + r.out + "\n" + r.err;
  // The run not ended with 0, and the history's loss said with its cause
  // (at a stop, where the end work runs once the console has ended, on
  // standard error).
  EXPECT_NE(r.exit_code, 0) << said;
  EXPECT_NE(said.find("bieżący katalog usunięto"), std::string::npos) << said;
  if (sig != 0) {
    EXPECT_EQ(r.exit_code, 128 + sig) << said;
  }
  // Nothing written in the root, nor beside the mark.
  EXPECT_EQ(rootEntries(), rootBefore) << "a file was made or written in /";
  EXPECT_EQ(aside.files(), std::vector<std::string>{"stopped"});
  EXPECT_FALSE(std::filesystem::exists(box.dir()));
}

std::string goneName(const ::testing::TestParamInfo<GoneRow>& info) {
  const int sig = info.param.signal;
  return std::string(info.param.program->program) + (sig == SIGHUP ? "Sighup" : sig == SIGTERM ? "Sigterm" : "KeysEnd");
}

INSTANTIATE_TEST_SUITE_P(Programs, WorkingFolderGone, ::testing::ValuesIn(goneRows()), goneName);

}  // namespace

}  // namespace inputs_e2e_test
