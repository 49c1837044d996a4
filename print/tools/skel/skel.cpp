// SKEL: checks that the numbers written after a marker rise by one.
//
//   SKEL [input [marker]]
// Each number is the run of digits after the marker, ended by ".".
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/number.h"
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
    int32_t number = 0;
    size_t used = 0;
    const int read = plat::number_digits(std::string_view(data).substr(i), INT32_MAX, &number, &used);
    i += used;
    pos = i;
    if (i >= data.size() || data[i] != '.') continue;
    pos = i + 1;
    if (read == plat::kNumberRefused) {
      // A run longer than a number holds is no number of the sequence: said
      // (its first 20 digits, "..." for more), and the sequence goes on
      // from the number before it.
      const std::string shown = used > 20 ? data.substr(i - used, 20) + "..." : data.substr(i - used, used);
      Say("\n0935 Niepoprawny numer: %s", shown.c_str());
      Say("\nZANOTUJ, nacisnij ESC");
      WaitKey();
      continue;
    }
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
