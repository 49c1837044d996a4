// The compression of the loans file (DOPjed): every entry of its six
// indexes copied, in key order, into a new index file "rob.jox" in the
// current directory, optionally without the entries of books or readers no
// longer in their database; the trees filled at the right edge once at the
// end (SPRbt).  The books database's lock is held for the whole copy, so
// that no desk's loan made meanwhile is missing from the copy; then
// rob.jox can be put in the loans file's place, the old file kept under a
// backup name, unless a desk wrote the loans file since the copy.  Desks
// that have the old file open notice the new one before their next read.
//
// A loans file whose indexes cannot all be read whole is not copied: an
// index it cannot read would be copied as an empty one, and the copy put
// in place would hold fewer entries than the file it replaces.  Every end
// that leaves no new file in place says which step failed and what is on
// the disk.

#include <fcntl.h>

#include <cerrno>

#include <string>

#include "console/mazovia.h"
#include "loans/admin/ADM.h"
#include "loans/admin/ADMwew.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXUKL.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"

namespace loans {

namespace {

struct Kopia {
  const char* sym;
  int book;    // position of the book identifier in key + data, -1 none
  int reader;  // of the reader identifier
};
// The order of the copy and the positions that modes K and C test.
constexpr Kopia kKopia[] = {{"pw", 32, 0}, {"lw", 0, 32}, {"pr", 32, 0},
                            {"lr", 0, 44}, {"st", 12, 44}, {"so", -1, 6}};

// The errno of the first write of rob.jox that failed in this compression
// (0: none).  A copy that stops on it is said as a failed write, and the
// run ends as one whose write failed.
int g_blad = 0;

// A storage result of a write to rob.jox: true done; false failed, an
// operating system's failure (a full disk) kept in g_blad and the run's
// latch.
bool zapis(int rc) {
  if (rc == ST_OK) return true;
  if (rc == ST_OSERR && g_blad == 0) {
    g_blad = errno ? errno : EIO;
    plat::note_write_failure(g_blad);
  }
  return false;
}

// Creates rob.jox with the six indexes: its handle, or 0 (errno 0 when
// rob.jox was there already, else the failure's, noted as a failed write).
// A file it began is removed again: a full disk leaves no empty rob.jox to
// refuse the next compression.
int32_t DOPjedB1() {
  errno = 0;
  if (plat::exists(kRobJox)) return 0;  // an existing file is not touched
  int32_t h = 0;
  int err = 0;
  if (MAKEX(kRobJox, kJoxPage) != ST_OK || OPENX(kRobJox, 'W', &h) != ST_OK) {
    err = errno ? errno : EIO;
    h = 0;
  }
  const struct {
    const char* sym;
    int kl, dl;
  } defs[] = {{"lw", DLkluWL, DLdodWL}, {"pw", DLkluWP, DLdodWP}, {"lr", DLkluRL, DLdodRL},
              {"pr", DLkluRP, DLdodRP}, {"st", DLkluST, DLdodST}, {"so", DLkluSO, DLdodSO}};
  for (const auto& d : defs) {
    if (h == 0 || CREATXa(h, d.sym, d.kl, "a ", 'N', d.dl) == ST_OK) continue;
    err = errno ? errno : EIO;
    CLOSEX(h);
    h = 0;
  }
  if (h == 0) {
    plat::remove(kRobJox);
    g_blad = err;
    plat::note_write_failure(err);
    errno = err;
  }
  return h;
}

// The index of the loans file that could not be read whole, kept for the
// caller (AdmKom).
AdmKom g_opis;

// An index of the loans file that cannot be read whole: noted, -1.
int zly(const char* sym, int kod, int32_t zapisow, int32_t odczytano) {
  g_opis.indeks = {static_cast<char>(sym[0] & ~0x20), static_cast<char>(sym[1] & ~0x20)};
  g_opis.kod = kod;
  g_opis.zapisow = zapisow;
  g_opis.odczytano = odczytano;
  return -1;
}

// The six indexes of the loans file checked whole (adm::kodIndeksu)
// before anything is copied: 0,
// or -1 for the first that is damaged (noted by zly).  lw and pw are in
// every loans file: missing, they are damage (a directory that cannot be
// read shows no index at all), never an empty index.  The others may be
// missing from an older file (they are made on first use), but not one of
// a pair whose twin is there, nor beside a symbol of the directory that is
// none of the six (JOXbrakDozwolony).
int DOPjedSpr() {
  for (const Kopia& k : kKopia) {
    // The walk in key order is the copy's own (DOPjedB2 counts it).
    int rc = adm::kodIndeksu(k.sym, false);
    if (rc == 0 || (rc == 2 && JOXbrakDozwolony(FDjox, k.sym))) continue;
    // Absent beside a damaged symbol of the directory: its entry is the
    // damaged one, the index hidden under another name.
    if (rc == 2 && JOXobcySymbol(FDjox)) rc = adm::kZlaDefinicja;
    int32_t total = 0;
    INFORB(FDjox, k.sym, &total);
    return zly(k.sym, rc, total, 0);
  }
  // Every index of the layout there, and a symbol beside them that is none
  // of them (or one twice): an index the copy would drop.
  int32_t keys = 0;
  if (const std::string obcy = JOXobcy(FDjox, &keys); !obcy.empty())
    return zly(obcy.c_str(), adm::kZlaDefinicja, keys, 0);
  // Each index whole, but the two sides of a pair counting different
  // numbers of entries (one emptied by GOZ and not refilled, an entry
  // deleted from one side alone): the copy would keep the disagreement
  // and drop what the emptied side lacks from every later check.  The
  // side that counts fewer is named, with both counts.
  std::string which;
  if (JOXcaly(FDjox, "PWLWPRLRSTSO", &which, false) == kJoxNiezgodne)
    return zly(which.c_str(), kJoxNiezgodne, JOXkluczy(FDjox, which.c_str()),
               JOXkluczy(FDjox, JOXblizniak(which.c_str())));
  return 0;
}

}  // namespace

int CZYjest(const AdmWpis& w, int position, int mode, const AdmBazy& bazy) {
  if (position < 0) return 0;
  const std::string all = w.klucz + w.dane;
  if (all.size() < static_cast<size_t>(position) + 32) return -1;
  return bazy.szukaj(mode == 1 ? 0 : 1, adm::u(all, static_cast<size_t>(position))) != 0 ? 0 : -1;
}

namespace {

// Copies one index (number i of the copy): 0, -1 failed or stopped (a
// failed write kept by zapis), -2 the index could not be read whole (noted
// by zly): a read failed, or fewer entries were read than its directory
// counts.
int DOPjedB2(int32_t h, const Kopia& k, int i, int mode, const AdmBazy& bazy, const AdmPrzerwij& przerwac) {
  KONusu();
  int32_t total = 0, done = 0;
  INFORB(FDjox, k.sym, &total);
  if (DOPjedPostep) DOPjedPostep(i, k.sym, -1, total);
  AdmWpis w;
  int rc = adm::czytaj(k.sym, w, 'A');
  for (; rc == 0; rc = adm::czytaj(k.sym, w, 'N')) {
    if (przerwac && przerwac()) return -1;
    ++done;
    if (DOPjedPostep) DOPjedPostep(i, k.sym, done, total);
    const int pos = mode == 1 ? k.book : mode == 2 ? k.reader : -1;
    if (pos >= 0 && CZYjest(w, pos, mode, bazy) != 0) continue;
    if (!zapis(ADDKEYx(h, k.sym, w.klucz.data(), w.odsylacz, w.dane.data()))) return -1;  // "Błąd ADDKEYx"
  }
  // An index whose tree gives up fewer entries than its directory counts
  // is damaged: its copy would lose the rest without a word.
  if (rc != -1 || done != total) return zly(k.sym, 0, total, done) - 1;
  if (DOPjedPostep) DOPjedPostep(i, k.sym, total, total);
  return 0;
}

// Whether rob.jox (open, handle h) holds the entries copied into it: each
// index the count added.
bool DOPjedIle(int32_t h, const int32_t* dodane) {
  for (int i = 0; i < 6; ++i) {
    int32_t n = -1;
    INFORB(h, kKopia[i].sym, &n);
    if (n != dodane[i]) return false;
  }
  return true;
}

// A stop from outside (a hang-up, a signal) during the compression: the
// unfinished rob.jox goes, as the screen promises.
void DOPjedStop() { plat::remove(kRobJox); }

// The change counter of an index file's header (bytes 94-97): every write
// open moves it.  -1 when it cannot be read.
int64_t licznik(const std::string& path) {
  const int h = plat::open_plain(path);
  if (h < 0) return -1;
  uint8_t b[4] = {};
  const int32_t n = plat::pread(h, b, 4, 94);
  plat::close_settled(h);
  if (n != 4) return -1;
  return static_cast<int64_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

// The loans file's counter when rob.jox was copied from it, -1 none.
int64_t g_licznik = -1;

// The step of the swap that failed last (its name for the screen) and its
// errno; the swap's result then tells what is on the disk.
const char* g_krok = nullptr;
int g_krokBlad = 0;

// Notes the failed step of the swap (errno its cause): -1.
int krok(const char* name) {
  g_krok = name;
  g_krokBlad = errno ? errno : EIO;
  return -1;
}
// The same for a sync, which is a failed write of the run too.
int krokZapisu(const char* name) {
  krok(name);
  plat::note_write_failure(g_krokBlad);
  return -1;
}

// The swap, the lock held by the caller: 0, -1 the loans file is the old
// one (rob.jox kept), or -3 the new one is in place (the old one kept as
// the backup) but the folder's entries could not be synced: a power cut
// may still bring the old one back.  Each step leaves a loans file under
// its name: the old one until the rename, which puts the new one there in
// one step.
int zamien() {
  const std::string jox = JOXnaz();
  const std::string kopia = DOPjedKopia();
  // The name as it is on the disk: the new file takes it, case included.
  const std::string naDysku = plat::to_linux(jox);
  g_krok = nullptr;
  g_krokBlad = 0;
  const int32_t was = FDjox;
  if (was > 0 && ZAMjox() != ST_OK) {
    krok(MZ("zamknięciu zbioru jox"));
    OTWbazw(jox.c_str(), 'R');
    return -1;
  }
  if (plat::exists(kopia)) plat::remove(kopia);
  // The old file's second name first, on the disk before the new file
  // takes the first: after a power cut the old loans stay reachable.
  // Where the file system has no links it is copied (and synced).
  int rc = plat::keep_second_name(jox, kopia);
  if (rc != 0) rc = krok(MZ("zachowaniu zbioru jox jako kopii"));
  if (rc == 0 && plat::sync_directory(kopia) != 0) rc = krokZapisu(MZ("zapisie katalogu kopii"));
  if (rc == 0 && plat::rename(kRobJox, naDysku) != 0) rc = krok(MZ("przenazwaniu \"rob.jox\""));
  // The rename to the disk: until then a power cut may bring back the old
  // file under the loans file's name (and rob.jox beside it).
  if (rc == 0 && (plat::sync_directory(naDysku) != 0 || plat::sync_directory(kRobJox) != 0)) {
    rc = krokZapisu(MZ("zapisie katalogu zbioru jox"));
    if (!plat::exists(kRobJox)) rc = -3;  // in place, but not known to last
  }
  if (rc == -1 && plat::exists(kRobJox)) plat::remove(kopia);  // nothing changed
  if (was > 0) OTWbazw(jox.c_str(), 'R');
  if (rc == 0 || rc == -3) g_licznik = -1;
  return rc;
}

// The compression itself (DOPjedA).
int DOPjedA1(int mode, const AdmBazy& bazy, const AdmPrzerwij& przerwac, const std::function<bool()>& wstawic) {
  g_krok = nullptr;
  g_krokBlad = 0;
  // The lock not taken: said by the lock itself.
  if (Sema(0) != 0) return -3;
  // Under the lock the loans file is opened afresh, so that the copy reads
  // every change the desks made before it.
  ZAMjox();
  if (OTWbazw(JOXnaz(), 'R') != 0) {
    Sema(1);
    return -3;
  }
  // A damaged loans file is not copied: its copy would be put in place
  // with the entries it could not read lost.
  if (DOPjedSpr() != 0) {
    Sema(1);
    return 5;
  }
  g_blad = 0;
  // Every write, sync and close of rob.jox lands, or the copy is not
  // whole: a failure a close (its closing header, its sync) notes in the
  // run's latch counts as the failed write it is, whatever the close said.
  const int bledow = plat::write_failures();
  const int32_t h = DOPjedB1();
  if (h == 0) {
    const int err = errno;
    Sema(1);
    errno = err;
    // An existing rob.jox: "Nie można założyć zbioru roboczego"; the disk
    // refused a write: that is said.
    return err == 0 ? -1 : -2;
  }
  // From here a stop from outside leaves no rob.jox behind.
  STOPnote(DOPjedStop);
  g_licznik = licznik(JOXnaz());
  int result = 0;
  int32_t dodane[6] = {};
  for (int i = 0; i < 6; ++i) {
    const int rc = DOPjedB2(h, kKopia[i], i, mode, bazy, przerwac);
    if (rc != 0) {
      result = rc == -2 ? 5 : 2;
      break;
    }
    INFORB(h, kKopia[i].sym, &dodane[i]);
  }
  if (!zapis(CLOSEX(h)) && result == 0) result = 2;
  if (result == 0) {
    int32_t h2 = 0;
    if (!zapis(OPENX(kRobJox, 'W', &h2))) {
      result = 1;
    } else {
      for (const Kopia& k : kKopia)
        if (!zapis(SPRbt(h2, k.sym))) result = 2;
      // What was added is what the new file holds.
      if (result == 0 && !DOPjedIle(h2, dodane)) result = 2;
      if (!zapis(CLOSEX(h2))) result = 2;
    }
  }
  if (plat::write_failures() != bledow) {
    if (g_blad == 0) g_blad = plat::latest_write_failure();
    if (result == 0 || result == 1) result = 2;
  }
  if (result != 0) {
    plat::remove(kRobJox);
    g_licznik = -1;
  }
  if (result != 0 && g_blad != 0) {
    // rob.jox could not be written whole: gone, and said as the write.
    Sema(1);
    errno = g_blad;
    return -2;
  }
  // The question waits for the administrator: never with the lock held.
  // The renames take it again, and a desk's change made meanwhile keeps
  // rob.jox out of the loans file's place (its copy would lose it).
  Sema(1);
  if (result == 0 && wstawic && wstawic()) {
    const int rc = DOPjedZamiana();
    if (rc == -2) {
      // The copy is out of date: it goes, the compression is to be run again.
      plat::remove(kRobJox);
      g_licznik = -1;
      result = 4;
    } else if (rc == -3) {
      result = 6;
    } else if (rc != 0) {
      result = 3;
    }
  }
  return result;
}

}  // namespace

std::function<void(int i, const char* symbol, int32_t done, int32_t total)> DOPjedPostep;

int DOPjedA(int mode, const AdmBazy& bazy, const AdmPrzerwij& przerwac, const std::function<bool()>& wstawic,
            AdmKom* opis) {
  g_opis = AdmKom();
  const int result = DOPjedA1(mode, bazy, przerwac, wstawic);
  const int err = errno;
  STOPnote(nullptr);
  g_opis.krok = g_krok;
  g_opis.blad = g_krokBlad;
  if (opis) *opis = g_opis;
  errno = err;
  return result;
}

std::string DOPjedKopia() { return JOXkopia(JOXnaz()); }

int DOPjedZamiana() {
  g_krok = nullptr;
  g_krokBlad = 0;
  if (!plat::exists(kRobJox)) return krok(MZ("odszukaniu \"rob.jox\""));
  if (Sema(0) != 0) {
    // Said by the lock itself.
    g_krok = MZ("założeniu blokady");
    return -1;
  }
  // A loans file written since the copy would lose those changes.
  if (g_licznik < 0 || licznik(JOXnaz()) != g_licznik) {
    Sema(1);
    return -2;
  }
  const int rc = zamien();
  Sema(1);
  return rc;
}

}  // namespace loans
