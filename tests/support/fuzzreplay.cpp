/*
 * Turns a command line into a list of seed inputs and feeds them, first as they are and then
 * mutated, to a target function. readCommandLine has to fill the Run before replay uses it. One
 * generator, seeded once, picks the seeds and is handed on to the mutation, so an added or dropped
 * draw shifts the inputs that follow.
 */
#include "fuzzreplay.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fuzzreplay {

bool readCommandLine(int argc, char** argv, bool takesTarget, Run& run) {
  for (int i = 1; i < argc; ++i) {
    // As the last argument, with no value behind it, the option falls through and is opened as a
    // directory.
    if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
      run.random = std::atol(argv[++i]);
      continue;
    }
    if (takesTarget && std::strcmp(argv[i], "--target") == 0 && i + 1 < argc) {
      run.target = argv[++i];
      continue;
    }
    DIR* d = ::opendir(argv[i]);
    if (!d) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return false;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(std::string(argv[i]) + "/" + e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      std::ifstream in(n, std::ios::binary);
      run.seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  return true;
}

void replay(const Run& run, Target target, uint32_t rngSeed, const Mutate& mutate) {
  for (const Input& s : run.seeds) target(s.data(), s.size());
  std::mt19937 rng(rngSeed);
  // The empty check guards the modulo below, which would otherwise divide by zero.
  for (long k = 0; k < run.random && !run.seeds.empty(); ++k) {
    Input in = run.seeds[rng() % run.seeds.size()];
    mutate(in, rng);
    target(in.data(), in.size());
  }
}

void GrammarEdits::operator()(Input& in, std::mt19937& rng) const {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    // at may equal the size, where an insertion appends and the other two edits do nothing: for 3
    // bytes it is 0 to 3.
    const size_t at = in.empty() ? 0 : rng() % (in.size() + 1);
    // grammar must hold at least one byte, as its size is a divisor.
    const uint8_t b = (rng() & 1) ? grammar[rng() % grammar.size()] : static_cast<uint8_t>(rng());
    switch (rng() % 3) {
      case 0: in.insert(in.begin() + static_cast<long>(at), b); break;
      case 1: if (at < in.size()) in[at] = b; break;
      default: if (at < in.size()) in.erase(in.begin() + static_cast<long>(at)); break;
    }
  }
  if (nowAndThen && rng() % 16 == 0) nowAndThen(in, rng);
}

void FieldEdits::operator()(Input& in, std::mt19937& rng) const {
  if (newFirst && rng() % 4 == 0 && !in.empty()) in[0] = static_cast<uint8_t>(rng());
  const int edits = 1 + static_cast<int>(rng() % 8);
  const uint32_t kinds = marks.empty() ? 5 : 6;
  // Input no longer than kept is left alone, which also keeps the divisor below above zero. With
  // kept 4 and 10 bytes, at runs from 4 to 9.
  for (int e = 0; e < edits && in.size() > kept; ++e) {
    const size_t at = kept + rng() % (in.size() - kept);
    const uint32_t kind = rng() % kinds;
    switch (kind) {
      case 0: in[at] = static_cast<uint8_t>(rng()); break;
      case 1: in[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 2: in.resize(at + 1); break;
      case 3: in.insert(in.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
      // Kind 4 is a mark when there are marks and an edge value when there are none; kind 5 is an
      // edge value. edges must not be empty.
      default:
        if (kind == 4 && !marks.empty()) {
          in[at] = marks[rng() % marks.size()];
        } else {
          const Input& v = edges[rng() % edges.size()];
          // An edge value stops at the input's end: 4 bytes placed 2 before it write only 2.
          for (size_t b = 0; b < v.size() && at + b < in.size(); ++b) in[at + b] = v[b];
        }
    }
  }
}

// 0x01020304 becomes the bytes 04 03 02 01.
std::vector<Input> le32Edges(std::initializer_list<uint32_t> values) {
  std::vector<Input> edges;
  for (uint32_t v : values)
    edges.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24)});
  return edges;
}

std::vector<Input> textEdges(std::initializer_list<const char*> values) {
  std::vector<Input> edges;
  for (const char* v : values) edges.emplace_back(v, v + std::strlen(v));
  return edges;
}

}  // namespace fuzzreplay
