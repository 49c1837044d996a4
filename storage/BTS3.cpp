// The page cache: three page buffers shared by all open index files, with
// their states (free, clean, changed, pinned, new), reading a page into a
// buffer, writing it back, and the entry pointers of one slot.

#include "storage/btree.h"

#include <cstring>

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

void emptyBuffer(PageBuffer& b) {
  b.owner = 0;
  b.state = PB_FREE;
  b.block = 0;
}

// Codes of the block layer that the page layer passes on unchanged.
bool passesOn(int rc) { return rc == ST_OSERR || rc == ST_DISKFULL || rc >= 768; }

}  // namespace

int16_t btPin(int bufno) {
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
  g_pinnedDirty[bufno] = false;
}

// Marks a buffer changed (a pinned one when its holder gives it back).
void btTouch(int bufno) {
  PageBuffer& b = bufBT[bufno];
  if (b.state == PB_PINNED) g_pinnedDirty[bufno] = true;
  else if (b.state != PB_NEW) b.state = PB_CHANGED;
}

int btAddPage(int bufno) {
  PageBuffer& b = bufBT[bufno];
  int32_t rec = 0;
  int rc = ADDREC(b.owner, &rec, b.page, 0, 0);
  if (rc != ST_OK && rc != ST_FEWFREE) return passesOn(rc) ? rc : ST_BUFRELEASE;
  b.block = rec;
  b.state = PB_CLEAN;
  return ST_OK;
}

int btFreePage(int16_t handle, int32_t block) { return DELREC(handle, block); }

int ZWOBUF(int bufno) {
  if (bufno < 0 || bufno >= kPageBuffers) return ST_BUFRELEASE;
  PageBuffer& b = bufBT[bufno];
  switch (b.state) {
    case PB_PINNED:
      return ST_BUFRELEASE;
    case PB_NEW:
      return btAddPage(bufno);
    case PB_CHANGED: {
      int idx = SZUFD(b.owner);
      if (idx < 0) return ST_BUFRELEASE;
      int32_t L = metrpo[idx].blockLen;
      // A page is a record of one block carrying L bytes.
      packBlockHead(BlockHead{0, 0, static_cast<int16_t>(L)}, bufor);
      std::memcpy(bufor + kBlockHead, b.page, static_cast<size_t>(L));
      int rc = WEZBLO(idx, b.block);
      if (rc != ST_OK && rc != ST_FEWFREE) return passesOn(rc) ? rc : ST_BUFRELEASE;
      emptyBuffer(b);
      return ST_OK;
    }
    case PB_CLEAN:
      emptyBuffer(b);
      return ST_OK;
    default:
      return ST_OK;
  }
}

int DAJBUF(int* bufno) {
  for (int i = 0; i < kPageBuffers; ++i)
    if (bufBT[i].state == PB_FREE) {
      *bufno = i;
      return ST_OK;
    }
  for (int i = kPageBuffers - 1; i >= 0; --i)
    if (bufBT[i].state == PB_CLEAN) {
      emptyBuffer(bufBT[i]);
      *bufno = i;
      return ST_OK;
    }
  for (int i = kPageBuffers - 1; i >= 0; --i)
    if (bufBT[i].state == PB_CHANGED) {
      int rc = ZWOBUF(i);
      if (rc != ST_OK) return rc;
      *bufno = i;
      return ST_OK;
    }
  return ST_NOBUFFER;
}

int CZYTBL(int idx, int32_t block, int* bufno) {
  int16_t owner = metrpo[idx].handle;
  for (int i = 0; i < kPageBuffers; ++i) {
    const PageBuffer& b = bufBT[i];
    if (b.state != PB_FREE && b.owner == owner && b.block == block) {
      *bufno = i;
      return ST_OK;
    }
  }
  int n;
  int rc = DAJBUF(&n);
  if (rc != ST_OK) return rc;
  ++btPageReads;
  rc = DAJBLO(idx, block);
  if (rc != ST_OK) return passesOn(rc) ? rc : ST_PAGEREAD;
  // Only the first block of a record holds a page.
  BlockHead h = unpackBlockHead(bufor);
  if (h.nextFree != 0 || h.length <= 0) return ST_PAGEREAD;
  PageBuffer& b = bufBT[n];
  int32_t L = metrpo[idx].blockLen;
  std::memcpy(b.page, bufor + kBlockHead, static_cast<size_t>(L));
  if (!pgIsPage(b.page)) return ST_NOTPAGE;
  b.owner = owner;
  b.state = PB_CLEAN;
  b.block = block;
  *bufno = n;
  return ST_OK;
}

void btFreed(int16_t handle, int32_t block) {
  for (int i = 0; i < kPageBuffers; ++i) {
    PageBuffer& b = bufBT[i];
    if (b.state != PB_FREE && b.owner == handle && b.block == block) emptyBuffer(b);
  }
}

int btFlushFile(int16_t handle) {
  for (int i = 0; i < kPageBuffers; ++i) {
    PageBuffer& b = bufBT[i];
    if (b.state == PB_FREE || b.owner != handle) continue;
    int rc = ZWOBUF(i);
    if (rc != ST_OK) return rc;
    emptyBuffer(b);  // a new page stays filled after it is added
  }
  return ST_OK;
}

void btDropFile(int16_t handle) {
  for (int i = 0; i < kPageBuffers; ++i)
    if (bufBT[i].owner == handle) emptyBuffer(bufBT[i]);
}

int btFlushIndex(const IndexDescriptor& d) {
  for (int i = 0; i < kPageBuffers; ++i) {
    PageBuffer& b = bufBT[i];
    if (b.state == PB_FREE || b.owner != d.handle || !pgHasSymbol(b.page, d.symbol)) continue;
    int rc = ZWOBUF(i);
    if (rc != ST_OK) return rc;
    emptyBuffer(b);
  }
  return ST_OK;
}

bool btCountOk(const PageShape& s, int32_t n) { return n >= 0 && n <= 2 * s.m; }

int USTODS(int desc, int bufno, int32_t pos) {
  if (desc < 0 || desc >= kIndexes || bufno < 0 || bufno >= kPageBuffers) return -1;
  const IndexDescriptor& d = metbpo[desc];
  if (d.handle == 0) return -1;
  uint8_t* p = bufBT[bufno].page;
  if (!pgHasSymbol(p, d.symbol)) return -1;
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
