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

struct Options {
  int docs = qelbench::sized(100000, 1000);
  int runs = qelbench::sized(3, 1);
  std::string keep;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--docs=", 0) == 0) o.docs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--runs=", 0) == 0) o.runs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--keep=", 0) == 0) o.keep = a.substr(7);
    else throw std::runtime_error("usage: daq_bench [--docs=N] [--runs=R] [--keep=DIR]");
  }
  if (o.docs <= 0 || o.runs <= 0) throw std::runtime_error("usage: daq_bench [--docs=N] [--runs=R] [--keep=DIR]");
  return o;
}

void write(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary);
  f << bytes;
  if (!f) throw std::runtime_error("cannot write " + name);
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

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The database of n documents, written untimed; the first and last number.
std::pair<int32_t, int32_t> fill(int n) {
  if (!qelfix::build("KAT", kStructure, 1014).empty()) throw std::runtime_error("cannot build the database");
  if (qelfix::open("KAT", 'w', 0) != 0) throw std::runtime_error("cannot open the database");
  int32_t first = 0, last = 0;
  for (int i = 1; i <= n; ++i) {
    qelfix::Document d;
    if (!qelfix::parseDocument(document(i), d) || !qelfix::load(d) || PISZbaz(0, 0) != 0)
      throw std::runtime_error("cannot save document " + std::to_string(i));
    if (i == 1) first = nrdok;
    last = nrdok;
  }
  qelfix::close();
  return {first, last};
}

double bareLoop(int n) {
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open the database");
  const auto start = std::chrono::steady_clock::now();
  int read = 0;
  for (int32_t number = 1; read < n; ++number) {
    if (CZYTbaz(0, number) == 0) ++read;
    if (number > 10 * n + 100) throw std::runtime_error("documents missing");
  }
  const double t = seconds(start);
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
  write("keys", "\\ENTE \\F4 U \\ENTE N N U N " + typed("OUT.MRC") + "\\ENTE T \\F7 " + std::to_string(first) +
                    " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0\n");
  const auto start = std::chrono::steady_clock::now();
  if (run(std::string(QEL_BIN_DIR) + "/DAQ", {"bazospis"}) != 0) throw std::runtime_error("DAQ failed");
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    qelbench::WorkDir dir("qelbench-daq");
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_KEYS", (dir.path() + "/keys").c_str(), 1);
    write("bazospis", "SYS\nKatalog R kat\n");
    write("daqv.hlp", "$Hqel1\r\nHELP operatora\r\n");
    std::filesystem::create_directory("TMP");
    const auto [first, last] = fill(o.docs);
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
        peer = std::min(peer, seconds(start));
      }
    }
    std::ifstream out("OUT.MRC", std::ios::binary | std::ios::ate);
    const long long bytes = static_cast<long long>(out.tellg());
    if (bytes <= 0) throw std::runtime_error("DAQ wrote nothing");
    if (!o.keep.empty()) {
      std::filesystem::create_directories(o.keep);
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        std::filesystem::copy(e.path(), o.keep, std::filesystem::copy_options::overwrite_existing);
    }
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
