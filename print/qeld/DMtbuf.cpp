// The text buffers, the stack and the matrix.
#include "print/qeld/DMtbuf.h"

#include <cstring>

#include "print/qeld/BLADFA.h"
#include "print/qeld/QELDkon.h"

unsigned char TBuf[kTBufArea];
int32_t pTBuf[kTBufs];
int32_t bTBuf[kTBufs];
int32_t kTBuf[kTBufs];
unsigned char STOS[kStosBytes];
int32_t aSTOS = 0;
int32_t dSTOS = 0;
int32_t pSTOS[kStosEntries];
int32_t bSTOS[kStosEntries];
int32_t MDrejs[kMatrixCells];
int32_t DKOL = 1024;

namespace {

// Whether a cell of the matrix may have been written since it was last
// cleared: the matrix starts as zeros, and clearing 2 MB that no format
// has touched would only cost its pages at start-up.
bool g_matrixUsed = false;

void lay(const int32_t sizes[kTBufs]) {
  int32_t at = 0;
  for (int i = 0; i < kTBufs; ++i) {
    pTBuf[i] = at;
    bTBuf[i] = 0;
    kTBuf[i] = sizes[i] - 1;
    at += sizes[i];
  }
}

}  // namespace

void TBinit() {
  int32_t sizes[kTBufs];
  for (int i = 0; i < kTBufs; ++i) sizes[i] = 10000;
  sizes[1] = 12000;
  lay(sizes);
  STOSzeruj();
  if (g_matrixUsed) std::memset(MDrejs, 0, sizeof MDrejs);
  g_matrixUsed = false;
  DKOL = 1024;
}

int TBnr(int n) {
  if (n < 0 || n >= kTBufs) BLADFA(62);
  return n;
}

void TBdopisz(int n, unsigned char c) {
  TBnr(n);
  if (bTBuf[n] >= kTBuf[n]) {
    DMpri("\nN:%d,%d", n, static_cast<int>(bTBuf[n]));
    BLADFA(7);
  }
  TBuf[pTBuf[n] + bTBuf[n]++] = c;
}

void TBdlugosc(int n, int32_t length) {
  TBnr(n);
  if (length < 0 || length > kTBuf[n]) BLADFA(7);
  bTBuf[n] = length;
}

void TBrozmiary(const int32_t sizes[kTBufs]) {
  int64_t sum = 0;
  for (int i = 0; i < kTBufs; ++i) {
    if (sizes[i] < 1) BLADFA(63);
    sum += sizes[i];
  }
  if (sum != kTBufArea) BLADFA(63);
  lay(sizes);
}

void STOSpush(const unsigned char* bytes, int32_t n) {
  if (dSTOS >= kStosEntries) BLADFA(24);
  if (aSTOS + n > kStosBytes - 1) BLADFA(26);
  std::memcpy(STOS + aSTOS, bytes, static_cast<size_t>(n));
  pSTOS[dSTOS] = aSTOS;
  bSTOS[dSTOS] = n;
  ++dSTOS;
  aSTOS += n;
}

void STOSzeruj() {
  aSTOS = 0;
  dSTOS = 0;
}

int32_t& MDkom(int32_t r, int32_t c) {
  if (c >= DKOL) BLADFA(93);
  const int64_t cell = static_cast<int64_t>(r) * DKOL + c;
  if (r < 0 || c < 0 || cell >= kMatrixCells) BLADFA(213);
  g_matrixUsed = true;
  return MDrejs[cell];
}
