// What the GOZ tests share: a protocol text as goz.log holds it (IBM
// Latin 2), and where the records of a journal start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/storetest.h"
#include "support/e2ehelp.h"

namespace gozhelp {

// A UTF-8 text in IBM Latin 2, as the protocol and goz.log hold it.
using qeltest::latin2;

// The offset of each record of a journal, up to its end (a zero length).
inline std::vector<size_t> journalRecords(const storetest::Bytes& j) {
  std::vector<size_t> out;
  for (size_t p = 128; p + 6 <= j.size();) {
    const int16_t len = storetest::le16(j, p);
    if (len <= 0) break;
    out.push_back(p);
    p += static_cast<size_t>(len) + 2;
  }
  return out;
}

}  // namespace gozhelp
