// Runs the macro-file reader's fuzz target without libFuzzer: every file
// of the corpus, then inputs made by mutating them with a fixed random
// sequence (bytes changed, and the entry kinds and special codes put in).
//
//   nux_fuzz_replay [--random N] DIR
#include <cstdint>
#include <cstdio>

#include "support/fuzzreplay.h"

int fuzzMacroFile(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  fuzzreplay::Run run;
  if (!fuzzreplay::readCommandLine(argc, argv, false, run)) return 2;
  if (run.seeds.empty()) {
    std::fprintf(stderr, "usage: nux_fuzz_replay [--random N] DIR\n");
    return 2;
  }
  fuzzreplay::GrammarEdits edits;
  edits.grammar = {0, 1, 1, 2, 3, 3, 244, 244, 250, 13};
  // Now and then a file past the 1998 bytes a macro file may hold.
  edits.nowAndThen = [](fuzzreplay::Input& in, std::mt19937& rng) {
    for (int d = 0; d < 1000; ++d) in.insert(in.end(), {static_cast<uint8_t>(1 + rng() % 3), static_cast<uint8_t>(rng())});
  };
  fuzzreplay::replay(run, fuzzMacroFile, 20261214u, edits);
  return 0;
}
