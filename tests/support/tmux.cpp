/*
 * Turns each request into one shell command line, runs it through popen and returns what tmux
 * printed, while the waiting function polls the screen with such calls until the text shows.
 */
#include "support/tmux.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace qeltest {

std::string tmux(const std::string& socket, const std::vector<std::string>& args) {
  std::string cmd = "LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket + " -f /dev/null";
  for (const auto& a : args) {
    std::string q = "'";
    // Inside single quotes the shell takes everything literally except the quote itself, so that
    // one is closed, escaped and reopened: it's becomes 'it'\''s'.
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

bool tmux_wait_for(const std::string& socket, const std::string& target, const std::string& text,
                   std::string* screen, int tries) {
  for (int i = 0; i < tries; ++i) {
    *screen = tmux(socket, {"capture-pane", "-p", "-t", target});
    if (screen->find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace qeltest
