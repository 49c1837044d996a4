// Crash repair of a block file: a file left in state M is put back to its
// state at the interrupted write open by replaying its journal (its blocks
// written back, the blocks the open added cut off with the file's tail, so
// that the replay needs no new space on a full disk); then its
// length is tested against its block count and its free list walked and,
// when broken, mended; finally the file is marked closed (Z).

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace {

struct Repair {
  int fd = -1;
  int jfd = -1;
  int sysErr = 0;  // errno of the file call that ended the repair
  int32_t L = 0;
  // The caller's list (nullptr: none) and its entries.  Without one, the
  // repair remembers the blocks itself, however many a write open
  // journaled: a write open holds no limit on its blocks.
  int32_t* list = nullptr;
  int32_t cap = 0;
  std::unordered_set<int32_t> seen;  // blocks restored, then blocks walked
  int slot = 0;                      // the open-file entry the repair works in
  uint8_t block[kBlockHead + kMaxBlockLen];
  uint8_t record[kBlockHead + kMaxBlockLen + 8];
  uint8_t held[kBlockHead + kMaxBlockLen];  // what the file holds of a block
};

Repair g_rep;
// The fit of a journal checked apart from a repair (btJournalFits).
Repair g_fit;

// Ends the repair on a failed file call: its errno is kept for btRESTerr.
int sysFail(Repair& r, int code) {
  r.sysErr = errno != 0 ? errno : EIO;
  return code;
}

bool readAt(int fd, int64_t off, void* buf, int32_t n) {
  int32_t got = plat::pread(fd, buf, static_cast<uint32_t>(n), off);
  if (got != n) {
    if (got >= 0) errno = EIO;
    return false;
  }
  return true;
}

bool writeAt(int fd, int64_t off, const void* buf, int32_t n) {
  int32_t done = plat::pwrite(fd, buf, static_cast<uint32_t>(n), off);
  if (done != n) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

// Writes the content of a block back (r.block, n bytes at off): only the
// bytes the file does not hold already.  The undo of a write open must not
// fail where its writes did: a block journaled and then never written (its
// write failed and wrote nothing, as every write past the file-size limit
// the program runs under fails), or written in part up to that limit,
// differs from its image in no byte the failing write could not reach.
// true, or false with errno.
bool writeBack(Repair& r, int64_t off, int32_t n) {
  int32_t first = 0, last = n;
  if (plat::pread(r.fd, r.held, static_cast<uint32_t>(n), off) == n) {
    while (first < n && r.held[first] == r.block[first]) ++first;
    while (last > first && r.held[last - 1] == r.block[last - 1]) --last;
    if (first == last) return true;
  }
  return writeAt(r.fd, off + first, r.block + first, last - first);
}

// Whether a journal holds no record: nothing past its header image (its
// length ends there, or the first record's length is zero).
bool noRecord(int jfd) {
  uint8_t length[2] = {};
  const int32_t got = plat::pread(jfd, length, 2, kJournalStart);
  return got >= 0 && (got < 2 || (length[0] == 0 && length[1] == 0));
}

// Whether the file's state M was written by a write open under a new
// journal (the mark in header bytes 126-127).
bool journaledOpenMarked(int fd) {
  uint8_t mark[2] = {};
  return plat::pread(fd, mark, 2, kJournaledAt) == 2 && journaledOpen(mark);
}

// Writes the restored header in state Z: the restored blocks reach the disk
// before the header that declares the file closed.  Bytes 126-127 go back to
// 0 with it (no mark of an open is left).  0 or a repair result.
int closeRestored(Repair& r, BlockFileHeader& img) {
  if (plat::datasync(r.fd) != 0) return sysFail(r, RS_WRITEBACK);
  img.state = 'Z';
  uint8_t image[kHeaderSize] = {};
  packHeader(img, image);
  image[kJournaledAt] = image[kJournaledAt + 1] = 0;
  if (!writeAt(r.fd, 0, image, kHeaderSize)) return sysFail(r, RS_FREELIST);
  if (plat::datasync(r.fd) != 0) return sysFail(r, RS_FREELIST);
  return RS_OK;
}

// ------------------------------------------------------ the journal's fit
//
// A journal is replayed only when all of it fits the file, checked before
// any byte is written (a journal found unfit half-way would leave the file
// half replayed).  A journal of another file, of another database left in
// the folder, or of an earlier life of this file (a copy restored beside
// it) must never be written over the file.  What ties a journal to its
// file:
//   - its header image is the file's header as the write open found it,
//     and the open wrote that header back with the state M alone changed
//     (no header is written again before the last close, which writes the
//     state Z): the two agree in every byte but the state;
//   - its records name blocks the file had at the open (a block added
//     during the open is the next one past the end, in order);
//   - each image is a block the file could have held: a block in use has
//     the head of a record's block (its length within the block, its link
//     within the file), a free block's link is the end of the list or a
//     block of the file.

// How a journal stands against its file (the header bytes the repair read).
enum class Fit { kRecords, kNothing };

// Reads the record at pos: its length and block into len and n and the
// rest into r.record.  false at the end of the journal (a zero length, its
// end, or a record cut short by the stop: its block was never written, the
// records before it are the whole journal); *rc a repair result when the
// record cannot be read or its length fits no record.
bool readRecord(Repair& r, int64_t& pos, int16_t& len, int32_t& n, int* rc) {
  *rc = RS_OK;
  uint8_t start[6];
  int32_t got = plat::pread(r.jfd, start, 6, pos);
  if (got < 0) {
    *rc = sysFail(r, RS_JRECORD);
    return false;
  }
  if (got != 6) return false;
  unpackJournalRecordStart(start, len, n);
  if (len == 0) return false;
  if (len != 6 && len != 10 && len != journalRecordLength(r.L + kBlockHead)) {
    *rc = RS_JRECORD;
    return false;
  }
  got = plat::pread(r.jfd, r.record, static_cast<uint32_t>(len - 4), pos + 6);
  if (got < 0) {
    *rc = sysFail(r, RS_JRECORD);  // the journal itself cannot be read
    return false;
  }
  if (got != len - 4 || journalRecordTrailer(r.record, len) != len) return false;
  pos += 6 + (len - 4);
  return true;
}

// Whether the image of a record of block n is one the file could have
// held at the open whose header is img.
bool imageFits(const Repair& r, const BlockFileHeader& img, int16_t len, int32_t n) {
  if (len == 6) return true;
  const BlockHead h = unpackBlockHead(r.record);
  if (len == 10) return h.nextFree == -1 || (h.nextFree >= 1 && h.nextFree <= img.blocks && h.nextFree != n);
  const int32_t length = h.length < 0 ? -h.length : h.length;
  return h.nextFree == 0 && length >= 1 && length <= r.L && h.next >= 0 && h.next <= img.blocks && h.next != n;
}

// The content the replay writes for a record of block n (L + 10 bytes
// into r.block): the image of a block in use, or a free block with its
// link (the old one, or for an added block the free head given).
void replayedContent(Repair& r, int16_t len, int32_t freeHead) {
  if (len != 6 && len != 10) {
    std::memcpy(r.block, r.record, static_cast<size_t>(r.L + kBlockHead));
    return;
  }
  std::memset(r.block, 0, static_cast<size_t>(r.L + kBlockHead));
  packBlockHead(BlockHead{len == 10 ? unpackBlockHead(r.record).nextFree : freeHead, 0, 0}, r.block);
}

// Whether a journal's header image and the header of a file left open are
// the same header: every byte alike but the state and the four bytes from
// 94, which in the file must not be below the image's.  In an index file
// those are the change counter, which every write open adds one to right
// after marking the file open, and which never goes back: a journal
// cannot have been taken at a count the file has not reached.  (The count
// may be more than one ahead: a journal of an earlier open of the same
// save may stand beside the file of a later one when the system stopped
// before the removal of the one and the creation of the other reached the
// disk, and it is this file's all the same.)  In a document file they
// belong to the auto-numbering set, which only the last close writes.
bool sameHeader(const uint8_t* image, const uint8_t* own) {
  constexpr int kCounterAt = kHeaderTail;
  constexpr int kCounterSize = 4;
  for (int i = 0; i < kHeaderRead; ++i) {
    if (i == kStateAt || (i >= kCounterAt && i < kCounterAt + kCounterSize)) continue;
    if (image[i] != own[i]) return false;
  }
  uint32_t was = 0, is = 0;
  for (int i = kCounterSize - 1; i >= 0; --i) {
    was = was << 8 | image[kCounterAt + i];
    is = is << 8 | own[kCounterAt + i];
  }
  // Counted round: the file's count reached from the image's in fewer than
  // half the counts there are.
  return is - was < 0x80000000u;
}

// Checks the journal (open in r.jfd) against the file, whose first 126
// header bytes are own, writing nothing.  img receives the header image.
// kNothing: the journal holds no record (a write open under a new journal
// stopped before its first flush: no block was written).  each, when given,
// receives every block of the file the replay overwrites (the blocks it
// had at the open; the oldest record of each) with the content the replay
// writes there; false from it stops the check (RS_FILEOPEN).  0 or a
// repair result: 24 an image that is not this file's header, 26 a record
// that does not fit, 30 more blocks than the caller's list takes.
int checkFit(Repair& r, const uint8_t* own, BlockFileHeader& img, Fit* fit, const JournalBlockFn* each) {
  uint8_t head[kJournalStart] = {};
  int32_t got = plat::pread(r.jfd, head, kJournalStart, 0);
  if (got < 0) return sysFail(r, RS_JHEADER);
  if ((got != kJournalStart || journalMark(head) != kJournalMark) && noRecord(r.jfd)) {
    *fit = Fit::kNothing;
    return RS_OK;
  }
  *fit = Fit::kRecords;
  // Without its mark the image cannot be trusted.
  if (got != kJournalStart || journalMark(head) != kJournalMark) return RS_JHEADER;
  uint8_t image[kHeaderSize] = {};
  std::memcpy(image, head, kHeaderRead);
  unpackHeader(image, img);
  if (img.state != 'Z' || !sameHeader(image, own)) return RS_JHEADER;
  // The file never shrinks, so its length still holds the blocks it had at
  // the open, whose header passed every check of an open.
  if (btCheckHeader(img, plat::filelength(r.fd)) != ST_OK) return RS_JHEADER;

  r.seen.clear();
  int32_t blocks = img.blocks;
  int32_t restored = 0;
  int rc = RS_OK;
  int16_t len;
  int32_t n;
  for (int64_t pos = kJournalStart; readRecord(r, pos, len, n, &rc);) {
    // Stopped here, the file stays marked open beside its journal: the next
    // repair replays it whole.
    if (btStopPoll != nullptr && (restored & 255) == 255) btStopPoll();
    if (r.seen.count(n) != 0) continue;  // only the oldest image counts
    // A block added during the open is the next one past the end; any
    // other record names a block that existed.
    const bool fits = len == 6 ? (blocks < INT_MAX && n == blocks + 1) : (n >= 1 && n <= img.blocks);
    if (!fits || !imageFits(r, img, len, n)) return RS_JRECORD;
    if (len == 6) ++blocks;
    r.seen.insert(n);
    ++restored;
    if (r.list != nullptr && restored >= r.cap - 2) return RS_LISTFULL;
    if (each != nullptr && *each && len != 6) {
      replayedContent(r, len, -1);
      if (!(*each)(n, r.block)) return RS_FILEOPEN;
    }
  }
  return rc;
}

// Replays the journal into the file and writes the restored header.  own:
// the file's first 126 header bytes as read; img receives the restored
// header.  0 or a repair result; nothing is written unless the whole
// journal fits the file.
int replay(Repair& r, const OpenFileEntry& e, const uint8_t* own, BlockFileHeader& img) {
  BlockFileHeader ownHead;
  {
    uint8_t image[kHeaderSize] = {};
    std::memcpy(image, own, kHeaderRead);
    unpackHeader(image, ownHead);
  }
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  r.jfd = plat::open_plain(name);
  if (r.jfd < 0) {
    // A write open under a new journal stopped before the journal reached the
    // disk, while the system had written its state M back: no block was
    // written, the file is as it was at the open but for its state.
    if (errno == ENOENT && journaledOpenMarked(r.fd)) {
      img = ownHead;
      return closeRestored(r, img);
    }
    return sysFail(r, RS_NOJOURNAL);
  }

  Fit fit = Fit::kRecords;
  int rc = checkFit(r, own, img, &fit, nullptr);
  if (rc != RS_OK) return rc;
  if (fit == Fit::kNothing) {
    // A write open under a new journal stopped before its first flush: no
    // block was written (a flush puts its records on the disk first), so
    // the file is as it was at the open but for its state.
    img = ownHead;
    return closeRestored(r, img);
  }

  r.seen.clear();
  int32_t restored = 0;
  int16_t len;
  int32_t n;
  for (int64_t pos = kJournalStart; readRecord(r, pos, len, n, &rc);) {
    // Stopped here, the file stays marked open beside its journal: the next
    // repair replays it whole.
    if (btStopPoll != nullptr && (restored & 255) == 255) btStopPoll();
    if (r.seen.count(n) != 0) continue;
    r.seen.insert(n);
    if (r.list != nullptr) r.list[restored] = n;
    ++restored;
    // A block the open added (the next one past the end) is not written
    // back: it goes with the file's tail below.
    if (len == 6) continue;
    replayedContent(r, len, img.freeHead);
    if (!writeBack(r, blockOffset(n, r.L), r.L + kBlockHead)) return sysFail(r, RS_WRITEBACK);
  }
  if (rc != RS_OK) return rc;
  // Back to its length at the open: the blocks the open added go with the
  // tail, whatever of them reached the file.  Written back as free blocks
  // they would need the space again that a full disk refused the open (an
  // undo that must not fail where the write did); cut off they give the
  // space back, and the file is byte for byte as at the open.
  if (plat::filelength(r.fd) > blockOffset(img.blocks + 1, r.L) &&
      plat::truncate(r.fd, blockOffset(img.blocks + 1, r.L)) != 0)
    return sysFail(r, RS_WRITEBACK);

  return closeRestored(r, img);
}

// Walks the free list and mends it when it is broken: 0, 4 or 18.
int walkFreeList(Repair& r, const BlockFileHeader& h) {
  int32_t looks = 0;
  r.seen.clear();
  int32_t b = h.freeHead;
  int32_t accepted = 0;
  int32_t last = -1;
  int32_t noted = 0;
  bool atEnd = false;
  for (;;) {
    if (b == -1) {
      atEnd = true;
      break;
    }
    if (accepted >= h.freeCount || accepted >= h.blocks) break;
    if (b < 1 || b > h.blocks) break;  // outside the file
    if (!r.seen.insert(b).second) break;  // the list runs in a circle
    if (btStopPoll != nullptr && (++looks & 4095) == 0) btStopPoll();
    if (r.list != nullptr && noted < r.cap) r.list[noted++] = b;
    uint8_t head[kBlockHead];
    if (!readAt(r.fd, blockOffset(b, r.L), head, kBlockHead)) break;
    BlockHead bh = unpackBlockHead(head);
    if (bh.next != 0 || bh.length != 0) break;
    ++accepted;
    last = b;
    b = bh.nextFree;
  }
  if (atEnd && accepted == h.freeCount) return RS_OK;

  uint8_t image[kHeaderSize] = {};
  if (!readAt(r.fd, 0, image, kHeaderRead)) return RS_FREELIST;
  BlockFileHeader now;
  unpackHeader(image, now);
  now.freeCount = accepted;
  if (accepted == 0) now.freeHead = -1;
  packHeader(now, image);
  if (!writeAt(r.fd, 0, image, kHeaderRead)) return RS_FREELIST;
  if (!atEnd && accepted >= 1) {
    int64_t off = blockOffset(last, r.L);
    uint8_t head[kBlockHead];
    if (!readAt(r.fd, off, head, kBlockHead)) return RS_FREELIST;
    BlockHead bh = unpackBlockHead(head);
    bh.nextFree = -1;
    packBlockHead(bh, head);
    if (!writeAt(r.fd, off, head, kBlockHead)) return RS_FREELIST;
  }
  return RS_MENDED;
}

// Marks the file closed: the header's state becomes Z on the disk, and
// bytes 126-127 0 (a closing header cut short may have left the mark of a
// V open there).
int markClosed(Repair& r) {
  if (plat::datasync(r.fd) != 0) return RS_HEADER;
  uint8_t image[kHeaderSize] = {};
  if (!readAt(r.fd, 0, image, kHeaderRead)) return RS_HEADER;
  BlockFileHeader h;
  unpackHeader(image, h);
  h.state = 'Z';
  packHeader(h, image);
  if (!writeAt(r.fd, 0, image, kHeaderSize)) return RS_HEADER;
  if (plat::datasync(r.fd) != 0) return RS_HEADER;
  return RS_OK;
}

int finish(Repair& r, int result) {
  btRESTerr = result == RS_OK || result == RS_MENDED ? 0 : r.sysErr;
  int saved = errno;
  if (r.jfd >= 0) plat::close_settled(r.jfd);
  r.jfd = -1;
  if (r.fd >= 0) btLetGoWriteLock(r.fd);
  if (r.fd >= 0 && plat::close(r.fd) != 0 && result == RS_OK) result = RS_CLOSE;
  r.fd = -1;
  std::memset(&metrpo[r.slot], 0, sizeof metrpo[r.slot]);
  errno = saved;
  return result;
}

// The repair of the file at path in the free open-file entry slot.
int restore(const char* path, int32_t listSize, int32_t* list, int slot);

}  // namespace

void (*btStopPoll)() = nullptr;
int btRESTerr = 0;

int btREST(const char* path, int32_t listSize, int32_t* list) {
  btRESTerr = 0;
  for (int i = 0; i < kOpenFiles; ++i)
    if (metrpo[i].handle != 0) return RS_FILEOPEN;
  return restore(path, listSize, list, 0);
}

int btRESTone(const char* path) {
  // The file itself must not be open here: its entry would go stale.
  CONNAZ(path);
  char os[kPathSize + 8];
  {
    OpenFileEntry probe{};
    btSetEntryPath(probe);
    btOsName(probe.path, probe.dotPos, os);
  }
  int slot = -1;
  for (int i = kOpenFiles - 1; i >= 0; --i) {
    if (metrpo[i].handle == 0) {
      slot = i;
      continue;
    }
    char other[kPathSize + 8];
    btOsName(metrpo[i].path, metrpo[i].dotPos, other);
    if (std::strcmp(other, os) == 0) return RS_FILEOPEN;
  }
  if (slot < 0) return RS_FILEOPEN;
  return restore(path, 0, nullptr, slot);
}

namespace {

// The operating-system names of the file at path and of its journal.
void fileNames(const char* path, char* os, char* journal) {
  CONNAZ(path);
  OpenFileEntry e{};
  btSetEntryPath(e);
  btOsName(e.path, e.dotPos, os);
  btJournalName(e.path, e.dotPos, e.journalExt, journal);
}

}  // namespace

int btJournalFits(const char* path, const JournalBlockFn& each) {
  btRESTerr = 0;
  Repair& r = g_fit;
  r.fd = r.jfd = -1;
  r.sysErr = 0;
  r.list = nullptr;
  r.cap = 0;
  char os[kPathSize + 8], journal[kPathSize + 8];
  fileNames(path, os, journal);
  if (btPathTooLong()) return RS_OPEN;
  int rc = RS_OK;
  uint8_t own[kHeaderSize] = {};
  BlockFileHeader h;
  r.fd = plat::open_plain(os);
  if (r.fd < 0) {
    rc = sysFail(r, RS_OPEN);
  } else if (!readAt(r.fd, 0, own, kHeaderRead)) {
    rc = sysFail(r, RS_HEADER);
  } else if (unpackHeader(own, h), h.blockLen < 1 || h.blockLen > kMaxBlockLen) {
    rc = RS_HEADER;
  } else if ((r.jfd = plat::open_plain(journal)) < 0) {
    rc = errno == ENOENT ? RS_NOJOURNAL : sysFail(r, RS_NOJOURNAL);
  } else {
    r.L = h.blockLen;
    Fit fit = Fit::kRecords;
    BlockFileHeader img;
    rc = checkFit(r, own, img, &fit, &each);
  }
  if (r.jfd >= 0) plat::close_settled(r.jfd);
  if (r.fd >= 0) plat::close_settled(r.fd);
  r.jfd = r.fd = -1;
  r.seen.clear();
  btRESTerr = rc == RS_OK ? 0 : r.sysErr;
  return rc;
}

int btJournalAside(const char* path, std::string* kept) {
  char os[kPathSize + 8], journal[kPathSize + 8];
  fileNames(path, os, journal);
  // A name no earlier journal set aside holds: none is overwritten.
  std::string to = std::string(journal) + ".GOZ";
  for (int k = 1; plat::exists(to); ++k) {
    if (k > 99) {
      errno = EEXIST;
      return -1;
    }
    to = std::string(journal) + ".GOZ" + std::to_string(k);
  }
  if (plat::rename(journal, to) != 0) return -1;
  if (kept != nullptr) *kept = to;
  return 0;
}

namespace {

// The journal of a closed file, under its writer's lock, handed to act:
// act's result, or 1 (no journal, the file not closed, its lock held or
// unknown), -1 with errno when the file cannot be opened.  Under the lock
// no other process is between creating its journal and marking the file
// open, nor writes the file: the journal holds nothing to replay.
int closedFileJournal(const char* path, const std::function<int(const char* journal)>& act) {
  char os[kPathSize + 8], journal[kPathSize + 8];
  fileNames(path, os, journal);
  if (btPathTooLong() || !plat::exists(journal)) return 1;
  const int fd = plat::open_plain(os, O_RDWR);
  if (fd < 0) return -1;
  int rc = 1;
  uint8_t image[kHeaderSize] = {};
  if (btTakeWriteLock(fd) == 0 && readAt(fd, 0, image, kHeaderRead) && image[kStateAt] == 'Z') rc = act(journal);
  const int err = errno;
  plat::close_settled(fd);
  errno = err;
  return rc;
}

}  // namespace

int btStaleJournalAside(const char* path, std::string* kept) {
  return closedFileJournal(path, [&](const char*) { return btJournalAside(path, kept); });
}

int btIdleJournalRemove(const char* path) {
  return closedFileJournal(path, [](const char* journal) {
    // Another program that keeps it between its opens holds it shared.
    const int h = plat::open_plain(journal);
    const int held = h < 0 ? 0 : plat::lock_conflicts(h, 0, 0, true);
    if (h >= 0) plat::close_settled(h);
    return held == 1 ? 1 : plat::remove_freeing(journal);
  });
}

namespace {

int restore(const char* path, int32_t listSize, int32_t* list, int slot) {
  Repair& r = g_rep;
  r.slot = slot;
  r.fd = -1;
  r.jfd = -1;
  r.sysErr = 0;
  r.seen.clear();
  if (list != nullptr && listSize >= 4) {
    r.list = list;
    r.cap = listSize / 4;
  } else {
    r.list = nullptr;
    r.cap = 0;
  }

  CONNAZ(path);
  if (btPathTooLong()) {
    errno = ENAMETOOLONG;
    return RS_OPEN;
  }
  OpenFileEntry& e = metrpo[slot];
  std::memset(&e, 0, sizeof e);
  btSetEntryPath(e);
  char os[kPathSize + 8];
  btOsName(e.path, e.dotPos, os);
  r.fd = plat::open_plain(os, O_RDWR);
  if (r.fd < 0) return finish(r, sysFail(r, RS_OPEN));
  e.handle = static_cast<int16_t>(r.fd > INT16_MAX ? INT16_MAX : r.fd);
  // A file another process is writing is not touched.
  if (btTakeWriteLock(r.fd) == 1) {
    errno = EBUSY;
    return finish(r, RS_OPEN);
  }

  uint8_t image[kHeaderSize] = {};
  if (!readAt(r.fd, 0, image, kHeaderRead)) return finish(r, RS_HEADER);
  std::memcpy(metrda, image, kHeaderSize);
  BlockFileHeader h;
  unpackHeader(image, h);
  if (h.blockLen < 1 || h.blockLen > kMaxBlockLen) return finish(r, RS_HEADER);
  r.L = h.blockLen;
  e.blockLen = h.blockLen;
  char stateRead = h.state;
  if (stateRead != 'M') {
    // Marked for repair on the disk until the repair ends.
    uint8_t marked[kHeaderSize];
    std::memcpy(marked, image, kHeaderSize);
    BlockFileHeader m = h;
    m.state = 'M';
    packHeader(m, marked);
    if (!writeAt(r.fd, 0, marked, kHeaderRead)) return finish(r, sysFail(r, RS_HEADER));
  }

  if (stateRead != 'Z') {
    BlockFileHeader img;
    int rc = replay(r, e, image, img);
    if (rc != RS_OK) return finish(r, rc);
    h = img;
    packHeader(h, metrda);
    plat::close_settled(r.jfd);
    r.jfd = -1;
  }

  int64_t length = plat::filelength(r.fd);
  if (length <= kHeaderSize) return finish(r, RS_SHORT);
  if ((length - kHeaderSize) / (r.L + kBlockHead) != h.blocks) return finish(r, RS_LENGTH);
  // The checks of every open: counts that no sound file can have leave the
  // file marked for repair; a broken free count or head is mended below.
  int damaged = btCheckHeader(h, length);
  if (damaged != ST_OK && damaged != ST_FREEHEAD && damaged != ST_FREEOUTSIDE)
    return finish(r, RS_HEADER);

  int listResult = walkFreeList(r, h);
  if (listResult == RS_FREELIST) sysFail(r, listResult);
  int closeResult = markClosed(r);
  if (closeResult != RS_OK) sysFail(r, closeResult);
  int result = listResult != RS_OK ? listResult : closeResult;
  if (result == RS_OK || result == RS_MENDED) {
    // The file is closed and sound: a journal left beside it is obsolete and
    // would only make the next write open fail.
    char name[kPathSize + 8];
    btJournalName(e.path, e.dotPos, e.journalExt, name);
    plat::remove_freeing(name);
  }
  return finish(r, result);
}

}  // namespace

// ------------------------------------------------------ the whole-file check

std::string btCheckFile(const char* path, std::vector<int32_t>* records, bool allowOrphans) {
  if (records) records->clear();
  int fd = plat::open_plain(path);
  if (fd < 0) return "cannot be opened";
  struct Closer {
    int fd;
    ~Closer() { plat::close_settled(fd); }
  } closer{fd};
  // The whole file at once: the check reads it as it stands on the disk.
  int64_t size = plat::filelength(fd);
  if (size < 0) return "its length cannot be had";
  if (size < kHeaderSize) return "shorter than a header";
  if (size > INT32_MAX) return "longer than a block file can be";
  std::vector<uint8_t> file(static_cast<size_t>(size));
  if (!readAt(fd, 0, file.data(), static_cast<int32_t>(size))) return "cannot be read";
  BlockFileHeader h;
  unpackHeader(file.data(), h);
  if (h.state != 'Z') return std::string("state ") + h.state;
  if (h.blockLen < 1 || h.blockLen > kMaxBlockLen) return "bad block length";
  if (h.blocks < 0) return "a negative block count";
  const int64_t want = blockOffset(h.blocks + 1, h.blockLen);
  if (size != want) return "length " + std::to_string(size) + " for " + std::to_string(h.blocks) + " blocks";
  auto head = [&](int32_t n) { return unpackBlockHead(file.data() + blockOffset(n, h.blockLen)); };
  std::vector<uint8_t> owner(static_cast<size_t>(h.blocks) + 1, 0);  // 0 unseen, 1 record, 2 free
  int32_t count = 0;
  for (int32_t n = h.freeHead; n != -1;) {
    if (n < 1 || n > h.blocks) return "free list leaves the file at " + std::to_string(n);
    if (owner[n]) return "free list visits " + std::to_string(n) + " twice";
    BlockHead b = head(n);
    if (b.nextFree == 0 || b.next != 0 || b.length != 0) return "free block " + std::to_string(n) + " not free";
    owner[n] = 2;
    ++count;
    n = b.nextFree;
  }
  if (count != h.freeCount)
    return "free list holds " + std::to_string(count) + ", header says " + std::to_string(h.freeCount);
  int32_t recs = 0;
  for (int32_t b = 1; b <= h.blocks; ++b) {
    if (owner[b] == 2) continue;
    BlockHead rb = head(b);
    if (rb.nextFree != 0) {
      if (allowOrphans) continue;
      return "block " + std::to_string(b) + " free but not on the list";
    }
    if (rb.length <= 0) continue;  // a continuation, reached from its first block
    ++recs;
    if (records) records->push_back(b);
    bool first = true;
    for (int32_t c = b; c != 0;) {
      if (c < 1 || c > h.blocks) return "chain of " + std::to_string(b) + " leaves the file";
      if (owner[c]) return "block " + std::to_string(c) + " in two chains";
      BlockHead cb = head(c);
      if (cb.nextFree != 0) return "chain of " + std::to_string(b) + " runs into a free block";
      if (!first && cb.length >= 0) return "chain of " + std::to_string(b) + " runs into a record head";
      // The lengths the layout gives: a block the chain goes on from is
      // full (L at the head, -L after it); the last holds 1..L bytes.
      const bool full = cb.next != 0;
      const int32_t len = first ? cb.length : -cb.length;
      if (full ? len != h.blockLen : len < 1 || len > h.blockLen)
        return "block " + std::to_string(c) + " of " + std::to_string(b) + ": length " + std::to_string(cb.length);
      owner[c] = 1;
      first = false;
      c = cb.next;
    }
  }
  for (int32_t b = 1; b <= h.blocks; ++b)
    if (!owner[b] && !allowOrphans) return "block " + std::to_string(b) + " belongs to nothing";
  if (recs != h.records)
    return "header counts " + std::to_string(h.records) + " records, the file holds " + std::to_string(recs);
  return "";
}
