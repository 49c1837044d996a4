// Runs the fuzz target of DAQ's import readers without libFuzzer: every
// file of the corpus directory, then a number of inputs made by mutating
// them with a fixed random sequence (bytes changed, flipped, inserted, cut,
// 16- and 32-bit fields set to edge values).
//
//   daq_fuzz_replay [--random N] DIR
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_readers.h"

int main(int argc, char** argv) {
  long random = 0;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
      random = std::atol(argv[++i]);
      continue;
    }
    DIR* d = ::opendir(argv[i]);
    if (!d) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(std::string(argv[i]) + "/" + e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      std::ifstream in(n, std::ios::binary);
      seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "usage: daq_fuzz_replay [--random N] DIR\n");
    return 2;
  }
  for (const auto& s : seeds) fuzzDaqReaders(s.data(), s.size());
  std::mt19937 rng(20261214u);
  for (long k = 0; k < random; ++k) {
    std::vector<uint8_t> in = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && in.size() > 1; ++e) {
      // Byte 0 (the kind) stays.
      const size_t at = 1 + rng() % (in.size() - 1);
      switch (rng() % 5) {
        case 0: in[at] = static_cast<uint8_t>(rng()); break;
        case 1: in[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: in.resize(at + 1); break;
        case 3: in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
        default: {
          static const uint32_t edges[] = {0, 1, 0xFF, 0xFFFF, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 13, 4000, 65535};
          const uint32_t v = edges[rng() % (sizeof edges / sizeof edges[0])];
          for (size_t b = 0; b < 4 && at + b < in.size(); ++b) in[at + b] = static_cast<uint8_t>(v >> (8 * b));
        }
      }
    }
    fuzzDaqReaders(in.data(), in.size());
  }
  std::printf("daq readers: %zu corpus inputs and %ld mutated inputs ran, %ld records laid out\n", seeds.size(), random,
              fuzzDaqRecords);
  return 0;
}
