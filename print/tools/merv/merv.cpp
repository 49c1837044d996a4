// MERV: turns the title-level codes that a print format writes after a
// marker into heading commands for the levels that changed.
//
//   MERV [input [output [marker [unused]]]]
// Each marker is followed by five codes of three characters and "}"; the
// marker line itself is not copied.
#include <string>

#include "print/tools/common/printtools.h"

int main(int argc, char** argv) {
  using namespace ptools;
  Say("\nEliminacja tytułów (5p) - %s\n", "Wer.W.2");
  std::string input = PathCompletion(argc > 1 ? argv[1] : "BRE.TEX");
  std::string output = PathCompletion(argc > 2 ? argv[2] : "BREG.TEX");
  std::string marker = argc > 3 ? argv[3] : "\\tyta{";

  std::string data;
  OutFile out;
  ReadInputOpenOutput(input, data, output, out);

  static const char* const kCommands[5] = {"\\tta{", "\\ttb{", "\\ttc{", "\\ttd{", "\\tte{"};
  std::string remembered[5] = {"zzz", "zzz", "zzz", "zzz", "zzz"};
  size_t copy_from = 0, pos = 0;
  while (!marker.empty()) {
    size_t m = data.find(marker, pos);
    if (m == std::string::npos) break;
    size_t p = m + marker.size();
    if (p + 15 >= data.size() || data[p + 15] != '}') FatalStop(10);
    std::string codes = data.substr(p, 15);
    size_t q = p + 16;
    while (q < data.size() && (data[q] == '\r' || data[q] == '\n')) ++q;
    out.write(data.data() + copy_from, m - copy_from);
    copy_from = pos = q;

    int first = 0;
    while (first < 5 && codes.compare(first * 3, 3, remembered[first]) == 0) ++first;
    for (int level = first; level < 5; ++level) {
      remembered[level] = codes.substr(level * 3, 3);
      if (remembered[level] == "000") continue;
      out.write(kCommands[level], 5);
      out.write(codes.data(), (level + 1) * 3);
      out.write("}\r\n", 3);
    }
  }
  out.write(data.data() + copy_from, data.size() - copy_from);
  FinishOutput(out, output);
  return EndCode(0);
}
