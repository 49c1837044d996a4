// DAQ on 100,000 documents: the exchange program exporting them as ISO 2709
// records with the leader (kind 6) in UTF-8, against yaz-marcdump reading
// DAQ's output file and writing it again as ISO 2709 ("-i marc -o marc"),
// in the same run.  Each side runs three times; the best time of each gives
// records per second, and the ratio DAQ / yaz-marcdump of the times is
// printed (goal: at most 1.5).  A bare loop that only reads the same
// documents in number order, in process, is printed beside.  Files live in
// a fresh directory under $TMPDIR (or /tmp); the console is headless.
//
//   daq_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run; without
// yaz-marcdump only DAQ and the bare loop are measured.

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
    "field LDR\nsub b\nsub c\nsub d\nsub h\n"
    "field 001\nsub a\n"
    "field 008\nsub a\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a\nsub b\nsub c\n"
    "field 260\nsub a\nsub b\nsub c\n"
    "field 300\nsub a\nsub c\n"
    "field 650\nsub \\xFC\nsub a\n"
    "field 700\nsub \\xFC\nsub a\n";

std::string document(int n) {
  std::string t = "LDR $b n $c a $d m $h +4500\n";
  t += "001 $a b" + std::to_string(n) + "\n";
  t += "008 $a 240305s" + std::to_string(1950 + n % 70) + "++++pl+++++++++++000+1+pol+d\n";
  t += "100 $\xFC 1 $a Kowalski, Jan " + std::to_string(n % 997) + ".\n";
  t += "245 $\xFC 10 $a Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200) +
       " : $b szkice z dziejów regionu / $c Jan Kowalski ; wstęp Anna Nowak.\n";
  t += "260 $a Warszawa : $b Wydawnictwo Naukowe, $c " + std::to_string(1950 + n % 70) + ".\n";
  t += "300 $a " + std::to_string(100 + n % 400) + " s. ; $c 24 cm.\n";
  t += "650 $\xFC .4 $a Historia regionalna.\n650 $\xFC .4 $a Miasta " + std::to_string(n % 50) +
       " ~'Zurych.\n650 $\xFC .4 $a Polska.\n";
  t += "700 $\xFC 1 $a Nowak, Anna.\n";
  return t;
}

// Runs a program (a path, or a name found through PATH) with its standard
// output to the file (or /dev/null); its exit code, -1 when it could not run.
int run(const std::string& program, const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
    std::freopen("/dev/null", "w", stderr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double bareLoop(int n) {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  const auto start = std::chrono::steady_clock::now();
  qelbench::readInOrder(n, 1);
  const double t = qelbench::secondsSince(start);
  qelfix::close();
  return t;
}

std::string typed(const std::string& s) {
  std::string out;
  for (char c : s) out += std::string(1, c) + " ";
  return out;
}

// DAQ exporting the range as kind 6 in UTF-8 into OUT.MRC.
double daqRun(int32_t first, int32_t last) {
  std::remove("OUT.MRC");
  qelbench::writeFile("keys", "\\ENTE \\F4 U \\ENTE N N U N " + typed("OUT.MRC") + "\\ENTE T \\F7 " + std::to_string(first) +
                    " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0\n");
  const auto start = std::chrono::steady_clock::now();
  if (run(std::string(QEL_BIN_DIR) + "/DAQ", {"bazospis"}) != 0) throw std::runtime_error("DAQ failed");
  return qelbench::secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: daq_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-daq");
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_KEYS", (dir.path() + "/keys").c_str(), 1);
    qelbench::writeFile("bazospis", "SYS\nKatalog R kat\n");
    qelbench::writeFile("daqv.hlp", "$Hqel1\r\nHELP operatora\r\n");
    std::filesystem::create_directory("TMP");
    const auto [first, last] = qelbench::fillDatabase(o.docs, kStructure, document);
    const int probe = run("yaz-marcdump", {"-V"});
    const bool yaz = probe >= 0 && probe != 127;
    double bare = 1e30, daq = 1e30, peer = 1e30;
    for (int i = 0; i < o.runs; ++i) {
      bare = std::min(bare, bareLoop(o.docs));
      daq = std::min(daq, daqRun(first, last));
      if (yaz) {
        const auto start = std::chrono::steady_clock::now();
        if (run("yaz-marcdump", {"-i", "marc", "-o", "marc", "OUT.MRC"}, "YAZ.MRC") != 0)
          throw std::runtime_error("yaz-marcdump failed");
        peer = std::min(peer, qelbench::secondsSince(start));
      }
    }
    std::ifstream out("OUT.MRC", std::ios::binary | std::ios::ate);
    const long long bytes = static_cast<long long>(out.tellg());
    if (bytes <= 0) throw std::runtime_error("DAQ wrote nothing");
    qelbench::keepFiles(dir, o.keep);
    std::printf("documents: %d (numbers %d to %d), output: %lld bytes\n", o.docs, first, last, bytes);
    std::printf("bare read loop: %.0f documents/s (%.3f s)\n", o.docs / bare, bare);
    std::printf("DAQ kind 6 UTF-8: %.0f records/s (%.3f s)\n", o.docs / daq, daq);
    const auto rate = [](double r) { return qelbench::figure(r, "rec/s"); };
    if (yaz) {
      std::printf("yaz-marcdump -i marc -o marc: %.0f records/s (%.3f s)\n", o.docs / peer, peer);
      std::printf("ratio of times DAQ / yaz-marcdump: %.3f%s\n", daq / peer, daq <= 1.5 * peer ? "" : "  (above 1.5)");
      qelbench::reportRatio("daq export kind 6 / yaz-marcdump rewrite, times", rate(o.docs / daq),
                            rate(o.docs / peer), daq / peer, "<= 1.5");
    } else {
      std::printf("yaz-marcdump not found: no comparison\n");
    }
    qelbench::reportRatio("daq export kind 6 / bare read loop, rates", rate(o.docs / daq), rate(o.docs / bare),
                          bare / daq);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "daq_bench: %s\n", e.what());
    return 1;
  }
}
