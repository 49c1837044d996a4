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

// Salvage records are gathered up to this size before they are written.
constexpr size_t kSalvageChunk = 1 << 20;
constexpr char kSalvageMagic[4] = {'G', 'O', 'Z', 0x1A};


// ------------------------------------------------------------ working state

// Starts the salvage copies of a step.
void startCopies(Stan& s) {
  s.copies.clear();
  s.salvageOk = true;
  s.salvageErr = 0;
  s.copied = 0;
}

// ---------------------------------------------------------- raw block access

// Closes the file (no header written).
void closeRaw(Stan& s) {
  if (s.RRfd >= 0) plat::close_settled(s.RRfd);
  s.RRfd = -1;
  s.winCount = 0;
  s.pojedynczy = -2;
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

// The names of the salvage file's records for the file at path: the
// file's own name (name), and <db>.goz beside it in the case of that
// name (salvageFile).  The file's system name.
std::string salvageNames(Stan& s, const char* path) {
  const std::string full = osName(path);
  s.name = plat::base_name(full);
  const bool upper = !s.name.empty() && s.name.back() >= 'A' && s.name.back() <= 'Z';
  s.salvageFile = full.substr(0, plat::ext_dot(full.c_str(), full.size())) + (upper ? ".GOZ" : ".goz");
  return full;
}

// Opens the file for reading and writing and reads its header: 0; -1 when
// it cannot be opened or its header read, errno the reason; -2 when
// another process holds it open for writing (nothing is read or written
// then); kKrotszy when the file is shorter than its header.
int GOZopf(Stan& s, const char* path) {
  closeRaw(s);
  s.os = salvageNames(s, path);
  // The journal's name from the path salvageNames had CONNAZ build.
  OpenFileEntry e;
  std::memset(&e, 0, sizeof e);
  btSetEntryPath(e);
  char os[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, os);
  s.journal = os;

  // errno is the reason of this open's failure, never one left by an
  // earlier call.
  errno = 0;
  s.RRfd = plat::open_plain(s.os, O_RDWR);
  if (s.RRfd < 0) return -1;
  // Raw writes go under the lock of a live writer, which the engine's
  // opens respect; a file whose lock another process holds is left alone.
  if (btTakeWriteLock(s.RRfd) == 1) {
    closeRaw(s);
    return -2;
  }
  uint8_t image[kHeaderSize] = {};
  errno = 0;
  const int32_t got = plat::pread(s.RRfd, image, kHeaderRead, 0);
  if (got != kHeaderRead) {
    const int err = got < 0 && errno != 0 ? errno : EIO;
    s.krotki = plat::filelength(s.RRfd);
    closeRaw(s);
    errno = err;
    return got < 0 ? -1 : kKrotszy;
  }
  unpackHeader(image, s.head);
  s.RRrecl = s.head.blockLen;
  return 0;
}

// Writes the 128-byte header and closes the file: 0, or -1 with errno when
// the write or its sync failed.
int GOZclf(Stan& s) {
  if (s.RRfd < 0) return -1;
  uint8_t image[kHeaderSize] = {};
  packHeader(s.head, image);
  image[kJournaledAt] = image[kJournaledAt + 1] = 0;
  int rc = 0;
  errno = 0;
  if (plat::pwrite(s.RRfd, image, kHeaderSize, 0) != kHeaderSize || plat::datasync(s.RRfd) != 0) rc = -1;
  const int err = errno;
  closeRaw(s);
  errno = err;
  return rc;
}

// Reads block n by itself into s.blok: its image, or nullptr with errno set.
static const uint8_t* blockAlone(Stan& s, int32_t n) {
  const int32_t bb = s.blockBytes();
  s.blok.resize(static_cast<size_t>(bb));
  errno = 0;
  if (plat::pread(s.RRfd, s.blok.data(), static_cast<uint32_t>(bb), blockOffset(n, s.RRrecl)) != bb) {
    if (errno == 0) errno = EIO;
    return nullptr;
  }
  return s.blok.data();
}

// Reads block n: its image (L + 10 bytes), or nullptr with errno set.  The
// scan's reads come from a window read ahead in large steps; a block read
// out of turn (a record's chain that runs elsewhere in the file) is read
// alone, so that a check that follows chains reads each block once, not a
// window for each.
const uint8_t* WZb(Stan& s, int32_t n) {
  const int32_t bb = s.blockBytes();
  if (n >= s.winFirst && n < s.winFirst + s.winCount)
    return s.win.get() + static_cast<size_t>(n - s.winFirst) * static_cast<size_t>(bb);
  const bool inTurn = s.winCount == 0 || n == s.winFirst + s.winCount || n == s.pojedynczy + 1;
  if (!inTurn) {
    s.pojedynczy = n;
    return blockAlone(s, n);
  }
  const int32_t want = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(kWindow / bb, s.lblok - n + 1)));
  const size_t size = static_cast<size_t>(want) * static_cast<size_t>(bb);
  if (size > s.winRoom) {
    s.win.reset(new uint8_t[size]);
    s.winRoom = size;
  }
  errno = 0;
  const int64_t got = plat::pread(s.RRfd, s.win.get(), static_cast<uint32_t>(size), blockOffset(n, s.RRrecl));
  if (got >= bb) {
    s.winFirst = n;
    s.winCount = static_cast<int32_t>(got / bb);
    return s.win.get();
  }
  s.winCount = 0;
  // A failed read of the window: this block alone.
  return blockAlone(s, n);
}

// Reads the record that starts at block first through its chain, at most
// kRecordMax bytes, into out: 0 read whole, 1 it cannot be read (a block
// unreadable, free, outside the file or of the wrong length), 2 longer than
// any document.
int GOZget(Stan& s, int32_t first, std::vector<uint8_t>& out) {
  out.clear();
  int32_t n = first;
  for (int32_t steps = 0; steps <= s.lblok; ++steps) {
    if (n < 1 || n > s.lblok) return 1;
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) return 1;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree != 0) return 1;
    if (n == first ? (h.length < 1 || h.length > s.RRrecl) : (h.length >= 0 || h.length < -s.RRrecl)) return 1;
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

namespace {

// The dates a document is given: its entry date digits (YYMMDD), its
// modification date digits or blanks.
bool datyDokumentu(const DocumentHeader& h) {
  const auto digits = [](const char* d) {
    for (int i = 0; i < 6; ++i)
      if (d[i] < '0' || d[i] > '9') return false;
    return true;
  };
  const bool blanks = std::all_of(h.modDate, h.modDate + 6, [](char c) { return c == ' '; });
  return digits(h.entryDate) && (blanks || digits(h.modDate));
}

}  // namespace

bool GOZogon(const uint8_t* data, int32_t len) {
  if (len < kDocHeaderSize) return false;
  DocumentHeader h;
  unpackDocHeader(data + (len - kDocHeaderSize), h);
  if (h.count < 1 || h.count > kDocMaxEntries || !datyDokumentu(h)) return false;
  const int32_t t = len - kDocHeaderSize - kDocEntrySize * h.count;
  for (int32_t i = 0; i < h.count; ++i) {
    const int32_t at = t + kDocEntrySize * i;
    if (at < 0) continue;  // an entry in an earlier block
    ElementEntry e;
    unpackDocEntry(data + at, e);
    if (e.element < 0 || e.element >= kMaxElements) return false;
  }
  return t < 1 || data[t - 1] == kTextEnd;
}

namespace {

// How many of the n bytes at p are end bytes: eight bytes at a time, each
// byte equal to the end byte made zero and the zero bytes counted (no
// carry passes from one byte to the next).
int32_t endBytes(const uint8_t* p, int32_t n) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kEnds = 0x0101010101010101ULL * kTextEnd;
  int32_t count = 0;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    x ^= kEnds;
    // The top bit of each byte of y is set unless the byte of x is zero;
    // a one in the low bit of each zero byte, the ones summed into the
    // top byte by a multiplication.
    const uint64_t y = ((x & kLow7) + kLow7) | x;
    const uint64_t zeros = (~y & ~kLow7) >> 7;
    count += static_cast<int32_t>((zeros * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) count += p[i] == kTextEnd ? 1 : 0;
  return count;
}

}  // namespace

// Whether a record read whole is a document as its writers lay it out:
// a stored document (GOZopi) with elements, its dates dates, whose texts
// end with the end byte, and each of whose element entries points at the
// start of a text (the record's start, or just after an end byte).  A piece of
// another record read as a record (its tail, with the header of the whole)
// does not pass: its entries point at places of the whole record, and
// texts of the record lie where no entry points.
bool GOZopiScisle(const uint8_t* rec, int32_t len) {
  if (len <= kDocHeaderSize || len >= kRecordMax) return false;
  DocumentHeader h;
  unpackDocHeader(rec + (len - kDocHeaderSize), h);
  if (h.count < 1 || h.count > kDocMaxEntries || !datyDokumentu(h)) return false;
  const int32_t t = len - kDocHeaderSize - kDocEntrySize * h.count;
  if (t <= 0) return false;
  if (rec[t - 1] != kTextEnd) return false;
  // Every text is an element's: no text lies in the record that no entry
  // points at (as a piece of another record's texts would).  The texts
  // start at 0 and after each end byte but the last; each entry points at
  // one of those starts, so they are all pointed at when the entries point
  // at as many different places as there are starts.
  const int32_t texts = 1 + endBytes(rec, t - 1);
  if (texts > h.count) return false;
  // Kept from call to call: the scan tests every one-block document.
  static std::vector<int32_t> at;
  at.resize(static_cast<size_t>(h.count));
  bool rising = true;
  for (int32_t i = 0; i < h.count; ++i) {
    ElementEntry e;
    unpackDocEntry(rec + t + kDocEntrySize * i, e);
    if (e.element < 0 || e.element >= kMaxElements || e.position >= t) return false;
    if (e.position > 0 && rec[e.position - 1] != kTextEnd) return false;
    at[static_cast<size_t>(i)] = e.position;
    if (i > 0 && at[static_cast<size_t>(i)] <= at[static_cast<size_t>(i - 1)]) rising = false;
  }
  if (rising) return h.count == texts;
  std::sort(at.begin(), at.end());
  return std::unique(at.begin(), at.end()) - at.begin() == texts;
}

// ------------------------------------------------------------ salvage file

// Writes the gathered copies: false (and the check stops) when they cannot
// be written.
bool flushCopies(Stan& s) {
  if (s.copies.empty()) return s.salvageOk;
  if (!s.salvageOk) return false;
  if (s.sfd < 0) {
    errno = 0;
    s.sfd = plat::open(s.salvageFile, O_WRONLY | O_APPEND | O_CREAT, 0664);
    if (s.sfd < 0) {
      s.salvageErr = lastErrno();
      return s.salvageOk = false;
    }
    s.salvageStart = plat::filelength(s.sfd);
  }
  errno = 0;
  const int32_t done = plat::write(s.sfd, s.copies.data(), static_cast<uint32_t>(s.copies.size()));
  if (done != static_cast<int32_t>(s.copies.size())) {
    // A short write gives no reason of its own: the disk is full.
    s.salvageErr = done < 0 ? lastErrno() : ENOSPC;
    s.salvageOk = false;
  }
  s.copies.clear();
  return s.salvageOk;
}

// Appends the copy of block n (its image as read) to the salvage file.
bool salvage(Stan& s, int32_t n, const uint8_t* image) {
  uint8_t head[12];
  std::memcpy(head, kSalvageMagic, 4);
  const int16_t nameLen = static_cast<int16_t>(std::min<size_t>(s.name.size(), 255));
  const uint32_t b = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(b >> (8 * i));
  head[8] = static_cast<uint8_t>(s.RRrecl);
  head[9] = static_cast<uint8_t>(s.RRrecl >> 8);
  head[10] = static_cast<uint8_t>(nameLen);
  head[11] = 0;
  s.copies.append(reinterpret_cast<const char*>(head), sizeof head);
  s.copies.append(s.name, 0, static_cast<size_t>(nameLen));
  s.copies.append(reinterpret_cast<const char*>(image), static_cast<size_t>(s.blockBytes()));
  ++s.copied;
  if (s.copies.size() >= kSalvageChunk) return flushCopies(s);
  return true;
}

// Ends the salvage file of this file's check: the copies written and on
// the disk (true), or, after a failure, the file cut back to its length
// before the check.
bool closeSalvage(Stan& s) {
  bool ok = flushCopies(s);
  if (s.sfd >= 0) {
    if (ok && plat::datasync(s.sfd) != 0) {
      s.salvageErr = lastErrno();
      ok = s.salvageOk = false;
    }
    if (!ok) plat::truncate(s.sfd, s.salvageStart);
    plat::close_settled(s.sfd);
  }
  s.sfd = -1;
  s.copies.clear();
  return ok;
}

void salvageFailed(Stan& s) {
  Lprintf0(0, L2("Nie można zapisać kopii zwalnianego rekordu do zbioru "));
  Lprintf0(-1, L2nazwa(s.salvageFile).c_str());
  Lprintf0(0, L2("Sprawdzanie zbioru przerwane, nic nie zwolniono"));
  GOZponownie(s.salvageErr);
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

// The progress line of the scan, remembered (RRxx) so that it can be redrawn.
void progress(Stan& s, int32_t n, bool force) {
  if (!force && (n & 1023) != 0) return;
  if (s.RRxx < 0) {
    char line[80];
    std::snprintf(line, sizeof line, L2("Sprawdzany rekord:          (razem rekordów: %8ld)"),
                  static_cast<long>(s.lblok));
    unlogged(line);
    s.RRxx = (NrWie - 100) / 100 * 100;
  }
  char num[12];
  std::snprintf(num, sizeof num, "%-8ld", static_cast<long>(n));
  EKRdisT(s.RRxx / 100 * 80 + 19, num, 8);
}

// A message during the scan: the progress line is drawn anew after it.
void scanMessage(Stan& s) { s.RRxx = -1; }

// The freeing report: the block's number, its first 60 data bytes as text
// and its first 39 as numbers, 16 to a line; then a key.
void GOZpus(Stan& s, int32_t n, const uint8_t* image) {
  scanMessage(s);
  Lprintf1(0, s.bezZmian ? L2("rekord do usunięcia:  $$$$$$$;   jego początek:")
                         : L2("usuwany rekord:  $$$$$$$;   jego początek:"),
           n);
  const uint8_t* d = image + kBlockHead;
  const int32_t shown = std::min<int32_t>(60, s.RRrecl);
  std::string text;
  for (int32_t i = 0; i < shown; ++i) text += static_cast<char>(d[i] < 0x20 ? '.' : d[i]);
  Lprintf0(0, text.c_str());
  const int32_t numbers = std::min<int32_t>(39, s.RRrecl);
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
bool holdsData(Stan& s, const uint8_t* image) {
  const int32_t bb = s.blockBytes();
  for (int32_t i = kBlockHead; i < bb; ++i)
    if (image[i] != 0) return true;
  const BlockHead h = unpackBlockHead(image);
  if (h.next != 0 || h.length != 0) return true;
  return false;  // a zero head, or a free block's (next-free only)
}

// Puts block n on the new free chain (written when the check ends).
void pushFree(Stan& s, int32_t n) {
  s.freed.push_back(Freed{n, s.freeHead});
  s.freeHead = n;
  ++s.freeCount;
}

// Frees block n with the freeing report, its copy first in the salvage
// file: false when the copy cannot be written.  A check without changes
// reports it and counts it, and copies nothing.
bool GOZpus1(Stan& s, int32_t n, const uint8_t* image) {
  if (!holdsData(s, image)) {
    pushFree(s, n);
    ++s.zera;
    return true;
  }
  GOZpus(s, n, image);
  ++s.doZwolnienia;
  if (!s.bezZmian && !salvage(s, n, image)) return false;
  pushFree(s, n);
  return true;
}


}  // namespace gozrep
