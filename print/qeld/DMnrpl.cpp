// The number file of selection mode 3.
#include "print/qeld/DMnrpl.h"

#include <cstdint>

#include "platform/stop.h"
#include "storage/DOKUM.h"

int WCZYTnrP(std::FILE* f, int32_t* number) {
  int c;
  // A long run of bytes without a number (a huge file) is read with no
  // key asked for: a stop asked meanwhile is taken every 64 KB.
  uint32_t read = 0;
  do {
    c = std::fgetc(f);
    if ((++read & 0xFFFF) == 0) plat::take_stop();
  } while (c != EOF && (c < '0' || c > '9'));
  if (c == EOF) return std::ferror(f) ? kNrOdmowa : kNrKoniec;
  // The value, held above the largest document number once it passes it
  // (leading zeros count for nothing, further digits change nothing).
  int64_t v = 0;
  for (; c >= '0' && c <= '9'; c = std::fgetc(f)) {
    if (v <= kDocNumberMax) v = v * 10 + (c - '0');
    if ((++read & 0xFFFF) == 0) plat::take_stop();
  }
  if (std::ferror(f) || v < kDocNumberMin || v > kDocNumberMax) return kNrOdmowa;
  *number = static_cast<int32_t>(v);
  return kNrCzyt;
}
