// Runs the fuzz target of the import's ISO 2709, USMARC, MELVAN and CD ROM
// readers without libFuzzer: every file of the given corpus directories,
// then a number of inputs made by mutating them with a fixed random
// sequence.
//
//   daq_fuzz_marc_replay [--random N] DIR...
#include <cstdint>
#include <cstdio>

#include "support/fuzzreplay.h"

int fuzzDaqMarcReader(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  fuzzreplay::Run run;
  if (!fuzzreplay::readCommandLine(argc, argv, false, run)) return 2;
  if (run.seeds.empty()) {
    std::fprintf(stderr, "usage: daq_fuzz_marc_replay [--random N] DIR...\n");
    return 2;
  }
  // The reader byte is kept or chosen anew; the rest past the coding byte
  // is mutated: separators put where there were none, numbers of the
  // leader or a directory entry set to an edge.
  fuzzreplay::FieldEdits edits;
  edits.kept = 2;
  edits.newFirst = true;
  edits.marks = {29, 30, 31, '#', '^', '\n', '\r', ':', ';', '@', 0xFF, 0xFC, 0xFD};
  edits.edges = fuzzreplay::textEdges({"00000", "99999", "00024", "00025", "0000", "9999", "16001"});
  fuzzreplay::replay(run, fuzzDaqMarcReader, 20261214u, edits);
  std::printf("daq readers: %zu corpus inputs and %ld mutated inputs ran\n", run.seeds.size(), run.random);
  return 0;
}
