/*
 * Prepares in-process tests for the headless console by setting the environment variables for its
 * keys, screen and clock, so it must run before anything touches the console.
 */
#include "support/headless.h"
#include "support/tempfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dospath.h"

namespace qeltest {

void start_headless_console(int esc_keys) {
  // Fixtures of one test executable may each ask: the largest count holds.
  static int written = 0;
  if (esc_keys > written) {
    static char keys[] = "/tmp/qeltest-keys-XXXXXX";
    // The first call fills in the static template's name; a later, larger count truncates and
    // rewrites that same file.
    int fd = written == 0 ? make_temp_file(keys) : open(keys, O_WRONLY | O_TRUNC);
    if (fd >= 0) {
      std::string k;
      for (int i = 0; i < esc_keys; ++i) k += "\\Esc\n";
      (void)!write(fd, k.data(), k.size());
      close(fd);
      setenv("QEL_KEYS", keys, 1);
      written = esc_keys;
    }
  } else if (written == 0) {
    unsetenv("QEL_KEYS");
  }
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
  unsetenv("QELW");
  unsetenv("QELK");
  unsetenv("LN");
  plat::dos_getcwd();
}

}  // namespace qeltest
