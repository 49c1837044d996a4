// Documents of about 1 KB beside SQLite: saving a document with its index
// keys, and reading every document one after another.  Each phase runs
// several rounds; in every round both engines run it, the one that starts
// alternating, and the median ratio of the rounds (our time / SQLite's) is
// printed with the median times.
//   - ours: a database of N documents (filled once, untimed, in write
//     access without the journal); saves in search with modification
//     access with the journal (letter V): every save reopens the document
//     file and then the index file for writing, each under its journal,
//     and closes both together as one commit (as the cataloguing program
//     saves a new document);
//     saves in groups (10 or 100 documents) run inside one SaveGroup, the
//     group's documents and keys closing as one commit, as the runs that
//     save many documents group them;
//     the scan reads document after document (CZYTbaz1);
//   - SQLite: the same document records in a table (rowid, record) and
//     their keys in a WITHOUT ROWID table (index, key, reference), key
//     lengths as in our indexes; journal_mode DELETE, synchronous FULL, one
//     transaction per save (per group in the grouped phases); the scan
//     reads every record in rowid order in one read transaction.
// The console is headless.
//
// Beside the times, the processor time (user and system) each engine
// spent in a round is printed, its median per phase: waits for the disk do
// not count in it, so it shows the work of a save when other programs load
// the machine and make the times vary.
//
// The ratios go to the table of ratios: the save's held to 1.3, the group
// of 100's to 1.0.
//
//   qelbench_docs [--tmpfs] [--benchmark_filter=...]
//   QEL_BENCH_DOCS=100000      documents in the database (the default;
//                              1000 in a smoke run, QEL_BENCH_SMOKE=1)
//   QEL_BENCH_SAVES=200        saves per round (the default; 10 in a smoke
//                              run)
//   QEL_BENCH_ROUNDS=5         rounds per phase (the default; 1 in a smoke
//                              run)
//   QEL_BENCH_DIR=dir          where the files go; by default beside the
//                              executable (the real disk), /dev/shm with
//                              --tmpfs
//   QEL_BENCH_ONLY=ours        runs only our engine's side of each phase
//                              (or sqlite: only SQLite's), both databases
//                              filled as always: for counting one side's
//                              system calls (strace -c) or profiling it;
//                              the ratios then mean nothing and are not
//                              reported

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/dosfile.h"
#include "document/BUFOR.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace {

int docCount() {
  static const int n = qelbench::envInt("QEL_BENCH_DOCS", qelbench::sized(100000, 1000));
  return n;
}
int savesPerRound() {
  static const int n = qelbench::envInt("QEL_BENCH_SAVES", qelbench::sized(200, 10));
  return n;
}
int rounds() {
  static const int n = qelbench::envInt("QEL_BENCH_ROUNDS", qelbench::sized(5, 1));
  return n;
}

const char* kBase =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "index HA hasla 30 flags 08\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "field 500\n"
    "sub a\n"
    "field 650\n"
    "sub x index HA\n";

// About 1 KB of texts: an author, a title, a long note, subject words.
struct Texts {
  std::string author, title, subtitle, note, subject;
};
Texts texts(int n) {
  Texts t;
  t.author = "Autor " + std::to_string(n % 997) + ", Jan";
  t.title = "Tytul dokumentu " + std::to_string(n);
  t.subtitle = "podtytul " + std::to_string(n % 101);
  while (t.note.size() < 850) t.note += "uwaga " + std::to_string(n + static_cast<int>(t.note.size())) + " ";
  t.subject = "haslo" + std::to_string(n % 53) + " temat" + std::to_string(n % 29);
  return t;
}

qelfix::Document document(int n) {
  Texts x = texts(n);
  std::string t = "100 $a " + x.author + "\n";
  t += "245 $a " + x.title + " $b " + x.subtitle + "\n";
  t += "500 $a " + x.note + "\n";
  t += "650 $x " + x.subject + "\n";
  qelfix::Document d;
  qelfix::parseDocument(t, d);
  return d;
}

// The record our document file stores for document n.
std::string record(int n) {
  qelfix::load(document(n));
  if (MOVopi2() != 0) std::abort();
  return std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
}

// The keys our indexes get for document n: author, title with subtitle,
// one per subject word; padded to the index's key length.
std::vector<std::pair<std::string, std::string>> keys(int n) {
  Texts x = texts(n);
  auto pad = [](std::string s, size_t len) {
    s.resize(len, ' ');
    return s;
  };
  std::vector<std::pair<std::string, std::string>> k = {{"AU", pad(x.author, 40)},
                                                        {"TY", pad(x.title + " " + x.subtitle, 60)}};
  size_t space = x.subject.find(' ');
  k.push_back({"HA", pad(x.subject.substr(0, space), 30)});
  k.push_back({"HA", pad(x.subject.substr(space + 1), 30)});
  return k;
}

// ------------------------------------------------------------------ ours

struct Ours {
  int written = 0;
  Ours() {
    if (!qelfix::build("kat", kBase, 1014).empty()) std::abort();
    if (qelfix::open("kat", 'w', 0) != 0) std::abort();
    while (written < docCount()) save(written + 1);
    qelfix::close();
    if (qelfix::open("kat", 'c', 1) != 0) std::abort();
  }
  ~Ours() { qelfix::close(); }
  // A new document with its keys, saved as the cataloguing program saves
  // one: the document file and the index file reach the disk as one commit.
  void save(int n) {
    qelfix::load(document(n));
    SaveGroup group;
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) std::abort();
    ++written;
  }
  void saves() {
    for (int i = 0; i < savesPerRound(); ++i) save(written + 1);
  }
  // The round's saves in groups of size documents, each group one commit.
  void groups(int size) {
    for (int done = 0; done < savesPerRound();) {
      SaveGroup group;
      for (int i = 0; i < size && done < savesPerRound(); ++i, ++done) {
        qelfix::load(document(written + 1));
        if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) std::abort();
        ++written;
      }
      if (group.end() != 0) std::abort();
    }
  }
  void scan() {
    int docs = 0;
    nrdok = 1;
    KIERsz = 1;
    while (CZYTbaz1() == 0) {
      ++docs;
      ++nrdok;
    }
    if (docs != written) std::abort();
  }
};

// ---------------------------------------------------------------- SQLite

struct Lite {
  sqlite3* db = nullptr;
  sqlite3_stmt* doc = nullptr;
  sqlite3_stmt* key = nullptr;
  int written = 0;
  Lite() {
    if (sqlite3_open("kat.db", &db) != SQLITE_OK) std::abort();
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE doc(id INTEGER PRIMARY KEY, rec BLOB NOT NULL)");
    exec("CREATE TABLE key(idx TEXT NOT NULL, k BLOB NOT NULL, ref INTEGER NOT NULL, PRIMARY KEY(idx, k, ref)) "
         "WITHOUT ROWID");
    sqlite3_prepare_v2(db, "INSERT INTO doc(rec) VALUES(?)", -1, &doc, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO key(idx, k, ref) VALUES(?, ?, ?)", -1, &key, nullptr);
    exec("BEGIN");
    while (written < docCount()) insert(written + 1);
    exec("COMMIT");
  }
  ~Lite() {
    sqlite3_finalize(doc);
    sqlite3_finalize(key);
    sqlite3_close(db);
  }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
      std::abort();
    }
  }
  void insert(int n) {
    std::string r = record(n);
    sqlite3_bind_blob(doc, 1, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(doc) != SQLITE_DONE) std::abort();
    sqlite3_reset(doc);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    for (const auto& [idx, k] : keys(n)) {
      sqlite3_bind_text(key, 1, idx.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(key, 2, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(key, 3, id);
      if (sqlite3_step(key) != SQLITE_DONE) std::abort();
      sqlite3_reset(key);
    }
    ++written;
  }
  void saves() {
    for (int i = 0; i < savesPerRound(); ++i) {
      exec("BEGIN");
      insert(written + 1);
      exec("COMMIT");
    }
  }
  void groups(int size) {
    for (int done = 0; done < savesPerRound();) {
      exec("BEGIN");
      for (int i = 0; i < size && done < savesPerRound(); ++i, ++done) insert(written + 1);
      exec("COMMIT");
    }
  }
  void scan() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rec FROM doc ORDER BY id", -1, &st, nullptr);
    exec("BEGIN");
    int docs = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_bytes(st, 0));
      ++docs;
    }
    exec("COMMIT");
    sqlite3_finalize(st);
    if (docs != written) std::abort();
  }
};

// ------------------------------------------------------------- the phases

struct Env {
  std::unique_ptr<qelbench::WorkDir> dir;
  std::unique_ptr<Ours> ours;
  std::unique_ptr<Lite> lite;
};
Env* g_env = nullptr;

std::map<std::string, qelbench::Paired> g_results;
// Per phase, the medians of the processor time of a round: ours, SQLite's.
std::map<std::string, std::pair<double, double>> g_cpu;

// The side QEL_BENCH_ONLY names: 0 both, 1 ours only, 2 SQLite only.
int onlySide() {
  static const int side = [] {
    const char* s = std::getenv("QEL_BENCH_ONLY");
    if (!s || !*s) return 0;
    if (std::strcmp(s, "ours") == 0) return 1;
    if (std::strcmp(s, "sqlite") == 0) return 2;
    std::fprintf(stderr, "QEL_BENCH_ONLY: ours or sqlite\n");
    std::exit(2);
  }();
  return side;
}

// The processor time (user and system) this process has used, in seconds:
// its every thread, for the engine may leave work to one of its own (the
// last close of a removed journal).
double cpuSeconds() {
  struct rusage u;
  if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// f run with its processor time added to spent.
std::function<void()> counted(const std::function<void()>& f, std::vector<double>& spent) {
  return [&f, &spent] {
    const double t0 = cpuSeconds();
    f();
    spent.push_back(cpuSeconds() - t0);
  };
}

// Per phase, the syncs our engine made in all its rounds, and the
// handles another sync's flush covered instead (plat::sync_counts).
std::map<std::string, plat::SyncCounts> g_syncs;

// f run with our engine's syncs added to counts.
std::function<void()> syncsOf(const std::function<void()>& f, plat::SyncCounts& counts) {
  return [&f, &counts] {
    const plat::SyncCounts before = plat::sync_counts();
    f();
    const plat::SyncCounts after = plat::sync_counts();
    counts.synced += after.synced - before.synced;
    counts.covered += after.covered - before.covered;
  };
}

void phase(benchmark::State& state, const char* name, const std::function<void()>& ours,
           const std::function<void()>& lite, int items) {
  const std::function<void()> nothing = [] {};
  for (auto _ : state) {
    std::vector<double> cpuOurs, cpuLite;
    plat::SyncCounts& syncs = g_syncs[name];
    const std::function<void()> oursCounted = syncsOf(ours, syncs);
    const qelbench::Paired res =
        qelbench::pairedRounds(rounds(), onlySide() == 2 ? nothing : counted(oursCounted, cpuOurs),
                               onlySide() == 1 ? nothing : counted(lite, cpuLite));
    g_results[name] = res;
    g_cpu[name] = {qelbench::median(cpuOurs), qelbench::median(cpuLite)};
    state.counters["ours_per_s"] = items / res.ours;
    state.counters["sqlite_per_s"] = items / res.other;
    state.counters["ratio"] = res.ratio;
  }
}

void BM_SaveWithKeys(benchmark::State& state) {
  phase(state, "save with keys", [] { g_env->ours->saves(); }, [] { g_env->lite->saves(); }, savesPerRound());
}

void BM_Group10(benchmark::State& state) {
  phase(state, "group of 10", [] { g_env->ours->groups(10); }, [] { g_env->lite->groups(10); }, savesPerRound());
}

void BM_Group100(benchmark::State& state) {
  phase(state, "group of 100", [] { g_env->ours->groups(100); }, [] { g_env->lite->groups(100); }, savesPerRound());
}

void BM_Scan(benchmark::State& state) {
  phase(state, "scan", [] { g_env->ours->scan(); }, [] { g_env->lite->scan(); }, docCount());
}

BENCHMARK(BM_SaveWithKeys)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Group10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Group100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const bool tmpfs = qelbench::takeTmpfsFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  Env env;
  env.dir = std::make_unique<qelbench::WorkDir>("qelbench-docs", qelbench::diskRoot(tmpfs));
  std::printf("%d documents, %d saves a round, %d rounds, in %s (%s)\n", docCount(), savesPerRound(), rounds(),
              env.dir->path().c_str(), qelbench::fsKind(env.dir->path()));
  env.ours = std::make_unique<Ours>();
  env.lite = std::make_unique<Lite>();
  g_env = &env;
  benchmark::RunSpecifiedBenchmarks();
  env.ours.reset();
  env.lite.reset();
  const std::vector<const char*> phases = {"save with keys", "group of 10", "group of 100", "scan"};
  qelbench::printPaired(rounds(), "sqlite", g_results, phases);
  std::printf("\nprocessor time (user + system), medians of %d rounds\n%-16s %12s %12s %8s\n", rounds(), "phase",
              "ours s", "sqlite s", "ratio");
  for (const char* p : phases) {
    auto it = g_cpu.find(p);
    if (it == g_cpu.end()) continue;
    const auto [o, l] = it->second;
    std::printf("%-16s %12.3f %12.3f %8.2f\n", p, o, l, l > 0 ? o / l : 0.0);
  }
  // Where a save's time goes: its syncs (each a flush of the disk), and the
  // files whose rewrites another sync's flush took along.
  std::printf("\nsyncs of our engine per document saved (all rounds)\n%-16s %12s %12s\n", "phase", "synced",
              "covered");
  for (const char* p : phases) {
    auto it = g_syncs.find(p);
    if (it == g_syncs.end() || std::string(p) == "scan" || onlySide() == 2) continue;
    const double saves = static_cast<double>(rounds()) * savesPerRound();
    std::printf("%-16s %12.2f %12.2f\n", p, static_cast<double>(it->second.synced) / saves,
                static_cast<double>(it->second.covered) / saves);
  }
  if (onlySide() != 0) {
    benchmark::Shutdown();
    return 0;
  }
  const std::map<std::string, std::string> goals = {{"save with keys", "<= 1.3"}, {"group of 100", "<= 1.0"}};
  for (const auto& [phase, r] : g_results) {
    auto goal = goals.find(phase);
    qelbench::reportRatio("docs " + phase + " / SQLite", qelbench::figure(r.ours, "s"),
                          qelbench::figure(r.other, "s"), r.ratio, goal != goals.end() ? goal->second : "-");
  }
  benchmark::Shutdown();
  return 0;
}
