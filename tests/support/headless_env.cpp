// Linked into in-process console tests: the headless console with a fixed
// clock and no keys, set before anything touches the console.
#include "support/headless.h"

namespace {

const bool kHeadless = (qeltest::start_headless_console(0), true);

}  // namespace
