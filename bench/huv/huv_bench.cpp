// HUV's staged filling against the core's direct filling of one index of
// --keys keys (default 10^6) from empty, on the real disk (the build tree;
// $QEL_BENCH_DIR overrides, --tmpfs takes /dev/shm), in the same run on the
// same database: 200,000 documents of five words each, the index a key per
// word.  Each round restores the database without keys, then times
//   staged: stage 1 (DOPjedA, the work file huv.rob), biru sorting it into
//           huv1.rob (the program, as the user runs it), stage 3 (DOPjedB:
//           the appends and the rebalance);
//   direct: DOPindw filling the same index document by document;
// the two taking turns to go first.  The ratio direct / staged of each
// round, its median to the table of ratios, held to 3 (the staged path at
// least three times faster).  Also printed: stage 1 documents/s, stage 3
// keys/s, and biru against `LC_ALL=C sort` on the same lines (the sorted
// file's lines, shuffled as stage 1 wrote them).
//
//   huv_bench [--keys=N] [--rounds=R] [--tmpfs]
//
// A smoke run (QEL_BENCH_SMOKE=1) fills 2,000 keys once.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "document/BUFOR.h"
#include "programs/maint/huv/HUV.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/btree.h"
#include "storage/ascii.h"
#include "tests/support/fixture.h"

namespace {

const char* const kStructure =
    "index SL slowa 24 flags 08\n"
    "field 500\nsub a index SL\n";
constexpr int kWords = 5;
const char* const kName = "huvb";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "huv_bench: %s\n", what);
  std::exit(1);
}

// Document n in the record buffer: five words, drawn so that the keys come
// in no order and repeat now and then.
void put(int n) {
  std::string text;
  for (int w = 0; w < kWords; ++w) {
    const uint32_t h = static_cast<uint32_t>((static_cast<uint64_t>(n) * kWords + w) * 2654435761u % 900007u);
    if (w) text += ' ';
    text += "slowo" + std::to_string(h);
  }
  OPIdok1.e[0] = ElementEntry{0, 0};
  OPIdok1.e[1] = ElementEntry{1, 0};
  std::memcpy(BUFOR1, text.data(), text.size());
  int32_t pos = static_cast<int32_t>(text.size());
  BUFOR1[pos++] = kTextEnd;
  qelbench::endDocument(2, pos);
}

std::string readAll(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a program with its arguments, its output to /dev/null; its exit code.
int runProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Phases {
  double stage1 = 0, biru = 0, stage3 = 0;
};

class Bench {
 public:
  Bench(int keys, bool tmpfs, const std::string& keyText)
      : dir_("huv-bench", qelbench::diskRoot(tmpfs)), docs_(keys / kWords) {
    // The console reads its keys from a file of the directory.
    const std::string keyFile = dir_.path() + "/keys";
    std::ofstream(keyFile) << keyText;
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_KEYS", keyFile.c_str(), 1);
    std::printf("huv_bench: %d documents, %d keys, in %s (%s)\n", docs_, docs_ * kWords, dir_.path().c_str(),
                qelbench::fsKind(dir_.path()));
    qelfix::buffers();
    DAJAREB(1, 1);
    if (!qelfix::build(kName, kStructure, 1014).empty() || qelfix::open(kName, 'w', 0) != 0) fail("build");
    for (int i = 0; i < docs_; ++i) {
      put(i);
      if (PISZbaz(0, 0) != 0) fail("PISZbaz");
    }
    qelfix::close();
    for (const char* ext : {".BAZ", ".IND", ".ORG"}) {
      const std::string f = asciiUpper(std::string(kName)) + ext;
      saved_[f] = readAll(f);
    }
  }
  int documents() const { return docs_; }

  // The keys of every run, written before the console starts: the staged
  // path's index name; the direct path's answers (fill the index, errors
  // into the log, from document 1) and the Esc of its closing message; the
  // index name of the stage 1 before the sort comparison; then Esc for any
  // message.
  static std::string keysFor(const std::vector<bool>& stagedFirst) {
    const std::string staged = "slowa\\ENTE ";
    const std::string direct = "T R 1\\ENTE \\Esc ";
    std::string k;
    for (bool s : stagedFirst) k += s ? staged + direct : direct + staged;
    k += staged;
    for (int i = 0; i < 100; ++i) k += "\\Esc ";
    return k;
  }

  void restore() {
    for (const auto& [f, bytes] : saved_) std::ofstream(f, std::ios::binary) << bytes;
    for (const char* f : {"huv.rob", "huv1.rob", "rob.rob", "qel.log", "QELD.LOG"}) std::remove(f);
  }
  // Slot 0's paths in the name buffer, as the menu leaves them.
  void paths() {
    if (qelfix::open(kName, 'r', 0) != 0) fail("open");
    qelfix::close();
    HUVkeepPaths();
  }

  Phases staged() {
    restore();
    paths();
    Phases p;
    p.stage1 = qelbench::seconds([] {
      if (DOPjedA() != 0) fail("stage 1");
    });
    p.biru = qelbench::seconds([] {
      if (runProgram({std::string(QEL_BIN_DIR) + "/biru", "huv.rob", "rob.rob", "huv1.rob", "232", "186", "187",
                      "0", "0", "0"}) != 0)
        fail("biru");
    });
    HUVrestorePaths();
    p.stage3 = qelbench::seconds([] {
      if (DOPjedB() != 0) fail("stage 3");
    });
    return p;
  }
  // The keys the index holds (the two paths must agree).
  static int32_t keyCount() {
    if (qelfix::open(kName, 'r', 0) != 0) fail("open");
    int32_t keys = 0;
    INFORB(id[0][1], "SL", &keys);
    qelfix::close();
    return keys;
  }
  double direct() {
    restore();
    paths();
    return qelbench::seconds([] {
      if (DOPindw(0) != 0) fail("DOPindw");
    });
  }

  // biru and `LC_ALL=C sort` on the same lines: huv.rob's records as
  // lines (the text parts, in the order stage 1 wrote them).
  void sortAgainstGnu(int rounds) {
    restore();
    paths();
    if (DOPjedA() != 0) fail("stage 1");
    const std::string w = readAll("huv.rob");
    std::string lines;
    for (size_t p = 0; p < w.size();) {
      const size_t sep = w.find('\xBA', p);
      const size_t end = w.find('\xBB', p);
      if (sep == std::string::npos || end == std::string::npos) break;
      if (w[p] != '\x0E') lines += w.substr(sep + 1, end - sep - 1);
      p = end + 1;
    }
    std::ofstream("lines.txt", std::ios::binary) << lines;
    const qelbench::Paired r = qelbench::pairedRounds(
        rounds,
        [] {
          std::remove("huv1.rob");
          if (runProgram({std::string(QEL_BIN_DIR) + "/biru", "huv.rob", "rob.rob", "huv1.rob", "232", "186",
                          "187", "0", "0", "0"}) != 0)
            fail("biru");
        },
        [] {
          if (runProgram({"sort", "--parallel=1", "-o", "sorted.txt", "lines.txt"}, {{"LC_ALL", "C"}}) != 0)
            fail("sort");
        });
    std::printf("biru %.3f s, LC_ALL=C sort %.3f s on the same lines: ratio %.2f\n", r.ours, r.other, r.ratio);
    qelbench::reportRatio("huv: biru / LC_ALL=C sort, " + std::to_string(docs_ * kWords) + " lines",
                          qelbench::figure(r.ours, "s"), qelbench::figure(r.other, "s"), r.ratio);
  }

 private:
  qelbench::WorkDir dir_;
  int docs_;
  std::map<std::string, std::string> saved_;
};

int argValue(int argc, char** argv, const char* name, int fallback) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoi(argv[i] + n + 1);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  const int keys = qelbench::smoke() ? 2000 : argValue(argc, argv, "--keys", 1000000);
  const int rounds = qelbench::smoke() ? 1 : argValue(argc, argv, "--rounds", 3);
  std::vector<bool> order;
  for (int r = 0; r < rounds; ++r) order.push_back(r % 2 == 0);
  Bench b(keys, tmpfs, Bench::keysFor(order));
  CZYkom = 1;  // no end-of-stage messages or reminder

  std::vector<double> stagedTimes, directTimes, ratios, s1, s3, sb;
  for (int r = 0; r < rounds; ++r) {
    Phases p;
    double d = 0;
    int32_t stagedKeys = 0, directKeys = 0;
    if (order[r]) {
      p = b.staged();
      stagedKeys = Bench::keyCount();
      d = b.direct();
      directKeys = Bench::keyCount();
    } else {
      d = b.direct();
      directKeys = Bench::keyCount();
      p = b.staged();
      stagedKeys = Bench::keyCount();
    }
    if (stagedKeys != directKeys || stagedKeys == 0) fail("the two paths filled different key counts");
    const double s = p.stage1 + p.biru + p.stage3;
    std::printf("round %d: staged %.3f s (stage 1 %.3f, biru %.3f, stage 3 %.3f), direct %.3f s, direct/staged %.2f\n",
                r + 1, s, p.stage1, p.biru, p.stage3, d, d / s);
    std::fflush(stdout);
    stagedTimes.push_back(s);
    directTimes.push_back(d);
    ratios.push_back(d / s);
    s1.push_back(p.stage1);
    sb.push_back(p.biru);
    s3.push_back(p.stage3);
  }
  const int docs = b.documents();
  const double ratio = qelbench::median(ratios);
  std::printf("\nmedians of %d rounds: staged %.3f s, direct %.3f s, direct/staged %.2f\n", rounds,
              qelbench::median(stagedTimes), qelbench::median(directTimes), ratio);
  std::printf("stage 1: %.0f documents/s; biru %.3f s; stage 3: %.0f keys/s\n", docs / qelbench::median(s1),
              qelbench::median(sb), docs * kWords / qelbench::median(s3));
  qelbench::reportRatio("huv: direct fill / staged fill, " + std::to_string(docs * kWords) + " keys",
                        qelbench::figure(qelbench::median(directTimes), "s"),
                        qelbench::figure(qelbench::median(stagedTimes), "s"), ratio, ">= 3");
  b.sortAgainstGnu(rounds);
  return 0;
}
