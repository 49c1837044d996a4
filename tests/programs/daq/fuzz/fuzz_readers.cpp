// Fuzz target of DAQ's import readers of kinds 3 (TUVO), 7 (TRESVIN), 5
// (dBASE with its memo file), 11 (GORVEX) and 12 (XML): arbitrary bytes
// read as one input file to its end over a fixture database.  Nothing may
// crash, hang or read or write outside its buffers, and every record laid
// out must be a sound edit form: its entries inside the used length, each
// subfield's value ended by 253 before it.
//
// Input: byte 0 the kind (3, 7, 5, 11, 12; modulo 5); for kind 5 bytes 1-2
// the length of the memo file, which follows, then the table; for the
// others the rest is the input file.
#include "fuzz_readers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPRe.h"
#include "programs/daq/WPRh.h"
#include "programs/daq/WPRx.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace {

const char* const kCatalogue =
    "field 001\nsub a\nsub r\nsub n\n"
    "field NR\nsub a\nfield TY\nsub a\nfield TY1\nsub a\nfield AU\nsub a\nfield TI\nsub a\n"
    "field 100\nsub a\n"
    "field 245\nsub a\nsub b\nsub TYTUL\nsub ROK\nsub OPIS\nsub ti\nsub au\n"
    "field 260\nsub DATA\nsub CZY\n"
    "doc\nTI $a x\n";

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "daq readers fuzz: %s\n", what);
  std::abort();
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  qeltest::start_headless_console(1);
  char dir[] = "/tmp/qeltest-daqfuzz-XXXXXX";
  check(mkdtemp(dir) != nullptr, "no work directory");
  check(chdir(dir) == 0, "no work directory");
  // The directory goes at the end of the run.
  static const std::string keep = dir;
  std::atexit([] { std::system(("rm -rf '" + keep + "'").c_str()); });
  textdb::buffers();
  check(qelfix::build("kat", kCatalogue) == "", "fixture not built");
  check(qelfix::open("kat", 'r') == 0, "fixture not opened");
  BLwe = 0;
  RDwe = 3;
  qeltest::feed_keys("a b c d \\ENTE 1 2 \\ENTE 0 0 0 0 0 1 \\ENTE ");
  check(WPR3preA() == 0, "TUVO preparation");
  check(WPR3preP() == 0, "TRESVIN preparation");
}

void put(const char* name, const uint8_t* p, size_t n) {
  FILE* f = std::fopen(name, "wb");
  check(f != nullptr, "input not written");
  if (n) std::fwrite(p, 1, n, f);
  std::fclose(f);
}

// The laid-out record is a sound edit form.
void checkForm() {
  check(OPIdok.h.count >= 0 && OPIdok.h.count < kDocEntryRoom, "entry count");
  check(BUFmy > 0 && BUFmy <= DLBUF, "used length");
  for (int i = 0; i < OPIdok.h.count; ++i) {
    const int e = OPIdok.e[i].element;
    const int p = OPIdok.e[i].position;
    check(e >= 0 && e < OPIstr.count, "entry element");
    check(p >= 0 && p <= BUFmy, "entry position");
    if (!CZYpole(e)) continue;
    int k = p + DLNstr(e);
    while (k < BUFmy && BUFOR[k] != kTextEnd) ++k;
    check(k < BUFmy, "a value without its end");
  }
}

}  // namespace

long fuzzDaqRecords = 0;

int fuzzDaqReaders(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1) return 0;
  static const int kKinds[] = {3, 7, 5, 11, 12};
  RDwe = kKinds[data[0] % 5];
  ++data;
  --size;
  // Every message that waits gets its Esc: the reports of unknown XML
  // elements are at most one per three bytes.
  std::string keys;
  for (size_t k = 0; k < size / 3 + 8; ++k) keys += "\\ESC ";
  qeltest::feed_keys(keys);
  if (RDwe == 5) {
    size_t memo = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
    data += size >= 2 ? 2 : size;
    size -= size >= 2 ? 2 : size;
    if (memo > size) memo = size;
    put("in.dbt", data, memo);
    data += memo;
    size -= memo;
  }
  put("in.dat", data, size);
  FDwe = plat::open("in.dat", O_RDONLY);
  check(FDwe >= 0, "input not opened");
  int start = 0;
  switch (RDwe) {
    case 3:
    case 7: start = WPRcpoc(); break;
    case 5:
      FDmem = plat::open("in.dbt", O_RDONLY);
      start = WPRepoc0(false) < 0 ? -1 : 0;
      break;
    case 11: start = WPRhpoc(); break;
    default: start = WPRxpoc1("rec"); break;
  }
  // No input of these sizes holds more records than bytes (GORVEX: 16).
  for (long n = 0; start == 0 && n <= static_cast<long>(size) + 2; ++n) {
    int r;
    switch (RDwe) {
      case 3:
      case 7: r = WPRc(); break;
      case 5: r = WPRe(); break;
      case 11: r = WPRh(); break;
      default: r = WPRx(); break;
    }
    if (r < 0) break;
    if (r == 0) {
      checkForm();
      ++fuzzDaqRecords;
    }
    check(n < static_cast<long>(size) + 2, "more records than bytes");
  }
  WPRekon();
  plat::close_settled(FDwe);
  FDwe = -1;
  return 0;
}
