// Whole-file reading: the list and table files and the input of the small
// TeX post-processors.
#include <cerrno>

#include "platform/dosfile.h"
#include "print/tools/common/printtools.h"

namespace ptools {

bool ReadAll(const std::string& path, size_t max, std::string& data) {
  // A plain file ends; a device or a pipe may never end, and is refused as
  // a file that cannot be opened.
  if (!plat::read_file_upto(path, max + 1, data)) {
    if (plat::not_plain(errno)) Say("\nTo nie jest zwykly zbior: %s", path.c_str());
    data.clear();
    return false;
  }
  if (data.size() > max) {
    Say("\nZbior dluzszy niz %zu bajtow: %s", max, path.c_str());
    data.clear();
    return false;
  }
  return true;
}

void ReadInputOpenOutput(const std::string& input, std::string& data, const std::string& output, OutFile& out) {
  if (!ReadAll(input, kTexInputMax, data)) {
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
