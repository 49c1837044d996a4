// DAQ's import readers on 100,000 documents, each against a peer in the same
// run:
//   dBASE  the real DAQ importing a dBASE III table of the documents (kind 5,
//          import kind P: the documents with their keys in six indexes,
//          through the journal) against the core's bare save loop writing
//          the same documents and keys into a copy of the same empty
//          database with the journal (goal: at least 0.7 of its rate), both
//          on the disk; and beside it the same loop restarting the journal
//          as the import engine does (after every document that leaves
//          more than kBulkJournal blocks journaled), which tells the
//          reader's own cost apart;
//   XML    the XML reader alone, in process, laying out every record of a
//          file of the documents (UTF-8, entities, Polish letters) against
//          xmllint --stream --noout on the same file (goal: at least 0.5 of
//          its rate).
// Each side runs the number of runs; the best time of each counts.  Files
// live in a fresh directory on the disk (where the benchmark's executable
// lies, the build tree, or $QEL_BENCH_DIR); the console is headless.
//
//   daq_import_bench [--docs=N] [--runs=R] [--keep=DIR]
//
// A smoke run (QEL_BENCH_SMOKE=1) takes 1,000 documents and one run; without
// xmllint the XML reader is measured alone.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/daq/daqbench.h"
#include "console/MENU.h"
#include "platform/dosfile.h"
#include "programs/daq/WPRx.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace {

// Six indexes over the columns' subfields.
const char* kStructure =
    "index TY tytul 60\n"
    "index AU autor 40 flags 02\n"
    "index WY wydawca 40\n"
    "index RK rok 8 flags 01\n"
    "index MI miejsce 30\n"
    "index HA haslo 40 flags 08\n"
    "field 100\nsub AUTOR index AU\n"
    "field 245\nsub TYTUL index TY\nsub DODATEK\n"
    "field 260\nsub MIEJSCE index MI\nsub WYDAWCA index WY\nsub ROK index RK\n"
    "field 650\nsub HASLO index HA\n";

struct Row {
  std::string autor, tytul, dodatek, miejsce, wydawca, rok, haslo;
};

Row row(int n) {
  Row r;
  r.autor = "Kowalski, Jan " + std::to_string(n % 997);
  r.tytul = "Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200);
  r.dodatek = "szkice z dziejow regionu";
  r.miejsce = n % 3 ? "Warszawa" : "Krakow";
  r.wydawca = "Wydawnictwo Naukowe " + std::to_string(n % 50);
  r.rok = std::to_string(1950 + n % 70);
  r.haslo = "Historia regionalna miasta " + std::to_string(n % 300);
  return r;
}

std::string le(uint32_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

// The dBASE III table of the rows: the columns in the structure's order.
std::string table(int n) {
  struct Col {
    const char* name;
    char type;
    int length;
  };
  const Col cols[] = {{"AUTOR", 'C', 40}, {"TYTUL", 'C', 60}, {"DODATEK", 'C', 30}, {"MIEJSCE", 'C', 20},
                      {"WYDAWCA", 'C', 40}, {"ROK", 'N', 4},  {"HASLO", 'C', 40}};
  const int count = sizeof cols / sizeof cols[0];
  int length = 1;
  for (const Col& c : cols) length += c.length;
  std::string t = std::string(1, '\x03') + "\x7A\x0C\x0E" + le(static_cast<uint32_t>(n), 4) +
                  le(static_cast<uint32_t>(32 + 32 * count + 1), 2) + le(static_cast<uint32_t>(length), 2) +
                  std::string(20, '\0');
  for (const Col& c : cols) {
    std::string d(c.name);
    d.resize(11, '\0');
    d += c.type;
    d += std::string(4, '\0');
    d += static_cast<char>(c.length);
    d += std::string(15, '\0');
    t += d;
  }
  t += '\r';
  t.reserve(t.size() + static_cast<size_t>(n) * length + 1);
  auto pad = [](const std::string& s, int w, bool right) {
    std::string v = s.substr(0, static_cast<size_t>(w));
    return right ? std::string(static_cast<size_t>(w) - v.size(), ' ') + v : v + std::string(static_cast<size_t>(w) - v.size(), ' ');
  };
  for (int i = 1; i <= n; ++i) {
    const Row r = row(i);
    t += ' ';
    t += pad(r.autor, 40, false) + pad(r.tytul, 60, false) + pad(r.dodatek, 30, false) + pad(r.miejsce, 20, false) +
         pad(r.wydawca, 40, false) + pad(r.rok, 4, true) + pad(r.haslo, 40, false);
  }
  t += '\x1A';
  return t;
}

// The same document in the fixture's text form.
std::string document(int n) {
  const Row r = row(n);
  return "100 $AUTOR " + r.autor + "\n245 $TYTUL " + r.tytul + " $DODATEK " + r.dodatek + "\n260 $MIEJSCE " +
         r.miejsce + " $WYDAWCA " + r.wydawca + " $ROK " + r.rok + "\n650 $HASLO " + r.haslo + "\n";
}

// The XML file of the rows.
std::string xml(int n) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<katalog>\n";
  for (int i = 1; i <= n; ++i) {
    const Row r = row(i);
    x += "  <rec>\n    <AUTOR>" + r.autor + "</AUTOR>\n    <TYTUL>" + r.tytul +
         " &amp; inne \xC5\xBC\xC3\xB3\xC5\x82\xC4\x87</TYTUL>\n    <DODATEK>" + r.dodatek + " &lt;" +
         std::to_string(i) + "&gt;</DODATEK>\n    <MIEJSCE>" + r.miejsce + "</MIEJSCE>\n    <WYDAWCA>" + r.wydawca +
         "</WYDAWCA>\n    <ROK>" + r.rok + "</ROK>\n    <HASLO>" + r.haslo + "</HASLO>\n  </rec>\n";
  }
  return x + "</katalog>\n";
}

using daqbench::run;
using daqbench::typed;

// A fresh empty database of the structure under the name.
void emptyDatabase(const std::string& name) {
  for (const char* ext : {".baz", ".ind", ".org", ".BAZ", ".IND", ".ORG"}) std::remove((name + ext).c_str());
  if (!qelfix::build(name, kStructure, 1014).empty()) throw std::runtime_error("cannot build " + name);
}

// DAQ importing T.DBF into KAT (kind P, errors nowhere); the seconds.
double daqImport(int n) {
  emptyDatabase("KAT");
  qelbench::writeFile("keys", "\\ENTE \\F3 P N D \\ENTE " + typed("T.DBF") + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0\n");
  const auto start = std::chrono::steady_clock::now();
  if (run(std::string(QEL_BIN_DIR) + "/DAQ", {"bazospis"}) != 0) throw std::runtime_error("DAQ failed");
  const double t = qelbench::secondsSince(start);
  if (qelfix::open("KAT", 'r', 0) != 0) throw std::runtime_error("cannot open KAT");
  qelbench::readToEnd(n);
  qelfix::close();
  return t;
}

// The core's bare save loop: the same documents saved with their keys into
// PEER through the journal; the seconds.  With restarts, the journal is
// restarted (the files reopened for writing) whenever it holds more than
// kBulkJournal blocks, as the import engine does after a document.
double bareSave(int n, bool restarts) {
  emptyDatabase("PEER");
  std::vector<qelfix::Document> docs(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i)
    if (!qelfix::parseDocument(document(i), docs[static_cast<size_t>(i - 1)])) throw std::runtime_error("bad document");
  if (qelfix::open("PEER", restarts ? 'r' : 'w', 1) != 0) throw std::runtime_error("cannot open PEER");
  const auto start = std::chrono::steady_clock::now();
  if (restarts && OTWbazRbi('w') != 0) throw std::runtime_error("cannot reopen PEER");
  for (const qelfix::Document& d : docs) {
    if (!qelfix::load(d)) throw std::runtime_error("bad document");
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0) throw std::runtime_error("cannot save");
    if (restarts && btKRON.count > kBulkJournal && OTWbazRbi('w') != 0)
      throw std::runtime_error("cannot restart the journal");
  }
  if (restarts && OTWbazRbi('r') != 0) throw std::runtime_error("cannot reopen PEER");
  const double t = qelbench::secondsSince(start);
  qelfix::close();
  return t;
}

// The XML reader over X.XML with the tag rec: the seconds.
double xmlReader(int n) {
  if (qelfix::open("XKAT", 'r', 0) != 0) throw std::runtime_error("cannot open XKAT");
  const auto start = std::chrono::steady_clock::now();
  FDwe = plat::open("X.XML", O_RDONLY);
  if (FDwe < 0) throw std::runtime_error("cannot open X.XML");
  RDwe = 12;
  BLwe = 0;
  WPRxpoc1("rec");
  int records = 0;
  while (WPRx() == 0) ++records;
  plat::close_settled(FDwe);
  FDwe = -1;
  const double t = qelbench::secondsSince(start);
  qelfix::close();
  if (records != n) throw std::runtime_error("the XML reader read " + std::to_string(records) + " records");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const qelbench::RunOptions o =
        qelbench::parseRunOptions(argc, argv, "usage: daq_import_bench [--docs=N] [--runs=R] [--keep=DIR]", true);
    qelbench::WorkDir dir("qelbench-daqimport", qelbench::diskRoot(false));
    daqbench::daqSetup(dir, "KAT");
    textdb::buffers();
    qelbench::writeFile("T.DBF", table(o.docs));
    const std::string x = xml(o.docs);
    qelbench::writeFile("X.XML", x);
    emptyDatabase("XKAT");
    double daq = 1e30, bare = 1e30, restarting = 1e30, reader = 1e30, lint = 1e30;
    const int probe = run("xmllint", {"--version"});
    const bool xmllint = probe >= 0 && probe != 127;
    for (int i = 0; i < o.runs; ++i) {
      daq = std::min(daq, daqImport(o.docs));
      bare = std::min(bare, bareSave(o.docs, false));
      restarting = std::min(restarting, bareSave(o.docs, true));
      reader = std::min(reader, xmlReader(o.docs));
      if (xmllint) {
        const auto start = std::chrono::steady_clock::now();
        if (run("xmllint", {"--stream", "--noout", "X.XML"}) != 0) throw std::runtime_error("xmllint failed");
        lint = std::min(lint, qelbench::secondsSince(start));
      }
    }
    qelbench::keepFiles(dir, o.keep);
    const auto rate = [](double r) { return qelbench::figure(r, "doc/s"); };
    const auto mb = [](double r) { return qelbench::figure(r, "MB/s"); };
    const double megabytes = static_cast<double>(x.size()) / 1e6;
    std::printf("documents: %d, six indexes, the journal on; %s (%s)\n", o.docs, dir.path().c_str(),
                qelbench::fsKind(dir.path()));
    std::printf("DAQ dBASE import: %.0f documents/s (%.3f s)\n", o.docs / daq, daq);
    std::printf("bare save loop with keys: %.0f documents/s (%.3f s)\n", o.docs / bare, bare);
    std::printf("rate DAQ / bare: %.3f%s\n", bare / daq, bare / daq >= 0.7 ? "" : "  (below 0.7)");
    qelbench::reportRatio("daq dBASE import / bare save loop, rates", rate(o.docs / daq), rate(o.docs / bare),
                          bare / daq, ">= 0.7");
    std::printf("bare save loop restarting the journal as the import: %.0f documents/s (%.3f s)\n",
                o.docs / restarting, restarting);
    qelbench::reportRatio("daq dBASE import / save loop with the import's journal restarts, rates",
                          rate(o.docs / daq), rate(o.docs / restarting), restarting / daq);
    std::printf("XML reader: %.1f MB/s (%.3f s for %.1f MB)\n", megabytes / reader, reader, megabytes);
    if (xmllint) {
      std::printf("xmllint --stream --noout: %.1f MB/s (%.3f s)\n", megabytes / lint, lint);
      std::printf("rate reader / xmllint: %.3f%s\n", lint / reader, lint / reader >= 0.5 ? "" : "  (below 0.5)");
      qelbench::reportRatio("daq XML reader / xmllint --stream, rates", mb(megabytes / reader), mb(megabytes / lint),
                            lint / reader, ">= 0.5");
    } else {
      std::printf("xmllint not found: no comparison\n");
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "daq_import_bench: %s\n", e.what());
    return 1;
  }
}
