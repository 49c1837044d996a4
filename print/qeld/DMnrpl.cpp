// The number file of selection mode 3.
#include "print/qeld/DMnrpl.h"

#include <cstdint>

#include "platform/number.h"
#include "storage/DOKUM.h"

// The file is an outside input opened by plat::fopen_input: every refill
// of its buffer takes a stop asked meanwhile, so that a long run of bytes
// without a number (a huge file) is read with no key asked for and still
// ends at a stop.
int WCZYTnrP(std::FILE* f, int32_t* number) {
  int c;
  do c = std::fgetc(f);
  while (c != EOF && (c < '0' || c > '9'));
  if (c == EOF) return std::ferror(f) ? kNrOdmowa : kNrKoniec;
  // The value, refused once it passes the largest document number (leading
  // zeros count for nothing, further digits change nothing).
  plat::DigitRun run(kDocNumberMax);
  for (; c >= '0' && c <= '9'; c = std::fgetc(f)) run.add(static_cast<char>(c));
  int32_t v = 0;
  if (std::ferror(f) || run.result(&v) != plat::kNumberRead || v < kDocNumberMin) return kNrOdmowa;
  *number = v;
  return kNrCzyt;
}
