// The byte layouts of block files and journals, little-endian, packed and
// unpacked here and nowhere else.

#include "storage/blockfile.h"

#include <cstring>

namespace {

int16_t get16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int32_t get32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

void put16(uint8_t* p, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

void put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

}  // namespace

void unpackHeader(const uint8_t* b, BlockFileHeader& h) {
  h.blocks = get32(b + 0);
  h.records = get32(b + 4);
  h.firstDir = get32(b + 8);
  h.freeCount = get32(b + 12);
  h.freeHead = get32(b + 16);
  h.blockLen = get16(b + 20);
  h.indexCount = get16(b + 22);
  h.zero24 = get16(b + 24);
  h.zero26 = get16(b + 26);
  h.state = static_cast<char>(b[28]);
  h.type = static_cast<char>(b[29]);
  std::memcpy(h.path, b + 30, kPathSize);
  std::memcpy(h.tail, b + kHeaderTail, kTailSize);
}

void packHeader(const BlockFileHeader& h, uint8_t* b) {
  put32(b + 0, h.blocks);
  put32(b + 4, h.records);
  put32(b + 8, h.firstDir);
  put32(b + 12, h.freeCount);
  put32(b + 16, h.freeHead);
  put16(b + 20, h.blockLen);
  put16(b + 22, h.indexCount);
  put16(b + 24, h.zero24);
  put16(b + 26, h.zero26);
  b[28] = static_cast<uint8_t>(h.state);
  b[29] = static_cast<uint8_t>(h.type);
  std::memcpy(b + 30, h.path, kPathSize);
  std::memcpy(b + kHeaderTail, h.tail, kTailSize);
}

BlockHead unpackBlockHead(const uint8_t* b) {
  BlockHead h;
  h.nextFree = get32(b + 0);
  h.next = get32(b + 4);
  h.length = get16(b + 8);
  return h;
}

void packBlockHead(const BlockHead& h, uint8_t* b) {
  put32(b + 0, h.nextFree);
  put32(b + 4, h.next);
  put16(b + 8, h.length);
}

int64_t blockOffset(int32_t block, int32_t blockLen) {
  return kHeaderSize + (static_cast<int64_t>(block) - 1) * (static_cast<int64_t>(blockLen) + kBlockHead);
}

void packJournalHeader(const uint8_t* header126, uint8_t* out) {
  std::memcpy(out, header126, kHeaderRead);
  put16(out + kHeaderRead, kJournalMark);
}

int16_t journalMark(const uint8_t* b) { return get16(b + kHeaderRead); }

int16_t journalRecordLength(int32_t imageLen) {
  return static_cast<int16_t>(imageLen + (imageLen & 1) + 6);
}

int32_t packJournalRecord(int32_t block, const uint8_t* image, int32_t imageLen, uint8_t* out) {
  int16_t len = journalRecordLength(imageLen);
  put16(out, len);
  put32(out + 2, block);
  if (imageLen > 0) std::memcpy(out + 6, image, static_cast<size_t>(imageLen));
  if (imageLen & 1) out[6 + imageLen] = 0;
  put16(out + len, len);
  return len + 2;
}

void unpackJournalRecordStart(const uint8_t* b, int16_t& length, int32_t& block) {
  length = get16(b);
  block = get32(b + 2);
}

int16_t journalRecordTrailer(const uint8_t* rest, int16_t length) {
  // rest holds the bytes after the 6-byte start: image, padding, trailer.
  return get16(rest + (length - 6));
}
