// What NUX's in-process tests share: a file's bytes, and the database
// "kat" chosen as NUX's database choice leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "document/BUFOR.h"
#include "storage/NAZWY.h"
#include "storage/description.h"

namespace nuxunit {

inline std::string fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name buffer on "kat" as the database choice leaves it.
inline void chooseKat() {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::snprintf(nb, 100, "kat");
  ASSERT_EQ(USTnazB(0), 7);
}

// A mask element's stored name: the bytes, blanks as the filler, padded
// with it.
inline void putName(MaskElement& m, const std::string& name) {
  std::memset(m.name, kNameFiller, kElementNameSize);
  for (size_t i = 0; i < name.size() && i < kElementNameSize; ++i)
    m.name[i] = name[i] == ' ' ? static_cast<char>(kNameFiller) : name[i];
  m.nameLen = static_cast<uint8_t>(name.empty() ? 1 : name.size());
}

}  // namespace nuxunit
