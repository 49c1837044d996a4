// NUX's statistics pass (the counting of document lengths and element
// occurrences behind F2 of the system actions) over 100,000 generated
// documents of about 1 KB, against a bare loop that only reads the same
// documents in number order, in process on the same open database.  Each
// side runs in rounds, alternating which goes first; the medians give
// documents per second, and the ratio statistics / bare goes to the table
// of ratios, held to at least 0.5.  Files live in a fresh directory under
// $TMPDIR (or /tmp); the console is headless.
//
//   qelbench_nuxstats [--docs=N] [--rounds=R]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one round.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/benchsupport.h"
#include "programs/nux/NUX9S.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

const char* kStructure =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60\n"
    "field 100\nsub a index AU\n"
    "field 245\nsub a index TY\nsub b\nsub c\n"
    "field 260\nsub a\nsub b\nsub c\n"
    "field 300\nsub a\nsub c\n"
    "field 500\nsub a\n"
    "field 650\nsub x\n"
    "field 700\nsub a\n";

// About 1 KB: a long note and several subject tracings.
std::string document(int n) {
  std::string t = "100 $a Kowalski, Jan " + std::to_string(n % 997) + "\n";
  t += "245 $a Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200) +
       " $b szkice z dziejów regionu $c Jan Kowalski ; wstęp Anna Nowak\n";
  t += "260 $a Warszawa $b Wydawnictwo Naukowe $c " + std::to_string(1950 + n % 70) + "\n";
  t += "300 $a " + std::to_string(100 + n % 400) + " s. $c 24 cm\n";
  std::string note = "500 $a";
  for (int i = 0; i < 8 + n % 5; ++i) note += " Bibliografia przy rozdziałach, indeks nazwisk i miejscowości " + std::to_string(i) + ".";
  t += note + "\n";
  for (int i = 0; i < 4; ++i) t += "650 $x Historia regionalna " + std::to_string((n + i) % 50) + "\n";
  t += "700 $a Nowak, Anna\n";
  return t;
}

struct Options {
  int docs = qelbench::sized(100000, 1000);
  int rounds = qelbench::sized(5, 1);
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--docs=", 0) == 0) o.docs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--rounds=", 0) == 0) o.rounds = std::atoi(a.c_str() + 9);
    else throw std::runtime_error("usage: qelbench_nuxstats [--docs=N] [--rounds=R]");
  }
  if (o.docs <= 0 || o.rounds <= 0) throw std::runtime_error("usage: qelbench_nuxstats [--docs=N] [--rounds=R]");
  return o;
}

void statisticsPass(int n) {
  NUXlic1();
  if (lidok != n || !licCaly) throw std::runtime_error("the count missed documents");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    qelbench::WorkDir dir("qelbench-nuxstats");
    qelbench::headlessWithEscapes(dir, 10);
    int64_t bytes = 0;
    qelbench::fillDatabase(o.docs, kStructure, document,
                           [&](int) { bytes += BUFmy1 + 6 * OPIdok1.h.count + 22; });
    if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
    const qelbench::Paired p = qelbench::pairedRounds(
        o.rounds, [&] { statisticsPass(o.docs); }, [&] { qelbench::readToEnd(o.docs); });
    qelfix::close();
    const double statsRate = o.docs / p.ours, bareRate = o.docs / p.other;
    std::printf("documents: %d, %.0f bytes each on average\n", o.docs, static_cast<double>(bytes) / o.docs);
    std::printf("bare read loop:   %.0f documents/s (median %.3f s)\n", bareRate, p.other);
    std::printf("statistics pass:  %.0f documents/s (median %.3f s)\n", statsRate, p.ours);
    std::printf("ratio statistics / bare: %.3f%s\n", statsRate / bareRate, statsRate * 2 >= bareRate ? "" : "  (below 0.5)");
    const auto rate = [](double r) { return qelbench::figure(r, "doc/s"); };
    qelbench::reportRatio("nux statistics pass / bare read loop, rates", rate(statsRate), rate(bareRate),
                          statsRate / bareRate, ">= 0.5");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qelbench_nuxstats: %s\n", e.what());
    return 1;
  }
}
