// QELD on a real terminal: tmux runs it in a sandbox with a pinned TERM,
// the summary waits for Esc sent as a terminal sends it, and the run ends
// with its print file written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "qeld_support.h"
#include "support/tmux.h"

namespace qeld_terminal_test {

namespace {

using qeltest::tmux;

bool wait_for(const std::string& socket, const std::string& text, std::string* screen) {
  return qeltest::tmux_wait_for(socket, "qeld", text, screen, 200);
}

// Starts QELD with the arguments in the sandbox, on the terminal (not the
// headless console the test process may have set up); the shell then shows
// QELD's exit code and stays.
void start(const std::string& socket, const qeltest::Sandbox& box, const std::string& args) {
  const std::string run = "cd '" + box.dir() + "' && env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN -u QEL_CLOCK TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                          qeltest::program_path("QELD") + " " + args + "; echo EXIT:\\$?; sleep 60";
  tmux(socket, {"new-session", "-d", "-s", "qeld", "-x", "80", "-y", "25", "sh -c \"" + run + "\""});
}

// One run on the terminal: waits for the text, answers with the key, waits
// for the end.
struct TerminalRun {
  bool shown = false, done = false;
  std::string screen, end;
};

TerminalRun runOnTerminal(const qeltest::Sandbox& box, const std::string& args, const std::string& text,
                          const std::string& key) {
  static int n = 0;
  const std::string socket = "qeldtest" + std::to_string(getpid()) + "-" + std::to_string(++n);
  start(socket, box, args);
  TerminalRun t;
  t.shown = wait_for(socket, text, &t.screen);
  if (t.shown) tmux(socket, {"send-keys", "-t", "qeld", key});
  t.done = t.shown && wait_for(socket, "EXIT:", &t.end);
  tmux(socket, {"kill-server"});
  return t;
}

TEST(QeldTerminal, ARunWaitsForEscOnTheTerminalAndPrints) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  auto d = qeldtest::build(box, "KAT", qeldtest::kCatalogue);
  box.write("qel.hlp", qeldtest::helpFile());
  qeldtest::compile(box, "N", "<K><PD><Odrr><0><crlf><K><Np>100<K><KD><K><EP>");
  box.write("QELD.PAR", qeldtest::fullPar({"KAT", "0", "", "2", "", "3", "N", "1", "*", "N", "", ""}));
  TerminalRun t = runOnTerminal(box, "", "aby kontynuowac, nacisnij Esc", "Escape");
  ASSERT_TRUE(t.shown) << t.screen;
  EXPECT_NE(t.screen.find("Format drukowania:   N"), std::string::npos) << t.screen;
  ASSERT_TRUE(t.done) << t.end;
  EXPECT_NE(t.end.find("EXIT:0"), std::string::npos) << t.end;
  EXPECT_EQ(box.read("KAT.PRN"),
            std::to_string(d[0]) + "\r\n" + std::to_string(d[1]) + "\r\n" + std::to_string(d[2]) + "\r\n");
}

TEST(QeldTerminal, AFatalStopShowsItsPolishTextAndEndsWithOne) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  TerminalRun t = runOnTerminal(box, "=A =B", "Dok. 0, Bląd fatalny - 500, naciśnij esc", "x");
  ASSERT_TRUE(t.shown) << t.screen;
  ASSERT_TRUE(t.done) << t.end;
  EXPECT_NE(t.end.find("EXIT:1"), std::string::npos) << t.end;
}

}  // namespace

}  // namespace qeld_terminal_test
