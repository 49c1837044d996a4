// Runs a storage fuzz target without libFuzzer: every file of the given
// corpus directories, then a number of inputs made by mutating them with a
// fixed random sequence.  Used by every build, and where the fuzzer itself
// cannot be built.
//
//   storage_fuzz_replay --target blockfile|index|description [--random N] DIR...
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzzwork.h"
#include "support/fuzzreplay.h"

namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};
const Target kTargets[] = {
    {"blockfile", fuzzBlockFile},
    {"index", fuzzIndexFile},
    {"description", fuzzDescription},
};

}  // namespace

int main(int argc, char** argv) {
  fuzzreplay::Run run;
  if (!fuzzreplay::readCommandLine(argc, argv, true, run)) return 2;
  if (run.target.empty()) {
    std::fprintf(stderr, "usage: storage_fuzz_replay --target NAME [--random N] DIR...\n");
    return 2;
  }
  const Target* target = nullptr;
  for (const Target& t : kTargets)
    if (run.target == t.name) target = &t;
  if (!target) {
    std::fprintf(stderr, "no fuzz target %s\n", run.target.c_str());
    return 2;
  }
  // A field of the header or of a block head set to an edge value.
  fuzzreplay::FieldEdits edits;
  edits.edges = fuzzreplay::le32Edges(
      {0, 1, 4, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0x80000004u, 126, 4096});
  fuzzreplay::replay(run, target->run, 20240601u, edits);
  std::printf("%s: %zu corpus inputs and %ld mutated inputs ran\n", target->name, run.seeds.size(), run.random);
  return 0;
}
