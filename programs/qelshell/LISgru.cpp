// Marking a range of document numbers as the list.
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "programs/qelshell/SHELL.h"
#include "storage/BLADY.h"

namespace {

// Reads a document number typed at pos (0 or nothing: none).
int32_t askNumber(int row, const char* prompt) {
  EKRpri1(row * 100, prompt);
  const int saved = nrdok;
  const int n = scanjwnL(row * 100 + 58, 1);
  const int32_t v = n > 0 ? nrdok : 0;
  nrdok = saved;
  return v;
}

}  // namespace

int LISgru() {
  const int32_t from = askNumber(18, MZ("Od którego dokumentu zaznaczyć (#B)"));
  if (from <= 0) return 0;
  const int32_t to = askNumber(19, MZ("Do którego dokumentu zaznaczyć (#B)"));
  if (to <= 0) return 0;
  if (to < from) {
    BLAN(450);
    return 0;
  }
  LISTAp = from;
  LISTAk = to;
  LISPOL = -1;
  return 0;
}

