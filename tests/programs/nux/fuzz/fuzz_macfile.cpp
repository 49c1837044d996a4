// Fuzz target of the macro-file reader: arbitrary bytes are read as a
// ".mac" file into a buffer of the size the programs use.  Nothing may read
// outside the bytes read; the length taken is -1 or lies within the file's
// first 1998 bytes and ends on a whole entry, with no entry of kind 0 and
// no environment-value group left open in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/MAKRO.h"

int fuzzMacroFile(const uint8_t* data, size_t size);

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "macro file fuzz: %s\n", what);
  std::abort();
}

}  // namespace

int fuzzMacroFile(const uint8_t* data, size_t size) {
  // The programs read one byte more than a macro file may hold; only the
  // bytes read are valid (the rest of the heap copy is outside).
  const int n = static_cast<int>(size < kMACplik + 1 ? size : kMACplik + 1);
  std::vector<unsigned char> bytes(data, data + n);
  const int taken = MACplik(bytes.data(), n);
  if (n == 0 || (n <= kMACplik && n % 2 != 0)) check(taken == -1, "a bad length taken");
  if (taken == -1) return 0;
  check(taken > 0 && taken <= n && taken <= kMACplik, "length out of the file");
  int at = 0;
  bool group = false;
  while (at < taken) {
    check(bytes[static_cast<size_t>(at)] != 0, "an end entry inside the text");
    const int len = bytes[static_cast<size_t>(at)] == 3 ? 4 : 2;
    check(at + len <= taken, "an entry cut");
    if (bytes[static_cast<size_t>(at)] == 1 && bytes[static_cast<size_t>(at) + 1] == 244) group = !group;
    at += len;
  }
  check(!group, "an environment group left open");
  return 0;
}
