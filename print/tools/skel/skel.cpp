// SKEL: checks that the numbers written after a marker rise by one.
//
//   SKEL [input [marker]]
// Each number is the run of digits after the marker, ended by ".".
#include <cstdint>
#include <cstdio>
#include <string>

#include "print/tools/common/printtools.h"

int main(int argc, char** argv) {
  using namespace ptools;
  Say("\nSprawdzanie kolejnosci numerów - %s\n", "Wer.W.3");
  std::string input = argc > 1 ? argv[1] : "JJ1.SOR";
  std::string marker = argc > 2 ? argv[2] : "\\zglo{";

  std::string data;
  if (!ReadAll(input, kTexInputMax, data)) {
    Say("\nNie można otworzyć zbioru wej.");
    return 1;
  }
  bool first = true;
  int64_t previous = 0;
  size_t pos = 0;
  while (!marker.empty()) {
    size_t m = data.find(marker, pos);
    if (m == std::string::npos) break;
    size_t i = m + marker.size();
    int64_t number = 0;
    while (i < data.size() && data[i] >= '0' && data[i] <= '9') {
      // A longer run of digits than a number holds stays at the largest.
      number = number * 10 + (data[i] - '0');
      if (number > INT32_MAX) number = INT32_MAX;
      ++i;
    }
    pos = i;
    if (i >= data.size() || data[i] != '.') continue;
    pos = i + 1;
    if (first) {
      if (number != 1) {
        Say("\nPierwszy numer: %d", static_cast<int>(number));
        Say("\nnacisnij ESC");
        WaitKey();
      }
      first = false;
    } else if (number != previous + 1) {
      Say("\nBLEDNA KOLEJNOSC: %d, %d", static_cast<int>(previous), static_cast<int>(number));
      Say("\nZANOTUJ, nacisnij ESC");
      WaitKey();
    }
    previous = number;
  }
  return 0;
}
