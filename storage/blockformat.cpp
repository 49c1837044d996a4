// The byte layouts of block files and journals, little-endian, packed and
// unpacked here and nowhere else.

#include "storage/blockfile.h"
#include "storage/lebytes.h"

#include <cstring>

// Moves block-file headers, block heads and journal records between structs and fixed
// little-endian byte positions, so stored bytes don't depend on struct padding or machine byte
// order. Each pack function mirrors its unpack function, so an offset changed in one must change
// in the other. A journal record holds its length, block number, image and the length again.
// Nothing here does I/O or checks bounds; callers supply large enough buffers.
void unpackHeader(const uint8_t* b, BlockFileHeader& h) {
  h.blocks = le_i32(b + 0);
  h.records = le_i32(b + 4);
  h.firstDir = le_i32(b + 8);
  h.freeCount = le_i32(b + 12);
  h.freeHead = le_i32(b + 16);
  h.blockLen = le_i16(b + 20);
  h.indexCount = le_i16(b + 22);
  h.zero24 = le_i16(b + 24);
  h.zero26 = le_i16(b + 26);
  h.state = static_cast<char>(b[kStateAt]);
  h.type = static_cast<char>(b[29]);
  std::memcpy(h.path, b + 30, kPathSize);
  std::memcpy(h.tail, b + kHeaderTail, kTailSize);
}

void packHeader(const BlockFileHeader& h, uint8_t* b) {
  le_put32(b + 0, h.blocks);
  le_put32(b + 4, h.records);
  le_put32(b + 8, h.firstDir);
  le_put32(b + 12, h.freeCount);
  le_put32(b + 16, h.freeHead);
  le_put16(b + 20, h.blockLen);
  le_put16(b + 22, h.indexCount);
  le_put16(b + 24, h.zero24);
  le_put16(b + 26, h.zero26);
  b[kStateAt] = static_cast<uint8_t>(h.state);
  b[29] = static_cast<uint8_t>(h.type);
  std::memcpy(b + 30, h.path, kPathSize);
  std::memcpy(b + kHeaderTail, h.tail, kTailSize);
}

BlockHead unpackBlockHead(const uint8_t* b) {
  BlockHead h;
  h.nextFree = le_i32(b + 0);
  h.next = le_i32(b + 4);
  h.length = le_i16(b + 8);
  return h;
}

void packBlockHead(const BlockHead& h, uint8_t* b) {
  le_put32(b + 0, h.nextFree);
  le_put32(b + 4, h.next);
  le_put16(b + 8, h.length);
}

// Blocks count from 1, so block 1 starts right at kHeaderSize. Widening before the multiplication
// keeps offsets beyond 2 GB from overflowing.
int64_t blockOffset(int32_t block, int32_t blockLen) {
  return kHeaderSize + (static_cast<int64_t>(block) - 1) * (static_cast<int64_t>(blockLen) + kBlockHead);
}

void packJournalHeader(const uint8_t* header126, uint8_t* out) {
  std::memcpy(out, header126, kHeaderRead);
  le_put16(out + kHeaderRead, kJournalMark);
}

int16_t journalMark(const uint8_t* b) { return le_i16(b + kHeaderRead); }

void markJournaledOpen(uint8_t* b) { le_put16(b + kJournaledAt, kJournaledOpen); }

// Takes just the two mark bytes, not the whole header that markJournaledOpen writes into.
bool journaledOpen(const uint8_t* bytes2) { return le_i16(bytes2) == kJournaledOpen; }

// Counts the 6-byte start, image and padding but not the trailer: 101 image bytes give 108. Images
// over 32760 bytes would not fit the int16_t.
int16_t journalRecordLength(int32_t imageLen) {
  return static_cast<int16_t>(imageLen + (imageLen & 1) + 6);
}

int32_t packJournalRecord(int32_t block, const uint8_t* image, int32_t imageLen, uint8_t* out) {
  int16_t len = journalRecordLength(imageLen);
  le_put16(out, len);
  le_put32(out + 2, block);
  // The image may already stand in its place (read there directly).
  if (imageLen > 0 && image != out + 6) std::memcpy(out + 6, image, static_cast<size_t>(imageLen));
  if (imageLen & 1) out[6 + imageLen] = 0;
  le_put16(out + len, len);
  // Adds the trailer word: length 108 occupies 110 bytes.
  return len + 2;
}

void unpackJournalRecordStart(const uint8_t* b, int16_t& length, int32_t& block) {
  length = le_i16(b);
  block = le_i32(b + 2);
}

// The length must be at least 6; 108 reads at rest + 102.
int16_t journalRecordTrailer(const uint8_t* rest, int16_t length) {
  // rest holds the bytes after the 6-byte start: image, padding, trailer.
  return le_i16(rest + (length - 6));
}
