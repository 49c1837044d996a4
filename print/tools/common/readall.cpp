// Whole-file reading for the small TeX post-processors.
#include "print/tools/common/printtools.h"

namespace ptools {

bool ReadAll(const std::string& path, std::string& data) {
  InFile in;
  if (!in.open(path)) return false;
  data.clear();
  for (int c; (c = in.get()) >= 0;) data += static_cast<char>(c);
  return true;
}

}  // namespace ptools
