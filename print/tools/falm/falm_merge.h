// FALM: the sorted copies of the chunks and the merge that reads them.
//
// Each chunk, once sorted, is also copied record by record, in key order,
// into the sorted-records file: a temporary file of the run, taken out of
// the directory as soon as it is created, so that no end of the program
// leaves it behind.  The merge reads those copies:
//
//   - a tree of two-way merges that is the level-by-level merge of the run
//     files evaluated all at once.  Each node is one merge (or leftover
//     copy) of the cascade and writes its run file; a record that leaves
//     the root has passed, in that moment, through every node on its way
//     up and is appended to each of their run files.  So every run file of
//     every level gets the content that merging level after level gives
//     (equal keys included), while the keys are read once instead of once
//     a level.
//   - the records that leave the root come in the final order, with their
//     bytes: the output is written from them on the way (EarlyOutput,
//     falm.h), without seeking to each record in the work file.  Where the
//     output phase must write the output itself, the same tree without run
//     files reads the copies a second time.
//
// Memory: one buffer per chunk and one per run file, their sizes shrinking
// as the chunks grow in number; the work file's size limit (offsets are
// 4 bytes) bounds the number of chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "print/tools/falm/falm.h"

namespace falm {

// A run file (XVX<level><n>.MER) holds the work-file offsets of its
// records in key order, each as one entry of 4 bytes, little-endian, with
// no header and no trailer.
constexpr size_t kRunEntry = 4;
void PackRunEntry(uint8_t* p, uint32_t offset);
uint32_t UnpackRunEntry(const uint8_t* p);

// Layout of one record in the sorted-records file (integers little-endian):
//   0   u32  offset of the record in the work file
//   4   u32  n, the record's length
//   8   u16  bytes of its key that the merge compares (up to the first
//            sep2, at most kMergeKey)
//   10  n bytes: the record as in the work file (coded key, sep2, text,
//       sep3)
constexpr size_t kSortedHeader = 10;

// One record of a sorted copy; the pointers stay valid until the cursor it
// came from moves on.
struct SortedRecord {
  uint32_t offset = 0;
  const uint8_t* key = nullptr;   // the key bytes the merge compares
  uint32_t key_len = 0;
  uint64_t prefix = 0;            // the first 8 of them, big-endian, zero-padded
  const uint8_t* data = nullptr;  // the record as in the work file
  uint32_t size = 0;
};

// The first 8 key bytes as one number: keys with different prefixes
// compare as their prefixes do.
uint64_t KeyPrefix(const uint8_t* key, size_t len);
// Key order: bytes as unsigned values; a key that is a prefix of another
// comes first.
int CompareKeys(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen);

// The sorted-records file: written chunk after chunk, then read by cursors.
class SortedRecords {
 public:
  SortedRecords() = default;
  ~SortedRecords();
  SortedRecords(const SortedRecords&) = delete;
  SortedRecords& operator=(const SortedRecords&) = delete;

  // Creates the file; a failure is fatal 73 (as a run file).
  void Create();
  void BeginChunk();
  // One record: its work-file offset, the key length the merge compares,
  // and its bytes.
  void Add(uint32_t offset, uint32_t key_len, const uint8_t* data, size_t size);
  // Ends the last chunk; the file is then only read.
  void Finish();
  // While on, a merge frees what its cursors have read of the copies (the
  // pages then serve what is written next).  The copies can then not be
  // read again: whole() tells whether they still can.
  void FreeWhatIsRead(bool on) { free_read_ = on; }
  bool whole() const { return !freed_; }

 private:
  friend class MergeTree;
  void Put(const void* p, size_t n);
  void Flush();
  bool free_read_ = false;
  bool freed_ = false;
  int fd_ = -1;
  std::unique_ptr<uint8_t[]> buf_;
  size_t len_ = 0;
  int64_t size_ = 0;
  std::vector<int64_t> starts_;  // chunk c runs from starts_[c] to starts_[c + 1]
  // The copies of a small input stay in the cache for the merge; those of a
  // large one are mostly read back from the disk.
  static constexpr int64_t kCachedCopies = 512 << 20;
  WriteBehind behind_{kCachedCopies};
};

// The merge of all sorted copies, shaped as the level-by-level merge: level
// 0 holds one run a chunk; level n + 1 merges runs 2j and 2j + 1 of level n
// into run j (a last run without a partner is copied); among equal keys the
// record of the second run of a pair comes first.
class MergeTree {
 public:
  // kMerge: every node writes its run file (XVX<level><j>.MER); kOutput:
  // the records alone.
  enum class Pass { kMerge, kOutput };
  MergeTree(SortedRecords& records, Pass pass);
  ~MergeTree();
  MergeTree(const MergeTree&) = delete;
  MergeTree& operator=(const MergeTree&) = delete;

  // Levels above level 0 (0 when there is one chunk).
  int levels() const { return levels_; }
  // The number of runs of a level.
  int runs(int level) const { return runs_[level]; }
  // The next record in the final order; false after the last.  The record
  // stays valid until the next call.  With run files, the record is written
  // to the run file of every node it passes.
  bool Next(SortedRecord& record);
  // Flushes and closes the run files (a failed close is fatal 69).
  void Close();

 private:
  class Cursor;
  class RunWriter;
  struct Node;
  void Settle(int node);
  void SettleLeaf(int leaf);
  std::vector<std::unique_ptr<Cursor>> leaves_;
  std::vector<Node> nodes_;      // level 0 first, the root last
  std::vector<int> runs_;
  int levels_ = 0;
  bool started_ = false;
  int popped_ = -1;  // the leaf whose record was handed out last
};

}  // namespace falm
