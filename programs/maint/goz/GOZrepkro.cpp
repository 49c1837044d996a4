// GOZrep's steps on the open file after its header and journal: the
// length made a whole number of blocks, the record-chain check that frees
// what no record and no free chain accounts for (each block copied to the
// salvage file first), the new free chain, and for the index file the
// check of its directory and, when it is damaged, its emptying and its
// indexes defined again from the description.
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace gozrep {

// The state of a file found left open by a write put back on the disk (a
// byte in place) before a step that cannot be finished leaves it: the next
// run takes it up as this one did, its chains checked whatever the answers
// and the keys compared with the documents.
void keepOpenMark() {
  if (!RRforced || RRfd < 0) return;
  const char open = 'M';
  if (plat::pwrite(RRfd, &open, 1, kStateAt) != 1 || plat::datasync(RRfd) != 0) {
    // The step that stopped has said to run GOZ again; the run ends with 1
    // all the same.
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZkod = 1;
  }
}

// Length: the file made a whole number of blocks, the block count set.
// false when the blanks that make its last block whole cannot be written
// (reported): the file is as it was.
bool GOZ1() {
  const int64_t F = plat::filelength(RRfd);
  const int32_t bb = blockBytes();
  if (F - kHeaderSize <= 0) {
    Lprintf1(0, L2("BŁĄD długości zbioru, r1 =$$$$$$$"), static_cast<int32_t>(F - kHeaderSize));
    RRwskok = 1;
    GOZkom();
    lblok = 0;
    return true;
  }
  int64_t body = F - kHeaderSize;
  const int64_t rest = body % bb;
  if (rest != 0) {
    const int32_t add = static_cast<int32_t>(bb - rest);
    const std::vector<uint8_t> blanks(static_cast<size_t>(add), ' ');
    errno = 0;
    const int32_t put = plat::pwrite(RRfd, blanks.data(), static_cast<uint32_t>(add), F);
    if (put == add) {
      Lprintf0(0, L2("Niepoprawna długość zbioru: "));
      Lprintf1(-1, L2("dopisano na końcu $$$$$$$ bajtów"), add);
      body += add;
    } else {
      // A short write gives no reason of its own: the disk is full.  What
      // part of the blanks was written is cut off again.
      const int err = put < 0 && errno != 0 ? errno : ENOSPC;
      plat::truncate(RRfd, F);
      Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), static_cast<int32_t>(body / bb + 1), err);
      GOZponownie(err);
      RRwskok = 1;
      return false;
    }
    GOZkom();
  }
  const int64_t count = std::min<int64_t>(body / bb, kMaxBlocks);
  lblok = static_cast<int32_t>(count);
  if (RRhead.blocks != lblok) {
    Lprintf0(0, L2("Niepoprawna liczba rekordów w zbiorze: "));
    Lprintf2(-1, L2("jest $$$$$$$, poprawiono na $$$$$$$"), RRhead.blocks, lblok);
    RRhead.blocks = lblok;
    GOZkom();
  }
  return true;
}

// Follows the chain of the record whose first block is first.
bool GOZrek(int32_t first) {
  lista.assign(1, first);
  int32_t cur = first;
  bool broken = false;
  for (;;) {
    const uint8_t* b = WZb(cur);
    if (b == nullptr) break;  // ends the record as if the chain ended
    const int32_t next = unpackBlockHead(b).next;
    if (next == 0) break;
    if (next < 1 || next > lblok || bit(next)) {
      broken = true;
      break;
    }
    setBit(next);
    lista.push_back(next);
    const uint8_t* nb = WZb(next);
    if (nb == nullptr) break;
    if (unpackBlockHead(nb).length >= 0) {
      broken = true;
      break;
    }
    cur = next;
  }
  if (!broken) {
    ++RRrecords;
    return true;
  }
  scanMessage();
  Lprintf0(0, L2("Błędny ciąg rekordów, rekordy zostaną zwolnione"));
  RRwskok = 1;
  for (int32_t n : lista) {
    Lprintf1(0, L2("Zwalniany rekord $$$$$$$; "), n);
    const uint8_t* b = WZb(n);
    if (b == nullptr) {
      pushFree(n);  // nothing of it can be read, nothing can be kept
      continue;
    }
    const std::vector<uint8_t> copy(b, b + blockBytes());
    if (!GOZpus1(n, copy.data())) return false;
  }
  return true;
}

// The scan of every block: false when a salvage copy could not be written.
bool GOZ2a(int kind) {
  std::vector<uint8_t> rec;
  std::vector<uint8_t> image;
  for (int32_t n = 1; n <= lblok; ++n) {
    progress(n, false);
    if (bit(n)) continue;
    const uint8_t* b = WZb(n);
    if (b == nullptr) {
      scanMessage();
      Lprintf2(0, L2("Błąd przy odczycie rekordu $$$$$$$   (RRrc =$$$$)"), n, lastErrno());
      RRwskok = 1;
      GOZkom();
      continue;
    }
    image.assign(b, b + blockBytes());
    BlockHead h = unpackBlockHead(image.data());
    if (kind == 0 && h.nextFree == 0 && h.length > 0) {
      const int got = GOZget(n, rec);
      if (got == 2 || (got == 0 && !GOZopi(rec))) {
        scanMessage();
        Lprintf1(0, L2("Błąd przy rozpakowaniu rekordu $$$$$$$"), n);
        h = BlockHead{1, 1, 1};
      }
    }
    if (h.nextFree != 0) {
      if (h.next == 0 && h.length == 0) pushFree(n);
      else if (!GOZpus1(n, image.data())) return false;
    } else if (h.length < 0 && h.length >= -RRrecl) {
      continue;  // a continuation block: its record's chain accounts for it
    } else if (h.length == 0 || h.length < -RRrecl || h.length > RRrecl) {
      if (!GOZpus1(n, image.data())) return false;
    } else {
      setBit(n);
      if (!GOZrek(n)) return false;
    }
    setBit(n);
  }
  progress(lblok, true);
  return true;
}

// Frees the blocks no record and no free chain accounted for.
bool GOZ2b() {
  for (size_t w = 0; w < MAPA.size(); ++w) {
    if (MAPA[w] == ~uint64_t{0}) continue;
    for (int k = 0; k < 64; ++k) {
      const int32_t n = static_cast<int32_t>(w * 64 + k + 1);
      if (n > lblok) return true;
      if (bit(n)) continue;
      setBit(n);
      scanMessage();
      Lprintf1(0, L2("Rekord $$$$$$$ zostanie zwolniony; "), n);
      RRwskok = 1;
      const uint8_t* b = WZb(n);
      if (b == nullptr) {
        pushFree(n);
        continue;
      }
      const std::vector<uint8_t> copy(b, b + blockBytes());
      if (!GOZpus1(n, copy.data())) return false;
    }
  }
  return true;
}

// Reads the index directory: the duplicates letter of each index.
void CZYTmet() {
  RRdups.clear();
  std::unordered_set<int32_t> seen;
  for (int32_t r = RRhead.firstDir; r >= 1 && r <= lblok && seen.insert(r).second;) {
    const uint8_t* b = WZb(r);
    if (b == nullptr) return;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree != 0 || h.length <= 0) return;
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (!d.marked) return;
    for (int i = 0; i < d.count && dirEntryOffset(i + 1) <= h.length; ++i) {
      IndexDescriptor desc;
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), desc);
      RRdups[std::string(desc.symbol, 2)] = desc.dups;
    }
    r = d.next;
  }
}

// Empties a damaged index file: every block, each copied first, goes onto
// a new free chain.
bool GOZ2c() {
  Lprintf0(0, L2("Zbiór indeksów jest błędny; indeksy zostaną usunięte"));
  GOZkom();
  CZYTmet();
  RRhead.indexCount = 0;
  RRhead.firstDir = 0;
  RRfreed.clear();
  RRrecords = 0;
  RRfreeCount = 0;
  RRfreeHead = -1;
  Lprintf0(0, L2("zwalniany rekord: "));
  const int at = NrWie - 100 + 18;
  for (int32_t n = 1; n <= lblok; ++n) {
    if ((n & 1023) == 0 || n == lblok) {
      char num[12];
      std::snprintf(num, sizeof num, "%7ld", static_cast<long>(n));
      EKRdisT(at / 100 * 80 + at % 100, num, 7);
    }
    const uint8_t* b = WZb(n);
    if (b == nullptr) continue;
    if (!holdsData(b)) {
      const BlockHead h = unpackBlockHead(b);
      if (h.nextFree == 0) ++RRzera;  // free blocks are counted as before
    } else if (!salvage(n, b)) {
      return false;
    }
    pushFree(n);
  }
  return true;
}

// Whether the file's own free chain, from the head its header gives, is
// made of exactly the blocks the check found free, each a clean free
// block: then it is kept in its own order and nothing of it is written, so
// that a check of a sound file changes no byte of it.
bool sameFreeChain() {
  if (RRhead.freeCount != RRfreeCount) return false;
  std::unordered_set<int32_t> found;
  for (const Freed& f : RRfreed) found.insert(f.block);
  int32_t walked = 0;
  for (int32_t n = RRhead.freeHead; n != -1; ++walked) {
    if (walked >= RRfreeCount || found.erase(n) == 0) return false;
    const uint8_t* b = WZb(n);
    if (b == nullptr) return false;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree == 0 || h.next != 0 || h.length != 0) return false;
    n = h.nextFree;
  }
  return found.empty();
}

// Links the free blocks (sorted by number) in rising order, the lowest at
// the head, as a new file has them: the chain a check writes is the same
// whatever order the blocks were found in, so a second check of a file
// changes none of its bytes.
void rankChain() {
  for (size_t i = 0; i < RRfreed.size(); ++i) RRfreed[i].nextFree = i + 1 < RRfreed.size() ? RRfreed[i + 1].block : -1;
  RRfreeHead = RRfreed.empty() ? -1 : RRfreed[0].block;
}

// Writes the rebuilt chain: the state M on the disk first (a stop while the
// heads are written leaves the file for the next run), then the heads.  A
// chain that holds the right blocks already is kept as it is.
bool writeChain() {
  if (sameFreeChain()) {
    RRfreed.clear();
    RRfreeHead = RRhead.freeHead;
    RRhead.records = RRrecords;
    RRhead.state = 'Z';
    return true;
  }
  RRhead.state = 'M';
  uint8_t image[kHeaderSize] = {};
  packHeader(RRhead, image);
  if (plat::pwrite(RRfd, image, kHeaderRead, 0) != kHeaderRead || plat::datasync(RRfd) != 0) return false;
  std::sort(RRfreed.begin(), RRfreed.end(), [](const Freed& a, const Freed& b) { return a.block < b.block; });
  rankChain();
  bool ok = true;
  for (const Freed& f : RRfreed) {
    uint8_t head[kBlockHead];
    packBlockHead(BlockHead{f.nextFree, 0, 0}, head);
    if (plat::pwrite(RRfd, head, kBlockHead, blockOffset(f.block, RRrecl)) != kBlockHead) {
      Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), f.block, lastErrno());
      RRwskok = 1;
      ok = false;
    }
  }
  if (plat::datasync(RRfd) != 0) ok = false;
  RRhead.records = RRrecords;
  RRhead.freeCount = RRfreeCount;
  RRhead.freeHead = RRfreeHead;
  RRhead.state = ok ? 'Z' : 'M';
  return ok;
}

// The record-chain check of the open file; the index file's emptying when
// it is damaged.  true when the index file was emptied.
bool GOZ2(int kind) {
  RRwskok = RRhead.state != 'Z' ? 1 : 0;
  MAPA.assign(static_cast<size_t>(lblok) / 64 + 1, 0);
  RRfreed.clear();
  RRrecords = 0;
  RRfreeCount = 0;
  RRfreeHead = -1;
  startCopies();
  RRzera = 0;
  RRxx = -1;
  bool done = GOZ2a(kind) && GOZ2b();
  bool emptied = false;
  // The index file by its place in the database, whatever its letter says.
  if (done && kind == 2) {
    if (!RRwskok && !RRkatalog) {
      Lprintf0(0, L2("Zbiór indeksów jest poprawny"));
    } else {
      done = GOZ2c();
      emptied = done;
    }
  }
  if (!closeSalvage()) done = false;
  if (!done) {
    // Nothing was freed: the file stays as btREST left it, but for the
    // state of a file found left open by a write, which is put back: the
    // next run checks its chains whatever the answers (and compares the
    // keys with the documents), as this one would have.
    salvageFailed();
    keepOpenMark();
    closeRaw();
    RRprzerwany = true;
    return false;
  }
  if (RRcopied > 0) {
    Lprintf1(0, L2("Kopie zwolnionych rekordów ($$$$$$$) są w zbiorze "), RRcopied);
    Lprintf0(-1, L2nazwa(RRsalvage).c_str());
  }
  if (RRzera > 0) Lprintf1(0, L2("Zwolniono pustych bloków (same zera, bez kopii): $$$$$$$"), RRzera);
  // Documents freed, or the index file emptied: the keys are owed from
  // the first block written on.
  if ((kind == 0 && RRwskok) || emptied) GOZdoPorownania();
  if (!writeChain()) emptied = false;
  return emptied;
}

// Defines on the open index file h the hierarchy index, then every index
// of the description read into slot 0, each with the duplicates letter the
// directory read before the file was emptied gave it (D when none): false
// when one could not be defined (reported).
bool GOZ4(int32_t h) {
  bool ok = true;
  auto GOZ4 = [&](int rc) {
    if (rc == ST_OK || rc == ST_FEWFREE) return;
    Lprintf1(0, L2("Błąd przy zakładaniu indeksu ($$$$)"), rc);
    GOZkom();
    ok = false;
  };
  GOZ4(CREATXa(h, "00", 1, "l ", 'D', 0));
  for (int i = 1; i < OPIind.count; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen == 0) continue;
    const auto d = RRdups.find(std::string(e.symbol, 2));
    const char dups = d == RRdups.end() ? 'D' : d->second;
    const char sym[3] = {e.symbol[0], e.symbol[1], 0};
    GOZ4(CREATXa(h, sym, e.keyLen, "a ", dups, 0));
  }
  return ok;
}

// Defines the indexes of the emptied index file again, empty: the
// hierarchy index, then every index of the description, in one write open
// without a journal (the emptied file's free blocks take the directory:
// no new space is needed).  Its close is the commit; a close that fails
// (a full disk) leaves the file marked open, its indexes undefined, for
// the next run, which empties it and defines them again.  The key is
// awaited once they are defined: a stop taken at that wait must not leave
// an index file without any index, which no later run would define.
// false when they could not be defined (reported, the run's exit code 1).
bool GOZ3() {
  // Filled from the documents later in the run, whatever the options.
  GOZpuste.insert("*");
  GOZdoPorownania();
  Lprintf0(0, L2("Indeksy zostały usunięte, teraz zostaną ponownie zdefiniowane"));
  Lprintf0(0, L2("Pamiętaj, żeby je później uzupełnić!"));
  const int journal = wskop4;
  wskop4 = 0;
  GOZnazwy();
  errno = 0;
  bool ok = OTWbaz0(0, 'r', 'r', 'w') == 0;
  int err = errno;
  ok = ok && CZYTopi(0, 0) == 0;
  if (!ok) Lprintf1(0, L2("Błąd przy zakładaniu indeksu ($$$$)"), -1);
  const bool defined = ok && GOZ4(id[0][1]);
  if (ok) {
    errno = 0;
    if (OTWbazRi('r') != 0) {
      // Not committed: the file is let go of as it is, marked open.
      err = lastErrno();
      ok = false;
      Lprintf0(0, L2("Nie można zapisać katalogu indeksów"));
      ZAMbazF();
    }
  }
  ZAMbaz(0);
  wskop4 = journal;
  if (!ok || !defined) GOZniezrobione(RRname, L2("indeksów nie zdefiniowano"), ok ? 0 : err, false);
  GOZkom();
  return ok && defined;
}


// The index directory of the index file at path, walked in the raw file:
// true when it is damaged (a record outside the file, free, a continuation,
// without its mark, with more entries than it holds or a descriptor whose
// sizes do not agree, or a chain that comes back to a record).  A sound
// directory whose entries the header's index count does not match gets
// the count mended.
bool GOZkatalog(const char* path) {
  if (GOZopf(path) != 0) return false;
  const int64_t F = plat::filelength(RRfd);
  lblok = F > kHeaderSize ? static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / blockBytes(), kMaxBlocks)) : 0;
  std::unordered_set<int32_t> seen;
  int32_t total = 0;
  // Pages without a directory: a write open of the file stopped before its
  // last close, or a header that lost the directory's place.
  bool damaged = RRhead.firstDir == 0 && RRhead.records > 0;
  for (int32_t r = RRhead.firstDir; r != 0 && !damaged;) {
    const uint8_t* b = r >= 1 && r <= lblok && seen.insert(r).second ? WZb(r) : nullptr;
    if (b == nullptr) {
      damaged = true;
      break;
    }
    const BlockHead h = unpackBlockHead(b);
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (h.nextFree != 0 || h.length <= 0 || !d.marked || d.count < 0 || dirEntryOffset(d.count) > h.length) {
      damaged = true;
      break;
    }
    for (int i = 0; i < d.count && !damaged; ++i) {
      IndexDescriptor desc;
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), desc);
      damaged = !btDescriptorSound(desc, RRrecl);
    }
    total += d.count;
    r = d.next;
  }
  if (damaged) {
    closeRaw();
    Lprintf0(0, L2("Katalog indeksów jest uszkodzony; indeksy zostaną zdefiniowane"));
    Lprintf0(0, L2("ponownie wg opisu bazy"));
    RRwskok = 1;
    GOZkom();
    return true;
  }
  if (total != RRhead.indexCount) {
    Lprintf0(0, L2("Niepoprawna liczba indeksów w nagłówku: "));
    Lprintf2(-1, L2("jest $$$$, poprawiono na $$$$"), RRhead.indexCount, total);
    RRhead.indexCount = static_cast<int16_t>(total);
    if (GOZclf() != 0) {
      Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
      GOZponownie(lastErrno());
    }
    GOZkom();
    return false;
  }
  closeRaw();
  return false;
}

}  // namespace gozrep
