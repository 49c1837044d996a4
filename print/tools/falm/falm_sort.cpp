// FALM: sorting the records in chunks that fit in memory and merging the
// sorted runs.
//
// Records go to the work file once; the runs (XVX<level><n>.MER) hold the
// work-file offsets of their records in key order.  Each sorted chunk is
// also copied, in key order, into the sorted-records file, from which one
// pass of the merge tree writes the run files of every level
// (falm_merge.h).
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"
#include "print/tools/falm/falm.h"
#include "print/tools/falm/falm_merge.h"

namespace falm {
namespace {

using ptools::Say;

// ---- the key area and the record tables -------------------------------------

// The key area: the coded keys of the chunk, each followed by a zero byte.
uint8_t* g_area = nullptr;
int64_t g_area_size = 0;

// One record of the current chunk.
struct Entry {
  uint32_t pos;     // of its coded key in the key area
  uint32_t len;     // key bytes before the first sep2: what the sort compares
  uint32_t offset;  // of the record in the work file
  uint32_t size;    // of the record in the work file
  uint32_t cached;  // of the record in the chunk's copy; kNotCached when not there
};
constexpr uint32_t kNotCached = UINT32_MAX;
std::vector<Entry> g_entries;

// The index table the sort reorders, each entry with the first 8 bytes of
// its key.
struct Item {
  uint64_t prefix;
  uint32_t index;
};
std::vector<Item> g_items;
// Comparisons left until the next "*" of the sort's progress.
int g_until_star = 1000;

// The records of the chunk as written to the work file, for the sorted
// copy; once the copy holds this much, the chunk's further records are read
// back from the work file instead.
constexpr size_t kChunkCopy = 24 << 20;
std::string g_copy;

// Key order of two items; a key with a smaller prefix is smaller.
int CompareItems(const Item& x, const Item& y) {
  if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
  const Entry& a = g_entries[x.index];
  const Entry& b = g_entries[y.index];
  return CompareKeys(g_area + a.pos, a.len, g_area + b.pos, b.len);
}

// The sort's order; every 1000 comparisons show a "*".
struct Less {
  bool operator()(const Item& x, const Item& y) const {
    if (--g_until_star == 0) {
      g_until_star = 1000;
      std::putchar('*');
    }
    return CompareItems(x, y) < 0;
  }
};

void WriteFailed(const ptools::OutFile&) { Fatal(8); }

void PutOffset(ptools::OutFile& f, uint32_t offset) {
  uint8_t b[kRunEntry];
  PackRunEntry(b, offset);
  f.write(b, sizeof b);
}

// ---- reading records -------------------------------------------------------------

int32_t g_record_number = 0;

// The raw key of the next record; false when a sep1 ends the records.
bool ReadRawKey(ptools::InFile& in, std::string& key) {
  key.clear();
  ++g_record_number;
  const uint8_t sep1 = g.args.sep1, sep2 = g.args.sep2;
  int c = in.ReadUntilEither(sep1, sep2, key, kMaxKey);
  if (c == -1) Fatal(10);
  if (c == -2) {
    c = in.get();
    if (c < 0) Fatal(10);
    if (c != sep1 && c != sep2) {
      Say("\nzadlugi klucz, nrek:%d\n", g_record_number);
      ShowBytes(key, 70);
      Fatal(12);
    }
  }
  if (c == sep1) {
    g.records_end = in.tell();
    return false;
  }
  return true;
}

// Appends the text of the current record with its sep3 to out; a text past
// the limit is cut and marked.
void ReadText(ptools::InFile& in, std::string& out) {
  const size_t start = out.size();
  int r = in.ReadUntil(g.args.sep3, out, start + kMaxText);
  if (r < 0) Fatal(11);
  if (r > 0) {
    int c = in.get();
    if (c < 0) Fatal(11);
    if (c != g.args.sep3) {
      Say("\nzadlugi tekst, nrek:%d", g_record_number);
      Say("\n");
      ShowBytes(out.substr(start, 40), 40);
      for (size_t k = 219991; k < 219996; ++k) out[start + k] = '!';
      std::string rest;
      while ((r = in.ReadUntil(g.args.sep3, rest, 1 << 20)) > 0) rest.clear();
      if (r < 0) Fatal(11);
      Say("TEKST skrocono, nacisnij Esc");
      ptools::WaitKey();
    }
  }
  out += static_cast<char>(g.args.sep3);
}

// The next record that passes the verification, with its coded key; its
// text is not read yet.  False when the records end.
bool NextKey(ptools::InFile& in, std::string& raw, std::string& coded, std::string& text) {
  for (;;) {
    if (!ReadRawKey(in, raw)) return false;
    if (Verify(raw)) {
      Code(raw, coded);
      return true;
    }
    text.clear();
    ReadText(in, text);  // a dropped record
  }
}

// Reads records back from the work file, for those the chunk's copy could
// not hold; its own handle (the work file is written through another).
class WorkReader {
 public:
  explicit WorkReader(ptools::OutFile& work) : work_(work) {}
  ~WorkReader() {
    if (fd_ >= 0) plat::close_settled(fd_);
  }
  const uint8_t* Read(const Entry& e) {
    work_.flush();
    if (fd_ < 0) fd_ = plat::open(g.args.work, O_RDONLY);
    if (fd_ < 0) Fatal(3);
    buf_.resize(e.size);
    if (plat::pread(fd_, buf_.data(), e.size, e.offset) != static_cast<int32_t>(e.size)) Fatal(3);
    return buf_.data();
  }

 private:
  ptools::OutFile& work_;
  int fd_ = -1;
  std::vector<uint8_t> buf_;
};

// Adds the record of one entry to the sorted copy: from the chunk's copy,
// or read back from the work file.
void CopySorted(SortedRecords& sorted, const Entry& e, WorkReader& back) {
  uint32_t key_len = std::min<uint32_t>(e.len, static_cast<uint32_t>(kMergeKey));
  const uint8_t* data = e.cached != kNotCached ? reinterpret_cast<const uint8_t*>(g_copy.data()) + e.cached
                                               : back.Read(e);
  sorted.Add(e.offset, key_len, data, e.size);
}

// Sorts the chunk's n records, checks the order and writes its run of
// level 0 and its sorted copy.
void SortChunk(int32_t n, int run_number, ptools::OutFile& work, SortedRecords& sorted) {
  if (n > 1) {
    for (int32_t i = 0; i < n; ++i) {
      if (g_entries[i].len > 1997) {
        Say("\nK1:");
        ShowBytes(std::string(reinterpret_cast<const char*>(g_area + g_entries[i].pos), g_entries[i].len), 70);
        Fatal(56);
      }
    }
  }
  std::sort(g_items.begin(), g_items.begin() + n, Less());
  Say("\nSPRAWDZANIE SORTOWANIA");
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (CompareItems(g_items[i], g_items[i + 1]) > 0) {
      Say("\nBŁĄD SORTOWANIA-naciśnij ESC");
      ptools::WaitKey();
    }
  }

  std::string name = RunName(0, run_number);
  ptools::OutFile run;
  if (!run.open(name, WriteFailed)) {
    Say("\nOUT:%s", name.c_str());
    Fatal(73);
  }
  sorted.BeginChunk();
  WorkReader back(work);
  for (int32_t i = 0; i < n; ++i) {
    // The records are taken from all over the chunk's copy: the entries of
    // those further ahead, and the records of those a few places ahead, are
    // fetched while this one is copied.
    if (i + 16 < n) __builtin_prefetch(&g_entries[g_items[i + 16].index]);
    if (i + 8 < n && g_entries[g_items[i + 8].index].cached != kNotCached)
      __builtin_prefetch(g_copy.data() + g_entries[g_items[i + 8].index].cached);
    const Entry& e = g_entries[g_items[i].index];
    PutOffset(run, e.offset);
    CopySorted(sorted, e, back);
  }
  run.close();
}

// Shows the merges of the levels, pair by pair, as the merge tree does them.
void ShowMerges(const MergeTree& tree, int64_t records) {
  for (int level = 0; level < tree.levels(); ++level) {
    Say("\n  Poziom: %d (l.rek.:%ld)", level, static_cast<long>(records));
    int runs = tree.runs(level);
    for (int pair = 0; pair < runs / 2; ++pair)
      Say("\n   Łączenie, wejscie: %d,%d; wyjscie: %d\n", 2 * pair, 2 * pair + 1, pair);
    if (runs % 2 == 1)
      Say("\n   Kopiowanie uzupełniające, wejscie: %d; wyjscie: %d\n", runs - 1, tree.runs(level + 1) - 1);
  }
}

// Reads the input chunk by chunk: the coded keys into the key area and the
// record tables, the records through the chunk's copy to the work file.
class ChunkReader {
 public:
  ChunkReader(ptools::InFile& in, ptools::OutFile& work) : in_(in), work_(work) { text_.reserve(kMaxText + 5); }
  bool ended() const { return ended_; }
  // The records of the next chunk; returns their number.
  int32_t Read();

 private:
  void Store(int32_t n);
  ptools::InFile& in_;
  ptools::OutFile& work_;
  std::string raw_, coded_, text_;
  bool pending_ = false;  // a record whose key is read waits for the next chunk
  bool ended_ = false;
  int chunks_ = 0;        // chunks that were full
  int64_t used_ = 0;      // bytes of the key area
  size_t handed_ = 0;     // bytes of the copy written to the work file
  WriteBehind behind_;    // the work file is not read again
};

int32_t ChunkReader::Read() {
  int32_t n = 0;
  used_ = 0;
  g_copy.clear();
  handed_ = 0;
  for (;;) {
    if (!pending_) {
      if (!NextKey(in_, raw_, coded_, text_)) {
        ended_ = true;
        break;
      }
      pending_ = true;
    }
    int64_t klen = static_cast<int64_t>(coded_.size());
    if (used_ > g_area_size - klen - 10 || n > kChunkRecords) {
      ++chunks_;
      Say(" Część %d", chunks_);
      Say("\nWLIS:%d,LIS:%d", static_cast<int>(used_), n);
      break;
    }
    Store(n++);
    pending_ = false;
  }
  work_.write(g_copy.data() + handed_, g_copy.size() - handed_);
  work_.flush();
  behind_.Written(work_.handle(), work_.tell());
  return n;
}

// Stores record n of the chunk, whose key is read: its entry, its key in
// the key area, its text read, the record in the copy or, once the copy is
// full, in the work file at once.
void ChunkReader::Store(int32_t n) {
  // Records wait in the chunk's copy and go to the work file together.
  int64_t offset = work_.tell() + static_cast<int64_t>(g_copy.size() - handed_);
  if (offset > static_cast<int64_t>(UINT32_MAX)) Fatal(45);
  // The key compares up to its first sep2, as the output phase reads it (a
  // code of the coding may equal sep2).
  const void* end = std::memchr(coded_.data(), g.args.sep2, coded_.size());
  Entry& e = g_entries[n];
  e.pos = static_cast<uint32_t>(used_);
  e.len = static_cast<uint32_t>(static_cast<const char*>(end) - coded_.data());
  e.offset = static_cast<uint32_t>(offset);
  g_items[n] = {KeyPrefix(reinterpret_cast<const uint8_t*>(coded_.data()), e.len), static_cast<uint32_t>(n)};
  std::memcpy(g_area + used_, coded_.data(), coded_.size());
  g_area[used_ + static_cast<int64_t>(coded_.size())] = 0;
  used_ += static_cast<int64_t>(coded_.size()) + 1;
  if (g_copy.size() < kChunkCopy) {
    if (g_copy.capacity() == 0) g_copy.reserve(kChunkCopy + kMaxKey + kMaxText + 2);
    e.cached = static_cast<uint32_t>(g_copy.size());
    g_copy += coded_;
    ReadText(in_, g_copy);
    e.size = static_cast<uint32_t>(g_copy.size() - e.cached);
    return;
  }
  work_.write(g_copy.data() + handed_, g_copy.size() - handed_);
  handed_ = g_copy.size();
  text_.clear();
  ReadText(in_, text_);
  e.cached = kNotCached;
  e.size = static_cast<uint32_t>(coded_.size() + text_.size());
  work_.write(coded_);
  work_.write(text_);
}

}  // namespace

void Allocate() {
  try {
    g_entries.resize(kTableEntries);
  } catch (const std::bad_alloc&) {
    Fatal(26);
  }
  try {
    g_items.resize(kTableEntries);
  } catch (const std::bad_alloc&) {
    Fatal(27);
  }
  for (int64_t size = 8090000; size > 0; size -= 10000) {
    g_area = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (g_area) {
      g_area_size = size;
      break;
    }
  }
  if (!g_area) Fatal(26);
  Say("\nObszar sortowania:%ld bajtów", static_cast<long>(g_area_size));
}

std::string SortAndMerge(ptools::InFile& in, ptools::OutFile& work, SortedRecords& sorted, EarlyOutput& early) {
  int64_t done = 0;
  int runs = 0;  // level-0 runs written
  sorted.Create();
  ChunkReader reader(in, work);
  while (!reader.ended()) {
    Say("\n     Przygotowanie do sortowania(%ld) - ", static_cast<long>(done));
    int32_t n = reader.Read();
    if (reader.ended()) Say("Końcówka lub Całość");
    Say("\n     Sortowanie");
    Say("\n     Liczba sortowanych rekordów:%d\n", n);
    SortChunk(n, runs, work, sorted);
    ++runs;
    done += n;
  }
  std::fflush(stdout);
  sorted.Finish();
  std::free(g_area);
  g_area = nullptr;
  g_entries = std::vector<Entry>();
  g_items = std::vector<Item>();
  g_copy = std::string();

  // Merging: every level at once.
  work.close();
  {
    ptools::InFile check;
    if (!check.open(g.args.work, nullptr)) Fatal(3);
  }
  Say("\nŁĄCZENIE");
  MergeTree tree(sorted, MergeTree::Pass::kMerge);
  ShowMerges(tree, done);
  std::vector<std::string> run_files;
  for (int level = 0; level <= tree.levels(); ++level)
    for (int j = 0; j < tree.runs(level); ++j) run_files.push_back(RunName(level, j));
  early.Begin(run_files);
  // While the output is written here, the copies are read only this once.
  SortedRecord record;
  sorted.FreeWhatIsRead(early.active());
  while (tree.Next(record)) {
    early.Take(record);
    sorted.FreeWhatIsRead(early.active());
  }
  tree.Close();
  early.End();
  std::fflush(stdout);
  return RunName(tree.levels(), 0);
}

}  // namespace falm
