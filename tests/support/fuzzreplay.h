// Runs a fuzz target without libFuzzer: every file of the corpus
// directories (in name order, so every file system mutates alike), then a
// number of inputs made by mutating them with a fixed random sequence.
// Each replay program names its target and the mutations that suit it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzzreplay {

using Input = std::vector<uint8_t>;
using Target = int (*)(const uint8_t* data, size_t size);
using Mutate = std::function<void(Input& in, std::mt19937& rng)>;

// What the command line asked for: [--target NAME] [--random N] DIR...
struct Run {
  long random = 0;
  std::string target;  // empty unless --target was given
  std::vector<Input> seeds;
};

// Reads the command line and the corpus into run; false (with a message on
// stderr) when a directory cannot be read.  --target is taken only where
// takesTarget says so.
bool readCommandLine(int argc, char** argv, bool takesTarget, Run& run);

// Runs the target on every seed, then on run.random mutated copies of seeds
// picked by a generator started at rngSeed.
void replay(const Run& run, Target target, uint32_t rngSeed, const Mutate& mutate);

// Edits anywhere in the input: a byte inserted, replaced or cut, half of
// them a byte of the input's own grammar; now and then (1 in 16) the
// input also goes through nowAndThen, when given.
struct GrammarEdits {
  Input grammar;
  Mutate nowAndThen;
  void operator()(Input& in, std::mt19937& rng) const;
};

// Edits past the first kept bytes: a byte set, flipped, inserted, the input
// cut there, a separator mark put in (when marks are given) or a field set
// to an edge value.  With newFirst the first byte is chosen anew 1 in 4.
struct FieldEdits {
  size_t kept = 0;
  bool newFirst = false;
  Input marks;
  std::vector<Input> edges;
  void operator()(Input& in, std::mt19937& rng) const;
};

// 32-bit edge values as little-endian byte fields.
std::vector<Input> le32Edges(std::initializer_list<uint32_t> values);
// Edge values written as text (numbers of a leader or directory).
std::vector<Input> textEdges(std::initializer_list<const char*> values);

}  // namespace fuzzreplay
