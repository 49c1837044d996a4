// Records written, read and rewritten per second by the block library, for
// records of 100 and 2,000 bytes, with the before-image journal on (letter
// V) and off (letter W).  Files live in a fresh directory under $TMPDIR (or
// /tmp), so the journal's syncs reach a real disk there.
//
//   qelbench_storage [--benchmark_filter=...]

#include "bench/benchsupport.h"
#include "storage/blockfile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBlockLen = 502;  // a document file's "medium" block length
constexpr int kPrefill = 2000;

// A directory of its own for the run, removed at the end; the files are
// closed first.
struct WorkDir : qelbench::WorkDir {
  WorkDir() : qelbench::WorkDir("qelbench") {}
  ~WorkDir() { CLOSEG(); }
};

// A fresh file holding kPrefill records of the given size.
std::vector<int32_t> prefill(const char* name, int32_t size) {
  std::filesystem::remove(name);
  if (MAKEF(name, kBlockLen) != 0) std::abort();
  int32_t h = 0, L = 0;
  if (OPENF(name, 'W', &h, &L) != 0) std::abort();
  std::vector<uint8_t> data(static_cast<size_t>(size), 'q');
  std::vector<int32_t> recs;
  for (int i = 0; i < kPrefill; ++i) {
    int32_t r = 0;
    if (ADDREC(h, &r, data.data(), size, 0) > ST_FEWFREE) std::abort();
    recs.push_back(r);
  }
  if (CLOSEF(h) != 0) std::abort();
  return recs;
}

char letterFor(int64_t journal) { return journal ? 'V' : 'W'; }

// Bulk writers end a write open once the list of journaled blocks is nearly
// full and start the next one; the benchmarks do the same.
void keepJournalSmall(int32_t& h, const char* name, char letter) {
  if (btKRON.count <= 193) return;
  int32_t L = 0;
  if (CLOSEF(h) != 0 || OPENF(name, letter, &h, &L) != 0) std::abort();
}

void BM_Write(benchmark::State& state) {
  WorkDir dir;
  const int32_t size = static_cast<int32_t>(state.range(0));
  const char letter = letterFor(state.range(1));
  prefill("B.DAT", size);
  std::vector<uint8_t> data(static_cast<size_t>(size), 'w');
  int32_t h = 0, L = 0;
  if (OPENF("B.DAT", letter, &h, &L) != 0) std::abort();
  for (auto _ : state) {
    int32_t r = 0;
    if (ADDREC(h, &r, data.data(), size, 0) > ST_FEWFREE) std::abort();
    keepJournalSmall(h, "B.DAT", letter);
  }
  CLOSEF(h);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Read(benchmark::State& state) {
  WorkDir dir;
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> recs = prefill("B.DAT", size);
  std::vector<uint8_t> out(static_cast<size_t>(size));
  int32_t h = 0, L = 0;
  if (OPENF("B.DAT", letterFor(state.range(1)), &h, &L) != 0) std::abort();
  std::mt19937 rng(7);
  for (auto _ : state) {
    int32_t len = size;
    if (GETREC(h, recs[rng() % recs.size()], out.data(), &len) != 0) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  CLOSEF(h);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Rewrite(benchmark::State& state) {
  WorkDir dir;
  const int32_t size = static_cast<int32_t>(state.range(0));
  const char letter = letterFor(state.range(1));
  std::vector<int32_t> recs = prefill("B.DAT", size);
  std::vector<uint8_t> data(static_cast<size_t>(size), 'r');
  int32_t h = 0, L = 0;
  if (OPENF("B.DAT", letter, &h, &L) != 0) std::abort();
  std::mt19937 rng(11);
  for (auto _ : state) {
    data[0] = static_cast<uint8_t>(rng());
    if (PUTREC(h, recs[rng() % recs.size()], data.data(), size) > ST_FEWFREE) std::abort();
    keepJournalSmall(h, "B.DAT", letter);
  }
  CLOSEF(h);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * size);
}

void shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "journal"});
  for (int64_t size : {100, 2000})
    for (int64_t journal : {0, 1}) b->Args({size, journal});
  b->Unit(benchmark::kMicrosecond);
  b->UseRealTime();  // the journal waits for the disk, not for the processor
}

BENCHMARK(BM_Write)->Apply(shapes);
BENCHMARK(BM_Read)->Apply(shapes);
BENCHMARK(BM_Rewrite)->Apply(shapes);

}  // namespace

BENCHMARK_MAIN();
