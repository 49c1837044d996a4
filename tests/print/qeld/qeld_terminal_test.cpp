// QELD on a real terminal: tmux runs it in a sandbox with a pinned TERM,
// the summary waits for Esc sent as a terminal sends it, and the run ends
// with its print file written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "qeld_support.h"

namespace {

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
  for (int i = 0; i < 200; ++i) {
    *screen = tmux(socket, {"capture-pane", "-p", "-t", "qeld"});
    if (screen->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Starts QELD with the arguments in the sandbox, on the terminal (not the
// headless console the test process may have set up); the shell then shows
// QELD's exit code and stays.
void start(const std::string& socket, const qeltest::Sandbox& box, const std::string& args) {
  const std::string run = "cd '" + box.dir() + "' && env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN -u QEL_CLOCK TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                          qeltest::program_path("QELD") + " " + args + "; echo EXIT:\\$?; sleep 60";
  tmux(socket, {"new-session", "-d", "-s", "qeld", "-x", "80", "-y", "25", "sh -c \"" + run + "\""});
}

TEST(QeldTerminal, ARunWaitsForEscOnTheTerminalAndPrints) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  auto d = qeldtest::build(box, "KAT", qeldtest::kCatalogue);
  box.write("qel.hlp", qeldtest::helpFile());
  qeldtest::compile(box, "N", "<K><PD><Odrr><0><crlf><K><Np>100<K><KD><K><EP>");
  box.write("QELD.PAR", qeldtest::fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "*", "N", "", ""}));
  const std::string socket = "qeldtest" + std::to_string(getpid());
  start(socket, box, "");
  std::string screen;
  const bool summary = wait_for(socket, "aby kontynuowac, nacisnij Esc", &screen);
  if (summary) tmux(socket, {"send-keys", "-t", "qeld", "Escape"});
  std::string end;
  const bool done = summary && wait_for(socket, "EXIT:", &end);
  tmux(socket, {"kill-server"});
  ASSERT_TRUE(summary) << screen;
  EXPECT_NE(screen.find("Format drukowania:   N"), std::string::npos) << screen;
  ASSERT_TRUE(done) << end;
  EXPECT_NE(end.find("EXIT:0"), std::string::npos) << end;
  EXPECT_EQ(box.read("KAT.PRN"),
            std::to_string(d[0]) + "\r\n" + std::to_string(d[1]) + "\r\n" + std::to_string(d[2]) + "\r\n");
}

TEST(QeldTerminal, AFatalStopShowsItsPolishTextAndEndsWithOne) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  const std::string socket = "qeldtestf" + std::to_string(getpid());
  start(socket, box, "=A =B");
  std::string screen;
  const bool shown = wait_for(socket, "Dok. 0, Bląd fatalny - 500, naciśnij esc", &screen);
  if (shown) tmux(socket, {"send-keys", "-t", "qeld", "x"});
  std::string end;
  const bool done = shown && wait_for(socket, "EXIT:", &end);
  tmux(socket, {"kill-server"});
  ASSERT_TRUE(shown) << screen;
  ASSERT_TRUE(done) << end;
  EXPECT_NE(end.find("EXIT:1"), std::string::npos) << end;
}

}  // namespace
