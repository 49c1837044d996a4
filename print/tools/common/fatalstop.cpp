// The fatal stop of the print utilities and their key waits.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/dosfile.h"
#include "print/tools/common/printtools.h"

namespace ptools {
namespace {

// Latched by ReadKey at the end of input or on a read error and never cleared, so later calls
// return kEsc without reading again.
bool g_input_ended = false;

// One byte from the terminal without line buffering; -1 at the end.
int RawTerminalByte(bool echo) {
  termios saved;
  bool raw = ::tcgetattr(0, &saved) == 0;
  if (raw) {
    termios t = saved;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &t);
  }
  unsigned char c = 0;
  ssize_t n;
  // A signal that interrupts the read must not pass for the end of input.
  do {
    n = ::read(0, &c, 1);
  } while (n < 0 && errno == EINTR);
  // Put back before either return, or the terminal would stay without echo and line editing.
  if (raw) ::tcsetattr(0, TCSANOW, &saved);
  if (n != 1) return -1;
  if (echo && c >= 32) {
    std::putchar(c);
    std::fflush(stdout);
  }
  return c;
}

}  // namespace

void Say(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stdout, format, ap);
  va_end(ap);
  std::fflush(stdout);
}

void WaitKey() {
  std::fflush(stdout);
  if (!::isatty(0)) return;
  RawTerminalByte(false);
}

int ReadKey(bool echo) {
  std::fflush(stdout);
  if (g_input_ended) return kEsc;
  int c;
  if (::isatty(0)) {
    c = RawTerminalByte(echo);
  } else {
    unsigned char b = 0;
    ssize_t n;
    do {
      n = ::read(0, &b, 1);
    } while (n < 0 && errno == EINTR);
    // End of input (0) and a read error (-1) both become -1; b is unsigned, so byte 255 stays 255.
    c = n == 1 ? b : -1;
    if (c >= 32 && echo) std::putchar(c);
  }
  if (c < 0) {
    g_input_ended = true;
    return kEsc;
  }
  return c;
}

bool InputEnded() { return g_input_ended; }

void FatalStop(int number) {
  Say("\nBląd fatalny - %d, naciśnij esc\n", number);
  WaitKey();
  // The number is only shown: FatalStop(8) also exits with 1. std::exit runs the atexit handlers,
  // so Discard, once registered, removes the temporary files.
  std::exit(1);
}

void WriteFailed() {
  Say("\nBlad zapisu, prawdopodobnie nie ma miejsca na dysku");
  FatalStop(1);
}

int EndCode(int code) {
  if (plat::write_failure() != 0) WriteFailed();
  return code;
}

}  // namespace ptools
