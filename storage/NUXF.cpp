// Writing the description records of a database.

#include "storage/NUXF.h"

#include <cstring>

#include "console/MAKRO.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/blockfile.h"

int rcini = 0;
int rcnux = 0;

namespace {

uint8_t g_out[kMaskRoom];

// One record operation on the slot's .org: add (record number out), rewrite
// or delete.  The status after ZAPbla.
int writeRecord(int slot, int op, int32_t* rec, const uint8_t* data, int32_t length) {
  int32_t h = id[slot][2];
  int rc;
  if (op == 0) rc = ADDREC(h, rec, data, length, 0);
  else if (op == 1) rc = PUTREC(h, *rec, data, length);
  else rc = DELREC(h, *rec);
  rcnux = rc;
  return ZAPbla(rc);
}

// A description write that failed: its message n, noted as a failed write
// of the run (BLAwewyN).  -1.
int refused(int n) {
  BLAwewyN(n);
  return -1;
}

// An optional record kept by its number in OPIorg: the three operations
// with their messages; a delete clears the number.
int optional(int slot, int op, int32_t* number, const uint8_t* data, int32_t length, int addMsg, int rewriteMsg,
             int deleteMsg) {
  int32_t rec = *number;
  int rc = writeRecord(slot, op, &rec, data, length);
  if (rc != 0) return refused(op == 0 ? addMsg : (op == 1 ? rewriteMsg : deleteMsg));
  *number = op == 2 ? 0 : rec;
  return 0;
}

// The same for a record whose delete is not reported: the number is
// cleared whatever the delete gives.
int optionalQuietDelete(int slot, int op, int32_t* number, const uint8_t* data, int32_t length, int addMsg,
                        int rewriteMsg) {
  if (op == 2) {
    int32_t rec = *number;
    writeRecord(slot, 2, &rec, data, length);
    *number = 0;
    return 0;
  }
  return optional(slot, op, number, data, length, addMsg, rewriteMsg, 0);
}

bool validSlot(int slot) { return slot >= 0 && slot < kSlots; }

}  // namespace

int ZAPbla(int status) {
  if (status == ST_FEWFREE) {
    BLAN(245);
    return 0;
  }
  return status;
}

int ZAPopio(int slot, int rewrite) {
  if (!validSlot(slot)) return -1;
  OrgRecord r = OPIorg;
  // A forced macro that bars older program versions: the mask record
  // numbers are stored negated.
  // The masks the reader left out keep their records (a rewrite: a new
  // OrgRecord describes a new database).
  if (slot == 0 && rewrite)
    for (int m = 0; m < kMasks; ++m)
      if (r.maskRec[m] == 0) r.maskRec[m] = MASodl[m];
  if (slot == 0 && OPIorg.forcedMacro >= 1 && OPIorg.forcedMacro <= 49)
    for (int32_t& m : r.maskRec) m = -m;
  uint8_t buf[kOrgSize];
  packOrgRecord(r, buf);
  int32_t rec = kOrgRecordNo;
  int rc = writeRecord(slot, rewrite ? 1 : 0, &rec, buf, kOrgSize);
  if (rc != 0) return refused(rewrite ? 415 : 310);
  if (!rewrite && rec != kOrgRecordNo) return BLAN(525);
  return 0;
}

int ZAPopis(int slot, int rewrite) {
  if (!validSlot(slot)) return -1;
  int32_t n = packStructure(OPIstr, g_out);
  return optional(slot, rewrite ? 1 : 0, &OPIorg.structRec, g_out, n, 320, 425, 0);
}

int ZAPopin(int slot, int op, int mask) {
  if (!validSlot(slot) || mask < 0 || mask >= kMasks) return -1;
  int32_t n = packMask(OPInaz, g_out);
  // The mask is written or deleted here: what the reader left out of it
  // is no longer kept.
  if (slot == 0) MASodl[mask] = 0;
  return optional(slot, op, &OPIorg.maskRec[mask], g_out, n, 315, 420, 380);
}

int ZAPopii(int slot, int rewrite) {
  if (!validSlot(slot)) return -1;
  int32_t n = packIndexTable(OPIind, g_out);
  return optional(slot, rewrite ? 1 : 0, &OPIorg.indexRec, g_out, n, 305, 410, 0);
}

int ZAPopir(int slot, int op) {
  if (!validSlot(slot)) return -1;
  return optional(slot, op, &OPIorg.sortRec, BUFOR, kSortKeysSize, 865, 920, 900);
}

int ZAPopip(int slot, int op) {
  if (!validSlot(slot)) return -1;
  return optional(slot, op, &OPIorg.questionRec, BUFOR, kQuestionsSize, 870, 925, 905);
}

int ZAPopim(int slot, int op) {
  if (!validSlot(slot)) return -1;
  return optional(slot, op, &OPIorg.macroRec, HLPbuf, kMacroDirSize, 860, 910, 895);
}

int ZAPopjm(int slot, int32_t* record, int op) {
  if (!validSlot(slot)) return -1;
  // The byte pairs up to the first pair whose first byte is 0, and that 0.
  int32_t n = 0;
  while (n + 1 < kMacroTextMax && rob[n] != 0) n += 2;
  std::memcpy(g_out, rob, static_cast<size_t>(n));
  g_out[n] = 0;
  int32_t rec = *record;
  int rc = writeRecord(slot, op, &rec, g_out, n + 1);
  if (rc != 0) return refused(op == 0 ? 860 : (op == 1 ? 910 : 895));
  if (op == 0) *record = rec;
  return 0;
}

int ZAPopit(int slot) {
  if (!validSlot(slot)) return 0;
  int32_t rec = OPIorg.maskNameRec;
  int32_t h = id[slot][2];
  int rc = rec != 0 ? PUTREC(h, rec, MASnaz, kMaskNameListSize) : ADDREC(h, &rec, MASnaz, kMaskNameListSize, 0);
  rcini = rc;
  OPIorg.maskNameRec = rc == 0 ? rec : 0;
  return 0;
}

int ZAPdup(int slot, int op) {
  if (!validSlot(slot)) return -1;
  uint8_t buf[kDupSize];
  packDup(IOPIdup, buf);
  return optionalQuietDelete(slot, op, &OPIorg.dupRec, buf, kDupSize, 875, 915);
}

int ZAPstdw(int slot, int op) {
  if (!validSlot(slot)) return -1;
  static uint8_t buf[kLoanStdSize];
  packLoanStandards(OPIstd, buf);
  return optionalQuietDelete(slot, op, &OPIorg.loanRec, buf, kLoanStdSize, 880, 930);
}

int ZAPopiY(int rewrite) {
  if (ZAPopio(0, rewrite) != 0) return -1;
  if (ZAPopis(0, rewrite) != 0) return -1;
  if (ZAPopin(0, rewrite ? 1 : 0, 0) != 0) return -1;
  if (ZAPopii(0, rewrite) != 0) return -1;
  return ZAPopio(0, 1);
}

int ZAPopiX() {
  // The new description holds the structure, mask 0 and the index table
  // only: record numbers of anything else would name records of another
  // file.
  for (int m = 1; m < kMasks; ++m) OPIorg.maskRec[m] = 0;
  OPIorg.defaultMask = 0;
  OPIorg.sortRec = OPIorg.questionRec = OPIorg.macroRec = 0;
  OPIorg.maskNameRec = OPIorg.loanRec = OPIorg.dupRec = 0;

  int32_t h = id[1][2];
  auto done = [](int rc) { return ZAPbla(rc) == 0; };
  uint8_t org[kOrgSize];
  packOrgRecord(OPIorg, org);
  int32_t rec = 0;
  if (!done(ADDREC(h, &rec, org, kOrgSize, 0)) || rec != kOrgRecordNo) return refused(385);
  int32_t n = packStructure(OPIstr, g_out);
  if (!done(ADDREC(h, &rec, g_out, n, 0))) return refused(385);
  OPIorg.structRec = rec;
  n = packMask(OPInaz, g_out);
  if (!done(ADDREC(h, &rec, g_out, n, 0))) return refused(385);
  OPIorg.maskRec[0] = rec;
  n = packIndexTable(OPIind, g_out);
  if (!done(ADDREC(h, &rec, g_out, n, 0))) return refused(385);
  OPIorg.indexRec = rec;
  packOrgRecord(OPIorg, org);
  if (!done(PUTREC(h, kOrgRecordNo, org, kOrgSize))) return refused(385);
  return 0;
}
