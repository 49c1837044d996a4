// Scanning text many bytes at a time: where the first byte of a kind lies.
// The output path and the output conversion look for the few bytes that
// need more than a copy in long runs of text that need none.  A block of
// sixteen is compared as one vector (the compiler's generic vectors: SSE2
// on x86-64, a pair of words elsewhere), eight bytes as one word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dmskan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

using Block = unsigned char __attribute__((vector_size(16)));

inline Block load16(const unsigned char* p) {
  Block v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether any byte of a comparison's result is set.
inline bool any(Block m) {
  uint64_t a, b;
  std::memcpy(&a, &m, sizeof a);
  std::memcpy(&b, reinterpret_cast<const unsigned char*>(&m) + sizeof a, sizeof b);
  return (a | b) != 0;
}

inline uint64_t load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The high bit of every byte of v that is zero (exact: no false marks).
inline uint64_t zeroBytes(uint64_t v) { return ~(((v & ~kHigh) + ~kHigh) | v | ~kHigh); }

// The high bit of every byte of v that is at least limit (0x01-0x80).
inline uint64_t bytesAtLeast(uint64_t v, unsigned limit) {
  return (((v & ~kHigh) + (0x80u - limit) * kOnes) | v) & kHigh;
}

// The first of n bytes equal to a or b (n when none).
inline size_t firstOf(const unsigned char* p, size_t n, unsigned char a, unsigned char b) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const Block v = load16(p + i);
    if (any(reinterpret_cast<Block>((v == a) | (v == b)))) break;
  }
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = load8(p + i);
    if ((zeroBytes(v ^ (a * kOnes)) | zeroBytes(v ^ (b * kOnes))) != 0) break;
  }
  while (i < n && p[i] != a && p[i] != b) ++i;
  return i;
}


}  // namespace dmskan
