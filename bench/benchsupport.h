// What the benchmarks share: a fresh directory of the run's own under
// $TMPDIR (or /tmp, /dev/shm in a smoke run, or a root of the caller's
// choice), made the current directory while the run lasts and removed at
// the end; where benchmarks of the disk keep their files; the smoke run;
// the median of a series; rounds that time our engine and another one side
// by side; the ratios reported for the table that ends `make bench`; the
// end of a generated document.
#pragma once

#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace qelbench {

// The smoke run (QEL_BENCH_SMOKE set, not "0"): the benchmark runs once at
// its smallest size, its files in the temporary directory, to show that it
// still links and runs (the CTest tests labelled bench).  Its figures mean
// nothing.
inline bool smoke() {
  const char* s = std::getenv("QEL_BENCH_SMOKE");
  return s && *s && std::strcmp(s, "0") != 0;
}

// full, or small in a smoke run.
inline int sized(int full, int small) { return smoke() ? small : full; }

// Where the run's own directory goes: $TMPDIR when set; else, in a smoke
// run, memory (/dev/shm) where there is one, so that the journals' syncs
// cost nothing; else /tmp.
inline std::string tempRoot() {
  const char* t = std::getenv("TMPDIR");
  if (t && *t) return t;
  if (smoke() && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

class WorkDir {
 public:
  // prefix: the start of the directory's name, e.g. "qelbench-docs"; root:
  // where it is made (empty: tempRoot()).
  explicit WorkDir(const std::string& prefix, const std::string& root = "") {
    std::string base = !root.empty() ? root : tempRoot();
    std::string tmpl = base + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_, old_;
};

// The headless console with a key file of n Esc keys in the directory:
// every message waits for Esc, and plenty are there, not typed ahead.
inline void headlessWithEscapes(const WorkDir& dir, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "\\Esc\n";
  const std::string keyFile = dir.path() + "/keys";
  FILE* f = std::fopen(keyFile.c_str(), "w");
  if (!f) std::abort();
  std::fwrite(keys.data(), 1, keys.size(), f);
  std::fclose(f);
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_KEYS", keyFile.c_str(), 1);
}

// Where a benchmark of the disk keeps its files: $QEL_BENCH_DIR when set,
// else, with tmpfs, /dev/shm, else the directory of the benchmark's own
// executable (the build tree, on the real disk: /tmp may be a tmpfs); a
// smoke run, which measures nothing, the temporary directory.
inline std::string diskRoot(bool tmpfs) {
  const char* d = std::getenv("QEL_BENCH_DIR");
  if (d && *d) return d;
  if (tmpfs) return "/dev/shm";
  if (smoke()) return tempRoot();
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  std::string p(exe, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Takes the flag --tmpfs out of the arguments: true when it was there.
inline bool takeTmpfsFlag(int& argc, char** argv) {
  bool found = false;
  int k = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tmpfs") == 0) found = true;
    else argv[k++] = argv[i];
  }
  argc = k;
  return found;
}

// What holds path: "tmpfs" (memory) or "disk".
inline const char* fsKind(const std::string& path) {
  struct statfs st;
  if (::statfs(path.c_str(), &st) != 0) return "?";
  return st.f_type == 0x01021994 ? "tmpfs" : "disk";
}

// The median of a series (the mean of the middle two for an even count).
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A positive whole number from the environment, else fallback.
inline int envInt(const char* name, int fallback) {
  const char* n = std::getenv(name);
  int v = n ? std::atoi(n) : 0;
  return v > 0 ? v : fallback;
}

// The seconds f takes.
inline double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Medians of a side-by-side phase: our time, the other engine's time, and
// the ratio ours / other of each round.
struct Paired {
  double ours = 0, other = 0, ratio = 0;
};

// Runs a phase for the rounds, both engines in each, the one that starts
// alternating, so that load from other work falls on both alike.
inline Paired pairedRounds(int rounds, const std::function<void()>& ours, const std::function<void()>& other) {
  std::vector<double> o, s, r;
  for (int round = 0; round < rounds; ++round) {
    double to = 0, ts = 0;
    if (round % 2 == 0) {
      to = seconds(ours);
      ts = seconds(other);
    } else {
      ts = seconds(other);
      to = seconds(ours);
    }
    o.push_back(to);
    s.push_back(ts);
    r.push_back(to / ts);
  }
  return Paired{median(o), median(s), median(r)};
}

// Prints the medians of the phases that ran, in the order given.
inline void printPaired(int rounds, const char* other, const std::map<std::string, Paired>& results,
                        const std::vector<const char*>& phases) {
  const std::string otherHead = std::string(other) + " s";
  std::printf("\nmedians of %d rounds\n%-16s %12s %12s %8s\n", rounds, "phase", "ours s", otherHead.c_str(), "ratio");
  for (const char* p : phases) {
    auto it = results.find(p);
    if (it == results.end()) continue;
    std::printf("%-16s %12.3f %12.3f %8.2f\n", p, it->second.ours, it->second.other, it->second.ratio);
  }
}

// A figure and its unit for a ratio's line: "0.150 s", "66667 doc/s".
inline std::string figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, value >= 1000 ? "%.0f %s" : "%.3g %s", value, unit);
  return text;
}

// One ratio a benchmark measures against a peer (our figure, the peer's,
// their ratio and the goal it is held to, "-" none: "<= 1.0", ">= 0.5"):
// printed as a line of tab-separated fields after the tag QELBENCH-RATIO,
// and appended to the file $QEL_BENCH_RATIOS names, from which the target
// bench prints one table of every ratio after the last benchmark.
inline void reportRatio(const std::string& name, const std::string& ours, const std::string& peer, double ratio,
                        const std::string& goal = "-") {
  char line[512];
  std::snprintf(line, sizeof line, "QELBENCH-RATIO\t%s\t%s\t%s\t%.3f\t%s\n", name.c_str(), ours.c_str(),
                peer.c_str(), ratio, goal.c_str());
  std::fputs(line, stdout);
  std::fflush(stdout);
  const char* file = std::getenv("QEL_BENCH_RATIOS");
  if (!file || !*file) return;
  FILE* f = std::fopen(file, "a");
  if (!f) return;
  std::fputs(line, f);
  std::fclose(f);
}

// Ends a generated document in the record buffer: k entries, its texts
// pos bytes long, entered 240305, never modified, no links.
inline void endDocument(int16_t k, int32_t pos) {
  std::memcpy(OPIdok1.h.entryDate, "240305", 6);
  std::memset(OPIdok1.h.modDate, ' ', 6);
  OPIdok1.h.count = k;
  OPIdok1.h.superior = 0;
  OPIdok1.h.subordinates = 0;
  BUFmy1 = pos;
}

// The seconds since a moment.
inline double secondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes a file whole; throws when it cannot.
inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary);
  f << bytes;
  if (!f) throw std::runtime_error("cannot write " + name);
}

// The options of a benchmark over generated documents: how many, how many
// runs, and a directory to leave the files in ("" none).
struct RunOptions {
  int docs = sized(100000, 1000);
  int runs = sized(3, 1);
  std::string keep;
};

// --docs=N, --runs=R and, when keep is allowed, --keep=DIR; anything else
// throws the usage line.
inline RunOptions parseRunOptions(int argc, char** argv, const std::string& usage, bool keep) {
  RunOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--docs=", 0) == 0) o.docs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--runs=", 0) == 0) o.runs = std::atoi(a.c_str() + 7);
    else if (keep && a.rfind("--keep=", 0) == 0) o.keep = a.substr(7);
    else throw std::runtime_error(usage);
  }
  if (o.docs <= 0 || o.runs <= 0) throw std::runtime_error(usage);
  return o;
}

// Copies every file of the run's directory into keep (none when empty).
inline void keepFiles(const WorkDir& dir, const std::string& keep) {
  if (keep.empty()) return;
  std::filesystem::create_directories(keep);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy(e.path(), keep, std::filesystem::copy_options::overwrite_existing);
}

// The database KAT of the structure with n documents, the text of each
// from document(i), written untimed; loaded(i) runs after a document is in
// the record buffer and before it is saved.  The first and last number.
inline std::pair<int32_t, int32_t> fillDatabase(int n, const char* structure,
                                                const std::function<std::string(int)>& document,
                                                const std::function<void(int)>& loaded = {}) {
  if (!qelfix::build("KAT", structure, 1014).empty()) throw std::runtime_error("cannot build the database");
  if (qelfix::open("KAT", 'w', 0) != 0) throw std::runtime_error("cannot open the database");
  int32_t first = 0, last = 0;
  for (int i = 1; i <= n; ++i) {
    qelfix::Document d;
    if (!qelfix::parseDocument(document(i), d) || !qelfix::load(d)) throw std::runtime_error("bad document");
    if (loaded) loaded(i);
    if (PISZbaz(0, 0) != 0) throw std::runtime_error("cannot save document " + std::to_string(i));
    if (i == 1) first = nrdok;
    last = nrdok;
  }
  qelfix::close();
  return {first, last};
}

// The bare read loop: documents read in number order from the number from
// on until n were read; throws when too many numbers are empty.
inline void readInOrder(int n, int32_t from) {
  int read = 0;
  for (int32_t number = from; read < n; ++number) {
    if (CZYTbaz(0, number) == 0) ++read;
    if (number > 10 * n + 100) throw std::runtime_error("documents missing");
  }
}

// The bare read loop walking every number until the first past the last
// record; throws unless n documents were read.
inline void readToEnd(int n) {
  int read = 0;
  for (int32_t number = 1;; ++number) {
    const int rc = CZYTbaz(0, number);
    if (rc == -1) break;
    if (rc == 0) ++read;
  }
  if (read != n) throw std::runtime_error("documents missing");
}

}  // namespace qelbench
