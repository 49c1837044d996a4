// The index layer beside SQLite on the same keys, in the same run: bulk
// insert in key order, insert in random order, point lookups in random
// order and full walks in key order.  Each phase runs several rounds; in
// every round both engines run it, the one that starts alternating, and
// the round's ratio is our time / SQLite's; the median ratio of the rounds
// is printed with the median times.
//   - ours: an index file opened with V (before-image journal), closed and
//     reopened whenever more than 193 blocks are journaled, as the bulk
//     writers of the system do; ascending loads use ADDKEYx and end with
//     SPRbt; reads open the file with R;
//   - SQLite: a WITHOUT ROWID table with the same key (key bytes, then the
//     reference), its default page size, journal_mode DELETE, synchronous
//     FULL; all inserts of a phase in one transaction, all look-ups of a
//     phase in one read transaction.
// Keys: 32 bytes (digits, so that both orders agree), a 4-byte reference
// and 8 bytes of data; index block length 2048, as in a database.
//
// The walks compare like with like, each over files filled in random order
// (untimed, but for the files of the random insert):
//   - key only: ours an index without data, each step answering the key
//     and the reference; SQLite a WITHOUT ROWID table of (key, reference)
//     alone, `SELECT k FROM ... ORDER BY k` (its primary key is a covering
//     index of the key);
//   - key and data: ours the index of the random insert, each step
//     answering key, reference and data; SQLite `SELECT k, r, d ... ORDER
//     BY k, r` over the table of the random insert, reading all three.
// Both walks run at the phases' key count and, in a full run, at 10^6 keys
// as well.
//
// Each phase's median ratio goes to the table of ratios, held to < 1 (the
// walks to <= 1.0).
//
//   qelbench_btree [--tmpfs] [--benchmark_filter=...]
//   QEL_BENCH_KEYS=200000      keys per phase (the default; 2000 in a
//                              smoke run, QEL_BENCH_SMOKE=1)
//   QEL_BENCH_WALK_KEYS=1000000  the walks' second key count (the default;
//                              none in a smoke run)
//   QEL_BENCH_ROUNDS=5         rounds per phase (the default; 1 in a smoke
//                              run)
//   QEL_BENCH_DIR=dir          where the files go; by default beside the
//                              executable (the real disk), /dev/shm with
//                              --tmpfs

#include "bench/benchsupport.h"
#include "platform/dosfile.h"
#include "storage/btree.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
  static const int n = qelbench::envInt("QEL_BENCH_KEYS", qelbench::sized(200000, 2000));
  return n;
}

int rounds() {
  static const int n = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(5, 1));
  return n;
}

// Key i: the decimal digits of 3i, zero-padded to 32 bytes.
void makeKey(int i, uint8_t* k) {
  char s[kKeyLen + 1];
  std::snprintf(s, sizeof s, "%032d", i * 3);
  std::memcpy(k, s, kKeyLen);
}

// The key counts of the walks: the phases' count and the larger one.
std::vector<int> walkCounts() {
  std::vector<int> counts{keyCount()};
  const int big = qelbench::envInt("QEL_BENCH_WALK_KEYS", qelbench::sized(1000000, 0));
  if (!qelbench::smoke() && big != keyCount()) counts.push_back(big);
  return counts;
}

// 0..n-1 in a fixed random order.
const std::vector<int>& shuffled(int n) {
  static std::map<int, std::vector<int>> orders;
  auto it = orders.find(n);
  if (it != orders.end()) return it->second;
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  std::shuffle(v.begin(), v.end(), std::mt19937(12345));
  return orders.emplace(n, std::move(v)).first->second;
}

const std::vector<int>& shuffled() { return shuffled(keyCount()); }

void fail(const char* what, int rc) {
  std::fprintf(stderr, "%s failed: %d\n", what, rc);
  std::abort();
}

// ------------------------------------------------------------------ ours

struct Ours {
  int32_t h = 0;
  std::string name;
  explicit Ours(const std::string& file) : name(file) {}

  void create(int dataLen = kDataLen) {
    plat::remove(name);
    plat::remove(name.substr(0, name.size() - 1) + "~");
    int rc = MAKEX(name.c_str(), kBlockLen);
    if (rc != 0) fail("MAKEX", rc);
    open('V');
    rc = CREATXa(h, kSym, kKeyLen, "A ", 'N', dataLen);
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

// Fills a fresh index file with keys 0..n-1, in key order or the random
// one; dataLen 0 (no data) or kDataLen.
void oursFill(const std::string& file, int n, bool ascending, int dataLen) {
  Ours o(file);
  o.create(dataLen);
  uint8_t k[kKeyLen];
  uint8_t d[kDataLen] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  for (int j = 0; j < n; ++j) {
    int i = ascending ? j : shuffled(n)[static_cast<size_t>(j)];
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

void oursInsert(bool ascending) { oursFill(ascending ? "bulk.ind" : "rand.ind", keyCount(), ascending, kDataLen); }

void oursLookup() {
  Ours o("rand.ind");
  o.open('R');
  uint8_t k[kKeyLen], d[kDataLen];
  for (int i : shuffled()) {
    makeKey(i, k);
    int32_t ref = 0;
    int rc = GETKEY(o.h, kSym, k, &ref, 'E', nullptr, kDataLen, d);
    if (rc != 0 || ref != i + 1) fail("GETKEY E", rc);
  }
  o.close();
}

// Walks n keys in order; withData: each step also answers the data.
void oursWalk(const std::string& file, int n, bool withData) {
  Ours o(file);
  o.open('R');
  uint8_t k[kKeyLen], d[kDataLen];
  const int32_t wanted = withData ? kDataLen : 0;
  void* data = withData ? d : nullptr;
  int32_t ref = 0;
  int seen = 0;
  int rc = GETKEY(o.h, kSym, k, &ref, 'A', nullptr, wanted, data);
  while (rc == 0) {
    ++seen;
    benchmark::DoNotOptimize(k);
    rc = GETKEY(o.h, kSym, k, &ref, 'N', nullptr, wanted, data);
  }
  if (rc != ST_NOKEY || seen != n) fail("walk", rc);
  o.close();
}

// ---------------------------------------------------------------- SQLite

struct Lite {
  sqlite3* db = nullptr;
  // withData: the table t holds key, reference and data, else only key
  // and reference.
  explicit Lite(const std::string& file, bool fresh, bool withData = true) {
    if (fresh) {
      std::filesystem::remove(file);
      std::filesystem::remove(file + "-journal");
    }
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) fail("sqlite3_open", 0);
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    if (fresh && withData)
      exec("CREATE TABLE t(k BLOB NOT NULL, r INTEGER NOT NULL, d BLOB, PRIMARY KEY(k, r)) WITHOUT ROWID");
    if (fresh && !withData) exec("CREATE TABLE t(k BLOB NOT NULL, r INTEGER NOT NULL, PRIMARY KEY(k, r)) WITHOUT ROWID");
  }
  ~Lite() { sqlite3_close(db); }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
      std::abort();
    }
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) fail(sql, sqlite3_errcode(db));
    return st;
  }
};

// Fills a fresh database with keys 0..n-1, as oursFill.
void liteFill(const std::string& file, int n, bool ascending, bool withData) {
  Lite l(file, true, withData);
  sqlite3_stmt* st =
      l.prepare(withData ? "INSERT INTO t(k, r, d) VALUES(?, ?, ?)" : "INSERT INTO t(k, r) VALUES(?, ?)");
  uint8_t k[kKeyLen];
  const uint8_t d[kDataLen] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  l.exec("BEGIN");
  for (int j = 0; j < n; ++j) {
    int i = ascending ? j : shuffled(n)[static_cast<size_t>(j)];
    makeKey(i, k);
    sqlite3_bind_blob(st, 1, k, kKeyLen, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, i + 1);
    if (withData) sqlite3_bind_blob(st, 3, d, kDataLen, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) fail("INSERT", sqlite3_errcode(l.db));
    sqlite3_reset(st);
  }
  l.exec("COMMIT");
  sqlite3_finalize(st);
}

void liteInsert(bool ascending) { liteFill(ascending ? "bulk.db" : "rand.db", keyCount(), ascending, true); }

void liteLookup() {
  Lite l("rand.db", false);
  sqlite3_stmt* st = l.prepare("SELECT r, d FROM t WHERE k = ? ORDER BY r LIMIT 1");
  uint8_t k[kKeyLen];
  l.exec("BEGIN");
  for (int i : shuffled()) {
    makeKey(i, k);
    sqlite3_bind_blob(st, 1, k, kKeyLen, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != i + 1) fail("SELECT", 0);
    sqlite3_reset(st);
  }
  l.exec("COMMIT");
  sqlite3_finalize(st);
}

void liteWalk(const std::string& file, int n, bool withData) {
  Lite l(file, false);
  sqlite3_stmt* st = l.prepare(withData ? "SELECT k, r, d FROM t ORDER BY k, r" : "SELECT k FROM t ORDER BY k");
  int seen = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
    if (withData) {
      benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
      benchmark::DoNotOptimize(sqlite3_column_blob(st, 2));
    }
    ++seen;
  }
  sqlite3_finalize(st);
  if (seen != n) fail("walk", seen);
}

// ------------------------------------------------------------- the phases

std::map<std::string, qelbench::Paired> g_results;
std::vector<std::string> g_order;  // the phases in the order they ran

// Runs a phase for the rounds, both engines in each.
void phase(benchmark::State& state, const std::string& name, const std::function<void()>& ours,
           const std::function<void()>& lite) {
  for (auto _ : state) {
    const qelbench::Paired res = qelbench::pairedRounds(rounds(), ours, lite);
    if (!g_results.count(name)) g_order.push_back(name);
    g_results[name] = res;
    state.counters["ours_s"] = res.ours;
    state.counters["sqlite_s"] = res.other;
    state.counters["ratio"] = res.ratio;
  }
}

// The look-ups and the walk read the files of the random insert.
void haveRandomFiles() {
  if (!plat::exists("rand.ind")) oursInsert(false);
  if (!std::filesystem::exists("rand.db")) liteInsert(false);
}

void BM_BulkInsert(benchmark::State& state) {
  phase(state, "bulk insert", [] { oursInsert(true); }, [] { liteInsert(true); });
}

void BM_RandomInsert(benchmark::State& state) {
  phase(state, "random insert", [] { oursInsert(false); }, [] { liteInsert(false); });
}

void BM_PointLookup(benchmark::State& state) {
  haveRandomFiles();
  phase(state, "point lookup", oursLookup, liteLookup);
}

// The walk of n keys, key only or key and data.  The files of n keys are
// filled once, untimed; key and data at the phases' count walk the files
// of the random insert.
void BM_OrderedWalk(benchmark::State& state, int n, bool withData) {
  std::string ours, lite;
  if (withData && n == keyCount()) {
    haveRandomFiles();
    ours = "rand.ind";
    lite = "rand.db";
  } else {
    const std::string base = (withData ? "walk" : "keys") + std::to_string(n);
    ours = base + ".ind";
    lite = base + ".db";
    if (!plat::exists(ours)) oursFill(ours, n, false, withData ? kDataLen : 0);
    if (!std::filesystem::exists(lite)) liteFill(lite, n, false, withData);
  }
  phase(state, std::string("walk ") + (withData ? "k+d " : "key ") + std::to_string(n),
        [&] { oursWalk(ours, n, withData); }, [&] { liteWalk(lite, n, withData); });
}

#define PHASE(fn) BENCHMARK(fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
PHASE(BM_BulkInsert);
PHASE(BM_RandomInsert);
PHASE(BM_PointLookup);

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string root = qelbench::diskRoot(tmpfs);
  {
    qelbench::WorkDir dir("qelbtbench", root);
    std::printf("%d keys, %d rounds, in %s (%s)\n", keyCount(), rounds(), dir.path().c_str(),
                qelbench::fsKind(dir.path()));
    for (int n : walkCounts())
      for (bool withData : {false, true}) {
        const std::string name = std::string("BM_OrderedWalk/") + (withData ? "keyData/" : "keyOnly/") +
                                 std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), [n, withData](benchmark::State& st) {
          BM_OrderedWalk(st, n, withData);
        })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
      }
    benchmark::RunSpecifiedBenchmarks();
    CLOSEG();
  }
  std::vector<const char*> phases;
  for (const std::string& p : g_order) phases.push_back(p.c_str());
  qelbench::printPaired(rounds(), "sqlite", g_results, phases);
  for (const std::string& phase : g_order) {
    const qelbench::Paired& r = g_results[phase];
    const bool walk = phase.rfind("walk ", 0) == 0;
    qelbench::reportRatio("btree " + phase + " / SQLite", qelbench::figure(r.ours, "s"),
                          qelbench::figure(r.other, "s"), r.ratio, walk ? "<= 1.0" : "< 1");
  }
  benchmark::Shutdown();
  return 0;
}
