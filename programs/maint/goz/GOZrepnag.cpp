// GOZrep's checks of a file before anything is taken from it: its header
// against the file (the type letter by the file's role, the block length
// the one its blocks were written with, mended only when it is certain),
// and, in the description file, every record the database needs readable
// whole as the file lies.
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "platform/dosfile.h"
#include "platform/stop.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/description.h"

namespace gozrep {

// The block heads of the file read with block data length L, within a
// file of (F - 128) / (L + 10) blocks: good, the heads of a record's block
// or of a clean free block; bad, any other; heads of zeros (a tail the
// system filled) count as neither.  firsts and frees count the first
// blocks of records and the free blocks among the good ones.  The file is
// read in growing steps; the tally stops at the first bad head when strict,
// else once the bad heads are plainly more than damage here and there, so
// a wrong length costs little.
struct Tally {
  int64_t good = 0;
  int64_t bad = 0;
  int32_t firsts = 0;
  int32_t frees = 0;
  // Bad heads that would be good but for a link past the blocks read (a
  // chain that ran into a part of the file now gone).
  int32_t past = 0;
};
// One head counted into the tally of a file of nb blocks read with L.
void tallyOne(Tally& t, const BlockHead& h, int32_t L, int64_t nb) {
  if (h.nextFree == 0 && h.next == 0 && h.length == 0) return;
  bool good;
  bool beyond;
  if (h.nextFree == 0) {
    good = h.length != 0 && h.length <= L && h.length >= -L && h.next >= 0;
    beyond = good && h.next > nb;
    good = good && !beyond;
    if (good && h.length > 0) ++t.firsts;
  } else {
    good = (h.nextFree == -1 || h.nextFree >= 1) && h.next == 0 && h.length == 0;
    beyond = good && h.nextFree > nb;
    good = good && !beyond;
    if (good) ++t.frees;
  }
  if (beyond) ++t.past;
  ++(good ? t.good : t.bad);
}

Tally tallyUnder(Stan& s, int32_t L, int64_t F, bool strict) {
  Tally t;
  const int64_t bb = L + kBlockHead;
  const int64_t nb = (F - kHeaderSize) / bb;
  if (nb < 1 || nb > kMaxBlocks) {
    t.bad = 1;
    return t;
  }
  // The header's own length is read whole once, its heads kept for the
  // record-chain check.
  if (L == s.RRrecl && !strict) {
    wczytajGlowy(s, L, static_cast<int32_t>(nb), false);
    for (int64_t n = 1; n <= nb; ++n) {
      const size_t i = static_cast<size_t>(n);
      if (s.hSt[i] & kGlowaNieczyt) {
        ++t.bad;
        continue;
      }
      BlockHead h;
      if (s.hSt[i] & kGlowaWolny) h = BlockHead{s.hLink[i], (s.hSt[i] & kGlowaCzysty) ? 0 : 1, 0};
      else h = BlockHead{0, s.hLink[i], s.hLen[i]};
      tallyOne(t, h, L, nb);
    }
    return t;
  }
  std::unique_ptr<uint8_t[]> buf;
  size_t room = 0;
  int64_t step = std::max<int64_t>(1, (64 << 10) / bb);
  const int64_t most = std::max<int64_t>(1, kWindow / bb);
  for (int64_t first = 1; first <= nb; first += step, step = std::min<int64_t>(step * 2, most)) {
    plat::take_stop();
    // Heads lying in a hole of a sparse file read as zeros, which count as
    // neither: the tally goes on at the block that holds the next data
    // (none: the heads are all read), so a file of 3 GB that is all hole
    // costs each length weighed one look, not 3 GB of reads.
    const int64_t data = plat::data_from(s.RRfd, blockOffset(static_cast<int32_t>(first), L));
    first = std::max<int64_t>(first, (data - kHeaderSize) / bb + 1);
    if (first > nb) break;
    const int64_t count = std::min<int64_t>(step, nb - first + 1);
    const size_t size = static_cast<size_t>(count * bb);
    if (size > room) {
      buf.reset(new uint8_t[size]);
      room = size;
    }
    if (plat::pread(s.RRfd, buf.get(), static_cast<uint32_t>(size), blockOffset(static_cast<int32_t>(first), L)) !=
        static_cast<int32_t>(size)) {
      ++t.bad;
      return t;
    }
    for (int64_t k = 0; k < count; ++k) tallyOne(t, unpackBlockHead(buf.get() + k * bb), L, nb);
    if (strict ? t.bad > 0 : t.bad > 16 && t.bad * 8 > t.good) return t;
  }
  return t;
}
// Every head good (and one at least).
bool sound(const Tally& t) { return t.good > 0 && t.bad == 0; }
// Good heads with no more bad ones than damage here and there leaves.
bool plausible(const Tally& t) { return t.good > 0 && t.bad * 8 <= t.good; }

// The block length in the header image of the file's journal, 0 when there
// is no journal or its image is not complete.
int32_t journalBlockLen(Stan& s) {
  const int fd = plat::open_plain(s.journal);
  if (fd < 0) return 0;
  uint8_t image[kHeaderSize] = {};
  const bool read = plat::pread(fd, image, kHeaderSize, 0) == kHeaderSize;
  plat::close_settled(fd);
  if (!read || journalMark(image) != kJournalMark) return 0;
  BlockFileHeader h;
  unpackHeader(image, h);
  return h.blockLen >= 1 && h.blockLen <= kMaxBlockLen ? h.blockLen : 0;
}

// Writes the header's block length and type letter (all that the check
// below repairs) at once, before btREST reads them: true when on the disk.
bool writeRoleAndLength(Stan& s) {
  uint8_t image[kHeaderSize] = {};
  packHeader(s.head, image);
  return plat::pwrite(s.RRfd, image + 20, 2, 20) == 2 && plat::pwrite(s.RRfd, image + 29, 1, 29) == 1 &&
         plat::datasync(s.RRfd) == 0;
}

// Whether every record of the document file, read with block data length
// L within a file of F bytes, is a stored document as the check tests it.
bool documentsUnder(Stan& s, int32_t L, int64_t F) {
  const int32_t savedL = s.RRrecl, savedBlocks = s.lblok;
  s.RRrecl = L;
  s.lblok = static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / (L + kBlockHead), kMaxBlocks));
  s.winCount = 0;
  std::vector<uint8_t> rec;
  bool documents = true;
  for (int32_t n = 1; n <= s.lblok && documents; ++n) {
    if ((n & 1023) == 0) plat::take_stop();
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) {
      documents = false;
      break;
    }
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree == 0 && h.length > 0) documents = GOZget(s, n, rec) == 0 && GOZopi(rec);
  }
  s.RRrecl = savedL;
  s.lblok = savedBlocks;
  s.winCount = 0;
  return documents;
}

// Whether the free chain the header gives (its head and count), walked in
// the file read with block data length L, is made of clean free blocks and
// ends after exactly the count.
bool freeChainUnder(Stan& s, int32_t L, int64_t F) {
  const int64_t bb = L + kBlockHead;
  const int64_t nb = (F - kHeaderSize) / bb;
  std::unordered_set<int32_t> seen;
  int32_t n = s.head.freeHead;
  // From the heads read already, when they are this file's with this
  // length.
  if (s.glowy(L, nb)) {
    for (int32_t walked = 0;; ++walked) {
      if (n == -1) return walked == s.head.freeCount;
      if (n < 1 || n > nb || walked >= s.head.freeCount || !seen.insert(n).second) return false;
      const uint8_t st = s.hSt[static_cast<size_t>(n)];
      if (!(st & kGlowaWolny) || !(st & kGlowaCzysty)) return false;
      n = s.hLink[static_cast<size_t>(n)];
    }
  }
  for (int32_t walked = 0;; ++walked) {
    if (n == -1) return walked == s.head.freeCount;
    if (n < 1 || n > nb || walked >= s.head.freeCount || !seen.insert(n).second) return false;
    if ((walked & 4095) == 4095) plat::take_stop();
    uint8_t head[kBlockHead];
    if (plat::pread(s.RRfd, head, kBlockHead, blockOffset(n, L)) != kBlockHead) return false;
    const BlockHead h = unpackBlockHead(head);
    if (h.nextFree == 0 || h.next != 0 || h.length != 0) return false;
    n = h.nextFree;
  }
}

// A block data length the file may have been written with, and what its
// blocks say of it: read with it, the file holds a whole number of blocks
// and each is sound (in the document file every record a document too),
// and how many of the header's witnesses it meets, 0 to 3: the record
// count, the free-block count, and the free chain from the header's head.
// A wrong length that reads as sound blocks (one-block documents read with
// a multiple of the block, or short ones with half of it) does not meet
// them all.
struct Dlugosc {
  int32_t L = 0;
  bool whole = false;
  int counts = 0;
};
constexpr int kAllCounts = 3;

Dlugosc weighed(Stan& s, int32_t L, const Tally& t, int64_t F) {
  Dlugosc d;
  d.L = L;
  d.whole = (F - kHeaderSize) % (L + kBlockHead) == 0 && sound(t) && (s.kind != 0 || documentsUnder(s, L, F));
  d.counts = (t.firsts == s.head.records ? 1 : 0) + (t.frees == s.head.freeCount ? 1 : 0) +
             (freeChainUnder(s, L, F) ? 1 : 0);
  return d;
}

// The block data length of a file of F bytes: the header's own, a mended
// one, or 0 when it cannot be known.  found: the state the file was found
// in (not Z: a write open left the header's counts as they were at its
// open, and may have appended blocks).
//   1. The header's length whose blocks are sound and meet every witness
//      of the header (its counts and its free chain) is taken at once.
//   2. Else every length whose blocks the file holds and read soundly
//      enough (damage here and there) is weighed: the one length whose
//      blocks are whole and meet every witness is taken.
//   3. Else the header's length stands when its blocks read soundly enough
//      and a write left the file open (its counts stale); or when no other
//      length meets more witnesses, and either it meets one (the others
//      damaged), or the file is shorter than its header counts (cut: the
//      blocks present are read, the rest is gone), or its length and block
//      count agree with the file and no other length meets any.
//   4. Else the one other length whose blocks are whole and meet the most
//      witnesses, one at least (or none, in a file a write left open), is
//      taken.
// Otherwise which length is right cannot be known.  A length taken so is
// the one the documents read with are the documents the file holds.
int32_t GOZdlugosc(Stan& s, int64_t F, char found) {
  const bool inRange = s.RRrecl >= 1 && s.RRrecl <= kMaxBlockLen;
  const int64_t counted = inRange ? kHeaderSize + static_cast<int64_t>(s.head.blocks) * (s.RRrecl + kBlockHead) : -1;
  std::vector<Dlugosc> all;
  const Dlugosc* own = nullptr;
  if (inRange) {
    const Tally t = tallyUnder(s, s.RRrecl, F, false);
    // The header's length, every head sound, the file whole blocks of it,
    // and all three witnesses met: taken at once.  (Its documents are the
    // record-chain check's to test; a wrong length that reads as sound
    // blocks does not meet the header's counts.)
    if (sound(t) && (F - kHeaderSize) % (s.RRrecl + kBlockHead) == 0 && t.firsts == s.head.records &&
        t.frees == s.head.freeCount && freeChainUnder(s, s.RRrecl, F))
      return s.RRrecl;
    if (plausible(t)) {
      all.push_back(weighed(s, s.RRrecl, t, F));
      if (all.back().whole && all.back().counts == kAllCounts) return s.RRrecl;
    }
  }
  for (int32_t L = 1; L <= kMaxBlockLen; ++L) {
    if (L == s.RRrecl || (F - kHeaderSize) % (L + kBlockHead) != 0) continue;
    const Tally t = tallyUnder(s, L, F, false);
    if (plausible(t)) all.push_back(weighed(s, L, t, F));
  }
  if (inRange && !all.empty() && all.front().L == s.RRrecl) own = &all.front();

  int best = 0;  // the most witnesses another length meets
  const Dlugosc* both = nullptr;
  int bothCount = 0;
  for (const Dlugosc& d : all) {
    if (&d != own) best = std::max(best, d.counts);
    if (d.whole && d.counts == kAllCounts) {
      both = &d;
      ++bothCount;
    }
  }
  if (bothCount == 1) return both->L;
  if (own != nullptr) {
    const bool cut = F < counted;
    const bool stale = found != 'Z';
    // A file a write left open holds counts of the write's start (or of a
    // repair stopped half-way): only a length that meets every witness
    // outweighs its own.
    if (stale) return s.RRrecl;
    if (own->counts >= 1 && best <= own->counts) return s.RRrecl;
    if (own->counts == 0 && best == 0 && (cut || (F == counted && own->whole))) return s.RRrecl;
    return 0;
  }
  const Dlugosc* one = nullptr;
  int top = -1, atTop = 0;
  for (const Dlugosc& d : all) {
    if (!d.whole) continue;
    if (d.counts > top) {
      top = d.counts;
      one = &d;
      atTop = 1;
    } else if (d.counts == top) {
      ++atTop;
    }
  }
  return atTop == 1 && (top >= 1 || found != 'Z') ? one->L : 0;
}

// The header checked against its file before anything is taken from it.
// The type letter follows from the file's place in the database.  The block
// length must be the one the file's blocks were written with (GOZdlugosc),
// whatever the state; when it cannot be known the file is refused and
// nothing in it changes.  A file found cut short is noted (obciety).
Naglowek GOZnagl(Stan& s, const char* path) {
  const int64_t F = plat::filelength(s.RRfd);
  // No block is left to read a length from, nor a record to keep: only a
  // copy gives the file back.  (An index file is made again, GOZnowyInd.)
  if (F <= kHeaderSize && s.kind != 2) {
    Lprintf1(0, L2("Zbiór nie zawiera żadnego bloku (długość $$$ bajtów) - zbioru nie zmieniono"),
             static_cast<int32_t>(F));
    RRwskok = 1;
    return Naglowek::kNoBlock;
  }
  const char role = s.kind == 2 || s.kind == 3 ? 'B' : 'D';
  s.naglTyp = 0;
  s.naglDl = false;
  if (s.head.type != role) {
    s.naglTyp = s.head.type != 0 ? s.head.type : '?';
    naglowekTyp(s, role, false);
    s.head.type = role;
    RRwskok = 1;
  }
  const bool inRange = s.RRrecl >= 1 && s.RRrecl <= kMaxBlockLen;
  const int64_t counted = kHeaderSize + static_cast<int64_t>(s.head.blocks) * (s.RRrecl + kBlockHead);
  // A file left open for writing beside its journal may be longer than its
  // header counts (the blocks the write appended, which the journal frees
  // again): the journal's copy of the header, taken at the open, is a
  // second witness of the length.
  const int32_t journalL = s.head.state != 'Z' ? journalBlockLen(s) : 0;
  const bool witnessed = inRange && journalL == s.RRrecl && F >= counted;
  if (!witnessed && F > kHeaderSize) {
    const int32_t L = GOZdlugosc(s, F, s.head.state);
    if (L == 0) {
      // An index file is made again (GOZ, GOZnowyInd), which says so; any
      // other file is refused as it is.
      Lprintf1(0, L2("Długość zbioru nie zgadza się z nagłówkiem (długość bloku $$$$$);"), s.RRrecl);
      Lprintf0(0, s.kind == 2 ? L2("nie można ustalić właściwej długości bloku")
                              : L2("nie można ustalić właściwej długości bloku - zbioru nie zmieniono"));
      RRwskok = 1;
      return Naglowek::kLength;
    }
    if (L != s.RRrecl) {
      s.naglL = s.RRrecl;
      s.naglDl = true;
      Lprintf2(0, L2("Błędna długość bloku w nagłówku zbioru: jest $$$$$, powinna być $$$$"), s.RRrecl, L);
      s.RRrecl = s.head.blockLen = static_cast<int16_t>(L);
      RRwskok = 1;
    } else if (F < counted && s.head.state == 'Z') {
      // Cut short: cut inside a block, or chains run past the end; the
      // blocks past it are gone with their records.  (A block count too
      // large alone leaves whole blocks and no link past them.)
      s.obciety = (F - kHeaderSize) % (s.RRrecl + kBlockHead) != 0 || tallyUnder(s, s.RRrecl, F, false).past > 0;
    }
  } else if (!inRange) {
    Lprintf1(0, L2("Błędna długość bloku w nagłówku zbioru ($$$$)"), s.RRrecl);
    return Naglowek::kLength;
  }
  if (naglowekDoZapisu(s)) {
    GOZkom();
    // Nothing is written before the decision: a description that lacks
    // records the database needs, read with the length found, is refused
    // with its header as it was.  (One left open is decided after the
    // replay of its journal, which needs the length on the disk.)
    if (s.kind == 1 && s.head.state == 'Z' && GOZopisOdmowa(s, path)) return Naglowek::kOpis;
  }
  return Naglowek::kGood;
}

bool naglowekDoZapisu(const Stan& s) { return s.naglTyp != 0 || s.naglDl; }

// The type letter's line: as found (wrong, to be role) or as mended.
void naglowekTyp(const Stan& s, char role, bool mended) {
  Lprintf0(0, L2("Błędny typ zbioru w nagłówku: "));
  char text[40];
  const unsigned char was = static_cast<unsigned char>(s.naglTyp);
  std::snprintf(text, sizeof text, mended ? L2("jest '%c', poprawiono na '%c'") : L2("jest '%c', powinien być '%c'"),
                was >= 0x20 && was < 0x7F ? was : '?', role);
  Lprintf0(-1, text);
}

bool GOZnaglZapisz(Stan& s) {
  if (!naglowekDoZapisu(s)) return true;
  if (!writeRoleAndLength(s)) {
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZponownie(lastErrno());
    return false;
  }
  if (s.naglTyp != 0) naglowekTyp(s, s.head.type, true);
  if (s.naglDl)
    Lprintf2(0, L2("Błędna długość bloku w nagłówku zbioru: jest $$$$$, poprawiono na $$$$"), s.naglL, s.RRrecl);
  s.naglTyp = 0;
  s.naglDl = false;
  return true;
}

// ------------------------------------------------ the description's records

// Reads the record that starts at block first of the open file as it lies,
// F bytes long (a file cut inside a block holds that block's head and the
// data before the cut): true, its bytes in out, when every block of its
// chain is there up to the end of its data, in use, the first a record's
// first block and the others continuations, and none was met before
// (blocks: those of the records read so far).
bool recordInFile(Stan& s, int32_t first, int64_t F, std::unordered_set<int32_t>& blocks, std::vector<uint8_t>& out) {
  out.clear();
  for (int32_t n = first;;) {
    if (n < 1 || n > kMaxBlocks || !blocks.insert(n).second) return false;
    const int64_t at = blockOffset(n, s.RRrecl);
    uint8_t head[kBlockHead];
    if (at + kBlockHead > F || plat::pread(s.RRfd, head, kBlockHead, at) != kBlockHead) return false;
    const BlockHead h = unpackBlockHead(head);
    const bool wrong = n == first ? h.length < 1 || h.length > s.RRrecl : h.length >= 0 || h.length < -s.RRrecl;
    if (h.nextFree != 0 || wrong) return false;
    const int32_t len = h.length < 0 ? -h.length : h.length;
    const size_t was = out.size();
    out.resize(was + static_cast<size_t>(len));
    if (at + kBlockHead + len > F ||
        plat::pread(s.RRfd, out.data() + was, static_cast<uint32_t>(len), at + kBlockHead) != len)
      return false;
    if (h.next == 0) return true;
    n = h.next;
  }
}

// The records of the open description file that the database needs: the
// OrgRecord (record 5) and every record it names: the structure and the
// index table, which every database has, and, where it names them, the
// sort keys, the questions, the macro directory and the text of each macro
// listed there, the mask names, the loan standards, the duplicate index
// and each mask.  Nothing else holds their content: one that cannot be
// read whole from the file as it lies is lost, and no repair of the file
// gives it back.  How many are lost (the OrgRecord lost counts as one:
// nothing else can be known then); 0 when every one is whole.
int32_t GOZopisBraki(Stan& s) {
  const int64_t F = plat::filelength(s.RRfd);
  std::unordered_set<int32_t> blocks;
  std::vector<uint8_t> rec;
  OrgRecord org;
  if (!recordInFile(s, kOrgRecordNo, F, blocks, rec) || rec.size() != kOrgSize || !unpackOrgRecord(rec.data(), org))
    return 1;
  orgMaskRecordsAbsolute(org);
  int32_t lost = (org.structRec == 0 ? 1 : 0) + (org.indexRec == 0 ? 1 : 0);
  std::vector<int32_t> named;
  for (int32_t r : {org.structRec, org.indexRec, org.sortRec, org.questionRec, org.macroRec, org.maskNameRec,
                    org.loanRec, org.dupRec})
    if (r != 0) named.push_back(r);
  for (int32_t r : org.maskRec)
    if (r != 0) named.push_back(r);
  std::set<int32_t> read;
  for (size_t i = 0; i < named.size(); ++i) {
    const int32_t r = named[i];
    if (!read.insert(r).second) continue;
    if (!recordInFile(s, r, F, blocks, rec)) {
      ++lost;
      continue;
    }
    if (r != org.macroRec || rec.size() != kMacroDirSize) continue;
    MacroDirectory d;
    unpackMacroDirectory(rec.data(), d);
    for (const MacroEntry& e : d.e)
      if (macroNamed(e) && macroTextRecord(e) != 0) named.push_back(macroTextRecord(e));
  }
  return lost;
}

// The description file at path (open) refused when records the database
// needs are lost (GOZopisBraki): the protocol says so, and that only a copy
// gives them back; the file is left as it lies for the rest of the run.
// true when refused.
bool GOZopisOdmowa(Stan& s, const char* path) {
  const int32_t lost = GOZopisBraki(s);
  if (lost == 0) return false;
  const int64_t F = plat::filelength(s.RRfd);
  const bool cut = F < kHeaderSize + static_cast<int64_t>(s.head.blocks) * s.blockBytes() ||
                   (F - kHeaderSize) % s.blockBytes() != 0;
  Lprintf1(0, cut ? L2("Zbiór obcięty; brak w nim rekordów opisu bazy: $$$$$ - zbioru nie zmieniono")
                  : L2("Uszkodzone rekordy opisu bazy: $$$$$ - zbioru nie zmieniono"),
           lost);
  GOZniezrobione(s.name, L2("brak w nim rekordów, których baza potrzebuje"), 0, true);
  RRwskok = 1;
  pozostaw(s, path);
  return true;
}

}  // namespace gozrep
