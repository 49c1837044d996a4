/*
 * Appends receipts to a shared file and takes them back one at a time. Each queue operation except
 * creation goes through OTWbazRE, which takes the lock before opening, and closeQueue, which
 * closes before releasing, so no handle is used outside the lock. REWwyn and REWlic carry the
 * receipt both ways.
 */
#include "loans/lib/JOXREW.h"

#include <cstdio>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"

namespace loans {

uint8_t REWwyn[kRewRoom];
int32_t REWlic = 0;
int32_t FDmowy[3] = {0, 0, 0};

const char* REWnaz() {
  static char path[sizeof NAZbaz + 8];
  std::snprintf(path, sizeof path, "%s.rew", NAZbaz);
  return path;
}

namespace {

// Closes the queue and releases the lock.
void closeQueue() {
  if (FDmowy[2] != 0) CLOSEF(FDmowy[2]);
  FDmowy[2] = 0;
  Sema(1);
}

// The lowest record number from 1 that holds a record: 0 found (its bytes in
// REWwyn), 1 past the end, or -1 on a read error.
int lowest(int32_t* recno) {
  for (int32_t n = 1;; ++n) {
    int32_t len = kRewMax;
    int rc = GETREC(FDmowy[2], n, REWwyn, &len);
    if (rc == ST_OK) {
      *recno = n;
      REWlic = len;
      return 0;
    }
    // ST_BADNUMBER ends the scan, while ST_NORECORD is only a gap left by a deleted receipt and is
    // stepped over.
    if (rc == ST_BADNUMBER) return 1;
    if (rc != ST_NORECORD) return -1;
  }
}

}  // namespace

int OTWbazRE() {
  if (Sema(0) != 0) return 1;
  int32_t h = 0, bl = 0;
  if (OPENF(REWnaz(), 'W', &h, &bl) != ST_OK) {
    Sema(1);
    return 2;
  }
  FDmowy[2] = h;
  return 0;
}

int ZALbazZ() {
  BLAN(MAKEF(REWnaz(), kRewBlock) == ST_OK ? 695 : 520);
  return 0;
}

int WPIbazZ() {
  int rc = OTWbazRE();
  if (rc == 1) return -1;
  int32_t recno = 0;
  if (REWlic < 0 || REWlic > kRewRoom) REWlic = kRewRoom;
  int added = rc == 0 ? ADDREC(FDmowy[2], &recno, REWwyn, REWlic, 0) : ST_OSERR;
  // ST_FEWFREE also counts as stored, so the desk sees 570.
  const bool ok = added == ST_OK || added == ST_FEWFREE;
  // After a failed open the lock is already released, so only rc 0 needs closing.
  if (rc == 0) closeQueue();
  BLAN(ok ? 570 : 495);
  return ok ? 0 : -1;
}

int GETbazZ(int32_t* recno) {
  int rc = OTWbazRE();
  if (rc != 0) return rc == 1 ? 3 : 2;
  int found = lowest(recno);
  closeQueue();
  return found == 0 ? 0 : 1;
}

int DELbazZ(int32_t recno) {
  int rc = OTWbazRE();
  if (rc != 0) return rc == 1 ? 3 : 2;
  DELREC(FDmowy[2], recno);  // a receipt deleted already stays so
  closeQueue();
  return 0;
}

int USUbazZ() {
  int rc = OTWbazRE();
  if (rc == 1) return -1;
  if (rc == 2) {
    BLAN(445);
    return 0;
  }
  // Each pass searches again from 1 and overwrites REWwyn and REWlic.
  for (int32_t recno = 0; lowest(&recno) == 0;)
    if (DELREC(FDmowy[2], recno) != ST_OK) break;
  closeQueue();
  return 0;
}

}  // namespace loans
