// The number file of selection mode 3.
#include "print/qeld/DMnrpl.h"

#include "storage/DOKUM.h"

int WCZYTnrP(std::FILE* f, int32_t* number) {
  int c;
  do {
    c = std::fgetc(f);
  } while (c != EOF && (c < '0' || c > '9'));
  if (c == EOF) return std::ferror(f) ? kNrOdmowa : kNrKoniec;
  // The value, held above the largest document number once it passes it
  // (leading zeros count for nothing, further digits change nothing).
  int64_t v = 0;
  for (; c >= '0' && c <= '9'; c = std::fgetc(f))
    if (v <= kDocNumberMax) v = v * 10 + (c - '0');
  if (std::ferror(f) || v < kDocNumberMin || v > kDocNumberMax) return kNrOdmowa;
  *number = static_cast<int32_t>(v);
  return kNrCzyt;
}
