// The desk panels' search by criteria against the core's search by the
// same criteria, on one generated catalogue in the same run: 100,000
// documents, each with a key in two indexes (XA: 10 keys of 10,000
// documents each; XB: 100 keys of about 1,000), so that each index holds
// 10^5 entries.  Each round walks every hit forward of
//   AND  XA = A3 and XB = B7 (about 100 hits)
//   OR   XA = A3 or XB = B7 (about 10,900 hits)
// (as many times as QEL_BENCH_WALKS says) with the panel's search (loans::SZUkry over the panel's index list) and
// with the core's (SZUkry over the criteria table planned by MOVkry1),
// and checks that both give the same hits.  The ratios ours / core go to
// the table of ratios.
//
//   qelbench_loanssearch [--tmpfs]
//   QEL_BENCH_DOCS=100000   documents
//   QEL_BENCH_ROUNDS=5      rounds
//   QEL_BENCH_WALKS=50      walks over the hits in each round
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXSZU.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "qelbench_loanssearch: %s\n", what);
  std::exit(1);
}

const char* kStructure =
    "index XA a 20\n"
    "index XB b 20\n"
    "field 100\nsub a\n"
    "field 910\nsub a index XA\n"
    "field 920\nsub a index XB\n";
enum Element { F100, A100, F910, A910, F920, A920 };
enum Position { XA, XB };

uint32_t mix(uint32_t n, uint32_t salt) {
  uint32_t h = n * 2654435761u ^ salt * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return h;
}

void put(int n) {
  const std::pair<int, std::string> e[] = {
      {F100, ""}, {A100, "Dokument " + std::to_string(n)},
      {F910, ""}, {A910, "A" + std::to_string(mix(n, 1) % 10)},
      {F920, ""}, {A920, "B" + std::to_string(mix(n, 2) % 100)},
  };
  int32_t pos = 0;
  int16_t k = 0;
  for (const auto& x : e) {
    OPIdok1.e[k++] = ElementEntry{x.first, static_cast<uint16_t>(pos)};
    if (x.second.empty()) continue;
    std::memcpy(BUFOR1 + pos, x.second.data(), x.second.size());
    pos += static_cast<int32_t>(x.second.size());
    BUFOR1[pos++] = kTextEnd;
  }
  qelbench::endDocument(k, pos);
}

void build(int docs) {
  if (!qelfix::build("kat", kStructure, 1014).empty() || qelfix::open("kat", 'w', 0) != 0) fail("build");
  for (int n = 0; n < docs; ++n) {
    put(n);
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) fail("save");
  }
  qelfix::close();
}

// The books panel's index list over the open catalogue's indexes, as the
// loans programs make it from the description (the hierarchy index left
// out).
void panelIndexes() {
  std::memset(&loans::OPIindC, 0, sizeof loans::OPIindC);
  loans::OPIindD[0].count = 0;
  for (int i = 1; i < OPIind.count; ++i) {
    loans::OPIindC.e[i - 1] = OPIind.e[i];
    loans::OPIindD[0].index[i - 1] = static_cast<uint8_t>(i - 1);
    loans::OPIindD[0].slot[i - 1] = 0;
    ++loans::OPIindD[0].count;
  }
  loans::OPIindC.count = static_cast<int16_t>(OPIind.count - 1);
  loans::EKRllpp = 0;
}

struct Criterion {
  int index;
  const char* text;
};

void panelCriteria(const std::vector<Criterion>& rows, int mode) {
  loans::KryTable& t = loans::KRYT[0];
  std::memset(&t, 0, sizeof t);
  for (const Criterion& c : rows) {
    loans::KryRow& r = t.row[t.count++];
    r.index = static_cast<int16_t>(c.index);
    r.op[0] = '=';
    r.op[1] = ' ';
    loans::INDkod(0, c.index, reinterpret_cast<const uint8_t*>(c.text), static_cast<int>(std::strlen(c.text)),
                  r.key, 72);
  }
  loans::wsklub[0] = mode;
  loans::SZUstart(0);
}

void coreCriteria(const std::vector<Criterion>& rows, int mode) {
  wsklub = mode;
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i);
    KRYnew(r, 0, rows[i].index, '=', ' ');
    int start = 0;
    KODt0(reinterpret_cast<const uint8_t*>(rows[i].text), &start, static_cast<int>(std::strlen(rows[i].text)),
          KRYval(r), 40, 1, 0);
  }
  MOVkry1();
}

std::vector<int32_t> panelHits() {
  std::vector<int32_t> hits;
  loans::nrdok[0] = 0;
  KIERsz = 1;
  loans::SZUstart(0);
  for (;;) {
    ++loans::nrdok[0];
    if (loans::SZUkry() != 0) break;
    hits.push_back(loans::nrdok[0]);
  }
  return hits;
}

std::vector<int32_t> coreHits() {
  std::vector<int32_t> hits;
  MOVkry1();
  nrdok = 1;
  while (SZUkry(1, 0) == 0) hits.push_back(nrdok++);
  return hits;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-loanssearch", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 1000);
  EKRust();
  const int docs = qelbench::envInt("QEL_BENCH_DOCS", qelbench::sized(100000, 2000));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(5, 1));
  const int walks = qelbench::envInt("QEL_BENCH_WALKS", qelbench::sized(50, 1));
  build(docs);
  if (qelfix::open("kat", 'r', 0) != 0) fail("open");
  panelIndexes();
  std::printf("files on %s; %d documents, %d entries in each of two indexes, %d rounds of %d walks\n",
              qelbench::fsKind(dir.path()), docs, docs, rounds, walks);

  struct Phase {
    const char* name;
    int mode;
  };
  const std::vector<Criterion> rows = {{XA, "A3"}, {XB, "B7"}};
  std::map<std::string, qelbench::Paired> results;
  for (const Phase& ph : {Phase{"AND", 0}, Phase{"OR", 1}}) {
    panelCriteria(rows, ph.mode);
    coreCriteria(rows, ph.mode);
    const std::vector<int32_t> ours = panelHits(), theirs = coreHits();
    if (ours != theirs || ours.empty()) fail("the panel's hits differ from the core's");
    std::printf("%s: %zu hits\n", ph.name, ours.size());
    size_t n = 0;
    results[ph.name] = qelbench::pairedRounds(
        rounds,
        [&] {
          for (int w = 0; w < walks; ++w) n += panelHits().size();
        },
        [&] {
          for (int w = 0; w < walks; ++w) n += coreHits().size();
        });
  }
  qelbench::printPaired(rounds, "core search", results, {"AND", "OR"});
  for (const char* p : {"AND", "OR"}) {
    const qelbench::Paired& r = results[p];
    qelbench::reportRatio(std::string("loans panel search ") + p + " / core search", qelbench::figure(r.ours, "s"),
                          qelbench::figure(r.other, "s"), r.ratio, "<= 1.5");
  }
  qelfix::close();
  return 0;
}
