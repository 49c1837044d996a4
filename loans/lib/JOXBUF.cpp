#include "loans/lib/JOXBUF.h"

#include <cstdlib>

namespace loans {

char BUFORY[kBufory];
char* PTRB2 = nullptr;
int32_t DLBUF1 = 0;
char* PTRBX[2] = {nullptr, nullptr};
char* PTRBY[2] = {nullptr, nullptr};
char* PTRB0 = nullptr;
char* PTRB1 = nullptr;
int32_t DLBUFk = 0, DLBUFc = 0;
char* PTRBS = nullptr;

namespace {

void* zeroed(size_t n) { return std::calloc(1, n); }

// The first block granted from `from` bytes down by 1000 while above
// `floor`; its size in *got, nullptr when none.
char* largest(int32_t from, int32_t floor, int32_t* got) {
  for (int32_t n = from; n > floor; n -= 1000) {
    if (void* p = DajPam(static_cast<size_t>(n))) {
      *got = n;
      return static_cast<char*>(p);
    }
  }
  return nullptr;
}

}  // namespace

void* (*DajPam)(size_t n) = zeroed;

int DajBufory() {
  // The static area first: a refused allocation leaves its part in place.
  PTRBS = BUFORY;
  PTRBX[0] = BUFORY;
  PTRBX[1] = BUFORY + 16000;
  PTRB2 = BUFORY + 32000;
  DLBUF1 = 16000;
  // A panel buffer in the static area has 16000 bytes: two halves of 8000,
  // so that neither half runs into the other or into the next buffer.
  DLBUFk = DLBUFc = 8000;
  PTRBY[0] = PTRBX[0] + 8000;
  PTRBY[1] = PTRBX[1] + 8000;
  int32_t n = 0;
  if (char* p = largest(128000, 32000, &n)) {
    PTRB2 = p;
    DLBUF1 = n;
  }
  if (char* p = largest(256000, 16000, &n)) {
    PTRBX[0] = p;
    DLBUFk = n / 2;
    PTRBY[0] = p + n / 2;
  }
  if (char* p = largest(32000, 16000, &n)) {
    PTRBX[1] = p;
    DLBUFc = n / 2;
    PTRBY[1] = p + n / 2;
  }
  PTRB0 = PTRBX[0];
  PTRB1 = PTRBX[1];
  return 0;
}

}  // namespace loans
