// What NUX's end-to-end tests share: the sandbox with NUX's help file.
#pragma once

#include "support/harness.h"

namespace nuxe2e {

// The sandbox with the help file NUX opens at its start.
inline qeltest::Sandbox& withHelp(qeltest::Sandbox& box) {
  box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  return box;
}

}  // namespace nuxe2e
