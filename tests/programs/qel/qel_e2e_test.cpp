// QEL end to end: choosing a database, entering, modifying and deleting
// documents, finding them, the change log, the index audit, the lock files
// of shared work, the exit codes, and the program on a real terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"
#include "support/harness.h"

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

constexpr int kKeysUsedUp = 86;

// A database list with one writable entry with shared work (lock files).
const char* const kList = "SYS\nKatalog TWMU kat\n";

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n";

// A small catalogue whose first field is the title, so typed text lands in
// 245 $a; the change log is on (settings bit 13).
const char* const kFixture =
    "settings 2000\n"
    "index TW tytul 30 flags 0A\n"
    "index SU haslo 40 flags 02\n"
    "field 245\n"
    "sub a index TW\n"
    "field 650\n"
    "sub a index SU sorted\n"
    "doc\n"
    "245 $a Przedwiośnie\n"
    "650 $a Powieść polska\n"
    "doc\n"
    "245 $a Lalka\n"
    "650 $a Powieść polska\n";

// Runs a step of the test process in the sandbox's directory (the fixture
// builder and the audit work on relative names).
template <class F>
auto inDir(const Sandbox& box, F f) {
  char old[4096];
  if (!getcwd(old, sizeof old)) old[0] = 0;
  if (chdir(box.dir().c_str()) != 0) ADD_FAILURE() << "chdir " << box.dir();
  auto r = f();
  if (old[0] && chdir(old) != 0) ADD_FAILURE() << "chdir back";
  return r;
}

// The fixture database "kat" with the list and help beside it; the numbers
// of its documents.
std::vector<int32_t> makeCatalogue(const Sandbox& box, const char* text = kFixture) {
  box.write("bazospis", kList);
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  const std::string err = inDir(box, [&] { return qelfix::build("kat", text); });
  EXPECT_EQ(err, "");
  return qelfix::built();
}

// Keys rebuilt from the documents equal the index file, hierarchy included.
void expectIndexesWhole(const Sandbox& box, const std::string& name) {
  auto stored = inDir(box, [&] {
    std::vector<qelfix::Key> k;
    if (qelfix::open(name, 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  auto rebuilt = inDir(box, [&] { return qelfix::rebuiltKeys(name, "audit"); });
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, rebuilt);
}

// The change log's lines as "number letter" (columns 21-30 and 32).
std::vector<std::string> changeLog(const Sandbox& box, const std::string& file) {
  std::vector<std::string> out;
  if (!box.exists(file)) return out;
  const std::string log = box.read(file);
  for (size_t p = 0; p + 33 <= log.size();) {
    const size_t e = log.find('\n', p);
    const std::string line = log.substr(p, e == std::string::npos ? std::string::npos : e - p);
    std::string num = line.substr(21, 10);
    num.erase(0, num.find_first_not_of(' '));
    out.push_back(num + " " + line.substr(32, 1));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}


std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::string cmd = "ls -A '" + dir + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, p)) {
      std::string s = line;
      if (!s.empty() && s.back() == '\n') s.pop_back();
      out.push_back(s);
    }
    pclose(p);
  }
  return out;
}

// Whether the built QEL still carries the stand-in of a core function whose
// module has not landed (a weak definition).
bool standIn(const std::string& symbol) {
  const std::string cmd = "nm -C '" + qeltest::program_path("QEL") + "' 2>/dev/null | grep -q ' [Ww] " + symbol + "('";
  return std::system(cmd.c_str()) == 0;
}

// A pid that has ended: a child that exits at once, reaped.
long deadPid() {
  const pid_t p = fork();
  if (p == 0) _exit(0);
  int st = 0;
  waitpid(p, &st, 0);
  return static_cast<long>(p);
}

std::string hostName() {
  char h[256] = {};
  gethostname(h, sizeof h - 1);
  return h;
}

// ------------------------------------------------------------ the demo

// The demo catalogue of `make run`, built in the sandbox by its builder.
bool makeDemo(const Sandbox& box) {
  RunOptions plain;
  plain.headless = false;
  return box.run(qeltest::program_path("qeldemo"), {box.dir()}, "", plain).exit_code == 0;
}

TEST(QelDemo, EnterADocumentThenLeave) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  // The list, then the editor with the typed text saved.
  RunResult saved = box.run("QEL", {"bazospis"}, "\\Ente \\F2 Z a ż ó ł ć \\F8");
  EXPECT_EQ(saved.exit_code, kKeysUsedUp);
  EXPECT_TRUE(saved.screen_contains("WPROWADZANIE")) << saved.screen_text();
  EXPECT_TRUE(saved.screen_contains("poprzednio wprowadzony dokument:")) << saved.screen_text();
}

TEST(QelDemo, ChangeLogIndexesAndCleanEnd) {
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 Z a ż ó ł ć \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto log = changeLog(box, "katalog.log");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].back(), 'W');
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  expectIndexesWhole(box, "katalog");
}

// ------------------------------------------------------- start and end

TEST(QelStart, NoHelpFileEndsWithTwo) {
  Sandbox box;
  box.write("bazospis", kList);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 2) << r.screen_text();
}

TEST(QelStart, OneDatabaseModeWithAMissingDatabaseEndsWithOne) {
  Sandbox box;
  box.write("bazospis", "SYS 1\nKatalog T brak\n");
  box.write("qelv.hlp", kHelp);
  RunResult r = box.run("QEL", {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
}

TEST(QelStart, QuestionMarkShowsTheKeysAndEnds) {
  Sandbox box;
  RunResult r = box.run("QEL", {"?"}, "x");
  EXPECT_EQ(r.exit_code, 0);
}

// ------------------------------------------------- entering and locks

// The number the next new document of the fixture gets: each document is
// one block, numbered after the last.
int32_t nextNumber(const std::vector<int32_t>& built) { return built.back() + 1; }

void plantLock(const Sandbox& box, int32_t n, long pid) {
  box.write("TMP/kat." + std::to_string(n), hostName() + " " + std::to_string(pid) + "\n");
}

TEST(QelEntering, SaveThenModifyThePreviousWithAltF10) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  // Save "Chłopi", then Alt+F10 in the next empty document modifies it:
  // "Chłopi" gains " tom" and is saved again.
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END \\SPAC t o m \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto log = changeLog(box, "kat.log");
  const std::vector<std::string> want = {std::to_string(n) + " W", std::to_string(n) + " M"};
  EXPECT_EQ(log, want);
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
  expectIndexesWhole(box, "kat");
}

TEST(QelLocks, LiveDocumentLockRefusesTheModification) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  plantLock(box, n, static_cast<long>(getpid()));
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10>");
  EXPECT_TRUE(r.screen_contains("Dokument niedostępny, być może modyfikowany przez kogoś innego")) << r.screen_text();
  // The lock is still the other owner's.
  EXPECT_TRUE(box.exists("TMP/kat." + std::to_string(n)));
}

TEST(QelLocks, LockOfADeadProcessIsTakenOver) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  plantLock(box, n, deadPid());
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END \\SPAC t o m \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {std::to_string(n) + " W", std::to_string(n) + " M"};
  EXPECT_EQ(changeLog(box, "kat.log"), want);
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
}

// A modification whose packed form is empty writes nothing and keeps the
// stored version with all its keys (the keys of the changed indexes were
// removed before the packing).
TEST(QelEntering, EmptiedModificationKeepsTheStoredVersionAndItsKeys) {
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t n = nextNumber(built);
  // Ctrl+Y deletes the text of the current element in the editor; then F8.
  std::string keys = "\\Ente \\F2 C h ł o p i \\F8 \\<A-F10> \\END";
  for (int i = 0; i < 8; ++i) keys += " \\COF";
  keys += " \\F8 \\ESC \\F0 \\F0 \\F0";
  RunResult r = box.run("QEL", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {std::to_string(n) + " W"};
  EXPECT_EQ(changeLog(box, "kat.log"), want);
  expectIndexesWhole(box, "kat");
}

// ------------------------------------- finding (needs the action menu)

TEST(QelFinding, FindByNumberLeavesTheIndexesWhole) {
  if (standIn("WYPdok") || standIn("SZUnr") || standIn("USTkry"))
    GTEST_SKIP() << "the action menu, browsing and the criteria dialog have not landed";
  Sandbox box;
  const auto built = makeCatalogue(box);
  const int32_t lalka = built[1];
  const std::string num = std::to_string(lalka);
  std::string keys = "\\Ente \\F5";
  for (char c : num) keys += std::string(" ") + c;
  keys += " \\Ente \\F0 \\F0 \\F0 \\F0";
  RunResult r = box.run("QEL", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  expectIndexesWhole(box, "kat");
}

// -------------------------------------------------------- the terminal

std::string tmux(const std::string& socket, const std::vector<std::string>& args) {
  std::string cmd = "LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket + " -f /dev/null";
  for (const auto& a : args) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += " " + q + "'";
  }
  cmd += " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool waitFor(const std::string& socket, const std::string& text, std::string* screen) {
  for (int i = 0; i < 200; ++i) {
    *screen = tmux(socket, {"capture-pane", "-p", "-t", "qel"});
    if (screen->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// `make run`'s command: the built QEL on the demo catalogue in a terminal.
TEST(QelTerminal, DemoCatalogueThroughTmux) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  ASSERT_TRUE(makeDemo(box));
  const std::string socket = "qeltest" + std::to_string(getpid());
  tmux(socket, {"new-session", "-d", "-s", "qel", "-x", "80", "-y", "25", "-c", box.dir(),
                "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " + qeltest::program_path("QEL") + " bazospis"});
  std::string screen;
  bool ok = waitFor(socket, "Katalog demonstracyjny QEL", &screen);
  if (ok) {
    tmux(socket, {"send-keys", "-t", "qel", "Enter"});
    ok = waitFor(socket, "SZUKANIE wg kryterium", &screen);
  }
  if (ok && !standIn("USTkry")) {
    // Find by criteria with typed Polish letters.
    tmux(socket, {"send-keys", "-t", "qel", "F6"});
    tmux(socket, {"send-keys", "-t", "qel", "-l", "Żeromski"});
    tmux(socket, {"send-keys", "-t", "qel", "Enter"});
    ok = waitFor(socket, "Żeromski", &screen);
  } else if (ok) {
    // Enter a document with typed Polish letters.
    tmux(socket, {"send-keys", "-t", "qel", "F2"});
    ok = waitFor(socket, "WPROWADZANIE", &screen);
    tmux(socket, {"send-keys", "-t", "qel", "-l", "Zażółć"});
    ok = ok && waitFor(socket, "Zażółć", &screen);
    tmux(socket, {"send-keys", "-t", "qel", "F8"});
    ok = ok && waitFor(socket, "poprzednio wprowadzony dokument:", &screen);
  }
  tmux(socket, {"send-keys", "-t", "qel", "F10"});
  tmux(socket, {"send-keys", "-t", "qel", "F10"});
  tmux(socket, {"send-keys", "-t", "qel", "F10"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux(socket, {"kill-server"});
  EXPECT_TRUE(ok) << screen;
  EXPECT_TRUE(filesIn(box.path("TMP")).empty());
}

}  // namespace
