// Reading and writing single blocks, and the free list.

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

bool g_untouched = true;  // the last failed block write changed nothing on the disk

// A reader sees blocks that another program added since its open: the
// header's counts are read again.
int rereadHeader(OpenFileEntry& e) {
  BlockFileHeader h;
  int rc = btReadHeader(e, kHeaderRead, h);
  if (rc != ST_OK) return rc;
  e.blocks = h.blocks;
  e.records = h.records;
  e.freeCount = h.freeCount;
  e.freeHead = h.freeHead;
  return ST_OK;
}

}  // namespace

int WZblo(int idx, int32_t n, bool write) {
  OpenFileEntry& e = metrpo[idx];
  bool isNew = write && e.blocks < INT_MAX && n == e.blocks + 1;
  // Only a reader refreshes its counts: a writer's own counts are the live
  // ones and the header on the disk is older.
  if (!write && n > e.blocks && e.access == 0) {
    int rc = rereadHeader(e);
    if (rc != ST_OK) return rc;
  }
  if (!isNew && (n < 1 || n > e.blocks)) return ST_BADNUMBER;
  uint32_t size = static_cast<uint32_t>(e.blockLen + kBlockHead);
  g_untouched = true;
  if (write && e.journalMode != 0 && WZkro2(idx, n, isNew) != 0) return ST_OSERR;
  if (plat::lseek(e.handle, blockOffset(n, e.blockLen), SEEK_SET) < 0) return ST_OSERR;
  if (write) {
    int32_t done = plat::write(e.handle, bufor, size);
    if (done != static_cast<int32_t>(size)) {
      g_untouched = done < 0;
      if (errno == 0) errno = EIO;
      return ST_OSERR;
    }
    // The file grows only once the new block is really written.
    if (isNew) ++e.blocks;
  } else {
    int32_t got = plat::read(e.handle, bufor, size);
    if (got != static_cast<int32_t>(size)) {
      if (got >= 0) errno = EIO;
      return ST_OSERR;
    }
  }
  return ST_OK;
}

bool WZbloUntouched() { return g_untouched; }

int DAJPUS(int idx, int append, int32_t* block) {
  OpenFileEntry& e = metrpo[idx];
  if (!append && e.freeCount > kMinFree) {
    int32_t n = e.freeHead;
    int rc = DAJBLO(idx, n);
    if (rc == ST_BADNUMBER) return ST_FREEOUTSIDE;
    if (rc != ST_OK) return rc;
    BlockHead h = unpackBlockHead(bufor);
    if (h.nextFree == 0) return ST_FREEHEAD;
    e.freeHead = h.nextFree;
    --e.freeCount;
    *block = n;
    return ST_OK;
  }
  if (e.blocks >= kMaxBlocks) {
    errno = EFBIG;
    return ST_OSERR;
  }
  *block = e.blocks + 1;
  return ST_OK;
}

int WEZPUS(int idx, int32_t n) {
  OpenFileEntry& e = metrpo[idx];
  // A free block carries zero data, as a new one does and as the repair
  // writes it back: nothing of a deleted record lingers, and a replayed
  // file is the same, byte for byte, as at its write open.
  packBlockHead(BlockHead{e.freeHead, 0, 0}, bufor);
  std::memset(bufor + kBlockHead, 0, static_cast<size_t>(e.blockLen));
  int rc = WEZBLO(idx, n);
  if (rc != ST_OK) return rc;
  // The list changes only once the block is written as free.
  e.freeHead = n;
  ++e.freeCount;
  if (btPageFreed) btPageFreed(e.handle, n);
  return ST_OK;
}
