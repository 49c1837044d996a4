// JOX on a real terminal: tmux runs it in a sandbox over the standard loans
// fixture; the test enters the desk as a user would, finds a reader by the
// identifier, leaves the desk and the program, and reads the screens back
// as the terminal shows them (Polish letters and the divider in UTF-8).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "loans/lib/standardset.h"
#include "support/harness.h"
#include "loans/jox/joxe2e.h"
#include "support/tmux.h"

namespace jox_terminal_e2e_test {

namespace {

using qeltest::tmux;

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(JoxTerminal, TheDeskFindsAReaderAndIsLeft) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  joxe2e::standardFixture(box);
  const std::string socket = "joxtest" + std::to_string(getpid());
  const std::string run = "cd '" + box.dir() +
                          "' && env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN -u QEL_CLOCK TERM=screen "
                          "LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                          qeltest::program_path("JOX") + " bazospis; echo EXIT:\\$?; sleep 60";
  tmux(socket, {"new-session", "-d", "-s", "jox", "-x", "80", "-y", "25", "sh -c \"" + run + "\"", ";",
                "set-window-option", "-g", "alternate-screen", "off"});
  std::string screen;
  // The screen shown, then the keys that answer it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
      {"Wybierz bazę", {"Enter"}},
      {"Podaj hasło lub naciśnij Enter", {"a", "b", "1", "2"}},
      {"Udostępnianie", {"d"}},
      {"WYBIERZ INDEKS", {"Escape"}},
      {"Podaj identyfikator:", {"C", "1", "Enter"}},
      {"Kowalska, Anna", {"C-F10"}},
      {"Udostępnianie", {"x"}},
      {"Wybierz bazę", {"F10"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const bool shown = qeltest::tmux_wait_for(socket, "jox", steps[i].first, &screen, 200);
    if (!shown) tmux(socket, {"kill-server"});
    ASSERT_TRUE(shown) << steps[i].first << "\n" << screen;
    if (steps[i].first == "Kowalska, Anna") {
      // The reader on the left panel, the divider beside it.
      EXPECT_NE(screen.find("KTO?"), std::string::npos) << screen;
      EXPECT_NE(screen.find("aC1 nKowalska, Anna s0           ║"), std::string::npos) << screen;
      EXPECT_NE(screen.find("WYSZUKIWANIE"), std::string::npos) << screen;
    }
    std::vector<std::string> args = {"send-keys", "-t", "jox"};
    args.insert(args.end(), steps[i].second.begin(), steps[i].second.end());
    tmux(socket, args);
  }
  const bool ended = qeltest::tmux_wait_for(socket, "jox", "EXIT:", &screen, 200);
  tmux(socket, {"kill-server"});
  ASSERT_TRUE(ended) << screen;
  EXPECT_NE(screen.find("EXIT:0"), std::string::npos) << screen;
}

}  // namespace

}  // namespace jox_terminal_e2e_test
