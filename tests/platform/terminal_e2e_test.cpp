// The console demonstration on a real terminal: tmux runs it with a pinned
// TERM, sends keys as a terminal would, and reads the screen back.
#include "support/harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Run tmux with the given arguments on the test's own server; its output.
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

bool wait_for(const std::string& socket, const std::string& text, std::string* screen) {
  for (int i = 0; i < 100; ++i) {
    *screen = tmux(socket, {"capture-pane", "-p", "-t", "demo"});
    if (screen->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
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
