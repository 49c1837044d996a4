// The before-image journal of a write open (letters V and X): the header as
// it was at the open, then for each block its content before its first
// change (or a mark for a block added at the end).  The records of the
// blocks a write open holds are written together when they are flushed,
// and reach the disk (one sync, made by the flush) before any of those
// blocks is written.

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>

JournalList btKRON;

int WZkro2a(OpenFileEntry& e) {
  if (e.journalEnd - e.journalPos > kJournalStep) return 0;
  int64_t newEnd = e.journalEnd;
  while (newEnd - e.journalPos <= kJournalStep) newEnd += 5 * kJournalStep;
  if (plat::truncate(e.journalHandle, newEnd) != 0) {
    if (errno == 0) errno = EIO;
    return -1;
  }
  e.journalEnd = newEnd;
  return 0;
}

namespace {

const uint8_t kZeros[kJournalStep] = {};

// The journaled blocks of the current write opens: entry index in the low
// byte, block number above it.
std::unordered_set<uint64_t> g_journaled;

uint64_t journalKey(int idx, int32_t n) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(n)) << 8) | static_cast<uint64_t>(idx & 0xFF);
}

void countJournaled() { btKRON.count = static_cast<int32_t>(g_journaled.size()); }

// The name each entry's new journal was made under (plat::create_new), by
// which its commit removes it; empty for none.
std::string g_madeAs[kOpenFiles];

// Records of one flush are gathered here and written in as few calls as
// the buffer allows.
constexpr int32_t kStage = 256 * 1024;
uint8_t g_stage[kStage + kJournalStep];
int32_t g_staged = 0;

int failWith(int e) {
  errno = e ? e : EIO;
  return -1;
}

// Appends steps * 4096 zero bytes at the end of the journal (at the open:
// the first step holds the header image).
int appendZeros(OpenFileEntry& e, int steps) {
  for (int s = 0; s < steps; ++s) {
    if (plat::pwrite(e.journalHandle, kZeros, kJournalStep, e.journalEnd) != kJournalStep)
      return failWith(errno);
    e.journalEnd += kJournalStep;
  }
  return 0;
}

// Writes the staged records at the journal's position.  When no more than
// 4096 zero bytes are left beyond them, the journal then grows by steps of
// 5 * 4096 zero bytes: it is made longer without writing them (they read
// as zeros), so that no block of the disk is taken, and freed again at the
// close, for zeros the replay never reads past.
int writeStaged(OpenFileEntry& e) {
  if (g_staged == 0) return 0;
  const int64_t start = e.journalPos;
  const int64_t end = start + g_staged;
  if (plat::pwrite(e.journalHandle, g_stage, static_cast<uint32_t>(g_staged), start) != g_staged)
    return failWith(errno);
  e.journalPos = end;
  if (end > e.journalEnd) e.journalEnd = end;
  g_staged = 0;
  return WZkro2a(e);
}

// Stages one record; the buffer is written first when it has no room.
int stage(OpenFileEntry& e, int32_t n, const uint8_t* image, int32_t imageLen) {
  int32_t need = imageLen + 9;
  if (g_staged + need > kStage && writeStaged(e) != 0) return -1;
  g_staged += packJournalRecord(n, image, imageLen, g_stage + g_staged);
  return 0;
}

// Room for a run of blocks read at once (stageRun).
uint8_t g_run[kStage];

// Stages the records of the before-images of the count blocks from first
// on, read from the file as it stands with one call: a record as WZkro2b
// stages it for each.
int stageRun(OpenFileEntry& e, int32_t first, int32_t count) {
  const int32_t blockSize = e.blockLen + kBlockHead;
  const int32_t bytes = blockSize * count;
  const int32_t got = plat::pread(e.handle, g_run, static_cast<uint32_t>(bytes), blockOffset(first, e.blockLen));
  if (got != bytes) return failWith(got < 0 ? errno : EIO);
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t* image = g_run + static_cast<size_t>(k) * blockSize;
    // A free block needs only its link; a block in use all of its bytes.
    const int32_t imageLen = unpackBlockHead(image).nextFree != 0 ? 4 : blockSize;
    if (stage(e, first + k, image, imageLen) != 0) return -1;
  }
  return 0;
}

}  // namespace

bool btJournaled(int idx, int32_t n) { return g_journaled.count(journalKey(idx, n)) != 0; }

void btKRONdrop(int idx) {
  for (auto it = g_journaled.begin(); it != g_journaled.end();) {
    if ((*it & 0xFF) == static_cast<uint64_t>(idx & 0xFF)) it = g_journaled.erase(it);
    else ++it;
  }
  countJournaled();
}

int WZkro0b(const char* name) {
  std::string made;
  return WZkro0b(name, &made);
}

int WZkro0b(const char* name, std::string* made) {
  int jh = plat::create_new(name, 0664, made);
  if (jh > INT16_MAX) {
    plat::close_settled(jh);
    plat::remove_freeing(name);
    errno = EMFILE;
    return -1;
  }
  return jh;
}

int WZkro0a(const char* name, int64_t* zeroed) {
  *zeroed = 0;
  // Only a plain file of that name is a journal to clear: a link in its
  // place is never written through (nor a pipe, a device or a folder).
  int jh = plat::open_plain(name, O_WRONLY | O_CREAT | O_NOFOLLOW);
  if (jh < 0) return -1;
  int err = 0;
  if (jh > INT16_MAX) {
    err = EMFILE;
  } else {
    // A kept journal is cleared over its whole length, so that no record of
    // an earlier open can follow the new ones.
    int64_t len = plat::filelength(jh);
    if (len < 0) {
      err = errno ? errno : EIO;
    } else {
      for (int64_t off = 0; off < len; off += kJournalStep) {
        if (plat::pwrite(jh, kZeros, kJournalStep, off) != kJournalStep) {
          err = errno ? errno : EIO;
          break;
        }
        *zeroed = off + kJournalStep;
      }
    }
  }
  if (err != 0) {
    plat::close_settled(jh);
    errno = err;
    return -1;
  }
  return jh;
}

int WZkro0(int idx) {
  OpenFileEntry& e = metrpo[idx];
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  const bool created = e.journalMode == 1;
  int64_t zeroed = 0;
  g_madeAs[idx].clear();
  int jh = created ? WZkro0b(name, &g_madeAs[idx]) : WZkro0a(name, &zeroed);
  if (jh < 0) return -1;
  int err = 0;
  e.journalHandle = static_cast<int16_t>(jh);
  // A new journal lies beside its file, where its syncs and close are made.
  if (created) plat::lies_with(jh, e.handle);
  e.journalPos = 0;
  e.journalEnd = zeroed;
  if (e.journalEnd - e.journalPos <= kJournalStep && appendZeros(e, 1) != 0)
    err = errno ? errno : EIO;
  if (err != 0) {
    plat::close_settled(jh);
    if (created) plat::remove_freeing(name);
    e.journalHandle = 0;
    errno = err;
    return -1;
  }
  return 0;
}

int WZkro1(int idx, bool sync) {
  OpenFileEntry& e = metrpo[idx];
  uint8_t image[kJournalStart];
  packJournalHeader(metrda, image);
  if (plat::pwrite(e.journalHandle, image, kJournalStart, 0) != kJournalStart) return failWith(errno);
  // On the disk before the state M: a file marked open always has a journal
  // that can put it back.  A new journal may wait: until the first flush
  // syncs it, nothing of the file is changed but its state.
  if (sync && plat::datasync(e.journalHandle) != 0) return -1;
  e.journalPos = kJournalStart;
  e.markTop = e.blocks;
  e.markDone = e.blocks;
  return 0;
}

bool WZkro2(int idx, int32_t n) {
  OpenFileEntry& e = metrpo[idx];
  // Room for a bulk writer's whole group from the start: no rehashing in
  // the middle of one.
  if (g_journaled.bucket_count() < static_cast<size_t>(2 * kBulkJournal)) g_journaled.reserve(2 * kBulkJournal);
  if (n > e.markTop) {
    // New blocks are marked in ascending order with no gap, as the replay
    // requires: a block reserved below this one and not yet written gets
    // its mark now too.
    for (int32_t b = e.markTop + 1; b <= n; ++b) g_journaled.insert(journalKey(idx, b));
    e.markTop = n;
    countJournaled();
    return false;
  }
  bool first = g_journaled.insert(journalKey(idx, n)).second;
  if (first) countJournaled();
  return first;
}

int WZkroWrite(int idx, const int32_t* blocks, int32_t count) {
  OpenFileEntry& e = metrpo[idx];
  g_staged = 0;
  for (int32_t b = e.markDone + 1; b <= e.markTop; ++b)
    if (stage(e, b, nullptr, 0) != 0) return -1;
  const int32_t blockSize = e.blockLen + kBlockHead;
  // Under a fault injector each block is read alone, as every other read
  // of the block library is then made.
  const int32_t runMax = plat::faults_injected() ? 1 : kStage / blockSize;
  for (int32_t i = 0; i < count;) {
    // Blocks that follow one another in the file are read with one call.
    int32_t run = 1;
    while (i + run < count && run < runMax && blocks[i + run] == blocks[i] + run) ++run;
    if (run == 1) {
      if (WZkro2b(idx, blocks[i]) != 0) return -1;
    } else if (stageRun(e, blocks[i], run) != 0) {
      return -1;
    }
    i += run;
  }
  return writeStaged(e);
}

int WZkro2b(int idx, int32_t n) {
  OpenFileEntry& e = metrpo[idx];
  const uint32_t blockSize = static_cast<uint32_t>(e.blockLen + kBlockHead);
  // Read straight into the record's place: the image follows the 6-byte
  // start of the record.
  if (g_staged + static_cast<int32_t>(blockSize) + 9 > kStage && writeStaged(e) != 0) return -1;
  uint8_t* at = g_stage + g_staged + 6;
  if (!btReadKept(idx, n, at)) {
    int32_t got = plat::pread(e.handle, at, blockSize, blockOffset(n, e.blockLen));
    if (got != static_cast<int32_t>(blockSize)) return failWith(got < 0 ? errno : EIO);
  }
  // A free block needs only its link; a block in use all of its bytes.
  BlockHead h = unpackBlockHead(at);
  int32_t imageLen = h.nextFree != 0 ? 4 : static_cast<int32_t>(blockSize);
  g_staged += packJournalRecord(n, at, imageLen, g_stage + g_staged);
  return 0;
}

void WZkroSynced(int idx) {
  OpenFileEntry& e = metrpo[idx];
  e.markDone = e.markTop;
}

int WZkroDrop(int idx) {
  OpenFileEntry& e = metrpo[idx];
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  // A link in the journal's place is no journal: its mark is not written
  // through it (the open refused, ELOOP).
  int jh = plat::open_plain(name, O_WRONLY | O_NOFOLLOW);
  if (jh < 0) return errno == ENOENT ? 0 : -1;
  // Its mark goes first, on the disk, so that even a journal that survives
  // its removal is never replayed over this open.
  static const uint8_t kNoMark[2] = {0, 0};
  int err = 0;
  if (plat::pwrite(jh, kNoMark, 2, kHeaderRead) != 2 || plat::datasync(jh) != 0) err = errno ? errno : EIO;
  plat::close_settled(jh);
  if (err != 0) {
    errno = err;
    return -1;
  }
  plat::remove(name);
  return 0;
}

void WZkroEnd(int idx, bool removeFile) {
  OpenFileEntry& e = metrpo[idx];
  if (e.journalHandle != 0) plat::close_settled(e.journalHandle);
  e.journalHandle = 0;
  g_madeAs[idx].clear();
  if (removeFile) {
    char name[kPathSize + 8];
    btJournalName(e.path, e.dotPos, e.journalExt, name);
    plat::remove_freeing(name);
  }
  btKRONdrop(idx);
}

void WZkroDone(int idx) {
  OpenFileEntry& e = metrpo[idx];
  // A journal opened with X is kept: only its handle is closed.
  if (e.journalMode != 1) return WZkroEnd(idx, false);
  char name[kPathSize + 8];
  btJournalName(e.path, e.dotPos, e.journalExt, name);
  // The name goes first, while the journal is still open: freeing its
  // blocks waits for the disk where the disk is told of freed blocks, and
  // there that is left to the last close, made in the background.
  if (plat::remove_made(name, g_madeAs[idx]) != 0 && errno != ENOENT) {
    // The commit stands (the steps that count the run's failed writes
    // must not take it for a failed one); the journal left beside the
    // file is a failure of the run all the same, said by the hook.
    if (btJournalLeft) btJournalLeft(name, errno ? errno : EIO);
  }
  g_madeAs[idx].clear();
  if (e.journalHandle != 0) plat::close_removed(e.journalHandle);
  e.journalHandle = 0;
  btKRONdrop(idx);
}
