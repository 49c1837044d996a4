// Index definitions: defining an index, deleting or emptying it, finding
// its descriptor, and the information calls.

#include "storage/btree.h"
#include "storage/ascii.h"

#include <cerrno>
#include <cstring>

IndexDescriptor metbpo[kIndexes];

namespace {

bool passesOn(int rc) { return rc == ST_OSERR || rc == ST_DISKFULL || rc >= 768; }

// Frees every page of a tree: down the right edge to the last leaf, free it,
// lower its parent's count, and when a parent has nothing left free it too.
int freeTree(const IndexDescriptor& d, int idx) {
  PageShape s = shapeOf(d);
  // Each round frees at least one page; a file has no more pages than blocks.
  for (int32_t round = 0; round <= metrpo[idx].blocks; ++round) {
    int32_t block = d.root;
    int b = -1;
    for (int depth = 0;; ++depth) {
      if (depth >= kMaxDepth) return ST_FOREIGNPAGE;
      int rc = CZYTBL(idx, block, &b);
      if (rc != ST_OK) return rc;
      int32_t n = pgCount(bufBT[b].page);
      if (n < 0 || n > 2 * s.m) return ST_OVERFULL;
      int32_t child = pgLeft(bufBT[b].page, s, n);
      if (child == 0) break;
      block = child;
    }
    for (;;) {
      const int32_t parent = pgParent(bufBT[b].page);
      int rc = btFreePage(d.handle, block);
      if (rc != ST_OK) return rc;
      if (parent == 0) return ST_OK;
      rc = CZYTBL(idx, parent, &b);
      if (rc != ST_OK) return rc;
      int32_t n = pgCount(bufBT[b].page) - 1;
      pgSetCount(bufBT[b].page, n);
      btTouch(b);
      if (n >= 0) break;
      block = parent;
    }
  }
  return ST_OVERFULL;
}

// The prelude of the information calls: the file (open in any mode) with
// the other writers' changes taken, then the index's descriptor (521).
int readIndexOf(int32_t handle, const char* symbol, int* desc) {
  int idx;
  int rc = btFileOf(handle, false, &idx);
  if (rc != ST_OK) return rc;
  rc = btReaderBegin(idx);
  if (rc != ST_OK) return rc;
  *desc = SZUFI(handle, symbol);
  return *desc < 0 ? ST_NOINDEX : ST_OK;
}

}  // namespace

int32_t DLKLU(char keyType, int32_t elements) {
  switch (asciiUpper(keyType)) {
    case 'A': return elements;
    case 'B':
    case 'L':
    case 'U': return 4 * elements;
    default: return -1;
  }
}

int SZUFI(int32_t handle, const char* symbol) {
  int16_t h = static_cast<int16_t>(handle);
  if (h == 0 || symbol == nullptr) return -1;
  char a = asciiUpper(symbol[0]);
  char b = asciiUpper(symbol[1]);
  // The descriptor found last is looked at first: a walk asks for the same
  // index at every step.
  static int last = 0;
  auto is = [&](int i) {
    const IndexDescriptor& d = metbpo[i];
    return d.handle == h && asciiUpper(d.symbol[0]) == a && asciiUpper(d.symbol[1]) == b;
  };
  if (is(last)) return last;
  for (int i = 0; i < kIndexes; ++i)
    if (is(i)) return last = i;
  return -1;
}

int btFileOf(int32_t handle, bool write, int* idx) {
  *idx = SZUFD(handle);
  if (*idx < 0) return ST_NOTOPEN;
  if (write && metrpo[*idx].access != 2) return ST_READONLY;
  if (metrpo[*idx].type != 'B') return ST_NOTINDEX;
  return ST_OK;
}

int btIndexOf(int32_t handle, const char* symbol, bool write, int* idx, int* desc) {
  int rc = btFileOf(handle, write, idx);
  if (rc != ST_OK) return rc;
  *desc = SZUFI(handle, symbol);
  return *desc < 0 ? ST_NOINDEX : ST_OK;
}

int btKeyIndexOf(int32_t handle, const char* symbol, int* idx, int* desc) {
  // The pages the index update before changed are checked before this one
  // starts (ADDKEY checks its own at once).
  btAssertChanged("an index update (DELKEY, MODKEY, SPRbt, ...)");
  int rc = btIndexOf(handle, symbol, true, idx, desc);
  if (rc != ST_OK) return rc;
  return metbpo[*desc].keyBytes > kMaxKey ? ST_KEYTOOLONG : ST_OK;
}

int CREATXa(int32_t handle, const char* symbol, int32_t elements, const char* keyType, char dups,
            int32_t dataLen) {
  const char dup = asciiUpper(dups);
  if (dup != 'D' && dup != 'N') return ST_BADKIND;
  int idx;
  int rc = btFileOf(handle, true, &idx);
  if (rc != ST_OK) return rc;
  if (SZUFI(handle, symbol) >= 0) return ST_SYMBOLEXISTS;
  int slot = -1;
  for (int i = 0; i < kIndexes && slot < 0; ++i)
    if (metbpo[i].handle == 0) slot = i;
  if (slot < 0) return ST_NOSLOT;
  const char type = asciiUpper(keyType[0]);
  if (elements < 0 || DLKLU(type, 1) < 0) return ST_BADKIND;
  // A key must fit the entry that a split carries up; the data length is a
  // signed byte.
  if (elements > kMaxKey || DLKLU(type, elements) > kMaxKey) return ST_KEYTOOLONG;
  if (dataLen < 0 || dataLen > kMaxDataLen) return ST_BADLENGTH;
  const int32_t kb = DLKLU(type, elements);
  const int32_t e = ((kb + dataLen + 3) & ~3) + 8;
  const int32_t m = (metrpo[idx].blockLen - 16) / (2 * e);
  if (m < 1) return ST_KEYTOOLONG;

  IndexDescriptor& d = metbpo[slot];
  std::memset(&d, 0, sizeof d);
  d.root = 0;
  d.keys = 0;
  d.handle = static_cast<int16_t>(handle);
  d.entrySize = static_cast<int16_t>(e);
  d.keyBytes = static_cast<int16_t>(kb);
  d.elements = static_cast<int16_t>(elements);
  d.order = static_cast<int16_t>(m);
  d.symbol[0] = asciiUpper(symbol[0]);
  d.symbol[1] = asciiUpper(symbol[1]);
  d.keyType = type;
  d.keyType2 = keyType[1];
  d.dataLen = static_cast<int8_t>(dataLen);
  d.dups = dup;
  btForgetAppend(slot);
  ++metrpo[idx].indexCount;
  errno = 0;
  return ST_OK;
}

int DELETX(int32_t handle, const char* symbol, int32_t mode) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  const bool writing = metrpo[idx].access == 2;
  if (mode == 4 ? writing : !writing) return ST_READONLY;
  if (metrpo[idx].type != 'B') return ST_NOTINDEX;
  if (mode < 0 || mode > 4) return ST_BADKIND;
  int rc = btReaderBegin(idx);
  if (rc != ST_OK) return rc;
  int di = SZUFI(handle, symbol);
  if (di < 0) return ST_NOINDEX;
  IndexDescriptor& d = metbpo[di];
  if (mode == 0 && d.keys != 0) return ST_NOTEMPTY;
  btForgetAppend(di);

  int result = ST_OK;
  if (mode <= 2 && d.root != 0) {
    if (freeTree(d, idx) != ST_OK) result = -1;
  } else if (mode >= 3) {
    // The pages stay in the file; none of them may stay in the cache, where
    // a later search of the index could start from it.
    rc = btFlushIndex(d);
    if (rc != ST_OK && passesOn(rc)) result = rc;
  }
  if (mode == 2 || mode == 3) {
    d.root = 0;
    d.keys = 0;
  } else {
    std::memset(&d, 0, sizeof d);
    --metrpo[idx].indexCount;
  }
  if (result == ST_OK) errno = 0;
  return result;
}

int INFORB(int32_t handle, const char* symbol, int32_t* count) {
  int di;
  int rc = readIndexOf(handle, symbol, &di);
  if (rc != ST_OK) return rc;
  *count = metbpo[di].keys;
  errno = 0;
  return metbpo[di].dups;
}

int INFORT(int32_t handle, const char* symbol) {
  int32_t count;
  return INFORB(handle, symbol, &count);
}

int INFORMd(int32_t handle, const char* symbol, int32_t* elements, char* keyType2, char* dups, int32_t* count,
            int32_t* dataLen) {
  int di;
  int rc = readIndexOf(handle, symbol, &di);
  if (rc != ST_OK) return rc;
  const IndexDescriptor& d = metbpo[di];
  int unit;
  switch (d.keyType) {
    case 'A': unit = 1; break;
    case 'B':
    case 'L':
    case 'U': unit = 4; break;
    default: return ST_KEYTYPE;
  }
  *elements = d.keyBytes / unit;
  keyType2[0] = d.keyType;
  keyType2[1] = d.keyType2;
  *dups = d.dups;
  *count = d.keys;
  *dataLen = d.dataLen;
  errno = 0;
  return ST_OK;
}
