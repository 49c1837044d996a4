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

// Sixteen bytes at p as one vector.
inline Block load16(const unsigned char* p) {
  Block v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first byte of a comparison's result that is set (16 when none).
inline size_t firstSet(Block m) {
  uint64_t a, b;
  std::memcpy(&a, &m, sizeof a);
  std::memcpy(&b, reinterpret_cast<const unsigned char*>(&m) + sizeof a, sizeof b);
  if (a != 0) return static_cast<size_t>(__builtin_ctzll(a)) / 8;
  if (b != 0) return 8 + static_cast<size_t>(__builtin_ctzll(b)) / 8;
  return 16;
}

// Eight bytes at p as one word.
inline uint64_t load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The high bit of every byte of v that is zero (exact: no false marks).
inline uint64_t zeroBytes(uint64_t v) { return ~(((v & ~kHigh) + ~kHigh) | v | ~kHigh); }

// The first of n bytes equal to a or b (n when none).
inline size_t firstOf(const unsigned char* p, size_t n, unsigned char a, unsigned char b) {
  const auto hits = [&](size_t at) {
    const Block v = load16(p + at);
    return firstSet(reinterpret_cast<Block>((v == a) | (v == b)));
  };
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (const size_t k = hits(i); k < 16) return i + k;
  if (n >= 16 && i < n) {
    // The last sixteen bytes: those before i hold none.
    const size_t k = hits(n - 16);
    return k < 16 ? n - 16 + k : n;
  }
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = load8(p + i);
    if ((zeroBytes(v ^ (a * kOnes)) | zeroBytes(v ^ (b * kOnes))) != 0) break;
  }
  while (i < n && p[i] != a && p[i] != b) ++i;
  return i;
}

// The first of n bytes that the table does not pass: the bytes below limit
// (1-256) all pass, sixteen of them are checked at once; the others are
// looked up.
inline size_t firstNotIn(const unsigned char* p, size_t n, const bool* pass, unsigned limit) {
  size_t i = 0;
  if (limit > 0 && limit <= 256) {
    const unsigned char top = static_cast<unsigned char>(limit - 1);
    while (i + 16 <= n) {
      const size_t k = firstSet(reinterpret_cast<Block>(load16(p + i) > top));
      if (k == 16) {
        i += 16;
        continue;
      }
      i += k;
      if (!pass[p[i]]) return i;
      ++i;
    }
  }
  while (i < n && pass[p[i]]) ++i;
  return i;
}

}  // namespace dmskan
