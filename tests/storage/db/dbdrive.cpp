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
//   throw NAME JOURNAL HOW    as fatal, with the program's start-up stop
//                             handling installed, but the work ends by an
//                             exception nobody catches (HOW "exception") or
//                             an abort (HOW "abort")
//   race NAME N               while a second process saves without pause,
//                             opens slot 0 for reading and closes it N times,
//                             and tells how the opens ended
//   name                      reads a database name at row 6, column 38
//   length KEEP               asks the block length of a new database
//   banner ID                 the version banner of the program ID
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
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

// Opens the database for writing under the journal mode given, its lock
// taken, and writes 40 documents with their keys: the work that a stop then
// breaks off.  0, or 1 when a write failed.
int openAndWrite(const char* name, int journal) {
  setName(name);
  wskop1 = 'w';
  wskop3 = 0x40;
  wskop4 = journal;
  std::printf("lock %d\n", Sema(0));
  std::printf("open %d\n", OTWbaz0(0, 'w', 'w', 'w'));
  std::fflush(stdout);
  uint8_t doc[900];
  std::memset(doc, 'd', sizeof doc);
  uint8_t key[40] = {};
  for (int32_t i = 0; i < 40; ++i) {
    int32_t rec = 0;
    if (ADDREC(id[0][0], &rec, doc, sizeof doc, 0) != 0) return 1;
    std::snprintf(reinterpret_cast<char*>(key), sizeof key, "klucz %04d", i);
    if (ADDKEY(id[0][1], "AU", key, rec, nullptr) != 0) return 1;
  }
  return 0;
}

// Documents and keys, then a fatal status in the middle of the work.
int fatal(const char* name, int journal) {
  if (openAndWrite(name, journal) != 0) return 1;
  FATAL(526, 7);
}

// The same work ended by an abort or an exception nobody catches.
int fail(const char* name, int journal, const std::string& how) {
  STOPinst();
  if (openAndWrite(name, journal) != 0) return 1;
  if (how == "abort") std::abort();
  throw std::runtime_error("the work failed half-way");
}

// Saves as the search-with-modification access does, without pause: slot 0
// open for reading, each save reopening the .baz and the .ind for writing
// around one document and one key, until stop turns nonzero.  The number of
// saves, or minus the step that failed.
int saveLoop(const std::atomic<int>& stop) {
  wskop1 = 'c';
  wskop4 = 0;
  if (OTWbaz0(0, 'r', 'r', 'r') != 0) return -1;
  uint8_t doc[300];
  std::memset(doc, 's', sizeof doc);
  uint8_t key[40] = {};
  std::snprintf(reinterpret_cast<char*>(key), sizeof key, "klucz zapisu");
  int32_t rec = 0;
  int saves = 0;
  for (; stop.load() == 0; ++saves) {
    if (OTWbazRb('w') != 0) return -2;
    int rc = rec == 0 ? ADDREC(id[0][0], &rec, doc, sizeof doc, 0) : PUTREC(id[0][0], rec, doc, sizeof doc);
    if (rc != 0 || OTWbazRb('r') != 0) return -3;
    if (OTWbazRi('w') != 0) return -4;
    rc = saves % 2 == 0 ? ADDKEY(id[0][1], "AU", key, rec, nullptr) : DELKEY(id[0][1], "AU", key, rec);
    if (rc != 0 || OTWbazRi('r') != 0) return -5;
  }
  ZAMbaz(0);
  return saves;
}

int race(const char* name, int opens) {
  setName(name);
  struct Shared {
    std::atomic<int> stop{0};
    int saves = 0;
  };
  void* room = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return 1;
  Shared* shared = new (room) Shared;
  std::fflush(stdout);
  pid_t saver = ::fork();
  if (saver == 0) {
    shared->saves = saveLoop(shared->stop);
    ::_exit(0);
  }
  // The message the open failure of a file left open after a modification
  // shows; the other failures show their own texts.
  BLAN1(47);
  std::string mustRepair = BLAtek;
  int ok = 0, repair = 0, other = 0;
  for (int i = 0; i < opens; ++i) {
    BLAtek[0] = 0;
    if (OTWbaz0(0, 'r', 'r', 'r') == 0) ++ok;
    else if (mustRepair == BLAtek) ++repair;
    else ++other;
    ZAMbaz(0);
  }
  shared->stop.store(1);
  ::waitpid(saver, nullptr, 0);
  std::printf("opens %d ok %d must-repair %d other %d saves %d\n", opens, ok, repair, other, shared->saves);
  ::munmap(room, sizeof(Shared));
  return 0;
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
  } else if (cmd == "throw" && argc > 4) {
    return fail(argv[2], std::atoi(argv[3]), argv[4]);
  } else if (cmd == "race" && argc > 3) {
    return race(argv[2], std::atoi(argv[3]));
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
