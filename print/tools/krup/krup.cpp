// KRUP: moves the Polish letters of a print file from one code page to
// another (Mazovia, IBM Latin 2, Windows 1250); every other byte passes.
//
//   KRUP [input [output [mode]]]   mode: "mazwin" (default), "latmaz", ...
#include <cstring>
#include <string>

#include "print/tools/common/printtools.h"

namespace {

// The same 18 letters in each code page: ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż.
constexpr const char* kPageNames[3] = {"maz", "lat", "win"};
constexpr uint8_t kLetters[3][18] = {
    {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1},
    {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD},
    {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF},
};

int PageOf(const std::string& mode, size_t at) {
  if (mode.size() < at + 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (mode.compare(at, 3, kPageNames[i]) == 0) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  static const FrameTexts texts = {"Zmiana kodu - WIN ", "\nZmiana kodu - WIN %s\n", "Wer.W.2", 77};
  Frame frame(texts, argc, argv);
  std::string mode = argc > 3 ? argv[3] : "mazwin";

  int from = PageOf(mode, 0);
  if (from < 0) {
    Say("\nNieznany kod wejsc.");
    FatalStop(7);
  }
  int to = PageOf(mode, 3);
  if (to < 0) {
    Say("\nNieznany kod wyjsc.");
    FatalStop(8);
  }
  uint8_t map[256];
  for (int b = 0; b < 256; ++b) map[b] = static_cast<uint8_t>(b);
  for (int i = 0; i < 18; ++i) map[kLetters[from][i]] = kLetters[to][i];

  InFile in;
  OpenInputOrStop(in, frame.input());
  OutFile out;
  OpenOutputOrStop(out, frame.output());

  // A UTF-8 byte order mark at the start is skipped.
  int head[3];
  int n = 0;
  while (n < 3 && (head[n] = in.get()) >= 0) ++n;
  bool bom = n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  if (!bom)
    for (int i = 0; i < n; ++i) ByteOutput(out, map[head[i]]);
  for (int c; (c = in.get()) >= 0;) ByteOutput(out, map[c]);
  in.close();
  out.close();
  frame.FinishOutput();
  frame.End();
}
