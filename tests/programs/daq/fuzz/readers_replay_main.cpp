// Runs the fuzz target of DAQ's import readers without libFuzzer: every
// file of the corpus directory, then a number of inputs made by mutating
// them with a fixed random sequence (bytes changed, flipped, inserted, cut,
// 16- and 32-bit fields set to edge values).
//
//   daq_fuzz_replay [--random N] DIR
#include <cstdint>
#include <cstdio>

#include "fuzz_readers.h"
#include "support/fuzzreplay.h"

int main(int argc, char** argv) {
  fuzzreplay::Run run;
  if (!fuzzreplay::readCommandLine(argc, argv, false, run)) return 2;
  if (run.seeds.empty()) {
    std::fprintf(stderr, "usage: daq_fuzz_replay [--random N] DIR\n");
    return 2;
  }
  fuzzreplay::FieldEdits edits;
  edits.kept = 1;  // byte 0 (the kind) stays
  edits.edges = fuzzreplay::le32Edges({0, 1, 0xFF, 0xFFFF, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 13, 4000, 65535});
  fuzzreplay::replay(run, fuzzDaqReaders, 20261214u, edits);
  std::printf("daq readers: %zu corpus inputs and %ld mutated inputs ran, %ld records laid out\n", run.seeds.size(),
              run.random, fuzzDaqRecords);
  return 0;
}
