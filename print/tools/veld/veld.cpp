// VELD: tells a site batch file whether a directory is already in PATH.
//
//   VELD [directory]   exit code 1 when it is, 0 when not, 2 when PATH is
//                      too long
// PATH is compared entry by entry, without regard to case (ASCII letters),
// so a directory counts only as a whole entry.  Entries are separated by
// ";" (DOS form), or by ":" in a PATH that has neither ";" nor "\".
#include <cstdlib>
#include <string>

#include "print/tools/common/printtools.h"
#include "storage/ascii.h"

namespace {

// An entry without its trailing separators.
std::string Entry(std::string s) {
  while (!s.empty() && s.back() == ';') s.pop_back();
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/') && s[s.size() - 2] != ':') s.pop_back();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  Say("\nBadanie/Zmiana PATH - %s\n", "Wer.01");
  std::string dir = Entry(asciiUpper(argc > 1 ? argv[1] : "s:\\qel\\mik\\miktex\\bin;"));
  const char* env = std::getenv("PATH");
  if (!env) return 0;
  std::string path = env;
  if (path.size() > 10489) {
    Say("\nZa dlugi PATH (a)\n");
    WaitKey();
    return 2;
  }
  path = asciiUpper(path);
  char sep = (path.find(';') != std::string::npos || path.find('\\') != std::string::npos) ? ';' : ':';
  size_t start = 0;
  for (;;) {
    size_t end = path.find(sep, start);
    std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty() && Entry(entry) == dir) return 1;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
