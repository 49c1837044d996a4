// Runs the macro-file reader's fuzz target without libFuzzer: every file
// of the corpus, then inputs made by mutating them with a fixed random
// sequence (bytes changed, and the entry kinds and special codes put in).
//
//   nux_fuzz_replay [--random N] DIR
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

int fuzzMacroFile(const uint8_t* data, size_t size);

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
    std::fprintf(stderr, "usage: nux_fuzz_replay [--random N] DIR\n");
    return 2;
  }
  for (const auto& s : seeds) fuzzMacroFile(s.data(), s.size());
  static const unsigned char kGrammar[] = {0, 1, 1, 2, 3, 3, 244, 244, 250, 13};
  std::mt19937 rng(20261214u);
  for (long k = 0; k < random; ++k) {
    std::vector<uint8_t> in = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = in.empty() ? 0 : rng() % (in.size() + 1);
      const uint8_t b = (rng() & 1) ? static_cast<uint8_t>(kGrammar[rng() % sizeof kGrammar])
                                     : static_cast<uint8_t>(rng());
      switch (rng() % 3) {
        case 0: in.insert(in.begin() + static_cast<long>(at), b); break;
        case 1: if (at < in.size()) in[at] = b; break;
        default: if (at < in.size()) in.erase(in.begin() + static_cast<long>(at)); break;
      }
    }
    // Now and then a file past the 1998 bytes a macro file may hold.
    if (rng() % 16 == 0)
      for (int d = 0; d < 1000; ++d) in.insert(in.end(), {static_cast<uint8_t>(1 + rng() % 3), static_cast<uint8_t>(rng())});
    fuzzMacroFile(in.data(), in.size());
  }
  return 0;
}
