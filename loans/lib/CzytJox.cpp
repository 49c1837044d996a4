// Loan selection stepping: see CzytJox.h.
#include "loans/lib/CzytJox.h"

#include <cstdint>
#include <cstring>

#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"

namespace loans {

namespace {

// Past every reference of a key, either way: 'N' from INT32_MAX and 'P'
// from INT32_MIN move to the next or the previous key whatever the
// document numbers are.
constexpr int32_t kPastKey = INT32_MAX;
constexpr int32_t kBeforeKey = INT32_MIN;

// One walk over symbol: test 0 the lw image's loan, 1 the pw image's, 2 the
// lr image's reservation; testE whether mode 'E' is tested too; doc the
// entry of nrdok that takes the reference.
int walk(const char* symbol, char mode, int test, bool testE, int doc) {
  for (;;) {
    if (CZYkon() != 0) return -1;  // F10, confirmed
    int32_t ref = mode == 'N' ? kPastKey : mode == 'P' ? kBeforeKey : 0;
    const int rc = INDget(symbol, &ref, mode);
    if (rc == -1) return -1;
    if (mode == 'E' && !testE) {
      if (rc != 0) return -1;
      nrdok[doc] = ref;
      return 0;
    }
    if (rc == 0) {
      const int pass = test == 2 ? CzySpeRez() : CzySpe(test);
      if (pass == 0) {
        nrdok[doc] = ref;
        return 0;
      }
    }
    // On in the walk's own direction.
    mode = mode == 'P' || mode == 'Z' ? 'P' : 'N';
  }
}

}  // namespace

int CzytJoxL(char mode) { return walk("lw", mode, 0, false, 1); }
int CzytJoxP(char mode) { return walk("pw", mode, 1, true, 0); }
int CzytRezL(char mode) { return walk("lr", mode, 2, false, 1); }

int MovJoxLP(int from_pw) {
  if (from_pw) MOVstrWL();
  else MOVstrWP();
  return 0;
}

}  // namespace loans
