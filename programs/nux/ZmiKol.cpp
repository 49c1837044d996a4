// Reordering fields and subfields from the document-structure menu (see
// ZmiKol.h).
#include "programs/nux/ZmiKol.h"

#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "programs/nux/MODst4.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXusu.h"
#include "programs/nux/NUXzam.h"
#include "storage/BAZAD.h"

namespace {

bool accepted() { return RAMAodp(MZ("CZY AKCEPTUJESZ TĘ KOLEJNOŚĆ"), "", "", 10) == 'T'; }

// -2 (refused with its message) leaves everything as it was.
int done(int rc) {
  if (rc == 0) USUzmiana = true;
  return rc == -1 ? -1 : 0;
}

}  // namespace

int ZmiKol(int subfields) {
  // Documents would keep the old numbers: offered only without them.
  if (Ildok > 0) return 0;
  if (CZYTopin(0, 0) != 0) return -1;
  nrmas = 0;
  if (!subfields) {
    MODst6a();
    if (accepted() && done(ZmiKolP1()) != 0) return -1;
  } else {
    for (;;) {
      const int field = MODst6b(1);
      if (field < 0) break;
      if (accepted() && done(ZmiKolQ1(field + 1)) != 0) return -1;
      // The order numbers typed are dropped with mask 0 read again.
      if (CZYTopin(0, 0) != 0) return -1;
    }
  }
  return CZYTopin(0, 0) == 0 ? 0 : -1;
}
