// The directory listing of a file name ending with "?": the names in the
// wide form of "dir /w" against a golden shadow-screen dump, a list longer
// than a screen, the screen put back, and names with shell characters
// listed as they are while nothing is run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXHLP.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "shadowdump.h"

namespace dirlist_test {

namespace {

using loanstest::golden;
using loanstest::dump;

// A name a shell would take for commands: ";", "$(...)", backquotes, both
// quotes, "${IFS}" for the blank it may not hold.
const char kShellName[] = "x;$(touch${IFS}P)`touch${IFS}Q`'\"z.lax";

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class DirListing : public ::testing::Test {
 protected:
  void SetUp() override {
    wsklitM = 0;
    for (const char* f : {"bardzo_dluga_nazwa_pliku.lax", "raport.lax", "stat1.lax", "Stat2.LAX", "kat.baz", kShellName})
      std::ofstream(f) << "x";
    ASSERT_EQ(::mkdir("stare.lax", 0777), 0);
    ASSERT_EQ(::mkdir("arch", 0777), 0);
  }
  void TearDown() override { qeltest::drop_script(); }
  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{ROBtmp, ROZdom, wsklitM};
};

TEST_F(DirListing, WideFormAgainstTheGoldenScreen) {
  loans::EKRpri1(1000, "pod spodem");
  const auto list = plat::dos_list("*.lax");
  EXPECT_EQ(loans::HLPdirEkr(list, 0), list.size());
  EXPECT_EQ(dump(), golden("dir_wide.screen"));
}

TEST_F(DirListing, ALongListGoesAScreenAtATime) {
  ASSERT_EQ(::mkdir("duzo", 0777), 0);
  for (int i = 0; i < 130; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "duzo/f%03d.lax", i);
    std::ofstream(name) << "x";
  }
  const auto list = plat::dos_list("DUZO\\*.LAX");
  ASSERT_EQ(list.size(), 130u);
  EXPECT_EQ(loans::HLPdirEkr(list, 0), 120u) << "24 rows of five";
  EXPECT_EQ(qeltest::screen_row(0), "F000.LAX        F001.LAX        F002.LAX        F003.LAX        F004.LAX");
  EXPECT_EQ(qeltest::screen_row(23), "F115.LAX        F116.LAX        F117.LAX        F118.LAX        F119.LAX");
  EXPECT_EQ(qeltest::screen_row(24), " Esc koniec");
  EXPECT_EQ(loans::HLPdirEkr(list, 120), 130u);
  EXPECT_EQ(qeltest::screen_row(1), "F125.LAX        F126.LAX        F127.LAX        F128.LAX        F129.LAX");
  EXPECT_EQ(qeltest::screen_row(2), "");
}

TEST_F(DirListing, EscPutsTheScreenBack) {
  const struct {
    const char* answer;
    const char* ext;
    const char* keys;
  } cases[] = {
      {"?", "lax", "\\ESC"},
      {"st?", "", "x \\ENTE \\ESC"},  // other keys do not end it
      {"brak?", "wyn", "\\ESC"},       // nothing matches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CLREKR();
    loans::EKRpri1(500, "pod spodem");
    KURSOR(1);
    std::strcpy(ROBtmp, c.answer);
    std::strcpy(ROZdom, c.ext);
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(loans::HLPdir(), 0);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(qeltest::screen_row(5), "pod spodem");
    EXPECT_EQ(qeltest::screen_row(24), "");
    EXPECT_EQ(wskkur, 1) << "the cursor put back";
  }
}

// The whole listing of an answer holding shell characters, in a child whose
// keys run out while the listing waits: the program ends there and leaves
// its screen.  The name is listed as it is and no command ran.
TEST_F(DirListing, ShellCharactersAreListedAndNothingRuns) {
  const std::string screen = dir_.path() + "/screen.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QEL_SCREEN", screen.c_str(), 1);
    std::string answer(kShellName);
    answer.resize(answer.size() - 5);  // the name without "z.lax", then "?"
    answer += '?';
    std::strcpy(ROBtmp, answer.c_str());
    std::strcpy(ROZdom, "lax");
    qeltest::feed_keys("");
    // The keys this executable's console still holds are read up to a
    // marker; then no key can come and the wait for Esc ends the program.
    plat::set_closed_input_key(0xFE);
    while (plat::getch() != 0xFE) {
    }
    plat::set_closed_input_key(0);
    loans::HLPdir();
    std::_Exit(1);  // Esc cannot come: not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), plat::kExitKeysExhausted);
  std::ifstream in(screen, std::ios::binary);
  std::string rows[25];
  for (std::string& r : rows) std::getline(in, r);
  EXPECT_EQ(rows[0], "X;$(TOUCH${IFS}P)`TOUCH${IFS}Q`'\"Z.LAX" + std::string(42, ' '));
  EXPECT_EQ(rows[1], std::string(80, ' ')) << "only that name matches";
  EXPECT_EQ(rows[24], " Esc koniec" + std::string(69, ' '));
  for (const char* made : {"P", "Q", "p", "q"}) EXPECT_FALSE(exists(made)) << made;
}

}  // namespace

}  // namespace dirlist_test
