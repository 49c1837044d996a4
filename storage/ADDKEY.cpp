// Adding keys: an entry goes into its leaf; a full page is split in two and
// its middle entry carried up, a split root gives a new root.  Ascending
// appends fill pages to the end and leave the right edge thin for SPRbt.

#include "storage/btree.h"

#include <cerrno>
#include <cstring>

namespace {

// Per descriptor: the leaf that ascending appends went to last (the last
// leaf of the tree), 0 when not known.
int32_t g_appendLeaf[kIndexes];

int fewFree(int idx) { return metrpo[idx].freeCount <= 3 ? ST_FEWFREE : ST_OK; }

// One more key in the index: the result of an addition that succeeded.
int keyAdded(IndexDescriptor& d, int idx) {
  ++d.keys;
  errno = 0;
  return fewFree(idx);
}

void carry(CarriedEntry& c, const IndexDescriptor& d, const void* key, int32_t ref, const void* data) {
  c.right = 0;
  c.ref = ref;
  std::memcpy(c.key, key, static_cast<size_t>(d.keyBytes));
  if (d.dataLen > 0) std::memcpy(c.data, data, static_cast<size_t>(d.dataLen));
}

// Where the carried entry goes in a page: the first entry after it.
int insertPos(const IndexDescriptor& d, const uint8_t* page, const CarriedEntry& c, int32_t* pos, int failCode) {
  int r = SZUZAP(d, page, c.key, c.ref, pos);
  if (r == 1) return ST_OK;
  if (r == 0) return ST_PAIREXISTS;
  return failCode;
}

// Inserts the carried entry into a page with room (DOPISB).
int DOPISB(const IndexDescriptor& d, int b, const CarriedEntry& c) {
  PageShape s = shapeOf(d);
  uint8_t* page = bufBT[b].page;
  int32_t pos;
  int rc = insertPos(d, page, c, &pos, ST_CMPINSERT);
  if (rc != ST_OK) return rc;
  int32_t n = pgCount(page);
  pgMoveEntries(page, pos + 1, page, pos, n - pos, s);
  pgPutEntry(page, s, pos, c);
  pgSetCount(page, n + 1);
  btTouch(b);
  return ST_OK;
}

// A buffer for a new page of the file that owns buffer b: zeroed, state new.
int newPageBuffer(int16_t owner, int* nb, int noneCode) {
  int rc = btTakeBuffer(owner, nb);
  if (rc == ST_NOBUFFER) return noneCode;
  if (rc != ST_OK) return rc;
  bufBT[*nb].state = PB_NEW;
  return ST_OK;
}

void dropBuffer(int b) { btDropBuffer(b); }

// The start of a split: pins the full page in buffer b (its state before in
// *before) and takes a buffer nb for the new page; on failure b is unpinned
// again.
int splitBuffers(int b, int16_t* before, int* nb) {
  *before = btPin(b);
  int rc = newPageBuffer(bufBT[b].owner, nb, ST_NOSPLITBUF);
  if (rc != ST_OK) btUnpin(b, *before, false);
  return rc;
}

// The end of a split whose new page nb is in the file: the new page becomes
// the right child of sep and the parent of its children, the split page b
// is unpinned, and sep is what c carries up.
int endSplit(const IndexDescriptor& d, int b, int16_t before, bool changed, int nb, CarriedEntry& sep,
             CarriedEntry& c) {
  sep.right = bufBT[nb].block;
  int rc = WPINR(d, nb);
  btUnpin(b, before, changed);
  if (rc != ST_OK) return rc;
  c = sep;
  return ST_OK;
}

// Makes a root page holding the carried entry, with the given first left
// child (0 for a leaf root) (WPIWIE, and the new root of a split).
int newRoot(IndexDescriptor& d, int32_t leftChild, const CarriedEntry& c) {
  PageShape s = shapeOf(d);
  int nb;
  int rc = newPageBuffer(d.handle, &nb, ST_NOROOTBUF);
  if (rc != ST_OK) return rc;
  uint8_t* p = bufBT[nb].page;
  pgInit(p, 0, 1, d.symbol);
  pgSetLeft(p, s, 0, leftChild);
  pgPutEntry(p, s, 0, c);
  rc = btNewPageBlock(nb);
  if (rc != ST_OK) {
    dropBuffer(nb);
    return rc;
  }
  d.root = bufBT[nb].block;
  if (leftChild != 0) return WPINR(d, nb);
  return ST_OK;
}

// Splits the full page in buffer b around the carried entry c (DOPISV):
// the first m entries stay, the middle one is carried up in c with the new
// page as its right child, the last m go to the new page.
int DOPISV(const IndexDescriptor& d, int b, CarriedEntry& c) {
  PageShape s = shapeOf(d);
  const int32_t m = s.m;
  int32_t pos;
  int rc = insertPos(d, bufBT[b].page, c, &pos, ST_NOSPLITBUF);
  if (rc != ST_OK) return rc;
  int16_t before;
  int nb;
  rc = splitBuffers(b, &before, &nb);
  if (rc != ST_OK) return rc;
  uint8_t* page = bufBT[b].page;
  uint8_t* np = bufBT[nb].page;
  CarriedEntry sep;
  if (pos > m) {
    pgGetEntry(page, s, m, sep);
    pgMoveEntries(np, 0, page, m + 1, pos - m - 1, s);
    pgPutEntry(np, s, pos - m - 1, c);
    pgMoveEntries(np, pos - m, page, pos, 2 * m - pos, s);
  } else if (pos == m) {
    sep = c;
    pgMoveEntries(np, 0, page, m, m, s);
  } else {
    pgGetEntry(page, s, m - 1, sep);
    pgMoveEntries(np, 0, page, m, m, s);
    pgMoveEntries(page, pos + 1, page, pos, m - 1 - pos, s);
    pgPutEntry(page, s, pos, c);
  }
  pgZeroEntries(page, m, m, s);
  pgSetCount(page, m);
  pgInit(np, pgParent(page), m, d.symbol);
  pgSetLeft(np, s, 0, sep.right);
  rc = btNewPageBlock(nb);
  if (rc != ST_OK) {
    // The split is dropped: the page keeps what the file holds.
    dropBuffer(nb);
    dropBuffer(b);
    return rc;
  }
  return endSplit(d, b, before, true, nb, sep, c);
}

// Splits the full page in buffer b for an ascending append (DOPISVx): at
// the leaf level the carried entry itself goes up and the new page stays
// empty; above it the page's last entry goes up and the new page takes the
// carried entry.
int DOPISVx(IndexDescriptor& d, int di, int b, CarriedEntry& c) {
  PageShape s = shapeOf(d);
  const bool leaf = c.right == 0;
  int16_t before;
  int nb;
  int rc = splitBuffers(b, &before, &nb);
  if (rc != ST_OK) return rc;
  uint8_t* page = bufBT[b].page;
  uint8_t* np = bufBT[nb].page;
  CarriedEntry sep;
  const int32_t count = leaf ? DOPISVx0(d, page, np, c, sep) : DOPISVx1(d, page, np, c, sep);
  const int32_t firstLeft = pgLeft(np, s, 0);
  pgInit(np, pgParent(page), count, d.symbol);
  pgSetLeft(np, s, 0, firstLeft);
  rc = btNewPageBlock(nb);
  if (rc != ST_OK) {
    dropBuffer(nb);
    if (leaf) btUnpin(b, before, false);
    else dropBuffer(b);
    return rc;
  }
  if (leaf) g_appendLeaf[di] = bufBT[nb].block;
  return endSplit(d, b, before, !leaf, nb, sep, c);
}

// The leaf and position where a new pair goes: 0, 525 when the pair is
// present, or a code.
int insertLeaf(const IndexDescriptor& d, const uint8_t* key, int32_t ref, int* b, int32_t* pos) {
  int rc = DAJZAP(d, key, ref, b, pos);
  if (rc == 0) return ST_PAIREXISTS;
  if (rc == -1) return ST_OVERFULL;
  if (rc != 1) return rc;
  return ST_OK;
}

// Puts the carried entry c into the page in buffer b and, while pages are
// full, splits them on upwards; a split root gives a new root.  append: an
// ascending append (ADDKEYx), where the entry goes to the end of the page
// and a full page splits by DOPISVx; else DOPISB and DOPISV.
int addUpwards(IndexDescriptor& d, int idx, int di, int b, CarriedEntry& c, bool append) {
  PageShape s = shapeOf(d);
  for (int level = 0; level < kMaxDepth; ++level) {
    uint8_t* page = bufBT[b].page;
    int32_t n = pgCount(page);
    if (n > 2 * s.m || n < 0) return ST_OVERFULL;
    if (n < 2 * s.m) {
      if (append) {
        pgPutEntry(page, s, n, c);
        pgSetCount(page, n + 1);
        btTouch(b);
        if (c.right == 0) g_appendLeaf[di] = bufBT[b].block;
      } else {
        int rc = DOPISB(d, b, c);
        if (rc != ST_OK) return rc;
      }
      return keyAdded(d, idx);
    }
    const int32_t parent = pgParent(page);
    const int32_t self = bufBT[b].block;
    int rc = append ? DOPISVx(d, di, b, c) : DOPISV(d, b, c);
    if (rc != ST_OK) return rc;
    if (parent == 0) {
      rc = newRoot(d, self, c);
      if (rc != ST_OK) return rc;
      return keyAdded(d, idx);
    }
    rc = CZYTBL(idx, parent, &b);
    if (rc != ST_OK) return rc;
  }
  return ST_OVERFULL;
}

}  // namespace

int32_t DOPISVx0(const IndexDescriptor&, uint8_t*, uint8_t*, const CarriedEntry& c, CarriedEntry& sep) {
  // The page keeps its entries and the new page stays empty, as given.
  sep = c;
  return 0;
}

int32_t DOPISVx1(const IndexDescriptor& d, uint8_t* page, uint8_t* np, const CarriedEntry& c, CarriedEntry& sep) {
  PageShape s = shapeOf(d);
  const int32_t full = 2 * s.m;
  pgGetEntry(page, s, full - 1, sep);
  const int32_t firstLeft = sep.right;
  pgZeroEntries(page, full - 1, 1, s);
  pgSetCount(page, full - 1);
  pgPutEntry(np, s, 0, c);
  pgSetLeft(np, s, 0, firstLeft);
  return 1;
}

int DAJZAPv(int desc, const uint8_t* key, int32_t ref) {
  if (desc < 0 || desc >= kIndexes || g_appendLeaf[desc] == 0) return -1;
  const IndexDescriptor& d = metbpo[desc];
  PageShape s = shapeOf(d);
  int b = btCachedPage(d.handle, g_appendLeaf[desc]);
  if (b < 0) return -1;
  const uint8_t* p = bufBT[b].page;
  const int32_t n = pgCount(p);
  int order = 1;
  if (!pgHasSymbol(p, d.symbol) || pgLeft(p, s, 0) != 0 || n <= 0 || n >= 2 * s.m ||
      btCompare(d, pgKey(p, s, n - 1), pgRef(p, s, n - 1), key, ref, &order) != 0 || order >= 0)
    return -1;
  return b;
}

void btForgetAppend(int desc) {
  if (desc >= 0 && desc < kIndexes) g_appendLeaf[desc] = 0;
}

int WPINR(const IndexDescriptor& d, int bufno) {
  int idx = SZUFD(bufBT[bufno].owner);
  if (idx < 0) return ST_NOTOPEN;
  PageShape s = shapeOf(d);
  PinnedPage parent(bufno);
  const uint8_t* page = bufBT[bufno].page;
  const int32_t self = bufBT[bufno].block;
  const int32_t n = pgCount(page);
  for (int32_t j = 0; j <= n && j <= 2 * s.m; ++j) {
    int32_t child = pgLeft(page, s, j);
    if (child == 0) break;
    int cb;
    int rc = CZYTBL(idx, child, &cb);
    if (rc != ST_OK) return rc;
    pgSetParent(bufBT[cb].page, self);
    btTouch(cb);
  }
  return ST_OK;
}

namespace {

// Whether the page in buffer b lies on the right edge of its tree: it and
// each page above it is its parent's last child.  0 or a code.
int onRightEdge(const IndexDescriptor& d, int idx, int b, bool* edge) {
  PageShape s = shapeOf(d);
  *edge = true;
  for (int level = 0; level < kMaxDepth; ++level) {
    const int32_t self = bufBT[b].block;
    const int32_t parent = pgParent(bufBT[b].page);
    if (parent == 0) return ST_OK;
    int rc = CZYTBL(idx, parent, &b);
    if (rc != ST_OK) return rc;
    const uint8_t* p = bufBT[b].page;
    const int32_t n = pgCount(p);
    if (!btCountOk(s, n) || pgLeft(p, s, n) != self) {
      *edge = false;
      return ST_OK;
    }
  }
  *edge = false;
  return ST_OK;
}

int addKey(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data) {
  int idx, di;
  int rc = btKeyIndexOf(handle, symbol, &idx, &di);
  if (rc != ST_OK) return rc;
  IndexDescriptor& d = metbpo[di];
  btForgetAppend(di);
  CarriedEntry& c = zapis;
  carry(c, d, key, ref, data);
  const uint8_t* k = static_cast<const uint8_t*>(key);

  if (d.keys == 0) {
    rc = newRoot(d, 0, c);
    if (rc != ST_OK) return rc;
    return keyAdded(d, idx);
  }
  if (d.dups == 'N') {
    rc = btFindKey(d, k);
    if (rc == ST_OK) return ST_KEYEXISTS;
    if (rc != ST_NOKEY) return rc;
  }
  int b;
  int32_t pos;
  rc = insertLeaf(d, k, ref, &b, &pos);
  if (rc != ST_OK) return rc;
  return addUpwards(d, idx, di, b, c, false);
}

int addKeyAppend(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data) {
  int idx, di;
  int rc = btKeyIndexOf(handle, symbol, &idx, &di);
  if (rc != ST_OK) return rc;
  IndexDescriptor& d = metbpo[di];
  CarriedEntry& c = zapis;
  carry(c, d, key, ref, data);

  if (d.keys == 0) {
    rc = newRoot(d, 0, c);
    if (rc != ST_OK) return rc;
    g_appendLeaf[di] = d.root;
    return keyAdded(d, idx);
  }
  // The last leaf, when the previous append left it in the cache with room;
  // otherwise the search from the root ends there.
  // A pair that does not follow the leaf's last one is no ascending append
  // (the caller broke the order): it goes where a search puts it, so that
  // the index stays in order.
  const uint8_t* k = static_cast<const uint8_t*>(key);
  int b = DAJZAPv(di, k, ref);
  bool ascending = true;
  if (b < 0) {
    int32_t pos;
    rc = insertLeaf(d, k, ref, &b, &pos);
    if (rc != ST_OK) return rc;
    ascending = pos == pgCount(bufBT[b].page);
    if (ascending) {
      rc = onRightEdge(d, idx, b, &ascending);
      if (rc != ST_OK) return rc;
    }
  }
  if (!ascending) btForgetAppend(di);
  return addUpwards(d, idx, di, b, c, ascending);
}

}  // namespace

// Each checks the pages it changed once it has ended (the pages of a
// failed update too: it leaves them whole).
int ADDKEY(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data) {
  int rc = addKey(handle, symbol, key, ref, data);
  btAssertChanged("ADDKEY");
  return rc;
}

int ADDKEYx(int32_t handle, const char* symbol, const void* key, int32_t ref, const void* data) {
  int rc = addKeyAppend(handle, symbol, key, ref, data);
  btAssertChanged("ADDKEYx");
  return rc;
}
