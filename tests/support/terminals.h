// A program in a terminal of its own (a tmux session of the test's own
// server), driven by keys as a terminal sends them and read back from its
// screen: for the tests that run a second program beside the one under
// test.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux.h"

namespace qeltest {

class Terminals {
 public:
  Terminals() : socket_("qeltest" + std::to_string(getpid()) + "_" + std::to_string(++count_)) {}
  ~Terminals() { qeltest::tmux(socket_, {"kill-server"}); }
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }
  // Starts a session running the command in the directory, on the
  // terminal whatever console an in-process test set up.
  void start(const std::string& name, const std::string& dir, const std::string& command) {
    qeltest::tmux(socket_, {"new-session", "-d", "-s", name, "-x", "80", "-y", "25", "-c", dir,
                            "env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                                command});
  }
  void keys(const std::string& name, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name};
    args.insert(args.end(), keys.begin(), keys.end());
    qeltest::tmux(socket_, args);
  }
  void type(const std::string& name, const std::string& text) {
    qeltest::tmux(socket_, {"send-keys", "-t", name, "-l", text});
  }
  bool waitFor(const std::string& name, const std::string& text) {
    return qeltest::tmux_wait_for(socket_, name, text, &screen_, 200);
  }
  bool ended(const std::string& name) {
    for (int i = 0; i < 100; ++i) {
      if (qeltest::tmux(socket_, {"list-sessions", "-F", "#{session_name}"}).find(name) == std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  const std::string& screen() const { return screen_; }

 private:
  static inline int count_ = 0;
  std::string socket_;
  std::string screen_;
};

// QEL in session `name` on a list whose first entry (shown as `entry`) is
// the catalogue, from
// the list to the editor of a modification of document n (Shift+F2 lets
// the shown document be changed).
inline void qelModification(Terminals& t, const std::string& name, int32_t n,
                            const std::string& entry = "Katalog") {
  ASSERT_TRUE(t.waitFor(name, entry)) << t.screen();
  t.keys(name, {"Enter"});
  ASSERT_TRUE(t.waitFor(name, "SZUKANIE wg numeru")) << t.screen();
  t.keys(name, {"F5"});
  ASSERT_TRUE(t.waitFor(name, "ostatni dokument")) << t.screen();
  t.type(name, std::to_string(n));
  t.keys(name, {"Enter"});
  ASSERT_TRUE(t.waitFor(name, "WYSZUKIWANIE")) << t.screen();
  t.keys(name, {"S-F2"});
  ASSERT_TRUE(t.waitFor(name, "F3 MOD")) << t.screen();
  t.keys(name, {"F3"});
  ASSERT_TRUE(t.waitFor(name, "MODYFIKACJA")) << t.screen();
}

}  // namespace qeltest
