// Letters that arrive in one read with what follows them (a paste, a fast
// typist) stay letters: "Ó" (224 in IBM Latin 2, the byte an extended key
// has for its prefix on a PC console) followed by "B" is "Ó" and "B", not
// F8.  Ctrl+Space (the byte 0) is a blank, and the key after it stays
// itself.  The probe conprobe reads keys through getzn on the headless console
// (the keys typed ahead, so that every poll sees the next one waiting) and
// on real terminals in tmux (the whole text pasted at once), with the
// keyboard and memory code page IBM Latin 2.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "support/harness.h"
#include "support/tmux.h"

namespace paste_e2e_test {

namespace {

constexpr int kLatin2 = 1;
constexpr int kO = 224;  // "Ó" in IBM Latin 2

// The console bytes of keys of one byte: Backspace, Tab, Enter, printable
// ASCII and every byte above 127 of the code page.
std::vector<int> oneByteKeys() {
  std::vector<int> out = {8, 9, 13};
  for (int b = 32; b < 127; ++b) out.push_back(b);
  for (int b = 128; b < 256; ++b) out.push_back(b);
  return out;
}

// The pairs typed: "Ó" before each key of one byte, and each byte above
// 127 before "B" (66, the code of F8 after a prefix).
std::vector<std::pair<int, int>> pairs() {
  std::vector<std::pair<int, int>> out;
  for (int b : oneByteKeys()) out.emplace_back(kO, b);
  for (int b = 128; b < 256; ++b) out.emplace_back(b, 'B');
  return out;
}

// What getzn returns for a key of one byte typed on its own: the byte
// (in the one code page), Enter as 10.
int delivered(int b) { return b == 13 ? 10 : b; }

std::vector<std::string> expected() {
  std::vector<std::string> out;
  for (const auto& [a, b] : pairs()) {
    out.push_back(std::to_string(delivered(a)));
    out.push_back(std::to_string(delivered(b)));
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string hexKey(int b) {
  char k[16];
  std::snprintf(k, sizeof k, "\\<x%02X> ", b);
  return k;
}

// conprobe on the headless console reading the codes of count keys, the
// bytes typed ahead (so that every poll sees the next one waiting).
void expectHeadlessCodes(const std::vector<std::pair<int, int>>& typed, const std::vector<std::string>& want) {
  qeltest::Sandbox box;
  std::string keys = "\\<ahead> ";
  for (const auto& [a, b] : typed) keys += hexKey(a) + hexKey(b);
  keys += "\\</ahead>";
  qeltest::RunOptions o;
  o.env = {{"QELW", "LL"}};
  qeltest::RunResult r = box.run("conprobe", {"keys", std::to_string(want.size()), "*", "*", "0"}, keys, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(linesOf(r.out), want);
}

TEST(PastedLetters, StayLettersOnTheHeadlessConsole) { expectHeadlessCodes(pairs(), expected()); }

// What a terminal sends for a console byte of the list: the letters
// above 127 in UTF-8, Backspace as DEL.
std::string terminalText(int b) {
  if (b == 8) return "\x7f";
  if (b < 128) return std::string(1, static_cast<char>(b));
  std::string out;
  plat::append_utf8(out, plat::glyph(kLatin2, static_cast<uint8_t>(b)));
  return out;
}

// conprobe reading count keys on a terminal of type term in tmux (a
// session of its own server), the keys sent by send with the server's
// name once the probe reads; the codes it read, each as a line.  After
// the keys it waits, so that the terminal's state can be asked (bell, the
// window's flag): stop it with the server.
struct TerminalProbe {
  std::string socket;
  std::vector<std::string> codes;
  bool read = false;  // all count codes came
};

template <class Send>
TerminalProbe probeOnATerminal(const qeltest::Sandbox& box, const char* term, size_t count, Send send) {
  // A server of its own for each probe: one just killed may still be
  // going away.
  static int probes = 0;
  TerminalProbe p;
  p.socket = "qelprobe" + std::to_string(getpid()) + "_" + std::to_string(++probes);
  const std::string command = "env -u QEL_CONSOLE -u QEL_KEYS -u QEL_SCREEN TERM=" + std::string(term) +
                              " LANG=C.UTF-8 LC_ALL=C.UTF-8 QELW=LL CONPROBE_OUT=" + box.path("keys.txt") + " " +
                              qeltest::program_path("conprobe") + " keys " + std::to_string(count) +
                              " '*' '*' 0; sleep 30";
  qeltest::tmux(p.socket, {"new-session", "-d", "-s", "p", "-x", "80", "-y", "25", "-c", box.dir(), command});
  std::string screen;
  if (!qeltest::tmux_wait_for(p.socket, "p", "klawisze", &screen, 200)) return p;
  send(p.socket);
  for (int i = 0; i < 200 && !p.read; ++i) {
    std::ifstream in(box.path("keys.txt"));
    std::stringstream got;
    got << in.rdbuf();
    p.codes = linesOf(got.str());
    p.read = p.codes.size() >= count;
    if (!p.read) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return p;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class PastedOnATerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(PastedOnATerminal, StayLetters) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  const std::vector<std::string> want = expected();
  std::string text;
  for (const auto& [a, b] : pairs()) text += terminalText(a) + terminalText(b);
  const TerminalProbe p = probeOnATerminal(box, GetParam(), want.size(), [&](const std::string& socket) {
    qeltest::tmux(socket, {"send-keys", "-t", "p", "-l", text});
  });
  qeltest::tmux(p.socket, {"kill-server"});
  EXPECT_EQ(p.codes, want);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PastedOnATerminal, ::testing::Values("xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "linux" ? std::string("Linux") : std::string("Xterm");
                         });

// Ctrl+Space (the byte 0 a terminal sends for it) before every key of one
// byte: a blank, and the key after it stays itself (0 is never taken for
// the prefix of an extended key: 0 then "D" was F10).
std::vector<std::string> expectedAfterCtrlSpace() {
  std::vector<std::string> out;
  for (int b : oneByteKeys()) {
    out.push_back("32");
    out.push_back(std::to_string(delivered(b)));
  }
  return out;
}

TEST(CtrlSpace, IsABlankOnTheHeadlessConsole) {
  std::vector<std::pair<int, int>> typed;
  for (int b : oneByteKeys()) typed.emplace_back(0, b);
  expectHeadlessCodes(typed, expectedAfterCtrlSpace());
}

class CtrlSpaceOnATerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(CtrlSpaceOnATerminal, IsABlankAndTheNextKeyStaysItself) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  const std::vector<std::string> want = expectedAfterCtrlSpace();
  // The bytes sent as they are, in one go: 0, then the key's bytes.
  std::vector<std::string> args = {"send-keys", "-t", "p", "-H"};
  for (int b : oneByteKeys()) {
    args.push_back("00");
    for (unsigned char c : terminalText(b)) {
      char h[4];
      std::snprintf(h, sizeof h, "%02x", c);
      args.push_back(h);
    }
  }
  const TerminalProbe p =
      probeOnATerminal(box, GetParam(), want.size(), [&](const std::string& socket) { qeltest::tmux(socket, args); });
  qeltest::tmux(p.socket, {"kill-server"});
  EXPECT_EQ(p.codes, want);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CtrlSpaceOnATerminal, ::testing::Values("xterm-256color", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "linux" ? std::string("Linux") : std::string("Xterm");
                         });

// A pasted character the code page has no counterpart for (the euro sign
// in IBM Latin 2) is no key, and the terminal's bell rings for it.
TEST(UnknownCharacter, RingsTheBellOnATerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  qeltest::Sandbox box;
  std::string before;
  const TerminalProbe p = probeOnATerminal(box, "screen", 1, [&](const std::string& socket) {
    before = qeltest::tmux(socket, {"display", "-p", "-t", "p", "#{window_bell_flag}"});
    qeltest::tmux(socket, {"send-keys", "-t", "p", "-l", "€a"});
  });
  const std::string after = qeltest::tmux(p.socket, {"display", "-p", "-t", "p", "#{window_bell_flag}"});
  qeltest::tmux(p.socket, {"kill-server"});
  EXPECT_EQ(p.codes, std::vector<std::string>{"97"});
  EXPECT_EQ(before, "0\n");
  EXPECT_EQ(after, "1\n");
}

}  // namespace

}  // namespace paste_e2e_test
