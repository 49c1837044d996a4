// Diagnostic aids.

#include "storage/PULAPKA.h"

#include <cstdlib>

#include "console/DOS-GET.h"
#include "storage/BAZAD.h"

int LOGlogV(const char* text, int32_t number) {
  LOGlogLine(text, number);
  if (CZYkon() != 0) std::exit(0);
  return 0;
}
