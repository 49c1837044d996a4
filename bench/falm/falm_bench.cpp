// FALM against GNU sort on the same records: 10^6 records with keys of 20
// to 60 bytes; both get the same memory budget (FALM's key area of
// 8,090,000 bytes; sort -S 8090000b).  Prints the time ratio at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string g_dir;

void Prepare() {
  if (!g_dir.empty()) return;
  char tmpl[] = "/tmp/falmbench-XXXXXX";
  g_dir = mkdtemp(tmpl);
  std::mt19937 rng(12345);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
  std::string prn = "HEAD\r\n\xE8", txt;
  for (int i = 0; i < 1000000; ++i) {
    std::string key;
    int len = 20 + static_cast<int>(rng() % 41);
    for (int k = 0; k < len; ++k) key += alphabet[rng() % alphabet.size()];
    std::string text = "Record text number " + std::to_string(i) + " with some words";
    prn += key + "\xBA" + text + "\r\n\xBB";
    txt += key + "\t" + text + "\n";
  }
  prn += "\xE8TAIL\r\n";
  std::FILE* f = std::fopen((g_dir + "/BIG.PRN").c_str(), "wb");
  std::fwrite(prn.data(), 1, prn.size(), f);
  std::fclose(f);
  f = std::fopen((g_dir + "/big.txt").c_str(), "wb");
  std::fwrite(txt.data(), 1, txt.size(), f);
  std::fclose(f);
}

int Run(const std::vector<std::string>& args, bool c_locale) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(g_dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    if (c_locale) setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Falm(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (Run({QEL_BIN_DIR "/FALM", "BIG.PRN", "BIG.PSO", "OUT.PRN"}, false) != 0) state.SkipWithError("FALM failed");
  }
}
BENCHMARK(BM_Falm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GnuSort(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (Run({"sort", "-S", "8090000b", "big.txt", "-o", "sorted.txt"}, true) != 0) state.SkipWithError("sort failed");
  }
}
BENCHMARK(BM_GnuSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the real times of the runs to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_name.function_name == "BM_Falm") falm = r.GetAdjustedRealTime();
      if (r.run_name.function_name == "BM_GnuSort") sort = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double falm = 0, sort = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.falm > 0 && reporter.sort > 0)
    std::printf("FALM / GNU sort time ratio: %.2f\n", reporter.falm / reporter.sort);
  if (!g_dir.empty()) Run({"rm", "-rf", g_dir}, false);
  benchmark::Shutdown();
  return 0;
}
