// Repair of one block file of a database (.baz, .org, .ind): the length,
// the header, the free chain through the storage engine's repair, and on
// request the record chains; a damaged index file is emptied and its
// indexes defined again.  It works below the storage engine, on the raw
// header and block layouts of blockfile.h (packed and unpacked there only).
//
// Order of the steps on one file, and why:
//   -. An index file cut to its header or inside it holds nothing to keep
//      and no open takes it: it is made again, empty, before anything
//      else (its indexes are defined in step 3a's way and filled later in
//      the run).  Any other file so cut holds nothing a run could mend:
//      it is refused as it lies, to be restored from a copy.
//   0. The header is checked against the file before anything is taken
//      from it: the type letter follows from the file's place in the
//      database (a document or description file is a data file, the index
//      and loans files are index files), and the block length must fit the
//      file's length.  A field whose true value is certain is mended (the
//      one block length that divides the file and gives sound blocks and,
//      in the document file, sound documents); otherwise the file is
//      refused and nothing in it changes.  One header field never costs
//      the file's records.
//   1. A file found in a state other than Z, or closed beside a journal,
//      is said and goes on only on T to the question whether to repair it:
//      N (and /R) leaves the file and its journal as they lie, for a later
//      run, and the run ends with 1, so that a run answered N changes no
//      byte whatever it finds (an index file made again, step -, asks the
//      same).  On T the file goes to btREST first, before GOZ writes any
//      byte of it: a write open left a journal whose
//      before-images put back blocks the stopped program tore.  Writing
//      the state Z first would make btREST skip the journal and keep the
//      torn blocks.  The journal is first checked against the file
//      (btJournalFits: its header image is the file's header, its records
//      blocks the file could have held); one that does not fit, such as
//      another database's left in the folder, is set aside (.GOZ) and
//      nothing of it is replayed.  Every block the replay overwrites with
//      other content is copied to the salvage file first.  A state M
//      without a journal (a write open without one, or a journal lost or
//      set aside) leaves blocks nobody can put back, and a replay gives
//      back only what its journal holds (a journal cut by damage, a part):
//      a file found in state M always gets the record-chain check,
//      whatever the options say.
//   1a. The description file: the records the database needs (record 5
//      and every record it names) must read whole from the file as it
//      lies.  Nothing else holds them, so a file cut past one of them, or
//      with one's chain broken, is refused as it lies (restore it from a
//      copy) before any byte is written: freeing what is left would only
//      hide the loss.  A cut that took free blocks only is mended.
//   2. The length (padding a torn tail) and the block count.  Blanks that
//      cannot be written (a full disk) are cut off again and the file is
//      left for a later run as it was found.
//   3. The state Z, and btREST again for the free chain.
//   3a. The index file's directory is walked; a damaged one (a record
//      without its mark, outside the file or met twice) empties the file,
//      whose indexes are then defined again from the description.
//   4. The record-chain check.  It writes nothing while it scans: every
//      block it frees is first copied, with the file's name and its number,
//      to the salvage file <db>.goz beside the database; only when every
//      copy is on the disk are the blocks freed, under the state M (a GOZ
//      stopped while freeing leaves the file for the next run, which checks
//      its chains).  When a copy cannot be written the check stops and
//      frees nothing; a file found left open is marked open again, so that
//      the next run checks it whatever the answers, and is left for it.  A block that holds nothing (zeros, as a tail the
//      system filled) is freed without a copy and without a report, and
//      counted.  The pages an index check empties are copied alike
//      (GOZzachowaj).  A free chain made of exactly the free blocks found
//      is kept in its own order: a check of a sound file writes nothing.
// A step stopped by a failed write says so ("Zwolnij miejsce na dysku i
// uruchom program GOZ ponownie" after a full disk) and makes the run's exit
// code 1.
// A journal that cannot be replayed is kept as <journal>.GOZ (the repair
// of the closed file would remove it).  A file refused unchanged, or left
// for a later run, is not handed to btREST again in the same run: btREST
// marks a file open before its checks and leaves it so when they fail.  A
// file another process holds open for writing is reported and left alone:
// the raw writes take the engine's write lock first.
//
// The parts of this module are listed in GOZrepint.h; the salvage file's
// records are laid out in GOZrepblk.cpp.
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "loans/lib/JOXUKL.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

using namespace gozrep;

namespace {

// The repair's working state for the whole run: every step below is handed
// it; the entry points of GOZ.h take it from here.
Stan stan;

bool exists(const std::string& name) { return plat::exists(name); }

// Reports a failed open of the file at path: the file is left unrepaired,
// and the run ends with 1.  A file shorter than its header holds nothing a
// run of GOZ could mend: it is to be restored from a copy, and no later
// step of the run touches it.
int openFailed(Stan& s, const char* path, int rc, bool newLine) {
  const int err = lastErrno();
  if (rc == -2) {
    Lprintf0(0, L2("Zbiór jest zapisywany przez inny program - pominięto"));
    Lprintf0(0, (L2("Zbiór ") + L2nazwa(s.name) + L2(" nie został sprawdzony; uruchom program GOZ ponownie,")).c_str());
    Lprintf0(0, L2("gdy program, który go zapisuje, zakończy pracę"));
    GOZpowod();
  } else if (rc == kKrotszy) {
    Lprintf0(newLine ? 0 : -1, L2("BŁĄD PRZY OTW. ZBIORU"));
    Lprintf1(0, L2("Zbiór jest krótszy niż jego nagłówek (długość $$$ bajtów) - zbioru nie zmieniono"),
             static_cast<int32_t>(s.krotki));
    GOZniezrobione(s.name, L2("obcięty w nagłówku"), 0, true);
    pozostaw(s, path);
  } else {
    Lprintf0(newLine ? 0 : -1, L2("BŁĄD PRZY OTW. ZBIORU"));
    Lprintf1(0, (L2("Nie można otworzyć zbioru ") + L2nazwa(s.name) + L2(" (errno =$$$$)")).c_str(), err);
    // The system's reason in words (a refused permission, a read-only
    // disk), so that the line a night job's mail carries says why.
    GOZniezrobione(s.name, L2("zbioru nie można otworzyć (") + L2nazwa(BLAsys(err)) + ")", err, false);
  }
  GOZkom();
  RRrc = -1;
  return -1;
}

}  // namespace

bool GOZzachowaj(int32_t handle, const char* path, const std::vector<int32_t>& blocks) {
  Stan& s = stan;
  const int idx = SZUFD(handle);
  if (blocks.empty()) return true;
  salvageNames(s, path);
  s.RRrecl = idx >= 0 ? metrpo[idx].blockLen : 0;
  startCopies(s);
  s.salvageOk = idx >= 0;
  if (idx < 0) s.salvageErr = EBADF;
  for (int32_t n : blocks) {
    if (!s.salvageOk) break;
    if (DAJBLO(idx, n) != ST_OK) continue;  // nothing of it can be read, nothing kept
    if (holdsData(s, bufor)) salvage(s, n, bufor);
  }
  if (!closeSalvage(s)) {
    Lprintf0(0, L2("Nie można zapisać kopii zwalnianego rekordu do zbioru "));
    Lprintf0(-1, L2nazwa(s.salvageFile).c_str());
    Lprintf0(0, L2("Treści indeksu nie usunięto"));
    GOZkom();
    errno = s.salvageErr;
    return false;
  }
  if (s.copied > 0) {
    Lprintf1(0, L2("Kopie zwalnianych stron indeksu ($$$$$$$) są w zbiorze "), s.copied);
    Lprintf0(-1, L2nazwa(s.salvageFile).c_str());
  }
  return true;
}

bool GOZzachowajIndeks(int32_t handle, const char* path, const char* symbol) {
  int idx = 0, di = 0;
  if (btIndexOf(handle, symbol, false, &idx, &di) != ST_OK) return true;  // nothing will be freed
  return GOZzachowaj(handle, path, SPRwlasne(handle, symbol, metbpo[di].root, 0, {}, nullptr));
}

void GOZniezrobione(const std::string& file, const std::string& why, int err, bool restore) {
  Lprintf0(0, (L2("Zbiór ") + L2nazwa(file) + L2(" nie został naprawiony: ") + why).c_str());
  if (!restore) {
    GOZponownie(err);
    return;
  }
  Lprintf0(0, L2("Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie"));
  GOZpowod();
}

void GOZponownie(int err) {
  Lprintf0(0, plat::disk_full(err) ? L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")
                            : L2("Uruchom program GOZ ponownie"));
  GOZpowod();
}

bool GOZoznacz(const char* path) {
  const std::string os = osName(path);
  const int fd = plat::open_plain(os, O_RDWR);
  if (fd < 0) return false;
  bool ok = false;
  uint8_t state = 0;
  if (btTakeWriteLock(fd) == 0 && plat::pread(fd, &state, 1, kStateAt) == 1) {
    const uint8_t open = 'M';
    ok = state == open || (plat::pwrite(fd, &open, 1, kStateAt) == 1 && plat::datasync(fd) == 0);
  }
  plat::close_settled(fd);
  return ok;
}

void gozrep::pozostaw(Stan& s, const char* path) {
  GOZodlozony = 1;
  s.pozostawione.insert(osName(path));
}

bool GOZpozostawiony(const char* path) { return stan.pozostawione.count(osName(path)) != 0; }

void GOZpozostawZapomnij() { stan.pozostawione.clear(); }

int GOZbt(const char* path) {
  // A file left for a later run is not touched again: btREST would mark it
  // open and, failing on what made it refused, leave it so.
  if (GOZpozostawiony(path)) {
    btRESTerr = 0;
    return RS_OPEN;
  }
  Ramka(10, 27, 14, 52);
  EKRpri1(1130, MZ("sprawdzanie  łańcucha"));
  EKRpri1(1233, MZ("pustych bloków"));
  EKRpri1(1333, MZ("proszę czekać"));
  const int rc = btREST(path, 0, nullptr);
  // What the file's heads were read as may have changed (a replay, a free
  // chain cut): they are read again.
  if (rc != RS_OK) stan.glowyN = -1;
  CLREKRj(9, 21);
  if (rc == RS_MENDED) {
    Lprintf0(0, L2("Błędny łańcuch pustych bloków - poprawiono"));
    GOZkom();
    return 0;
  }
  if (rc != RS_OK) Lprintf1(0, L2("Zbiór nie został odtworzony (btREST =$$)"), rc);
  return rc;
}

int GOZbtPonownie(const char* path) {
  const int r = GOZbt(path);
  if (r != RS_OK && btRESTerr != 0) GOZponownie(btRESTerr);
  return r;
}

namespace {

// A file the answer N left as it was: said, with what to do, and the run
// ends with 1.
void odpowiedzN(Stan& s) {
  Lprintf0(0, (L2("Zbiór ") + L2nazwa(s.name) + L2(" nie został naprawiony: odpowiedź N, nic nie zmieniono")).c_str());
  Lprintf0(0, L2("Uruchom program GOZ ponownie i odpowiedz T"));
  GOZpowod();
  GOZkom();
}

// The question before a change no look can stand for (a journal replayed
// or set aside, an index file made again): what it is for was said.  T
// (Enter, /P, no terminal) goes on; N (/R) leaves the file as it lies,
// said, for a later run, and the run ends with 1: an answer N changes no
// byte of the database, whatever state it is found in.
bool naprawic(Stan& s, const char* path) {
  Lprintf0(0, L2("Zbiór jest uszkodzony, czy go naprawić [T/N, Enter = T]  "));
  if (GOZtak(false, true)) return true;
  closeRaw(s);
  odpowiedzN(s);
  pozostaw(s, path);
  return false;
}

// Keeps the journal of the file at path being repaired (when there is
// one) as <journal>.GOZ, with a protocol line: one that cannot be replayed
// still holds before-images, and the repair of the closed file would
// remove it.
void keepJournal(Stan& s, const char* path) {
  if (!exists(s.journal)) return;
  std::string kept;
  if (btJournalAside(path, &kept) == 0) {
    Lprintf0(0, L2("Kronikę, której nie można zastosować, zachowano w zbiorze "));
    Lprintf0(-1, L2nazwa(kept).c_str());
  }
}

// The file at os kept whole under the name kept, the name on the disk.
// False with errno.
bool keepWhole(const std::string& os, const std::string& kept) {
  if (plat::keep_second_name(os, kept) == 0 && plat::sync_directory(kept) == 0) return true;
  const int err = errno;
  plat::remove(kept);
  errno = err;
  return false;
}

// The system name of a file at path (as given) with another extension.
std::string otherName(const char* path, const char* ext, std::string* given) {
  std::string made = path;
  made = made.substr(0, plat::ext_dot(made.c_str(), made.size())) + ext;
  if (given) *given = made;
  return osName(made.c_str());
}

// Makes the index file at path again, under the name given first (its
// journal, made beside it, has a name of its own too): an empty index file
// of block length L, its indexes defined from the description, its header
// naming path.  Only then is it put in place of the file at path, in one
// rename, so that a stop or a full disk leaves the old file as it was.
// 0, or -1 with errno (the file made removed).
int zalozInd(Stan& s, const char* path, const std::string& made, const std::string& madeOs, int32_t L) {
  // What a run stopped here left of the file made, and of its journal.
  const std::string madeJournal = otherName(path, ".i$~", nullptr);
  plat::remove(madeOs);
  plat::remove(madeJournal);
  errno = 0;
  int rc = MAKEX(made.c_str(), L) == ST_OK ? 0 : -1;
  int err = errno;
  // The indexes: the hierarchy index, then those of the description, each
  // with the duplicates letter the old directory gave it (dups).
  if (rc == 0) rc = GOZnazwy() < 0 || OTWbaz0(0, 'r', 0, 0) != 0 || CZYTopi(0, 0) != 0 ? -1 : 0;
  int32_t h = 0;
  if (rc == 0) rc = OPENX(made.c_str(), 'V', &h) == ST_OK ? 0 : -1;
  if (rc == 0 && !GOZ4(s, h)) rc = -1;
  if (rc != 0 && err == 0) err = errno;
  if (h != 0) {
    errno = 0;
    // The close writes the directory: a close that fails is undone.
    if (rc != 0 || CLOSEX(h) != ST_OK) {
      if (rc == 0) err = lastErrno();
      btUndoOpen(h);
      rc = -1;
    }
  }
  ZAMbaz(0);
  // The header names the file by the path it will have.
  if (rc == 0) {
    CONNAZ(path);
    const int fd = plat::open_plain(madeOs, O_RDWR);
    BlockFileHeader head;
    uint8_t image[kHeaderSize] = {};
    errno = 0;
    rc = fd >= 0 && plat::pread(fd, image, kHeaderSize, 0) == kHeaderSize ? 0 : -1;
    if (rc == 0) {
      unpackHeader(image, head);
      std::memcpy(head.path, nazw, sizeof head.path);
      packHeader(head, image);
      rc = plat::pwrite(fd, image, kHeaderSize, 0) == kHeaderSize && plat::datasync(fd) == 0 ? 0 : -1;
    }
    if (rc != 0) err = lastErrno();
    if (fd >= 0 && plat::close(fd) != 0 && rc == 0) {
      err = lastErrno();
      rc = -1;
    }
  }
  if (rc == 0 && plat::rename(madeOs, s.os) != 0) {
    err = lastErrno();
    rc = -1;
  }
  if (rc != 0) {
    plat::remove(madeOs);
    plat::remove(madeJournal);
    errno = err != 0 ? err : EIO;
  }
  return rc;
}

// An index file cut to its header or inside it holds no block: no open
// takes it and nothing in it can be kept.  One whose block length cannot
// be known (unreadable) holds pages no length reads: it is kept whole as
// <file>.GOZ first.  Either is made again (zalozInd), with the block
// length its header gives when that much of it is left and it can be
// trusted, else the index files' own; its indexes are filled from the
// documents later in the run.  1 made; 0 not to be made (a file that holds
// blocks, or one another process writes); -1 it could not be made
// (reported, the run's exit code 1): the file is as it was, left for a
// later run.
int GOZnowyInd(Stan& s, const char* path, bool unreadable) {
  if (GOZopf(s, path) == -2) return 0;
  closeRaw(s);
  const int fd = plat::open_plain(s.os);
  if (fd < 0) return 0;
  uint8_t image[kHeaderSize] = {};
  const int64_t F = plat::filelength(fd);
  const int32_t got = F > 0 ? plat::pread(fd, image, kHeaderSize, 0) : 0;
  plat::close_settled(fd);
  if (F > kHeaderSize && !unreadable) return 0;
  BlockFileHeader h;
  unpackHeader(image, h);
  const int32_t L = !unreadable && got >= 22 && h.blockLen >= kDirHead + kDirEntrySize && h.blockLen <= kMaxBlockLen
                        ? h.blockLen
                        : DLrecB;
  if (unreadable) {
    Lprintf0(0, L2("Zbiór indeksów zostanie założony ponownie, indeksy zdefiniowane i wypełnione"));
    Lprintf0(0, L2("wg dokumentów"));
  } else {
    Lprintf1(0, L2("Zbiór indeksów nie zawiera żadnego bloku (długość $$$ bajtów);"), static_cast<int32_t>(F));
    Lprintf0(0, L2("zostanie założony ponownie, indeksy zdefiniowane i wypełnione wg dokumentów"));
  }
  RRwskok = 1;
  if (!naprawic(s, path)) return -1;
  // The keys are owed from the first change on.
  GOZdoPorownania();
  GOZpuste.insert("*");
  keepJournal(s, path);
  if (unreadable) {
    // Nothing of it is lost: the whole file is kept under another name.
    std::string kept = s.os + ".GOZ";
    for (int k = 1; exists(kept) && k < 100; ++k) kept = s.os + ".GOZ" + std::to_string(k);
    errno = 0;
    // A second name of the file keeps it as it lies, at no cost in time or
    // space whatever its length (a copy of a 3 GB sparse file wrote 3 GB of
    // zeros): the file made again replaces it in one rename and never
    // writes it.  The name is on the disk before the old file's place is
    // taken.  Only where the disk has no second names is it copied.
    if (exists(kept) || !keepWhole(s.os, kept)) {
      const int err = lastErrno();
      plat::remove(kept);
      Lprintf1(0, L2("Nie można zachować kopii zbioru indeksów (errno =$$$$)"), err);
      GOZniezrobione(s.name, L2("kopii nie zapisano, zbioru nie zmieniono"), err, false);
      GOZkom();
      return -1;
    }
    Lprintf0(0, (L2("Dotychczasowy zbiór indeksów zachowano jako ") + L2nazwa(plat::base_name(kept))).c_str());
  }
  s.dups.clear();
  std::string made;
  const std::string madeOs = otherName(path, ".i$$", &made);
  if (zalozInd(s, path, made, madeOs, L) != 0) {
    const int err = lastErrno();
    Lprintf1(0, L2("Nie można założyć zbioru indeksów (errno =$$$$)"), err);
    GOZniezrobione(s.name, L2("zbioru indeksów nie założono ponownie"), err, false);
    GOZkom();
    return -1;
  }
  // What was said it would be done is done.
  Lprintf0(0, L2("Zbiór indeksów założono ponownie, indeksy zdefiniowano wg opisu bazy"));
  return 1;
}

// Before the replay of the open file's journal (GOZprzedOdtworzeniem): the
// journal checked against the file, and every block the replay would
// overwrite with other content copied to the salvage file.  0: the
// journal fits and the copies are on the disk; 1: there is no journal, or
// it does not fit and is set aside (nothing is replayed, the file is
// checked as one left without a journal); -1: the file is left for a later
// run (the journal cannot be read or set aside, or a copy not written),
// reported.
int GOZprzedOdtworzeniem(Stan& s, const char* path) {
  const int32_t bb = s.blockBytes();
  std::vector<uint8_t> now(static_cast<size_t>(bb));
  startCopies(s);
  bool unread = false;
  const int fit = btJournalFits(path, [&](int32_t n, const uint8_t* image) {
    if (plat::pread(s.RRfd, now.data(), static_cast<uint32_t>(bb), blockOffset(n, s.RRrecl)) != bb) {
      unread = true;
      return false;
    }
    if (std::memcmp(now.data(), image, static_cast<size_t>(bb)) == 0 || !holdsData(s, now.data())) return true;
    return salvage(s, n, now.data());
  });
  const int err = btRESTerr;
  const bool copied = closeSalvage(s);
  const std::string journal = plat::base_name(s.journal);
  if (fit == RS_NOJOURNAL && err == 0) return 1;
  if (fit == RS_JHEADER || fit == RS_JRECORD) {
    const char* why =
        fit == RS_JHEADER ? L2(" (nagłówek niezgodny ze zbiorem)") : L2(" (s.blok, którego zbiór nie mógł mieć)");
    Lprintf0(0, (L2("Kronika ") + L2nazwa(journal) + L2(" nie pasuje do zbioru ") + L2nazwa(s.name) + why +
                 L2("; nic z niej nie odtworzono"))
                    .c_str());
    std::string kept;
    if (btJournalAside(path, &kept) != 0) {
      const int err = lastErrno();
      Lprintf1(0, L2("Nie można odłożyć kroniki (errno =$$$$); zbioru nie zmieniono"), err);
      GOZniezrobione(s.name, L2("kroniki nie odłożono"), err, false);
      return -1;
    }
    Lprintf0(0, L2("Kronikę, której nie można zastosować, zachowano w zbiorze "));
    Lprintf0(-1, L2nazwa(kept).c_str());
    GOZkom();
    return 1;
  }
  if (fit == RS_FILEOPEN || (fit == RS_OK && !copied)) {
    const std::string what =
        unread ? L2("Nie można odczytać bloku zbioru ") + L2nazwa(s.name)
               : L2("Nie można zapisać kopii zastępowanego bloku do zbioru ") + L2nazwa(plat::base_name(s.salvageFile));
    Lprintf0(0, what.c_str());
    if (!unread && plat::disk_full(s.salvageErr)) {
      Lprintf0(0, L2("Nie można odtworzyć zbioru wg kroniki: brak miejsca na dysku"));
      Lprintf0(0, L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie; kronikę zachowano"));
    } else {
      Lprintf0(0, L2("Zbioru nie odtworzono wg kroniki; uruchom program GOZ ponownie"));
    }
    GOZpowod();
    return -1;
  }
  if (fit != RS_OK && err != 0) {
    Lprintf1(0, (L2("Nie można odczytać kroniki ") + L2nazwa(journal) + L2(" (errno =$$$$); zbioru nie zmieniono")).c_str(),
             err);
    GOZniezrobione(s.name, L2("kroniki nie zastosowano"), err, false);
    return -1;
  }
  if (s.copied > 0) {
    Lprintf1(0, L2("Kopie bloków zastępowanych wg kroniki ($$$$$$$) są w zbiorze "), s.copied);
    Lprintf0(-1, L2nazwa(plat::base_name(s.salvageFile)).c_str());
  }
  // Any other result is btREST's to report.
  return 0;
}

// A file whose header check did not pass (n): an index file whose block
// length cannot be known is made again (kNowyIndeks); any other is refused
// unchanged and left for a later run (-1, reported).
int headerRefused(Stan& s, const char* path, Naglowek n) {
  // Refused unchanged: the database stays unopenable until the header
  // is put right, so nothing after this file's repair may open it.  An
  // index file is made again instead (GOZ).
  if (n == Naglowek::kLength && s.kind == 2) {
    closeRaw(s);
    return RRrc = kNowyIndeks;
  }
  // A description shorter than its header counts, read with the header's
  // block length: the records the cut took are what is to be said.
  const bool cut = s.RRrecl >= 1 && s.RRrecl <= kMaxBlockLen &&
                   plat::filelength(s.RRfd) < kHeaderSize + static_cast<int64_t>(s.head.blocks) * s.blockBytes();
  const bool lost = n == Naglowek::kLength && s.kind == 1 && cut && GOZopisOdmowa(s, path);
  closeRaw(s);
  pozostaw(s, path);
  if (n == Naglowek::kLength && !lost) GOZniezrobione(s.name, L2("jego nagłówka nie można poprawić"), 0, true);
  if (n == Naglowek::kNoBlock) GOZniezrobione(s.name, L2("obcięty do nagłówka"), 0, true);
  GOZkom();
  return RRrc = -1;
}

// A journal beside a closed file holds nothing to replay (a writer
// stopped between creating it and marking the file open, or between its
// commit and the journal's removal left it): it is set aside as a write
// open sets it aside, never removed unseen.  true when it is set aside;
// false when it cannot be (reported, the file left for a later run).
bool staleJournalAside(Stan& s, const char* path) {
  // Its writer may have stopped between the commits of a save: the keys
  // are compared with the documents.
  GOZdoPorownania();
  std::string kept;
  if (btJournalAside(path, &kept) == 0) {
    Lprintf0(0, (L2("Kronika obok zamkniętego zbioru ") + L2nazwa(s.name) + L2(" odłożona jako ") + L2nazwa(plat::base_name(kept))).c_str());
  } else {
    Lprintf1(0, (L2("Nie można odłożyć kroniki ") + L2nazwa(plat::base_name(s.journal)) + L2(" (errno =$$$$)")).c_str(), lastErrno());
    GOZniezrobione(s.name, L2("kronika obok zamkniętego zbioru"), lastErrno(), false);
    pozostaw(s, path);
    closeRaw(s);
    GOZkom();
    return false;
  }
  return true;
}

// A file left open by a write: its journal first, before any byte is
// written, once it is known to be this file's and the blocks it puts back
// are copied; then btREST, and the file opened again with its chains to be
// checked whatever the options say.  0, or -1 when the file is left for a
// later run or cannot be opened again (reported).
int replayLeftOpen(Stan& s, const char* path) {
  bool journal = exists(s.journal);
  if (journal) {
    const int before = GOZprzedOdtworzeniem(s, path);
    if (before < 0) {
      pozostaw(s, path);
      closeRaw(s);
      GOZkom();
      return RRrc = -1;
    }
    journal = before == 0;
  }
  closeRaw(s);
  Lprintf0(0, journal ? L2("Zbiór nie był zamknięty; odtwarzanie wg kroniki")
                      : L2("Zbiór nie był zamknięty, brak kroniki; zbiór zostanie sprawdzony"));
  s.glowyN = -1;
  const int r = GOZbt(path);
  if (journal && r != RS_OK && btRESTerr != 0) {
    // The replay stopped on a failed file call (a full disk): the
    // journal still holds every before-image, and the file stays marked
    // for the repair.  Nothing more is done to it: the next run replays
    // it whole once the cause is gone.
    const int err = btRESTerr;
    if (plat::disk_full(err))
      Lprintf0(0, L2("Nie można odtworzyć zbioru wg kroniki: brak miejsca na dysku"));
    else
      Lprintf1(0, L2("Nie można odtworzyć zbioru wg kroniki: błąd dysku (errno =$$$$)"), err);
    Lprintf0(0, L2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie; kronikę zachowano"));
    GOZpowod();
    pozostaw(s, path);
    GOZkom();
    return RRrc = -1;
  }
  // The chains are checked whatever the options say: without a journal
  // the blocks the write tore are unknown, and a replay gives back only
  // what its journal holds (one cut short by damage gives a part of it).
  s.forced = true;
  // A journal that could not be replayed still holds the before-images:
  // it is kept under another name, since the repair of the closed file
  // would remove it.
  if (journal && r != RS_OK && r != RS_LENGTH && r != RS_SHORT) keepJournal(s, path);
  const int rc = GOZopf(s, path);
  if (rc != 0) return openFailed(s, path, rc, true);
  return 0;
}

// The loans file's index directory read in the open file as it lies, with
// the header as the look mended it in the image: whether the loans by
// book (LW) and by reader (PW) are there, every record of the directory a
// directory record, and every symbol one of the six, each once.  A file
// whose directory fails is refused before anything of it is written.
bool katalogJox(Stan& s) {
  const int64_t F = plat::filelength(s.RRfd);
  const int32_t blocks = F > kHeaderSize ? static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / s.blockBytes(), kMaxBlocks)) : 0;
  std::set<std::string> symbols;
  std::set<int32_t> seen;
  std::vector<uint8_t> b(static_cast<size_t>(s.blockBytes()));
  for (int32_t r = s.head.firstDir; r != 0;) {
    if (r < 1 || r > blocks || !seen.insert(r).second) return false;
    if (plat::pread(s.RRfd, b.data(), static_cast<uint32_t>(b.size()), blockOffset(r, s.RRrecl)) != s.blockBytes())
      return false;
    const BlockHead h = unpackBlockHead(b.data());
    const DirRecordHead d = unpackDirHead(b.data() + kBlockHead);
    if (h.nextFree != 0 || h.length <= 0 || !d.marked || d.count < 0) return false;
    for (int i = 0; i < d.count; ++i) {
      if (dirEntryOffset(i + 1) > s.RRrecl) return false;
      IndexDescriptor desc;
      unpackDescriptor(b.data() + kBlockHead + dirEntryOffset(i), desc);
      const char sym[3] = {desc.symbol[0], desc.symbol[1], 0};
      const loans::JoxIndeks* j = loans::JOXindeks(sym);
      if (j == nullptr || !symbols.insert(j->sym).second) return false;
    }
    r = d.next;
  }
  return symbols.count("LW") != 0 && symbols.count("PW") != 0;
}

// The repair of one file before its record chains: open it (a file left
// open by a write goes to btREST first, before any byte is written), the
// length and the block count, the state Z, and btREST for the free chain.
// A file found closed is looked at first: what is wrong with its header,
// its length, its block count, its free chain or (the index file) its
// index directory is said, and changed only on the answer T to the
// question whether to repair it (Enter, /P and a run without a terminal
// answer T); N leaves every byte as it was (kBezZmian: the file stays
// open for the look at its record chains, with the header as the look
// mended it in the image).  GOZbt's result, or -1 when the file cannot be
// opened or is left for a later run (reported, a key awaited).
int GOZ25(Stan& s, const char* path) {
  s.obciety = false;
  s.usterki = 0;
  s.forced = false;
  s.bezZmian = false;
  s.katalog = false;
  s.wolneZle = false;
  s.rekordyZle = false;
  const int rc = GOZopf(s, path);
  if (rc != 0) return openFailed(s, path, rc, false);
  const Naglowek n = GOZnagl(s, path);
  if (n == Naglowek::kOpis) {
    closeRaw(s);
    GOZkom();
    return RRrc = -1;
  }
  if (n != Naglowek::kGood) return headerRefused(s, path, n);

  if (s.head.state == 'Z' && exists(s.journal)) {
    Lprintf0(0, (L2("Obok zamkniętego zbioru ") + L2nazwa(s.name) + L2(" jest kronika ") +
                 L2nazwa(plat::base_name(s.journal)) + L2("; zostanie odłożona"))
                    .c_str());
    if (!naprawic(s, path)) return RRrc = -1;
    if (!staleJournalAside(s, path)) return RRrc = -1;
  }
  const bool closed = s.head.state == 'Z';
  if (!closed) {
    // A write left open: its journal is replayed, or the file is checked
    // without one, only on T; N leaves both as they lie.
    Lprintf0(0, exists(s.journal) ? L2("Zbiór nie był zamknięty; zostanie odtworzony wg kroniki")
                                  : L2("Zbiór nie był zamknięty, brak kroniki; zostanie sprawdzony"));
    if (!naprawic(s, path)) return RRrc = -1;
    // What the write did to this file may not be what it did to the
    // database's other files.  The keys are owed from here on.  The replay
    // needs the block length on the disk.
    GOZdoPorownania();
    if (!GOZnaglZapisz(s)) {
      RRwskok = 1;
      pozostaw(s, path);
      closeRaw(s);
      GOZkom();
      return RRrc = -1;
    }
    if (replayLeftOpen(s, path) != 0) return -1;
  }

  // The description holds records nothing else holds: one that a cut or
  // other damage took from it cannot be rebuilt, and freeing what is left
  // of it would hide the loss (the database would not open, or would lack
  // its questions, masks or macros).  The file is refused as it lies.
  if (s.kind == 1 && GOZopisOdmowa(s, path)) {
    closeRaw(s);
    GOZkom();
    return RRrc = -1;
  }

  // A closed file is looked at before anything is written: a repair a
  // stopped run left unfinished is taken up whatever the answers.
  if (closed && !GOZdokoncz) {
    if (naglowekDoZapisu(s)) ++s.usterki;
    GOZ1(s, false);
    if (s.obciety) ++s.usterki;
    // A record count no file of these blocks can hold: btREST would refuse
    // the file (and leave it marked open); the chain check counts the
    // records again.
    s.rekordyZle = s.head.records < 0 || s.head.records > s.lblok;
    if (s.rekordyZle) {
      Lprintf0(0, L2("Niepoprawna liczba zapisanych rekordów w nagłówku: "));
      Lprintf2(-1, L2("jest $$$$$$$, bloków $$$$$$$"), s.head.records, s.lblok);
      ++s.usterki;
      GOZkom();
    }
    s.wolneZle = !freeChainUnder(s, s.RRrecl, plat::filelength(s.RRfd));
    if (s.wolneZle) {
      Lprintf0(0, L2("Błędny łańcuch pustych bloków"));
      ++s.usterki;
      GOZkom();
    }
    if (s.kind == 2) s.katalog = GOZkatalog(s, path, false);
    // An index file without any index, not even the hierarchy index (a run
    // stopped between emptying it and defining its indexes again left it
    // so): they are defined on T.
    if (s.kind == 2 && s.head.firstDir == 0 && !s.katalog) {
      Lprintf0(0, L2("Zbiór indeksów nie zawiera żadnego indeksu"));
      ++s.usterki;
    }
    // A loans file whose indexes cannot be found is refused as it lies,
    // before anything of it is written.
    if (s.kind == 3 && s.usterki > 0 && !katalogJox(s)) {
      closeRaw(s);
      return RRrc = kBezKatalogu;
    }
    if (s.usterki > 0) {
      Lprintf0(0, L2("Zbiór jest uszkodzony, czy go naprawić [T/N, Enter = T]  "));
      if (!GOZtak(false, true)) {
        s.bezZmian = true;
        return RRrc = kBezZmian;
      }
    } else {
      // A closed file the look found sound: nothing of it is written (its
      // header, bytes 126-127 among them, stays as it is); its record
      // chains are looked at next, on the answers.
      closeRaw(s);
      return RRrc = RS_OK;
    }
  }
  // Counted again by the chain check; btREST takes no count no file holds.
  if (s.rekordyZle) s.head.records = 0;

  if (!GOZnaglZapisz(s) || !GOZ1(s, true)) {
    // Nothing more is done to the file in this run (its state on the disk
    // is the one it was found in): the next run takes it up again.
    RRwskok = 1;
    keepOpenMark(s);
    pozostaw(s, path);
    closeRaw(s);
    GOZkom();
    return RRrc = -1;
  }
  s.head.state = 'Z';
  if (GOZclf(s) != 0) {
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZponownie(lastErrno());
    RRwskok = 1;
    GOZkom();
  }

  return GOZbtPonownie(path);
}

}  // namespace

// The loans file: its repair before the record chains, alone.  Its free
// chain, when the look found it broken and T was answered, is built anew
// from its blocks (every record of the loans file is one page) rather
// than cut where it breaks.
int GOZnapraw(const char* path) {
  Stan& s = stan;
  s.kind = 3;
  const int r = GOZ25(s, path);
  if (r == kBezZmian) {
    closeRaw(s);
    odpowiedzN(s);
    return RRrc = -1;
  }
  if (r != RS_OK || !s.wolneZle) return r;
  // The free chain btREST cut where it broke: the free blocks it left off
  // are put back on it.
  s.wolneZle = false;
  const int rc = GOZopf(s, path);
  if (rc != 0) return openFailed(s, path, rc, true);
  s.lblok = static_cast<int32_t>(std::min<int64_t>((plat::filelength(s.RRfd) - kHeaderSize) / s.blockBytes(), kMaxBlocks));
  if (s.lblok < 0) s.lblok = 0;
  GOZ2(s, 3);
  if (s.RRfd >= 0 && GOZclf(s) != 0) {
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZponownie(lastErrno());
  }
  if (s.przerwany) {
    pozostaw(s, path);
    return RRrc = -1;
  }
  return RS_OK;
}

int GOZ(const char* path, int kind) {
  Stan& s = stan;
  CLREKRj(5, 25);
  NrWie = 500;
  std::string title = L2("Poprawianie zbioru ");
  title += L2nazwa(path);
  unlogged(title.c_str());
  GOZlog(title.c_str(), true);
  if (!CZYpyt) {
    Lprintf0(0, L2("Po każdym wypisanym komunikacie naciśnij jakiś klawisz"));
    GOZkom();
  }
  s.kind = kind;
  s.katalog = false;
  s.przerwany = false;
  if (kind == 2 && GOZnowyInd(s, path, false) < 0) {
    pozostaw(s, path);
    RRrc = -1;
    return -1;
  }
  int r = GOZ25(s, path);
  if (r == kNowyIndeks) {
    // An index file whose block length cannot be known is made again from
    // the description (kept whole beside it first) and filled from the
    // documents.
    if (GOZnowyInd(s, path, true) < 0) {
      pozostaw(s, path);
      RRrc = -1;
      return -1;
    }
    r = GOZ25(s, path);
  }
  if (r < 0 && r != kBezZmian) return -1;
  bool emptied = false;
  bool defined = true;
  int32_t directory = s.head.firstDir;
  if (r == kBezZmian) {
    // N to the repair: the record chains are looked at as the file lies
    // (the header as the look mended it in the image), and nothing is
    // written.
    s.lblok = static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(0, plat::filelength(s.RRfd) - kHeaderSize) / s.blockBytes(), kMaxBlocks));
    GOZ2(s, kind);
    closeRaw(s);
    s.bezZmian = false;
    odpowiedzN(s);
    // Nothing after this file's look takes it as repaired.
    pozostaw(s, path);
    RRrc = 0;
    return 0;
  }
  if (kind == 2) {
    s.katalog = GOZkatalog(s, path, true);
    directory = s.head.firstDir;
  }
  // A file found damaged (repaired on T), or left open, or cut short, has
  // its chains checked without another question.
  bool check = r != RS_OK || s.forced || s.katalog || s.obciety || GOZdokoncz || s.usterki > 0;
  if (!check) {
    Lprintf0(0, L2("Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  "));
    check = GOZtak(false, true);
    // N: the chains are looked at all the same, and nothing is changed;
    // what would be is said, and the run ends with 1.
    s.bezZmian = !check;
  }
  const int rc = GOZopf(s, path);
  if (rc != 0) return openFailed(s, path, rc, true);
  s.lblok = static_cast<int32_t>(std::min<int64_t>((plat::filelength(s.RRfd) - kHeaderSize) / s.blockBytes(), kMaxBlocks));
  if (s.lblok < 0) s.lblok = 0;
  emptied = GOZ2(s, kind);
  if (s.bezZmian) {
    s.bezZmian = false;
    closeRaw(s);
    if (s.doZwolnienia > 0) {
      odpowiedzN(s);
      pozostaw(s, path);
    }
    Lprintf0(0, L2("Zakończono sprawdzanie tego zbioru"));
    GOZkom();
    RRrc = 0;
    return 0;
  }
  if (s.RRfd >= 0 && GOZclf(s) != 0) {
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZponownie(lastErrno());
    RRwskok = 1;
  }
  if (emptied) defined = GOZ3(s);
  // Chains left unchecked: nothing after this file's repair may take
  // the file as repaired.
  if (s.przerwany) pozostaw(s, path);
  // An index file without any index, not even the hierarchy index, is one
  // a run stopped (killed) between emptying it and defining its indexes
  // again: they are defined now.
  if (kind == 2 && !emptied && directory == 0 && !s.przerwany) {
    s.dups.clear();
    defined = GOZ3(s);
  }
  if (!defined) {
    pozostaw(s, path);
    s.przerwany = true;
  }
  // A file left for a later run is not said to be done.
  if (!s.przerwany) {
    Lprintf0(0, L2("Zakończono poprawianie (sprawdzanie) tego zbioru"));
    GOZkom();
  }
  RRrc = 0;
  return 0;
}
