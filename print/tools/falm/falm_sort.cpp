// FALM: sorting the records in chunks that fit in memory and merging the
// sorted runs pairwise, level by level.
//
// Records go to the work file once; the runs (XVX<level><n>.MER) hold the
// work-file offsets of their records in key order.  Beside the runs the
// merge keeps the runs' keys in a key file of each level (a temporary file
// removed at once), written and read strictly in sequence, so merging never
// goes back to the work file for a key.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dosfile.h"
#include "print/tools/falm/falm.h"

namespace falm {
namespace {

using ptools::Say;

// ---- the key area and the record tables -------------------------------------

uint8_t* g_area = nullptr;
int64_t g_area_size = 0;

struct Entry {
  uint64_t prefix;  // the first 8 key bytes, big-endian, zero-padded
  uint32_t pos;     // of the key in the key area
  uint32_t len;     // key bytes before sep2
  uint32_t offset;  // of the record in the work file
};
std::vector<Entry> g_entries;
uint64_t g_comparisons = 0;

uint64_t Prefix(const uint8_t* key, size_t len) {
  uint64_t p = 0;
  for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < len ? key[i] : 0);
  return p;
}

int CompareKeys(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen) {
  int c = std::memcmp(a, b, std::min(alen, blen));
  if (c != 0) return c;
  return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

struct Less {
  bool operator()(const Entry& x, const Entry& y) const {
    if (++g_comparisons % 1000 == 0) std::putchar('*');
    if (x.prefix != y.prefix) return x.prefix < y.prefix;
    return CompareKeys(g_area + x.pos, x.len, g_area + y.pos, y.len) < 0;
  }
};

// ---- run files --------------------------------------------------------------

std::string RunName(int level, int number) {
  return "XVX" + std::string(1, static_cast<char>('A' + level)) + std::to_string(number) + ".MER";
}

void WriteFailed(const ptools::OutFile&) { Fatal(8); }

void PutOffset(ptools::OutFile& f, uint32_t offset) {
  uint8_t b[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                  static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
  f.write(b, 4);
}

bool GetOffset(ptools::InFile& f, uint32_t& offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int c = f.get();
    if (c < 0) return false;
    v |= static_cast<uint32_t>(c) << (8 * i);
  }
  offset = v;
  return true;
}

// ---- the key file of a level ------------------------------------------------

// The keys of every run of one level, run after run, each as a 2-byte
// length and the key bytes; the runs are read back through cursors.
class KeyFile {
 public:
  ~KeyFile() {
    if (fd_ >= 0) plat::close(fd_);
  }
  void Create() {
    static int serial = 0;
    std::string name = "XVX$" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".KEY";
    fd_ = plat::open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd_ < 0) {
      Say("\nOUT:%s", name.c_str());
      Fatal(73);
    }
    plat::remove(name);
    buf_.reset(new uint8_t[kBuf]);
  }
  bool active() const { return fd_ >= 0; }
  void BeginRun() { starts_.push_back(size_ + len_); }
  void Add(const uint8_t* key, size_t len) {
    len = std::min(len, kMergeKey);
    if (len_ + len + 2 > kBuf) Flush();
    buf_[len_++] = static_cast<uint8_t>(len);
    buf_[len_++] = static_cast<uint8_t>(len >> 8);
    std::memcpy(buf_.get() + len_, key, len);
    len_ += len;
  }
  void Finish() {
    Flush();
    starts_.push_back(size_);
  }
  int64_t RunStart(int run) const { return starts_[run]; }
  int64_t RunEnd(int run) const { return starts_[run + 1]; }
  int fd() const { return fd_; }

 private:
  void Flush() {
    if (len_ == 0) return;
    if (plat::lseek(fd_, size_, SEEK_SET) != size_ ||
        plat::write(fd_, buf_.get(), static_cast<uint32_t>(len_)) != static_cast<int32_t>(len_))
      Fatal(8);
    size_ += static_cast<int64_t>(len_);
    len_ = 0;
  }
  static constexpr size_t kBuf = 1 << 18;
  int fd_ = -1;
  std::unique_ptr<uint8_t[]> buf_;
  size_t len_ = 0;
  int64_t size_ = 0;
  std::vector<int64_t> starts_;
};

// Sequential reader of one run's keys.
class KeyCursor {
 public:
  KeyCursor(const KeyFile& file, int run)
      : fd_(file.fd()), pos_(file.RunStart(run)), end_(file.RunEnd(run)), buf_(new uint8_t[kBuf]) {}
  // The next key; false at the end of the run.
  bool Next(const uint8_t*& key, size_t& len) {
    if (!Have(2)) return false;
    len = buf_[at_] | (buf_[at_ + 1] << 8);
    if (!Have(2 + len)) Fatal(3);
    key = buf_.get() + at_ + 2;
    at_ += 2 + len;
    return true;
  }

 private:
  bool Have(size_t n) {
    if (have_ - at_ >= n) return true;
    std::memmove(buf_.get(), buf_.get() + at_, have_ - at_);
    have_ -= at_;
    at_ = 0;
    int64_t left = end_ - pos_;
    size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kBuf - have_)));
    if (want > 0) {
      if (plat::lseek(fd_, pos_, SEEK_SET) != pos_ ||
          plat::read(fd_, buf_.get() + have_, static_cast<uint32_t>(want)) != static_cast<int32_t>(want))
        Fatal(3);
      pos_ += static_cast<int64_t>(want);
      have_ += want;
    }
    return have_ - at_ >= n;
  }
  static constexpr size_t kBuf = 1 << 18;
  int fd_;
  int64_t pos_, end_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t at_ = 0, have_ = 0;
};

// ---- progress ------------------------------------------------------------------

int64_t g_offsets_written = 0;

void CountOffset() {
  if (++g_offsets_written % 101 == 0) {
    std::putchar('*');
    if (g_offsets_written % 7272 < 101) std::printf("%8ld", static_cast<long>(g_offsets_written));
  }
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

// The text of the current record with its sep3; a text past the limit is
// cut and marked.
void ReadText(ptools::InFile& in, std::string& text) {
  text.clear();
  int r = in.ReadUntil(g.args.sep3, text, kMaxText);
  if (r < 0) Fatal(11);
  if (r > 0) {
    int c = in.get();
    if (c < 0) Fatal(11);
    if (c != g.args.sep3) {
      Say("\nzadlugi tekst, nrek:%d", g_record_number);
      Say("\n");
      ShowBytes(text, 40);
      for (size_t k = 219991; k < 219996; ++k) text[k] = '!';
      std::string rest;
      while ((r = in.ReadUntil(g.args.sep3, rest, 1 << 20)) > 0) rest.clear();
      if (r < 0) Fatal(11);
      Say("TEKST skrocono, nacisnij Esc");
      ptools::WaitKey();
    }
  }
  text += static_cast<char>(g.args.sep3);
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
    ReadText(in, text);  // a dropped record
  }
}

}  // namespace

void Allocate() {
  try {
    g_entries.resize(kTableEntries);
  } catch (const std::bad_alloc&) {
    Fatal(26);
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

std::string SortAndMerge(ptools::InFile& in, ptools::OutFile& work) {
  std::string raw, coded, text;
  text.reserve(kMaxText + 5);
  bool pending = false;  // a record whose key is read waits for the next chunk
  bool ended = false;
  int64_t done = 0;
  int chunks = 0;   // chunks that were full
  int runs = 0;     // level-0 runs written
  // The key file of the level being merged.
  std::unique_ptr<KeyFile> keys(new KeyFile);

  while (!ended) {
    Say("\n     Przygotowanie do sortowania(%ld) - ", static_cast<long>(done));
    int32_t n = 0;
    int64_t used = 0;
    for (;;) {
      if (!pending) {
        if (!NextKey(in, raw, coded, text)) {
          ended = true;
          break;
        }
        pending = true;
      }
      int64_t klen = static_cast<int64_t>(coded.size());
      if (used > g_area_size - klen - 10 || n > kChunkRecords) {
        ++chunks;
        Say(" Część %d", chunks);
        Say("\nWLIS:%d,LIS:%d", static_cast<int>(used), n);
        break;
      }
      int64_t offset = work.tell();
      if (offset > static_cast<int64_t>(UINT32_MAX)) Fatal(45);
      // The key compares up to its first sep2, as the output phase reads it
      // (a code of the coding may equal sep2).
      const void* end = std::memchr(coded.data(), g.args.sep2, coded.size());
      Entry& e = g_entries[n];
      e.pos = static_cast<uint32_t>(used);
      e.len = static_cast<uint32_t>(static_cast<const char*>(end) - coded.data());
      e.offset = static_cast<uint32_t>(offset);
      e.prefix = Prefix(reinterpret_cast<const uint8_t*>(coded.data()), e.len);
      std::memcpy(g_area + used, coded.data(), coded.size());
      g_area[used + klen] = 0;
      used += klen + 1;
      ReadText(in, text);
      work.write(coded);
      work.write(text);
      ++n;
      pending = false;
    }
    if (ended) Say("Końcówka lub Całość");
    Say("\n     Sortowanie");
    Say("\n     Liczba sortowanych rekordów:%d\n", n);

    if (n > 1) {
      for (int32_t i = 0; i < n; ++i) {
        if (g_entries[i].len > 1997) {
          Say("\nK1:");
          ShowBytes(std::string(reinterpret_cast<const char*>(g_area + g_entries[i].pos), g_entries[i].len), 70);
          Fatal(56);
        }
      }
    }
    std::sort(g_entries.begin(), g_entries.begin() + n, Less());
    Say("\nSPRAWDZANIE SORTOWANIA");
    for (int32_t i = 0; i + 1 < n; ++i) {
      const Entry& x = g_entries[i];
      const Entry& y = g_entries[i + 1];
      if (CompareKeys(g_area + x.pos, x.len, g_area + y.pos, y.len) > 0) {
        Say("\nBŁĄD SORTOWANIA-naciśnij ESC");
        ptools::WaitKey();
      }
    }

    // The run of this chunk; its keys go to the key file when runs will be
    // merged.
    std::string name = RunName(0, runs);
    ptools::OutFile run;
    if (!run.open(name, WriteFailed)) {
      Say("\nOUT:%s", name.c_str());
      Fatal(73);
    }
    if (!ended && !keys->active()) keys->Create();
    if (keys->active()) keys->BeginRun();
    for (int32_t i = 0; i < n; ++i) {
      PutOffset(run, g_entries[i].offset);
      if (keys->active()) keys->Add(g_area + g_entries[i].pos, g_entries[i].len);
    }
    run.close();
    ++runs;
    done += n;
  }
  std::fflush(stdout);
  if (keys->active()) keys->Finish();
  std::free(g_area);
  g_area = nullptr;
  g_entries.clear();
  g_entries.shrink_to_fit();

  // Merging.
  work.close();
  {
    ptools::InFile check;
    if (!check.open(g.args.work, nullptr)) Fatal(3);
  }
  Say("\nŁĄCZENIE");
  int level = 0;
  int64_t previous = done;
  while (runs > 1) {
    Say("\n  Poziom: %d (l.rek.:%ld)", level, static_cast<long>(previous));
    int next_runs = (runs + 1) / 2;
    KeyFile& in_keys = *keys;
    std::unique_ptr<KeyFile> next_keys(new KeyFile);
    KeyFile& out_keys = *next_keys;
    bool keep_keys = next_runs > 1;
    if (keep_keys) out_keys.Create();
    int64_t count = 0;
    for (int pair = 0; pair < runs / 2; ++pair) {
      int a = 2 * pair, b = 2 * pair + 1;
      ptools::InFile fa, fb;
      if (!fa.open(RunName(level, a), [](const ptools::InFile&) { Fatal(70); })) Fatal(70);
      if (!fb.open(RunName(level, b), [](const ptools::InFile&) { Fatal(71); })) Fatal(71);
      ptools::OutFile out;
      std::string out_name = RunName(level + 1, pair);
      if (!out.open(out_name, WriteFailed)) Fatal(73);
      Say("\n   Łączenie, wejscie: %d,%d; wyjscie: %d\n", a, b, pair);
      if (keep_keys) out_keys.BeginRun();
      KeyCursor ka(in_keys, a), kb(in_keys, b);
      const uint8_t *key_a = nullptr, *key_b = nullptr;
      size_t len_a = 0, len_b = 0;
      uint32_t off_a = 0, off_b = 0;
      bool has_a = GetOffset(fa, off_a);
      if (has_a && !ka.Next(key_a, len_a)) Fatal(3);
      bool has_b = GetOffset(fb, off_b);
      if (has_b && !kb.Next(key_b, len_b)) Fatal(3);
      auto emit = [&](uint32_t off, const uint8_t* key, size_t len) {
        PutOffset(out, off);
        if (keep_keys) out_keys.Add(key, len);
        ++count;
        CountOffset();
      };
      while (has_a && has_b) {
        // Equal keys: the record of the second run comes first.
        if (CompareKeys(key_a, len_a, key_b, len_b) < 0) {
          emit(off_a, key_a, len_a);
          has_a = GetOffset(fa, off_a);
          if (has_a && !ka.Next(key_a, len_a)) Fatal(3);
        } else {
          emit(off_b, key_b, len_b);
          has_b = GetOffset(fb, off_b);
          if (has_b && !kb.Next(key_b, len_b)) Fatal(3);
        }
      }
      while (has_a) {
        emit(off_a, key_a, len_a);
        has_a = GetOffset(fa, off_a);
        if (has_a && !ka.Next(key_a, len_a)) Fatal(3);
      }
      while (has_b) {
        emit(off_b, key_b, len_b);
        has_b = GetOffset(fb, off_b);
        if (has_b && !kb.Next(key_b, len_b)) Fatal(3);
      }
      out.close();
    }
    if (runs % 2 == 1) {
      int a = runs - 1, to = next_runs - 1;
      Say("\n   Kopiowanie uzupełniające, wejscie: %d; wyjscie: %d\n", a, to);
      ptools::InFile fa;
      if (!fa.open(RunName(level, a), [](const ptools::InFile&) { Fatal(70); })) Fatal(70);
      ptools::OutFile out;
      if (!out.open(RunName(level + 1, to), WriteFailed)) Fatal(73);
      if (keep_keys) out_keys.BeginRun();
      KeyCursor ka(in_keys, a);
      uint32_t off = 0;
      const uint8_t* key = nullptr;
      size_t len = 0;
      while (GetOffset(fa, off)) {
        if (!ka.Next(key, len)) Fatal(3);
        PutOffset(out, off);
        if (keep_keys) out_keys.Add(key, len);
        ++count;
        CountOffset();
      }
      out.close();
    }
    if (keep_keys) out_keys.Finish();
    std::fflush(stdout);
    previous = count;
    runs = next_runs;
    ++level;
    keys = std::move(next_keys);
  }
  return RunName(level, 0);
}

}  // namespace falm
