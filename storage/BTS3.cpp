// The page cache: page buffers shared by all open index files, with their
// states (free, clean, changed, pinned, new), reading a page into a buffer,
// writing it back, and the entry pointers of one slot.
//
// A page is found by its file and block through an index of the buffers in
// use; buffers are reused least recently used first, clean ones before
// changed ones.  When only changed pages could make room, all changed pages
// are written back at once and stay in the cache, clean: one batch of
// writes instead of one write (and one journal record) each time a page is
// needed.

#include "storage/btree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

PageBuffer bufBT[kPageBuffers];
uint8_t* PTRK = nullptr;
uint8_t* PTRT = nullptr;
uint8_t* PTRL = nullptr;
uint8_t* PTRR = nullptr;
uint8_t* PTRD = nullptr;
CarriedEntry zapis;
uint32_t btPageReads = 0;

namespace {

// A page changed while pinned: its holder gives it back as changed.
bool g_pinnedDirty[kPageBuffers];

// ------------------------------------------------- finding a page by block

// The (owner, block) under which each buffer is entered in the index; block
// 0 when it is not entered.
struct Entered {
  int16_t owner;
  int32_t block;
};
Entered g_entered[kPageBuffers];

// Open addressing from (owner, block) to a buffer: 0 an empty place, else
// the buffer number + 1.
constexpr int32_t kPlaces = 2 * kPageBuffers;
int32_t g_places[kPlaces];

uint32_t placeOf(int16_t owner, int32_t block) {
  uint32_t h = static_cast<uint32_t>(block) * 2654435761u ^ static_cast<uint32_t>(static_cast<uint16_t>(owner)) * 40503u;
  return h % kPlaces;
}

void enter(int b) {
  uint32_t p = placeOf(g_entered[b].owner, g_entered[b].block);
  while (g_places[p] != 0) p = (p + 1) % kPlaces;
  g_places[p] = b + 1;
}

void leave(int b) {
  if (g_entered[b].block == 0) return;
  uint32_t p = placeOf(g_entered[b].owner, g_entered[b].block);
  while (g_places[p] != b + 1) p = (p + 1) % kPlaces;
  g_places[p] = 0;
  g_entered[b].block = 0;
  // Members of the run after the hole go back to where a look-up finds them.
  for (uint32_t q = (p + 1) % kPlaces; g_places[q] != 0; q = (q + 1) % kPlaces) {
    int s = g_places[q] - 1;
    g_places[q] = 0;
    enter(s);
  }
}

// The buffer holding block of owner, -1 when none.  A buffer whose fields
// were changed behind the index's back (a test forgetting inherited state)
// does not count.
int lookUp(int16_t owner, int32_t block) {
  if (block == 0) return -1;
  for (uint32_t p = placeOf(owner, block);; p = (p + 1) % kPlaces) {
    int b = g_places[p] - 1;
    if (b < 0) return -1;
    if (g_entered[b].owner == owner && g_entered[b].block == block) {
      const PageBuffer& pb = bufBT[b];
      return pb.state != PB_FREE && pb.owner == owner && pb.block == block ? b : -1;
    }
  }
}

// ----------------------------------------------------- use and reuse order

// Buffers in use in a ring, most recently used first; free buffers on a
// stack.
int g_prev[kPageBuffers], g_next[kPageBuffers];
bool g_inRing[kPageBuffers];
int g_head = -1;  // most recently used
int g_free[kPageBuffers];
bool g_onStack[kPageBuffers];
int g_freeCount = 0;
bool g_ready = false;

// The pages' memory: each buffer's room (0 before its first use) and the
// bytes of all rooms together.  A room is never given back; a buffer
// whose room is too small for a file of longer blocks gets a larger one.
// The rooms' list reaches only as far as the buffers used: a program's end
// frees them without walking every buffer there could be.
std::vector<std::unique_ptr<uint8_t[]>> g_room;
int32_t g_roomSize[kPageBuffers];
int64_t g_roomBytes = 0;

int32_t roomFor(int32_t blockLen) {
  if (blockLen < 1 || blockLen > kMaxBlockLen) blockLen = kMaxBlockLen;
  return (blockLen + 15) & ~15;
}

// Gives buffer b room for a page of blockLen bytes.
void makeRoom(int b, int32_t blockLen) {
  const int32_t need = roomFor(blockLen);
  if (g_roomSize[b] >= need) return;
  g_roomBytes += need - g_roomSize[b];
  if (static_cast<size_t>(b) >= g_room.size()) g_room.resize(static_cast<size_t>(b) + 1);
  g_room[b] = std::make_unique<uint8_t[]>(static_cast<size_t>(need));
  g_roomSize[b] = need;
  bufBT[b].page = g_room[b].get();
}

// Whether the free buffer on top of the stack may take a page of blockLen
// bytes without the pages' memory passing its bound.
bool freeFits(int32_t blockLen) {
  const int b = g_free[g_freeCount - 1];
  const int32_t need = roomFor(blockLen);
  return g_roomSize[b] >= need || g_roomBytes + need - g_roomSize[b] <= kPageCacheBytes;
}

void ready() {
  if (g_ready) return;
  for (int b = 0; b < kPageBuffers; ++b) {
    g_free[b] = kPageBuffers - 1 - b;
    g_onStack[b] = true;
  }
  g_freeCount = kPageBuffers;
  g_ready = true;
}

void pushFree(int b) {
  if (g_onStack[b]) return;
  g_onStack[b] = true;
  g_free[g_freeCount++] = b;
}

int popFree() {
  int b = g_free[--g_freeCount];
  g_onStack[b] = false;
  return b;
}

void unlink(int b) {
  if (!g_inRing[b]) return;
  if (g_next[b] == b) {
    g_head = -1;
  } else {
    g_next[g_prev[b]] = g_next[b];
    g_prev[g_next[b]] = g_prev[b];
    if (g_head == b) g_head = g_next[b];
  }
  g_inRing[b] = false;
}

void useNow(int b) {
  unlink(b);
  if (g_head < 0) {
    g_prev[b] = g_next[b] = b;
  } else {
    int tail = g_prev[g_head];
    g_next[b] = g_head;
    g_prev[b] = tail;
    g_next[tail] = b;
    g_prev[g_head] = b;
  }
  g_head = b;
  g_inRing[b] = true;
}

// Gives buffer b the identity (owner, block) and puts it first in use.
void identify(int b, int16_t owner, int32_t block) {
  leave(b);
  PageBuffer& pb = bufBT[b];
  pb.owner = owner;
  pb.block = block;
  if (block != 0) {
    g_entered[b] = Entered{owner, block};
    enter(b);
  }
  useNow(b);
}

void emptyBuffer(int b) {
  PageBuffer& pb = bufBT[b];
  leave(b);
  unlink(b);
  pb.owner = 0;
  pb.state = PB_FREE;
  pb.block = 0;
  pushFree(b);
}

// The buffers in use (of one owner, or of all when owner is 0), gathered
// before a pass that may empty some of them.
int g_pass[kPageBuffers];

int gather(int16_t owner) {
  int n = 0;
  if (g_head < 0) return 0;
  int b = g_head;
  do {
    if (owner == 0 || bufBT[b].owner == owner) g_pass[n++] = b;
    b = g_next[b];
  } while (b != g_head && n < kPageBuffers);
  return n;
}

// Buffers that may hold a changed page, so that writing them back does not
// look at every buffer: a buffer is listed when its page becomes changed
// and leaves the list when a pass finds it no longer changed.
int g_changed[kPageBuffers];
int g_changedCount = 0;
bool g_listed[kPageBuffers];

void listChanged(int b) {
  if (g_listed[b]) return;
  g_listed[b] = true;
  g_changed[g_changedCount++] = b;
}

// Codes of the block layer that the page layer passes on unchanged.
bool passesOn(int rc) { return rc == ST_OSERR || rc == ST_DISKFULL || rc >= 768; }

// Writes the changed page in buffer b over its record; the buffer keeps it.
int writeBack(int b) {
  PageBuffer& pb = bufBT[b];
  int idx = SZUFD(pb.owner);
  if (idx < 0) return ST_BUFRELEASE;
  int32_t L = metrpo[idx].blockLen;
  // A page is a record of one block carrying L bytes.
  packBlockHead(BlockHead{0, 0, static_cast<int16_t>(L)}, bufor);
  std::memcpy(bufor + kBlockHead, pb.page, static_cast<size_t>(L));
  int rc = WEZBLO(idx, pb.block);
  if (rc != ST_OK && rc != ST_FEWFREE) return passesOn(rc) ? rc : ST_BUFRELEASE;
  return ST_OK;
}

// A buffer to reuse: the least recently used clean one, emptied; -1 when
// there is none.
int reuseClean() {
  if (g_head < 0) return -1;
  int b = g_prev[g_head];
  for (int seen = 0; seen < kPageBuffers; ++seen) {
    if (bufBT[b].state == PB_CLEAN || bufBT[b].state == PB_FREE) {
      emptyBuffer(b);
      return popFree();
    }
    if (b == g_head) break;
    b = g_prev[b];
  }
  return -1;
}

}  // namespace

int16_t btPin(int bufno) {
  btNotePinned(bufno);
  int16_t before = bufBT[bufno].state;
  bufBT[bufno].state = PB_PINNED;
  g_pinnedDirty[bufno] = false;
  return before;
}

void btUnpin(int bufno, int16_t before, bool changed) {
  PageBuffer& b = bufBT[bufno];
  // A page freed meanwhile stays free.
  if (b.state != PB_PINNED) return;
  b.state = (changed || g_pinnedDirty[bufno]) ? PB_CHANGED : before;
  if (b.state == PB_CHANGED) listChanged(bufno);
  if (changed) btNoteChanged(bufno);
  g_pinnedDirty[bufno] = false;
}

// Marks a buffer changed (a pinned one when its holder gives it back).
void btTouch(int bufno) {
  btNoteChanged(bufno);
  PageBuffer& b = bufBT[bufno];
  if (b.state == PB_PINNED) g_pinnedDirty[bufno] = true;
  else if (b.state != PB_NEW) {
    b.state = PB_CHANGED;
    listChanged(bufno);
  }
}

int btAddPage(int bufno) {
  PageBuffer& b = bufBT[bufno];
  int32_t rec = 0;
  int rc = ADDREC(b.owner, &rec, b.page, 0, 0);
  if (rc != ST_OK && rc != ST_FEWFREE) return passesOn(rc) ? rc : ST_BUFRELEASE;
  identify(bufno, b.owner, rec);
  b.state = PB_CLEAN;
  return ST_OK;
}

int btNewPageBlock(int bufno) {
  PageBuffer& b = bufBT[bufno];
  int32_t rec = 0;
  int rc = btReserveRecord(b.owner, &rec);
  if (rc != ST_OK && rc != ST_FEWFREE) return passesOn(rc) ? rc : ST_BUFRELEASE;
  identify(bufno, b.owner, rec);
  b.state = PB_CHANGED;
  listChanged(bufno);
  return ST_OK;
}

int btTakeBuffer(int16_t owner, int* bufno) {
  const int idx = SZUFD(owner);
  const int32_t blockLen = idx >= 0 ? metrpo[idx].blockLen : kMaxBlockLen;
  int rc = DAJBUF(bufno, blockLen);
  if (rc != ST_OK) return rc;
  std::memset(bufBT[*bufno].page, 0, static_cast<size_t>(g_roomSize[*bufno]));
  identify(*bufno, owner, 0);
  btNoteFresh(*bufno);
  return ST_OK;
}

void btDropBuffer(int bufno) { emptyBuffer(bufno); }

int btFreePage(int16_t handle, int32_t block) {
  // A page the cache has changed (or placed, without writing it yet) goes
  // to the block layer first: the release reads the record's block there.
  int b = lookUp(handle, block);
  if (b >= 0 && bufBT[b].state != PB_CLEAN) {
    int rc = writeBack(b);
    if (rc != ST_OK) return rc;
  }
  return DELREC(handle, block);
}

int ZWOBUF(int bufno) {
  if (bufno < 0 || bufno >= kPageBuffers) return ST_BUFRELEASE;
  PageBuffer& b = bufBT[bufno];
  switch (b.state) {
    case PB_PINNED:
      return ST_BUFRELEASE;
    case PB_NEW:
      return btAddPage(bufno);
    case PB_CHANGED: {
      int rc = writeBack(bufno);
      if (rc != ST_OK) return rc;
      emptyBuffer(bufno);
      return ST_OK;
    }
    case PB_CLEAN:
      emptyBuffer(bufno);
      return ST_OK;
    default:
      return ST_OK;
  }
}

int btWriteBackFile(int16_t owner) {
  btAssertChanged("an index update (DELKEY, MODKEY, SPRbt, ...)");
  // Many pages go to the block layer as one batch: its journal records
  // with one sync, then the pages (see btHeldRoom).
  int32_t pages = 0;
  int16_t first = 0;
  for (int i = 0; i < g_changedCount; ++i) {
    const PageBuffer& pb = bufBT[g_changed[i]];
    if (pb.state != PB_CHANGED || (owner != 0 && pb.owner != owner)) continue;
    if (pages++ == 0) first = pb.owner;
  }
  const int firstIdx = pages > 0 ? SZUFD(first) : -1;
  const bool batch = firstIdx >= 0 && btHeldRoom(firstIdx, pages);
  int rc = ST_OK;
  int kept = 0;
  for (int i = 0; i < g_changedCount; ++i) {
    int b = g_changed[i];
    PageBuffer& pb = bufBT[b];
    if (rc == ST_OK && pb.state == PB_CHANGED && (owner == 0 || pb.owner == owner)) {
      rc = writeBack(b);
      if (rc == ST_OK) pb.state = PB_CLEAN;
    }
    // Pages still changed (or pinned, perhaps changed) stay listed.
    if (pb.state == PB_CHANGED || pb.state == PB_PINNED) g_changed[kept++] = b;
    else g_listed[b] = false;
  }
  g_changedCount = kept;
  if (batch) {
    const int flushed = btFlushAllHeld();
    if (rc == ST_OK) rc = flushed;
  }
  return rc;
}

int btWriteBackAll() { return btWriteBackFile(0); }

int DAJBUF(int* bufno, int32_t blockLen) {
  ready();
  if (g_freeCount > 0 && freeFits(blockLen)) {
    *bufno = popFree();
    PageBuffer& pb = bufBT[*bufno];
    pb.owner = 0;
    pb.state = PB_FREE;
    pb.block = 0;
    makeRoom(*bufno, blockLen);
    return ST_OK;
  }
  int b = reuseClean();
  if (b < 0) {
    // Only changed, pinned or new pages: the changed ones are written back
    // together and stay, clean.
    int rc = btWriteBackAll();
    if (rc != ST_OK) return rc;
    b = reuseClean();
    if (b < 0) return ST_NOBUFFER;
  }
  makeRoom(b, blockLen);
  *bufno = b;
  return ST_OK;
}

namespace {

bool g_readAhead = false;
constexpr int32_t kReadAheadRun = 8;

// A buffer for a page read ahead: a free one while the pages stay within
// their memory, else the least recently used clean one; -1 when only
// changed or pinned pages are left (nothing is written back for a page
// read ahead).
int aheadBuffer(int32_t blockLen) {
  int b = -1;
  if (g_freeCount > 0 && freeFits(blockLen)) b = popFree();
  else b = reuseClean();
  if (b < 0) return -1;
  PageBuffer& pb = bufBT[b];
  pb.owner = 0;
  pb.state = PB_FREE;
  pb.block = 0;
  makeRoom(b, blockLen);
  return b;
}

// Whether the bytes of a block (its head, then its data) hold a page: the
// first block of a record, with the page mark.
bool holdsPage(const uint8_t* at) {
  const BlockHead h = unpackBlockHead(at);
  return h.nextFree == 0 && h.length > 0 && pgIsPage(at + kBlockHead);
}

// The miss of block for a walk: the aligned run of blocks around it read
// at once; block's page into *bufno, the others' into the cache where a
// buffer takes them.  0, or -2 when the run cannot be had so (the page is
// then read alone).
int readRun(int idx, int32_t block, int* bufno) {
  const OpenFileEntry& e = metrpo[idx];
  if (block < 1 || block > e.blocks) return -2;
  // Only a file whose pages the cache holds all together, with room to
  // spare: in a larger one the pages read ahead push out the pages the walk
  // needs before it comes to them.
  if (static_cast<int64_t>(e.blocks) * roomFor(e.blockLen) > static_cast<int64_t>(kPageCacheBytes) * 3 / 4) return -2;
  const int32_t first = ((block - 1) / kReadAheadRun) * kReadAheadRun + 1;
  const int32_t count = std::min(kReadAheadRun, e.blocks - first + 1);
  const int32_t size = e.blockLen + kBlockHead;
  static std::vector<uint8_t> run;
  run.resize(static_cast<size_t>(size) * kReadAheadRun);
  if (btReadRun(idx, first, count, run.data()) != count) return -2;
  const uint8_t* wanted = run.data() + static_cast<size_t>(block - first) * size;
  if (!holdsPage(wanted)) return -2;
  int n;
  if (DAJBUF(&n, e.blockLen) != ST_OK) return -2;
  ++btPageReads;
  std::memcpy(bufBT[n].page, wanted + kBlockHead, static_cast<size_t>(e.blockLen));
  identify(n, e.handle, block);
  bufBT[n].state = PB_CLEAN;
  btNoteRead(n);
  *bufno = n;
  // The pages beside it, behind it in the order of use.
  PinnedPage keep(n);
  for (int32_t b = first; b < first + count; ++b) {
    if (b == block || lookUp(e.handle, b) >= 0) continue;
    const uint8_t* at = run.data() + static_cast<size_t>(b - first) * size;
    if (!holdsPage(at)) continue;
    const int m = aheadBuffer(e.blockLen);
    if (m < 0) break;
    std::memcpy(bufBT[m].page, at + kBlockHead, static_cast<size_t>(e.blockLen));
    identify(m, e.handle, b);
    bufBT[m].state = PB_CLEAN;
    btNoteRead(m);
  }
  return ST_OK;
}

}  // namespace

void btReadAhead(bool on) { g_readAhead = on; }

int CZYTBL(int idx, int32_t block, int* bufno) {
  int16_t owner = metrpo[idx].handle;
  int hit = lookUp(owner, block);
  if (hit >= 0) {
    useNow(hit);
    *bufno = hit;
    return ST_OK;
  }
  // A walk over a file open for reading only whose pages the cache holds
  // all together reads them in runs, one call for kReadAheadRun blocks,
  // into the cache's own memory, used again and again; else the page is
  // copied from the file's mapping, the system's cache of the file, without
  // a call per page (but each 4 KB of a mapping is new to the program at
  // its first look, which costs the system a fault and more: a run read
  // costs less per page).
  const bool reader = metrpo[idx].access == 0;
  if (reader && g_readAhead && readRun(idx, block, bufno) == ST_OK) return ST_OK;
  const uint8_t* mapped = reader ? btMappedBlock(idx, block) : nullptr;
  int n;
  int rc = DAJBUF(&n, metrpo[idx].blockLen);
  if (rc != ST_OK) return rc;
  ++btPageReads;
  // A failed read leaves the buffer free.
  auto fail = [&](int code) {
    emptyBuffer(n);
    return code;
  };
  if (mapped == nullptr) {
    rc = DAJBLO(idx, block);
    if (rc != ST_OK) return fail(passesOn(rc) ? rc : ST_PAGEREAD);
    mapped = bufor;
  }
  // Only the first block of a record holds a page.
  BlockHead h = unpackBlockHead(mapped);
  if (h.nextFree != 0 || h.length <= 0) return fail(ST_PAGEREAD);
  PageBuffer& b = bufBT[n];
  int32_t L = metrpo[idx].blockLen;
  std::memcpy(b.page, mapped + kBlockHead, static_cast<size_t>(L));
  if (!pgIsPage(b.page)) return fail(ST_NOTPAGE);
  identify(n, owner, block);
  b.state = PB_CLEAN;
  btNoteRead(n);
  *bufno = n;
  return ST_OK;
}

int btCachedPage(int16_t owner, int32_t block) {
  int b = lookUp(owner, block);
  if (b >= 0) useNow(b);
  return b;
}

void btFreed(int16_t handle, int32_t block) {
  int b = lookUp(handle, block);
  if (b >= 0) emptyBuffer(b);
}

int btFlushFile(int16_t handle) {
  if (handle == 0) return ST_OK;
  btAssertChanged("an index update (DELKEY, MODKEY, SPRbt, ...)");
  int n = gather(handle);
  // The pages go to the block layer as one batch (see btWriteBackFile).
  int32_t pages = 0;
  for (int k = 0; k < n; ++k)
    if (bufBT[g_pass[k]].state == PB_NEW || bufBT[g_pass[k]].state == PB_CHANGED) ++pages;
  const int idx = pages > 0 ? SZUFD(handle) : -1;
  const bool batch = idx >= 0 && btHeldRoom(idx, pages);
  int rc = ST_OK;
  for (int k = 0; k < n && rc == ST_OK; ++k) {
    int i = g_pass[k];
    PageBuffer& b = bufBT[i];
    // Every page written stays as a clean copy: the file's next open by
    // this program may find it still the file's (its close carries it).
    switch (b.state) {
      case PB_PINNED: rc = ST_BUFRELEASE; break;
      case PB_NEW: rc = btAddPage(i); break;
      case PB_CHANGED:
        rc = writeBack(i);
        if (rc == ST_OK) b.state = PB_CLEAN;
        break;
      default: break;
    }
  }
  // The list of changed pages keeps only those still changed.
  if (rc == ST_OK) rc = btWriteBackFile(handle);
  if (batch) {
    const int flushed = btFlushAllHeld();
    if (rc == ST_OK) rc = flushed;
  }
  return rc;
}

void btDropFile(int16_t handle) {
  if (handle == 0) return;
  int n = gather(handle);
  for (int k = 0; k < n; ++k) emptyBuffer(g_pass[k]);
}

void btCacheReset() {
  for (int i = 0; i < kPageBuffers; ++i) {
    bufBT[i].owner = 0;
    bufBT[i].state = PB_FREE;
    bufBT[i].block = 0;
    g_entered[i].block = 0;
    g_inRing[i] = false;
    g_pinnedDirty[i] = false;
    g_listed[i] = false;
  }
  g_freeCount = 0;
  g_changedCount = 0;
  std::memset(g_places, 0, sizeof g_places);
  g_head = -1;
  g_ready = false;
  ready();
}

int btFlushIndex(const IndexDescriptor& d) {
  if (d.handle == 0) return ST_OK;
  int n = gather(d.handle);
  for (int k = 0; k < n; ++k) {
    int i = g_pass[k];
    PageBuffer& b = bufBT[i];
    if (b.state == PB_FREE || !pgHasSymbol(b.page, d.symbol)) continue;
    int rc = ZWOBUF(i);
    if (rc != ST_OK) return rc;
    emptyBuffer(i);
  }
  return ST_OK;
}

int USTODS(int desc, int bufno, int32_t pos) {
  if (desc < 0 || desc >= kIndexes || bufno < 0 || bufno >= kPageBuffers) return -1;
  const IndexDescriptor& d = metbpo[desc];
  if (d.handle == 0) return -1;
  uint8_t* p = bufBT[bufno].page;
  if (p == nullptr || !pgHasSymbol(p, d.symbol)) return -1;
  PageShape s = shapeOf(d);
  int32_t n = pgCount(p);
  if (!btCountOk(s, n)) return -1;
  if (pos < 0) pos += n;
  if (pos < 0 || pos > n) return -1;
  int32_t off = pgSlotOffset(s, pos);
  PTRL = p + off;
  if (pos == n) {
    // The final right pointer: no entry stands here.
    PTRD = PTRK = PTRT = PTRR = PTRL;
  } else {
    PTRD = p + off + 4;
    PTRK = p + off + 8;
    PTRT = p + off + 8 + s.kb;
    PTRR = p + pgSlotOffset(s, pos + 1);
  }
  return 0;
}
