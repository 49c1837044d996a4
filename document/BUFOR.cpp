// The work buffers.
#include "document/BUFOR.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "storage/dbstandins.h"

unsigned char BUFOR[65600];
unsigned char* BUFOR1 = nullptr;
int DLBUF = 65520;
int nrdok = 0;
int BUFxy = 0;
int BUFmy1 = 0;
int MAXpe = 799;

int DAJAREB(int step, int /*withList*/) {
  if (step != 0) return 0;
  if (BUFOR1 == nullptr) {
    BUFOR1 = new (std::nothrow) unsigned char[65520]();
    DLBUF = 65520;
    if (BUFOR1 == nullptr) {
      BUFOR1 = BUFOR + 32760;
      DLBUF = 32760;
    }
  }
  BUFWY = DLBUF / 80;
  MAXpe = BUFWY - 20;
  if (BUFWY > 819) {
    std::printf("\n\nza ma\x88y MaxLiw\n\n");
    std::getchar();
    std::exit(0);
  }
  return 0;
}
