// The console demonstration on a real terminal: tmux runs it with a pinned
// TERM, sends keys as a terminal would, and reads the screen back.
#include "support/harness.h"
#include "support/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using qeltest::tmux;

bool wait_for(const std::string& socket, const std::string& text, std::string* screen) {
  return qeltest::tmux_wait_for(socket, "demo", text, screen);
}

TEST(TerminalConsole, KeysAndPolishLettersThroughTmux) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string socket = "qeltest" + std::to_string(getpid());
  const std::string demo = qeltest::program_path("condemo");
  tmux(socket, {"new-session", "-d", "-s", "demo", "-x", "80", "-y", "25",
                "env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " + demo});
  std::string screen;
  ASSERT_TRUE(wait_for(socket, "Zażółć gęślą jaźń", &screen)) << screen;
  EXPECT_NE(screen.find("╔═══"), std::string::npos) << screen;
  tmux(socket, {"send-keys", "-t", "demo", "F1", "S-F3", "C-Left", "M-x"});
  tmux(socket, {"send-keys", "-t", "demo", "-l", "żół"});
  bool done = wait_for(socket, "tekst: żół", &screen);
  tmux(socket, {"kill-server"});
  ASSERT_TRUE(done) << screen;
  EXPECT_NE(screen.find("klawisz: 0 59  F1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("klawisz: 0 86  Shift+F3"), std::string::npos) << screen;
  EXPECT_NE(screen.find("klawisz: 0 115  Ctrl+Left"), std::string::npos) << screen;
  EXPECT_NE(screen.find("klawisz: 0 45  Alt+X"), std::string::npos) << screen;
  // Typed letters arrive as bytes of the keyboard code page (IBM Latin 2).
  EXPECT_NE(screen.find("klawisz: 190  'ż'"), std::string::npos) << screen;
  EXPECT_NE(screen.find("klawisz: 162  'ó'"), std::string::npos) << screen;
  EXPECT_NE(screen.find("klawisz: 136  'ł'"), std::string::npos) << screen;
}

}  // namespace
