// In-process tests that draw on the console use the headless console with a
// fixed clock.  Call before anything touches the console (from a static
// initialiser): keys are that many Esc presses (every message waits for one;
// when fixtures of one executable each call it, the largest count holds),
// the screen dump is dropped, and QELW, QELK and LN are cleared.  The current
// drive D: is fixed at the directory the tests start in.
#pragma once

namespace qeltest {

void start_headless_console(int esc_keys);

}  // namespace qeltest
