// A batch run over 100,000 documents of about 350 bytes: documents per
// second of a run that replaces a word in one subfield of every document,
// with the document's title keys taken out before and put back after the
// change, and the journal on.  The replacement is a minimal step of this
// benchmark's own in the place of the text-modification step (code 2): the
// same word of the same length changed in place ("alfa" and "beta" turn by
// turn, so that every run changes every document).  Runs in write access
// (one journal over the whole run) and in search-with-modification access
// (the files reopened for writing, and journaled, around each write).  The
// database is filled once, untimed, without the journal, in a fresh
// directory under $TMPDIR (or /tmp).  The console is headless.
//
//   qelbench_batch [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "bench/benchsupport.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kDocs = 100000;
constexpr int kSubfield = 4;  // 245 b, part of the composite title key
constexpr int kTitleIndex = 2;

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
int64_t g_changed = 0;

struct Env {
  qelbench::WorkDir dir{"qelbench-batch"};
  Env() {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    if (!qelfix::build("kat", kBase, 502).empty()) std::abort();
    if (qelfix::open("kat", 'w', 0) != 0) std::abort();
    for (int n = 1; n <= kDocs; ++n) {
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

// One run over every document of the database (the range 1 .. end).
void run(benchmark::State& state, char access) {
  env();
  for (auto _ : state) {
    if (qelfix::open("kat", access, 1) != 0) std::abort();
    LISPOL = -1;
    LISTAp = 1;
    LISTAk = 99999999;
    RDpro = 2;
    g_changed = 0;
    LISpro1(2);
    qelfix::close();
    if (g_changed != kDocs) std::abort();
    std::swap(g_from, g_to);
  }
  state.SetItemsProcessed(state.iterations() * kDocs);
}

void BM_BatchReplaceWrite(benchmark::State& state) { run(state, 'w'); }
BENCHMARK(BM_BatchReplaceWrite)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_BatchReplaceSearchModify(benchmark::State& state) { run(state, 'c'); }
BENCHMARK(BM_BatchReplaceSearchModify)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

// The replacement step: the word g_from at the start of 245 b becomes g_to,
// the title keys following the change.
int LISmod3() {
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (OPIdok1.e[i].element != kSubfield) continue;
    unsigned char* text = BUFOR1 + OPIdok1.e[i].position;
    if (std::memcmp(text, g_from, 4) != 0) return -1;
    KLbaz(0, kTitleIndex, -1);
    std::memcpy(text, g_to, 4);
    KLbaz(1, kTitleIndex, -1);
    ++g_changed;
    return 0;
  }
  return -1;
}

BENCHMARK_MAIN();
