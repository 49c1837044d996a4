// Scanning text eight bytes at a time: where the first byte of a kind
// lies.  The output path and the output conversion look for the few bytes
// that need more than a copy in long runs of text that need none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dmskan {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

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
  for (; i + 8 <= n; i += 8) {
    const uint64_t v = load8(p + i);
    if ((zeroBytes(v ^ (a * kOnes)) | zeroBytes(v ^ (b * kOnes))) != 0) break;
  }
  while (i < n && p[i] != a && p[i] != b) ++i;
  return i;
}

// The first of n bytes that is at least limit (0x01-0x80; n when none).
inline size_t firstAtLeast(const unsigned char* p, size_t n, unsigned limit) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (bytesAtLeast(load8(p + i), limit) != 0) break;
  while (i < n && p[i] < limit) ++i;
  return i;
}

}  // namespace dmskan
