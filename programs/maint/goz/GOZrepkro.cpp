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
#include <tuple>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/BAZAD.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace gozrep {

// The state of a file found left open by a write put back on the disk (a
// byte in place) before a step that cannot be finished leaves it: the next
// run takes it up as this one did, its chains checked whatever the answers
// and the keys compared with the documents.
void keepOpenMark(Stan& s) {
  if (!s.forced || s.RRfd < 0) return;
  const char open = 'M';
  if (plat::pwrite(s.RRfd, &open, 1, kStateAt) != 1 || plat::datasync(s.RRfd) != 0) {
    // The step that stopped has said to run GOZ again; the run ends with 1
    // all the same.
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZkod = 1;
  }
}

// Length: the file made a whole number of blocks, the block count set.
// false when the blanks that make its last block whole cannot be written
// (reported): the file is as it was.
bool GOZ1(Stan& s) {
  const int64_t F = plat::filelength(s.RRfd);
  const int32_t bb = s.blockBytes();
  s.rozdarty = 0;
  if (F - kHeaderSize <= 0) {
    Lprintf1(0, L2("BŁĄD długości zbioru, r1 =$$$$$$$"), static_cast<int32_t>(F - kHeaderSize));
    RRwskok = 1;
    GOZkom();
    s.lblok = 0;
    return true;
  }
  int64_t body = F - kHeaderSize;
  const int64_t rest = body % bb;
  if (rest != 0) {
    // A block cut inside the data of its record: a record is written from
    // its last block to its first, so the file's last block can be a
    // record's first.  The blanks make the block whole, never the record:
    // the record-chain check frees it (its copy first) whatever the
    // answers, and the keys are compared with the documents.
    const int32_t n = static_cast<int32_t>(body / bb + 1);
    uint8_t head[kBlockHead] = {};
    if (rest >= kBlockHead && plat::pread(s.RRfd, head, kBlockHead, blockOffset(n, s.RRrecl)) == kBlockHead) {
      const BlockHead h = unpackBlockHead(head);
      const int32_t len = h.length < 0 ? -h.length : h.length;
      if (s.kind != 3 && h.nextFree == 0 && len >= 1 && len <= s.RRrecl && kBlockHead + len > rest) s.rozdarty = n;
    }
    const int32_t add = static_cast<int32_t>(bb - rest);
    const std::vector<uint8_t> blanks(static_cast<size_t>(add), ' ');
    errno = 0;
    const int32_t put = plat::pwrite(s.RRfd, blanks.data(), static_cast<uint32_t>(add), F);
    if (put == add) {
      Lprintf0(0, L2("Niepoprawna długość zbioru: "));
      Lprintf1(-1, L2("dopisano na końcu $$$$$$$ bajtów"), add);
      body += add;
      if (s.rozdarty != 0) {
        Lprintf1(0, L2("Rekord $$$$$$$ obcięty w środku danych; zostanie zwolniony"), s.rozdarty);
        RRwskok = 1;
        s.obciety = true;
        GOZdoPorownania();
      }
    } else {
      // A short write gives no reason of its own: the disk is full.  What
      // part of the blanks was written is cut off again.
      const int err = put < 0 && errno != 0 ? errno : ENOSPC;
      plat::truncate(s.RRfd, F);
      Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), static_cast<int32_t>(body / bb + 1), err);
      GOZponownie(err);
      RRwskok = 1;
      return false;
    }
    GOZkom();
  }
  const int64_t count = std::min<int64_t>(body / bb, kMaxBlocks);
  s.lblok = static_cast<int32_t>(count);
  if (s.head.blocks != s.lblok) {
    Lprintf0(0, L2("Niepoprawna liczba rekordów w zbiorze: "));
    Lprintf2(-1, L2("jest $$$$$$$, poprawiono na $$$$$$$"), s.head.blocks, s.lblok);
    s.head.blocks = s.lblok;
    GOZkom();
  }
  return true;
}

// Follows the chain of the record whose first block is first.
bool GOZrek(Stan& s, int32_t first) {
  s.lista.assign(1, first);
  int32_t cur = first;
  bool broken = false;
  for (;;) {
    const uint8_t* b = WZb(s, cur);
    if (b == nullptr) break;  // ends the record as if the chain ended
    const int32_t next = unpackBlockHead(b).next;
    if (next == 0) break;
    if (next < 1 || next > s.lblok || s.bit(next)) {
      broken = true;
      break;
    }
    s.setBit(next);
    s.lista.push_back(next);
    const uint8_t* nb = WZb(s, next);
    if (nb == nullptr) break;
    if (unpackBlockHead(nb).length >= 0) {
      broken = true;
      break;
    }
    cur = next;
  }
  if (!broken) {
    ++s.records;
    return true;
  }
  scanMessage(s);
  Lprintf0(0, L2("Błędny ciąg rekordów, rekordy zostaną zwolnione"));
  RRwskok = 1;
  for (int32_t n : s.lista) {
    Lprintf1(0, L2("Zwalniany rekord $$$$$$$; "), n);
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) {
      pushFree(s, n);  // nothing of it can be read, nothing can be kept
      continue;
    }
    const std::vector<uint8_t> copy(b, b + s.blockBytes());
    if (!GOZpus1(s, n, copy.data())) return false;
  }
  return true;
}

// Whether the chain of the record that starts at block first holds block n.
bool chainHolds(Stan& s, int32_t first, int32_t n) {
  int32_t b = first;
  for (int32_t steps = 0; b >= 1 && b <= s.lblok && steps <= s.lblok; ++steps) {
    if (b == n) return true;
    const uint8_t* image = WZb(s, b);
    if (image == nullptr) return false;
    b = unpackBlockHead(image).next;
  }
  return false;
}

// The scan of every block: false when a salvage copy could not be written.
bool GOZ2a(Stan& s, int kind) {
  std::vector<uint8_t> rec;
  std::vector<uint8_t> image;
  for (int32_t n = 1; n <= s.lblok; ++n) {
    progress(s, n, false);
    if (s.bit(n)) continue;
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) {
      scanMessage(s);
      Lprintf2(0, L2("Błąd przy odczycie rekordu $$$$$$$   (RRrc =$$$$)"), n, lastErrno());
      RRwskok = 1;
      GOZkom();
      continue;
    }
    image.assign(b, b + s.blockBytes());
    BlockHead h = unpackBlockHead(image.data());
    if (h.nextFree == 0 && h.length > 0 && s.rozdarty != 0 && chainHolds(s, n, s.rozdarty)) {
      scanMessage(s);
      Lprintf1(0, L2("Rekord $$$$$$$ obcięty w środku danych"), n);
      h = BlockHead{1, 1, 1};
    } else if (kind == 0 && h.nextFree == 0 && h.length > 0) {
      const int got = GOZget(s, n, rec);
      if (got == 2 || (got == 0 && !GOZopi(rec))) {
        scanMessage(s);
        Lprintf1(0, L2("Błąd przy rozpakowaniu rekordu $$$$$$$"), n);
        h = BlockHead{1, 1, 1};
      }
    }
    if (h.nextFree != 0) {
      if (h.next == 0 && h.length == 0) pushFree(s, n);
      else if (!GOZpus1(s, n, image.data())) return false;
    } else if (h.length < 0 && h.length >= -s.RRrecl) {
      continue;  // a continuation block: its record's chain accounts for it
    } else if (h.length == 0 || h.length < -s.RRrecl || h.length > s.RRrecl) {
      if (!GOZpus1(s, n, image.data())) return false;
    } else {
      s.setBit(n);
      if (!GOZrek(s, n)) return false;
    }
    s.setBit(n);
  }
  progress(s, s.lblok, true);
  return true;
}

// Frees the blocks no record and no free chain accounted for.
bool GOZ2b(Stan& s) {
  for (size_t w = 0; w < s.mapa.size(); ++w) {
    if (s.mapa[w] == ~uint64_t{0}) continue;
    for (int k = 0; k < 64; ++k) {
      const int32_t n = static_cast<int32_t>(w * 64 + k + 1);
      if (n > s.lblok) return true;
      if (s.bit(n)) continue;
      s.setBit(n);
      scanMessage(s);
      Lprintf1(0, L2("Rekord $$$$$$$ zostanie zwolniony; "), n);
      RRwskok = 1;
      const uint8_t* b = WZb(s, n);
      if (b == nullptr) {
        pushFree(s, n);
        continue;
      }
      const std::vector<uint8_t> copy(b, b + s.blockBytes());
      if (!GOZpus1(s, n, copy.data())) return false;
    }
  }
  return true;
}

// Reads the index directory: the duplicates letter of each index.
void CZYTmet(Stan& s) {
  s.dups.clear();
  std::unordered_set<int32_t> seen;
  for (int32_t r = s.head.firstDir; r >= 1 && r <= s.lblok && seen.insert(r).second;) {
    const uint8_t* b = WZb(s, r);
    if (b == nullptr) return;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree != 0 || h.length <= 0) return;
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (!d.marked) return;
    for (int i = 0; i < d.count && dirEntryOffset(i + 1) <= h.length; ++i) {
      IndexDescriptor desc;
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), desc);
      s.dups[std::string(desc.symbol, 2)] = desc.dups;
    }
    r = d.next;
  }
}

// Empties a damaged index file: every block, each copied first, goes onto
// a new free chain.
bool GOZ2c(Stan& s) {
  Lprintf0(0, L2("Zbiór indeksów jest błędny; indeksy zostaną usunięte"));
  GOZkom();
  CZYTmet(s);
  s.head.indexCount = 0;
  s.head.firstDir = 0;
  s.freed.clear();
  s.records = 0;
  s.freeCount = 0;
  s.freeHead = -1;
  Lprintf0(0, L2("zwalniany rekord: "));
  const int at = NrWie - 100 + 18;
  for (int32_t n = 1; n <= s.lblok; ++n) {
    if ((n & 1023) == 0 || n == s.lblok) {
      char num[12];
      std::snprintf(num, sizeof num, "%7ld", static_cast<long>(n));
      EKRdisT(at / 100 * 80 + at % 100, num, 7);
    }
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) continue;
    if (!holdsData(s, b)) {
      const BlockHead h = unpackBlockHead(b);
      if (h.nextFree == 0) ++s.zera;  // free blocks are counted as before
    } else if (!salvage(s, n, b)) {
      return false;
    }
    pushFree(s, n);
  }
  return true;
}

// Whether the file's own free chain, from the head its header gives, is
// made of exactly the blocks the check found free, each a clean free
// block: then it is kept in its own order and nothing of it is written, so
// that a check of a sound file changes no byte of it.
bool sameFreeChain(Stan& s) {
  if (s.head.freeCount != s.freeCount) return false;
  std::unordered_set<int32_t> found;
  for (const Freed& f : s.freed) found.insert(f.block);
  int32_t walked = 0;
  for (int32_t n = s.head.freeHead; n != -1; ++walked) {
    if (walked >= s.freeCount || found.erase(n) == 0) return false;
    const uint8_t* b = WZb(s, n);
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
void rankChain(Stan& s) {
  for (size_t i = 0; i < s.freed.size(); ++i) s.freed[i].nextFree = i + 1 < s.freed.size() ? s.freed[i + 1].block : -1;
  s.freeHead = s.freed.empty() ? -1 : s.freed[0].block;
}

// Writes the rebuilt chain: the state M on the disk first (a stop while the
// heads are written leaves the file for the next run), then the heads.  A
// chain that holds the right blocks already is kept as it is.
bool writeChain(Stan& s) {
  if (sameFreeChain(s)) {
    s.freed.clear();
    s.freeHead = s.head.freeHead;
    s.head.records = s.records;
    s.head.state = 'Z';
    return true;
  }
  s.head.state = 'M';
  uint8_t image[kHeaderSize] = {};
  packHeader(s.head, image);
  if (plat::pwrite(s.RRfd, image, kHeaderRead, 0) != kHeaderRead || plat::datasync(s.RRfd) != 0) return false;
  std::sort(s.freed.begin(), s.freed.end(), [](const Freed& a, const Freed& b) { return a.block < b.block; });
  rankChain(s);
  bool ok = true;
  for (const Freed& f : s.freed) {
    uint8_t head[kBlockHead];
    packBlockHead(BlockHead{f.nextFree, 0, 0}, head);
    if (plat::pwrite(s.RRfd, head, kBlockHead, blockOffset(f.block, s.RRrecl)) != kBlockHead) {
      Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), f.block, lastErrno());
      RRwskok = 1;
      ok = false;
    }
  }
  if (plat::datasync(s.RRfd) != 0) ok = false;
  s.head.records = s.records;
  s.head.freeCount = s.freeCount;
  s.head.freeHead = s.freeHead;
  s.head.state = ok ? 'Z' : 'M';
  return ok;
}

// The record-chain check of the open file; the index file's emptying when
// it is damaged.  true when the index file was emptied.
bool GOZ2(Stan& s, int kind) {
  RRwskok = s.head.state != 'Z' ? 1 : 0;
  s.mapa.assign(static_cast<size_t>(s.lblok) / 64 + 1, 0);
  s.freed.clear();
  s.records = 0;
  s.freeCount = 0;
  s.freeHead = -1;
  startCopies(s);
  s.zera = 0;
  s.RRxx = -1;
  bool done = GOZ2a(s, kind) && GOZ2b(s);
  bool emptied = false;
  // The index file by its place in the database, whatever its letter says.
  if (done && kind == 2) {
    if (!RRwskok && !s.katalog) {
      Lprintf0(0, L2("Zbiór indeksów jest poprawny"));
    } else {
      done = GOZ2c(s);
      emptied = done;
    }
  }
  if (!closeSalvage(s)) done = false;
  if (!done) {
    // Nothing was freed: the file stays as btREST left it, but for the
    // state of a file found left open by a write, which is put back: the
    // next run checks its chains whatever the answers (and compares the
    // keys with the documents), as this one would have.
    salvageFailed(s);
    keepOpenMark(s);
    closeRaw(s);
    s.przerwany = true;
    return false;
  }
  if (s.copied > 0) {
    Lprintf1(0, L2("Kopie zwolnionych rekordów ($$$$$$$) są w zbiorze "), s.copied);
    Lprintf0(-1, L2nazwa(s.salvageFile).c_str());
  }
  if (s.zera > 0) Lprintf1(0, L2("Zwolniono pustych bloków (same zera, bez kopii): $$$$$$$"), s.zera);
  // Documents freed, or the index file emptied: the keys are owed from
  // the first block written on.
  if ((kind == 0 && RRwskok) || emptied) GOZdoPorownania();
  if (!writeChain(s)) emptied = false;
  return emptied;
}

// Defines on the open index file h the hierarchy index, then every index
// of the description read into slot 0, each with the duplicates letter the
// directory read before the file was emptied gave it (D when none): false
// when one could not be defined (reported).
bool GOZ4(Stan& s, int32_t h) {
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
    const auto d = s.dups.find(std::string(e.symbol, 2));
    // A letter the damage left other than D or N: D, as when none is known.
    const char kept = d == s.dups.end() ? 'D' : asciiUpper(d->second);
    const char dups = kept == 'N' ? 'N' : 'D';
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
bool GOZ3(Stan& s) {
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
  const bool defined = ok && GOZ4(s, id[0][1]);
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
  if (!ok || !defined) GOZniezrobione(s.name, L2("indeksów nie zdefiniowano"), ok ? 0 : err, false);
  GOZkom();
  return ok && defined;
}


// ------------------------------------------------- the index directory

namespace {

// An entry of the index directory as the raw walk found it: the record
// and the entry's place in it, the descriptor, and whether it was mended.
struct Wpis {
  int32_t record;
  int i;
  IndexDescriptor d;
  bool mended;
};

// What the description says of one index of the catalogue's index file:
// its symbol and its key length (the hierarchy index "00": 4 bytes, type L).
struct Oczekiwany {
  char symbol[2];
  int16_t keyLen;
};

// The indexes the description lists, the hierarchy index first: false when
// the description cannot be read (the directory is then checked for its
// own soundness only).
bool indeksyOpisu(std::vector<Oczekiwany>& out) {
  out.clear();
  if (GOZnazwy() < 0 || OTWbaz0(0, 'r', 0, 0) != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return false;
  }
  out.push_back(Oczekiwany{{'0', '0'}, 0});
  for (int i = 1; i < OPIind.count && i < kMaxIndexes; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen <= 0 || e.keyLen > kMaxKey) continue;
    out.push_back(Oczekiwany{{asciiUpper(e.symbol[0]), asciiUpper(e.symbol[1])}, e.keyLen});
  }
  ZAMbaz(0);
  return true;
}

// The descriptor an index of the description is defined with (as GOZ4 and
// the programs that define catalogue indexes define it) on block length L,
// its root, key count and duplicates letter taken from d.
IndexDescriptor wzorzec(const Oczekiwany& o, const IndexDescriptor& d, int32_t L) {
  IndexDescriptor w = d;
  const bool hier = o.symbol[0] == '0' && o.symbol[1] == '0';
  w.handle = 0;
  w.keyType = hier ? 'L' : 'A';
  w.keyType2 = ' ';
  w.elements = hier ? 1 : o.keyLen;
  w.keyBytes = static_cast<int16_t>(DLKLU(w.keyType, w.elements));
  w.dataLen = 0;
  w.entrySize = static_cast<int16_t>(((w.keyBytes + w.dataLen + 3) & ~3) + 8);
  w.order = static_cast<int16_t>((L - 16) / (2 * w.entrySize));
  w.symbol[0] = o.symbol[0];
  w.symbol[1] = o.symbol[1];
  // A letter other than D or N is damage: D, the letter an index is given
  // when none is known (the hierarchy index always has it).
  if (hier || (w.dups != 'D' && w.dups != 'N')) w.dups = 'D';
  return w;
}

// The names of the fields in which two descriptors differ, for the protocol.
std::string rozne(const IndexDescriptor& a, const IndexDescriptor& b) {
  std::string out;
  auto add = [&](bool differ, const char* name) {
    if (!differ) return;
    if (!out.empty()) out += ", ";
    out += name;
  };
  add(a.symbol[0] != b.symbol[0] || a.symbol[1] != b.symbol[1], "symbol");
  add(a.keyType != b.keyType || a.keyType2 != b.keyType2, L2("typ klucza"));
  add(a.elements != b.elements || a.keyBytes != b.keyBytes, L2("długość klucza"));
  add(a.entrySize != b.entrySize || a.order != b.order || a.dataLen != b.dataLen, L2("rozmiar pozycji strony"));
  add(a.handle != b.handle, L2("numer otwarcia"));
  add(a.dups != b.dups, L2("znak duplikatów"));
  return out;
}

// Whether the fields of a catalogue index's descriptor agree with each
// other and with the block length L, as its definition made them.
bool zgodny(const IndexDescriptor& d, int32_t L) {
  if (d.keyType != 'A' && d.keyType != 'B' && d.keyType != 'L' && d.keyType != 'U') return false;
  if (d.keyType2 != ' ' || d.handle != 0 || d.dataLen != 0 || (d.dups != 'D' && d.dups != 'N')) return false;
  if (d.elements < 1 || DLKLU(d.keyType, d.elements) != d.keyBytes) return false;
  if (d.entrySize != ((d.keyBytes + d.dataLen + 3) & ~3) + 8) return false;
  return d.order == (L - 16) / (2 * d.entrySize);
}

bool sameSymbol(const IndexDescriptor& d, const Oczekiwany& o) {
  return d.symbol[0] == o.symbol[0] && d.symbol[1] == o.symbol[1];
}

bool zeros(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

// The index directory of the index file at path, walked in the raw file:
// true when it is damaged beyond what can be mended (a record outside the
// file, free, a continuation, without its mark, or a chain that comes back
// to a record; a descriptor of an index the description does not list
// that cannot be told apart; two entries of one index).  What can be
// derived is mended in place and said, field by field: a record's entry
// count from the entries it holds (those past the count are zeros as the
// engine writes them), a descriptor's symbol from the one index of the
// description the directory lacks, and its key type, key length, page
// shape and duplicates letter from the description and the block length.
// The indexes mended are compared with the documents later in the run.  A
// sound directory whose entries the header's index count does not match
// gets the count mended; it never drops an index the directory holds.
bool GOZkatalog(Stan& s, const char* path) {
  std::vector<Oczekiwany> opis;
  const bool znany = indeksyOpisu(opis);
  if (GOZopf(s, path) != 0) return false;
  const int64_t F = plat::filelength(s.RRfd);
  s.lblok = F > kHeaderSize ? static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / s.blockBytes(), kMaxBlocks)) : 0;
  std::unordered_set<int32_t> seen;
  std::vector<Wpis> wpisy;
  // Records whose entry count is mended: record, count found, count held.
  std::vector<std::tuple<int32_t, int16_t, int16_t>> liczby;
  const int cap = (s.RRrecl - kDirHead) / kDirEntrySize;
  // Pages without a directory: a write open of the file stopped before its
  // last close, or a header that lost the directory's place.
  bool damaged = s.head.firstDir == 0 && s.head.records > 0;
  for (int32_t r = s.head.firstDir; r != 0 && !damaged;) {
    const uint8_t* b = r >= 1 && r <= s.lblok && seen.insert(r).second ? WZb(s, r) : nullptr;
    if (b == nullptr) {
      damaged = true;
      break;
    }
    const BlockHead h = unpackBlockHead(b);
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (h.nextFree != 0 || h.length <= 0 || h.length > s.RRrecl || !d.marked) {
      damaged = true;
      break;
    }
    // The entries the record holds: those up to the first one of zeros;
    // every one past it must be zeros too.
    int held = 0;
    while (held < cap && dirEntryOffset(held + 1) <= h.length &&
           !zeros(b + kBlockHead + dirEntryOffset(held), kDirEntrySize))
      ++held;
    for (int k = held; k < cap && dirEntryOffset(k + 1) <= h.length && !damaged; ++k)
      damaged = !zeros(b + kBlockHead + dirEntryOffset(k), kDirEntrySize);
    if (damaged) break;
    if (d.count != held) liczby.emplace_back(r, static_cast<int16_t>(held), d.count);
    for (int i = 0; i < held; ++i) {
      Wpis w{r, i, {}, false};
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), w.d);
      wpisy.push_back(w);
    }
    r = d.next;
  }
  std::vector<std::string> zmiany;
  if (!damaged && znany) {
    // Each index of the description by its entry; the entries of no index
    // of the description.
    std::vector<int> of(opis.size(), -1);
    std::vector<size_t> obce;
    for (size_t k = 0; k < wpisy.size(); ++k) {
      size_t o = 0;
      while (o < opis.size() && !sameSymbol(wpisy[k].d, opis[o])) ++o;
      if (o == opis.size()) obce.push_back(k);
      else if (of[o] >= 0) damaged = true;  // one index twice
      else of[o] = static_cast<int>(k);
    }
    // A symbol damaged: the entry of no index stands for the index the
    // directory lacks, the one whose key length it has, or the only one.
    std::vector<size_t> brak;
    for (size_t o = 0; o < opis.size(); ++o)
      if (of[o] < 0) brak.push_back(o);
    for (size_t k : obce) {
      if (brak.empty()) break;  // an index the description does not list
      std::vector<size_t> fit;
      for (size_t o : brak)
        if (wpisy[k].d.keyBytes == DLKLU(o == 0 ? 'L' : 'A', o == 0 ? 1 : opis[o].keyLen)) fit.push_back(o);
      if (fit.size() != 1 && brak.size() == 1 && obce.size() == 1) fit = brak;
      if (fit.size() != 1) {
        damaged = true;
        break;
      }
      of[fit[0]] = static_cast<int>(k);
      brak.erase(std::find(brak.begin(), brak.end(), fit[0]));
    }
    // A listed index's descriptor whose fields disagree with each other
    // (or whose symbol was damaged) is defined as the description defines
    // it; one whose fields agree keeps them (its index may have been
    // defined with another key length than the description gives now).
    for (size_t o = 0; o < opis.size() && !damaged; ++o) {
      if (of[o] < 0) continue;
      Wpis& w = wpisy[static_cast<size_t>(of[o])];
      const IndexDescriptor want = wzorzec(opis[o], w.d, s.RRrecl);
      const bool renamed = !sameSymbol(w.d, opis[o]);
      if (!renamed && o != 0 && zgodny(w.d, s.RRrecl)) continue;
      const std::string what = rozne(w.d, want);
      if (what.empty()) continue;
      zmiany.push_back(L2("Katalog indeksów: indeks ") + std::string(opis[o].symbol, 2) + L2(" - poprawiono wg opisu bazy: ") + what);
      w.d = want;
      w.mended = true;
    }
  }
  // What cannot be derived: the descriptors left are to be sound.
  for (const Wpis& w : wpisy)
    if (!damaged && !w.mended) damaged = !btDescriptorSound(w.d, s.RRrecl);
  if (damaged) {
    closeRaw(s);
    Lprintf0(0, L2("Katalog indeksów jest uszkodzony; indeksy zostaną zdefiniowane"));
    Lprintf0(0, L2("ponownie wg opisu bazy"));
    RRwskok = 1;
    GOZkom();
    return true;
  }
  const int32_t total = static_cast<int32_t>(wpisy.size());
  if (!zmiany.empty() || !liczby.empty()) {
    // The keys of the mended indexes are owed from the first byte written:
    // their trees are checked and compared with the documents in this run.
    RRwskok = 1;
    GOZdoPorownania();
    bool ok = true;
    errno = 0;
    for (const auto& [r, found, held] : liczby) {
      Lprintf0(0, L2("Katalog indeksów: niepoprawna liczba indeksów w rekordzie "));
      Lprintf2(-1, L2("$$$$$$$: jest $$$$"), r, held);
      Lprintf1(-1, L2(", poprawiono na $$$$"), found);
      uint8_t two[2] = {static_cast<uint8_t>(found), static_cast<uint8_t>(found >> 8)};
      ok = ok && plat::pwrite(s.RRfd, two, 2, blockOffset(r, s.RRrecl) + kBlockHead + 4) == 2;
    }
    for (const std::string& z : zmiany) Lprintf0(0, z.c_str());
    for (const Wpis& w : wpisy) {
      if (!w.mended) continue;
      uint8_t bytes[24];
      packDescriptor(w.d, bytes);
      ok = ok && plat::pwrite(s.RRfd, bytes, sizeof bytes, blockOffset(w.record, s.RRrecl) + kBlockHead + dirEntryOffset(w.i)) ==
                     static_cast<int32_t>(sizeof bytes);
    }
    if (ok && plat::datasync(s.RRfd) != 0) ok = false;
    if (!ok) {
      Lprintf0(0, L2("Błąd przy zapisie katalogu indeksów"));
      GOZponownie(lastErrno());
      keepOpenMark(s);
      pozostaw(s, path);
      closeRaw(s);
      GOZkom();
      return false;
    }
    GOZkom();
  }
  if (total != s.head.indexCount) {
    Lprintf0(0, L2("Niepoprawna liczba indeksów w nagłówku: "));
    Lprintf2(-1, L2("jest $$$$, poprawiono na $$$$"), s.head.indexCount, total);
    s.head.indexCount = static_cast<int16_t>(total);
    if (GOZclf(s) != 0) {
      Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
      GOZponownie(lastErrno());
    }
    GOZkom();
    return false;
  }
  closeRaw(s);
  return false;
}

}  // namespace gozrep
