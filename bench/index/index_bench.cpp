// Index filling, list sorting and the index browser (databases generated
// once, untimed, in a fresh directory under $TMPDIR or /tmp; the console is
// headless; the directory is on the real disk, see qelbench::diskRoot):
//   - DOPindw filling 5 indexes over 10,000, 25,000 and 100,000 documents
//     written without keys: keys per second, journal restarts, journal
//     bytes, time / (N log N), and how the time grew from the smallest size
//     against how N log N grew (at most 1 when the fill scales as N log N);
//   - LISsor's B-tree sort of lists of 1,000, 10,000 and 64,000 documents
//     by one and by three keys, and std::sort of the same keys in memory
//     (both reading the documents and building the keys): the ratio;
//   - the browser window drawn on a key held by 100,000 documents (its
//     count steps through all of them).
// The ratios (B-tree sort / std::sort; the fill's growth against N log N,
// held to 1) go to the table of ratios.  A smoke run (QEL_BENCH_SMOKE=1)
// fills 500, 1,000 and 2,000 documents once each and sorts lists of 100,
// 500 and 1,000.
//
//   qelbench_index [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retrieval/IND.h"
#include "retrieval/NUXF.h"
#include "retrieval/SOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"
#include "storage/ascii.h"

namespace {

const char* kStructure =
    "index AU autor 40\n"
    "index TY tytul 60 flags 02\n"
    "index HA hasla 30 flags 08\n"
    "index RK rok 8 flags 01\n"
    "index ST stale 20\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a index TY\n"
    "field 650\nsub x index HA\n"
    "field 260\nsub c index RK\n"
    "field 990\nsub a index ST\n";
constexpr int kIndexes = 5;
// The sizes filled, smallest first; the largest also serves the sorting
// and the browser.
const std::vector<int>& fillSizes() {
  static const std::vector<int> sizes =
      qelbench::smoke() ? std::vector<int>{500, 1000, 2000} : std::vector<int>{10000, 25000, 100000};
  return sizes;
}
int largest() { return fillSizes().back(); }
// Fill runs of each size (the median is taken), and their number in all
// (with the untimed run of each size that counts the journal's bytes).
int fillRounds() { return qelbench::sized(3, 1); }
int fillRuns() { return (fillRounds() + 1) * static_cast<int>(fillSizes().size()); }
// The list lengths sorted.
const std::vector<int>& listLengths() {
  static const std::vector<int> lengths =
      qelbench::smoke() ? std::vector<int>{100, 500, 1000} : std::vector<int>{1000, 10000, 64000};
  return lengths;
}

// The ratios for the table, reported after the last benchmark: name, ours,
// peer, ratio, goal.
struct Ratio {
  std::string name, ours, peer;
  double ratio;
  std::string goal;
};
std::vector<Ratio> g_ratios;

// Document n in the record buffer: the elements and texts of the structure
// above; 990a is the same in every document.
void put(int n) {
  const std::string texts[] = {
      "Autor" + std::to_string((n * 7919) % 20011) + ", Jan",
      "Tytul " + std::to_string((n * 104729) % 50021) + " tom " + std::to_string(n % 7),
      "slowo" + std::to_string(n % 101) + " haslo" + std::to_string((n * 31) % 997),
      std::to_string(1800 + n % 225),
      "STALY",
  };
  int32_t pos = 0;
  int16_t k = 0;
  for (int f = 0; f < 5; ++f) {
    OPIdok1.e[k++] = ElementEntry{2 * f, static_cast<uint16_t>(pos)};
    OPIdok1.e[k++] = ElementEntry{2 * f + 1, static_cast<uint16_t>(pos)};
    std::memcpy(BUFOR1 + pos, texts[f].data(), texts[f].size());
    pos += static_cast<int32_t>(texts[f].size());
    BUFOR1[pos++] = kTextEnd;
  }
  qelbench::endDocument(k, pos);
}

std::string readAll(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Bytes written to journal files (names ending in '~').
int64_t g_journalBytes = 0;
std::map<int, bool> g_isJournal;
int countJournal(plat::FileOp op, int handle, uint32_t count, uint32_t*) {
  if (op == plat::FileOp::Open) {
    g_isJournal.clear();
    return 0;
  }
  if (op != plat::FileOp::Write) return 0;
  auto it = g_isJournal.find(handle);
  if (it == g_isJournal.end()) {
    char link[64], target[512] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    it = g_isJournal.emplace(handle, n > 0 && target[n - 1] == '~').first;
  }
  if (it->second) g_journalBytes += count;
  return 0;
}

struct Env {
  qelbench::WorkDir dir{"qelbench-index", qelbench::diskRoot(false)};
  std::string keyFile;
  Env() {
    keyFile = dir.path() + "/keys";
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    // Each fill run reads its answers (every index, report into the log,
    // from document 1) and the Esc of its closing message; any other
    // message takes an Esc.
    std::string keys;
    for (int i = 0; i < fillRuns(); ++i) keys += std::string(kIndexes, 'T') + " R 1 \\ENTE \\Esc ";
    for (int i = 0; i < 1000; ++i) keys += " \\Esc";
    std::ofstream(keyFile) << keys;
    setenv("QEL_KEYS", keyFile.c_str(), 1);
    qelfix::buffers();
    DAJAREB(1, 1);
    for (int n : fillSizes()) keyless(n);
  }
  static std::string name(int n) { return "d" + std::to_string(n); }
  // A database of n documents written without keys, and a copy of its
  // files to start each run from.
  void keyless(int n) {
    if (!qelfix::build(name(n), kStructure, 1014).empty() || qelfix::open(name(n), 'w', 0) != 0) std::abort();
    for (int i = 0; i < n; ++i) {
      put(i);
      if (PISZbaz(0, 0) != 0) std::abort();
    }
    qelfix::close();
  }
  // The files of the database as they were before any fill.
  std::map<std::string, std::string> saved;
  void save(int n) {
    for (const char* ext : {".BAZ", ".IND", ".ORG"}) {
      const std::string f = asciiUpper(name(n));
      saved[f + ext] = readAll(f + ext);
    }
  }
  void restore() {
    for (const auto& [f, bytes] : saved) std::ofstream(f, std::ios::binary) << bytes;
  }
};

Env& env() {
  static Env e;
  return e;
}

// A fill run over every index, its report into the log.
void fillOnce(int n) {
  if (qelfix::open(Env::name(n), 'r', 0) != 0) std::abort();
  qelfix::close();
  std::remove("qel.log");
  if (DOPindw(0) != 0) std::abort();
}

void BM_Fill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Env& e = env();
  e.saved.clear();
  e.save(n);
  int64_t restarts = 0;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    e.restore();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    fillOnce(n);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    const std::string log = readAll("qel.log");
    restarts = 0;
    for (size_t p = log.find("Start kroniki"); p != std::string::npos; p = log.find("Start kroniki", p + 1)) ++restarts;
    state.ResumeTiming();
  }
  // The journal's bytes are counted in one more run, untimed: the block
  // library reads and writes block by block while an injector looks at
  // every call, which is not the path a fill takes.
  e.restore();
  g_journalBytes = 0;
  plat::set_fault_injector(countJournal);
  fillOnce(n);
  plat::set_fault_injector(nullptr);
  const double seconds = qelbench::median(times);
  const double keys = static_cast<double>(n) * (kIndexes + 2);
  state.counters["median_s"] = seconds;
  state.counters["keys_per_s"] = keys / seconds;
  state.counters["journal_restarts"] = static_cast<double>(restarts);
  state.counters["journal_bytes"] = static_cast<double>(g_journalBytes);
  // Flat across the sizes when the fill scales as N log N.
  const double perNlogN = seconds * 1e9 / (n * std::log2(static_cast<double>(n)));
  state.counters["ns_per_NlogN"] = perNlogN;
  // The growth of the time from the smallest size over the growth of
  // N log N: above 1 the fill scales worse than N log N.
  static double smallest = 0;
  if (n == fillSizes()[0]) smallest = perNlogN;
  if (smallest > 0) state.counters["vs_NlogN"] = perNlogN / smallest;
  if (smallest > 0 && n != fillSizes()[0])
    g_ratios.push_back({"index fill " + std::to_string(n) + " / " + std::to_string(fillSizes()[0]) +
                            " docs, per N log N",
                        qelbench::figure(perNlogN, "ns"), qelbench::figure(smallest, "ns"), perNlogN / smallest,
                        "<= 1"});
}
BENCHMARK(BM_Fill)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int n : fillSizes()) b->Arg(n);
    })
    ->Iterations(fillRounds())->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------------- sorting

void sortedDatabase() {
  static bool filled = false;
  if (filled) return;
  env();
  qelfix::close();
  if (qelfix::open(Env::name(largest()), 'r', 0) != 0) std::abort();
  filled = true;
}

std::vector<int32_t> listOf(int n) {
  std::vector<int32_t> l;
  for (int i = 0; i < n; ++i) l.push_back(5 + static_cast<int32_t>((static_cast<int64_t>(i) * 48271) % largest()));
  return l;
}

void keysOf(int count) {
  LIklu = count;
  NRsor[0] = 1;                  // 100a
  NRsor[1] = 7 | 0x2000;         // 260c, digits
  NRsor[2] = 3;                  // 245a
  WSKsor = 0;
}

double btreeSort(const std::vector<int32_t>& list) {
  const auto t0 = std::chrono::steady_clock::now();
  const int letter = LISsor1(0);
  for (int32_t n : list) {
    nrdok = n;
    if (CZYTbaz(0, n) == 0) LISsor6();
  }
  LISsor2(0);
  LISsor1(letter);
  LISPOL = 0;
  LISsor9();
  LISsor2(letter);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double memorySort(const std::vector<int32_t>& list) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, int32_t>> keys;
  keys.reserve(list.size());
  for (int32_t n : list) {
    nrdok = n;
    if (CZYTbaz(0, n) != 0) continue;
    const int len = LISsor7();
    (void)len;
    keys.emplace_back(std::string(reinterpret_cast<char*>(KLUCZ), kKeyRoom), n);
  }
  std::sort(keys.begin(), keys.end());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Sort(benchmark::State& state) {
  sortedDatabase();
  const std::vector<int32_t> list = listOf(static_cast<int>(state.range(0)));
  keysOf(static_cast<int>(state.range(1)));
  double btree = 0, memory = 0;
  for (auto _ : state) {
    btree += btreeSort(list);
    state.PauseTiming();
    memory += memorySort(list);
    state.ResumeTiming();
  }
  state.counters["btree_s"] = btree / static_cast<double>(state.iterations());
  state.counters["std_sort_s"] = memory / static_cast<double>(state.iterations());
  state.counters["ratio"] = btree / memory;
  g_ratios.push_back({"index sort " + std::to_string(list.size()) + " docs by " + std::to_string(state.range(1)) +
                          (state.range(1) == 1 ? " key" : " keys") + ": B-tree / std::sort",
                      qelbench::figure(btree / static_cast<double>(state.iterations()), "s"),
                      qelbench::figure(memory / static_cast<double>(state.iterations()), "s"), btree / memory, "-"});
}
BENCHMARK(BM_Sort)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int n : listLengths()) b->Args({n, 1})->Args({n, 3});
    })
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------------- browser

void BM_BrowserWindowOnKeyOf100kDocuments(benchmark::State& state) {
  env();
  qelfix::close();
  // The filled database of the fill benchmark holds index ST: one key.
  if (qelfix::open(Env::name(largest()), 'r', 0) != 0) std::abort();
  nrind = 4;
  for (int i = 0; i < OPIindI.count; ++i)
    if (std::memcmp(OPIind.e[OPIindI.index[i]].symbol, "ST", 2) == 0) nrind = i;
  EKRind[0] = 0;
  EKRind[1] = 79;
  EKRind[2] = 0;
  EKRind[3] = 20;
  EKRind[4] = 40;
  INDkro = 0;
  for (auto _ : state) {
    KLUust0();
    INDdisp(0);
  }
  state.counters["count"] = IND0.count;
  qelfix::close();
}
BENCHMARK(BM_BrowserWindowOnKeyOf100kDocuments)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  for (const Ratio& r : g_ratios) qelbench::reportRatio(r.name, r.ours, r.peer, r.ratio, r.goal);
  benchmark::Shutdown();
  return 0;
}
