// A small program over the database layer, run by the end-to-end tests on
// the headless console.  Each command does one task in the current
// directory and prints what the calls returned:
//
//   make NAME                 the sample database
//   open NAME LETTERS         opens slot 0 with the letters for .org .baz .ind
//                             and tells its documents, indexes and keys of AU
//   lock NAME                 takes the database lock with the dialog
//   fatal NAME JOURNAL        takes the lock, opens for writing (journal 0,
//                             1 V or 2 X), writes documents and keys, and
//                             meets a fatal status in the middle
//   name                      reads a database name at row 6, column 38
//   length KEEP               asks the block length of a new database
//   banner ID                 the version banner of the program ID
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "sample.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/VER.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

void setName(const char* name) {
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 400);
  std::snprintf(nb, 100, "%s", name);
  std::printf("names %d\n", USTnazB(0));
}

int fatal(const char* name, int journal) {
  setName(name);
  wskop1 = 'w';
  wskop3 = 0x40;
  wskop4 = journal;
  std::printf("lock %d\n", Sema(0));
  std::printf("open %d\n", OTWbaz0(0, 'w', 'w', 'w'));
  std::fflush(stdout);
  // Documents and keys, then a fatal status in the middle of the work.
  uint8_t doc[900];
  std::memset(doc, 'd', sizeof doc);
  uint8_t key[40] = {};
  for (int32_t i = 0; i < 40; ++i) {
    int32_t rec = 0;
    if (ADDREC(id[0][0], &rec, doc, sizeof doc, 0) != 0) return 1;
    std::snprintf(reinterpret_cast<char*>(key), sizeof key, "klucz %04d", i);
    if (ADDKEY(id[0][1], "AU", key, rec, nullptr) != 0) return 1;
  }
  FATAL(526, 7);
}

}  // namespace

int main(int argc, char** argv) {
  NAZprog("DB");
  EKRust();
  if (argc < 2) return 2;
  std::string cmd = argv[1];
  if (cmd == "make" && argc > 2) {
    std::printf("make %d\n", dbsample::make(argv[2]));
  } else if (cmd == "open" && argc > 3) {
    setName(argv[2]);
    const char* l = argv[3];
    int rc = OTWbaz0(0, l[0], l[1], l[2]);
    std::printf("open %d\n", rc);
    int32_t docs = -1, indexes = -1, keys = -1;
    if (rc == 0 && DAJinf(0, &docs, &indexes) == 0) {
      INFORB(id[0][1], "AU", &keys);
      std::printf("info %d %d %d\n", docs, indexes, keys);
    }
    ZAMbaz(0);
  } else if (cmd == "lock" && argc > 2) {
    setName(argv[2]);
    wskop3 = 0x40;
    std::printf("lock %d\n", Sema(0));
    Sema(1);
  } else if (cmd == "fatal" && argc > 3) {
    return fatal(argv[2], std::atoi(argv[3]));
  } else if (cmd == "name") {
    int rc = CZYTnazB(6, 38);
    std::printf("name %d %s\n", rc, NAZbaz);
  } else if (cmd == "length" && argc > 2) {
    DLrec = 777;
    GOTOXY2(1000);
    DEFdlr(std::atoi(argv[2]));
    std::printf("length %d %d\n", DLrec, DLrecB);
  } else if (cmd == "banner" && argc > 2) {
    std::snprintf(NazwaP, sizeof NazwaP, "%s", argv[2]);
    WERSJA();
  } else {
    return 2;
  }
  return 0;
}
