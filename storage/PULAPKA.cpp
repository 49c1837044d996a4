// Diagnostic aids.

#include "storage/PULAPKA.h"

#include <cstdio>
#include <cstdlib>

#include "console/DOS-GET.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

// Logs a line and then lets the operator stop the program, or prints one of two document forms,
// with descriptor, buffer and length all picked by the same flag.
int LOGlogV(const char* text, int32_t number) {
  LOGlogLine(text, number);
  if (CZYkon() != 0) std::exit(0);
  return 0;
}

int DumpDok(const char* title, int stored) {
  const DocumentDescriptor& d = stored ? OPIdok1 : OPIdok;
  const unsigned char* buffer = stored ? BUFOR1 : BUFOR;
  const int used = stored ? BUFmy1 : BUFmy;
  // A damaged count must not walk past the table.
  int count = d.h.count;
  if (count < 0) count = 0;
  if (count > kDocEntryRoom) count = kDocEntryRoom;
  std::printf("\n%s   ", title ? title : "");
  // The count is printed as stored, not as clamped, so a damaged value stays visible.
  std::printf(stored ? "LIPOL =%4d   BUFmy1 =%4d   " : "LIPOL =%4d   BUFmy =%4d   ", d.h.count, used);
  for (int i = 0; i < count; ++i) {
    if (i % 6 == 0) std::putchar('\n');
    std::printf("%6d%4d", static_cast<int>(d.e[i].element), static_cast<int>(d.e[i].position));
  }
  const int limit = stored ? DLBUF : static_cast<int>(sizeof BUFOR);
  // A null buffer or a used length of zero or less prints no bytes; a larger length stops at
  // limit.
  for (int i = 0; buffer && i < used && i < limit; ++i) {
    if (i % 70 == 0) std::putchar('\n');
    std::putchar(buffer[i]);
  }
  std::fflush(stdout);
  return 0;
}
