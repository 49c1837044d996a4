// The database layer in a program of its own (dbdrive) on the headless
// console: open failures on the screen, the lock dialog, the fatal stop,
// the name and block-length dialogs and the banner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfile.h"
#include "storage/storetest.h"
#include "support/harness.h"

namespace db_drive_e2e_test {

namespace {

const std::vector<std::pair<std::string, std::string>> kEnv = {{"QELW", "MM"},
                                                               {"QEL_CLOCK", "2024-03-05 09:07:45"}};

qeltest::RunResult drive(const qeltest::Sandbox& box, const std::vector<std::string>& args,
                         const std::string& keys = "") {
  qeltest::RunOptions options;
  options.env = kEnv;
  return box.run("dbdrive", args, keys, options);
}

int32_t le32(const std::string& b, size_t off) {
  return static_cast<int32_t>(static_cast<uint8_t>(b.at(off)) | (static_cast<uint8_t>(b.at(off + 1)) << 8) |
                              (static_cast<uint8_t>(b.at(off + 2)) << 16) |
                              (static_cast<uint8_t>(b.at(off + 3)) << 24));
}

void setState(const qeltest::Sandbox& box, const std::string& file, char state) {
  std::string b = box.read(file);
  b[28] = state;
  box.write(file, b);
}

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = drive(box, {"make", "kat"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_NE(r.out.find("make 0"), std::string::npos) << r.out;
  }
  qeltest::Sandbox box;
};

TEST_F(DriveTest, FileLeftOpenAfterACrashAsksForTheRepair) {
  setState(box, "KAT.BAZ", 'M');
  auto r = drive(box, {"open", "kat", "rrr"});
  // The message waits for Esc; without keys the program stops there.
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.row(21), "Bazę należy naprawić programem GOZ; baza:");
  EXPECT_EQ(r.row(22), "   kat");
  EXPECT_EQ(r.row(24).rfind("NIE MOŻNA OTWORZYĆ BAZY: baza nie zamknięta po modyfikacji", 0), 0u) << r.row(24);

  r = drive(box, {"open", "kat", "rrr"}, "\\Esc");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("open -1"), std::string::npos);
}

TEST_F(DriveTest, FileBeingWrittenByALiveProcessIsWaitedForAndReportedBusy) {
  // This process plays the writer: it holds the file's write lock and the
  // header says open for writing.  The open waits for it, showing so,
  // until the operator gives up (F10, typed ahead): the file is busy, not
  // broken.
  setState(box, "KAT.IND", 'M');
  int h = plat::open(box.path("KAT.IND"), O_RDWR);
  ASSERT_GE(h, 0);
  ASSERT_EQ(plat::lock(h, 0, 0, true, false), 0);
  qeltest::RunOptions options;
  options.env = kEnv;
  options.env.emplace_back("QEL_FLUSHES", box.path("waits"));
  auto r = box.run("dbdrive", {"open", "kat", "rrr"}, "\\<ahead> \\F0 \\</ahead>", options);
  plat::close_settled(h);
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_NE(box.read("waits").find("baza chwilowo zajęta, proszę czekać"), std::string::npos);
  EXPECT_EQ(r.row(24).rfind("NIE MOŻNA OTWORZYĆ BAZY: baza chwilowo zajęta", 0), 0u) << r.row(24);
  EXPECT_EQ(r.row(21), "");
}

// A file refused for damage is named, with the program that repairs it,
// and the code is shown with it.
TEST_F(DriveTest, ADamagedFileIsNamedWithGozAndItsCode) {
  std::string org = box.read("KAT.ORG");
  org[20] = org[21] = 0;  // a block length of 0
  box.write("KAT.ORG", org);
  auto r = drive(box, {"open", "kat", "rrr"});
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.row(21), "Zbiór jest uszkodzony, należy naprawić bazę programem GOZ; zbiór:");
  std::string named = r.row(22);
  for (char& c : named) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(named.find("kat.org"), std::string::npos) << r.row(22);
  EXPECT_EQ(r.row(24).rfind("NIE MOŻNA OTWORZYĆ BAZY: zbiór uszkodzony (rc = 1531)  naciśnij \"Esc\"", 0), 0u)
      << r.row(24);
}

// Another workstation's lock (of another host: never taken over) is waited
// for, shown on row 23, for the wait's 200 s on the console's clock; keys
// typed meanwhile other than F10 are passed over.  Then the question, the
// cursor at its answer: N gives up without a message, the other's lock
// untouched.  The keys running out while it waits end the program as at
// any prompt.
TEST_F(DriveTest, LockDialogAsksOnceTheWaitIsOver) {
  box.mkdir("TMP");
  box.write("TMP/kat.tmp", "no-such-host.example 1\n");
  auto r = drive(box, {"lock", "kat"});
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.row(23).rfind("baza chwilowo zajęta", 0), 0u) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Baza niedostępna")) << r.screen_text();

  r = drive(box, {"lock", "kat"}, "x x x x x x x x x x");
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.row(23), "Baza niedostępna; czy próbę powtórzyć [T/N]");
  EXPECT_EQ(r.cursor_row, 23);
  EXPECT_EQ(r.cursor_col, 45);

  r = drive(box, {"lock", "kat"}, "x x x x x x x x x x N");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("lock -1"), std::string::npos);
  EXPECT_EQ(r.row(24), "");
  EXPECT_EQ(box.read("TMP/kat.tmp"), "no-such-host.example 1\n");
}

// A workstation of this host holding the lock for a moment (this process:
// its owner line and its lock on the file, not handed to the program run):
// the wait is shown and, once the lock is let go, the lock taken.  F10
// typed during the wait gives it up at once, without the question.
TEST_F(DriveTest, ALockHeldForAMomentIsWaitedForAndTaken) {
  box.mkdir("TMP");
  const std::string path = box.path("TMP/kat.tmp");
  const auto hold = [&] {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    EXPECT_GE(fd, 0);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string owner = std::string(host) + " " + std::to_string(::getpid()) + "\n";
    EXPECT_EQ(::write(fd, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    EXPECT_EQ(plat::lock(fd, 0, 0, true, false), 0);
    return fd;
  };
  const auto letGo = [&](int fd) {
    ::unlink(path.c_str());
    ::close(fd);
  };

  int fd = hold();
  qeltest::RunOptions options;
  options.env = kEnv;
  options.env.emplace_back("QEL_FLUSHES", box.path("waits"));
  qeltest::RunResult r;
  std::thread program([&] { r = box.run("dbdrive", {"lock", "kat"}, "", options); });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(box.exists("waits") && box.read("waits").find("baza chwilowo zajęta") != std::string::npos) &&
         std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  letGo(fd);
  program.join();
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.out.find("lock 0"), std::string::npos) << r.out;
  EXPECT_FALSE(r.screen_contains("Baza niedostępna")) << r.screen_text();
  EXPECT_FALSE(box.exists("TMP/kat.tmp"));

  fd = hold();
  r = drive(box, {"lock", "kat"}, "\\<ahead> \\F0 \\</ahead>");
  letGo(fd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_NE(r.out.find("lock -1"), std::string::npos) << r.out;
  EXPECT_FALSE(r.screen_contains("Baza niedostępna")) << r.screen_text();
}

// A program that opens the database for reading again and again while
// another saves without pause is told the database is busy or opens it,
// never that it must be repaired.  The files lie on tmpfs where there is
// one: there the saver's syncs cost nothing and it ends a write open often.
TEST(DriveRace, ReadOpensBesideSavesAreNeverToldToRepair) {
  const char* oldTmp = std::getenv("TMPDIR");
  std::string keep = oldTmp ? oldTmp : "";
  if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
  qeltest::Sandbox box;
  if (oldTmp) ::setenv("TMPDIR", keep.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_EQ(drive(box, {"make", "kat"}).exit_code, 0);

  // Every refused open waits for one Esc.
  std::string keys;
  for (int i = 0; i < 10000; ++i) keys += "\\Esc ";
  auto r = drive(box, {"race", "kat", "10000"}, keys);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  int opens = 0, ok = 0, repair = -1, other = 0, saves = 0;
  size_t at = r.out.find("opens ");
  ASSERT_NE(at, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "opens %d ok %d must-repair %d other %d saves %d", &opens, &ok, &repair,
                        &other, &saves),
            5)
      << r.out;
  EXPECT_EQ(opens, 10000);
  EXPECT_EQ(repair, 0);
  EXPECT_GT(ok, 0);
  EXPECT_GT(saves, 0);
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(storetest::checkSound(box.path(f)), "") << f;
}

struct FatalCase {
  const char* name;
  int journal;
  char state;        // state of the files afterwards
  int32_t documents;  // records of kat.baz afterwards
};

class FatalTest : public DriveTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalTest, StopsWithFiveAndLeavesNoHalfWrittenFile) {
  const FatalCase& c = GetParam();
  {
    // The message, where the program waits for Esc.
    qeltest::Sandbox probe;
    probe.mkdir("TMP");
    ASSERT_EQ(drive(probe, {"make", "kat"}).exit_code, 0);
    auto r = drive(probe, {"fatal", "kat", std::to_string(c.journal)});
    EXPECT_EQ(r.exit_code, 86);
    EXPECT_EQ(r.row(24).rfind("BŁĄD FATALNY; PROGRAM ZOSTANIE ZAKOŃCZONY (7526)", 0), 0u) << r.row(24);
    EXPECT_NE(r.out.find("lock 0"), std::string::npos);
    EXPECT_NE(r.out.find("open 0"), std::string::npos);
  }
  box.mkdir("TMP");
  auto r = drive(box, {"fatal", "kat", std::to_string(c.journal)}, "\\Esc \\Esc");
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.row(24), "");
  EXPECT_EQ(r.cursor_row, 0);
  EXPECT_EQ(r.cursor_col, 0);
  EXPECT_FALSE(box.exists("TMP/kat.tmp"));
  for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(box.read(f).at(28), c.state) << f;
  std::string baz = box.read("KAT.BAZ");
  EXPECT_EQ(le32(baz, 4), c.documents);
  if (c.state == 'Z') {
    for (const char* f : {"KAT.BA~", "KAT.IN~", "KAT.OR~"}) EXPECT_FALSE(box.exists(f)) << f;
    for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(storetest::checkSound(box.path(f)), "") << f;
    r = drive(box, {"open", "kat", "rrr"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("open 0\ninfo 0 5 0\n"), std::string::npos) << r.out;
  } else {
    r = drive(box, {"open", "kat", "rrr"}, "\\Esc");
    EXPECT_NE(r.out.find("open -1"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, FatalTest,
                         ::testing::Values(FatalCase{"RolledBackFromTheJournal", 1, 'Z', 0},
                                           FatalCase{"RolledBackFromAKeptJournal", 2, 'Z', 0},
                                           FatalCase{"LeftForRepairWithoutAJournal", 0, 'M', 0}),
                         [](const ::testing::TestParamInfo<FatalCase>& i) { return std::string(i.param.name); });

// The last handler of a program: an exception nobody catches, or an abort,
// in the middle of a write ends as the fatal stop does: the lock removed,
// the files put back from their journal (or left for the repair without
// one), exit code 5; nothing is shown and nothing waited for.
class LastHandlerTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(LastHandlerTest, EndsAsTheFatalStop) {
  const FatalCase& c = GetParam();
  for (const char* how : {"exception", "abort"}) {
    SCOPED_TRACE(how);
    qeltest::Sandbox box;
    ASSERT_NE(drive(box, {"make", "kat"}).out.find("make 0"), std::string::npos);
    box.mkdir("TMP");
    auto r = drive(box, {"throw", "kat", std::to_string(c.journal), how});
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_NE(r.out.find("lock 0\nopen 0\n"), std::string::npos) << r.out;
    EXPECT_FALSE(box.exists("TMP/kat.tmp"));
    for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(box.read(f).at(28), c.state) << f;
    EXPECT_EQ(le32(box.read("KAT.BAZ"), 4), c.documents);
    if (c.state == 'Z') {
      for (const char* f : {"KAT.BA~", "KAT.IN~", "KAT.OR~"}) EXPECT_FALSE(box.exists(f)) << f;
      for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"}) EXPECT_EQ(storetest::checkSound(box.path(f)), "") << f;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, LastHandlerTest,
                         ::testing::Values(FatalCase{"RolledBackFromTheJournal", 1, 'Z', 0},
                                           FatalCase{"RolledBackFromAKeptJournal", 2, 'Z', 0},
                                           FatalCase{"LeftForRepairWithoutAJournal", 0, 'M', 0}),
                         [](const ::testing::TestParamInfo<FatalCase>& i) { return std::string(i.param.name); });

TEST(DriveDialogs, NameIsReadAtItsPosition) {
  qeltest::Sandbox box;
  struct Case {
    const char* keys;
    const char* out;
  };
  const Case cases[] = {
      {"kat\\Ente", "name 0 kat"},  // no file exists
      {"?\\Ente", "name -3 "},
      {"\\Ente", "name -1 "},
      {"kat?\\Ente", "name 0 "},
      {"\\\\ kat\\Ente \\Esc", "name -2 "},
  };
  for (const Case& c : cases) {
    auto r = drive(box, {"name"}, c.keys);
    EXPECT_EQ(r.exit_code, 0) << c.keys;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.keys;
  }
  auto r = drive(box, {"name"}, "\\\\ kat\\Ente");
  EXPECT_EQ(r.exit_code, 86);
  EXPECT_EQ(r.row(24).rfind("Nazwa nie może się zaczynać od znaku \"\\\"", 0), 0u) << r.row(24);
}

TEST(DriveDialogs, BlockLengthIsChosenByLetter) {
  qeltest::Sandbox box;
  struct Case {
    const char* keep;
    const char* keys;
    const char* out;
  };
  const Case cases[] = {
      {"0", "k", "length 246 2048"},        {"0", "S", "length 502 2048"},
      {"0", "\\Ente d", "length 758 2048"}, {"0", "b", "length 1014 2048"},
      {"1", "\\Ente", "length 777 2048"},   {"0", "x 300\\Ente", "length 300 2048"},
  };
  for (const Case& c : cases) {
    auto r = drive(box, {"length", c.keep}, c.keys);
    EXPECT_EQ(r.exit_code, 0) << c.keys;
    EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.keys;
  }
  auto r = drive(box, {"length", "1"});
  EXPECT_EQ(r.row(12), "Podaj długość rekordu");
  EXPECT_EQ(r.row(13), "    (\"Enter\" - bez zmian, k - krótki, s - średni, d - długi, b - b.długi):");
}

TEST(DriveDialogs, BannerSpacesTheProgramWord) {
  qeltest::Sandbox box;
  auto r = drive(box, {"banner", "1NUX"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.row(0), std::string(18, ' ') + "System N U X, wersja 1.0");
  EXPECT_EQ(r.attr(0, 25), 0x0A);
  EXPECT_EQ(r.attr(0, 18), 0x0F);
}

}  // namespace

}  // namespace db_drive_e2e_test
