// Exchange text on a generated database of 100,000 documents (built once,
// untimed, in a fresh directory under $TMPDIR or /tmp; headless console):
//   - export as STANDARD and as MARC text: documents and MB per second;
//   - import of the MARC file (read into documents beforehand, untimed) by
//     kind P and S into an empty database and by kind W into a copy of the
//     source, with the journal on: documents per second and the journal
//     restarts.  The journal syncs every write, so the import takes the
//     file's first 20,000 documents to keep the run within minutes.
// A smoke run (QEL_BENCH_SMOKE=1) exports 1,000 documents and imports 500.
//
//   qelbench_exchange [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "bench/benchsupport.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace {
int64_t g_restarts = 0;
int g_journalBlocks = 0;
std::deque<qelfix::Document> g_inputs;
}  // namespace

// The import's reader: the next document laid out into the edit buffer.
// A journal list that shrank since the last input was restarted.
int WPRjedc() {
  if (btKRON.count < g_journalBlocks) ++g_restarts;
  g_journalBlocks = btKRON.count;
  if (g_inputs.empty()) return -1;
  const bool ok = qelfix::load(g_inputs.front());
  g_inputs.pop_front();
  if (!ok) return 1;
  BUFDPR(1);
  return 0;
}

namespace {

const int kDocs = qelbench::sized(100000, 1000);
const int kImported = qelbench::sized(20000, 500);

const char* kStructure =
    "index AU autor 40 flags 02\n"
    "index SY sygn 20 unique\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a\nsub b\n"
    "field 260\nsub c\n"
    "field 500\nsub a\n"
    "field 650\nsub x\n"
    "field 900\nsub a index SY\n";

std::string docText(int n) {
  return "100 $a Autor " + std::to_string(n % 5000) + ", Jan\n" + "245 $a Tytul dokumentu numer " +
         std::to_string(n) + " $b podtytul o 100% dluzszy\n" + "260 $c " + std::to_string(1900 + n % 125) + "\n" +
         "500 $a uwaga numer " + std::to_string(n) +
         " z tekstem dodatkowym, ktory jest na tyle dlugi, ze zbior wymiany musi go przeniesc do wiersza "
         "kontynuacji\n" +
         "650 $x haslo" + std::to_string(n % 300) + "\n" + "900 $a S" + std::to_string(n) + "\n";
}

// MARC exchange text back into documents (continuation lines joined, the
// escapes "~R" and "~~" decoded).
std::vector<qelfix::Document> readMarc(const std::string& text) {
  std::vector<qelfix::Document> docs;
  std::string line;
  auto flush = [&]() {
    if (line.empty()) {
      if (docs.empty() || !docs.back().fields.empty()) docs.emplace_back();
      return;
    }
    qelfix::Occurrence o;
    o.field = line.substr(0, 3);
    for (size_t p = line.find('%'); p != std::string::npos;) {
      const size_t q = line.find('%', p + 1);
      std::string body = line.substr(p + 2, (q == std::string::npos ? line.size() : q) - p - 2);
      if (q != std::string::npos) body.pop_back();
      std::string v;
      for (size_t k = 0; k < body.size(); ++k) {
        if (body[k] == '~' && k + 1 < body.size() && (body[k + 1] == 'R' || body[k + 1] == '~')) {
          v += body[++k] == 'R' ? '%' : '~';
        } else {
          v += body[k];
        }
      }
      o.subs.emplace_back(std::string(1, line[p + 1]), v);
      p = q;
    }
    docs.back().fields.push_back(o);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 7, "\r\n     ") == 0) {
      i += 6;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      flush();
      ++i;
    } else {
      line += text[i];
    }
  }
  flush();
  if (!docs.empty() && docs.back().fields.empty()) docs.pop_back();
  return docs;
}

struct Env {
  qelbench::WorkDir dir{"qelbench-exchange"};
  std::vector<qelfix::Document> marc;
  Env() {
    qelbench::headlessWithEscapes(dir, 1000);
    if (!qelfix::build("src", kStructure, 1014).empty() || qelfix::open("src", 'w', 0) != 0) std::abort();
    for (int n = 0; n < kDocs; ++n) {
      qelfix::Document d;
      if (!qelfix::parseDocument(docText(n), d) || !qelfix::load(d)) std::abort();
      if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) std::abort();
    }
    qelfix::close();
    if (exportAll(1, "src.mrc") <= 0) std::abort();
    std::string text;
    if (!plat::read_file("src.mrc", text)) std::abort();
    marc = readMarc(text);
    if (static_cast<int>(marc.size()) != kDocs) std::abort();
  }
  // Writes every document of src to the file in the form; the file's size.
  int64_t exportAll(int form, const char* file) {
    if (qelfix::open("src", 'r', 0) != 0) std::abort();
    RDwy = form;
    CzyNum = 0;
    EKSdlw = 80;
    FDwy = plat::open(file, O_CREAT | O_WRONLY | O_TRUNC, 0664);
    FDwyTxt = 1;
    // One choice of documents, as the export's selection writes them: a
    // block at a time.
    outputBlocksBegin();
    for (int32_t n = 1;; ++n) {
      const int r = CZYTbaz(0, n);
      if (r == -1) break;
      if (r == 0 && WYP1wpr() != 0) std::abort();
    }
    if (outputBlocksEnd() != 0) std::abort();
    const int64_t size = plat::filelength(FDwy);
    plat::close_settled(FDwy);
    FDwy = -1;
    qelfix::close();
    return size;
  }
};

Env& env() {
  static Env e;
  return e;
}

// arg: 0 STANDARD, 1 MARC.
void BM_Export(benchmark::State& state) {
  Env& e = env();
  int64_t bytes = 0;
  for (auto _ : state) bytes += e.exportAll(static_cast<int>(state.range(0)), "out.txt");
  state.counters["docs_per_s"] = benchmark::Counter(static_cast<double>(kDocs) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// arg: the kind, 0 P, 1 S, 2 W.
void BM_Import(benchmark::State& state) {
  Env& e = env();
  const int kind = static_cast<int>(state.range(0));
  int64_t restarts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = "imp" + std::to_string(kind);
    if (kind == 2) {
      for (const char* ext : {".baz", ".ind", ".org"})
        if (plat::copy_file(std::string("src") + ext, name + ext) != 0) std::abort();
    } else if (!qelfix::build(name, kStructure, 1014).empty()) {
      std::abort();
    }
    if (qelfix::open(name, 'w', 1) != 0) std::abort();
    RDwe = 1;
    RDimp = kind;
    RDimp1 = 12;  // 900 $a
    ZMrob[0] = -1;
    BLwe = 0;
    g_inputs.assign(e.marc.begin(), e.marc.begin() + kImported);
    g_restarts = 0;
    g_journalBlocks = 0;
    state.ResumeTiming();
    int32_t count = 0, errors = 0;
    WPRall1(&count, &errors);
    state.PauseTiming();
    if (count != kImported) std::abort();
    restarts += g_restarts;
    qelfix::close();
    for (const char* ext : {".baz", ".ind", ".org"}) plat::remove(name + ext);
    state.ResumeTiming();
  }
  state.counters["docs_per_s"] = benchmark::Counter(static_cast<double>(kImported) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
  state.counters["restarts"] = static_cast<double>(restarts) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
