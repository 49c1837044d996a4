// LAX over 10^5 documents: the statistics program itself (the real binary
// on the headless console, driven by a key file) counting every document of
// a catalogue by two subfields (the title's first letter, a copy's kind)
// and writing its results file, against a bare loop that only reads the
// same documents in number order, in process, in the same run and
// directory.  The ratio LAX / bare read loop goes to the table of ratios.
//
//   qelbench_lax [--tmpfs]
//   QEL_BENCH_DOCS=100000   documents
//   QEL_BENCH_ROUNDS=3      rounds, both sides in each
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one round.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

const char* const kStructure =
    "index ID sygnatura 20 flags 10 unique\n"
    "index TY tytul 60\n"
    "field 245 index TY\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub s\n";

const char* const kTitles[] = {"Lalka", "Chłopi", "Ferdydurke", "Przedwiośnie", "Faraon", "Antek", "Wesele"};

std::string document(int i) {
  return "245 $a " + std::string(kTitles[i % 7]) + " " + std::to_string(i) + "\n852 $h A" + std::to_string(i) +
         " $s " + std::to_string(1 + i % 2) + "\n";
}

// The key file of one statistic into the results file name.
void keys(const std::string& name) {
  std::string k = "\\ENTE S N 245 \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE 852 \\ENTE s \\ENTE 2 \\ENTE 0 \\ENTE \\ENTE N D ";
  for (char c : name) k += std::string(1, c) + " ";
  k += "\\ENTE \\F0 \\F0 \\F0\n";
  qelbench::writeFile("laxkeys", k);
}

int round_ = 0;

void lax() {
  const std::string name = "w" + std::to_string(++round_);
  keys(name);
  const std::string path = std::string(QEL_BIN_DIR) + "/LAX";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QEL_KEYS", "laxkeys", 1);
    execl(path.c_str(), path.c_str(), "bazospis", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("LAX failed");
  FILE* f = std::fopen((name + ".wyn").c_str(), "rb");
  if (!f) throw std::runtime_error("LAX wrote no results");
  std::fclose(f);
  std::remove((name + ".wyn").c_str());
}

int g_docs = 0;

void bare() {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  qelbench::readToEnd(g_docs);
  qelfix::close();
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  qelbench::WorkDir dir("qelbench-lax", qelbench::diskRoot(tmpfs));
  qelbench::headlessWithEscapes(dir, 10);
  g_docs = qelbench::envInt("QEL_BENCH_DOCS", qelbench::sized(100000, 1000));
  const int rounds = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(3, 1));
  try {
    qelbench::fillDatabase(g_docs, kStructure, document);
    qelbench::writeFile("bazospis", "SYS\nKsiazki r KAT\n");
    qelbench::writeFile("laxv.hlp", "$Hstb\r\nHELP statystyki\r\n");
    std::printf("files on %s; %d documents, %d rounds\n", qelbench::fsKind(dir.path()), g_docs, rounds);
    const qelbench::Paired p = qelbench::pairedRounds(rounds, lax, bare);
    qelbench::printPaired(rounds, "bare read loop", {{"LAX statistic", p}}, {"LAX statistic"});
    qelbench::reportRatio("LAX statistic of a database / bare read loop", qelbench::figure(p.ours, "s"),
                          qelbench::figure(p.other, "s"), p.ratio, "-");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
