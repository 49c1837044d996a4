// What the loans benchmarks share: a new loans file kat.jox with its
// indexes, and the books and readers opened as the desk opens them.
#pragma once

#include <cstdint>
#include <cstring>

#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace loansbench {

// Makes kat.jox with its indexes and leaves it open for writing as FDjox:
// nullptr, or the step that failed ("MAKEX", "OPENX", "indexes").
inline const char* createJox() {
  if (MAKEX("kat.jox", loans::kJoxPage) != ST_OK) return "MAKEX";
  int32_t h = 0;
  if (OPENX("kat.jox", 'W', &h) != ST_OK) return "OPENX";
  loans::FDjox = h;
  if (loans::MAKEind() != 0) return "indexes";
  return nullptr;
}

// Makes kat.jox with its indexes and no entries, then opens it read-only
// as the desk does: nullptr, or the step that failed.
inline const char* createEmptyJox() {
  if (const char* failed = createJox()) return failed;
  CLOSEX(loans::FDjox);
  loans::FDjox = 0;
  if (loans::OTWbazw(loans::JOXnaz(), 'R') != 0) return "open kat.jox";
  return nullptr;
}

// Opens database d (0 the books, 1 the readers) under name as the desk
// does, with the loans file "kat.jox": 0, or -1 when it failed.
inline int openPairDb(int d, const char* name) {
  std::memset(loans::PTRB0, 0, 3000);
  std::strcpy(loans::PTRB0, name);
  if (loans::USTnazB(loans::PTRB0) != 7) return -1;
  std::strcpy(loans::PTRB0 + 2000, "kat.jox");
  loans::EKRllpp = d;
  if (loans::OTWbaz0(d, 'r', 'r', 'r', d == 0 ? 'r' : 0) != 0) return -1;
  return loans::CZYTopi(d, -1);
}

}  // namespace loansbench
