// The work buffers and the document list.
#include "document/BUFOR.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/BLADY.h"
#include "storage/dbstandins.h"

unsigned char BUFOR[65600];
int BUFmy = 0;
unsigned char BUFCNT[820];
unsigned char* BUFOR3 = nullptr;
unsigned char* BUFOR1 = nullptr;
int DLBUF = 65520;
int BUFWY = 819;
int nrdok = 0;
int BUFxy = 0;
int BUFmy1 = 0;
int MAXpe = 799;

int32_t* LISTA = nullptr;
int LIPlis = 0;
int LISPOL = 0;
int LISTAp = 0;
int LISTAk = 0;
int LISwsk = 0;

namespace {

constexpr int kFullCapacity = 65520;
constexpr int kHalfCapacity = 32760;
constexpr int kListMax = 64000;
constexpr int kListStep = 1000;

bool heldInMemory() { return LISPOL >= 0; }

}  // namespace

int DAJAREA(int options) {
  DAJAREB(0, options & 1);
  DAJAREB(1, options & 2);
  return 0;
}

int DAJAREB(int step, int withList) {
  if (step == 0) {
    // The buffers are allocated once for the whole run.
    if (BUFOR1 == nullptr) {
      BUFOR1 = new (std::nothrow) unsigned char[kFullCapacity]();
      DLBUF = kFullCapacity;
      if (BUFOR1 == nullptr) {
        BUFOR1 = BUFOR + kHalfCapacity;
        DLBUF = kHalfCapacity;
      }
    }
    BUFWY = DLBUF / 80;
    MAXpe = BUFWY - 20;
    if (BUFWY > 819) {
      // "za mały MaxLiw", its letter in IBM Latin 2.
      std::printf("\n\nza ma\x88y MaxLiw\n\n");
      std::fflush(stdout);
      std::getchar();
      std::exit(0);
    }
    if (BUFOR3 == nullptr) BUFOR3 = new (std::nothrow) unsigned char[static_cast<size_t>(DLBUF)]();
    return 0;
  }
  if (step != 1) return 0;
  if (LISTA != nullptr) return 0;  // kept from an earlier call
  LIPlis = 0;
  if (!withList) return 0;
  for (int n = kListMax; n > 0; n -= kListStep) {
    LISTA = new (std::nothrow) int32_t[static_cast<size_t>(n)]();
    if (LISTA != nullptr) {
      LIPlis = n;
      return 0;
    }
  }
  return 0;
}

int DAJlis() {
  if (!heldInMemory() || LISTA == nullptr) return -1;
  for (int i = 0; i < LISPOL; ++i)
    if (LISTA[i] == nrdok) return i;
  return -1;
}

int DAJnlis(int i) {
  if (!heldInMemory()) return -1;
  return i + 1 < LISPOL ? i + 1 : -1;
}

int DAJplis(int i) {
  if (LISPOL == -1) return -1;
  return i - 1 >= 0 ? i - 1 : -1;
}

int DOPlis(int check) {
  if (!heldInMemory()) return -1;
  if (check && DAJlis() >= 0) return 0;
  if (LISPOL >= LIPlis || LISTA == nullptr) {
    BLANa(790, nrdok);
    return -1;
  }
  LISTA[LISPOL++] = nrdok;
  LISwsk = 1;
  return 0;
}

int USUlis() {
  int i = DAJlis();
  if (i < 0) return 0;
  std::memmove(LISTA + i, LISTA + i + 1, static_cast<size_t>(LISPOL - i - 1) * sizeof(int32_t));
  --LISPOL;
  LISwsk = 1;
  return 0;
}
