// The index layer beside SQLite on the same keys, in the same run: bulk
// insert in key order, insert in random order, point lookups in random
// order and a full walk in key order.  Each engine writes under its journal
// with synchronous writes:
//   - ours: an index file opened with V (before-image journal, each record
//     on the disk before the block it protects), closed and reopened
//     whenever more than 193 blocks are journaled, as the bulk writers of
//     the system do; ascending loads use ADDKEYx and end with SPRbt;
//   - SQLite: a WITHOUT ROWID table with the same key (key bytes, then the
//     reference), journal_mode DELETE, synchronous FULL, all inserts of a
//     phase in one transaction.
// Keys: 32 bytes (digits, so that both orders agree), a 4-byte reference
// and 8 bytes of data; index block length 2048, SQLite's default page size.
// At the end the ratios (ours / SQLite, time) are printed.
//
//   qelbench_btree [--benchmark_filter=...]
//   QEL_BENCH_KEYS=100000 qelbench_btree       (default 1000000)
//   TMPDIR=/dev/shm qelbench_btree             (where the files go; /tmp)

#include "bench/benchsupport.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kKeyLen = 32;
constexpr int kDataLen = 8;
constexpr int kBlockLen = 2048;
constexpr int kReopenAt = 193;
const char* const kSym = "BK";

int keyCount() {
  const char* n = std::getenv("QEL_BENCH_KEYS");
  int v = n ? std::atoi(n) : 0;
  return v > 0 ? v : 1000000;
}

// A directory of its own for the run, removed at the end; the files are
// closed first.
struct WorkDir : qelbench::WorkDir {
  WorkDir() : qelbench::WorkDir("qelbtbench") {}
  ~WorkDir() { CLOSEG(); }
};

WorkDir* g_dir = nullptr;

// Key i: the decimal digits of i, zero-padded to 32 bytes.
void makeKey(int i, uint8_t* k) {
  char s[kKeyLen + 1];
  std::snprintf(s, sizeof s, "%032d", i * 3);
  std::memcpy(k, s, kKeyLen);
}

const std::vector<int>& shuffled() {
  static std::vector<int> order = [] {
    std::vector<int> v(static_cast<size_t>(keyCount()));
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), std::mt19937(12345));
    return v;
  }();
  return order;
}

void fail(const char* what, int rc) {
  std::fprintf(stderr, "%s failed: %d\n", what, rc);
  std::abort();
}

// Seconds per phase and engine, for the ratios.
std::map<std::string, std::map<std::string, double>> g_seconds;

struct Timer {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

// ------------------------------------------------------------------ ours

struct Ours {
  int32_t h = 0;
  std::string name;
  explicit Ours(const std::string& file) : name(file) {}

  void create() {
    plat::remove(name);
    plat::remove(name.substr(0, name.size() - 1) + "~");
    int rc = MAKEX(name.c_str(), kBlockLen);
    if (rc != 0) fail("MAKEX", rc);
    open('V');
    rc = CREATXa(h, kSym, kKeyLen, "A ", 'N', kDataLen);
    if (rc != 0) fail("CREATXa", rc);
  }
  void open(char letter) {
    int rc = OPENX(name.c_str(), letter, &h);
    if (rc != 0) fail("OPENX", rc);
  }
  void close() {
    int rc = CLOSEX(h);
    if (rc != 0) fail("CLOSEX", rc);
  }
  // The bulk writers' rule: a write open ends when its journal list fills.
  void maybeReopen() {
    if (btKRON.count > kReopenAt) {
      close();
      open('V');
    }
  }
};

void oursInsert(bool ascending) {
  Ours o(ascending ? "bulk.ind" : "rand.ind");
  o.create();
  uint8_t k[kKeyLen];
  uint8_t d[kDataLen] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  const int n = keyCount();
  for (int j = 0; j < n; ++j) {
    int i = ascending ? j : shuffled()[static_cast<size_t>(j)];
    makeKey(i, k);
    int rc = ascending ? ADDKEYx(o.h, kSym, k, i + 1, d) : ADDKEY(o.h, kSym, k, i + 1, d);
    if (rc != 0 && rc != ST_FEWFREE) fail("ADDKEY", rc);
    o.maybeReopen();
  }
  if (ascending) {
    int rc = SPRbt(o.h, kSym);
    if (rc != 0) fail("SPRbt", rc);
  }
  o.close();
}

// ---------------------------------------------------------------- SQLite

struct Lite {
  sqlite3* db = nullptr;
  explicit Lite(const std::string& file, bool fresh) {
    if (fresh) {
      std::filesystem::remove(file);
      std::filesystem::remove(file + "-journal");
    }
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) fail("sqlite3_open", 0);
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    if (fresh) exec("CREATE TABLE t(k BLOB NOT NULL, r INTEGER NOT NULL, d BLOB, PRIMARY KEY(k, r)) WITHOUT ROWID");
  }
  ~Lite() { sqlite3_close(db); }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
      std::abort();
    }
  }
};

void liteInsert(bool ascending) {
  Lite l(ascending ? "bulk.db" : "rand.db", true);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(l.db, "INSERT INTO t(k, r, d) VALUES(?, ?, ?)", -1, &st, nullptr);
  uint8_t k[kKeyLen];
  const uint8_t d[kDataLen] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  l.exec("BEGIN");
  const int n = keyCount();
  for (int j = 0; j < n; ++j) {
    int i = ascending ? j : shuffled()[static_cast<size_t>(j)];
    makeKey(i, k);
    sqlite3_bind_blob(st, 1, k, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, i + 1);
    sqlite3_bind_blob(st, 3, d, kDataLen, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) fail("INSERT", sqlite3_errcode(l.db));
    sqlite3_reset(st);
  }
  l.exec("COMMIT");
  sqlite3_finalize(st);
}

// ------------------------------------------------------------- the phases

void record(benchmark::State& state, const char* phase, const char* engine, double seconds) {
  g_seconds[phase][engine] = seconds;
  state.counters["keys/s"] = keyCount() / seconds;
}

void BM_BulkInsert_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Timer t;
    oursInsert(true);
    record(state, "bulk insert", "ours", t.seconds());
  }
}

void BM_BulkInsert_SQLite(benchmark::State& state) {
  for (auto _ : state) {
    Timer t;
    liteInsert(true);
    record(state, "bulk insert", "sqlite", t.seconds());
  }
}

void BM_RandomInsert_Ours(benchmark::State& state) {
  for (auto _ : state) {
    Timer t;
    oursInsert(false);
    record(state, "random insert", "ours", t.seconds());
  }
}

void BM_RandomInsert_SQLite(benchmark::State& state) {
  for (auto _ : state) {
    Timer t;
    liteInsert(false);
    record(state, "random insert", "sqlite", t.seconds());
  }
}

void BM_PointLookup_Ours(benchmark::State& state) {
  if (!plat::exists("rand.ind")) oursInsert(false);
  for (auto _ : state) {
    Ours o("rand.ind");
    o.open('R');
    uint8_t k[kKeyLen], d[kDataLen];
    Timer t;
    for (int i : shuffled()) {
      makeKey(i, k);
      int32_t ref = 0;
      int rc = GETKEY(o.h, kSym, k, &ref, 'E', nullptr, kDataLen, d);
      if (rc != 0 || ref != i + 1) fail("GETKEY E", rc);
    }
    record(state, "point lookup", "ours", t.seconds());
    o.close();
  }
}

void BM_PointLookup_SQLite(benchmark::State& state) {
  if (!std::filesystem::exists("rand.db")) liteInsert(false);
  for (auto _ : state) {
    Lite l("rand.db", false);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(l.db, "SELECT r, d FROM t WHERE k = ? ORDER BY r LIMIT 1", -1, &st, nullptr);
    uint8_t k[kKeyLen];
    Timer t;
    for (int i : shuffled()) {
      makeKey(i, k);
      sqlite3_bind_blob(st, 1, k, kKeyLen, SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != i + 1) fail("SELECT", 0);
      sqlite3_reset(st);
    }
    record(state, "point lookup", "sqlite", t.seconds());
    sqlite3_finalize(st);
  }
}

void BM_OrderedWalk_Ours(benchmark::State& state) {
  if (!plat::exists("rand.ind")) oursInsert(false);
  for (auto _ : state) {
    Ours o("rand.ind");
    o.open('R');
    uint8_t k[kKeyLen], d[kDataLen];
    int32_t ref = 0;
    int seen = 0;
    Timer t;
    int rc = GETKEY(o.h, kSym, k, &ref, 'A', nullptr, kDataLen, d);
    while (rc == 0) {
      ++seen;
      rc = GETKEY(o.h, kSym, k, &ref, 'N', nullptr, kDataLen, d);
    }
    record(state, "ordered walk", "ours", t.seconds());
    if (rc != ST_NOKEY || seen != keyCount()) fail("walk", rc);
    o.close();
  }
}

void BM_OrderedWalk_SQLite(benchmark::State& state) {
  if (!std::filesystem::exists("rand.db")) liteInsert(false);
  for (auto _ : state) {
    Lite l("rand.db", false);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(l.db, "SELECT k, r, d FROM t ORDER BY k, r", -1, &st, nullptr);
    int seen = 0;
    Timer t;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
      ++seen;
    }
    record(state, "ordered walk", "sqlite", t.seconds());
    sqlite3_finalize(st);
    if (seen != keyCount()) fail("walk", seen);
  }
}

#define PHASE(fn) BENCHMARK(fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
PHASE(BM_BulkInsert_Ours);
PHASE(BM_BulkInsert_SQLite);
PHASE(BM_RandomInsert_Ours);
PHASE(BM_RandomInsert_SQLite);
PHASE(BM_PointLookup_Ours);
PHASE(BM_PointLookup_SQLite);
PHASE(BM_OrderedWalk_Ours);
PHASE(BM_OrderedWalk_SQLite);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  WorkDir dir;
  g_dir = &dir;
  std::printf("%d keys in %s\n", keyCount(), dir.path().c_str());
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-14s %12s %12s %8s\n", "phase", "ours s", "sqlite s", "ratio");
  for (const char* phase : {"bulk insert", "random insert", "point lookup", "ordered walk"}) {
    auto it = g_seconds.find(phase);
    if (it == g_seconds.end() || !it->second.count("ours") || !it->second.count("sqlite")) continue;
    double ours = it->second["ours"], lite = it->second["sqlite"];
    std::printf("%-14s %12.3f %12.3f %8.2f\n", phase, ours, lite, ours / lite);
  }
  benchmark::Shutdown();
  return 0;
}
