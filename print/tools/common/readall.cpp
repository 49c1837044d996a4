// Whole-file reading: the list and table files and the input of the small
// TeX post-processors.
#include "platform/dosfile.h"
#include "print/tools/common/printtools.h"

namespace ptools {

bool ReadAll(const std::string& path, std::string& data) {
  // A plain file ends; a device or a pipe may never end, and is refused as
  // a file that cannot be opened.
  return plat::is_regular_file(path) && plat::read_file(path, data);
}

void ReadInputOpenOutput(const std::string& input, std::string& data, const std::string& output, OutFile& out) {
  if (!ReadAll(input, data)) {
    Say("\nNie mozna otworzyc zbioru wejsciowego");
    FatalStop(3);
  }
  if (!OpenByteOutput(out, WorkingName(output))) {
    Say("\nNie mozna otworzyc zbioru wyjsc.");
    FatalStop(4);
  }
}

void FinishOutput(OutFile& out, const std::string& output) {
  out.close();
  if (!CommitOutput(out.path(), output)) {
    Say("\nNie mozna otworzyc zbioru wyjsc.");
    FatalStop(4);
  }
}

}  // namespace ptools
