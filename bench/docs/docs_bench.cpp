// On a database of 100,000 documents of about 1 KB: documents saved per
// second with their index keys (search with modification access, journal
// on: every save reopens the files for writing and journals them), and
// documents scanned per second (read one after another).  The database is
// filled once, untimed, in write access without the journal.  Files live in
// a fresh directory under $TMPDIR (or /tmp).  The console is headless.
//
//   qelbench_docs [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "document/BUFOR.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/dbstandins.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kDocs = 100000;

const char* kBase =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "index HA hasla 30 flags 08\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "field 500\n"
    "sub a\n"
    "field 650\n"
    "sub x index HA\n";

// About 1 KB of texts: an author, a title, a long note, subject words.
qelfix::Document document(int n) {
  std::string t = "100 $a Autor " + std::to_string(n % 997) + ", Jan\n";
  t += "245 $a Tytuł dokumentu " + std::to_string(n) + " $b podtytuł " + std::to_string(n % 101) + "\n";
  std::string note;
  while (note.size() < 850) note += "uwaga " + std::to_string(n + static_cast<int>(note.size())) + " ";
  t += "500 $a " + note + "\n";
  t += "650 $x hasło" + std::to_string(n % 53) + " temat" + std::to_string(n % 29) + "\n";
  qelfix::Document d;
  qelfix::parseDocument(t, d);
  return d;
}

struct Env {
  qelbench::WorkDir dir{"qelbench-docs"};
  int written = 0;
  Env() {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    if (!qelfix::build("kat", kBase, 1014).empty()) std::abort();
    if (qelfix::open("kat", 'w', 0) != 0) std::abort();
    while (written < kDocs) save(written + 1);
    qelfix::close();
    if (qelfix::open("kat", 'c', 1) != 0) std::abort();
  }
  ~Env() { qelfix::close(); }
  void save(int n) {
    qelfix::load(document(n));
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) std::abort();
    ++written;
  }
};

Env& env() {
  static Env e;
  return e;
}

void BM_SaveWithKeys(benchmark::State& state) {
  Env& e = env();
  for (auto _ : state) e.save(e.written + 1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveWithKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Scan(benchmark::State& state) {
  env();
  int64_t docs = 0;
  for (auto _ : state) {
    nrdok = 1;
    KIERsz = 1;
    while (CZYTbaz1() == 0) {
      ++docs;
      ++nrdok;
    }
  }
  state.SetItemsProcessed(docs);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
