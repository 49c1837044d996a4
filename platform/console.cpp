#include "platform/console.h"

#include "platform/codepage.h"
#include "platform/console_backend.h"
#include "platform/stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct State {
  std::unique_ptr<ConsoleBackend> backend;
  uint8_t chars[kRows][kCols];
  uint8_t attrs[kRows][kCols];
  int col = 1, row = 1;  // 1-based
  uint8_t attr = 0x07;
  int cursor = 20;
  int screen_cp = 1;
  int keyboard_cp = 1;
  bool ended = false;
};

State* g_state = nullptr;
bool g_starting = false;
int g_closed_key = 0;
int g_no_input_exit = kExitNoInput;
int g_stop_reads = 0;  // reads answered while the stop handler runs
int g_held_reads = 0;  // reads answered while a save held the stop back

void at_exit() { console_end(); }

State& st() {
  if (!g_state) console_init();
  return *g_state;
}

}  // namespace

void console_init() {
  if (g_state || g_starting) return;
  g_starting = true;
  auto* s = new State();
  std::memset(s->chars, ' ', sizeof s->chars);
  std::memset(s->attrs, 0x07, sizeof s->attrs);
  g_state = s;
  const char* mode = std::getenv("QEL_CONSOLE");
  if (mode && std::strcmp(mode, "headless") == 0) s->backend = make_headless_backend();
  else s->backend = make_terminal_backend();
  std::atexit(at_exit);
  g_starting = false;
}

void console_end() {
  if (!g_state || g_state->ended) return;
  g_state->ended = true;
  g_state->backend->end();
}

bool console_input_closed() { return st().backend->closed(); }

bool console_ended() { return g_state && g_state->ended; }

void console_say_failure() {
  if (g_state && !g_state->ended) g_state->backend->say_failure();
}

void console_say_rows(int first, int last) {
  if (!g_state) return;
  for (int r = first < 0 ? 0 : first; r <= last && r < kRows; ++r) {
    std::string text;
    for (int k = 0; k < kCols; ++k) append_utf8(text, glyph(g_state->screen_cp, g_state->chars[r][k]));
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    text = text.substr(from, text.find_last_not_of(' ') - from + 1);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
  }
  std::fflush(stderr);
}

void set_no_input_exit_code(int code) { g_no_input_exit = code; }
int no_input_exit_code() { return g_no_input_exit; }

void console_release() {
  if (g_state && !g_state->ended) g_state->backend->release();
}

void console_reclaim() {
  if (g_state && !g_state->ended) g_state->backend->reclaim();
}

bool console_is_headless() {
  const char* mode = std::getenv("QEL_CONSOLE");
  return mode && std::strcmp(mode, "headless") == 0;
}

void gotoxy(int column, int row) {
  State& s = st();
  if (column < 1) column = 1;
  if (column > kCols) column = kCols;
  if (row < 1) row = 1;
  if (row > kRows) row = kRows;
  s.col = column;
  s.row = row;
  if (!s.ended) s.backend->move_cursor(row - 1, column - 1);
}

int wherex() { return st().col; }
int wherey() { return st().row; }
void textattr(uint8_t attribute) { st().attr = attribute; }

void clrscr() {
  State& s = st();
  std::memset(s.chars, ' ', sizeof s.chars);
  std::memset(s.attrs, s.attr, sizeof s.attrs);
  s.col = 1;
  s.row = 1;
  if (s.ended) return;
  s.backend->clear(s.attr);
  s.backend->move_cursor(0, 0);
}

void putch(uint8_t c) {
  State& s = st();
  if (s.row > kRows) return;
  int r = s.row - 1, k = s.col - 1;
  if (!(r == kRows - 1 && k == kCols - 1)) {
    s.chars[r][k] = c;
    s.attrs[r][k] = s.attr;
    if (!s.ended) s.backend->draw(r, k, c, s.attr);
  }
  if (s.col < kCols) {
    ++s.col;
  } else if (s.row < kRows) {
    s.col = 1;
    ++s.row;
  }
  if (!s.ended) s.backend->move_cursor(s.row - 1, s.col - 1);
}

void setcursorsize(int percent) {
  State& s = st();
  s.cursor = percent;
  if (!s.ended) s.backend->cursor_size(percent);
}

int cursorsize() { return st().cursor; }
void flush() {
  if (!st().ended) st().backend->flush();
}
void set_closed_input_key(int byte) { g_closed_key = byte; }
int closed_input_key() { return g_closed_key; }
bool kbhit() {
  // While the program ends for a stop nothing is typed.  A poll is a place
  // where the program may stop as well as a read: once a stop is asked it
  // ends the program there, unless a save holds the stop back (the save
  // then goes on undisturbed).
  if (stopping()) return false;
  if (stop_requested() == 0 && st().backend->key_waiting()) {
    if (stop_requested() == 0) return true;
  }
  take_stop();
  return false;
}

int getch() {
  if (stopping()) {
    // A question asked on the way out gets Esc, a bounded number of times.
    if (++g_stop_reads > kClosedInputReads) stop_program(stop_requested());
    return 27;
  }
  if (stop_requested() == 0) {
    const int b = st().backend->read_byte();
    if (b >= 0) return b;
    // A negative byte: the keys have ended, or a signal broke the wait.
    request_stop(kStopKeysEnded);
  }
  // A save under way is let finish: its questions get Esc, a bounded
  // number of times.
  if (stop_held() && ++g_held_reads <= kClosedInputReads) return 27;
  stop_program(stop_requested());
}

void bell() {
  if (!st().ended) st().backend->bell();
}
std::tm local_time() { return st().backend->now(); }
void sleep_ms(int ms) { st().backend->sleep_ms(ms); }

void set_screen_codepage(int id) {
  State& s = st();
  if (id < 0 || id > 3 || id == s.screen_cp) return;
  s.screen_cp = id;
  // Everything on the screen now shows in the new code page.
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kCols; ++k)
      if (!(r == kRows - 1 && k == kCols - 1) && !s.ended) s.backend->draw(r, k, s.chars[r][k], s.attrs[r][k]);
  if (!s.ended) s.backend->move_cursor(s.row - 1, s.col - 1);
}

int screen_codepage() { return st().screen_cp; }
void set_keyboard_codepage(int id) {
  if (id >= 0 && id <= 3) st().keyboard_cp = id;
}
int keyboard_codepage() { return st().keyboard_cp; }

uint8_t cell_char(int row, int column) { return st().chars[row][column]; }
uint8_t cell_attr(int row, int column) { return st().attrs[row][column]; }

std::string screen_dump() {
  State& s = st();
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    for (int k = 0; k < kCols; ++k) append_utf8(out, glyph(s.screen_cp, s.chars[r][k]));
    out += '\n';
  }
  out += "attributes:\n";
  static const char* kHex = "0123456789ABCDEF";
  for (int r = 0; r < kRows; ++r) {
    for (int k = 0; k < kCols; ++k) {
      out += kHex[s.attrs[r][k] >> 4];
      out += kHex[s.attrs[r][k] & 15];
    }
    out += '\n';
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "cursor: %d %d %d\n", s.row - 1, s.col - 1, s.cursor);
  out += buf;
  return out;
}

}  // namespace plat
