// Reading and writing single blocks, the blocks a journaled write open holds
// in memory until they are flushed, reserved blocks, and the free list.

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

bool g_untouched = true;  // the last failed block write changed nothing on the disk

// The blocks written while a check is under way (btWrittenBegin): entry,
// and the blocks with their heads.
int g_writtenIdx = -1;
std::vector<WrittenBlock> g_written;

// ------------------------------------------------------------ held blocks

// What a slot holds is kept apart from its bytes: a flush looks at every
// slot's owner, and those few bytes a slot lie together in a few pages,
// where the bytes of the slots take 4 MB.
struct HeldBlock {
  int16_t idx;      // open-file entry, -1 for a free slot
  bool imageDue;    // its before-image goes to the journal at the flush
  int32_t block;
};
// The slots: kHeldBlocks of them, and for a batch (btHeldRoom) more until
// the flush that ends it.  The first kHeldBlocks slots keep their bytes in
// one table; a batch's own slots get room of their block's size, so that a
// batch of short blocks costs what its blocks take, all of it in one piece
// taken at once (a slot that later needs more gets a piece of its own).
std::vector<HeldBlock> g_held;
uint8_t g_heldData[kHeldBlocks][kBlockHead + kMaxBlockLen];  // per slot: the block
std::vector<std::unique_ptr<uint8_t[]>> g_batchPieces;       // the batch slots' memory
std::vector<uint8_t*> g_batchData;                           // slot kHeldBlocks + i: its room
std::vector<uint32_t> g_batchSize;
std::vector<int32_t> g_free;  // the free slots, a stack
int32_t g_freeCount = 0;
bool g_heldReady = false;

int32_t heldSlots() { return static_cast<int32_t>(g_held.size()); }

uint8_t* slotData(int32_t s) {
  return s < kHeldBlocks ? g_heldData[s] : g_batchData[static_cast<size_t>(s - kHeldBlocks)];
}

// A piece of memory of size bytes, kept until the batch ends.  Not
// cleared: a slot's bytes are always the block written into it.
uint8_t* batchPiece(size_t size) {
  g_batchPieces.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[size]));
  return g_batchPieces.back().get();
}

// Room of size bytes for slot s (a batch's slot keeps the largest it had).
void slotRoom(int32_t s, uint32_t size) {
  if (s < kHeldBlocks) return;
  const size_t i = static_cast<size_t>(s - kHeldBlocks);
  if (g_batchSize[i] >= size) return;
  g_batchData[i] = batchPiece(size);
  g_batchSize[i] = size;
}

// Open addressing from (entry, block) to a slot; 0 is an empty place,
// otherwise the slot number + 1.  Twice as many places as slots keeps the
// runs short; a removal moves the run's later members back.
std::vector<int32_t> g_heldIndex;

uint32_t heldHash(int idx, int32_t n) {
  uint32_t h = static_cast<uint32_t>(n) * 2654435761u ^ static_cast<uint32_t>(idx) * 40503u;
  return h % static_cast<uint32_t>(g_heldIndex.size());
}

uint32_t nextPlace(uint32_t p) { return (p + 1) % static_cast<uint32_t>(g_heldIndex.size()); }

void heldIndexInsert(int32_t slot);

// The slots 0 .. slots - 1, every one free.
void heldReset(int32_t slots) {
  g_held.assign(static_cast<size_t>(slots), HeldBlock{-1, false, 0});
  g_free.resize(static_cast<size_t>(slots));
  for (int32_t s = 0; s < slots; ++s) g_free[static_cast<size_t>(s)] = slots - 1 - s;
  g_freeCount = slots;
  g_heldIndex.assign(2 * static_cast<size_t>(slots), 0);
  g_batchData.clear();
  g_batchSize.clear();
  g_batchPieces.clear();
}

void heldInit() {
  if (g_heldReady) return;
  heldReset(kHeldBlocks);
  g_heldReady = true;
}

// The slot holding block n of entry idx, -1 when it is not held.
int32_t heldFind(int idx, int32_t n) {
  if (metrpo[idx].held == 0) return -1;
  for (uint32_t p = heldHash(idx, n);; p = nextPlace(p)) {
    int32_t s = g_heldIndex[p] - 1;
    if (s < 0) return -1;
    if (g_held[static_cast<size_t>(s)].idx == idx && g_held[static_cast<size_t>(s)].block == n) return s;
  }
}

void heldIndexInsert(int32_t slot) {
  const HeldBlock& h = g_held[static_cast<size_t>(slot)];
  uint32_t p = heldHash(h.idx, h.block);
  while (g_heldIndex[p] != 0) p = nextPlace(p);
  g_heldIndex[p] = slot + 1;
}

void heldIndexRemove(int32_t slot) {
  const HeldBlock& h = g_held[static_cast<size_t>(slot)];
  uint32_t p = heldHash(h.idx, h.block);
  while (g_heldIndex[p] != slot + 1) p = nextPlace(p);
  g_heldIndex[p] = 0;
  // Members of the run after the hole go back to where a look-up finds them.
  for (uint32_t q = nextPlace(p); g_heldIndex[q] != 0; q = nextPlace(q)) {
    int32_t s = g_heldIndex[q] - 1;
    g_heldIndex[q] = 0;
    heldIndexInsert(s);
  }
}

void heldRelease(int32_t slot) {
  heldIndexRemove(slot);
  int32_t& count = metrpo[g_held[static_cast<size_t>(slot)].idx].held;
  if (count > 0) --count;
  g_held[static_cast<size_t>(slot)].idx = -1;
  g_free[static_cast<size_t>(g_freeCount++)] = slot;
}

// A batch's room goes once nothing is held any more.
void heldShrink() {
  if (heldSlots() > kHeldBlocks && g_freeCount == heldSlots()) heldReset(kHeldBlocks);
}

// A free slot for block n of entry idx; when none is free, every file's
// held blocks are flushed first.  -1 with a status in *rc.
int32_t heldTake(int idx, int32_t n, int* rc) {
  heldInit();
  if (g_freeCount == 0) {
    *rc = btFlushAllHeld();
    if (*rc != ST_OK) return -1;
  }
  int32_t s = g_free[static_cast<size_t>(--g_freeCount)];
  slotRoom(s, static_cast<uint32_t>(metrpo[idx].blockLen + kBlockHead));
  HeldBlock& h = g_held[static_cast<size_t>(s)];
  h.idx = static_cast<int16_t>(idx);
  h.block = n;
  h.imageDue = false;
  heldIndexInsert(s);
  ++metrpo[idx].held;
  return s;
}

// Blocks of a flush, in ascending order, and their slots.
std::vector<int32_t> g_flushBlocks;
std::vector<int32_t> g_flushSlots;
std::vector<int32_t> g_imageBlocks;

// Writes the first count blocks of the flush (ascending, slots in
// g_flushSlots); each slot is released once written.
int writeHeld(int idx, int32_t count) {
  OpenFileEntry& e = metrpo[idx];
  const int32_t size = e.blockLen + kBlockHead;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = blockOffset(g_flushBlocks[i], e.blockLen);
    btNoteWrite(idx, at, size);
    int32_t done = plat::pwrite(e.handle, slotData(g_flushSlots[i]), static_cast<uint32_t>(size), at);
    if (done != size) {
      if (errno == 0) errno = EIO;
      return ST_OSERR;
    }
    heldRelease(g_flushSlots[i]);
  }
  return ST_OK;
}

// ------------------------------------------------------------ read blocks

// Blocks a journaled write open has read from its file, as the file holds
// them.  No other program writes the file while the open holds its write
// lock, so they stay what the file holds until this program writes them
// (every write of the entry's file is noted, btNoteWrite, and lets the
// blocks it covers go, a cut every block of the entry): a block read again
// (the index walks of a save meet the same pages more than once) and the
// before-image its first change journals come from here, not from the
// file.  The blocks of an entry go when it is freed (btAheadDrop).  Reads
// governed by a fault injector are all made, as btMappedBlock leaves them.
constexpr int kReadKept = 32;
struct ReadKept {
  int16_t idx;  // -1 a free place
  int32_t block;
};
ReadKept g_readKept[kReadKept] = {};
uint8_t g_readKeptData[kReadKept][kBlockHead + kMaxBlockLen];
int g_readKeptNext = 0;
bool g_readKeptReady = false;

void readKeptInit() {
  if (g_readKeptReady) return;
  for (ReadKept& k : g_readKept) k.idx = -1;
  g_readKeptReady = true;
}

bool keepsReads(const OpenFileEntry& e) {
  return e.access == 2 && e.journalMode != 0 && !plat::faults_injected();
}

// The place holding block n of entry idx, -1 none.
int readKeptFind(int idx, int32_t n) {
  if (!g_readKeptReady) return -1;
  for (int i = 0; i < kReadKept; ++i)
    if (g_readKept[i].idx == idx && g_readKept[i].block == n) return i;
  return -1;
}

// Keeps block n of entry idx, size bytes as read from the file.
void readKeep(int idx, int32_t n, const uint8_t* data, uint32_t size) {
  readKeptInit();
  int i = readKeptFind(idx, n);
  if (i < 0) {
    i = g_readKeptNext;
    g_readKeptNext = (g_readKeptNext + 1) % kReadKept;
  }
  g_readKept[i].idx = static_cast<int16_t>(idx);
  g_readKept[i].block = n;
  std::memcpy(g_readKeptData[i], data, size);
}

// Lets go of the kept blocks of entry idx that the bytes [offset, end) of
// its file touch.
void readKeptDrop(int idx, int64_t offset, int64_t end) {
  if (!g_readKeptReady) return;
  const int64_t size = metrpo[idx].blockLen + kBlockHead;
  for (ReadKept& k : g_readKept) {
    if (k.idx != idx) continue;
    const int64_t at = blockOffset(k.block, metrpo[idx].blockLen);
    if (at < end && offset < at + size) k.idx = -1;
  }
}

// ------------------------------------------------------------ read-ahead

// A program that reads a data file block after block (a scan of the
// documents) gets the blocks that follow in the same read.  They stand for
// the file as it was at that read, so they serve only reads that come soon
// after it (kAheadLife) and only while the header, seen through a view of
// it, shows no write open under way; otherwise the file is read again.  A
// write by this program goes through a write open, which closes the read
// entry and lets its blocks go.
constexpr uint32_t kAheadBytes = 128 * 1024;
constexpr int64_t kAheadLife = 10 * 1000000;  // 10 ms
struct ReadAhead {
  int idx;  // -1 none
  int32_t first, count;
  int64_t readAt;  // coarse clock
  uint8_t data[kAheadBytes];
};
ReadAhead g_ahead = {-1, 0, 0, 0, {}};
int32_t g_lastRead[kOpenFiles];                   // per entry: the block read last
const volatile uint8_t* g_aheadView[kOpenFiles];  // per entry: its header, once read ahead

bool aheadServe(int idx, int32_t n, uint32_t size) {
  if (g_ahead.idx != idx || n < g_ahead.first || n >= g_ahead.first + g_ahead.count) return false;
  const volatile uint8_t* view = g_aheadView[idx];
  if (plat::coarse_clock_ns() - g_ahead.readAt > kAheadLife || view == nullptr || view[kStateAt] == 'M') {
    g_ahead.idx = -1;
    return false;
  }
  std::memcpy(bufor, g_ahead.data + static_cast<size_t>(n - g_ahead.first) * size, size);
  return true;
}

// Reads block n and the blocks after it into the read-ahead buffer; false
// when that is not to be done (the caller reads the block alone).
bool aheadFill(int idx, int32_t n, uint32_t size) {
  OpenFileEntry& e = metrpo[idx];
  int64_t count = std::min<int64_t>(kAheadBytes / size, static_cast<int64_t>(e.blocks) - n + 1);
  if (count < 2) return false;
  if (g_aheadView[idx] == nullptr) g_aheadView[idx] = plat::map_view(e.handle, kHeaderSize);
  if (g_aheadView[idx] == nullptr) return false;
  g_ahead.idx = -1;
  int64_t readAt = plat::coarse_clock_ns();
  int32_t got = plat::pread(e.handle, g_ahead.data, static_cast<uint32_t>(count * size), blockOffset(n, e.blockLen));
  if (got < static_cast<int32_t>(size)) return false;
  g_ahead.idx = idx;
  g_ahead.first = n;
  g_ahead.count = got / static_cast<int32_t>(size);
  g_ahead.readAt = readAt;
  return true;
}

// ------------------------------------------------------ reserved blocks

// Blocks given out by btReserveRecord and not yet written: entry index in
// the low byte, block number above it.
std::unordered_set<uint64_t> g_reserved;

uint64_t reservedKey(int idx, int32_t n) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(n)) << 8) | static_cast<uint64_t>(idx & 0xFF);
}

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

// Writes bufor as block n at once (a write open without a journal).  A new
// block written only in part is cut off again: the file keeps exactly its
// counted blocks, which every open demands.
int writeNow(int idx, int32_t n, uint32_t size, bool isNew) {
  OpenFileEntry& e = metrpo[idx];
  btNoteWrite(idx, blockOffset(n, e.blockLen), size);
  int32_t done = plat::pwrite(e.handle, bufor, size, blockOffset(n, e.blockLen));
  if (done != static_cast<int32_t>(size)) {
    if (errno == 0) errno = EIO;
    const int err = errno;
    g_untouched = done < 0;
    if (isNew && done > 0 && plat::truncate(e.handle, blockOffset(n, e.blockLen)) == 0) {
      btNoteCut(idx, blockOffset(n, e.blockLen));
      g_untouched = true;
    }
    errno = err;
    return ST_OSERR;
  }
  return ST_OK;
}

// ------------------------------------------------------------ file views

// Per entry: a view of its file (plat::map_view), the blocks it covers and
// whether it could not be had.  A read-only index file is seen through one
// (btMappedBlock).  So is a file this program writes, once it reads
// blocks of it again and again (writerView): the lock of the write open
// keeps every other program from writing it, and the view follows this
// program's own writes as the file does, so a block is copied from the
// system's cache of the file without a call (a journaled open looks at
// its held blocks first, which are newer than the file).  A cut of the
// file lets the view go (btNoteCut): no byte of a view may lie past the
// file's end.
struct FileMap {
  const volatile uint8_t* at = nullptr;
  uint32_t length = 0;
  int32_t blocks = 0;
  bool refused = false;
  int32_t misses = 0;  // a write open: blocks read past the view since it was sized
  bool whole = false;  // set up whole at once (btMappedWhole)
};
FileMap g_map[kOpenFiles];

void unmapFile(int idx) {
  FileMap& m = g_map[idx];
  plat::unmap_view(m.at, m.length);
  m = FileMap{};
}

// A write open sizes its view to the file after this many of its reads
// found no view of their block: a file read a few times (a save's blocks)
// costs no view, and one read block after block or at random is seen
// whole for the price of a few calls.
constexpr int32_t kViewAfter = 64;

// Block n of entry idx, a write open, in its view (its file as it stands);
// nullptr when the caller reads it from the file.  Reads governed by a
// fault injector are all made.
const uint8_t* writerView(int idx, int32_t n) {
  const OpenFileEntry& e = metrpo[idx];
  FileMap& m = g_map[idx];
  if (plat::faults_injected()) return nullptr;
  if (n > m.blocks) {
    if (m.refused || ++m.misses < kViewAfter) return nullptr;
    unmapFile(idx);
    // The blocks the file holds: the count may take in blocks reserved
    // and not yet written (btReserveRecord), which are not there yet.
    const int64_t size = e.blockLen + kBlockHead;
    int64_t length = plat::filelength(e.handle);
    length = std::min(length, blockOffset(e.blocks + 1, e.blockLen));
    // A view covers at most what its length can say; the blocks past it
    // are read from the file.
    const bool whole = length <= static_cast<int64_t>(UINT32_MAX);
    if (!whole) length = UINT32_MAX;
    const int32_t blocks = length < kHeaderSize ? 0 : static_cast<int32_t>((length - kHeaderSize) / size);
    if (blocks < 1) return nullptr;
    length = blockOffset(blocks + 1, e.blockLen);
    m.at = plat::map_view(e.handle, static_cast<uint32_t>(length));
    if (m.at == nullptr) {
      m.refused = true;
      return nullptr;
    }
    m.length = static_cast<uint32_t>(length);
    m.blocks = blocks;
    m.refused = !whole;
    if (n > m.blocks) return nullptr;
  }
  return const_cast<const uint8_t*>(m.at) + blockOffset(n, e.blockLen);
}

// Holds bufor as block n of a journaled write open.
int hold(int idx, int32_t n, uint32_t size) {
  int32_t s = heldFind(idx, n);
  if (s < 0) {
    int rc = ST_OK;
    s = heldTake(idx, n, &rc);
    if (s < 0) return rc;
  }
  // Noted only once it has a place: a write that failed is noted again at
  // the next attempt.
  if (WZkro2(idx, n)) g_held[static_cast<size_t>(s)].imageDue = true;
  std::memcpy(slotData(s), bufor, size);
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
  if (!write) {
    int32_t s = heldFind(idx, n);
    if (s >= 0) {
      std::memcpy(bufor, slotData(s), size);
      return ST_OK;
    }
    if (e.access == 0 && e.type == 'D') {
      const bool next = n == g_lastRead[idx] + 1;
      g_lastRead[idx] = n;
      if (aheadServe(idx, n, size)) return ST_OK;
      if (next && aheadFill(idx, n, size) && aheadServe(idx, n, size)) return ST_OK;
    }
    if (e.access == 2) {
      if (const uint8_t* at = writerView(idx, n)) {
        std::memcpy(bufor, at, size);
        return ST_OK;
      }
    }
    const bool keep = keepsReads(e);
    const int kept = keep ? readKeptFind(idx, n) : -1;
    if (kept >= 0) {
      std::memcpy(bufor, g_readKeptData[kept], size);
      return ST_OK;
    }
    int32_t got = plat::pread(e.handle, bufor, size, blockOffset(n, e.blockLen));
    if (got != static_cast<int32_t>(size)) {
      if (got >= 0) errno = EIO;
      return ST_OSERR;
    }
    if (keep) readKeep(idx, n, bufor, size);
    return ST_OK;
  }
  int rc = e.journalMode != 0 ? hold(idx, n, size) : writeNow(idx, n, size, isNew);
  // A block not written leaves the operation that wrote it half done: the
  // write open will not commit.
  if (rc != ST_OK) return btWriteFailed(idx, rc);
  if (kCheckInvariants && idx == g_writtenIdx) g_written.push_back(WrittenBlock{n, unpackBlockHead(bufor)});
  // The file grows only once the new block is really written (or held).
  if (isNew) ++e.blocks;
  if (!g_reserved.empty()) btReservedWritten(idx, n);
  return ST_OK;
}

bool WZbloUntouched() { return g_untouched; }

bool btWrittenBegin(int idx) {
  if (g_writtenIdx >= 0) return false;
  g_writtenIdx = idx;
  g_written.clear();
  return true;
}

const std::vector<WrittenBlock>& btWrittenBlocks() { return g_written; }

bool btReadKept(int idx, int32_t n, uint8_t* out) {
  const int kept = keepsReads(metrpo[idx]) ? readKeptFind(idx, n) : -1;
  if (kept < 0) return false;
  std::memcpy(out, g_readKeptData[kept], static_cast<size_t>(metrpo[idx].blockLen + kBlockHead));
  return true;
}

void btWrittenEnd() { g_writtenIdx = -1; }

void btAheadDrop(int idx) {
  readKeptDrop(idx, 0, INT64_MAX);
  if (g_ahead.idx == idx) g_ahead.idx = -1;
  g_lastRead[idx] = 0;
  plat::unmap_view(g_aheadView[idx], kHeaderSize);
  g_aheadView[idx] = nullptr;
  unmapFile(idx);
}

const uint8_t* btMappedBlock(int idx, int32_t n) {
  const OpenFileEntry& e = metrpo[idx];
  if (e.access != 0 || e.type != 'B' || n < 1 || n > e.blocks || plat::faults_injected()) return nullptr;
  FileMap& m = g_map[idx];
  if (n > m.blocks) {
    // The first look, or the file has grown since the mapping.
    if (m.refused) return nullptr;
    unmapFile(idx);
    const int64_t length = blockOffset(e.blocks + 1, e.blockLen);
    if (length > static_cast<int64_t>(UINT32_MAX)) {
      m.refused = true;
      return nullptr;
    }
    m.at = plat::map_view(e.handle, static_cast<uint32_t>(length));
    if (m.at == nullptr) {
      m.refused = true;
      return nullptr;
    }
    m.length = static_cast<uint32_t>(length);
    m.blocks = e.blocks;
  }
  // The bytes may change under the reader as they may between the reads of
  // a block: the readers' checks of the header's counter decide.
  return const_cast<const uint8_t*>(m.at) + blockOffset(n, e.blockLen);
}

bool btMappedWhole(int idx) {
  const OpenFileEntry& e = metrpo[idx];
  if (e.blocks < 1 || btMappedBlock(idx, e.blocks) == nullptr) return false;
  FileMap& m = g_map[idx];
  if (!m.whole) plat::map_view_whole(m.at, m.length);
  m.whole = true;
  return true;
}

int32_t btReadRun(int idx, int32_t first, int32_t count, uint8_t* out) {
  const OpenFileEntry& e = metrpo[idx];
  if (e.access != 0 || first < 1 || count < 1 || first > e.blocks - count + 1) return 0;
  const int64_t size = static_cast<int64_t>(e.blockLen + kBlockHead) * count;
  if (size > INT32_MAX) return 0;
  const int32_t got = plat::pread(e.handle, out, static_cast<uint32_t>(size), blockOffset(first, e.blockLen));
  return got == static_cast<int32_t>(size) ? count : 0;
}

int btHeldJournal(int idx, bool* due) {
  OpenFileEntry& e = metrpo[idx];
  *due = false;
  if (e.held == 0 && e.markDone >= e.markTop) return ST_OK;
  heldInit();
  g_imageBlocks.clear();
  for (const HeldBlock& h : g_held)
    if (h.idx == idx && h.imageDue) g_imageBlocks.push_back(h.block);
  // Blocks already journaled by an earlier flush of this open need nothing.
  const int32_t images = static_cast<int32_t>(g_imageBlocks.size());
  if (images == 0 && e.markDone >= e.markTop) return ST_OK;
  std::sort(g_imageBlocks.begin(), g_imageBlocks.end());
  if (WZkroWrite(idx, g_imageBlocks.data(), images) != 0) return ST_OSERR;
  *due = true;
  return ST_OK;
}

int btJournalSync(const int* idx, const bool* due, int count, int also) {
  // The journals first, then the files whose state M waits for its sync:
  // nothing else of theirs is written yet, and the state rewrites their
  // header where it lies, which the flush of the journals' syncs can put
  // on the disk with them.
  plat::SyncPart parts[2 * kOpenFiles + 1];
  int n = 0;
  if (also >= 0) parts[n++].handle = also;
  for (int i = 0; i < count; ++i) {
    const OpenFileEntry& e = metrpo[idx[i]];
    if ((due[i] || e.syncDue) && e.journalHandle != 0) parts[n++].handle = e.journalHandle;
  }
  for (int i = 0; i < count; ++i)
    if (metrpo[idx[i]].syncDue) parts[n++] = btSyncPart(idx[i]);
  if (plat::datasync_together(parts, n) != 0) return ST_OSERR;
  for (int i = 0; i < count; ++i) {
    if (due[i]) WZkroSynced(idx[i]);
    if (metrpo[idx[i]].syncDue) btNoteSynced(idx[i]);
    metrpo[idx[i]].syncDue = false;
  }
  return ST_OK;
}

int btHeldWrite(int idx) {
  if (metrpo[idx].held == 0) return ST_OK;
  g_flushSlots.clear();
  for (int32_t s = 0; s < heldSlots(); ++s)
    if (g_held[static_cast<size_t>(s)].idx == idx) g_flushSlots.push_back(s);
  std::sort(g_flushSlots.begin(), g_flushSlots.end(), [](int32_t a, int32_t b) {
    return g_held[static_cast<size_t>(a)].block < g_held[static_cast<size_t>(b)].block;
  });
  const int32_t count = static_cast<int32_t>(g_flushSlots.size());
  g_flushBlocks.resize(g_flushSlots.size());
  for (int32_t i = 0; i < count; ++i) {
    HeldBlock& h = g_held[static_cast<size_t>(g_flushSlots[static_cast<size_t>(i)])];
    g_flushBlocks[static_cast<size_t>(i)] = h.block;
    h.imageDue = false;
  }
  const int rc = writeHeld(idx, count);
  heldShrink();
  return rc;
}

int btFlushHeld(int idx) {
  bool due = false;
  int rc = btHeldJournal(idx, &due);
  if (rc != ST_OK) return btWriteFailed(idx, rc);
  if (metrpo[idx].held == 0 && !due) return ST_OK;
  // The journal first, on the disk, then the blocks it protects; the first
  // flush of a V open also puts the state M on the disk before them.
  rc = btJournalSync(&idx, &due, 1);
  if (rc != ST_OK) return btWriteFailed(idx, rc);
  return btWriteFailed(idx, btHeldWrite(idx));
}

bool btHeldRoom(int idx, int32_t count) {
  const OpenFileEntry& e = metrpo[idx];
  if (e.handle == 0 || e.journalMode == 0 || e.access != 2) return false;
  heldInit();
  if (count <= g_freeCount) return false;
  const int32_t old = heldSlots();
  const int32_t slots = old + (count - g_freeCount);
  g_held.resize(static_cast<size_t>(slots), HeldBlock{-1, false, 0});
  // The new slots' room, for blocks of this file, in one piece.
  const uint32_t size = static_cast<uint32_t>(e.blockLen + kBlockHead);
  const int32_t first = std::max(old, kHeldBlocks);
  uint8_t* piece = slots > first ? batchPiece(static_cast<size_t>(slots - first) * size) : nullptr;
  g_batchData.resize(static_cast<size_t>(slots - kHeldBlocks), nullptr);
  g_batchSize.resize(static_cast<size_t>(slots - kHeldBlocks), 0);
  for (int32_t s = first; s < slots; ++s) {
    g_batchData[static_cast<size_t>(s - kHeldBlocks)] = piece + static_cast<size_t>(s - first) * size;
    g_batchSize[static_cast<size_t>(s - kHeldBlocks)] = size;
  }
  g_free.resize(static_cast<size_t>(slots));
  for (int32_t s = slots - 1; s >= old; --s) g_free[static_cast<size_t>(g_freeCount++)] = s;
  // The places are made again for the larger number of slots.
  g_heldIndex.assign(2 * static_cast<size_t>(slots), 0);
  for (int32_t s = 0; s < old; ++s)
    if (g_held[static_cast<size_t>(s)].idx >= 0) heldIndexInsert(s);
  return true;
}

int btFlushAllHeld() {
  for (int i = 0; i < kOpenFiles; ++i) {
    if (metrpo[i].handle == 0 || metrpo[i].held == 0) continue;
    int rc = btFlushHeld(i);
    if (rc != ST_OK) return rc;
  }
  return ST_OK;
}

void btHeldDrop(int idx) {
  // Most entries never held a block (every read open): the slots are not
  // even looked at.
  if (metrpo[idx].held == 0) return;
  heldInit();
  for (int32_t s = 0; s < heldSlots(); ++s)
    if (g_held[static_cast<size_t>(s)].idx == idx) heldRelease(s);
  metrpo[idx].held = 0;
  heldShrink();
}

void btNoteWrite(int idx, int64_t offset, int64_t length) {
  OpenFileEntry& e = metrpo[idx];
  const int64_t end = offset + length;
  readKeptDrop(idx, offset, end);
  if (end > e.writtenEnd) e.writtenEnd = end;
  if (e.rewrites < 0) return;
  // Past the length the disk holds: the file grows, and its sync must
  // record that.
  if (end > e.syncedEnd) {
    e.rewrites = -1;
    return;
  }
  // Blocks are written in ascending order: a write mostly meets the range
  // before it.
  for (int r = e.rewrites - 1; r >= 0; --r) {
    int64_t& at = e.rewritten[2 * r];
    int64_t& n = e.rewritten[2 * r + 1];
    if (offset > at + n || end < at) continue;
    const int64_t from = std::min(at, offset);
    n = std::max(at + n, end) - from;
    at = from;
    return;
  }
  constexpr int kKept = static_cast<int>(sizeof e.rewritten / sizeof e.rewritten[0] / 2);
  if (e.rewrites == kKept) {
    e.rewrites = -1;
    return;
  }
  e.rewritten[2 * e.rewrites] = offset;
  e.rewritten[2 * e.rewrites + 1] = length;
  ++e.rewrites;
}

void btNoteCut(int idx, int64_t length) {
  OpenFileEntry& e = metrpo[idx];
  readKeptDrop(idx, 0, INT64_MAX);
  unmapFile(idx);
  e.rewrites = -1;
  e.writtenEnd = length;
}

plat::SyncPart btSyncPart(int idx) {
  const OpenFileEntry& e = metrpo[idx];
  plat::SyncPart p;
  p.handle = e.handle;
  p.rewrites = e.rewrites;
  p.rewritten = e.rewritten;
  return p;
}

void btNoteSynced(int idx) {
  OpenFileEntry& e = metrpo[idx];
  e.syncedEnd = e.writtenEnd;
  e.rewrites = 0;
}

void btReservedWritten(int idx, int32_t n) { g_reserved.erase(reservedKey(idx, n)); }

void btReservedDrop(int idx) {
  for (auto it = g_reserved.begin(); it != g_reserved.end();) {
    if ((*it & 0xFF) == static_cast<uint64_t>(idx & 0xFF)) it = g_reserved.erase(it);
    else ++it;
  }
}

int btFreeReserved(int idx) {
  std::vector<int32_t> left;
  for (uint64_t k : g_reserved)
    if ((k & 0xFF) == static_cast<uint64_t>(idx & 0xFF)) left.push_back(static_cast<int32_t>(k >> 8));
  std::sort(left.begin(), left.end());
  OpenFileEntry& e = metrpo[idx];
  for (int32_t n : left) {
    // Never a record: it goes back to the free list as a free block.
    int rc = WEZPUS(idx, n);
    if (rc != ST_OK) return rc;
    if (e.records > 0) --e.records;
  }
  return ST_OK;
}

int btReserveRecord(int32_t handle, int32_t* recno) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (e.access != 2) return ST_READONLY;
  int32_t b = 0;
  int rc = DAJPUS(idx, 0, &b);
  if (rc != ST_OK) return rc;
  // A block past the end counts from now on, so that the next one chosen
  // lies beyond it.
  if (b == e.blocks + 1) ++e.blocks;
  if (e.records < e.blocks) ++e.records;
  g_reserved.insert(reservedKey(idx, b));
  *recno = b;
  errno = 0;
  return e.freeCount <= 3 ? ST_FEWFREE : ST_OK;
}

int DAJPUS1(int idx, int32_t* block) {
  OpenFileEntry& e = metrpo[idx];
  int32_t n = e.freeHead;
  int rc = DAJBLO(idx, n);
  if (rc == ST_BADNUMBER) return ST_FREEOUTSIDE;
  if (rc != ST_OK) return rc;
  BlockHead h = unpackBlockHead(bufor);
  // A head linked to itself would be handed out again for the next block
  // of the same record: a chain in a circle.
  if (h.nextFree == 0 || h.nextFree == n) return ST_FREEHEAD;
  e.freeHead = h.nextFree;
  --e.freeCount;
  *block = n;
  return ST_OK;
}

int DAJPUS(int idx, int append, int32_t* block) {
  OpenFileEntry& e = metrpo[idx];
  if (!append && e.freeCount > kMinFree) return DAJPUS1(idx, block);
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
