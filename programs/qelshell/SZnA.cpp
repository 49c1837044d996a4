// The last existing document, found by halving steps.
#include "console/DOS-GET.h"
#include "document/BUFOR.h"
#include "programs/qelshell/SHELL.h"
#include "storage/DOKUM.h"

int SZnA() {
  int32_t b = nrdok;
  for (int32_t a = 16384; a != 0 && CZYkon() == 0;) {
    if (CZYTbaz(0, b + a) == -1) a /= 2;
    else b += a;
  }
  while (b > 0 && CZYTbaz(0, b) != 0 && CZYkon() == 0) --b;
  nrdok = b;
  return 0;
}
