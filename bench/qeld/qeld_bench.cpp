// QELD on 100,000 documents: the print-out program printing them with a
// catalogue-card format (headings, wrapped title and note, numbered subject
// tracings, the document number at the foot) against a bare loop that
// only reads the same documents in number order, in process.  Each side
// runs three times; the best time of each gives documents per second, and
// the ratio card / bare is printed (the card run should keep at least half
// the bare loop's rate).  QELD with a format that prints nothing shows
// what its own document loop costs besides the reading.  The ratios go to
// the table of ratios, card / bare held to 0.5.  Files live in a fresh
// directory under $TMPDIR (or /tmp); the console is headless.
//
//   qeld_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run unless
// told otherwise.
//
// --keep copies the database, the format and the print file into DIR for a
// look at them (or a profile of QELD alone).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace {

const char* kStructure =
    "field 100\nsub a\n"
    "field 245\nsub a\nsub b\nsub c\n"
    "field 250\nsub a\n"
    "field 260\nsub a\nsub b\nsub c\n"
    "field 300\nsub a\nsub c\n"
    "field 490\nsub a\n"
    "field 500\nsub a\n"
    "field 650\nsub x\n"
    "field 700\nsub a\n";

// A catalogue card: the heading, the title paragraph wrapped at 60
// columns, the imprint, the collation and series, the note, the numbered
// subject tracings in upper case and the added authors, the document
// number at the foot and a form feed.
const char* kCard =
    "<K><PD><Ozer><40><K>"
    "<Np>100<K><Npp>a<K><PPj><Dpp><crlf><K>"
    "<Np>245<K><PjI>   <K><Npp>a<K><PPj><Bpp><Ofun><2><60><K>"
    "<Npp>b<K><PPj> : <Bpp><Ofun><2><60><K><Npp>c<K><PPj> / <Bpp><Ofun><2><60><K>"
    "<Np>250<K><Npp>a<K><PPj>. - <Dpp><K>"
    "<Np>260<K><Npp>a<K><PPj>. - <Dpp><K><Npp>b<K><PPj> : <Dpp><K><Npp>c<K><PPj>, <Dpp><K>"
    "<Np>300<K><PjI><crlf>   <K><Npp>a<K><PPj><Dpp><K><Npp>c<K><PPj> ; <Dpp><K>"
    "<Np>490<K><PjI>. - (<K><PjK>)<K><Npp>a<K><PPj><Dpp><K>"
    "<Np>500<K><PjI><crlf>   <K><Npp>a<K><PPj><Bpp><Ofun><2><60><K>"
    "<Np>650<K><PjI><crlf><crlf>   <K><PwpI><crlf><crlf>   <K><PwsI> <K><PwoI> <K>"
    "<Npp>x<K><PPj><Onast><40><Odrr><40>. <Bpp><Ofun><7><0><Ocbuf><0><K>"
    "<Np>700<K><PjI><crlf>   <K><PwpI><crlf>   <K><PwsI>; <K><PwoI>; <K><Npp>a<K><PPj><Dpp><K>"
    "<KD><crlf><crlf>Nr <Odrx><0><0><0><crlf><ff><K><EP>";

// A format whose sections print nothing: QELD reads and walks every
// document.
const char* kNothing = "<K><PD><K><Np>100<K><KD><K><EP>";

std::string document(int n) {
  std::string t = "100 $a Kowalski, Jan " + std::to_string(n % 997) + "\n";
  t += "245 $a Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200) +
       " $b szkice z dziejów regionu $c Jan Kowalski ; wstęp Anna Nowak\n";
  t += "250 $a Wyd. " + std::to_string(1 + n % 5) + "\n";
  t += "260 $a Warszawa $b Wydawnictwo Naukowe $c " + std::to_string(1950 + n % 70) + "\n";
  t += "300 $a " + std::to_string(100 + n % 400) + " s. $c 24 cm\n";
  t += "490 $a Biblioteka Regionalna\n";
  t += "500 $a Bibliografia s. " + std::to_string(90 + n % 300) + "-" + std::to_string(95 + n % 300) +
       ". Indeks nazwisk i miejscowości\n";
  t += "650 $x Historia regionalna\n650 $x Miasta " + std::to_string(n % 50) + "\n650 $x Polska\n";
  t += "700 $a Nowak, Anna\n";
  return t;
}

// The processor time of the last run (user and system), seconds.
double g_cpu = 0;

// Runs a program of the build with the arguments; its exit code.
int run(const std::string& program, const std::vector<std::string>& args) {
  const std::string path = std::string(QEL_BIN_DIR) + "/" + program;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("cannot run " + program);
  g_cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The processor time of this process so far, seconds.
double processor() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The bare loop: every document read in number order, as QELD's number
// order reads them.
double bareLoop(int n) {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  const auto start = std::chrono::steady_clock::now();
  const double cpu = processor();
  qelbench::readInOrder(n, 5);
  const double t = qelbench::secondsSince(start);
  g_cpu = processor() - cpu;
  qelfix::close();
  return t;
}

// QELD with the format of the name over every document.
double qeldRun(const std::string& format) {
  std::remove("KAT.PRN");
  qelbench::writeFile("QELD.PAR", "KAT#0##2#T#1#" + format + "#1#*#N###");
  const auto start = std::chrono::steady_clock::now();
  if (run("QELD", {}) != 0) throw std::runtime_error("QELD failed with " + format);
  return qelbench::secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: qeld_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-qeld");
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    qelbench::writeFile("keys", "\\Esc \\Esc\n");
    setenv("QEL_KEYS", (dir.path() + "/keys").c_str(), 1);
    qelbench::fillDatabase(o.docs, kStructure, document);
    qelbench::writeFile("OPAACARD.SFO", std::string("$$$\r\n") + kCard);
    qelbench::writeFile("OPAANIC.SFO", std::string("$$$\r\n") + kNothing);
    if (run("HOLT", {"OPAACARD", "EP", "0"}) != 0 || run("HOLT", {"OPAANIC", "EP", "0"}) != 0)
      throw std::runtime_error("HOLT failed");
    double bare = 1e30, card = 1e30, empty = 1e30, bareCpu = 1e30, cardCpu = 1e30, emptyCpu = 1e30;
    for (int i = 0; i < o.runs; ++i) {
      bare = std::min(bare, bareLoop(o.docs));
      bareCpu = std::min(bareCpu, g_cpu);
      empty = std::min(empty, qeldRun("NIC"));
      emptyCpu = std::min(emptyCpu, g_cpu);
      card = std::min(card, qeldRun("CARD"));
      cardCpu = std::min(cardCpu, g_cpu);
    }
    qelbench::keepFiles(dir, o.keep);
    std::ifstream prn("KAT.PRN", std::ios::binary | std::ios::ate);
    const double bareRate = o.docs / bare, cardRate = o.docs / card;
    std::printf("documents: %d, print file: %lld bytes\n", o.docs, static_cast<long long>(prn.tellg()));
    std::printf("bare read loop: %.0f documents/s (%.3f s, processor %.3f s)\n", bareRate, bare, bareCpu);
    std::printf("QELD, no output: %.0f documents/s (%.3f s, processor %.3f s)\n", o.docs / empty, empty, emptyCpu);
    std::printf("card format:    %.0f documents/s (%.3f s, processor %.3f s)\n", cardRate, card, cardCpu);
    std::printf("ratio card / bare: %.3f%s (by processor time %.3f)\n", cardRate / bareRate,
                cardRate * 2 >= bareRate ? "" : "  (below 0.5)", bareCpu / cardCpu);
    std::printf("ratio card / QELD with no output: %.3f (by processor time %.3f)\n", empty / card, emptyCpu / cardCpu);
    const auto rate = [](double r) { return qelbench::figure(r, "doc/s"); };
    qelbench::reportRatio("qeld card / bare read loop, rates", rate(cardRate), rate(bareRate), cardRate / bareRate,
                          ">= 0.5");
    qelbench::reportRatio("qeld card / bare read loop, processor-time rates", qelbench::figure(cardCpu, "s"),
                          qelbench::figure(bareCpu, "s"), bareCpu / cardCpu);
    qelbench::reportRatio("qeld card / QELD no output, rates", rate(cardRate), rate(o.docs / empty), empty / card);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qeld_bench: %s\n", e.what());
    return 1;
  }
}
