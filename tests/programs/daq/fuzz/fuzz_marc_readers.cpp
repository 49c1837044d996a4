// Fuzz target of the import's ISO 2709, USMARC, MELVAN and CD ROM
// readers: arbitrary bytes are an input file of one kind, read record by
// record until its end.  Nothing may crash, hang or write outside the edit
// form; every record laid out holds only entries inside the edit buffer,
// each subfield's value ended before the used length.
//
// Input: byte 0 the reader (modulo 11): 0 ISO 2709 (kind 4, binary or
// text), 1 USMARC as it is (6), 2-6 USMARC in ISO 6937, ANSEL A, ANSEL B,
// UTF-8, Windows 1250 (10), 7 MELVAN (8), 8 CD ROM text (9), 9 CD ROM
// USMARC (9), 10 ISO 2709 again with a small edit buffer; byte 1 the
// handling of the leader and 008 (modulo 4: 0-2 RDwe4, 3 the whole
// leader); the rest the file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRd.h"
#include "programs/daq/WPRf.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"

int fuzzDaqMarcReader(const uint8_t* data, size_t size);

namespace {

const bool kConsole = (qeltest::start_headless_console(100000), true);

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "daq fuzz: %s\n", what);
  std::abort();
}

// A catalogue of MARC fields, LDR a-m and 008 a-u, in a private directory.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  static char dir[] = "/tmp/daqfuzz-XXXXXX";
  check(::mkdtemp(dir) != nullptr && ::chdir(dir) == 0, "no working directory");
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  textdb::buffers();
  std::string s = "field LDR\n";
  for (char c = 'a'; c <= 'm'; ++c) s += std::string("sub ") + c + "\n";
  s += "field 001\nsub a\nfield 007\nsub a\nsub b\nsub c\nsub d\nsub e\nsub f\nfield 008\n";
  for (char c = 'a'; c <= 'u'; ++c) s += std::string("sub ") + c + "\n";
  s += "field 245\nsub \\xFC\nsub a\nsub b\nsub c\nfield 500\nsub a\nfield 650\nsub \\xFC\nsub a\nsub x\n";
  check(qelfix::build("kat", s) == "", "no catalogue");
  check(qelfix::open("kat", 'r') == 0, "catalogue not opened");
  USTLDR();
  check(UST008() == 0, "no 008 map");
  NRsep = SZSTRP(reinterpret_cast<const unsigned char*>("001"), 3);
  BLwe = 0;
  TABjak = 2;
}

// What a record laid out must be.
void checkForm() {
  check(OPIdok.h.count >= 0 && OPIdok.h.count < kDocEntryRoom, "entry count");
  check(BUFmy >= 0 && BUFmy <= DLBUF, "used length");
  for (int i = 0; i < OPIdok.h.count; ++i) {
    const int e = OPIdok.e[i].element;
    check(e >= 0 && e < OPIstr.count, "element of an entry");
    const int32_t at = OPIdok.e[i].position;
    check(at >= 0 && at < BUFmy, "position of an entry");
    if (!CZYpole(e)) continue;
    int32_t p = at + DLNstr(e);
    while (p < BUFmy && BUFOR[p] != kTextEnd) ++p;
    check(p < BUFmy, "a value not ended inside the used length");
  }
}

}  // namespace

int fuzzDaqMarcReader(const uint8_t* data, size_t size) {
  setUp();
  if (size < 2) return 0;
  static const int kKind[11] = {4, 6, 10, 10, 10, 10, 10, 8, 9, 9, 4};
  static const int kCoding[11] = {1, 1, 1, 2, 2, 3, 4, 1, 1, 1, 1};
  const int reader = data[0] % 11;
  RDwe = kKind[reader];
  WskKod1 = kCoding[reader];
  WskKod1a = reader == 3;
  RDwe1 = reader == 9;
  RDwe4 = data[1] % 4 == 3 ? 0 : data[1] % 4;
  RDwe3 = data[1] % 4 == 3;
  DLBUF = reader == 10 ? 2000 : 65520;
  {
    std::FILE* f = std::fopen("in.dat", "wb");
    check(f != nullptr, "input not written");
    if (size > 2) std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
  }
  FDwe = ::open("in.dat", O_RDONLY);
  check(FDwe >= 0, "input not opened");
  if (RDwe == 6 || RDwe == 10) WPRgpoc();
  else if (RDwe == 9) WPRfpocz();
  else WPRdpoc();
  // Every record takes at least one byte of the input.
  for (size_t n = 0; n <= size + 2; ++n) {
    const int r = WPRjedc();
    if (r == -1) break;
    check(n < size + 2, "the reader does not come to the end");
    if (r == 0) checkForm();
  }
  plat::close_settled(FDwe);
  FDwe = -1;
  DLBUF = 65520;
  RDwe3 = 0;
  return 0;
}
