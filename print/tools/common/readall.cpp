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

void ReadInputOpenOutput(const std::string& input, std::string& data, const std::string& output, OutFile& out) {
  if (!ReadAll(input, data)) {
    Say("\nNie mozna otworzyc zbioru wejsciowego");
    FatalStop(3);
  }
  if (!OpenByteOutput(out, output)) {
    Say("\nNie mozna otworzyc zbioru wyjsc.");
    FatalStop(4);
  }
}

}  // namespace ptools
