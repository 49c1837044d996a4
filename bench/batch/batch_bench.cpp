// A batch run over 5,000 documents of about 350 bytes: documents per
// second of a run that replaces a word in one subfield of every document,
// with the document's title keys taken out before and put back after the
// change, and the journal on.  The step is the text modification (code 2)
// itself, its dialog answered untimed before each run: in 245 b, text
// mode, no condition, the same word of the same length replaced ("alfa"
// and "beta" turn by turn, so that every run changes every document);
// afterwards every document is read back, untimed, to check that it
// changed.  Runs in write access (one journal over the whole run) and in
// search-with-modification access (the files reopened for writing, and
// journaled, around each write).  The database is filled once, untimed,
// without the journal, in a fresh directory under $TMPDIR (or /tmp).  The
// console is headless.
//
//   qelbench_batch [--benchmark_filter=...]
//   QEL_BENCH_DOCS=5000        documents in the database (the default;
//                              1000 in a smoke run, QEL_BENCH_SMOKE=1).
//                              In search-with-modification access every
//                              write waits for the disk (some 30 documents
//                              a second here), so the default keeps that
//                              run to a few minutes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "bench/benchsupport.h"
#include "console/DOS-GET.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace {

int docs() {
  static const int n = qelbench::envInt("QEL_BENCH_DOCS", qelbench::sized(5000, 1000));
  return n;
}
constexpr int kSubfield = 4;  // 245 b, part of the composite title key

// An author index and a title index of composite keys (245 a, then b).
const char* kBase =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\n"
    "field 500\nsub a\n";

// An author, a title whose second part begins with "alfa", a note.
qelfix::Document document(int n) {
  const std::string text = "100 $a Nazwisko " + std::to_string(n % 997) + "\n245 $a Tytuł " + std::to_string(n) +
                           " $b alfa " + std::to_string(n % 101) + "\n500 $a " +
                           std::string(300, static_cast<char>('a' + n % 26)) + "\n";
  qelfix::Document d;
  qelfix::parseDocument(text, d);
  return d;
}

// The word the next run replaces, and its replacement.
const char* g_from = "alfa";
const char* g_to = "beta";

struct Env {
  qelbench::WorkDir dir{"qelbench-batch"};
  Env() {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    if (!qelfix::build("kat", kBase, 502).empty()) std::abort();
    if (qelfix::open("kat", 'w', 0) != 0) std::abort();
    for (int n = 1; n <= docs(); ++n) {
      qelfix::load(document(n));
      if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) std::abort();
    }
    qelfix::close();
  }
};

Env& env() {
  static Env e;
  return e;
}

// The text modification's dialog answered as typed: the elements (245 b),
// text rather than single characters, mode T, no condition, the word and
// its replacement.  Every key must be read.
void answerDialog() {
  const std::string keys = std::string("245 \\ENTE b \\ENTE \\ENTE T T \\ENTE ") + g_from + " \\ENTE " + g_to +
                           " \\ENTE\n";
  const std::string name = env().dir.path() + "/answers";
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  std::fputs(keys.c_str(), f);
  std::fclose(f);
  if (FDskr) std::fclose(FDskr);
  FDskr = std::fopen(name.c_str(), "rb");
  if (!FDskr || LISmod0() != 0) std::abort();
  if (FDskr && std::fgetc(FDskr) != EOF) std::abort();
  if (FDskr) std::fclose(FDskr);
  FDskr = nullptr;
}

// Whether 245 b of every document begins with the word.
bool everyDocumentHas(const char* word) {
  int seen = 0;
  for (int32_t n = 1;; ++n) {
    const int rc = CZYTbaz(0, n);
    if (rc == -1) break;  // past the end of the document file
    if (rc != 0) continue;  // no document starts at n
    bool has = false;
    for (int i = 0; i < OPIdok1.h.count; ++i)
      if (OPIdok1.e[i].element == kSubfield) has = std::memcmp(BUFOR1 + OPIdok1.e[i].position, word, 4) == 0;
    if (!has) return false;
    ++seen;
  }
  return seen == docs();
}

// One run over every document of the database (the range 1 .. end).
void run(benchmark::State& state, char access) {
  env();
  for (auto _ : state) {
    if (qelfix::open("kat", access, 1) != 0) std::abort();
    state.PauseTiming();
    answerDialog();
    state.ResumeTiming();
    LISPOL = -1;
    LISTAp = 1;
    LISTAk = 99999999;
    RDpro = 2;
    LISpro1(2);
    qelfix::close();
    state.PauseTiming();
    if (qelfix::open("kat", 'r', 0) != 0 || !everyDocumentHas(g_to)) std::abort();
    qelfix::close();
    std::swap(g_from, g_to);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * docs());
}

void BM_BatchReplaceWrite(benchmark::State& state) { run(state, 'w'); }
BENCHMARK(BM_BatchReplaceWrite)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_BatchReplaceSearchModify(benchmark::State& state) { run(state, 'c'); }
BENCHMARK(BM_BatchReplaceSearchModify)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
