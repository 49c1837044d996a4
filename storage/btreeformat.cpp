// The byte layouts of the index layer, little-endian, packed and unpacked
// here and nowhere else: the 24-byte index descriptor, the directory record,
// the change counter in the file header and the B-tree page (its head and
// slot fields are read and set by the inline accessors of btree.h, which a
// walk calls at every step).

#include "storage/btree.h"
#include "storage/lebytes.h"

#include <cstring>

namespace {

constexpr uint8_t kDirMark = 'M';

}  // namespace



// ------------------------------------------------------------- descriptor

void unpackDescriptor(const uint8_t* b, IndexDescriptor& d) {
  d.root = le_i32(b + 0);
  d.keys = le_i32(b + 4);
  d.handle = le_i16(b + 8);
  d.entrySize = le_i16(b + 10);
  d.keyBytes = le_i16(b + 12);
  d.elements = le_i16(b + 14);
  d.order = le_i16(b + 16);
  d.symbol[0] = static_cast<char>(b[18]);
  d.symbol[1] = static_cast<char>(b[19]);
  d.keyType = static_cast<char>(b[20]);
  d.keyType2 = static_cast<char>(b[21]);
  d.dataLen = static_cast<int8_t>(b[22]);
  d.dups = static_cast<char>(b[23]);
  d.spare = 0;
}

void packDescriptor(const IndexDescriptor& d, uint8_t* b) {
  le_put32(b + 0, d.root);
  le_put32(b + 4, d.keys);
  le_put16(b + 8, d.handle);
  le_put16(b + 10, d.entrySize);
  le_put16(b + 12, d.keyBytes);
  le_put16(b + 14, d.elements);
  le_put16(b + 16, d.order);
  b[18] = static_cast<uint8_t>(d.symbol[0]);
  b[19] = static_cast<uint8_t>(d.symbol[1]);
  b[20] = static_cast<uint8_t>(d.keyType);
  b[21] = static_cast<uint8_t>(d.keyType2);
  b[22] = static_cast<uint8_t>(d.dataLen);
  b[23] = static_cast<uint8_t>(d.dups);
}

// ------------------------------------------------------- directory record

DirRecordHead unpackDirHead(const uint8_t* rec) {
  DirRecordHead h;
  h.next = le_i32(rec + 0);
  h.count = le_i16(rec + 4);
  h.marked = rec[8] == kDirMark;
  return h;
}

void packDirHead(int32_t next, int16_t count, uint8_t* rec) {
  le_put32(rec + 0, next);
  le_put16(rec + 4, count);
  rec[6] = 0;
  rec[7] = 0;
  rec[8] = kDirMark;
  rec[9] = rec[10] = rec[11] = 0;
}

void packDirEntry(const IndexDescriptor& d, uint8_t* b) {
  IndexDescriptor stored = d;
  stored.handle = 0;
  packDescriptor(stored, b);
  std::memset(b + kDescriptorSize, ' ', kDirEntrySize - kDescriptorSize);
}

// --------------------------------------------------------- change counter

int32_t tailCounter(const uint8_t* tail) { return le_i32(tail); }

void setTailCounter(uint8_t* tail, int32_t v) { le_put32(tail, v); }

// ------------------------------------------------------------------- page

void pgInit(uint8_t* p, int32_t parent, int32_t n, const char* sym) {
  pgSetParent(p, parent);
  pgSetCount(p, n);
  p[kPageSymbolAt] = static_cast<uint8_t>(sym[0]);
  p[kPageSymbolAt + 1] = static_cast<uint8_t>(sym[1]);
  p[kPageMarkAt] = kPageMark;
  p[9] = p[10] = p[11] = 0;
}

namespace {

// Start of entry i with its right child: its reference field.
int32_t unitOffset(const PageShape& s, int32_t i) { return kPageHead + 4 + i * s.e; }

}  // namespace

void pgMoveEntries(uint8_t* dst, int32_t to, const uint8_t* src, int32_t from, int32_t count,
                   const PageShape& s) {
  if (count <= 0) return;
  std::memmove(dst + unitOffset(s, to), src + unitOffset(s, from), static_cast<size_t>(count) * s.e);
}

void pgZeroEntries(uint8_t* p, int32_t from, int32_t count, const PageShape& s) {
  if (count <= 0) return;
  std::memset(p + unitOffset(s, from), 0, static_cast<size_t>(count) * s.e);
}

void pgCopyEntry(uint8_t* dst, int32_t to, const uint8_t* src, int32_t from, const PageShape& s) {
  // Reference, key, data and padding: the e - 4 bytes after the left-child
  // field.
  std::memmove(dst + pgSlotOffset(s, to) + 4, src + pgSlotOffset(s, from) + 4, static_cast<size_t>(s.e - 4));
}

void pgPutEntry(uint8_t* p, const PageShape& s, int32_t i, const CarriedEntry& c) {
  uint8_t* u = p + unitOffset(s, i);
  std::memset(u, 0, static_cast<size_t>(s.e));
  le_put32(u, c.ref);
  std::memcpy(u + 4, c.key, static_cast<size_t>(s.kb));
  std::memcpy(u + 4 + s.kb, c.data, static_cast<size_t>(s.dl));
  le_put32(u + s.e - 4, c.right);
}

void pgGetEntry(const uint8_t* p, const PageShape& s, int32_t i, CarriedEntry& c) {
  const uint8_t* u = p + unitOffset(s, i);
  c.ref = le_i32(u);
  std::memcpy(c.key, u + 4, static_cast<size_t>(s.kb));
  std::memcpy(c.data, u + 4 + s.kb, static_cast<size_t>(s.dl));
  c.right = le_i32(u + s.e - 4);
}
