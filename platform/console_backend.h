// The two console back ends behind console.h.  Internal to the platform layer.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>

namespace plat {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Show one cell (0-based row and column) as the byte's glyph in the screen
  // code page.
  virtual void draw(int row, int column, uint8_t byte, uint8_t attribute) = 0;
  // The whole screen was cleared to blanks in this attribute.
  virtual void clear(uint8_t attribute) = 0;
  virtual void move_cursor(int row, int column) = 0;
  virtual void cursor_size(int percent) = 0;
  virtual void flush() = 0;
  virtual void bell() = 0;
  virtual bool key_waiting() = 0;
  // One key byte; waits.  -1 when none can come: the keys have ended
  // (headless), or a signal asked the program to stop.
  virtual int read_byte() = 0;
  virtual std::tm now() = 0;
  virtual void sleep_ms(int ms) = 0;
  // Called once at the end of the program.
  virtual void end() = 0;
  // The terminal lent to another program and taken back (console_release).
  virtual void release() {}
  virtual void reclaim() {}
  virtual bool headless() const = 0;
  // No terminal and no key file: no key can ever be read.
  virtual bool closed() const { return false; }
  // The closed console: the screen said on standard error, once, for a
  // program that stops with a failure (console_say_failure).
  virtual void say_failure() {}
};

// The back end without a terminal (QEL_CONSOLE=headless: keys from the key
// file, the screen dumped, a virtual clock), the closed one (no terminal
// and no key file: no keys, the real clock, a dump only where QEL_SCREEN
// asks for one), and the one on the terminal, which falls back to the
// closed one when there is no terminal.
std::unique_ptr<ConsoleBackend> make_headless_backend();
std::unique_ptr<ConsoleBackend> make_closed_backend();
std::unique_ptr<ConsoleBackend> make_terminal_backend();

// The dump of the shadow screen written by the headless back end: 25 rows of
// glyphs, the attributes as hexadecimal and the cursor.
std::string screen_dump();

}  // namespace plat
