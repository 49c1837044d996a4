#include "loans/lib/JOXOPI.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXSZU.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/ascii.h"

namespace loans {

OrgRecord OPIorgD[2];
StructureTable OPIstrD[2];
MaskRecord OPInazD[2];
int nrmasD[2] = {};
uint16_t wsknazD[2] = {};
int kminD[2] = {}, kmaxD[2] = {};
int8_t wsklitD[2] = {};
int nrjox[10] = {};
IndexTable OPIindC;
OrderedIndexList OPIindD[2];
int OPIindN[2] = {20, 20};
LoanStandards OPIstdD;
char NAZbazK[46] = {}, NAZbazC[46] = {};
int NAZbazKd = 0, NAZbazCd = 0;
int SygSlu = 0;
LoansDocument OPIdokD;
int firstIndex[2] = {};
int BUF1baz = 0;
int32_t BUF1nrd = 0;

namespace {

uint8_t rec[kMaskRoom + 2];
int combined = 0;  // entries of OPIindC in use

int readOrg(int d, int32_t number, int32_t room, int32_t* len) {
  *len = room;
  if (number <= 0) return ST_BADNUMBER;
  return GETREC(id[d][2], number, rec, len);
}

bool isSub(int d, int e) { return e >= 0 && e < OPIstrD[d].count && (OPIstrD[d].el[e].flags & kElemSubfield); }

int firstWith(int d, uint8_t flag) {
  for (int e = 0; e < OPIstrD[d].count; ++e)
    if (OPIstrD[d].el[e].flags & flag) return e;
  return -1;
}

}  // namespace

void OPIust(int d) { wsklitM = wsklitD[d == 1 ? 1 : 0]; }

void OPIkod(char* text, int n, int from, int d) {
  const int to = wsklitD[d == 1 ? 1 : 0];
  if (from == to || from < 0 || from > 3 || to < 0 || to > 3) return;
  for (int i = 0; i < n; ++i)
    text[i] = static_cast<char>(::WGtab(static_cast<uint8_t>(text[i]), 2 * from + 3, 2 * to + 3, 4));
}

int OTWbla(int d, const char* name, const char* text, int code) {
  // The engine's line above the message, which says what failed; a file
  // another program went on writing for longer than the open waited (or
  // the operator stopped the wait) is named as busy, not as failed.  A run
  // nobody watches ends at it, its files closed.
  const int err = errno;
  ::BLAotwNie(false, [&] {
    CLREKRi(23);
    if (code == ST_BUSY) {
      EKRpri1(2300, name);
      text = MZ("NIE MOŻNA OTWORZYĆ BAZY: baza chwilowo zajęta");
    } else if (code == ST_OSERR) {
      // What the system refused (a folder, a pipe or a device in the
      // file's place, no rights), in words, with the file's name.
      EKRpri1(2300, (std::string(name) + ": " + ::BLAsys(err)).c_str());
    } else {
      EKRpri1(2300, JOXtekstOtw(name, code).c_str());
    }
    BLAD(text);
  });
  ZAMbaz(d);
  return -1;
}

int OTWbaz0(int d, char opis, char dok, char ind, char jox) {
  const char* names = PTRB0;
  if (opis) {
    OPIorgD[d] = OrgRecord{};
    int32_t bl = 0;
    int rc = JOXczekajac([&] { return OPENF(names + 200, asciiUpper(opis), &id[d][2], &bl); });
    if (rc != ST_OK) return OTWbla(d, names + 200, MZ("BŁĄD PRZY OTWIERANIU ZBIORU ORG"), rc);
  }
  if (dok) {
    int32_t bl = 0;
    int rc = JOXczekajac([&] { return OPENF(names, asciiUpper(dok), &id[d][0], &bl); });
    if (rc != ST_OK) return OTWbla(d, names, MZ("BŁĄD PRZY OTWIERANIU KATALOGU"), rc);
  }
  if (ind) {
    int rc = JOXczekajac([&] { return OPENX(names + 100, asciiUpper(ind), &id[d][1]); });
    if (rc != ST_OK) return OTWbla(d, names + 100, MZ("BŁĄD PRZY OTWIERANIU INDEKSU"), rc);
  }
  if (d == 0 && jox) {
    // The loans file that cannot be opened ends a run nobody watches, as
    // its database's files do.
    if (::BLAotwaj(false, [&] { return OTWbazw(names + 2000, jox); }) != 0) {
      ZAMbaz(d);
      return -1;
    }
  }
  // The base path: the description's name without its extension, of at
  // most 45 characters as every program takes a database's path (its place
  // holds 45); the extension is not counted.
  size_t n = std::strlen(names + 200);
  if (n < 4 || n - 4 > 45) {
    ZAMbaz(d);
    return BLAN(665);
  }
  char* base = d ? NAZbazC : NAZbazK;
  std::memcpy(base, names + 200, n - 4);
  base[n - 4] = 0;
  (d ? NAZbazCd : NAZbazKd) = static_cast<int>(n - 4);
  if (d == 0) {
    std::snprintf(NAZbaz, sizeof NAZbaz, "%s", base);
    NAZbazDL = static_cast<int>(std::strlen(NAZbaz));
  }
  return 0;
}

int ZAMbaz(int d) {
  if (id[d][0] > 0) CLOSEF(id[d][0]);
  if (id[d][1] > 0) CLOSEX(id[d][1]);
  if (id[d][2] > 0) CLOSEF(id[d][2]);
  id[d][0] = id[d][1] = id[d][2] = 0;
  if (d == 0) {
    ZAMjox();
    // The next pair's loans file is judged afresh.
    JOXspojnyZapomnij();
    // The pair's work ends here: the loans file's journal kept between
    // write opens (access letter Z) holds nothing once the file is closed,
    // and goes (another desk's next write open makes it anew).
    JOXpuscKronike();
    // The look at the file before the removal takes its write lock for a
    // moment: under the books database's lock, so that another desk's
    // write open (made under the same lock) never meets it and is refused.
    // The lock is taken only for a journal there to remove (none is made
    // on a disk that took no write open, and one another desk holds is
    // its own), and only tried, without a wait: one not had at once
    // leaves the journal for the next write open, which takes it over.
    // One held by another desk is passed over without a word; a lock file
    // the disk did not take is a failed write of the run, said with its
    // reason and the lock's path.
    if (JOXopc.journal && NAZbaz[0] != 0 && JOXkronikaBezczynna(JOXnaz())) {
      if (FDsem != -1 || (wskop3 & 0x40) == 0) {
        btIdleJournalRemove(JOXnaz());
      } else {
        int got = -1;
        int refused = 0;
        {
          plat::WriteTrial trial;
          got = SemaProba();
          if (got != 0 && trial.failure() != 0) {
            refused = trial.failure();
            trial.fail();
          }
        }
        if (got == 0) {
          btIdleJournalRemove(JOXnaz());
          ::Sema(1);
        } else if (refused != 0) {
          SemaNieMozna(refused);
        }
      }
    }
  }
  if (BUF1baz == d + 1) BUF1baz = 0, BUF1nrd = 0;
  return 0;
}

int CZYTopio(int d) {
  int32_t len = 0;
  int rc = readOrg(d, kOrgRecordNo, kOrgSize + 1, &len);
  if (rc != ST_OK) {
    const std::string org = std::string(d ? NAZbazC : NAZbazK, static_cast<size_t>(d ? NAZbazCd : NAZbazKd)) + ".org";
    return OTWbla(d, org.c_str(), MZ("BŁĄD PRZY CZYTANIU METRYKI ZBIORU ORG"), rc);
  }
  if (len != kOrgSize || !unpackOrgRecord(rec, OPIorgD[d])) return BLAN(280);
  wsklitD[d] = static_cast<int8_t>(OPIorgD[d].codePage);
  orgMaskRecordsAbsolute(OPIorgD[d]);
  int left = 0;
  for (int m = 0; m < kMasks; ++m) {
    if (MISTA[d][m]) OPIorgD[d].maskRec[m] = 0;
    if (OPIorgD[d].maskRec[m]) ++left;
  }
  if (!left) return BLAN(620);
  return 0;
}

int CZYTopit(int d) { return firstWith(d, kElemLoanId); }

int CZYTopix(int d) { return firstWith(d, kElemLoanStatus); }

int CZYTopis(int d) {
  int32_t len = 0;
  int rc = readOrg(d, OPIorgD[d].structRec, kStructRoom, &len);
  if (rc != ST_OK) return BLAN(405);
  if (len < 2 || (len - 2) % 6 != 0 || !unpackStructure(rec, len, OPIstrD[d])) return BLAN(335);
  StructureTable& s = OPIstrD[d];
  int ide = CZYTopit(d);
  if (ide < 0) return BLAN(d ? 80 : 85);
  nrjox[d ? 2 : 0] = ide;
  int f = ide;
  while (f > 0 && isSub(d, f)) --f;
  nrjox[d ? 7 : 6] = f;
  nrjox[d ? 9 : 8] = CZYTopix(d);
  if (d == 1) {
    // The three pseudo-elements must fit the table.
    if (s.count > kMaxElements - 3) return BLAN(675);
    nrjox[1] = s.count;
    for (int k = 0; k < 3; ++k) {
      s.el[s.count + k] = StructureElement{};
      s.el[s.count + k].flags = k ? kElemSubfield : 0;
    }
    s.count = static_cast<int16_t>(s.count + 3);
  }
  return 0;
}

int CZYTopin(int d, int mask) {
  if (mask == -1) mask = OPIorgD[d].defaultMask;
  if (mask < 0 || mask > 31) mask = 0;
  auto readMask = [&](int m) {
    int32_t len = 0;
    if (readOrg(d, OPIorgD[d].maskRec[m], kMaskRoom, &len) != ST_OK) return false;
    return unpackMask(rec, len, OPInazD[d]);
  };
  if (!readMask(mask)) {
    if (mask == 0) return BLAN(390);
    BLAN(415);
    mask = 0;
    if (!readMask(0)) return BLAN(390);
  }
  nrmasD[d] = mask;
  wsknazD[d] = OPInazD[d].flags;
  MaskRecord& m = OPInazD[d];
  int n = d == 1 ? nrjox[1] : OPIstrD[d].count;
  if (m.count > n) m.count = static_cast<int16_t>(n);
  CZopin1(d);
  if (d == 1) return CZopin2();
  return 0;
}

int CZopin1(int d) {
  MaskRecord& m = OPInazD[d];
  // Smallest and largest order; identifier and status always shown.
  kminD[d] = 512;
  kmaxD[d] = 0;
  for (int e = 0; e < m.count; ++e) {
    if (isSub(d, e)) continue;
    kminD[d] = m.el[e].order < kminD[d] ? m.el[e].order : kminD[d];
    kmaxD[d] = m.el[e].order > kmaxD[d] ? m.el[e].order : kmaxD[d];
  }
  for (int e : {nrjox[d ? 2 : 0], nrjox[d ? 9 : 8]}) {
    if (e < 0 || e >= m.count) continue;
    m.el[e].flags = static_cast<uint8_t>(m.el[e].flags & ~kMaskHidden);
    int f = e;
    while (f > 0 && isSub(d, f)) --f;
    m.el[f].flags = static_cast<uint8_t>(m.el[f].flags & ~kMaskHidden);
  }
  return 0;
}

int CZopin2() {
  MaskRecord& m = OPInazD[1];
  // The three elements must fit the table (10000 elements).
  if (m.count > kMaxElements - 3) return BLAN(675);
  const int c = m.count;
  MaskElement pe[3] = {};
  pe[0].order = static_cast<uint16_t>(kmaxD[1]);
  pe[0].flags = 1;
  pe[0].nameLen = 4;
  std::memcpy(pe[0].name, "STAN", 4);
  pe[1].flags = SygSlu ? 1 : 0;
  pe[1].nameLen = 1;
  pe[1].name[0] = '_';
  if (!SygSlu) pe[1].shortName[0] = ':', pe[1].shortName[1] = ' ';
  pe[2].flags = 1;
  pe[2].nameLen = 1;
  pe[2].name[0] = ' ';
  for (int k = 0; k < 3; ++k) m.el[c + k] = pe[k];
  m.count = static_cast<int16_t>(c + 3);
  // The structure's three pseudo-elements written again beside them.
  StructureTable& s = OPIstrD[1];
  for (int k = 0; k < 3 && nrjox[1] + k < kMaxElements; ++k) {
    s.el[nrjox[1] + k] = StructureElement{};
    s.el[nrjox[1] + k].flags = k ? kElemSubfield : 0;
  }
  return 0;
}

int CZYTopii(int d) {
  int32_t len = 0;
  int rc = readOrg(d, OPIorgD[d].indexRec, kIndexRoom, &len);
  if (rc != ST_OK) return BLAN(395);
  IndexTable t;
  if (!unpackIndexTable(rec, len, t)) return BLAN(330);
  if (d == 0) {
    combined = 0;
    std::memset(&OPIindC, 0, sizeof OPIindC);
  }
  OrderedIndexList& l = OPIindD[d];
  l.count = 0;
  for (int i = 1; i < t.count && combined < kMaxIndexes; ++i) {
    OPIindC.e[combined] = t.e[i];
    if (t.e[i].keyLen > 0) {
      l.index[l.count] = static_cast<uint8_t>(combined);
      l.slot[l.count] = static_cast<uint8_t>(d);
      ++l.count;
    }
    ++combined;
  }
  OPIindC.count = static_cast<int16_t>(combined);
  firstIndex[d] = d ? combined - (t.count - 1) : 0;
  // Display order, then the entry's chosen indexes first.
  CZYTij1(d);
  CZYTij3(d);
  if (l.count > liind[d]) l.count = static_cast<int16_t>(liind[d]);
  // The identifier index.
  const int base = firstIndex[d];
  int want = base + OPIstrD[d].el[nrjox[d ? 2 : 0]].index - 1;
  int pos = -1;
  for (int j = 0; j < l.count; ++j)
    if (l.index[j] == want) pos = j;
  if (pos < 0) return BLAN(d ? 90 : 95);
  nrjox[d ? 4 : 3] = pos;
  if (d == 0) OPIind = t;
  // Each side's identifiers are coded as its own identifier index keys
  // them.
  KLUkodUst(d, &OPIindC.e[want]);
  return 0;
}

int CZYTij1(int d) {
  OrderedIndexList& l = OPIindD[d];
  for (int i = 1; i < l.count; ++i)
    for (int j = i; j > 0 && OPIindC.e[l.index[j - 1]].order > OPIindC.e[l.index[j]].order; --j)
      std::swap(l.index[j - 1], l.index[j]);
  return 0;
}

int CZYTij3(int d) {
  OrderedIndexList& l = OPIindD[d];
  const uint8_t* chosen = reinterpret_cast<const uint8_t*>(PTRB0) + (d ? kEntryIndexesReaders : kEntryIndexesBooks);
  int front = 0;
  for (int k = 0; k < chosen[0] && k < kEntryIndexesMax; ++k) {
    const int want = firstIndex[d] + chosen[1 + k] - 1;
    for (int j = front; j < l.count; ++j)
      if (l.index[j] == want) {
        const uint8_t v = l.index[j];
        for (int q = j; q > front; --q) l.index[q] = l.index[q - 1];
        l.index[front++] = v;
        break;
      }
  }
  return 0;
}

int CZYTstdw(int d) {
  auto defaults = [] {
    std::memset(&OPIstdD, 0, sizeof OPIstdD);
    OPIstdD.version = kLoanStdVersion;
  };
  if (OPIorgD[d].loanRec == 0) {
    defaults();
    return 0;
  }
  int32_t len = 0;
  int rc = readOrg(d, OPIorgD[d].loanRec, kLoanStdSize, &len);
  if (rc == ST_OK && len >= 2) {
    int16_t v = loanStandardsVersion(rec);
    if ((v == 1 || v == 2) && len <= kLoanStdSize) {
      std::memset(rec + len, 0, static_cast<size_t>(kLoanStdSize - len));
      unpackLoanStandards(rec, OPIstdD);
      // The core's upgrade works on its own copy.
      LoanStandards keep = OPIstd;
      OPIstd = OPIstdD;
      REOstdw();
      OPIstdD = OPIstd;
      OPIstd = keep;
      return 0;
    }
    if (v == kLoanStdVersion && len == kLoanStdSize) {
      unpackLoanStandards(rec, OPIstdD);
      return 0;
    }
  }
  BLAN(410);
  OPIorgD[d].loanRec = 0;
  defaults();
  return -1;
}

int CZYTopi(int d, int mask) {
  if (CZYTopio(d) != 0) return -1;
  if (d == 0) CZYTstdw(0);
  if (CZYTopis(d) != 0 || CZYTopin(d, mask) != 0 || CZYTopii(d) != 0) return -1;
  return 0;
}

int WYKON2m(int d) {
  int result = 0;
  int any = 0;
  for (int r = 0; r < MenNaz3 / 12; ++r) any |= MenNazR[r].db == d;
  if (!any) return 0;
  uint8_t keep[32];
  std::memcpy(keep, MISTA[d], 32);
  std::memset(MISTA[d], 0, 32);
  bool ok = CZYTopio(d) == 0 && CZYTopis(d) == 0 && CZYTopin(d, 0) == 0;
  std::memcpy(MISTA[d], keep, 32);
  for (int r = 0; r < MenNaz3 / 12; ++r) {
    DeferredName& n = MenNazR[r];
    if (n.db != d) continue;
    int found = -1;
    const MaskRecord& m = OPInazD[d];
    int count = d ? nrjox[1] : OPIstrD[d].count;
    for (int e = 0; ok && e < count && found < 0; ++e) {
      if (isSub(d, e) || m.el[e].nameLen < 3 || std::memcmp(m.el[e].name, n.name, 3) != 0) continue;
      if (m.el[e].nameLen > 3 && m.el[e].name[3] != ' ' && static_cast<uint8_t>(m.el[e].name[3]) != kNameFiller)
        continue;
      if (n.name[3] == '.') {
        found = e;
      } else if (n.name[3] == '^') {
        found = e + 1;
      } else {
        for (int s = e + 1; s < count && isSub(d, s); ++s)
          if (m.el[s].nameLen >= 1 && m.el[s].name[0] == n.name[3]) {
            found = s;
            break;
          }
        if (found < 0) break;
      }
    }
    if (found < 0) {
      char t[16];
      std::snprintf(t, sizeof t, "(%c%c%c/%c)", n.name[0], n.name[1], n.name[2], n.name[3]);
      EKRpri1(2353, t);
      BLADa(MZ("Niepoprawna nazwa pola / podpola w bazospisie; nr.kol.:"), r + 1);
      *n.target = -1;
      result = -1;
    } else {
      *n.target = found;
    }
  }
  return result;
}

int CZYTbaz(int d, int32_t n) {
  if (n <= 0) return -1;
  int32_t len = DLBUF1;
  int rc = GETREC(id[d][0], n, PTRB2, &len);
  if (rc == ST_NORECORD) return 1;
  if (rc == ST_BADNUMBER) return -1;
  if (rc != ST_OK) {
    if (rc == ST_OSERR) {
      BLAwewy();
      return 1;
    }
    FATAL(rc, 2);
  }
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  if (len <= kDocHeaderSize || len >= DLBUF1) {
    BLAN(635);
    return 1;
  }
  DocumentHeader h;
  unpackDocHeader(b + len - kDocHeaderSize, h);
  int32_t dir = len - kDocHeaderSize - kDocEntrySize * h.count;
  if (h.count < 1 || h.count > 19999 || dir < 1) {
    BLAN(635);
    return 1;
  }
  OPIdokD.count = h.count;
  OPIdokD.textEnd = dir;
  for (int i = 0; i < h.count; ++i) {
    ElementEntry e;
    unpackDocEntry(b + dir + kDocEntrySize * i, e);
    OPIdokD.element[i] = e.element;
    OPIdokD.position[i] = e.position;
  }
  BUF1baz = d + 1;
  BUF1nrd = n;
  return 0;
}

int DAJodsD(int d) {
  if (d != 0 && d != 1) return -1;
  int32_t ref = 0;
  if (SZUnr(d, d == 0 ? PTRsygWL : PTRideWP, &ref) != 0) return -1;
  nrdok[d] = ref;
  return 0;
}

}  // namespace loans
