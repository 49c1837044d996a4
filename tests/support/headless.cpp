#include "support/headless.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dospath.h"

namespace qeltest {

void start_headless_console(int esc_keys) {
  if (esc_keys > 0) {
    static char keys[] = "/tmp/qeltest-keys-XXXXXX";
    int fd = mkstemp(keys);
    if (fd >= 0) {
      std::string k;
      for (int i = 0; i < esc_keys; ++i) k += "\\Esc\n";
      (void)!write(fd, k.data(), k.size());
      close(fd);
      setenv("QEL_KEYS", keys, 1);
    }
  } else {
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
