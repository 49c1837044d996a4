// joxdump FILE.jox: the loans file as text on the standard output (the
// golden-file form of joxdump.h).  Exit code 1 when it cannot be opened.
#include <cstdio>

#include "joxdump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "joxdump FILE.jox\n");
    return 2;
  }
  std::string text = loanstest::dumpJox(argv[1]);
  if (text.empty()) return 1;
  std::fputs(text.c_str(), stdout);
  return 0;
}
