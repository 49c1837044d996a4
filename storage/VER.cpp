// The version banner and the running program's identification.

#include "storage/VER.h"

#include <string>

#include "console/DOS-EKR.h"

char NazwaP[16] = "0QEL";

namespace {
constexpr const char* kVersion = "1.0";
}

int WERSJA() {
  // The program word follows the code character of the identification.
  std::string word = NazwaP[0] ? std::string(NazwaP + 1) : std::string("QEL");
  if (word.empty()) word = "QEL";
  std::string spaced;
  for (char c : word) {
    if (!spaced.empty()) spaced += ' ';
    spaced += c;
  }
  std::string line = "System " + spaced + ", wersja " + kVersion;
  EKRpri1(18, line.c_str());
  EKRpriS(25, spaced.c_str());
  return 0;
}
