// What NUX's benchmarks over 100,000 documents of about 1 KB share: the
// structure with 6 indexes, the documents, the bare rewrite loop NUX's
// whole-database passes are held against, and the run of both sides.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "console/KODUJ.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace nuxbench {

inline const char* const kStructure =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60\n"
    "index WY wydawca 40\n"
    "index RO rok 8 flags 01\n"
    "index HP haslo 40\n"
    "index SE seria 40\n"
    "field 100\nsub a index AU\nsub d\n"
    "field 245\nsub a index TY\nsub b\nsub c\n"
    "field 250\nsub a\n"
    "field 260\nsub a\nsub b index WY\nsub c index RO\n"
    "field 300\nsub a\nsub c\n"
    "field 490\nsub a index SE\n"
    "field 500\nsub a\n"
    "field 650\nsub x index HP\n"
    "field 700\nsub a\n";

// About 1 KB, each with Polish letters.
inline std::string document(int n) {
  std::string t = "100 $a Kowalski, Jan " + std::to_string(n % 997) + " $d 1901-1980\n";
  t += "245 $a Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200) +
       " $b szkice z dziejów regionu, jego ludzi, rzemiosła i handlu $c Jan Kowalski ; wstęp Anna Nowak\n";
  t += "250 $a Wyd. " + std::to_string(1 + n % 5) + " popr. i uzup.\n";
  t += "260 $a Warszawa $b Wydawnictwo Naukowe $c " + std::to_string(1950 + n % 70) + "\n";
  t += "300 $a " + std::to_string(100 + n % 400) + " s., [8] k. tabl. $c 24 cm\n";
  t += "490 $a Biblioteka Regionalna ; t. " + std::to_string(n % 90) + "\n";
  t += "500 $a Bibliografia s. " + std::to_string(90 + n % 300) +
       ". Indeks nazwisk i miejscowości. Streszczenie w języku angielskim i niemieckim. "
       "Na okładce i grzbiecie tytuł serii. Wydanie przygotowane na podstawie rękopisu autora "
       "przechowywanego w zbiorach Biblioteki Narodowej, z uzupełnieniami wydawcy.\n";
  t += "650 $x Historia regionalna\n650 $x Miasta " + std::to_string(n % 50) + "\n650 $x Polska\n";
  t += "650 $x Rzemiosło - historia\n650 $x Handel - historia\n";
  t += "700 $a Nowak, Anna\n700 $a Wiśniewski, Piotr\n";
  return t;
}

// The journal's list past which a stretch is committed, as the run's.
constexpr int32_t kStretchBlocks = 160;

// The bare loop: every document read and written back under the journal,
// committed when the list grows as long as the run's stretches; with
// databasePage the texts go through as the database's code page has them
// (as the conversion reads them).
inline void bareLoop(int n, bool databasePage) {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  ZAMbaz(0);
  const int8_t memoryPage = wsklitM;
  if (databasePage) wsklitM = wsklitB[0];
  if (OTWbaz0(0, 0, 'v', 0) != 0) throw std::runtime_error("cannot open the documents");
  int written = 0;
  for (int32_t number = 1;; ++number) {
    const int rc = CZYTbaz(0, number);
    if (rc == -1) break;
    if (rc != 0) continue;
    if (PISZbaz(0, number) != 0) throw std::runtime_error("cannot write " + std::to_string(number));
    ++written;
    if (btKRON.count > kStretchBlocks) {
      ZAMbaz(0);
      if (OTWbaz0(0, 0, 'v', 0) != 0) throw std::runtime_error("cannot reopen the documents");
    }
  }
  ZAMbaz(0);
  wsklitM = memoryPage;
  if (written != n) throw std::runtime_error("documents missing");
}

// Fills a fresh database with --docs documents, then times NUX's pass
// (nuxSide, printed as label) and the bare loop R times each, alternating
// which goes first so that load from other work falls on both alike;
// prints the medians and reports the ratio pass / bare as ratioName.
inline int runAgainstBare(int argc, char** argv, const char* program, const char* workDir, const char* label,
                          const char* ratioName, void (*nuxSide)(), bool databasePage) {
  try {
    const qelbench::RunOptions o = qelbench::parseRunOptions(
        argc, argv, "usage: " + std::string(program) + " [--docs=N] [--runs=R]", false);
    qelbench::WorkDir dir(workDir);
    qelbench::headlessWithEscapes(dir, 1000);
    qelbench::fillDatabase(o.docs, kStructure, document);
    std::vector<double> bare, nux;
    for (int r = 0; r < o.runs; ++r) {
      if (r % 2 == 0) {
        nux.push_back(qelbench::seconds(nuxSide));
        bare.push_back(qelbench::seconds([&] { bareLoop(o.docs, databasePage); }));
      } else {
        bare.push_back(qelbench::seconds([&] { bareLoop(o.docs, databasePage); }));
        nux.push_back(qelbench::seconds(nuxSide));
      }
    }
    const double tn = qelbench::median(nux), tb = qelbench::median(bare);
    const double rn = o.docs / tn, rb = o.docs / tb;
    std::printf("%d documents, %d runs (%s)\n", o.docs, o.runs, qelbench::fsKind(dir.path()));
    std::printf("%-15s%8.3f s  %10.0f doc/s\n", label, tn, rn);
    std::printf("bare loop      %8.3f s  %10.0f doc/s\n", tb, rb);
    qelbench::reportRatio(ratioName, qelbench::figure(rn, "doc/s"), qelbench::figure(rb, "doc/s"), rn / rb, ">= 0.8");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return 1;
  }
}

}  // namespace nuxbench
