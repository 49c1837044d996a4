// What the code-page conversion's tests read of the database "kat" in the
// current directory: its records raw and the code page its description
// records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "support/fixture.h"

namespace nuxconv {

// The stored records of the documents, raw ("" for one that cannot be
// read); none when the database cannot be opened.
inline std::vector<std::string> records(const std::vector<int32_t>& numbers) {
  std::vector<std::string> out;
  if (qelfix::open("kat", 'r') != 0) return out;
  std::vector<uint8_t> b(static_cast<size_t>(DLBUF));
  for (int32_t n : numbers) {
    int32_t len = DLBUF;
    out.push_back(GETREC(id[0][0], n, b.data(), &len) == ST_OK ? std::string(b.begin(), b.begin() + len) : "");
  }
  qelfix::close();
  return out;
}

// The code page the description records (0-3), or -1.
inline int codePage() {
  if (qelfix::open("kat", 'r') != 0) return -1;
  const int page = OPIorg.codePage;
  qelfix::close();
  return page;
}

}  // namespace nuxconv
