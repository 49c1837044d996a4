// GOZ on a real terminal: tmux runs it in a sandbox over a small sound
// catalogue with /N, so that it waits for a key after each protocol step;
// the test answers each screen as a user would and reads the protocol back
// as the terminal shows it, Polish letters in UTF-8.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"
#include "support/harness.h"
#include "support/tmux.h"

namespace goz_terminal_test {

namespace {

using qeltest::tmux;

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(GozTerminal, TheProtocolWaitsForKeysAndEnds) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\r\nHELP\r\n");
  box.mkdir("TMP");
  inDir(box, [] {
    EXPECT_EQ(qelfix::build("kat", "index TW tytul 30\nfield 245\nsub a index TW\n"
                                   "doc\n245 $a Przedwiośnie\ndoc\n245 $a Lalka\n"),
              "");
    return 0;
  });
  const std::string socket = "goztest" + std::to_string(getpid());
  // GOZ on the terminal (not the headless console the test process may
  // have set up); the shell then shows its exit code.  The program's screen
  // stays in the pane after its end (no alternate screen).
  const std::string run = "cd '" + box.dir() +
                          "' && env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN -u QEL_CLOCK TERM=screen "
                          "LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                          qeltest::program_path("GOZ") + " kat /N; echo EXIT:\\$?; sleep 60";
  tmux(socket, {"new-session", "-d", "-s", "goz", "-x", "80", "-y", "25", "sh -c \"" + run + "\"", ";",
                "set-window-option", "-g", "alternate-screen", "off"});
  std::string screen;
  // The screen shown, then the key that answers it: a key after the first
  // line of each file, N to its check (the chains are looked at, nothing
  // changed), a key after its end; N to the detailed check, a key after
  // the database.
  std::vector<std::pair<std::string, std::string>> steps;
  for (const char* file : {"kat.baz", "kat.org", "kat.ind"}) {
    steps.emplace_back(std::string("Poprawianie zbioru ") + file, "x");
    steps.emplace_back("Zbiór jest odtworzony, czy sprawdzać", "n");
    steps.emplace_back("Zakończono sprawdzanie tego zbioru", "x");
  }
  steps.emplace_back("(T = TAK, N = NIE, ? = wyrywkowo, Enter = T)", "n");
  steps.emplace_back("Zakończono sprawdzanie tej bazy", "x");
  for (size_t i = 0; i < steps.size(); ++i) {
    const bool shown = qeltest::tmux_wait_for(socket, "goz", steps[i].first, &screen, 200);
    if (!shown) tmux(socket, {"kill-server"});
    ASSERT_TRUE(shown) << steps[i].first << "\n" << screen;
    // The protocol's letters, stored in IBM Latin 2, shown right.
    if (i == 0) {
      EXPECT_NE(screen.find("Po każdym wypisanym komunikacie naciśnij jakiś klawisz"), std::string::npos) << screen;
    }
    tmux(socket, {"send-keys", "-t", "goz", steps[i].second});
  }
  const bool ended = qeltest::tmux_wait_for(socket, "goz", "EXIT:", &screen, 200);
  tmux(socket, {"kill-server"});
  ASSERT_TRUE(ended) << screen;
  EXPECT_NE(screen.find("Koniec programu"), std::string::npos) << screen;
  EXPECT_NE(screen.find("EXIT:0"), std::string::npos) << screen;
  EXPECT_EQ(box.read("qel.ini").size(), 7200u);
}

}  // namespace

}  // namespace goz_terminal_test
