// The search engine on generated databases of 10,000 and 100,000 documents
// (filled once, untimed, in a fresh directory under $TMPDIR or /tmp; the
// console is headless):
//   - an '=' look-up of a key with 10 hits, by an index row and by an
//     indexed subfield row (which reads the hits), at both sizes: the time
//     must not grow with the database;
//   - AND and OR of two index rows at several selectivities: hits, index
//     reads and index reads per hit;
//   - 15 rows tested on every document read in number order: documents
//     tested per second;
//   - marking 16,000, 32,000 and 64,000 hits into the document list, and
//     32,000 more onto 32,000 held: the time per hit must stay flat.
// A smoke run (QEL_BENCH_SMOKE=1) builds databases of 1,000 and 4,000
// documents, and the marks find as many hits as there are documents.
//
//   qelbench_retrieval [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

// Every index step of the walks goes through here (the link wraps it).
namespace {
int64_t g_reads = 0;
}
extern "C" int __real__Z6DAJodsiPKcPvPic(int slot, const char* symbol, void* key, int32_t* ref, char mode);
extern "C" int __wrap__Z6DAJodsiPKcPvPic(int slot, const char* symbol, void* key, int32_t* ref, char mode) {
  ++g_reads;
  return __real__Z6DAJodsiPKcPvPic(slot, symbol, key, ref, mode);
}

namespace {

// The sizes of the two databases; the merges, the scan and the marks use
// the larger.
const int kSmall = qelbench::sized(10000, 1000);
const int kLarge = qelbench::sized(100000, 4000);

const char* kStructure =
    "index AU autor 40\n"
    "index RK rok 8 flags 01\n"
    "index SY sygn 20\n"
    "index XA a 20\n"
    "index XB b 20\n"
    "index XC c 20\n"
    "index XT t 20\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a\n"
    "field 260\nsub c index RK\n"
    "field 300\nsub a\n"
    "field 500\nsub a\n"
    "field 900\nsub a index SY\n"
    "field 910\nsub a index XA\n"
    "field 920\nsub a index XB\n"
    "field 930\nsub a index XC\n"
    "field 940\nsub a index XT\n";

enum Element { F100, A100, F245, A245, F260, C260, F300, A300, F500, A500, F900, A900, F910, A910, F920, A920,
               F930, A930, F940, A940 };
enum Position { AU, RK, SY, XA, XB, XC, XT };

uint32_t mix(uint32_t n, uint32_t salt) {
  uint32_t h = n * 2654435761u ^ salt * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return h;
}

// Document n (from 0): about 300 bytes of texts.
void put(int n) {
  std::vector<std::pair<int, std::string>> e = {
      {F100, ""}, {A100, "Autor " + std::to_string(n % 5000)},
      {F245, ""}, {A245, "Tytul dokumentu " + std::to_string(n)},
      {F260, ""}, {C260, std::to_string(1900 + n % 125)},
      {F300, ""}, {A300, std::to_string(50 + n % 400) + " s."},
      {F500, ""}, {A500, "uwaga numer " + std::to_string(n) + " tekst dodatkowy do dokumentu"},
      {F900, ""}, {A900, "S" + std::to_string(n / 10)},
      {F910, ""}, {A910, "A" + std::to_string(mix(n, 1) % 10)},
      {F920, ""}, {A920, "B" + std::to_string(mix(n, 2) % 100)},
      {F930, ""}, {A930, "C" + std::to_string(mix(n, 3) % 1000)},
  };
  for (int t : {64000, 32000, 16000})
    if (n < t) {
      e.push_back({F940, ""});
      e.push_back({A940, "T" + std::to_string(t / 1000)});
    }
  int32_t pos = 0;
  int16_t k = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    OPIdok1.e[k++] = ElementEntry{e[i].first, static_cast<uint16_t>(pos)};
    if (e[i].second.empty()) continue;  // a field: its first subfield's text follows
    std::memcpy(BUFOR1 + pos, e[i].second.data(), e[i].second.size());
    pos += static_cast<int32_t>(e[i].second.size());
    BUFOR1[pos++] = kTextEnd;
  }
  qelbench::endDocument(k, pos);
}

struct Env {
  qelbench::WorkDir dir{"qelbench-retrieval"};
  int open = 0;
  Env() {
    qelbench::headlessWithEscapes(dir, 100000);
    fill("small", kSmall);
    fill("large", kLarge);
    DAJAREB(1, 1);
  }
  ~Env() { qelfix::close(); }
  void fill(const char* name, int docs) {
    if (!qelfix::build(name, kStructure, 1014).empty() || qelfix::open(name, 'w', 0) != 0) std::abort();
    for (int n = 0; n < docs; ++n) {
      put(n);
      if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) std::abort();
    }
    qelfix::close();
  }
  void use(int docs) {
    if (open == docs) return;
    if (open) qelfix::close();
    if (qelfix::open(docs == kSmall ? "small" : "large", 'r', 0) != 0) std::abort();
    open = docs;
  }
};

Env& env(int docs) {
  static Env e;
  e.use(docs);
  return e;
}

struct Row {
  int kind, element;
  const char* op;
  std::string text;
};

void table(const std::vector<Row>& rows, int mode) {
  wsklub = mode;
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    KRYnew(r, rows[i].kind, rows[i].element, rows[i].op[0], rows[i].op[1] ? rows[i].op[1] : ' ');
    const std::string& t = rows[i].text;
    uint8_t* v = KRYval(r);
    if (rows[i].kind == 2 || rows[i].op[0] == '@' || rows[i].op[0] == '^') {
      for (size_t k = 0; k < t.size() && k < 40; ++k) v[k] = static_cast<uint8_t>(TOUP(static_cast<uint8_t>(t[k])));
    } else {
      int start = 0;
      KODt0(reinterpret_cast<const uint8_t*>(t.data()), &start, static_cast<int>(t.size()), v, 40, 1, 0);
    }
  }
  MOVkry1();
}

// The hits of the planned search, forward from the start.
int64_t hits(bool forced = false) {
  if (forced) {
    KRYTmainU(kKrytNone);
    KRYTrangeU(kKrytNone);
  }
  nrdok = 1;
  int64_t n = 0;
  while (SZUkry(1, 0) == 0) {
    ++n;
    ++nrdok;
  }
  return n;
}

void report(benchmark::State& state, int64_t found, int64_t reads) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(found) / runs;
  state.counters["index_reads"] = static_cast<double>(reads) / runs;
  state.counters["reads_per_hit"] = found ? static_cast<double>(reads) / static_cast<double>(found) : 0;
}

// args: database size, row kind (0 index row, 1 indexed subfield: reads
// the hits).
void BM_EqualLookup(benchmark::State& state) {
  const int docs = static_cast<int>(state.range(0));
  env(docs);
  const int kind = static_cast<int>(state.range(1));
  const std::string key = "S" + std::to_string(docs / 20);
  int64_t found = 0;
  g_reads = 0;
  for (auto _ : state) {
    table({{kind, kind == 0 ? static_cast<int>(SY) : static_cast<int>(A900), "=", key}}, 0);
    found += hits();
  }
  report(state, found, g_reads);
}
BENCHMARK(BM_EqualLookup)
    ->ArgsProduct({{kSmall, kLarge}, {0, 1}})
    ->ArgNames({"docs", "kind"})
    ->Unit(benchmark::kMicrosecond);

// args: mode (0 AND, 1 OR), pair (0: 10% and 1%, 1: 1% and 0.1%, 2: 10%
// and 0.1%, 3: 10% and 64%).
void BM_Merge(benchmark::State& state) {
  env(kLarge);
  static const std::vector<std::vector<Row>> pairs = {
      {{0, XA, "=", "A3"}, {0, XB, "=", "B7"}},
      {{0, XB, "=", "B7"}, {0, XC, "=", "C77"}},
      {{0, XA, "=", "A3"}, {0, XC, "=", "C77"}},
      {{0, XA, "=", "A3"}, {0, XT, "=", "T64"}},
  };
  const int mode = static_cast<int>(state.range(0));
  const auto& rows = pairs[static_cast<size_t>(state.range(1))];
  int64_t found = 0;
  g_reads = 0;
  for (auto _ : state) {
    table(rows, mode);
    found += hits();
  }
  report(state, found, g_reads);
}
BENCHMARK(BM_Merge)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->ArgNames({"or", "pair"})->Unit(benchmark::kMicrosecond);

// 15 rows, every one holding, tested on each document read in order.
void BM_Scan15(benchmark::State& state) {
  env(kLarge);
  const std::vector<Row> rows = {
      {1, A245, "@", "TYTUL*"}, {1, A245, "#", "X"},      {1, A500, "+", ""},         {1, A300, "1", ""},
      {1, A100, "+", ""},       {1, A245, ">", "A"},      {1, A500, "@", "*TEKST*"},  {2, 10002, ">", "900101"},
      {2, 10003, "-", ""},      {1, A300, "<", "9"},      {1, A500, "`", ""},         {1, F500, "$", ""},
      {1, A500, "^", "ZZZ"},    {1, A100, "!", "XYZ"},    {1, C260, "#", "1"},
  };
  int64_t tested = 0;
  for (auto _ : state) {
    table(rows, 0);
    tested += hits(true);
  }
  state.counters["docs_tested_per_s"] = benchmark::Counter(static_cast<double>(tested), benchmark::Counter::kIsRate);
  state.counters["hits"] = static_cast<double>(tested) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Scan15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// args: hits to mark (16000, 32000, 64000), and whether the 32,000 hits of
// T32 are held already.
void BM_Mark(benchmark::State& state) {
  env(kLarge);
  const int64_t n = state.range(0);
  const bool held = state.range(1) != 0;
  int64_t marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LISPOL = 0;
    if (held) {
      table({{0, XT, "=", "T32"}}, 0);
      nrdok = 1;
      while (SZUkry(1, 0) == 0) LISTA[LISPOL++] = nrdok++;
    }
    const int before = LISPOL;
    table({{0, XT, "=", "T" + std::to_string(n / 1000)}}, 0);
    state.ResumeTiming();
    SZUzna();
    marked += LISPOL - before;
  }
  state.counters["marked"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
  state.counters["per_hit"] = benchmark::Counter(static_cast<double>(marked), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mark)
    ->Args({16000, 0})
    ->Args({32000, 0})
    ->Args({64000, 0})
    ->Args({64000, 1})
    ->ArgNames({"hits", "held"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
