// File names of the print utilities: completion with the current directory,
// and the print file chosen through QELD.PAR.
#include <cctype>
#include <cerrno>
#include <climits>

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "print/tools/common/printtools.h"

namespace ptools {

std::string PathCompletion(const std::string& name, size_t max_dir, int fatal_number) {
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  std::string dir = plat::dos_getcwd();
  if (dir.empty() || dir.size() > max_dir) FatalStop(fatal_number);
  if (dir.back() != '\\') dir += '\\';
  return dir + name;
}

bool ReadQeldPar(const std::string& path, std::string& par) {
  // Field 1 with its "#" is all that NameFromQeldPar takes: the rest of the
  // file (whatever bears its name: a device, a pipe) is never read.
  if (plat::read_file_upto(path, kQeldParName + 1, par)) return true;
  if (plat::not_plain(errno)) Say("\nTo nie jest zwykly zbior: %s", path.c_str());
  return false;
}

bool NameFromQeldPar(const std::string& par, const std::string& argument, std::string& name) {
  std::string ext = "PRN";
  const size_t dot = plat::ext_dot(argument.c_str(), argument.size());
  if (dot < argument.size()) ext = argument.substr(dot + 1);
  size_t hash = par.find('#');
  if (hash == std::string::npos || hash > kQeldParName) return false;
  std::string field = par.substr(0, hash);
  name = plat::base_name(field) + "." + ext;
  return true;
}

bool LeadNumber(const std::string& text, int32_t* value) {
  *value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  int32_t v = 0;
  if (plat::number_digits(std::string_view(text).substr(i), INT32_MAX, &v) == plat::kNumberRefused) return false;
  *value = neg ? -v : v;
  return true;
}

}  // namespace ptools
