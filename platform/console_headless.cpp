// The headless console: cells in memory, keys from a file, a virtual clock.
//
//   QEL_KEYS    the key file (notation in keyfile.h); none: no keys at all
//   QEL_SCREEN  where the screen dump goes at the end ("-" or unset: stdout),
//               followed by a line "bells: N", the bells the program rang
//   QEL_FLUSHES when set, a file to which every flush (the program showing
//               its screen without reading a key: the progress of a long
//               pass) appends the screen dump as it stands, each followed
//               by a line "----"
//   QEL_CLOCK   the virtual clock's start, "YYYY-MM-DD HH:MM:SS"
//               (default 2026-03-02 09:00:00); every key read takes one
//               second, every unanswered poll ten milliseconds.
//
// A program that waits for a key by polling (showing the clock until a key
// comes) sleeps between its polls.  Once it has slept kIdleArrival since it
// last read a key, the next key of the file counts as typed: the poll sees
// it.  With no keys left by then the program ends as when a read runs out.
// Long operations, which poll without sleeping, see only type-ahead keys;
// short timed waits (a few seconds) see none.
//
// The closed console (a program started without a terminal and without
// QEL_CONSOLE) is the same with no keys: the real clock, real sleeps, no
// dump unless QEL_SCREEN names where it goes, and no flushes.  A read of a
// key there ends the program with kStopNoInput and says on standard error
// which question was left unanswered: the screen, the cursor's row marked.
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/console_backend.h"
#include "platform/dosfile.h"
#include "platform/keyfile.h"
#include "platform/number.h"
#include "platform/stop.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

namespace plat {
namespace {

constexpr long long kIdleArrival = 30000;  // milliseconds
constexpr int kPauseSeconds = 60;          // the longest wait of a \<pause>

class HeadlessConsole : public ConsoleBackend {
 public:
  explicit HeadlessConsole(bool closed) : closed_(closed) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 2;
    t.tm_hour = 9;
    if (const char* c = std::getenv("QEL_CLOCK")) {
      // "yyyy-mm-dd" and, when given, " hh:mm:ss"; each part read whole
      // and within its range, or the clock stays as it is.
      int32_t part[6] = {0, 0, 0, 0, 0, 0};
      const int32_t top[6] = {9999, 12, 31, 23, 59, 59};
      const char* const seps = "-- ::";
      std::string_view rest(c);
      int parts = 0;
      for (; parts < 6; ++parts) {
        if (parts > 0) {
          if (rest.empty() || rest[0] != seps[parts - 1]) break;
          rest.remove_prefix(1);
        }
        size_t used = 0;
        if (number_digits(rest, top[parts], &part[parts], &used) != kNumberRead) break;
        rest.remove_prefix(used);
      }
      const int y = part[0], mo = part[1], d = part[2], h = part[3], mi = part[4], s = part[5];
      if (parts >= 3) {
        t = std::tm{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
      }
    }
    clock_ms_ = static_cast<long long>(timegm(&t)) * 1000;
  }

  void draw(int, int, uint8_t, uint8_t) override {}
  void clear(uint8_t) override {}
  void move_cursor(int, int) override {}
  void cursor_size(int) override {}
  void flush() override {
    if (closed_) return;
    const char* path = std::getenv("QEL_FLUSHES");
    if (!path || !*path) return;
    const std::string dump = screen_dump();
    if (std::FILE* f = std::fopen(path, "ab")) {
      std::fwrite(dump.data(), 1, dump.size(), f);
      std::fputs("----\n", f);
      std::fclose(f);
    }
  }
  void bell() override { ++bells_; }

  bool key_waiting() override {
    load();
    if (!pending_.empty()) return true;
    if (take_pauses()) return true;
    take_bells();
    if (!keys_.empty() && (keys_.front().typeahead || idle_ms_ >= kIdleArrival)) return true;
    if (keys_.empty() && idle_ms_ >= kIdleArrival) {
      if (closed_input_key() != 0 && closed_reads_ < kClosedInputReads) return true;
      // The keys have ended: the read that follows ends the program.
      if (closed_) no_key();
      else request_stop(kStopKeysEnded);
      return true;
    }
    clock_ms_ += 10;
    return false;
  }

  int read_byte() override {
    load();
    if (!pending_.empty()) {
      const int b = pending_.front();
      pending_.pop_front();
      return b;
    }
    if (take_pauses()) return -1;
    take_bells();
    if (keys_.empty()) {
      // No key can come any more: the key the program asked for in that
      // case, a bounded number of times.
      if (closed_input_key() == 0 || ++closed_reads_ > kClosedInputReads) return no_key();
      idle_ms_ = 0;
      clock_ms_ += 1000;
      return closed_input_key();
    }
    idle_ms_ = 0;
    QueuedKey k = keys_.front();
    keys_.pop_front();
    clock_ms_ += 1000;
    // The key's bytes one after another: an extended key's prefix 0 and
    // code, or the bytes a typed character stands for.
    for (int i = 1; i < k.key.count; ++i) pending_.push_back(k.key.bytes[i]);
    return k.key.bytes[0];
  }

  std::tm now() override {
    std::tm t{};
    if (closed_) {
      const time_t secs = std::time(nullptr);
      localtime_r(&secs, &t);
      return t;
    }
    time_t secs = static_cast<time_t>(clock_ms_ / 1000);
    gmtime_r(&secs, &t);
    return t;
  }

  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    clock_ms_ += ms;
    idle_ms_ += ms;
    if (closed_) {
      timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
      while (nanosleep(&ts, &ts) != 0 && errno == EINTR && stop_requested() == 0) {
      }
    }
  }

  void end() override {
    const char* path = std::getenv("QEL_SCREEN");
    // Without a terminal the screen goes only where it was asked for.
    if (closed_ && (!path || !*path)) return;
    std::string dump = screen_dump();
    // The bells the program rang, for the tests.
    dump += "bells: " + std::to_string(bells_) + "\n";
    if (!path || !*path || std::string(path) == "-") {
      std::fwrite(dump.data(), 1, dump.size(), stdout);
      std::fflush(stdout);
      return;
    }
    // A file is written beside and renamed into place, so that whoever
    // waits for the dump to appear (a test sending a signal at a pause)
    // never reads half of it; anything else (a device such as /dev/null, a
    // pipe) is written as it is and never replaced.
    struct stat st;
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
      if (std::FILE* f = std::fopen(path, "wb")) {
        std::fwrite(dump.data(), 1, dump.size(), f);
        std::fclose(f);
      }
      return;
    }
    const std::string part = std::string(path) + ".part";
    if (std::FILE* f = std::fopen(part.c_str(), "wb")) {
      const bool written = std::fwrite(dump.data(), 1, dump.size(), f) == dump.size();
      if (std::fclose(f) == 0 && written) std::rename(part.c_str(), path);
      else std::remove(part.c_str());
    }
  }

  bool headless() const override { return true; }
  bool closed() const override { return closed_; }

  void say_failure() override {
    if (closed_ && !said_) say("błąd na ekranie", "program zakończony z błędem");
  }

 private:
  // A read that no key can answer: on the closed console the question is
  // said on standard error (once), for whoever reads a night job's output.
  int no_key() {
    if (closed_ && !said_) say("pytanie bez odpowiedzi na ekranie", "program przerwany, uruchom go na terminalu");
    if (closed_) request_stop(kStopNoInput);
    return -1;
  }

  // The screen as it stands on standard error, the row of the cursor
  // (where a question waits for its answer) marked, between a headline
  // saying what it shows and a last line saying how the program ended.
  void say(const char* what, const char* ending) {
    said_ = true;
    const char* self = program_invocation_short_name;
    std::fprintf(stderr, "%s: brak terminala; %s:\n", self, what);
    const int at = wherey() - 1;
    for (int r = 0; r < 25; ++r) {
      const std::string text = row_text(r);
      if (!text.empty() || r == at) std::fprintf(stderr, "%s %s\n", r == at ? ">" : " ", text.c_str());
    }
    std::fprintf(stderr, "%s: %s\n", self, ending);
    std::fflush(stderr);
  }

  // A row of the screen in UTF-8 without its leading and trailing blanks.
  static std::string row_text(int row) {
    std::string text;
    const int cp = screen_codepage();
    for (int k = 0; k < 80; ++k) append_utf8(text, glyph(cp, cell_char(row, k)));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }

  // The pauses at the front of the keys: each writes the screen dump and
  // waits for a stop to be asked.  True when one was.
  bool take_pauses() {
    while (!keys_.empty() && keys_.front().pause) {
      keys_.pop_front();
      end();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPauseSeconds);
      while (stop_requested() == 0 && std::chrono::steady_clock::now() < until) usleep(2000);
    }
    return stop_requested() != 0;
  }

  // The typed characters at the front of the keys that stand for nothing
  // in the code page: each rings the bell, as on a terminal, and is gone.
  void take_bells() {
    while (!keys_.empty() && keys_.front().key.bell) {
      keys_.pop_front();
      bell();
    }
  }

  void load() {
    if (loaded_) return;
    loaded_ = true;
    if (closed_) return;
    const char* path = std::getenv("QEL_KEYS");
    if (!path || !*path) return;
    // An outside input as any other: a plain file read to its bound, a
    // device or a pipe in its place refused at once (no keys), a longer
    // file refused whole, each said on standard error.
    std::string text;
    const bool read = read_file_upto(path, kKeyFileMax + 1, text);
    const int err = errno;
    if (read && text.size() > kKeyFileMax) {
      std::fprintf(stderr, "QEL_KEYS: %s: zbior klawiszy dluzszy niz %zu bajtow\n", path, kKeyFileMax);
      return;
    }
    if (!read) {
      if (not_plain(err)) std::fprintf(stderr, "QEL_KEYS: %s: to nie jest zwykly zbior\n", path);
      return;
    }
    for (const auto& k : parse_key_file(text, keyboard_codepage())) keys_.push_back(k);
  }

  bool loaded_ = false;
  std::deque<QueuedKey> keys_;
  std::deque<uint8_t> pending_;  // the rest of the key being read
  long long clock_ms_ = 0;
  long long idle_ms_ = 0;  // slept since the last key was read
  int closed_reads_ = 0;   // reads answered with the closed-input key
  int bells_ = 0;          // the bells rung
  const bool closed_;      // the closed console: no terminal, no key file
  bool said_ = false;      // the unanswered question was said
};

}  // namespace

std::unique_ptr<ConsoleBackend> make_headless_backend() { return std::make_unique<HeadlessConsole>(false); }
std::unique_ptr<ConsoleBackend> make_closed_backend() { return std::make_unique<HeadlessConsole>(true); }

}  // namespace plat
