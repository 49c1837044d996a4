// The streams of the file layer: a stream by DOS path (fopen, text mode
// unless the mode has "b"), and the stream of an outside input (fopen_input,
// every refill of its buffer read through read_input).  A text-mode stream
// writes "\n" as CR LF and reads CR LF back as "\n".  The one state is
// Streams, the list of the streams open.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/dosfile.h"

namespace plat {

namespace {

// Text-mode stream: CR LF on disk, "\n" in the program.
struct TextCookie {
  int fd;
  bool pending_cr = false;  // a CR read at the end of the last chunk
  bool input = false;       // an outside input: read by read_input
  TextCookie* prev = nullptr;  // the list of open streams (g_streams.open)
  TextCookie* next = nullptr;
};

// Every stream of ours that is open, its state listed here from
// newCookie until the stream's close.  The C library is handed only the
// state's address; under the sanitizer build its fopencookie keeps that
// address in the sanitizer's own memory, which the leak check does not
// look through, and a stream still open when the program ends (a key
// script not played to its end, an input read when a stop ends the run)
// would be reported as lost memory.  A plain head pointer: nothing to
// destroy at exit, so the list stands while the leak check runs.
struct Streams {
  TextCookie* open = nullptr;
  std::mutex lock;
};
Streams g_streams;

TextCookie* newCookie(int fd, bool input) {
  auto* t = new TextCookie{fd, false, input};
  std::lock_guard<std::mutex> hold(g_streams.lock);
  t->next = g_streams.open;
  if (g_streams.open) g_streams.open->prev = t;
  g_streams.open = t;
  return t;
}

void dropCookie(TextCookie* t) {
  {
    std::lock_guard<std::mutex> hold(g_streams.lock);
    if (t->prev) t->prev->next = t->next;
    else g_streams.open = t->next;
    if (t->next) t->next->prev = t->prev;
  }
  delete t;
}

ssize_t text_read(void* c, char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  size_t out = 0;
  while (out == 0) {
    char raw[4096];
    size_t want = size < sizeof raw ? size : sizeof raw;
    ssize_t n = t->input ? read_input(t->fd, raw, static_cast<uint32_t>(want)) : ::read(t->fd, raw, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      if (t->pending_cr) {
        t->pending_cr = false;
        buf[out++] = '\r';
      }
      return static_cast<ssize_t>(out);
    }
    for (ssize_t i = 0; i < n; ++i) {
      char ch = raw[i];
      if (t->pending_cr) {
        t->pending_cr = false;
        if (ch != '\n') buf[out++] = '\r';
      }
      if (ch == '\r') {
        t->pending_cr = true;
        continue;
      }
      buf[out++] = ch;
    }
  }
  return static_cast<ssize_t>(out);
}

ssize_t text_write(void* c, const char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  if (write_text(t->fd, buf, static_cast<uint32_t>(size)) < 0) return -1;
  return static_cast<ssize_t>(size);
}

int text_seek(void* c, off64_t* pos, int whence) {
  auto* t = static_cast<TextCookie*>(c);
  t->pending_cr = false;
  off64_t r = ::lseek(t->fd, *pos, whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

int text_close(void* c) {
  auto* t = static_cast<TextCookie*>(c);
  int r = 0;
  if (t->input) close_settled(t->fd);
  else r = close(t->fd);
  dropCookie(t);
  return r;
}

// A binary stream of an outside input: its buffer refilled by read_input.
ssize_t input_read(void* c, char* buf, size_t size) {
  auto* t = static_cast<TextCookie*>(c);
  return read_input(t->fd, buf, size > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(size));
}

}  // namespace

std::FILE* fopen_input(const std::string& path, int64_t max, bool text) {
  const int h = open_input(path, max);
  if (h < 0) return nullptr;
  TextCookie* cookie = newCookie(h, true);
  cookie_io_functions_t io{};
  io.read = text ? text_read : input_read;
  io.seek = text_seek;
  io.close = text_close;
  std::FILE* f = ::fopencookie(cookie, "r", io);
  if (f == nullptr) {
    const int err = errno;
    close_settled(h);
    dropCookie(cookie);
    errno = err;
  }
  return f;
}

std::FILE* fopen_plain(const std::string& path) { return fopen_input(path, INT64_MAX, false); }



std::FILE* fopen(const std::string& path, const char* mode) {
  reserve_std_handles();
  std::string m(mode);
  bool binary = m.find('b') != std::string::npos;
  bool plus = m.find('+') != std::string::npos;
  int flags = 0;
  switch (m.empty() ? 'r' : m[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  std::string cmode = m.substr(0, 1) + (plus ? "+" : "");
  if (binary) {
    std::FILE* f = ::fdopen(fd, cmode.c_str());
    if (!f) close_settled(fd);
    return f;
  }
  TextCookie* cookie = newCookie(fd, false);
  cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
  std::FILE* f = ::fopencookie(cookie, cmode.c_str(), io);
  if (!f) {
    close_settled(fd);
    dropCookie(cookie);
  }
  return f;
}

}  // namespace plat
