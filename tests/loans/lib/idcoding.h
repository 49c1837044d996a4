// The identifier coding of a fixture whose books and readers identifier
// indexes have the same settings: both sides coded as the core's index
// table entry `index` codes its keys (-1: plainly).
#pragma once

#include "loans/lib/JOXPLIK.h"
#include "storage/BAZAD.h"

namespace loanstest {

inline void codeIdentifiersAs(int index) {
  const IndexEntry* e = index >= 0 && index < kMaxIndexes ? &OPIind.e[index] : nullptr;
  loans::KLUkodUst(0, e);
  loans::KLUkodUst(1, e);
}

}  // namespace loanstest
