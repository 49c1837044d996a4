// What the GOZ tests share: a protocol text as goz.log holds it (IBM
// Latin 2), and where the records of a journal start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "storage/storetest.h"

namespace gozhelp {

// A UTF-8 text in IBM Latin 2, as the protocol and goz.log hold it.
inline std::string latin2(const std::string& utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    const int n = plat::decode_utf8(p + i, utf8.size() - i, &ch);
    out += static_cast<char>(plat::byte_for(1, ch));
    i += n > 0 ? static_cast<size_t>(n) : 1;
  }
  return out;
}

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
