// Terminal tests through tmux: a program runs on a real terminal in a tmux
// session of the test's own server, keys are sent as a terminal sends them
// and the screen is read back.
#pragma once

#include <string>
#include <vector>

namespace qeltest {

// Runs tmux with the arguments on the server named socket (UTF-8, no
// configuration file); its standard output.
std::string tmux(const std::string& socket, const std::vector<std::string>& args);
// Captures the pane of session target until it shows the text, at most
// tries times 50 ms; the last capture in screen.
bool tmux_wait_for(const std::string& socket, const std::string& target, const std::string& text,
                   std::string* screen, int tries = 100);

}  // namespace qeltest
