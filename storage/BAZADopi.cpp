// Reading the description of a database (its .org file) into the global
// areas: the OrgRecord, the structure, the masks and their names, the
// index table, the sort keys, the questions, the macros, the duplicate
// index and the loan standards.

#include "storage/BAZAD.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "platform/dospath.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

OrgRecord OPIorg;
StructureTable OPIstr;
MaskRecord OPInaz;
MaskRecord OPInaz1;
char MASnaz[kMasks][kMaskNameSize];
int limas = 0;
int nrmas = 0;
uint16_t wsknaz = 0;
int kmin = 512, kmax = 0;
uint8_t MISTA[kMasks];
int32_t MISTA1 = 0;
int32_t MASodl[kMasks];
IndexTable OPIind;
IndexTable OPIind1;
OrderedIndexList OPIindI;
uint8_t OPIindI1[kMaxIndexes];
int llind[8] = {64, 64, 64, 64, 64, 64, 64, 64};
uint8_t PYTmas[kQuestions];
DuplicateIndexRecord IOPIdup;
LoanStandards OPIstd;
int8_t wsklitB[kSlots];

namespace {

// One record read from the description file: room for the largest record
// and one byte more, so that a longer record shows as a wrong length.
// Each read finds the room cleared; only the bytes an earlier read may
// have written are cleared again (the room is large and most records
// small), the rest has been zero since.
uint8_t g_rec[kMaskRoom + 1];
int32_t g_recWritten = 0;

int readOrgRecord(int slot, int32_t rec, int32_t room, int32_t* length) {
  std::memset(g_rec, 0, static_cast<size_t>(std::min(room + 1, g_recWritten)));
  if (g_recWritten <= room + 1) g_recWritten = 0;
  *length = room + 1;
  if (rec <= 0) return ST_BADNUMBER;
  const int rc = GETREC(id[slot][2], rec, g_rec, length);
  // A failed read may have written any of the room.
  g_recWritten = std::max(g_recWritten, rc == ST_OK ? *length : room + 1);
  return rc;
}

void recodeNames(int slot, char* name, int32_t n) { KODbaze(slot, name, n); }

// Reads the record of mask m into OPInaz (record number rec): 0, -1 it
// cannot be read, -2 it is not a mask record.
int readMask(int slot, int32_t rec) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, rec, kMaskRoom, &len);
  if (rc != ST_OK) return -1;
  if (!unpackMask(g_rec, len, OPInaz)) return -2;
  recodeNames(slot, OPInaz.name, 40);
  for (int i = 0; i < OPInaz.count; ++i) recodeNames(slot, OPInaz.el[i].name, kElementNameSize);
  return 0;
}

// After a mask is read: its flags, the conditional mask, the order range.
void maskRead(int slot, int m) {
  wsknaz = OPInaz.flags;
  if (slot == 0) {
    WARpp = -1;
    WARqq = -1;
    if (m == WARmm) wsknaz |= kDispConditional;
    if (WARws2) MAS8();
  }
  nrmas = m;
  kmin = 512;
  kmax = 0;
  int n = OPInaz.count < OPIstr.count ? OPInaz.count : OPIstr.count;
  for (int i = 0; i < n; ++i) {
    if (OPIstr.el[i].flags & kElemSubfield) continue;
    int o = OPInaz.el[i].order;
    if (o < kmin) kmin = o;
    if (o > kmax) kmax = o;
  }
}

int readMaskAs(int slot, int m, int32_t rec) {
  for (;;) {
    int rc = readMask(slot, rec);
    if (rc == -2) {
      BLAN(435);
      return -1;
    }
    if (rc == 0) {
      maskRead(slot, m);
      return 0;
    }
    if (m == 0) {
      BLAN(335);
      return -1;
    }
    BLAN(345);
    m = 0;
    rec = OPIorg.maskRec[0];
  }
}

// OPInaz1 becomes a copy of OPInaz as far as its count reaches; elements
// the copy counted before and counts no longer are cleared.  (Elements past
// a mask's count mean nothing; a copy of the whole room would touch
// hundreds of kilobytes on every open.)
void keepFirstMask() {
  const int n = std::clamp<int>(OPInaz.count, 0, kMaxElements);
  const int was = std::clamp<int>(OPInaz1.count, 0, kMaxElements);
  std::memcpy(&OPInaz1, &OPInaz, offsetof(MaskRecord, el) + sizeof(MaskElement) * static_cast<size_t>(n));
  if (was > n) std::memset(&OPInaz1.el[n], 0, sizeof(MaskElement) * static_cast<size_t>(was - n));
}

int countMasks() {
  int n = 0;
  for (int m = 0; m < kMasks; ++m)
    if (OPIorg.maskRec[m] != 0) ++n;
  return n;
}

// Stable exchange sort of the ordered list's run [from, to) by the display
// order of the entries it names.
void sortRun(int from, int to) {
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = from; i + 1 < to; ++i) {
      if (OPIind.e[OPIindI.index[i]].order > OPIind.e[OPIindI.index[i + 1]].order) {
        std::swap(OPIindI.index[i], OPIindI.index[i + 1]);
        std::swap(OPIindI.slot[i], OPIindI.slot[i + 1]);
        std::swap(OPIindI1[i], OPIindI1[i + 1]);
        moved = true;
      }
    }
  }
}

void appendOrdered(int index, int slot) {
  if (OPIindI.count >= kMaxIndexes) return;
  OPIindI.index[OPIindI.count] = static_cast<uint8_t>(index);
  OPIindI.slot[OPIindI.count] = static_cast<uint8_t>(slot);
  OPIindI1[OPIindI.count] = 0;
  ++OPIindI.count;
}

// The preferred indexes of the list entry's group for this slot: the
// listed positions of the slot's run come first, in the listed order.
void applyPositions(int slot, int from, int to) {
  int group = slot == 0 ? 0 : (slot >= 2 ? slot - 1 : -1);
  int run = to - from;
  if (group >= 0 && run > 0) {
    const uint8_t* area = BUFOR + group * kNameGroup + kNameListAt;
    int count = area[0];
    // A list the entry did not write (blanks of a cleared buffer) is none.
    bool valid = count <= 38;
    for (int k = 0; valid && k < count; ++k) valid = area[1 + k] < kMaxIndexes && area[41 + k] <= 5;
    if (!valid) count = 0;
    int pos[38];
    uint8_t cls[38];
    int n = 0;
    for (int k = 0; k < count; ++k) {
      int p = area[1 + k];
      if (p < 1 || p > run) continue;
      bool seen = false;
      for (int q = 0; q < n; ++q) seen = seen || pos[q] == p;
      if (seen) continue;
      pos[n] = p;
      cls[n] = area[41 + k];
      ++n;
    }
    int front = from;
    for (int k = 0; k < n; ++k) {
      int p = pos[k];
      for (int q = k + 1; q < n; ++q)
        if (pos[q] > p) --pos[q];
      int at = front + p - 1;
      uint8_t ix = OPIindI.index[at], sl = OPIindI.slot[at];
      for (int q = at; q > front; --q) {
        OPIindI.index[q] = OPIindI.index[q - 1];
        OPIindI.slot[q] = OPIindI.slot[q - 1];
        OPIindI1[q] = OPIindI1[q - 1];
      }
      OPIindI.index[front] = ix;
      OPIindI.slot[front] = sl;
      OPIindI1[front] = cls[k];
      ++front;
    }
  }
  if (!(MENwskI1 & kMenI1AllIndexes) && (wskop1 == 'r' || slot != 0)) {
    int keep = llind[slot] < run ? (llind[slot] < 0 ? 0 : llind[slot]) : run;
    int cut = run - keep;
    if (cut > 0) {
      for (int i = from + keep; i + cut < OPIindI.count; ++i) {
        OPIindI.index[i] = OPIindI.index[i + cut];
        OPIindI.slot[i] = OPIindI.slot[i + cut];
        OPIindI1[i] = OPIindI1[i + cut];
      }
      OPIindI.count = static_cast<int16_t>(OPIindI.count - cut);
    }
  }
}

}  // namespace

int CZYTopio(int slot) {
  if (slot < 0 || slot >= kSlots) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, kOrgRecordNo, kOrgSize, &len);
  if (rc != ST_OK) return OTWblad(slot, rc + 4000);
  if (len != kOrgSize || !unpackOrgRecord(g_rec, OPIorg)) return OTWopisBledny(695);
  limas = 0;
  nrmas = 0;
  wsklitB[slot] = static_cast<int8_t>(OPIorg.codePage);
  orgMaskRecordsAbsolute(OPIorg);
  if (slot == 0) {
    wsklitM = static_cast<int8_t>(OPIorg.codePage);
    MACnrAC = OPIorg.forcedMacro % 50;
    MISTA1 = OPIorg.maskRec[0];
    std::memset(MASodl, 0, sizeof MASodl);
    for (int m = 0; m < kMasks; ++m)
      if (MISTA[m]) {
        MASodl[m] = OPIorg.maskRec[m];
        OPIorg.maskRec[m] = 0;
      }
  }
  limas = countMasks();
  if (limas == 0) return BLAN(650);
  return 0;
}

int CZYTopis(int slot) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.structRec, kStructRoom, &len);
  if (rc != ST_OK || !unpackStructure(g_rec, len, OPIstr)) return OTWopisBledny(495);
  return 0;
}

int CZYTopit(int slot) {
  if (OPIorg.maskNameRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.maskNameRec, kMaskNameListSize, &len);
  if (rc != ST_OK || len != kMaskNameListSize) return -1;
  std::memcpy(MASnaz, g_rec, kMaskNameListSize);
  KODbaze(slot, MASnaz, kMaskNameListSize);
  return 0;
}

int CZYTopiz(int slot) {
  if (CZYTopit(slot) != 0) {
    // No list: no names rather than those of another database.
    std::memset(MASnaz, 0, sizeof MASnaz);
    return 0;
  }
  for (int m = 0; m < kMasks; ++m) {
    if (OPIorg.maskRec[m] == 0) continue;
    if (CZYTopin(slot, m) != 0 || OPInaz.count != OPIstr.count) {
      if (slot == 0) MASodl[m] = OPIorg.maskRec[m];
      OPIorg.maskRec[m] = 0;
      continue;
    }
    int n = 40;
    while (n > 0 && (OPInaz.name[n - 1] == ' ' || OPInaz.name[n - 1] == 0)) --n;
    std::memset(MASnaz[m], 0, kMaskNameSize);
    if (n == 0) std::snprintf(MASnaz[m], kMaskNameSize, "%s", "(maska bez nazwy)");
    else std::memcpy(MASnaz[m], OPInaz.name, static_cast<size_t>(n));
  }
  limas = countMasks();
  return 0;
}

int CZYTopin(int slot, int mask) {
  int m = mask == -1 ? OPIorg.defaultMask : mask;
  if (m < 0 || m >= kMasks) m = 0;
  return readMaskAs(slot, m, OPIorg.maskRec[m]);
}

int CZYTopi1(int slot, int mask) {
  if (CZYTopio(slot) != 0) return -1;
  if (CZYTopis(slot) != 0) return -1;
  CZYTopiz(slot);
  if (slot == 0) {
    int32_t rec = OPIorg.maskRec[0] != 0 ? OPIorg.maskRec[0] : MISTA1;
    if (readMaskAs(0, 0, rec) != 0) return -1;
    keepFirstMask();
    USTLDR();
  }
  return CZYTopin(slot, mask);
}

int CZYTopi(int slot, int mask) {
  if (CZYTopi1(slot, mask) != 0) return -1;
  return CZYTopii(slot, &OPIind1);
}

int CZYTij2(int slot, IndexTable* table) {
  // The slot's entries in display order (the hierarchy entry stays first).
  for (bool moved = true; moved;) {
    moved = false;
    for (int i = 1; i + 1 < table->count; ++i) {
      if (table->e[i].order > table->e[i + 1].order) {
        std::swap(table->e[i], table->e[i + 1]);
        moved = true;
      }
    }
  }
  int appended = 0;
  for (int i = 1; i < table->count; ++i) {
    if (table->e[i].keyLen == 0) continue;
    if (OPIind.count >= kMaxIndexes || OPIindI.count >= kMaxIndexes) break;
    int n = OPIind.count;
    OPIind.e[n] = table->e[i];
    OPIind.count = static_cast<int16_t>(n + 1);
    appendOrdered(n, slot);
    ++appended;
  }
  if (llind[slot] > appended) llind[slot] = appended;
  return appended;
}

int CZYTopii(int slot, IndexTable* table) {
  if (slot == 0) {
    OPIindI.count = 0;
    OPIind.count = 0;
    std::memset(OPIindI1, 0, sizeof OPIindI1);
  }
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.indexRec, kIndexRoom, &len);
  if (rc != ST_OK || !unpackIndexTable(g_rec, len, *table)) return OTWopisBledny(475);
  for (int i = 0; i < table->count; ++i) recodeNames(slot, table->e[i].name, 12);

  int from = OPIindI.count;
  if (slot == 0) {
    std::memcpy(&OPIind, table, sizeof OPIind);
    for (int i = 1; i < table->count; ++i)
      if (table->e[i].keyLen != 0) appendOrdered(i, 0);
    sortRun(from, OPIindI.count);
    if (llind[0] > OPIindI.count) llind[0] = OPIindI.count;
  } else {
    CZYTij2(slot, table);
  }
  applyPositions(slot, from, OPIindI.count);
  return 0;
}

int CZYTopir(int slot) {
  if (OPIorg.sortRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.sortRec, kSortKeysSize, &len);
  if (rc != ST_OK || len != kSortKeysSize) return BLAN(480);
  static SortKeySet sets[kSortKeySets];
  unpackSortKeySets(g_rec, sets);
  for (const SortKeySet& s : sets) {
    for (uint16_t v : s.values) {
      bool right = false;
      int32_t e = sortKeyElement(v, &right);
      if (e < 0) break;
      if (e >= kMaxElements) return BLAN(480);
    }
  }
  for (SortKeySet& s : sets) recodeNames(slot, s.name, 40);
  packSortKeySets(sets, BUFOR);
  return 0;
}

int CZYTopip(int slot) {
  if (OPIorg.questionRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.questionRec, kQuestionsSize, &len);
  if (rc != ST_OK || len != kQuestionsSize) return BLAN(490);
  static StoredQuestion q[kQuestions];
  unpackQuestions(g_rec, q);
  for (const StoredQuestion& s : q)
    if ((s.header & 0x1F) > 15) return BLAN(490);
  for (int i = 0; i < kQuestions; ++i) {
    recodeNames(slot, q[i].name, 40);
    PYTmas[i] = q[i].header;
  }
  packQuestions(q, BUFOR);
  return 0;
}

int CZYTopim(int slot) {
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  if (OPIorg.macroRec == 0) return -1;
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.macroRec, kMacroDirSize, &len);
  if (rc != ST_OK || len != kMacroDirSize) return BLAN(485);
  static MacroDirectory d;
  unpackMacroDirectory(g_rec, d);
  for (MacroEntry& e : d.e) recodeNames(slot, e.name, 40);
  packMacroDirectory(d, HLPbuf);
  return 0;
}

int CZYTopjM(int slot, int32_t* record, uint8_t* buffer) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, *record, kMacroTextMax, &len);
  if (rc != ST_OK || len > kMacroTextMax) return BLAN(330);
  KODbaze(slot, g_rec, len);
  std::memcpy(buffer, g_rec, static_cast<size_t>(len));
  return 0;
}

int CZYTdup(int slot) {
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.dupRec, kDupSize, &len);
  if (rc != ST_OK || len != kDupSize) return BLAN(885);
  DuplicateIndexRecord d;
  unpackDup(g_rec, d);
  if (d.count < 0 || d.count > kDupItems) return BLAN(885);
  for (int i = 0; i < d.count; ++i)
    if (d.items[i].element < 0 || d.items[i].element >= kMaxElements) return BLAN(885);
  IOPIdup = d;
  return 0;
}

int ZERstdw(int row) {
  if (row < 0 || row >= kLoanCategories) return 0;
  for (int16_t& v : OPIstd.rows[row]) v = 0;
  return 0;
}

int ZERstdn() {
  for (auto& name : OPIstd.statusNames) name[0] = 0;
  return 0;
}

int REOstdw() {
  int16_t old = OPIstd.version;
  OPIstd.version = kLoanStdVersion;
  if (old == 1) {
    int16_t w[11];
    for (int off = 2; off <= 20; off += 2) w[off / 2] = *loanWord(OPIstd, off);
    static const int kMoves[][2] = {{10, 2}, {2, 6}, {4, 8}, {6, 10}, {8, 12},
                                    {12, 14}, {14, 16}, {16, 18}, {18, 20}};
    for (const auto& mv : kMoves) *loanWord(OPIstd, mv[1]) = w[mv[0] / 2];
    *loanWord(OPIstd, 4) = 0;
    for (int r = 1; r < kLoanCategories; ++r) ZERstdw(r);
  }
  if (old <= 2) ZERstdn();
  return 0;
}

int CZYTstdw(int slot) {
  if (OPIorg.loanRec == 0) {
    OPIstd.version = kLoanStdVersion;
    for (int r = 0; r < kLoanCategories; ++r) ZERstdw(r);
    ZERstdn();
    return -1;
  }
  int32_t len = 0;
  int rc = readOrgRecord(slot, OPIorg.loanRec, kLoanStdSize, &len);
  if (rc == ST_OK) {
    int16_t version = loanStandardsVersion(g_rec);
    if (version <= 2) {
      unpackLoanStandards(g_rec, OPIstd);
      REOstdw();
      return 0;
    }
    if (version == kLoanStdVersion && len == kLoanStdSize) {
      unpackLoanStandards(g_rec, OPIstd);
      return 0;
    }
    if (version > kLoanStdVersion) {
      // Written by a newer program: kept in the file; this program works
      // with cleared standards.
      BLAN(890);
      OPIstd.version = kLoanStdVersion;
      OPIstd.setting2 = OPIstd.setting4 = 0;
      for (int r = 0; r < kLoanCategories; ++r) ZERstdw(r);
      ZERstdn();
      return -1;
    }
  }
  BLAN(890);
  ZAPstdw(slot, 2);
  return -1;
}
