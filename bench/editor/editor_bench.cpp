// Typing into a document of about 60 KB in the edit form: each key goes
// through the editor as from the keyboard (cursor normalisation, the key's
// command, the row redrawn, the paragraph reflowed and the window redrawn
// when the row fills) on the headless console.  The cursor types words into
// a long note in the middle of the document, so that every filled row
// carries words down the rest of the paragraph.  Reports keys per second
// (items_per_second); the document is laid out afresh every 2000 keys,
// outside the timing.
//
//   qelbench_editor [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/benchsupport.h"
#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kNotes = 55;
constexpr int kKeysPerLayout = 2000;

const char* kBase =
    "field 100\n"
    "sub a\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "field 500\n"
    "sub a\n";

// About 60 KB in the edit form: an author, a title and 55 notes of about
// 1230 characters, each some 16 rows long.
std::string documentText() {
  std::string t = "100 $a Kowalski-Wiśniewski, Jan\n245 $a Żółta łódź podwodna $b opowieść o gęślach\n";
  for (int n = 0; n < kNotes; ++n) {
    std::string note;
    for (int w = 0; note.size() < 1230; ++w) note += "uwaga" + std::to_string((n * 31 + w) % 1000) + " zażółć ";
    note.pop_back();
    t += "500 $a " + note + "\n";
  }
  return t;
}

struct Env {
  qelbench::WorkDir dir{"qelbench-editor"};
  qelfix::Document doc;
  Env() {
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    EKRust();
    if (!qelfix::build("kat", kBase).empty()) std::abort();
    if (qelfix::open("kat", 'r', 0) != 0) std::abort();
    if (!qelfix::parseDocument(documentText(), doc)) std::abort();
    layOut();
    if (BUFmy < 60000 || BUFmy > 62000) std::abort();
  }
  ~Env() { qelfix::close(); }
  // The document laid out for editing, the cursor at the start of the
  // middle note, the edit started.
  void layOut() {
    if (!qelfix::load(doc)) std::abort();
    wsknaz = 0;
    EKRdlw = 80;
    BUFpe = 0;
    BUFDPR(1);
    wprmod = 1;
    MODstart(0);
    BUFxy = ADRtre(2 + 2 * (kNotes / 2) + 2);
    MODready();
  }
};

Env& env() {
  static Env e;
  return e;
}

void BM_TypeIntoLongDocument(benchmark::State& state) {
  Env& e = env();
  static const char kWord[] = "abcde ";
  int64_t keys = 0;
  int sinceLayout = 0;
  e.layOut();
  for (auto _ : state) {
    if (sinceLayout == kKeysPerLayout) {
      state.PauseTiming();
      e.layOut();
      sinceLayout = 0;
      state.ResumeTiming();
    }
    MODkey(kWord[keys % 6]);
    MODready();
    ++keys;
    ++sinceLayout;

  }
  state.SetItemsProcessed(keys);
}
BENCHMARK(BM_TypeIntoLongDocument)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
