// Repair of one block file of a database (.baz, .org, .ind): the length,
// the header, the free chain through the storage engine's repair, and on
// request the record chains; a damaged index file is emptied and its
// indexes defined again.  It works below the storage engine, on the raw
// header and block layouts of blockfile.h (packed and unpacked there only).
//
// Order of the steps on one file, and why:
//   -. An index file cut to its header or inside it holds nothing to keep
//      and no open takes it: it is made again, empty, before anything
//      else (its indexes are defined in step 3a's way and filled later in
//      the run).  Any other file so cut holds nothing a run could mend:
//      it is refused as it lies, to be restored from a copy.
//   0. The header is checked against the file before anything is taken
//      from it: the type letter follows from the file's place in the
//      database (a document or description file is a data file, the index
//      and loans files are index files), and the block length must fit the
//      file's length.  A field whose true value is certain is mended (the
//      one block length that divides the file and gives sound blocks and,
//      in the document file, sound documents); otherwise the file is
//      refused and nothing in it changes.  One header field never costs
//      the file's records.
//   1. A file found in a state other than Z goes to btREST first, before
//      GOZ writes any byte of it: a write open left a journal whose
//      before-images put back blocks the stopped program tore.  Writing
//      the state Z first would make btREST skip the journal and keep the
//      torn blocks.  The journal is first checked against the file
//      (btJournalFits: its header image is the file's header, its records
//      blocks the file could have held); one that does not fit, such as
//      another database's left in the folder, is set aside (.GOZ) and
//      nothing of it is replayed.  Every block the replay overwrites with
//      other content is copied to the salvage file first.  A state M
//      without a journal (a write open without one, or a journal lost or
//      set aside) leaves blocks nobody can put back, and a replay gives
//      back only what its journal holds (a journal cut by damage, a part):
//      a file found in state M always gets the record-chain check,
//      whatever the options say.
//   1a. The description file: the records the database needs (record 5
//      and every record it names) must read whole from the file as it
//      lies.  Nothing else holds them, so a file cut past one of them, or
//      with one's chain broken, is refused as it lies (restore it from a
//      copy) before any byte is written: freeing what is left would only
//      hide the loss.  A cut that took free blocks only is mended.
//   2. The length (padding a torn tail) and the block count.  Blanks that
//      cannot be written (a full disk) are cut off again and the file is
//      left for a later run as it was found.
//   3. The state Z, and btREST again for the free chain.
//   3a. The index file's directory is walked; a damaged one (a record
//      without its mark, outside the file or met twice) empties the file,
//      whose indexes are then defined again from the description.
//   4. The record-chain check.  It writes nothing while it scans: every
//      block it frees is first copied, with the file's name and its number,
//      to the salvage file <db>.goz beside the database; only when every
//      copy is on the disk are the blocks freed, under the state M (a GOZ
//      stopped while freeing leaves the file for the next run, which checks
//      its chains).  When a copy cannot be written the check stops and
//      frees nothing; a file found left open is marked open again, so that
//      the next run checks it whatever the answers, and is left for it.  A block that holds nothing (zeros, as a tail the
//      system filled) is freed without a copy and without a report, and
//      counted.  The pages an index check empties are copied alike
//      (GOZzachowaj).  A free chain made of exactly the free blocks found
//      is kept in its own order: a check of a sound file writes nothing.
// A step stopped by a failed write says so ("Zwolnij miejsce na dysku i
// uruchom program GOZ ponownie" after a full disk) and makes the run's exit
// code 1.
// A journal that cannot be replayed is kept as <journal>.GOZ (the repair
// of the closed file would remove it).  A file refused unchanged, or left
// for a later run, is not handed to btREST again in the same run: btREST
// marks a file open before its checks and leaves it so when they fail.  A
// file another process holds open for writing is reported and left alone:
// the raw writes take the engine's write lock first.
//
// The salvage file <db>.goz is a sequence of records, little-endian:
//   +0  4 bytes  "GOZ" and 0x1A
//   +4  i32      block number
//   +8  i16      block data length L
//   +10 i16      n, the length of the file's name
//   +12 n bytes  the file's name (its last path component, as given)
//   then L + 10 bytes: the block (head and data) as it stood before it was
//   freed.
// A record cut short (a write that failed) ends the file: GOZ cuts the file
// back to its length before the failed check.
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace {

// A stored document is shorter than the record buffer (65520 bytes); the
// check reads a record whole up to this length.
constexpr int32_t kRecordMax = 65520;
// Bytes read ahead at once by the scan.
constexpr int64_t kWindow = 4 << 20;
// Salvage records are gathered up to this size before they are written.
constexpr size_t kSalvageChunk = 1 << 20;
constexpr char kSalvageMagic[4] = {'G', 'O', 'Z', 0x1A};

// ------------------------------------------------------------ working state

// The file being repaired: its handle (-1 closed), its operating-system
// name and journal, the header image and the block data length L.
int RRfd = -1;
std::string RRos;
std::string RRjournal;
std::string RRname;        // the last path component, for the salvage file
std::string RRsalvage;     // <db>.goz
BlockFileHeader RRhead;
int32_t RRrecl = 0;
int32_t lblok = 0;         // blocks that the file's length holds

// One bit per block: set when the block has been accounted for.
std::vector<uint64_t> MAPA;
bool bit(int32_t n) { return (MAPA[static_cast<size_t>(n - 1) >> 6] >> ((n - 1) & 63)) & 1; }
void setBit(int32_t n) { MAPA[static_cast<size_t>(n - 1) >> 6] |= uint64_t{1} << ((n - 1) & 63); }

// The blocks of the record chain being followed.
std::vector<int32_t> lista;

// The read-ahead window of the scan: blocks winFirst .. winFirst + winCount
// - 1 of the file.
std::vector<uint8_t> win;
int32_t winFirst = 0;
int32_t winCount = 0;
// A block read singly.
std::vector<uint8_t> blok;

// The new free chain as the check builds it, and the block heads it will
// write: block and its next-free field.
struct Freed {
  int32_t block;
  int32_t nextFree;
};
std::vector<Freed> RRfreed;
int32_t RRrecords = 0;
int32_t RRfreeCount = 0;
int32_t RRfreeHead = -1;

// The salvage copies gathered and not yet written; the salvage file's handle
// and its length before this file's check; false after a failed write.
std::string RRcopies;
int RRsfd = -1;
int64_t RRsalvageStart = 0;
bool RRsalvageOk = true;
int RRsalvageErr = 0;  // the errno of the salvage file's failed call
int32_t RRcopied = 0;

// Starts the salvage copies of a step.
void startCopies() {
  RRcopies.clear();
  RRsalvageOk = true;
  RRsalvageErr = 0;
  RRcopied = 0;
}

// The check was asked by the state the file was found in.
bool RRforced = false;
// The file was found shorter than its header counts, its block length
// intact: the blocks past its end are gone, and the record chains that
// ran into them are checked whatever the answers.
bool RRobciety = false;
// The record-chain check stopped before it freed anything (a salvage copy
// not written): the file is left for a later run.
bool RRprzerwany = false;
// The file's role in the database set: 0 documents, 1 description, 2
// indexes, 3 the loans file.  It decides the header's type letter and
// whether a damaged file is emptied, never the letter the header holds.
int RRkind = 0;
// The index directory of the index file is damaged: the file is emptied
// and its indexes defined again from the description.
bool RRkatalog = false;
// Blocks freed that held nothing (zeros, or a clean free block with zero
// data): counted, neither reported one by one nor copied.
int32_t RRzera = 0;
// The duplicates letter of each index of the directory read before an
// index file is emptied.
std::map<std::string, char> RRdups;

int lastErrno() { return errno != 0 ? errno : EIO; }

// ---------------------------------------------------------- raw block access

// Closes the file (no header written).
void closeRaw() {
  if (RRfd >= 0) plat::close_settled(RRfd);
  RRfd = -1;
  winCount = 0;
}

// The operating-system name of a file of the database (as CONNAZ builds
// its full path).
std::string osName(const char* path);

// The files left for a later run (by their system names): a file refused
// unchanged, or one whose journal could not be replayed or its blocks
// copied.  No step of this run opens them for writing again.
std::set<std::string> RRpozostawione;

// The names of the salvage file's records for the file at path: the
// file's own name (RRname), and <db>.goz beside it in the case of that
// name (RRsalvage).  The file's system name.
std::string salvageNames(const char* path);

// GOZopf's result for a file shorter than its header: nothing of it can be
// read, and nothing of it can be mended (no block is left).
constexpr int kKrotszy = -3;
// The length of the file GOZopf found shorter than its header.
int64_t RRkrotki = 0;

// Opens the file for reading and writing and reads its header: 0; -1 when
// it cannot be opened or its header read, errno the reason; -2 when
// another process holds it open for writing (nothing is read or written
// then); kKrotszy when the file is shorter than its header.
int GOZopf(const char* path) {
  closeRaw();
  RRos = salvageNames(path);
  // The journal's name from the path salvageNames had CONNAZ build.
  OpenFileEntry e;
  std::memset(&e, 0, sizeof e);
  btSetEntryPath(e);
  char os[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, os);
  RRjournal = os;

  // errno is the reason of this open's failure, never one left by an
  // earlier call.
  errno = 0;
  RRfd = plat::open(RRos, O_RDWR);
  if (RRfd < 0) return -1;
  // Raw writes go under the lock of a live writer, which the engine's
  // opens respect; a file whose lock another process holds is left alone.
  if (btTakeWriteLock(RRfd) == 1) {
    closeRaw();
    return -2;
  }
  uint8_t image[kHeaderSize] = {};
  errno = 0;
  const int32_t got = plat::pread(RRfd, image, kHeaderRead, 0);
  if (got != kHeaderRead) {
    const int err = got < 0 && errno != 0 ? errno : EIO;
    RRkrotki = plat::filelength(RRfd);
    closeRaw();
    errno = err;
    return got < 0 ? -1 : kKrotszy;
  }
  unpackHeader(image, RRhead);
  RRrecl = RRhead.blockLen;
  return 0;
}

// Writes the 128-byte header and closes the file: 0, or -1 with errno when
// the write or its sync failed.
int GOZclf() {
  if (RRfd < 0) return -1;
  uint8_t image[kHeaderSize] = {};
  packHeader(RRhead, image);
  image[kJournaledAt] = image[kJournaledAt + 1] = 0;
  int rc = 0;
  errno = 0;
  if (plat::pwrite(RRfd, image, kHeaderSize, 0) != kHeaderSize || plat::datasync(RRfd) != 0) rc = -1;
  const int err = errno;
  closeRaw();
  errno = err;
  return rc;
}

int32_t blockBytes() { return RRrecl + kBlockHead; }

// Reads block n: its image (L + 10 bytes), or nullptr with errno set.  The
// scan's reads come from a window read ahead in large steps.
const uint8_t* WZb(int32_t n) {
  const int32_t bb = blockBytes();
  if (n >= winFirst && n < winFirst + winCount)
    return win.data() + static_cast<size_t>(n - winFirst) * static_cast<size_t>(bb);
  const int32_t want = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(kWindow / bb, lblok - n + 1)));
  win.resize(static_cast<size_t>(want) * static_cast<size_t>(bb));
  errno = 0;
  const int64_t got = plat::pread(RRfd, win.data(), static_cast<uint32_t>(win.size()), blockOffset(n, RRrecl));
  if (got >= bb) {
    winFirst = n;
    winCount = static_cast<int32_t>(got / bb);
    return win.data();
  }
  winCount = 0;
  // A failed read of the window: this block alone.
  blok.resize(static_cast<size_t>(bb));
  errno = 0;
  if (plat::pread(RRfd, blok.data(), static_cast<uint32_t>(bb), blockOffset(n, RRrecl)) != bb) {
    if (errno == 0) errno = EIO;
    return nullptr;
  }
  return blok.data();
}

// Reads the record that starts at block first through its chain, at most
// kRecordMax bytes, into out: 0 read whole, 1 it cannot be read (a block
// unreadable, free, outside the file or of the wrong length), 2 longer than
// any document.
int GOZget(int32_t first, std::vector<uint8_t>& out) {
  out.clear();
  int32_t n = first;
  for (int32_t steps = 0; steps <= lblok; ++steps) {
    if (n < 1 || n > lblok) return 1;
    const uint8_t* b = WZb(n);
    if (b == nullptr) return 1;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree != 0) return 1;
    if (n == first ? (h.length < 1 || h.length > RRrecl) : (h.length >= 0 || h.length < -RRrecl)) return 1;
    const int32_t len = h.length < 0 ? -h.length : h.length;
    if (static_cast<int64_t>(out.size()) + len > kRecordMax) return 2;
    out.insert(out.end(), b + kBlockHead, b + kBlockHead + len);
    if (h.next == 0) return 0;
    n = h.next;
  }
  return 2;
}

// Whether a record read whole is a stored document: longer than its header
// and shorter than the record buffer, an element count from 0 to 19999,
// and room for at least one byte of text before the entries.
bool GOZopi(const std::vector<uint8_t>& rec) {
  const int32_t len = static_cast<int32_t>(rec.size());
  if (len <= kDocHeaderSize || len >= kRecordMax) return false;
  DocumentHeader h;
  unpackDocHeader(rec.data() + (len - kDocHeaderSize), h);
  if (h.count < 0 || h.count > kDocMaxEntries) return false;
  return len - kDocHeaderSize - kDocEntrySize * h.count > 0;
}

// ------------------------------------------------------------ salvage file

// Writes the gathered copies: false (and the check stops) when they cannot
// be written.
bool flushCopies() {
  if (RRcopies.empty()) return RRsalvageOk;
  if (!RRsalvageOk) return false;
  if (RRsfd < 0) {
    errno = 0;
    RRsfd = plat::open(RRsalvage, O_WRONLY | O_APPEND | O_CREAT, 0664);
    if (RRsfd < 0) {
      RRsalvageErr = lastErrno();
      return RRsalvageOk = false;
    }
    RRsalvageStart = plat::filelength(RRsfd);
  }
  errno = 0;
  const int32_t done = plat::write(RRsfd, RRcopies.data(), static_cast<uint32_t>(RRcopies.size()));
  if (done != static_cast<int32_t>(RRcopies.size())) {
    // A short write gives no reason of its own: the disk is full.
    RRsalvageErr = done < 0 ? lastErrno() : ENOSPC;
    RRsalvageOk = false;
  }
  RRcopies.clear();
  return RRsalvageOk;
}

// Appends the copy of block n (its image as read) to the salvage file.
bool salvage(int32_t n, const uint8_t* image) {
  uint8_t head[12];
  std::memcpy(head, kSalvageMagic, 4);
  const int16_t nameLen = static_cast<int16_t>(std::min<size_t>(RRname.size(), 255));
  const uint32_t b = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(b >> (8 * i));
  head[8] = static_cast<uint8_t>(RRrecl);
  head[9] = static_cast<uint8_t>(RRrecl >> 8);
  head[10] = static_cast<uint8_t>(nameLen);
  head[11] = 0;
  RRcopies.append(reinterpret_cast<const char*>(head), sizeof head);
  RRcopies.append(RRname, 0, static_cast<size_t>(nameLen));
  RRcopies.append(reinterpret_cast<const char*>(image), static_cast<size_t>(blockBytes()));
  ++RRcopied;
  if (RRcopies.size() >= kSalvageChunk) return flushCopies();
  return true;
}

// Ends the salvage file of this file's check: the copies written and on
// the disk (true), or, after a failure, the file cut back to its length
// before the check.
bool closeSalvage() {
  bool ok = flushCopies();
  if (RRsfd >= 0) {
    if (ok && plat::datasync(RRsfd) != 0) {
      RRsalvageErr = lastErrno();
      ok = RRsalvageOk = false;
    }
    if (!ok) plat::truncate(RRsfd, RRsalvageStart);
    plat::close_settled(RRsfd);
  }
  RRsfd = -1;
  RRcopies.clear();
  return ok;
}

void salvageFailed() {
  Lprintf0(0, L2("Nie można zapisać kopii zwalnianego rekordu do zbioru "));
  Lprintf0(-1, L2nazwa(RRsalvage).c_str());
  Lprintf0(0, L2("Sprawdzanie zbioru przerwane, nic nie zwolniono"));
  GOZponownie(RRsalvageErr);
  RRwskok = 1;
  GOZkom();
}

// ------------------------------------------------------------- the protocol

// Shows a protocol line that is not logged.
void unlogged(const char* text) {
  const int saved = CZYlog;
  CZYlog = 0;
  Lprintf0(0, text);
  CZYlog = saved;
}

// The progress line of the scan, remembered so that it can be redrawn.
int RRxx = -1;
void progress(int32_t n, bool force) {
  if (!force && (n & 1023) != 0) return;
  if (RRxx < 0) {
    char line[80];
    std::snprintf(line, sizeof line, L2("Sprawdzany rekord:          (razem rekordów: %8ld)"),
                  static_cast<long>(lblok));
    unlogged(line);
    RRxx = (NrWie - 100) / 100 * 100;
  }
  char num[12];
  std::snprintf(num, sizeof num, "%-8ld", static_cast<long>(n));
  EKRdisT(RRxx / 100 * 80 + 19, num, 8);
}

// A message during the scan: the progress line is drawn anew after it.
void scanMessage() { RRxx = -1; }

// The freeing report: the block's number, its first 60 data bytes as text
// and its first 39 as numbers, 16 to a line; then a key.
void GOZpus(int32_t n, const uint8_t* image) {
  scanMessage();
  Lprintf1(0, L2("usuwany rekord:  $$$$$$$;   jego początek:"), n);
  const uint8_t* d = image + kBlockHead;
  const int32_t shown = std::min<int32_t>(60, RRrecl);
  std::string text;
  for (int32_t i = 0; i < shown; ++i) text += static_cast<char>(d[i] < 0x20 ? '.' : d[i]);
  Lprintf0(0, text.c_str());
  const int32_t numbers = std::min<int32_t>(39, RRrecl);
  for (int32_t i = 0; i < numbers; i += 16) {
    std::string line;
    for (int32_t k = i; k < numbers && k < i + 16; ++k) {
      char f[8];
      std::snprintf(f, sizeof f, "%4d", d[k]);
      line += f;
    }
    Lprintf0(0, line.c_str());
  }
  GOZkom();
}

// Whether a block image (L + 10 bytes) holds anything worth a copy: not
// when its data is all zeros and its head is zeros too (a tail the system
// filled with zeros) or that of a clean free block.
bool holdsData(const uint8_t* image) {
  const int32_t bb = blockBytes();
  for (int32_t i = kBlockHead; i < bb; ++i)
    if (image[i] != 0) return true;
  const BlockHead h = unpackBlockHead(image);
  if (h.next != 0 || h.length != 0) return true;
  return false;  // a zero head, or a free block's (next-free only)
}

// Puts block n on the new free chain (written when the check ends).
void pushFree(int32_t n) {
  RRfreed.push_back(Freed{n, RRfreeHead});
  RRfreeHead = n;
  ++RRfreeCount;
}

// Frees block n with the freeing report, its copy first in the salvage
// file: false when the copy cannot be written.
bool GOZpus1(int32_t n, const uint8_t* image) {
  if (!holdsData(image)) {
    pushFree(n);
    ++RRzera;
    return true;
  }
  GOZpus(n, image);
  if (!salvage(n, image)) return false;
  pushFree(n);
  return true;
}

// ------------------------------------------------------------------ steps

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

// ------------------------------------------------------- the header check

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
Tally tallyUnder(int32_t L, int64_t F, bool strict) {
  Tally t;
  const int64_t bb = L + kBlockHead;
  const int64_t nb = (F - kHeaderSize) / bb;
  if (nb < 1 || nb > kMaxBlocks) {
    t.bad = 1;
    return t;
  }
  std::vector<uint8_t> buf;
  int64_t step = std::max<int64_t>(1, (64 << 10) / bb);
  const int64_t most = std::max<int64_t>(1, kWindow / bb);
  for (int64_t first = 1; first <= nb; first += step, step = std::min<int64_t>(step * 2, most)) {
    const int64_t count = std::min<int64_t>(step, nb - first + 1);
    buf.resize(static_cast<size_t>(count * bb));
    if (plat::pread(RRfd, buf.data(), static_cast<uint32_t>(buf.size()), blockOffset(static_cast<int32_t>(first), L)) !=
        static_cast<int32_t>(buf.size())) {
      ++t.bad;
      return t;
    }
    for (int64_t k = 0; k < count; ++k) {
      const BlockHead h = unpackBlockHead(buf.data() + k * bb);
      if (h.nextFree == 0 && h.next == 0 && h.length == 0) continue;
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
int32_t journalBlockLen() {
  const int fd = plat::open(RRjournal, O_RDONLY);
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
bool writeRoleAndLength() {
  uint8_t image[kHeaderSize] = {};
  packHeader(RRhead, image);
  return plat::pwrite(RRfd, image + 20, 2, 20) == 2 && plat::pwrite(RRfd, image + 29, 1, 29) == 1 &&
         plat::datasync(RRfd) == 0;
}

// Whether every record of the document file, read with block data length
// L within a file of F bytes, is a stored document as the check tests it.
bool documentsUnder(int32_t L, int64_t F) {
  const int32_t savedL = RRrecl, savedBlocks = lblok;
  RRrecl = L;
  lblok = static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / (L + kBlockHead), kMaxBlocks));
  winCount = 0;
  std::vector<uint8_t> rec;
  bool documents = true;
  for (int32_t n = 1; n <= lblok && documents; ++n) {
    const uint8_t* b = WZb(n);
    if (b == nullptr) {
      documents = false;
      break;
    }
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree == 0 && h.length > 0) documents = GOZget(n, rec) == 0 && GOZopi(rec);
  }
  RRrecl = savedL;
  lblok = savedBlocks;
  winCount = 0;
  return documents;
}

// Whether the free chain the header gives (its head and count), walked in
// the file read with block data length L, is made of clean free blocks and
// ends after exactly the count.
bool freeChainUnder(int32_t L, int64_t F) {
  const int64_t bb = L + kBlockHead;
  const int64_t nb = (F - kHeaderSize) / bb;
  std::unordered_set<int32_t> seen;
  int32_t n = RRhead.freeHead;
  for (int32_t walked = 0;; ++walked) {
    if (n == -1) return walked == RRhead.freeCount;
    if (n < 1 || n > nb || walked >= RRhead.freeCount || !seen.insert(n).second) return false;
    uint8_t head[kBlockHead];
    if (plat::pread(RRfd, head, kBlockHead, blockOffset(n, L)) != kBlockHead) return false;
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

Dlugosc weighed(int32_t L, const Tally& t, int64_t F) {
  Dlugosc d;
  d.L = L;
  d.whole = (F - kHeaderSize) % (L + kBlockHead) == 0 && sound(t) && (RRkind != 0 || documentsUnder(L, F));
  d.counts = (t.firsts == RRhead.records ? 1 : 0) + (t.frees == RRhead.freeCount ? 1 : 0) +
             (freeChainUnder(L, F) ? 1 : 0);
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
int32_t GOZdlugosc(int64_t F, char found) {
  const bool inRange = RRrecl >= 1 && RRrecl <= kMaxBlockLen;
  const int64_t counted = inRange ? kHeaderSize + static_cast<int64_t>(RRhead.blocks) * (RRrecl + kBlockHead) : -1;
  std::vector<Dlugosc> all;
  const Dlugosc* own = nullptr;
  if (inRange) {
    const Tally t = tallyUnder(RRrecl, F, false);
    if (plausible(t)) {
      all.push_back(weighed(RRrecl, t, F));
      if (all.back().whole && all.back().counts == kAllCounts) return RRrecl;
    }
  }
  for (int32_t L = 1; L <= kMaxBlockLen; ++L) {
    if (L == RRrecl || (F - kHeaderSize) % (L + kBlockHead) != 0) continue;
    const Tally t = tallyUnder(L, F, false);
    if (plausible(t)) all.push_back(weighed(L, t, F));
  }
  if (inRange && !all.empty() && all.front().L == RRrecl) own = &all.front();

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
    if (stale) return RRrecl;
    if (own->counts >= 1 && best <= own->counts) return RRrecl;
    if (own->counts == 0 && best == 0 && (cut || (F == counted && own->whole))) return RRrecl;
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

// GOZ25's result for an index file whose block length cannot be known.
constexpr int kNowyIndeks = -3;

// What the header check found.
enum class Naglowek {
  kGood,     // go on (the repaired fields are on the disk)
  kRefused,  // its repair could not be written (reported, the exit code 1)
  kLength,   // no block length can be known (reported, nothing changed)
  kNoBlock,  // a document, description or loans file cut to its header
             // (reported, nothing changed)
};

// The header checked against its file before anything is taken from it.
// The type letter follows from the file's place in the database.  The block
// length must be the one the file's blocks were written with (GOZdlugosc),
// whatever the state; when it cannot be known the file is refused and
// nothing in it changes.  A file found cut short is noted (RRobciety).
Naglowek GOZnagl() {
  const int64_t F = plat::filelength(RRfd);
  // No block is left to read a length from, nor a record to keep: only a
  // copy gives the file back.  (An index file is made again, GOZnowyInd.)
  if (F <= kHeaderSize && RRkind != 2) {
    Lprintf1(0, L2("Zbiór nie zawiera żadnego bloku (długość $$$ bajtów) - zbioru nie zmieniono"),
             static_cast<int32_t>(F));
    RRwskok = 1;
    return Naglowek::kNoBlock;
  }
  const char role = RRkind == 2 || RRkind == 3 ? 'B' : 'D';
  bool fix = false;
  if (RRhead.type != role) {
    Lprintf0(0, L2("Błędny typ zbioru w nagłówku: "));
    char text[40];
    const unsigned char was = static_cast<unsigned char>(RRhead.type);
    std::snprintf(text, sizeof text, L2("jest '%c', poprawiono na '%c'"), was >= 0x20 && was < 0x7F ? was : '?', role);
    Lprintf0(-1, text);
    RRhead.type = role;
    RRwskok = 1;
    fix = true;
  }
  const bool inRange = RRrecl >= 1 && RRrecl <= kMaxBlockLen;
  const int64_t counted = kHeaderSize + static_cast<int64_t>(RRhead.blocks) * (RRrecl + kBlockHead);
  // A file left open for writing beside its journal may be longer than its
  // header counts (the blocks the write appended, which the journal frees
  // again): the journal's copy of the header, taken at the open, is a
  // second witness of the length.
  const int32_t journalL = RRhead.state != 'Z' ? journalBlockLen() : 0;
  const bool witnessed = inRange && journalL == RRrecl && F >= counted;
  if (!witnessed && F > kHeaderSize) {
    const int32_t L = GOZdlugosc(F, RRhead.state);
    if (L == 0) {
      // An index file is made again (GOZ, GOZnowyInd), which says so; any
      // other file is refused as it is.
      Lprintf1(0, L2("Długość zbioru nie zgadza się z nagłówkiem (długość bloku $$$$$);"), RRrecl);
      Lprintf0(0, RRkind == 2 ? L2("nie można ustalić właściwej długości bloku")
                              : L2("nie można ustalić właściwej długości bloku - zbioru nie zmieniono"));
      RRwskok = 1;
      return Naglowek::kLength;
    }
    if (L != RRrecl) {
      Lprintf2(0, L2("Błędna długość bloku w nagłówku zbioru: jest $$$$$, poprawiono na $$$$"), RRrecl, L);
      RRrecl = RRhead.blockLen = static_cast<int16_t>(L);
      RRwskok = 1;
      fix = true;
    } else if (F < counted && RRhead.state == 'Z') {
      // Cut short: cut inside a block, or chains run past the end; the
      // blocks past it are gone with their records.  (A block count too
      // large alone leaves whole blocks and no link past them.)
      RRobciety = (F - kHeaderSize) % (RRrecl + kBlockHead) != 0 || tallyUnder(RRrecl, F, false).past > 0;
    }
  } else if (!inRange) {
    Lprintf1(0, L2("Błędna długość bloku w nagłówku zbioru ($$$$)"), RRrecl);
    return Naglowek::kLength;
  }
  if (fix) {
    GOZkom();
    if (!writeRoleAndLength()) {
      Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
      GOZponownie(lastErrno());
      return Naglowek::kRefused;
    }
  }
  return Naglowek::kGood;
}

// ------------------------------------------------ the description's records

// Reads the record that starts at block first of the open file as it lies,
// F bytes long (a file cut inside a block holds that block's head and the
// data before the cut): true, its bytes in out, when every block of its
// chain is there up to the end of its data, in use, the first a record's
// first block and the others continuations, and none was met before
// (blocks: those of the records read so far).
bool recordInFile(int32_t first, int64_t F, std::unordered_set<int32_t>& blocks, std::vector<uint8_t>& out) {
  out.clear();
  for (int32_t n = first;;) {
    if (n < 1 || n > kMaxBlocks || !blocks.insert(n).second) return false;
    const int64_t at = blockOffset(n, RRrecl);
    uint8_t head[kBlockHead];
    if (at + kBlockHead > F || plat::pread(RRfd, head, kBlockHead, at) != kBlockHead) return false;
    const BlockHead h = unpackBlockHead(head);
    const bool wrong = n == first ? h.length < 1 || h.length > RRrecl : h.length >= 0 || h.length < -RRrecl;
    if (h.nextFree != 0 || wrong) return false;
    const int32_t len = h.length < 0 ? -h.length : h.length;
    const size_t was = out.size();
    out.resize(was + static_cast<size_t>(len));
    if (at + kBlockHead + len > F ||
        plat::pread(RRfd, out.data() + was, static_cast<uint32_t>(len), at + kBlockHead) != len)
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
int32_t GOZopisBraki() {
  const int64_t F = plat::filelength(RRfd);
  std::unordered_set<int32_t> blocks;
  std::vector<uint8_t> rec;
  OrgRecord org;
  if (!recordInFile(kOrgRecordNo, F, blocks, rec) || rec.size() != kOrgSize || !unpackOrgRecord(rec.data(), org))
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
    if (!recordInFile(r, F, blocks, rec)) {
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
bool GOZopisOdmowa(const char* path) {
  const int32_t lost = GOZopisBraki();
  if (lost == 0) return false;
  const int64_t F = plat::filelength(RRfd);
  const bool cut = F < kHeaderSize + static_cast<int64_t>(RRhead.blocks) * blockBytes() ||
                   (F - kHeaderSize) % blockBytes() != 0;
  Lprintf1(0, cut ? L2("Zbiór obcięty; brak w nim rekordów opisu bazy: $$$$$ - zbioru nie zmieniono")
                  : L2("Uszkodzone rekordy opisu bazy: $$$$$ - zbioru nie zmieniono"),
           lost);
  GOZniezrobione(RRname, L2("brak w nim rekordów, których baza potrzebuje"), 0, true);
  RRwskok = 1;
  GOZpozostaw(path);
  return true;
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

bool exists(const std::string& name) { return plat::exists(name); }

// Reports a failed open of the file at path: the file is left unrepaired,
// and the run ends with 1.  A file shorter than its header holds nothing a
// run of GOZ could mend: it is to be restored from a copy, and no later
// step of the run touches it.
int openFailed(const char* path, int rc, bool newLine) {
  const int err = lastErrno();
  if (rc == -2) {
    Lprintf0(0, L2("Zbiór jest zapisywany przez inny program - pominięto"));
    Lprintf0(0, (L2("Zbiór ") + L2nazwa(RRname) + L2(" nie został sprawdzony; uruchom program GOZ ponownie,")).c_str());
    Lprintf0(0, L2("gdy program, który go zapisuje, zakończy pracę"));
    GOZkod = 1;
  } else if (rc == kKrotszy) {
    Lprintf0(newLine ? 0 : -1, L2("BŁĄD PRZY OTW. ZBIORU"));
    Lprintf1(0, L2("Zbiór jest krótszy niż jego nagłówek (długość $$$ bajtów) - zbioru nie zmieniono"),
             static_cast<int32_t>(RRkrotki));
    GOZniezrobione(RRname, L2("obcięty w nagłówku"), 0, true);
    GOZpozostaw(path);
  } else {
    Lprintf0(newLine ? 0 : -1, L2("BŁĄD PRZY OTW. ZBIORU"));
    Lprintf1(0, (L2("Nie można otworzyć zbioru ") + L2nazwa(RRname) + L2(" (errno =$$$$)")).c_str(), err);
    GOZniezrobione(RRname, L2("zbioru nie można otworzyć"), err, false);
  }
  GOZkom();
  RRrc = -1;
  return -1;
}

}  // namespace

namespace {

std::string osName(const char* path) {
  CONNAZ(path);
  OpenFileEntry e;
  std::memset(&e, 0, sizeof e);
  btSetEntryPath(e);
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  return os;
}

std::string salvageNames(const char* path) {
  const std::string full = osName(path);
  const size_t slash = full.find_last_of("\\/:");
  RRname = slash == std::string::npos ? full : full.substr(slash + 1);
  const size_t dot = full.find_last_of('.');
  const bool upper = !RRname.empty() && RRname.back() >= 'A' && RRname.back() <= 'Z';
  RRsalvage = (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? full : full.substr(0, dot)) +
              (upper ? ".GOZ" : ".goz");
  return full;
}

}  // namespace

bool GOZzachowaj(int32_t handle, const char* path, const std::vector<int32_t>& blocks) {
  const int idx = SZUFD(handle);
  if (blocks.empty()) return true;
  salvageNames(path);
  RRrecl = idx >= 0 ? metrpo[idx].blockLen : 0;
  startCopies();
  RRsalvageOk = idx >= 0;
  if (idx < 0) RRsalvageErr = EBADF;
  for (int32_t n : blocks) {
    if (!RRsalvageOk) break;
    if (DAJBLO(idx, n) != ST_OK) continue;  // nothing of it can be read, nothing kept
    if (holdsData(bufor)) salvage(n, bufor);
  }
  if (!closeSalvage()) {
    Lprintf0(0, L2("Nie można zapisać kopii zwalnianego rekordu do zbioru "));
    Lprintf0(-1, L2nazwa(RRsalvage).c_str());
    Lprintf0(0, L2("Treści indeksu nie usunięto"));
    GOZkom();
    errno = RRsalvageErr;
    return false;
  }
  if (RRcopied > 0) {
    Lprintf1(0, L2("Kopie zwalnianych stron indeksu ($$$$$$$) są w zbiorze "), RRcopied);
    Lprintf0(-1, L2nazwa(RRsalvage).c_str());
  }
  return true;
}

bool GOZzachowajIndeks(int32_t handle, const char* path, const char* symbol) {
  int idx = 0, di = 0;
  if (btIndexOf(handle, symbol, false, &idx, &di) != ST_OK) return true;  // nothing will be freed
  return GOZzachowaj(handle, path, SPRwlasne(handle, symbol, metbpo[di].root, 0, {}, nullptr));
}

void GOZniezrobione(const std::string& file, const std::string& why, int err, bool restore) {
  Lprintf0(0, (L2("Zbiór ") + L2nazwa(file) + L2(" nie został naprawiony: ") + why).c_str());
  if (!restore) {
    GOZponownie(err);
    return;
  }
  Lprintf0(0, L2("Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie"));
  GOZkod = 1;
}

void GOZponownie(int err) {
  Lprintf0(0, plat::disk_full(err) ? L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")
                            : L2("Uruchom program GOZ ponownie"));
  GOZkod = 1;
}

bool GOZoznacz(const char* path) {
  const std::string os = osName(path);
  const int fd = plat::open(os, O_RDWR);
  if (fd < 0) return false;
  bool ok = false;
  uint8_t state = 0;
  if (btTakeWriteLock(fd) == 0 && plat::pread(fd, &state, 1, kStateAt) == 1) {
    const uint8_t open = 'M';
    ok = state == open || (plat::pwrite(fd, &open, 1, kStateAt) == 1 && plat::datasync(fd) == 0);
  }
  plat::close_settled(fd);
  return ok;
}

void GOZpozostaw(const char* path) {
  GOZodlozony = 1;
  RRpozostawione.insert(osName(path));
}

bool GOZpozostawiony(const char* path) { return RRpozostawione.count(osName(path)) != 0; }

void GOZpozostawZapomnij() { RRpozostawione.clear(); }

int GOZbt(const char* path) {
  // A file left for a later run is not touched again: btREST would mark it
  // open and, failing on what made it refused, leave it so.
  if (GOZpozostawiony(path)) {
    btRESTerr = 0;
    return RS_OPEN;
  }
  Ramka(10, 27, 14, 52);
  EKRpri1(1130, MZ("sprawdzanie  łańcucha"));
  EKRpri1(1233, MZ("pustych bloków"));
  EKRpri1(1333, MZ("proszę czekać"));
  const int rc = btREST(path, 0, nullptr);
  CLREKRj(9, 21);
  if (rc == RS_MENDED) {
    Lprintf0(0, L2("Błędny łańcuch pustych bloków - poprawiono"));
    GOZkom();
    return 0;
  }
  if (rc != RS_OK) Lprintf1(0, L2("Zbiór nie został odtworzony (btREST =$$)"), rc);
  return rc;
}

int GOZbtPonownie(const char* path) {
  const int r = GOZbt(path);
  if (r != RS_OK && btRESTerr != 0) GOZponownie(btRESTerr);
  return r;
}

namespace {

// Keeps the journal of the file at path being repaired (when there is
// one) as <journal>.GOZ, with a protocol line: one that cannot be replayed
// still holds before-images, and the repair of the closed file would
// remove it.
void keepJournal(const char* path) {
  if (!exists(RRjournal)) return;
  std::string kept;
  if (btJournalAside(path, &kept) == 0) {
    Lprintf0(0, L2("Kronikę, której nie można zastosować, zachowano w zbiorze "));
    Lprintf0(-1, L2nazwa(kept).c_str());
  }
}

// The system name of a file at path (as given) with another extension.
std::string otherName(const char* path, const char* ext, std::string* given) {
  std::string made = path;
  const size_t dot = made.find_last_of('.');
  made = (dot == std::string::npos ? made : made.substr(0, dot)) + ext;
  if (given) *given = made;
  return osName(made.c_str());
}

// Makes the index file at path again, under the name given first (its
// journal, made beside it, has a name of its own too): an empty index file
// of block length L, its indexes defined from the description, its header
// naming path.  Only then is it put in place of the file at path, in one
// rename, so that a stop or a full disk leaves the old file as it was.
// 0, or -1 with errno (the file made removed).
int zalozInd(const char* path, const std::string& made, const std::string& madeOs, int32_t L) {
  // What a run stopped here left of the file made, and of its journal.
  const std::string madeJournal = otherName(path, ".i$~", nullptr);
  plat::remove(madeOs);
  plat::remove(madeJournal);
  errno = 0;
  int rc = MAKEX(made.c_str(), L) == ST_OK ? 0 : -1;
  int err = errno;
  // The indexes: the hierarchy index, then those of the description, each
  // with the duplicates letter the old directory gave it (RRdups).
  if (rc == 0) rc = GOZnazwy() < 0 || OTWbaz0(0, 'r', 0, 0) != 0 || CZYTopi(0, 0) != 0 ? -1 : 0;
  int32_t h = 0;
  if (rc == 0) rc = OPENX(made.c_str(), 'V', &h) == ST_OK ? 0 : -1;
  if (rc == 0 && !GOZ4(h)) rc = -1;
  if (rc != 0 && err == 0) err = errno;
  if (h != 0) {
    errno = 0;
    // The close writes the directory: a close that fails is undone.
    if (rc != 0 || CLOSEX(h) != ST_OK) {
      if (rc == 0) err = lastErrno();
      btUndoOpen(h);
      rc = -1;
    }
  }
  ZAMbaz(0);
  // The header names the file by the path it will have.
  if (rc == 0) {
    CONNAZ(path);
    const int fd = plat::open(madeOs, O_RDWR);
    BlockFileHeader head;
    uint8_t image[kHeaderSize] = {};
    errno = 0;
    rc = fd >= 0 && plat::pread(fd, image, kHeaderSize, 0) == kHeaderSize ? 0 : -1;
    if (rc == 0) {
      unpackHeader(image, head);
      std::memcpy(head.path, nazw, sizeof head.path);
      packHeader(head, image);
      rc = plat::pwrite(fd, image, kHeaderSize, 0) == kHeaderSize && plat::datasync(fd) == 0 ? 0 : -1;
    }
    if (rc != 0) err = lastErrno();
    if (fd >= 0 && plat::close(fd) != 0 && rc == 0) {
      err = lastErrno();
      rc = -1;
    }
  }
  if (rc == 0 && plat::rename(madeOs, RRos) != 0) {
    err = lastErrno();
    rc = -1;
  }
  if (rc != 0) {
    plat::remove(madeOs);
    plat::remove(madeJournal);
    errno = err != 0 ? err : EIO;
  }
  return rc;
}

// An index file cut to its header or inside it holds no block: no open
// takes it and nothing in it can be kept.  One whose block length cannot
// be known (unreadable) holds pages no length reads: it is kept whole as
// <file>.GOZ first.  Either is made again (zalozInd), with the block
// length its header gives when that much of it is left and it can be
// trusted, else the index files' own; its indexes are filled from the
// documents later in the run.  1 made; 0 not to be made (a file that holds
// blocks, or one another process writes); -1 it could not be made
// (reported, the run's exit code 1): the file is as it was, left for a
// later run.
int GOZnowyInd(const char* path, bool unreadable) {
  if (GOZopf(path) == -2) return 0;
  closeRaw();
  const int fd = plat::open(RRos, O_RDONLY);
  if (fd < 0) return 0;
  uint8_t image[kHeaderSize] = {};
  const int64_t F = plat::filelength(fd);
  const int32_t got = F > 0 ? plat::pread(fd, image, kHeaderSize, 0) : 0;
  plat::close_settled(fd);
  if (F > kHeaderSize && !unreadable) return 0;
  BlockFileHeader h;
  unpackHeader(image, h);
  const int32_t L = !unreadable && got >= 22 && h.blockLen >= kDirHead + kDirEntrySize && h.blockLen <= kMaxBlockLen
                        ? h.blockLen
                        : DLrecB;
  if (unreadable) {
    Lprintf0(0, L2("Zbiór indeksów zostanie założony ponownie, indeksy zdefiniowane i wypełnione"));
    Lprintf0(0, L2("wg dokumentów"));
  } else {
    Lprintf1(0, L2("Zbiór indeksów nie zawiera żadnego bloku (długość $$$ bajtów);"), static_cast<int32_t>(F));
    Lprintf0(0, L2("zostanie założony ponownie, indeksy zdefiniowane i wypełnione wg dokumentów"));
  }
  RRwskok = 1;
  GOZkom();
  // The keys are owed from the first change on.
  GOZdoPorownania();
  GOZpuste.insert("*");
  keepJournal(path);
  if (unreadable) {
    // Nothing of it is lost: the whole file is kept under another name.
    std::string kept = RRos + ".GOZ";
    for (int k = 1; exists(kept) && k < 100; ++k) kept = RRos + ".GOZ" + std::to_string(k);
    errno = 0;
    if (exists(kept) || plat::copy_file(RRos, kept) != 0) {
      const int err = lastErrno();
      plat::remove(kept);
      Lprintf1(0, L2("Nie można zachować kopii zbioru indeksów (errno =$$$$)"), err);
      GOZniezrobione(RRname, L2("kopii nie zapisano, zbioru nie zmieniono"), err, false);
      GOZkom();
      return -1;
    }
    Lprintf0(0, (L2("Dotychczasowy zbiór indeksów zachowano jako ") + L2nazwa(plat::base_name(kept))).c_str());
  }
  RRdups.clear();
  std::string made;
  const std::string madeOs = otherName(path, ".i$$", &made);
  if (zalozInd(path, made, madeOs, L) != 0) {
    const int err = lastErrno();
    Lprintf1(0, L2("Nie można założyć zbioru indeksów (errno =$$$$)"), err);
    GOZniezrobione(RRname, L2("zbioru indeksów nie założono ponownie"), err, false);
    GOZkom();
    return -1;
  }
  // What was said it would be done is done.
  Lprintf0(0, L2("Zbiór indeksów założono ponownie, indeksy zdefiniowano wg opisu bazy"));
  return 1;
}

// Before the replay of the open file's journal (GOZprzedOdtworzeniem): the
// journal checked against the file, and every block the replay would
// overwrite with other content copied to the salvage file.  0: the
// journal fits and the copies are on the disk; 1: there is no journal, or
// it does not fit and is set aside (nothing is replayed, the file is
// checked as one left without a journal); -1: the file is left for a later
// run (the journal cannot be read or set aside, or a copy not written),
// reported.
int GOZprzedOdtworzeniem(const char* path) {
  const int32_t bb = blockBytes();
  std::vector<uint8_t> now(static_cast<size_t>(bb));
  startCopies();
  bool unread = false;
  const int fit = btJournalFits(path, [&](int32_t n, const uint8_t* image) {
    if (plat::pread(RRfd, now.data(), static_cast<uint32_t>(bb), blockOffset(n, RRrecl)) != bb) {
      unread = true;
      return false;
    }
    if (std::memcmp(now.data(), image, static_cast<size_t>(bb)) == 0 || !holdsData(now.data())) return true;
    return salvage(n, now.data());
  });
  const int err = btRESTerr;
  const bool copied = closeSalvage();
  const std::string journal = plat::base_name(RRjournal);
  if (fit == RS_NOJOURNAL && err == 0) return 1;
  if (fit == RS_JHEADER || fit == RS_JRECORD) {
    const char* why =
        fit == RS_JHEADER ? L2(" (nagłówek niezgodny ze zbiorem)") : L2(" (blok, którego zbiór nie mógł mieć)");
    Lprintf0(0, (L2("Kronika ") + L2nazwa(journal) + L2(" nie pasuje do zbioru ") + L2nazwa(RRname) + why +
                 L2("; nic z niej nie odtworzono"))
                    .c_str());
    std::string kept;
    if (btJournalAside(path, &kept) != 0) {
      const int err = lastErrno();
      Lprintf1(0, L2("Nie można odłożyć kroniki (errno =$$$$); zbioru nie zmieniono"), err);
      GOZniezrobione(RRname, L2("kroniki nie odłożono"), err, false);
      return -1;
    }
    Lprintf0(0, L2("Kronikę, której nie można zastosować, zachowano w zbiorze "));
    Lprintf0(-1, L2nazwa(kept).c_str());
    GOZkom();
    return 1;
  }
  if (fit == RS_FILEOPEN || (fit == RS_OK && !copied)) {
    const std::string what =
        unread ? L2("Nie można odczytać bloku zbioru ") + L2nazwa(RRname)
               : L2("Nie można zapisać kopii zastępowanego bloku do zbioru ") + L2nazwa(plat::base_name(RRsalvage));
    Lprintf0(0, what.c_str());
    if (!unread && plat::disk_full(RRsalvageErr)) {
      Lprintf0(0, L2("Nie można odtworzyć zbioru wg kroniki: brak miejsca na dysku"));
      Lprintf0(0, L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie; kronikę zachowano"));
    } else {
      Lprintf0(0, L2("Zbioru nie odtworzono wg kroniki; uruchom program GOZ ponownie"));
    }
    GOZkod = 1;
    return -1;
  }
  if (fit != RS_OK && err != 0) {
    Lprintf1(0, (L2("Nie można odczytać kroniki ") + L2nazwa(journal) + L2(" (errno =$$$$); zbioru nie zmieniono")).c_str(),
             err);
    GOZniezrobione(RRname, L2("kroniki nie zastosowano"), err, false);
    return -1;
  }
  if (RRcopied > 0) {
    Lprintf1(0, L2("Kopie bloków zastępowanych wg kroniki ($$$$$$$) są w zbiorze "), RRcopied);
    Lprintf0(-1, L2nazwa(plat::base_name(RRsalvage)).c_str());
  }
  // Any other result is btREST's to report.
  return 0;
}

// Steps 2 to 5 on one file: open it (a file left open by a write goes to
// btREST first, before any byte is written), the length and the block
// count, the state Z, and btREST for the free chain.  GOZbt's result, or -1
// when the file cannot be opened (reported, a key awaited).
int GOZ25(const char* path) {
  RRobciety = false;
  int rc = GOZopf(path);
  if (rc != 0) return openFailed(path, rc, false);
  const Naglowek n = GOZnagl();
  if (n != Naglowek::kGood) {
    // Refused unchanged: the database stays unopenable until the header
    // is put right, so nothing after this file's repair may open it.  An
    // index file is made again instead (GOZ).
    if (n == Naglowek::kLength && RRkind == 2) {
      closeRaw();
      return RRrc = kNowyIndeks;
    }
    // A description shorter than its header counts, read with the header's
    // block length: the records the cut took are what is to be said.
    const bool cut = RRrecl >= 1 && RRrecl <= kMaxBlockLen &&
                     plat::filelength(RRfd) < kHeaderSize + static_cast<int64_t>(RRhead.blocks) * blockBytes();
    const bool lost = n == Naglowek::kLength && RRkind == 1 && cut && GOZopisOdmowa(path);
    closeRaw();
    GOZpozostaw(path);
    if (n == Naglowek::kLength && !lost) GOZniezrobione(RRname, L2("jego nagłówka nie można poprawić"), 0, true);
    if (n == Naglowek::kNoBlock) GOZniezrobione(RRname, L2("obcięty do nagłówka"), 0, true);
    GOZkom();
    return RRrc = -1;
  }

  RRforced = false;
  // A journal beside a closed file holds nothing to replay (a writer
  // stopped between creating it and marking the file open, or between its
  // commit and the journal's removal left it): it is set aside as a write
  // open sets it aside, never removed unseen.
  if (RRhead.state == 'Z' && exists(RRjournal)) {
    // Its writer may have stopped between the commits of a save: the keys
    // are compared with the documents.
    GOZdoPorownania();
    std::string kept;
    if (btJournalAside(path, &kept) == 0) {
      Lprintf0(0, (L2("Kronika obok zamkniętego zbioru ") + L2nazwa(RRname) + L2(" odłożona jako ") + L2nazwa(plat::base_name(kept))).c_str());
    } else {
      Lprintf1(0, (L2("Nie można odłożyć kroniki ") + L2nazwa(plat::base_name(RRjournal)) + L2(" (errno =$$$$)")).c_str(), lastErrno());
      GOZniezrobione(RRname, L2("kronika obok zamkniętego zbioru"), lastErrno(), false);
      GOZpozostaw(path);
      closeRaw();
      GOZkom();
      return RRrc = -1;
    }
  }
  // A write left open: what it did to this file may not be what it did to
  // the database's other files.  The keys are owed from here on.
  if (RRhead.state != 'Z') GOZdoPorownania();
  if (RRhead.state != 'Z') {
    // Left open by a write: the journal first, before any byte is written,
    // once it is known to be this file's and the blocks it puts back are
    // copied.
    bool journal = exists(RRjournal);
    if (journal) {
      const int before = GOZprzedOdtworzeniem(path);
      if (before < 0) {
        GOZpozostaw(path);
        closeRaw();
        GOZkom();
        return RRrc = -1;
      }
      journal = before == 0;
    }
    closeRaw();
    Lprintf0(0, journal ? L2("Zbiór nie był zamknięty; odtwarzanie wg kroniki")
                        : L2("Zbiór nie był zamknięty, brak kroniki; zbiór zostanie sprawdzony"));
    const int r = GOZbt(path);
    if (journal && r != RS_OK && btRESTerr != 0) {
      // The replay stopped on a failed file call (a full disk): the
      // journal still holds every before-image, and the file stays marked
      // for the repair.  Nothing more is done to it: the next run replays
      // it whole once the cause is gone.
      const int err = btRESTerr;
      if (plat::disk_full(err))
        Lprintf0(0, L2("Nie można odtworzyć zbioru wg kroniki: brak miejsca na dysku"));
      else
        Lprintf1(0, L2("Nie można odtworzyć zbioru wg kroniki: błąd dysku (errno =$$$$)"), err);
      Lprintf0(0, L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie; kronikę zachowano"));
      GOZkod = 1;
      GOZpozostaw(path);
      GOZkom();
      return RRrc = -1;
    }
    // The chains are checked whatever the options say: without a journal
    // the blocks the write tore are unknown, and a replay gives back only
    // what its journal holds (one cut short by damage gives a part of it).
    RRforced = true;
    // A journal that could not be replayed still holds the before-images:
    // it is kept under another name, since the repair of the closed file
    // would remove it.
    if (journal && r != RS_OK && r != RS_LENGTH && r != RS_SHORT) keepJournal(path);
    rc = GOZopf(path);
    if (rc != 0) return openFailed(path, rc, true);
  }

  // The description holds records nothing else holds: one that a cut or
  // other damage took from it cannot be rebuilt, and freeing what is left
  // of it would hide the loss (the database would not open, or would lack
  // its questions, masks or macros).  The file is refused as it lies.
  if (RRkind == 1 && GOZopisOdmowa(path)) {
    closeRaw();
    GOZkom();
    return RRrc = -1;
  }

  if (!GOZ1()) {
    // Nothing more is done to the file in this run (its state on the disk
    // is the one it was found in): the next run takes it up again.
    keepOpenMark();
    GOZpozostaw(path);
    closeRaw();
    GOZkom();
    return RRrc = -1;
  }
  RRhead.state = 'Z';
  if (GOZclf() != 0) {
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZponownie(lastErrno());
    RRwskok = 1;
    GOZkom();
  }

  return GOZbtPonownie(path);
}

}  // namespace

// The loans file: steps 2 to 5 alone.
int GOZnapraw(const char* path) {
  RRkind = 3;
  return GOZ25(path);
}

int GOZ(const char* path, int kind) {
  CLREKRj(5, 25);
  NrWie = 500;
  std::string title = L2("Poprawianie zbioru ");
  title += L2nazwa(path);
  unlogged(title.c_str());
  GOZlog(title.c_str(), true);
  if (!CZYpyt) {
    Lprintf0(0, L2("Po każdym wypisanym komunikacie naciśnij jakiś klawisz"));
    GOZkom();
  }
  RRkind = kind;
  RRkatalog = false;
  RRprzerwany = false;
  if (kind == 2 && GOZnowyInd(path, false) < 0) {
    GOZpozostaw(path);
    RRrc = -1;
    return -1;
  }
  int r = GOZ25(path);
  if (r == kNowyIndeks) {
    // An index file whose block length cannot be known is made again from
    // the description (kept whole beside it first) and filled from the
    // documents.
    if (GOZnowyInd(path, true) < 0) {
      GOZpozostaw(path);
      RRrc = -1;
      return -1;
    }
    r = GOZ25(path);
  }
  if (r < 0) return -1;
  if (kind == 2) RRkatalog = GOZkatalog(path);
  // The first directory record as the file holds it (the check below
  // changes it only when it empties the file).
  const int32_t directory = RRhead.firstDir;
  int rc;
  // A file found cut short lost the blocks past its end: the chains that
  // ran into them are checked whatever the answers.
  bool check = r != RS_OK || RRforced || RRkatalog || RRobciety || GOZdokoncz;
  if (!check) {
    Lprintf0(0, L2("Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  "));
    check = GOZtak(false, true);
  }
  bool emptied = false;
  bool defined = true;
  if (check) {
    rc = GOZopf(path);
    if (rc != 0) return openFailed(path, rc, true);
    lblok = static_cast<int32_t>(std::min<int64_t>((plat::filelength(RRfd) - kHeaderSize) / blockBytes(), kMaxBlocks));
    if (lblok < 0) lblok = 0;
    emptied = GOZ2(kind);
    if (RRfd >= 0 && GOZclf() != 0) {
      Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
      GOZponownie(lastErrno());
      RRwskok = 1;
    }
    if (emptied) defined = GOZ3();
    // Chains left unchecked: nothing after this file's repair may take
    // the file as repaired.
    if (RRprzerwany) GOZpozostaw(path);
  }
  // An index file without any index, not even the hierarchy index, is one
  // a run stopped (killed) between emptying it and defining its indexes
  // again: they are defined now.
  if (kind == 2 && !emptied && directory == 0 && !RRprzerwany) {
    RRdups.clear();
    defined = GOZ3();
  }
  if (!defined) {
    GOZpozostaw(path);
    RRprzerwany = true;
  }
  // A file left for a later run is not said to be done.
  if (!RRprzerwany) {
    Lprintf0(0, L2("Zakończono poprawianie (sprawdzanie) tego zbioru"));
    GOZkom();
  }
  RRrc = 0;
  return 0;
}
