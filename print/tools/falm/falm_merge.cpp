// FALM: the sorted-records file and the merge tree (see falm_merge.h).
#include "print/tools/falm/falm_merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/dosfile.h"
#include "print/tools/falm/falm.h"
#include "storage/lebytes.h"

namespace falm {
namespace {

using ptools::Say;

constexpr size_t kWriteBuffer = 1 << 20;
// Memory shared out among the chunks' cursors and among the run files.
constexpr size_t kCursorMemory = 16 << 20, kRunMemory = 4 << 20;
// Above this many run files each is opened only to take a full buffer, so
// that many chunks never run out of file handles.
constexpr size_t kRunsKeptOpen = 256;

uint32_t Get32(const uint8_t* p) { return static_cast<uint32_t>(le_i32(p)); }
void Put32(uint8_t* p, uint32_t v) { le_put32(p, static_cast<int32_t>(v)); }

// Progress of the merge: after every 101 offsets written a "*", followed
// by the count when the count modulo 7272 is below 101.
int64_t g_offsets_written = 0;
int g_until_star = 101;
inline void CountOffset() {
  ++g_offsets_written;
  if (--g_until_star > 0) return;
  g_until_star = 101;
  std::putchar('*');
  if (g_offsets_written % 7272 < 101) std::printf("%8ld", static_cast<long>(g_offsets_written));
}

}  // namespace

void PackRunEntry(uint8_t* p, uint32_t offset) { Put32(p, offset); }
uint32_t UnpackRunEntry(const uint8_t* p) { return Get32(p); }

std::string RunName(int level, int number) {
  return "XVX" + std::string(1, static_cast<char>('A' + level)) + std::to_string(number) + ".MER";
}

uint64_t KeyPrefix(const uint8_t* key, size_t len) {
  if (len >= 8) {
    // The 8 bytes loaded at once, in the order of their significance.
    uint64_t p;
    std::memcpy(&p, key, 8);
    if constexpr (std::endian::native == std::endian::little) p = __builtin_bswap64(p);
    return p;
  }
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < len ? key[i] : 0);
  return p;
}

int CompareKeys(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen) {
  int c = std::memcmp(a, b, std::min(alen, blen));
  if (c != 0) return c;
  return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

// ---- the sorted-records file ---------------------------------------------------

SortedRecords::~SortedRecords() {
  if (fd_ >= 0) plat::close_settled(fd_);
}

void SortedRecords::Create() {
  // A name of this run's own; removed from the directory at once, the open
  // handle keeps the file for the run.
  std::string name = "XVX$" + std::to_string(::getpid()) + ".SRT";
  fd_ = plat::open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd_ < 0) {
    Say("\nOUT:%s", name.c_str());
    Fatal(73);
  }
  plat::remove(name);
  buf_.reset(new uint8_t[kWriteBuffer]);
}

void SortedRecords::BeginChunk() { starts_.push_back(size_ + static_cast<int64_t>(len_)); }

void SortedRecords::Put(const void* p, size_t n) {
  const uint8_t* s = static_cast<const uint8_t*>(p);
  while (n > 0) {
    if (len_ == kWriteBuffer) Flush();
    size_t take = std::min(n, kWriteBuffer - len_);
    std::memcpy(buf_.get() + len_, s, take);
    len_ += take;
    s += take;
    n -= take;
  }
}

void SortedRecords::Add(uint32_t offset, uint32_t key_len, const uint8_t* data, size_t size) {
  uint8_t head[kSortedHeader];
  Put32(head, offset);
  Put32(head + 4, static_cast<uint32_t>(size));
  le_put16(head + 8, static_cast<int32_t>(key_len));
  Put(head, sizeof head);
  Put(data, size);
}

void SortedRecords::Flush() {
  if (len_ == 0) return;
  if (plat::write(fd_, buf_.get(), static_cast<uint32_t>(len_)) != static_cast<int32_t>(len_)) Fatal(8);
  size_ += static_cast<int64_t>(len_);
  len_ = 0;
  behind_.Written(fd_, size_);
}

void SortedRecords::Finish() {
  Flush();
  starts_.push_back(size_);
  buf_.reset();
}

// ---- the cursor of one chunk's sorted copy ----------------------------------------

class MergeTree::Cursor {
 public:
  // The buffer is left uninitialised: only bytes read into it are used.
  Cursor(SortedRecords& records, int64_t start, int64_t end, size_t buffer)
      : records_(records),
        fd_(records.fd_),
        pos_(start),
        end_(end),
        freed_(RoundUp(start)),
        buf_(new uint8_t[buffer]),
        cap_(buffer) {}

  bool has() const { return has_; }
  const SortedRecord& record() const { return record_; }

  // Takes the record at the cursor (none at the end of the chunk).
  void Load() {
    has_ = Fill(kSortedHeader);
    if (!has_) return;
    const uint8_t* h = buf_.get() + at_;
    uint32_t size = Get32(h + 4);
    uint32_t key_len = le_u16(h + 8);
    if (key_len > size || !Fill(kSortedHeader + size)) Fatal(3);
    h = buf_.get() + at_;
    record_.offset = Get32(h);
    record_.size = size;
    record_.data = h + kSortedHeader;
    record_.key = record_.data;
    record_.key_len = key_len;
    record_.prefix = KeyPrefix(record_.key, key_len);
    // The cursor's next record is wanted when this one has left the tree,
    // by then mostly gone from the cache: it is fetched ahead.
    const uint8_t* next = record_.data + size;
    const uint8_t* end = buf_.get() + have_;
    for (int line = 0; line < 3 && next + 64 * line < end; ++line) __builtin_prefetch(next + 64 * line);
  }
  void Advance() {
    at_ += kSortedHeader + record_.size;
    Load();
  }

 private:
  // At least n bytes from at_ in the buffer; false when the chunk ends
  // first with no byte left (a partial record is a damaged file).
  bool Fill(size_t n) {
    if (have_ - at_ >= n) return true;
    std::memmove(buf_.get(), buf_.get() + at_, have_ - at_);
    have_ -= at_;
    at_ = 0;
    if (n > cap_) {
      // A record longer than the buffer.
      std::unique_ptr<uint8_t[]> longer(new uint8_t[n]);
      std::memcpy(longer.get(), buf_.get(), have_);
      buf_ = std::move(longer);
      cap_ = n;
    }
    while (have_ < cap_ && pos_ < end_) {
      size_t want = static_cast<size_t>(std::min<int64_t>(end_ - pos_, static_cast<int64_t>(cap_ - have_)));
      int32_t got = plat::pread(fd_, buf_.get() + have_, static_cast<uint32_t>(want), pos_);
      if (got <= 0) Fatal(3);
      pos_ += got;
      have_ += static_cast<size_t>(got);
    }
    AskAhead();
    FreeRead();
    if (have_ >= n) return true;
    if (have_ > 0) Fatal(3);
    return false;
  }
  static constexpr int64_t kPage = 4096;
  static int64_t RoundUp(int64_t at) { return (at + kPage - 1) / kPage * kPage; }
  // Frees the whole pages of the chunk read so far (those it shares with a
  // neighbour stay), a megabyte or more at a time.
  void FreeRead() {
    if (!records_.free_read_) return;
    int64_t upto = pos_ / kPage * kPage;
    if (upto - freed_ < (1 << 20)) return;
    if (plat::discard_range(fd_, freed_, upto - freed_) == 0) records_.freed_ = true;
    freed_ = upto;
  }
  SortedRecords& records_;
  int fd_;
  int64_t pos_, end_;
  int64_t freed_;  // the chunk's pages are freed from its first whole page up to here
  int64_t asked_ = 0;  // reading ahead asked for up to here
  // The chunks are read side by side, a piece of each in turn, from the
  // disk: reading is asked for a megabyte at a time, about a megabyte ahead
  // of the buffer, so that the disk reads it while the buffer is used.
  void AskAhead() {
    constexpr int64_t kAhead = 1 << 20;
    if (asked_ < pos_) asked_ = pos_;
    if (asked_ >= end_ || asked_ - pos_ >= kAhead / 2) return;
    int64_t n = std::min<int64_t>(end_ - asked_, kAhead);
    plat::read_soon(fd_, asked_, n);
    asked_ += n;
  }
  std::unique_ptr<uint8_t[]> buf_;
  size_t cap_;
  size_t at_ = 0, have_ = 0;
  bool has_ = false;
  SortedRecord record_;
};

// ---- the run file of one node ------------------------------------------------------

class MergeTree::RunWriter {
 public:
  RunWriter(std::string name, size_t buffer, bool keep_open) : name_(std::move(name)), keep_open_(keep_open) {
    buf_.reset(new uint8_t[buffer]);
    cap_ = buffer;
    fd_ = plat::open(name_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0) {
      Say("\nOUT:%s", name_.c_str());
      Fatal(73);
    }
    if (!keep_open_) CloseHandle();
  }
  ~RunWriter() {
    if (fd_ >= 0) plat::close_settled(fd_);
  }
  void Add(uint32_t offset) {
    if (len_ + kRunEntry > cap_) Flush();
    PackRunEntry(buf_.get() + len_, offset);
    len_ += kRunEntry;
    CountOffset();
  }
  void Close() {
    Flush();
    if (fd_ >= 0) CloseHandle();
  }

 private:
  void Flush() {
    if (len_ == 0) return;
    if (fd_ < 0) {
      fd_ = plat::open(name_, O_WRONLY | O_APPEND);
      if (fd_ < 0) Fatal(73);
    }
    if (plat::write(fd_, buf_.get(), static_cast<uint32_t>(len_)) != static_cast<int32_t>(len_)) Fatal(8);
    len_ = 0;
    if (!keep_open_) CloseHandle();
  }
  void CloseHandle() {
    int r = plat::close(fd_);
    fd_ = -1;
    if (r != 0) Fatal(69);
  }
  std::string name_;
  bool keep_open_;
  int fd_ = -1;
  std::unique_ptr<uint8_t[]> buf_;
  size_t cap_ = 0, len_ = 0;
};

// ---- the tree -------------------------------------------------------------------------

struct MergeTree::Node {
  int first = -1, second = -1;  // children (node numbers); a copy has no second
  int parent = -1;
  int winner = -1;  // the leaf whose record this node gives next; -1 when it is empty
  const SortedRecord* head = nullptr;  // that leaf's record
  std::unique_ptr<RunWriter> run;
};

MergeTree::MergeTree(SortedRecords& records, Pass pass) {
  const int chunks = static_cast<int>(records.starts_.size()) - 1;
  const size_t cursor_buffer = std::clamp<size_t>(kCursorMemory / chunks, 16 << 10, 1 << 20);
  for (int c = 0; c < chunks; ++c)
    leaves_.emplace_back(
        new Cursor(records, records.starts_[c], records.starts_[c + 1], cursor_buffer));
  nodes_.resize(chunks);
  runs_.push_back(chunks);
  // Each level above pairs the runs of the level below.
  int base = 0;
  while (runs_.back() > 1) {
    int below = runs_.back(), count = (below + 1) / 2;
    for (int j = 0; j < count; ++j) {
      Node n;
      n.first = base + 2 * j;
      if (2 * j + 1 < below) n.second = base + 2 * j + 1;
      nodes_.push_back(std::move(n));
      int id = static_cast<int>(nodes_.size()) - 1;
      nodes_[nodes_[id].first].parent = id;
      if (nodes_[id].second >= 0) nodes_[nodes_[id].second].parent = id;
    }
    base += below;
    runs_.push_back(count);
    ++levels_;
  }
  if (pass != Pass::kMerge || levels_ == 0) return;
  // Every level writes every offset once; a node's share of its level is
  // the share of the chunks below it, and so is its share of the memory, so
  // that each run file is written in about as many pieces.
  const size_t files = nodes_.size() - static_cast<size_t>(chunks);
  std::vector<size_t> below(nodes_.size(), 1);
  const size_t per_chunk = kRunMemory / (static_cast<size_t>(levels_) * static_cast<size_t>(chunks));
  size_t id = static_cast<size_t>(chunks);
  for (int level = 1; level <= levels_; ++level) {
    for (int j = 0; j < runs_[level]; ++j, ++id) {
      const Node& n = nodes_[id];
      below[id] = below[n.first] + (n.second >= 0 ? below[n.second] : 0);
      size_t buffer = std::clamp<size_t>(per_chunk * below[id], 4 << 10, 1 << 20) / kRunEntry * kRunEntry;
      nodes_[id].run.reset(new RunWriter(RunName(level, j), buffer, files <= kRunsKeptOpen));
    }
  }
}

MergeTree::~MergeTree() = default;

// The winner of a node from the winners of its children: the first child's
// record when its key is smaller, otherwise (equal keys included) the
// second's.
void MergeTree::Settle(int id) {
  Node& n = nodes_[id];
  const Node& a = nodes_[n.first];
  const Node* pick = &a;
  if (n.second >= 0) {
    const Node& b = nodes_[n.second];
    if (!a.head) {
      pick = &b;
    } else if (b.head) {
      const SortedRecord& x = *a.head;
      const SortedRecord& y = *b.head;
      bool first = x.prefix != y.prefix ? x.prefix < y.prefix : CompareKeys(x.key, x.key_len, y.key, y.key_len) < 0;
      if (!first) pick = &b;
    }
  }
  n.winner = pick->winner;
  n.head = pick->head;
}

// A leaf's winner is itself while its cursor has a record.
void MergeTree::SettleLeaf(int leaf) {
  Node& n = nodes_[leaf];
  bool has = leaves_[leaf]->has();
  n.winner = has ? leaf : -1;
  n.head = has ? &leaves_[leaf]->record() : nullptr;
}

bool MergeTree::Next(SortedRecord& record) {
  const int chunks = static_cast<int>(leaves_.size());
  if (!started_) {
    started_ = true;
    for (int c = 0; c < chunks; ++c) {
      leaves_[c]->Load();
      SettleLeaf(c);
    }
    for (int id = chunks; id < static_cast<int>(nodes_.size()); ++id) Settle(id);
  } else if (popped_ >= 0) {
    // Only the nodes on the way from that leaf to the root change.
    leaves_[popped_]->Advance();
    SettleLeaf(popped_);
    for (int id = nodes_[popped_].parent; id >= 0; id = nodes_[id].parent) Settle(id);
  }
  popped_ = nodes_.back().winner;
  if (popped_ < 0) return false;
  record = leaves_[popped_]->record();
  for (int id = nodes_[popped_].parent; id >= 0; id = nodes_[id].parent)
    if (nodes_[id].run) nodes_[id].run->Add(record.offset);
  return true;
}

void MergeTree::Close() {
  for (Node& n : nodes_)
    if (n.run) n.run->Close();
}

}  // namespace falm
