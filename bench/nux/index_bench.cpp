// NUX's index screens on 100,000 generated documents with a title-word
// index (a key per word of 245 $a) and a duplicate-detection record: the
// consistency check of the title index (F8 of the filling menu: the three
// phases with their work files) and the building of the duplicate index
// "ss" (F7 of its menu), each against DOPindw filling the title index from
// the same documents in the same round.  Each round empties the title
// index and fills it, checks it, and empties and builds "ss" (the check and
// the building alternate places); the medians of the per-round ratios
// check / fill and build / fill go to the table of ratios, held to 1.5.
// Files live in a fresh directory under $TMPDIR (or /tmp); the console is
// headless, its keys the dialogs' answers.
//
//   qelbench_nuxindex [--docs=N] [--runs=R]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "document/BUFOR.h"
#include "programs/nux/NUX.h"
#include "programs/nux/NUXind.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/NAZWY.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace {

const char* kStructure =
    "index TY tytul 40 flags 08\n"
    "field 100\nsub a\nsub d\n"
    "field 245\nsub a index TY\nsub b\n"
    "field 260\nsub a\nsub b\nsub c\n"
    "dup 245/a:10 260/c:0 100/a:5\n";

const char* const kWords[] = {"dzieje", "miasta", "okolic", "szkice", "regionu", "ludzie", "handel", "rzemiosło",
                              "historia", "kronika", "opis",   "wybór",  "pamiętnik", "listy", "podróże", "obrazy"};

std::string document(int n) {
  std::string title;
  for (int w = 0; w < 5; ++w) title += std::string(w ? " " : "") + kWords[(n * (w + 3) + w * 7) % 16];
  title += " " + std::to_string(1800 + n % 211);
  return "100 $a Kowalski, Jan " + std::to_string(n % 997) + " $d 1901-1980\n245 $a " + title +
         " $b szkice z dziejów regionu\n260 $a Warszawa $b Wydawnictwo Naukowe $c " + std::to_string(1950 + n % 70) +
         "\n";
}

// The name buffer as the database choice leaves it.
void choose() {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, kNameListAt);
  std::snprintf(nb, 100, "KAT");
  if (USTnazB(0) != 7) throw std::runtime_error("no database KAT");
}

// Empties an index of the database (its tree stays defined).
void empty(const char* symbol) {
  choose();
  if (OTWbaz0(0, 0, 0, 'v') != 0) throw std::runtime_error("cannot open the index file");
  const int rc = DELETX(id[0][1], symbol, 2);
  ZAMbaz(0);
  if (rc != 0 && rc != ST_NOINDEX) throw std::runtime_error("cannot empty " + std::string(symbol));
}

int32_t keysOf(const char* symbol) {
  choose();
  if (OTWbaz0(0, 0, 0, 'r') != 0) throw std::runtime_error("cannot open the index file");
  int32_t keys = 0;
  INFORB(id[0][1], symbol, &keys);
  ZAMbaz(0);
  return keys;
}

// The three operations, each as the menu runs it.
void fill() {
  choose();
  if (DOPindw(1) != 0) throw std::runtime_error("the filling failed");
}
void check() {
  choose();
  if (SPRind() != 0) throw std::runtime_error("the check failed");
}
void build() {
  choose();
  if (WYPindD(0) != 0) throw std::runtime_error("the building failed");
}

// The keys each operation reads: the filling the first document number
// and the end message; the check T for the only index and its end
// message; the building N (no empty keys), the first number and its end
// message.
const char* const kFillKeys = "1 \\ENTE \\ESC ";
const char* const kCheckKeys = "T \\ESC ";
const char* const kBuildKeys = "N 1 \\ENTE \\ESC ";

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: qelbench_nuxindex [--docs=N] [--runs=R]", false);
    qelbench::WorkDir dir("qelbench-nuxindex");
    std::string keys;
    for (int r = 0; r < o.runs; ++r) keys += std::string(kFillKeys) + (r % 2 == 0 ? std::string(kCheckKeys) + kBuildKeys : std::string(kBuildKeys) + kCheckKeys);
    for (int i = 0; i < 50; ++i) keys += "\\ESC ";
    qelbench::writeFile("keys", keys);
    setenv("QEL_CONSOLE", "headless", 1);
    setenv("QEL_SCREEN", "/dev/null", 1);
    setenv("QEL_KEYS", (dir.path() + "/keys").c_str(), 1);
    qelbench::fillDatabase(o.docs, kStructure, document);
    {
      // The duplicate index defined as its menu defines it.
      choose();
      if (OTWbaz0(0, 0, 0, 'v') != 0 || CREATXa(id[0][1], "ss", 72, "a ", 'D', 0) != 0)
        throw std::runtime_error("cannot define ss");
      ZAMbaz(0);
    }
    std::vector<double> fills, checks, builds, checkRatio, buildRatio;
    int32_t titleKeys = 0, dupKeys = 0;
    for (int r = 0; r < o.runs; ++r) {
      empty("TY");
      const double tf = qelbench::seconds(fill);
      titleKeys = keysOf("TY");
      double tc = 0, tb = 0;
      auto doCheck = [&] { tc = qelbench::seconds(check); };
      auto doBuild = [&] {
        empty("ss");
        tb = qelbench::seconds(build);
        dupKeys = keysOf("ss");
      };
      if (r % 2 == 0) {
        doCheck();
        doBuild();
      } else {
        doBuild();
        doCheck();
      }
      fills.push_back(tf);
      checks.push_back(tc);
      builds.push_back(tb);
      checkRatio.push_back(tc / tf);
      buildRatio.push_back(tb / tf);
    }
    if (titleKeys == 0 || dupKeys != o.docs) throw std::runtime_error("the indexes were not filled");
    const double tf = qelbench::median(fills), tc = qelbench::median(checks), tb = qelbench::median(builds);
    std::printf("%d documents, %d title keys, %d runs (%s)\n", o.docs, titleKeys, o.runs,
                qelbench::fsKind(dir.path()));
    std::printf("DOPindw fill     %8.3f s\n", tf);
    std::printf("check            %8.3f s\n", tc);
    std::printf("duplicate index  %8.3f s\n", tb);
    qelbench::reportRatio("nux index check / DOPindw fill", qelbench::figure(tc, "s"), qelbench::figure(tf, "s"),
                          qelbench::median(checkRatio), "<= 1.5");
    qelbench::reportRatio("nux duplicate index / DOPindw fill", qelbench::figure(tb, "s"), qelbench::figure(tf, "s"),
                          qelbench::median(buildRatio), "<= 1.5");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qelbench_nuxindex: %s\n", e.what());
    return 1;
  }
}
