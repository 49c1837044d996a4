// The loans library tests' golden screens: a file of tests/loans/lib/golden
// and the shadow screen dumped the way those files hold it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "platform/codepage.h"

namespace loanstest {

inline std::string golden(const std::string& name) {
  std::ifstream in(std::string(QEL_SOURCE_DIR) + "/tests/loans/lib/golden/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first `rows` rows of the shadow screen as UTF-8, then their
// attributes in hexadecimal.
inline std::string dump(int rows = 25) {
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) plat::append_utf8(out, plat::glyph(wsklitM, ekranZ[r * 80 + c]));
    out += "\n";
  }
  out += "attributes:\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      out += kHex[ekranS[r * 80 + c] >> 4];
      out += kHex[ekranS[r * 80 + c] & 15];
    }
    out += "\n";
  }
  return out;
}

}  // namespace loanstest
