// Runs the fuzz target of the import's ISO 2709, USMARC, MELVAN and CD ROM
// readers without libFuzzer: every file of the given corpus directories,
// then a number of inputs made by mutating them with a fixed random
// sequence.
//
//   daq_fuzz_marc_replay [--random N] DIR...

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

int fuzzDaqMarcReader(const uint8_t* data, size_t size);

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
    std::fprintf(stderr, "usage: daq_fuzz_marc_replay [--random N] DIR...\n");
    return 2;
  }
  for (const auto& s : seeds) fuzzDaqMarcReader(s.data(), s.size());
  std::mt19937 rng(20261214u);
  for (long k = 0; k < random; ++k) {
    std::vector<uint8_t> in = seeds[rng() % seeds.size()];
    // The reader byte is kept or chosen anew; the rest is mutated.
    if (rng() % 4 == 0 && !in.empty()) in[0] = static_cast<uint8_t>(rng());
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && in.size() > 2; ++e) {
      const size_t at = 2 + rng() % (in.size() - 2);
      switch (rng() % 6) {
        case 0: in[at] = static_cast<uint8_t>(rng()); break;
        case 1: in[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 2: in.resize(at + 1); break;
        case 3: in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
        case 4: {
          // A separator where there was none.
          static const uint8_t marks[] = {29, 30, 31, '#', '^', '\n', '\r', ':', ';', '@', 0xFF, 0xFC, 0xFD};
          in[at] = marks[rng() % sizeof marks];
          break;
        }
        default: {
          // A number of the leader or a directory entry set to an edge.
          static const char* const edges[] = {"00000", "99999", "00024", "00025", "0000", "9999", "16001"};
          const char* v = edges[rng() % (sizeof edges / sizeof edges[0])];
          for (size_t b = 0; v[b] && at + b < in.size(); ++b) in[at + b] = static_cast<uint8_t>(v[b]);
        }
      }
    }
    fuzzDaqMarcReader(in.data(), in.size());
  }
  std::printf("daq readers: %zu corpus inputs and %ld mutated inputs ran\n", seeds.size(), random);
  return 0;
}
