// GOZrep's working state and its access to the file being repaired: the
// header and the blocks read raw (the scan through a read-ahead window),
// the salvage file that keeps a copy of every block before it is freed,
// and the protocol lines of the scan.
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
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace gozrep {

// A stored document is shorter than the record buffer (65520 bytes); the
// check reads a record whole up to this length.
constexpr int32_t kRecordMax = 65520;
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


// ---------------------------------------------------------- raw block access

// Closes the file (no header written).
void closeRaw() {
  if (RRfd >= 0) plat::close_settled(RRfd);
  RRfd = -1;
  winCount = 0;
}

// The operating-system name of a file of the database (as CONNAZ builds
// its full path).
std::string osName(const char* path) {
  CONNAZ(path);
  OpenFileEntry e;
  std::memset(&e, 0, sizeof e);
  btSetEntryPath(e);
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  return os;
}

// The files left for a later run (by their system names): a file refused
// unchanged, or one whose journal could not be replayed or its blocks
// copied.  No step of this run opens them for writing again.
std::set<std::string> RRpozostawione;

// The names of the salvage file's records for the file at path: the
// file's own name (RRname), and <db>.goz beside it in the case of that
// name (RRsalvage).  The file's system name.
std::string salvageNames(const char* path) {
  const std::string full = osName(path);
  RRname = plat::base_name(full);
  const bool upper = !RRname.empty() && RRname.back() >= 'A' && RRname.back() <= 'Z';
  RRsalvage = full.substr(0, plat::ext_dot(full.c_str(), full.size())) + (upper ? ".GOZ" : ".goz");
  return full;
}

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


}  // namespace gozrep
