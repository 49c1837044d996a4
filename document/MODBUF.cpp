// The document editor.
#include "document/MODBUF.h"

#include "document/BUFOR.h"

// Stand-ins, weak until the editor itself is built here.

// Its state, as at a fresh start.
__attribute__((weak)) int insrep = 0;
__attribute__((weak)) unsigned char rob[150000];
__attribute__((weak)) int BUF1wsk = 0;
__attribute__((weak)) int NRDind = 0;
__attribute__((weak)) unsigned char BufRob[16][129];

// There is no document to edit yet: the edit ends at once.
__attribute__((weak)) int MODBUF(int /*mode*/) { return 68; }

// The character goes in at the cursor, the rest of the line (with the
// entries and marks on it) moves right.
__attribute__((weak)) int INSERT(unsigned char c) {
  const int p = BUFxy;
  if (p < 0 || p >= DLBUF) return -1;
  MOVWP(p, 1);
  BUFOR[p] = c;
  if (BUFOR3) BUFOR3[p] = 0;
  BUFxy = p + 1 < DLBUF ? p + 1 : DLBUF - 1;
  return 0;
}
