// FALM against GNU sort on the same records, like with like: FALM with
// coding 0 (keys compared as bytes) against `LC_ALL=C sort` on the same key
// field, one thread each, the same memory.
//
//   falm_bench [--sizes=1000000,20000000] [--runs=3] [--dir=PARENT]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 10,000 records once, in the
// temporary directory (qelbench::tempRoot).
//
// For each size the bench writes a print file (records of key, sep2, text,
// sep3; no head, no tail) and a text file of the same lines (key, tab,
// rest): FALM's text of a record is the text file's whole line, so both
// programs must write the same bytes.  Then it times FALM and sort in
// interleaved pairs, the order inside a pair alternating, so that load from
// other work on the machine falls on both alike.  sort gets `-S` equal to
// the peak resident memory of FALM's first run and keeps its temporary files
// beside FALM's work files.  After every pair the two outputs are compared
// byte for byte.  It prints each pair and the median ratio FALM time / sort
// time of each size, each also to the table of ratios (held to 0.8).
//
// The files live in a fresh directory under PARENT, by default the folder of
// this program (the build tree, on the real disk rather than a tmpfs /tmp),
// removed at the end.  Size 2*10^7 needs about 12 GB of disk.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/benchsupport.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  std::vector<long> sizes = {1000000, 20000000};
  int runs = 3;
  std::string parent;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: falm_bench [--sizes=N[,N...]] [--runs=R] [--dir=PARENT]\n");
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  if (qelbench::smoke()) {
    o.sizes = {10000};
    o.runs = 1;
    o.parent = qelbench::tempRoot();
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--sizes=", 0) == 0) {
      o.sizes.clear();
      std::string list = a.substr(8);
      for (size_t p = 0; p <= list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        long n = std::atol(list.substr(p, q - p).c_str());
        if (n <= 0) Usage();
        o.sizes.push_back(n);
        p = q + 1;
      }
    } else if (a.rfind("--runs=", 0) == 0) {
      o.runs = std::atoi(a.c_str() + 7);
      if (o.runs <= 0) Usage();
    } else if (a.rfind("--dir=", 0) == 0) {
      o.parent = a.substr(6);
    } else {
      Usage();
    }
  }
  if (o.parent.empty()) o.parent = fs::read_symlink("/proc/self/exe").parent_path().string();
  return o;
}

// A directory of the bench's own, removed at the end.
class WorkDir {
 public:
  explicit WorkDir(const std::string& parent) {
    std::string tmpl = parent + "/falm-bench-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a directory under " + parent);
    path_ = buf.data();
  }
  ~WorkDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// IN.PRN for FALM and IN.TXT for sort.  Keys of 20 to 60 letters, digits and
// blanks, drawn at random (practically never twice the same).
void Generate(const WorkDir& dir, long records) {
  std::mt19937_64 rng(12345);
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  std::FILE* prn = std::fopen(dir.file("IN.PRN").c_str(), "wb");
  std::FILE* txt = std::fopen(dir.file("IN.TXT").c_str(), "wb");
  if (!prn || !txt) throw std::runtime_error("cannot write the input files");
  std::fputc(0xE8, prn);  // sep1: the records begin
  std::string key, line;
  for (long i = 0; i < records; ++i) {
    key.clear();
    int len = 20 + static_cast<int>(rng() % 41);
    for (int k = 0; k < len; ++k) key += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    line = key + "\tRecord text number " + std::to_string(i) + "\n";
    std::fwrite(key.data(), 1, key.size(), prn);
    std::fputc(0xBA, prn);  // sep2
    std::fwrite(line.data(), 1, line.size(), prn);
    std::fputc(0xBB, prn);  // sep3
    std::fwrite(line.data(), 1, line.size(), txt);
  }
  std::fputc(0xE8, prn);  // sep1: the records end
  bool ok = std::fclose(prn) == 0;
  if (std::fclose(txt) != 0 || !ok) throw std::runtime_error("cannot write the input files");
}

struct Timed {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs a program in the directory, its output to /dev/null.  The data that
// earlier runs left to be written goes to the disk first, untimed, so that
// no run pays for another's writes.
Timed Run(const WorkDir& dir, const std::vector<std::string>& args) {
  std::fflush(stdout);
  ::sync();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) _exit(127);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("cannot run " + args[0]);
  Timed t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.peak_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed, status " + std::to_string(status));
  return t;
}

bool SameFiles(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    size_t na = std::fread(ba.data(), 1, ba.size(), fa);
    size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0) same = false;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// Removes what the runs of a pair leave, so that every pair starts alike.
void Clean(const WorkDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (name != "IN.PRN" && name != "IN.TXT") fs::remove_all(entry.path());
  }
}

// The machine's load averages (1, 5 and 15 minutes), printed beside the
// figures: other work on the machine shows in them.
std::string Load() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  double a = 0, b = 0, c = 0;
  if (!f) return "?";
  int got = std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
  std::fclose(f);
  if (got != 3) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
  return text;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
  double ratio = 0, falm = 0, sort = 0;
};

Medians BenchSize(const Options& o, long records) {
  WorkDir dir(o.parent);
  std::printf("\n%ld records, files in %s, load %s\n", records, dir.path().c_str(), Load().c_str());
  Generate(dir, records);
  const std::vector<std::string> falm = {FALM_PATH, "IN.PRN", "CZYT.PSO", "OUT.PRN", "232", "186", "187", "0", "0"};
  long falm_peak = 0;
  std::vector<double> ratios, falmTimes, sortTimes;
  for (int pair = 0; pair < o.runs; ++pair) {
    Clean(dir);
    Timed f, s;
    // The first pair runs FALM first: its peak memory is sort's budget.
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == (pair % 2 == 0)) {
        f = Run(dir, falm);
        if (falm_peak == 0) falm_peak = f.peak_kib;
      } else {
        s = Run(dir, {"sort", "--parallel=1", "-S", std::to_string(falm_peak) + "K", "-T", dir.path(), "-t", "\t",
                      "-k1,1", "IN.TXT", "-o", "SORTED.TXT"});
      }
    }
    if (!SameFiles(dir.file("OUT.PRN"), dir.file("SORTED.TXT")))
      throw std::runtime_error("FALM and sort wrote different outputs");
    ratios.push_back(f.seconds / s.seconds);
    falmTimes.push_back(f.seconds);
    sortTimes.push_back(s.seconds);
    std::printf("  pair %d: FALM %.2f s (peak %ld KiB), sort %.2f s (peak %ld KiB), ratio %.3f, load %s\n", pair + 1,
                f.seconds, f.peak_kib, s.seconds, s.peak_kib, ratios.back(), Load().c_str());
  }
  Medians m{Median(ratios), Median(falmTimes), Median(sortTimes)};
  std::printf("%ld records: median FALM / sort time ratio %.3f (sort -S %ldK)\n", records, m.ratio, falm_peak);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = ParseOptions(argc, argv);
  std::vector<Medians> medians;
  try {
    for (long n : o.sizes) medians.push_back(BenchSize(o, n));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "falm_bench: %s\n", e.what());
    return 1;
  }
  std::printf("\nFALM / GNU sort median time ratio:");
  for (size_t i = 0; i < o.sizes.size(); ++i) std::printf(" %ld records %.3f;", o.sizes[i], medians[i].ratio);
  std::printf("\n");
  for (size_t i = 0; i < o.sizes.size(); ++i)
    qelbench::reportRatio("falm " + std::to_string(o.sizes[i]) + " records / GNU sort",
                          qelbench::figure(medians[i].falm, "s"), qelbench::figure(medians[i].sort, "s"),
                          medians[i].ratio, "<= 0.8");
  return 0;
}
