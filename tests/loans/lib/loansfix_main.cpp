// loansfix DIR: builds the standard loans fixture (standardset.h) in DIR
// and prints its loans file as joxdump does.  Exit code 1 on failure.
#include <unistd.h>

#include <cstdio>

#include "joxdump.h"
#include "standardset.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "loansfix DIR (an existing directory)\n");
    return 2;
  }
  const std::string e = loanstest::buildStandardSet();
  if (!e.empty()) {
    std::fprintf(stderr, "loansfix: %s\n", e.c_str());
    return 1;
  }
  std::fputs(loanstest::dumpJox("kat.jox").c_str(), stdout);
  return 0;
}
