// 100,000 documents of about 1 KB, held in memory in their stored form: each
// is put into the record buffer, laid out in the edit form (BUFDPR(1)) and
// packed back (BUFCPR).  Reports documents per second (items_per_second).
// The structure comes from a small fixture database made once in a fresh
// directory under $TMPDIR (or /tmp); the console is headless.  A smoke run
// (QEL_BENCH_SMOKE=1) takes 1,000 documents.
//
//   qelbench_layout [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

const int kDocs = qelbench::sized(100000, 1000);

const char* kBase =
    "field 100\n"
    "sub a\n"
    "sub d\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "sub c\n"
    "field 260\n"
    "sub a\n"
    "sub b\n"
    "sub c\n"
    "field 500\n"
    "sub a\n"
    "field 650\n"
    "sub a\n"
    "sub x\n";

// About 1 KB of texts: author, title with Polish letters, publication, a
// long note that wraps over several lines (now and then with a word longer
// than a line and with separators), subject headings.
std::string documentText(int n) {
  std::string t = "100 $a Kowalski-Wiśniewski, Jan " + std::to_string(n % 997) + " $d 1901-1980\n";
  t += "245 $a Żółta łódź podwodna nr " + std::to_string(n) + " $b opowieść o gęślach i jaźni $c oprac. Źdźbło\n";
  t += "260 $a Kraków $b Wydawnictwo Literackie $c " + std::to_string(1950 + n % 70) + "\n";
  std::string note;
  int w = 0;
  while (note.size() < 950) {
    if (n % 7 == 0 && w == 20) note += std::string(90, 'q') + " ";
    else if (w % 11 == 5) note += "||tom" + std::to_string(w) + "\\xBA ";
    else note += "uwaga" + std::to_string((n + w) % 1000) + " zażółć ";
    ++w;
  }
  note.pop_back();  // no blank at the end: packing would drop it
  t += "500 $a " + note + "\n";
  t += "650 $a Literatura polska $x " + std::to_string(n % 53) + " w.\n";
  t += "650 $a Podróże $x Polska\n";
  return t;
}

// One document in its stored form.
struct Stored {
  std::string texts;
  std::vector<ElementEntry> entries;
  DocumentHeader h;
};

struct Env {
  qelbench::WorkDir dir{"qelbench-layout"};
  std::vector<Stored> docs;
  Env() {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    if (!qelfix::build("kat", kBase).empty()) std::abort();
    if (qelfix::open("kat", 'r', 0) != 0) std::abort();
    wsknaz = 0;
    EKRdlw = 80;
    docs.reserve(kDocs);
    size_t bytes = 0;
    for (int n = 0; n < kDocs; ++n) {
      qelfix::Document d;
      if (!qelfix::parseDocument(documentText(n), d) || !qelfix::load(d)) std::abort();
      Stored s;
      s.texts.assign(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
      s.entries.assign(OPIdok1.e, OPIdok1.e + OPIdok1.h.count);
      s.h = OPIdok1.h;
      bytes += s.texts.size();
      docs.push_back(std::move(s));
    }
    // A document must come back whole from the edit form.
    put(docs[7]);
    if (BUFDPR(1) != 0 || BUFCPR() != 0 || OPIdok1.h.count != static_cast<int>(docs[7].entries.size()) ||
        std::memcmp(BUFOR1, docs[7].texts.data(), docs[7].texts.size()) != 0)
      std::abort();
    if (bytes / kDocs < 900 || bytes / kDocs > 1300) std::abort();
  }
  ~Env() { qelfix::close(); }
  static void put(const Stored& s) {
    std::memcpy(BUFOR1, s.texts.data(), s.texts.size());
    BUFmy1 = static_cast<int>(s.texts.size());
    OPIdok1.h = s.h;
    std::memcpy(OPIdok1.e, s.entries.data(), s.entries.size() * sizeof(ElementEntry));
  }
};

Env& env() {
  static Env e;
  return e;
}

void BM_LayoutAndPack(benchmark::State& state) {
  Env& e = env();
  int64_t done = 0;
  for (auto _ : state) {
    for (const Stored& s : e.docs) {
      Env::put(s);
      BUFDPR(1);
      benchmark::DoNotOptimize(BUFCPR());
    }
    done += static_cast<int64_t>(e.docs.size());
  }
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_LayoutAndPack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
