// The in-process tests draw on the headless console with a fixed clock and
// no keys; set before anything touches the console.
#include <cstdlib>

namespace {

const bool kHeadless = [] {
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
  unsetenv("QEL_KEYS");
  unsetenv("QELW");
  unsetenv("QELK");
  return true;
}();

}  // namespace
