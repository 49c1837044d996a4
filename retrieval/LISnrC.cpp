// Reading a document-number list file into the document list.  Alone in
// its file: a program that keeps no document list (GOZ) defines LISnrC
// itself, and this member is then never linked.
#include "retrieval/WEWY1.h"

#include <fcntl.h>

#include <unordered_set>

#include "platform/dosfile.h"
#include "document/BUFOR.h"
#include "storage/BLADY.h"

int LISnrC(int mode) {
  LISzam();
  const int h = plat::open_input(ROBtmp, kNumberListMax);
  if (h < 0) {
    BLAwejN(350, ROBtmp);
    return -1;
  }
  FDlis = h;
  if (mode == 2) return 0;
  if (LISTA == nullptr) {
    LISzam();
    return 0;
  }
  if (mode == 0 || LISPOL < 0) LISPOL = 0;
  LISwsk = 1;
  std::unordered_set<int32_t> held;
  for (int i = 0; i < LISPOL && LISTA; ++i) held.insert(LISTA[i]);
  int32_t number = 0;
  while (LISnrC1(&number, 0) == 0) {
    if (!held.insert(number).second) continue;
    if (LISTA == nullptr || LISPOL >= LIPlis) {
      BLAN(575);  // the list keeps what fitted
      break;
    }
    LISTA[LISPOL++] = number;
  }
  LISzam();
  return 0;
}
