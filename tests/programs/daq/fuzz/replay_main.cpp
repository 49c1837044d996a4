// Runs the description reader's fuzz target without libFuzzer: every file
// of the corpus, then inputs made by mutating them with a fixed random
// sequence (bytes changed, and the grammar's own characters put in).
//
//   daq_fuzz_replay [--random N] DIR
#include <cstdint>
#include <cstdio>

#include "support/fuzzreplay.h"

int fuzzHtmlDescription(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  fuzzreplay::Run run;
  if (!fuzzreplay::readCommandLine(argc, argv, false, run)) return 2;
  if (run.seeds.empty()) {
    std::fprintf(stderr, "usage: daq_fuzz_replay [--random N] DIR\n");
    return 2;
  }
  static const char kGrammar[] = "$$;;^\\n\r\n\"/.DPKTQXYR0123456789";
  fuzzreplay::GrammarEdits edits;
  edits.grammar.assign(kGrammar, kGrammar + sizeof kGrammar - 1);
  // Now and then many definitions in a row, past the table's bound.
  edits.nowAndThen = [](fuzzreplay::Input& in, std::mt19937&) {
    for (int d = 0; d < 60; ++d) in.insert(in.end(), {'\n', '$', static_cast<uint8_t>('0' + d % 10), '\n', '$', 'P', 'x'});
  };
  fuzzreplay::replay(run, fuzzHtmlDescription, 20261214u, edits);
  return 0;
}
