// The before-image journal of a write open (letters V and X): the header as
// it was at the open, then for each block its content before its first
// change (or a mark for a block added at the end).  Every record reaches the
// disk before the block it protects is overwritten.

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstring>

namespace {

const uint8_t kZeros[kJournalStep] = {};
// One block read back for its before-image, and one journal record.
uint8_t g_before[kBlockHead + kMaxBlockLen];
uint8_t g_record[kBlockHead + kMaxBlockLen + 8];

int failWith(int e) {
  errno = e ? e : EIO;
  return -1;
}

// Appends steps * 4096 zero bytes at the end of the journal.
int appendZeros(OpenFileEntry& e, int steps) {
  if (plat::lseek(e.journalHandle, e.journalEnd, SEEK_SET) < 0) return -1;
  for (int s = 0; s < steps; ++s) {
    if (plat::write(e.journalHandle, kZeros, kJournalStep) != kJournalStep) return failWith(errno);
    e.journalEnd += kJournalStep;
  }
  return 0;
}

// Keeps more than 4096 zero bytes beyond the next record.
int ensureRoom(OpenFileEntry& e, int steps) {
  if (e.journalEnd - e.journalPos <= kJournalStep) return appendZeros(e, steps);
  return 0;
}

}  // namespace

int WZkro0(int idx) {
  OpenFileEntry& e = metrpo[idx];
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  bool created = e.journalMode == 1;
  int jh = created ? plat::open(name, O_WRONLY | O_CREAT | O_EXCL, 0664)
                   : plat::open(name, O_WRONLY | O_CREAT, 0664);
  if (jh < 0) return -1;
  int err = 0;
  e.journalHandle = static_cast<int16_t>(jh);
  e.journalPos = 0;
  e.journalEnd = 0;
  if (jh > INT16_MAX) {
    err = EMFILE;
  } else if (!created) {
    // A kept journal is cleared over its whole length, so that no record of
    // an earlier open can follow the new ones.
    int64_t len = plat::filelength(jh);
    if (len < 0 || plat::lseek(jh, 0, SEEK_SET) != 0) {
      err = errno ? errno : EIO;
    } else {
      for (int64_t off = 0; off < len; off += kJournalStep) {
        if (plat::write(jh, kZeros, kJournalStep) != kJournalStep) {
          err = errno ? errno : EIO;
          break;
        }
        e.journalEnd = off + kJournalStep;
      }
    }
  }
  if (err == 0 && ensureRoom(e, 1) != 0) err = errno ? errno : EIO;
  if (err != 0) {
    plat::close(jh);
    if (created) plat::remove(name);
    e.journalHandle = 0;
    errno = err;
    return -1;
  }
  return 0;
}

int WZkro1(int idx) {
  OpenFileEntry& e = metrpo[idx];
  uint8_t image[kJournalStart];
  packJournalHeader(metrda, image);
  if (plat::lseek(e.journalHandle, 0, SEEK_SET) != 0) return -1;
  if (plat::write(e.journalHandle, image, kJournalStart) != kJournalStart) return failWith(errno);
  if (plat::datasync(e.journalHandle) != 0) return -1;
  e.journalPos = kJournalStart;
  return 0;
}

int WZkro2(int idx, int32_t n, bool isNew) {
  OpenFileEntry& e = metrpo[idx];
  if (ensureRoom(e, 5) != 0) return -1;
  bool listable = n >= 0 && n < (1 << 23);
  int32_t key = idx + 256 * (listable ? n : 0);
  if (listable) {
    for (int i = 0; i < btKRON.count; ++i)
      if (btKRON.entries[i] == key) return 0;
  }
  int32_t size;
  if (isNew) {
    size = packJournalRecord(n, nullptr, 0, g_record);
  } else {
    uint32_t blockSize = static_cast<uint32_t>(e.blockLen + kBlockHead);
    if (plat::lseek(e.handle, blockOffset(n, e.blockLen), SEEK_SET) < 0) return -1;
    int32_t got = plat::read(e.handle, g_before, blockSize);
    if (got != static_cast<int32_t>(blockSize)) return failWith(got < 0 ? errno : EIO);
    // A free block needs only its link; a block in use all of its bytes.
    BlockHead h = unpackBlockHead(g_before);
    int32_t imageLen = h.nextFree != 0 ? 4 : static_cast<int32_t>(blockSize);
    size = packJournalRecord(n, g_before, imageLen, g_record);
  }
  if (plat::lseek(e.journalHandle, e.journalPos, SEEK_SET) < 0) return -1;
  if (plat::write(e.journalHandle, g_record, static_cast<uint32_t>(size)) != size) return failWith(errno);
  if (plat::datasync(e.journalHandle) != 0) return -1;
  // Listed only once it is safely in the journal: a failed record is
  // written again at the next attempt.
  e.journalPos += size;
  // A record may run past the zero-filled end: the next growth starts after it.
  if (e.journalPos > e.journalEnd) e.journalEnd = e.journalPos;
  if (listable && btKRON.count < kJournalListSize) btKRON.entries[btKRON.count++] = key;
  return 0;
}

int WZkroDrop(int idx) {
  OpenFileEntry& e = metrpo[idx];
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  int jh = plat::open(name, O_WRONLY);
  if (jh < 0) return errno == ENOENT ? 0 : -1;
  // Its mark goes first, on the disk, so that even a journal that survives
  // its removal is never replayed over this open.
  static const uint8_t kNoMark[2] = {0, 0};
  int err = 0;
  if (plat::lseek(jh, kHeaderRead, SEEK_SET) != kHeaderRead || plat::write(jh, kNoMark, 2) != 2 ||
      plat::datasync(jh) != 0)
    err = errno ? errno : EIO;
  plat::close(jh);
  if (err != 0) {
    errno = err;
    return -1;
  }
  plat::remove(name);
  return 0;
}

void WZkroEnd(int idx, bool removeFile) {
  OpenFileEntry& e = metrpo[idx];
  if (e.journalHandle != 0) plat::close(e.journalHandle);
  e.journalHandle = 0;
  if (removeFile) {
    char name[kPathSize + 8];
    btJournalName(e.path, e.dotPos, e.journalExt, name);
    plat::remove(name);
  }
  btKRONdrop(idx);
}
