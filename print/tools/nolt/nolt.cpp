// NOLT: repeats every brace group that follows a marker, with its Polish
// letters folded to plain ASCII letters (the small ó is kept).
//
//   NOLT [input [output [marker [codepage]]]]   codepage "M": Mazovia,
//   anything else: IBM Latin 2.
#include <string>

#include "print/tools/common/printtools.h"

namespace {

constexpr uint8_t kMazovia[18] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7,
                                  0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1};
constexpr uint8_t kLatin2[18] = {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE,
                                 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD};
// ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż: the small ó stays as it is.
constexpr char kPlain[18] = {'a', 'c', 'e', 'l', 'n', 0, 's', 'z', 'z',
                             'A', 'C', 'E', 'L', 'N', 'O', 'S', 'Z', 'Z'};

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  Say("\nNOLT - %s\n", "Wer.W.1");
  std::string input = PathCompletion(argc > 1 ? argv[1] : "RRR.TEX");
  std::string output = PathCompletion(argc > 2 ? argv[2] : "SSS.TEX");
  std::string marker = argc > 3 ? argv[3] : "\\autor{";
  std::string page = argc > 4 ? argv[4] : "M";

  uint8_t fold[256];
  for (int b = 0; b < 256; ++b) fold[b] = static_cast<uint8_t>(b);
  const uint8_t* letters = (!page.empty() && page[0] == 'M') ? kMazovia : kLatin2;
  for (int i = 0; i < 18; ++i)
    if (kPlain[i]) fold[letters[i]] = static_cast<uint8_t>(kPlain[i]);

  std::string data;
  OutFile out;
  ReadInputOpenOutput(input, data, output, out);

  size_t copy_from = 0, pos = 0;
  while (!marker.empty()) {
    size_t m = data.find(marker, pos);
    if (m == std::string::npos) break;
    size_t start = m + marker.size();
    // The group runs to its closing brace at the outer level.
    size_t i = start;
    int depth = 0;
    for (; i < data.size(); ++i) {
      if (data[i] == '{') {
        ++depth;
      } else if (data[i] == '}') {
        if (depth == 0) break;
        --depth;
      }
    }
    if (i >= data.size()) break;  // unclosed at the end: copied as it stands
    out.write(data.data() + copy_from, i + 1 - copy_from);
    ByteOutput(out, '{');
    for (size_t k = start; k < i; ++k) ByteOutput(out, fold[static_cast<uint8_t>(data[k])]);
    ByteOutput(out, '}');
    copy_from = pos = i + 1;
  }
  out.write(data.data() + copy_from, data.size() - copy_from);
  FinishOutput(out, output);
  return EndCode(0);
}
