#include "platform/stop.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/console.h"
#include "platform/dosfile.h"

namespace plat {
namespace {

volatile sig_atomic_t g_reason = 0;
bool g_installed = false;
bool g_stopping = false;
bool g_held = false;
StopHandler g_handler = nullptr;
StopPrelude g_prelude = nullptr;

extern "C" void on_stop_signal(int sig) {
  if (g_reason == 0) g_reason = sig;
}

}  // namespace

void install_stop_signals() {
  if (g_installed) return;
  g_installed = true;
  // A read of an input that waits (a pipe, a device) takes a stop too.
  set_read_stop(take_stop);
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait for the terminal's next key returns, and the
  // reader sees the flag.
  sa.sa_flags = 0;
  // A signal ignored by whoever started the program (nohup) stays ignored.
  for (int sig : {SIGHUP, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void stop_on_interrupt() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
}

int stop_requested() { return g_reason; }

void request_stop(int reason) {
  if (g_reason == 0) g_reason = reason;
}

int stop_exit_code(int reason) {
  if (reason == kStopNoInput) return no_input_exit_code();
  if (reason == kStopFailed) return kExitNoInput;
  return reason > 0 ? 128 + reason : kExitKeysExhausted;
}

void set_stop_handler(StopHandler handler) { g_handler = handler; }
void set_stop_prelude(StopPrelude prelude) { g_prelude = prelude; }

bool stopping() { return g_stopping; }
void hold_stop(bool on) { g_held = on; }
bool stop_held() { return g_held; }

void take_stop() {
  // While the handler runs (it may read a file on its way out) the stop is
  // being taken already.
  const int reason = stop_requested();
  if (reason != 0 && !stop_held() && !stopping()) stop_program(reason);
}

void stop_program(int reason) {
  if (g_stopping) {
    // The handler itself was stopped: nothing more can be done cleanly.
    std::fflush(nullptr);
    std::_Exit(stop_exit_code(reason));
  }
  g_stopping = true;
  request_stop(reason);
  if (g_prelude) g_prelude();
  std::fflush(stdout);
  console_end();
  if (g_handler) g_handler(reason);
  std::exit(stop_exit_code(reason));
}

}  // namespace plat
