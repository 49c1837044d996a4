// The terminal console: ncursesw in raw mode.
//
// Cells are shown as the glyphs of the screen code page, written as wide
// characters.  Keys are read as raw bytes from the terminal (not through
// curses) and decoded here (keymap.h): first against the key sequences of
// the terminal's description, then by the parser of xterm-style sequences,
// so keys come out in the PC convention the key reader expects (a byte, or
// 0 and the extended code).
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/console_backend.h"
#include "platform/stop.h"
#include "platform/keymap.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace plat {
namespace {

// PC colour numbers to curses colour numbers.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalConsole : public ConsoleBackend {
 public:
  bool start() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!isatty(0) || !isatty(1)) return false;
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) return false;
    set_term(screen_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // The keys are read by take_input, not by curses: a refresh is never
    // cut short for keys waiting.
    typeahead(-1);
    if (has_colors()) {
      start_color();
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
          int n = pair_number(fg, bg);
          if (n > 0 && n < COLOR_PAIRS) init_pair(static_cast<short>(n), kCursesColour[fg], kCursesColour[bg]);
        }
      }
    }
    load_terminfo_keys();
    erase();
    refresh();
    return true;
  }

  void draw(int row, int column, uint8_t byte, uint8_t attribute) override {
    wchar_t text[2] = {static_cast<wchar_t>(glyph(screen_codepage(), byte)), 0};
    cchar_t cell;
    attr_t attrs = 0;
    short pair = 0;
    attributes(attribute, &attrs, &pair);
    setcchar(&cell, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &cell);
  }

  void clear(uint8_t attribute) override {
    attr_t attrs = 0;
    short pair = 0;
    attributes(attribute, &attrs, &pair);
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(pair)) | attrs | ' ');
    werase(stdscr);
    wbkgdset(stdscr, ' ');
  }

  void move_cursor(int row, int column) override { wmove(stdscr, row, column); }

  void cursor_size(int percent) override { curs_set(percent == 0 ? 0 : (percent >= 50 ? 2 : 1)); }

  void flush() override { wrefresh(stdscr); }

  void bell() override { beep(); }

  bool key_waiting() override {
    if (!ready_.empty() || !raw_.empty()) return true;
    flush();
    return take_input(0) == Input::kBytes;
  }

  int read_byte() override {
    while (ready_.empty()) {
      flush();
      while (raw_.empty()) {
        switch (take_input(-1)) {
          case Input::kBytes: break;
          case Input::kGone: return -1;
          // A signal broke the wait: the stop it asked for ends the
          // program; any other (a resize) lets the wait go on.
          case Input::kNone: if (stop_requested() != 0) return -1; break;
        }
      }
      Key key;
      size_t used = decode_terminal_key(raw_.data(), raw_.size(), false, keyboard_codepage(), extra_, &key);
      while (used == 0) {
        // The start of a longer sequence: give the rest a moment to arrive.
        if (take_input(60) != Input::kBytes) {
          used = decode_terminal_key(raw_.data(), raw_.size(), true, keyboard_codepage(), extra_, &key);
          break;
        }
        used = decode_terminal_key(raw_.data(), raw_.size(), false, keyboard_codepage(), extra_, &key);
      }
      raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(used));
      // A character with no counterpart in the code page is not lost
      // silently: the bell says it was not taken.
      if (key.bell) bell();
      for (int i = 0; i < key.count; ++i) ready_.push_back(key.bytes[i]);
    }
    int b = ready_.front();
    ready_.pop_front();
    return b;
  }

  std::tm now() override {
    time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  }

  void sleep_ms(int ms) override {
    flush();
    if (ms > 0) napms(ms);
  }

  void end() override {
    if (!screen_) return;
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }

  void release() override {
    if (!screen_) return;
    wrefresh(stdscr);
    def_prog_mode();
    endwin();
    std::fflush(stdout);
  }

  void reclaim() override {
    if (!screen_) return;
    reset_prog_mode();
    // The other program drew on the terminal: everything is sent again.
    clearok(curscr, TRUE);
    wrefresh(stdscr);
  }

  bool headless() const override { return false; }

 private:
  static int pair_number(int fg, int bg) { return bg * 8 + (7 - fg); }

  void attributes(uint8_t a, attr_t* attrs, short* pair) const {
    int fg = a & 7, bg = (a >> 4) & 7;
    *attrs = 0;
    if (a & 8) *attrs |= A_BOLD;
    if (a & 0x80) *attrs |= A_BLINK;
    if (has_colors()) {
      int n = pair_number(fg, bg);
      *pair = static_cast<short>(n < COLOR_PAIRS ? n : 0);
    } else {
      *pair = 0;
      if (bg != 0) *attrs |= A_REVERSE;
    }
  }

  void add_cap(const char* cap, Key key) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (!s || s == reinterpret_cast<char*>(-1) || !*s) return;
    extra_.emplace_back(std::string(s), key);
  }

  void load_terminfo_keys() {
    for (int i = 1; i <= 12; ++i) {
      std::string cap = "kf" + std::to_string(i);
      add_cap(cap.c_str(), Key::ext(fkey_scan(i, 0)));
    }
    const char* term = std::getenv("TERM");
    if (term && std::strncmp(term, "xterm", 5) == 0) {
      // xterm numbers the modified function keys on: 13-24 Shift, 25-36 Ctrl,
      // 49-60 Alt.
      static const int kBase[4] = {0, 12, 24, 48};
      for (int m = 1; m <= 3; ++m)
        for (int i = 1; i <= 12; ++i) {
          std::string cap = "kf" + std::to_string(kBase[m] + i);
          add_cap(cap.c_str(), Key::ext(fkey_scan(i, m)));
        }
    }
    add_cap("khome", Key::ext(scan::kHome));
    add_cap("kcuu1", Key::ext(scan::kUp));
    add_cap("kpp", Key::ext(scan::kPgUp));
    add_cap("kcub1", Key::ext(scan::kLeft));
    add_cap("kcuf1", Key::ext(scan::kRight));
    add_cap("kend", Key::ext(scan::kEnd));
    add_cap("kcud1", Key::ext(scan::kDown));
    add_cap("knp", Key::ext(scan::kPgDn));
    add_cap("kich1", Key::ext(scan::kIns));
    add_cap("kdch1", Key::ext(scan::kDel));
    add_cap("kcbt", Key::ext(scan::kShiftTab));
    add_cap("kLFT5", Key::ext(scan::kCtrlLeft));
    add_cap("kRIT5", Key::ext(scan::kCtrlRight));
    add_cap("kUP5", Key::ext(scan::kCtrlUp));
    add_cap("kDN5", Key::ext(scan::kCtrlDown));
    add_cap("kHOM5", Key::ext(scan::kCtrlHome));
    add_cap("kEND5", Key::ext(scan::kCtrlEnd));
    add_cap("kPRV5", Key::ext(scan::kCtrlPgUp));
    add_cap("kNXT5", Key::ext(scan::kCtrlPgDn));
    add_cap("kIC5", Key::ext(scan::kCtrlIns));
    add_cap("kDC5", Key::ext(scan::kCtrlDel));
    add_cap("kLFT3", Key::ext(scan::kAltLeft));
    add_cap("kRIT3", Key::ext(scan::kAltRight));
    add_cap("kUP3", Key::ext(scan::kAltUp));
    add_cap("kDN3", Key::ext(scan::kAltDown));
    add_cap("kHOM3", Key::ext(scan::kAltHome));
    add_cap("kEND3", Key::ext(scan::kAltEnd));
    add_cap("kPRV3", Key::ext(scan::kAltPgUp));
    add_cap("kNXT3", Key::ext(scan::kAltPgDn));
    add_cap("kIC3", Key::ext(scan::kAltIns));
    add_cap("kDC3", Key::ext(scan::kAltDel));
  }

  enum class Input { kBytes, kNone, kGone };

  // Takes what the terminal has sent into raw_, waiting up to timeout_ms
  // (-1: until something comes).  The bytes are read here, not through
  // curses, so that all of one read stay together and the end of the
  // terminal is told from a wait that found nothing: end of input or a
  // failed read (EIO once the terminal is closed) is a terminal gone, whose
  // hang-up may never be delivered (ignored, or trapped by a wrapper that
  // waits for the program).  It stops the program as the hang-up does.
  Input take_input(int timeout_ms) {
    if (gone_) return Input::kGone;
    pollfd p{};
    p.fd = kInputFd;
    p.events = POLLIN;
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) return errno == EINTR ? Input::kNone : lost();
    if (n == 0) return Input::kNone;
    if (p.revents & POLLNVAL) return lost();
    uint8_t buf[256];
    const ssize_t got = ::read(kInputFd, buf, sizeof buf);
    if (got > 0) {
      raw_.insert(raw_.end(), buf, buf + got);
      return Input::kBytes;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Input::kNone;
    return lost();
  }

  Input lost() {
    gone_ = true;
    request_stop(SIGHUP);
    return Input::kGone;
  }

  static constexpr int kInputFd = STDIN_FILENO;  // the terminal curses was started on
  SCREEN* screen_ = nullptr;
  SequenceTable extra_;
  std::vector<uint8_t> raw_;
  std::deque<uint8_t> ready_;
  bool gone_ = false;  // the terminal's end was read
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_terminal_backend() {
  auto t = std::make_unique<TerminalConsole>();
  if (t->start()) return t;
  // No terminal to run on (a night job): the closed console, which reads
  // no key, keeps the real time and writes nothing on standard output.
  return make_closed_backend();
}

}  // namespace plat
