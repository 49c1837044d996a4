// The record operations: a record is a chain of blocks numbered by its first
// block; every block but the last carries L bytes.

#include "storage/blockfile.h"

#include "platform/dosfile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// Number of blocks for a record of length bytes (length 0: one full block).
int32_t chunkCount(int32_t length, int32_t L) {
  return length == 0 ? 1 : (length - 1) / L + 1;
}

// Length of chunk i (0-based) of a record.
int32_t chunkLength(int32_t i, int32_t k, int32_t length, int32_t L) {
  if (length == 0) return L;
  return i < k - 1 ? L : length - (k - 1) * L;
}

int warnFew(const OpenFileEntry& e) { return e.freeCount <= 3 ? ST_FEWFREE : ST_OK; }

// Writes a block chosen for new data.  When the write fails without having
// touched the block, a block taken from the free list goes back to its head
// (it is still free there, with its old link).
int writeChosen(int idx, int32_t b) {
  OpenFileEntry& e = metrpo[idx];
  bool fromList = b <= e.blocks;
  int rc = WEZBLO(idx, b);
  if (rc != ST_OK && fromList && WZbloUntouched()) {
    e.freeHead = b;
    ++e.freeCount;
  }
  return rc;
}

// Puts chunk i of the record into bufor under a block head.
void fillChunk(const void* data, int32_t i, int32_t k, int32_t length, int32_t L, int32_t next) {
  int32_t len = chunkLength(i, k, length, L);
  packBlockHead(BlockHead{0, next, static_cast<int16_t>(i == 0 ? len : -len)}, bufor);
  std::memcpy(bufor + kBlockHead, static_cast<const uint8_t*>(data) + static_cast<size_t>(i) * L,
              static_cast<size_t>(len));
  // The rest of a short last chunk's block is zeros, never what the buffer
  // held of another record or another file.
  std::memset(bufor + kBlockHead + len, 0, static_cast<size_t>(L - len));
}

// Writes chunks k - 1 down to from of a record of length bytes, each to a
// block chosen for it and pointing to the block of the chunk after it; *next
// is the block of the last chunk written (0 when none).  append is DAJPUS's
// choice for chunk 0; a block number out of range gives chainCode.
int writeChunks(int idx, const void* data, int32_t length, int32_t from, int append, int chainCode, int32_t* next,
                std::vector<int32_t>* written = nullptr) {
  const int32_t L = metrpo[idx].blockLen;
  const int32_t k = chunkCount(length, L);
  *next = 0;
  for (int32_t i = k - 1; i >= from; --i) {
    int32_t b;
    int rc = DAJPUS(idx, i == 0 ? append : 0, &b);
    if (rc != ST_OK) return rc;
    fillChunk(data, i, k, length, L, *next);
    rc = writeChosen(idx, b);
    if (rc == ST_BADNUMBER) return chainCode;
    if (rc != ST_OK) return rc;
    if (written) written->push_back(b);
    *next = b;
  }
  return ST_OK;
}

// The check of one record operation in builds that check invariants: notes
// the blocks the operation writes and, when it succeeds, checks them
// (btCheckWritten); a broken invariant aborts, naming the file and the
// operation.
class WrittenCheck {
 public:
  WrittenCheck(int idx, const char* op) : idx_(idx), op_(op) {
    if (kCheckInvariants) on_ = btWrittenBegin(idx);
  }
  ~WrittenCheck() {
    if (on_) btWrittenEnd();
  }
  WrittenCheck(const WrittenCheck&) = delete;
  WrittenCheck& operator=(const WrittenCheck&) = delete;
  // The operation ended with rc; length as for btCheckWritten.
  void done(int rc, int32_t length) {
    if (!on_ || (rc != ST_OK && rc != ST_FEWFREE)) return;
    std::string fault = btCheckWritten(idx_, btWrittenBlocks(), length);
    if (!fault.empty()) btInvariantFailed(metrpo[idx_].path, op_, fault);
  }

 private:
  int idx_;
  const char* op_;
  bool on_ = false;
};

}  // namespace

std::string btCheckWritten(int idx, const std::vector<WrittenBlock>& written, int32_t length) {
  const OpenFileEntry& e = metrpo[idx];
  auto at = [](int32_t n) { return " (block " + std::to_string(n) + ")"; };
  // A block written twice counts with its last head.
  std::map<int32_t, BlockHead> last;
  std::vector<int32_t> freed;  // free blocks, the last freed first
  for (const WrittenBlock& w : written) {
    if (w.block < 1 || w.block > e.blocks) return "a block outside the file" + at(w.block);
    if (e.journalMode != 0 && !btJournaled(idx, w.block)) return "a block written outside the journal set" + at(w.block);
    last[w.block] = w.head;
  }
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    const BlockHead& h = last[it->block];
    if (h.length == 0 && std::find(freed.begin(), freed.end(), it->block) == freed.end()) freed.push_back(it->block);
  }
  std::set<int32_t> inChain;
  for (const auto& [n, h] : last) {
    if (h.length == 0) {
      if (h.nextFree == 0 || h.next != 0) return "a free block with a record's links" + at(n);
      continue;
    }
    if (h.nextFree != 0) return "a record's block with a free-list link" + at(n);
    if (h.length < 0) continue;
    // A first block: its chain.
    int64_t total = h.length;
    int32_t c = h.next;
    while (c != 0) {
      auto k = last.find(c);
      if (k == last.end()) return "a chain runs to a block not written with it" + at(n);
      if (k->second.length >= 0 || k->second.nextFree != 0) return "a chain runs into a block that is no continuation" + at(c);
      if (!inChain.insert(c).second) return "a chain visits a block twice" + at(c);
      total -= k->second.length;
      c = k->second.next;
    }
    const int64_t want = length == 0 ? e.blockLen : length;
    if (length >= 0 && total != want)
      return "a chain of " + std::to_string(total) + " bytes for a record of " + std::to_string(want) + at(n);
  }
  for (const auto& [n, h] : last)
    if (h.length < 0 && !inChain.count(n)) return "a continuation no chain written reaches" + at(n);
  // The blocks freed stand at the head of the free list, the last freed first.
  int32_t f = e.freeHead;
  for (int32_t n : freed) {
    if (f != n) return "the free list does not begin with the blocks freed" + at(n);
    f = last[n].nextFree;
  }
  return "";
}

int ADDREC(int32_t handle, int32_t* recno, const void* data, int32_t length, int append) {
  if (length < 0) return ST_BADLENGTH;
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (e.access != 2) return ST_READONLY;
  WrittenCheck check(idx, "ADDREC");
  int32_t next;
  int rc = writeChunks(idx, data, length, 0, append, ST_ADDCHAIN, &next);
  if (rc != ST_OK) return rc;
  // The count stays one that a file can have, even when damage made it
  // drift from the records really there (the open refuses any other).
  if (e.records < e.blocks) ++e.records;
  *recno = next;
  check.done(ST_OK, length);
  errno = 0;
  return warnFew(e);
}

int GETREC(int32_t handle, int32_t recno, void* buffer, int32_t* length) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (e.access == 0 && recno > e.blocks) {
    // Another program may have added blocks: take the block count again.
    uint8_t b4[4];
    int32_t got = plat::pread(e.handle, b4, 4, 0);
    if (got != 4) {
      if (got >= 0) errno = EIO;
      return ST_OSERR;
    }
    uint8_t image[kHeaderSize] = {};
    std::memcpy(image, b4, 4);
    BlockFileHeader h;
    unpackHeader(image, h);
    e.blocks = h.blocks;
  }
  if (recno < 1 || recno > e.blocks) return ST_BADNUMBER;
  int32_t cap = *length < 0 ? 0 : *length;
  int32_t copied = 0;
  int32_t b = recno;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // A damaged chain may run in a circle: the block remembered at each power
  // of two steps meets the chain again if it does.
  int32_t mark = 0;
  int64_t span = 1, steps = 0;
  for (int32_t pos = 0;; ++pos) {
    if (pos > e.blocks || b == mark) {
      INFblaL[0] = b;
      INFblaL[1] = pos;
      INFbla[0] = 0;
      return ST_GETCROSS;
    }
    if (++steps == span) {
      mark = b;
      span *= 2;
      steps = 0;
    }
    int rc = DAJBLO(idx, b);
    if (rc == ST_BADNUMBER) return ST_GETCHAIN;
    if (rc != ST_OK) return rc;
    BlockHead h = unpackBlockHead(bufor);
    if (h.nextFree != 0 || (pos == 0 && h.length < 0)) return ST_NORECORD;
    if (pos > 0 && h.length > 0) {
      INFblaL[0] = b;
      INFblaL[1] = pos;
      INFbla[0] = h.length;
      return ST_GETCROSS;
    }
    if (copied >= cap) break;
    int32_t len = h.length < 0 ? -static_cast<int32_t>(h.length) : h.length;
    if (len > e.blockLen) len = e.blockLen;
    if (len > cap - copied) len = cap - copied;
    std::memcpy(out + copied, bufor + kBlockHead, static_cast<size_t>(len));
    copied += len;
    if (h.next == 0) break;
    b = h.next;
  }
  *length = copied;
  errno = 0;
  return ST_OK;
}

int PUTREC(int32_t handle, int32_t recno, const void* data, int32_t length) {
  if (length < 0) return ST_BADLENGTH;
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (recno < 1 || recno > e.blocks) return ST_BADNUMBER;
  if (e.access != 2) return ST_READONLY;
  int32_t L = e.blockLen;
  WrittenCheck check(idx, "PUTREC");

  int rc = DAJBLO(idx, recno);
  if (rc == ST_BADNUMBER) return ST_PUTCHAIN;
  if (rc != ST_OK) return rc;
  BlockHead first = unpackBlockHead(bufor);
  if (first.nextFree != 0 || first.length < 0) return ST_NORECORD;

  // The new continuation chunks go to other blocks, from the last one back.
  int32_t k = chunkCount(length, L);
  int32_t next;
  std::vector<int32_t> chain;  // the blocks of the new continuation
  rc = writeChunks(idx, data, length, 1, 0, ST_PUTCHAIN, &next, &chain);
  if (rc != ST_OK) return rc;
  if (k > 1) {
    rc = DAJBLO(idx, recno);
    if (rc == ST_BADNUMBER) return ST_PUTCHAIN;
    if (rc != ST_OK) return rc;
    first = unpackBlockHead(bufor);
    if (first.nextFree != 0) return ST_NORECORD;
  }
  int32_t old = first.next;
  fillChunk(data, 0, k, length, L, next);
  rc = WEZBLO(idx, recno);
  if (rc == ST_BADNUMBER) return ST_PUTCHAIN;
  if (rc != ST_OK) return rc;

  // Only now, with the first block pointing to the new chain, is the old
  // continuation chain freed; the release stops quietly at anything odd,
  // and at a block of the new chain (a damaged old chain that ran into a
  // free block, which the new chain then took).
  for (int32_t steps = 0; old != 0 && steps < e.blocks; ++steps) {
    if (std::find(chain.begin(), chain.end(), old) != chain.end()) break;
    if (DAJBLO(idx, old) != ST_OK) break;
    BlockHead h = unpackBlockHead(bufor);
    if (h.nextFree != 0 || h.length > 0) break;
    int32_t after = h.next;
    if (WEZPUS(idx, old) != ST_OK) break;
    old = after;
  }
  check.done(ST_OK, length);
  errno = 0;
  return warnFew(e);
}

int DELREC(int32_t handle, int32_t recno) {
  int idx = SZUFD(handle);
  if (idx < 0) return ST_NOTOPEN;
  OpenFileEntry& e = metrpo[idx];
  if (recno < 1 || recno > e.blocks) return ST_BADNUMBER;
  if (e.access != 2) return ST_READONLY;
  WrittenCheck check(idx, "DELREC");
  int32_t b = recno;
  for (int32_t pos = 0; b != 0; ++pos) {
    if (pos > e.blocks) return ST_DELCROSS;
    int rc = DAJBLO(idx, b);
    if (rc == ST_BADNUMBER) return ST_DELCHAIN;
    if (rc != ST_OK) return rc;
    BlockHead h = unpackBlockHead(bufor);
    if (h.nextFree != 0 || (pos == 0 && h.length < 0)) return ST_NORECORD;
    if (pos > 0 && h.length > 0) return ST_DELCROSS;
    int32_t next = h.next;
    rc = WEZPUS(idx, b);
    if (rc == ST_BADNUMBER) return ST_DELCHAIN;
    if (rc != ST_OK) return rc;
    b = next;
  }
  if (e.records > 0) --e.records;
  check.done(ST_OK, -1);
  errno = 0;
  return ST_OK;
}
