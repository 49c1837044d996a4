// Runs a storage fuzz target without libFuzzer: every file of the given
// corpus directories, then a number of inputs made by mutating them with a
// fixed random sequence.  Used by every build, and where the fuzzer itself
// cannot be built.
//
//   storage_fuzz_replay --target blockfile|index|description [--random N] DIR...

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

#include "fuzzwork.h"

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
  long random = 0;
  const Target* target = nullptr;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
      random = std::atol(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
      ++i;
      for (const Target& t : kTargets)
        if (std::strcmp(argv[i], t.name) == 0) target = &t;
      if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[i]);
        return 2;
      }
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
    std::sort(names.begin(), names.end());  // the same mutations on every file system
    for (const std::string& n : names) {
      std::ifstream in(n, std::ios::binary);
      seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  if (!target) {
    std::fprintf(stderr, "usage: storage_fuzz_replay --target NAME [--random N] DIR...\n");
    return 2;
  }
  for (const auto& s : seeds) target->run(s.data(), s.size());
  std::mt19937 rng(20240601u);
  for (long k = 0; k < random && !seeds.empty(); ++k) {
    std::vector<uint8_t> in = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !in.empty(); ++e) {
      size_t at = rng() % in.size();
      switch (rng() % 5) {
        case 0: in[at] = static_cast<uint8_t>(rng()); break;
        case 1: in[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: in.resize(at + 1); break;
        case 3: in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
        default: {
          // A field of the header or of a block head set to an edge value.
          static const uint32_t edges[] = {0,           1,           4,   0xFFFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu,
                                           0x80000000u, 0x80000004u, 126, 4096};
          uint32_t v = edges[rng() % (sizeof edges / sizeof edges[0])];
          for (int b = 0; b < 4 && at + b < in.size(); ++b) in[at + b] = static_cast<uint8_t>(v >> (8 * b));
        }
      }
    }
    target->run(in.data(), in.size());
  }
  std::printf("%s: %zu corpus inputs and %ld mutated inputs ran\n", target->name, seeds.size(), random);
  return 0;
}
