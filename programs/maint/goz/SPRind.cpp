// The detailed check of a catalogue database's indexes (SPRind): every
// index defined in the description is walked page by page, its key count
// compared with the keys of its pages and its keys walked in key order; a
// correct one is reported with its height, key count and page count, a
// broken one can be emptied (its definition kept) to be filled again, and
// one missing from the index file is reported for removal with NUX.  Also
// the parts the loans file's check shares: the walk with its log lines
// (SPRbadaj), the journal removal (SPRkron) and the screen (MENUspr).
//
// Nothing in an index changes here without the answer T for it: the
// question is read from the keyboard even under /P and /R.  A broken index
// the documents feed, in a database the repair found left open by a
// write, is not asked about: the comparison with the documents rebuilds
// it later in the run, whatever the options.

#include "programs/maint/goz/GOZ.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/keys.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace {

// Rows of the check's screen: protocol lines from row 4 up to the warning
// on rows 22 and 23.
constexpr int kCheckFirstRow = 4;
constexpr int kCheckWarnRow = 22;

// ------------------------------------------------------------- the names

// An index name of the description (Mazovia, up to 12 characters) as a
// protocol text: IBM Latin 2, blank-padded to 12.
std::string protocolName(const IndexEntry& e) {
  std::string out;
  const int n = e.nameLen <= 12 ? e.nameLen : 12;
  for (int i = 0; i < n; ++i) {
    const int c = static_cast<unsigned char>(e.name[i]);
    // Letter-table rows 3 and 4 hold Mazovia, 5 and 6 IBM Latin 2.
    out += static_cast<char>(c < 128 ? c : WGtab(c, 3, 5, 4));
  }
  out.resize(12, ' ');
  return out;
}

// The index file's path in the name buffer.
std::string indexPath() { return reinterpret_cast<const char*>(BUFOR) + kNameInd; }

// --------------------------------------------- the indexes found sound

// The index file as the check saw it: its path, length, last change and
// header.  Two looks that agree mean nothing wrote it between them.
struct Odcisk {
  std::string path;
  int64_t length = -1;
  int64_t changed = -1;
  std::vector<uint8_t> header;
  bool operator==(const Odcisk& o) const {
    return path == o.path && length == o.length && changed == o.changed && header == o.header;
  }
};

Odcisk odcisk(const std::string& path) {
  Odcisk o;
  o.path = path;
  const int fd = plat::open_plain(path);
  if (fd < 0) return o;
  o.header.resize(kHeaderRead);
  if (plat::pread(fd, o.header.data(), kHeaderRead, 0) != kHeaderRead) o.header.clear();
  o.length = plat::filelength(fd);
  plat::close_settled(fd);
  o.changed = plat::modified(path);
  return o;
}

// The indexes the last check found sound, and the file as it was before
// and after it (none when the check changed it).
std::set<std::string> g_poprawne;
Odcisk g_odcisk;

// ------------------------------------------------------ one broken index

// Removes the index file's journal and opens the index file of slot 0 for
// writing under a journal of mode V (SPRind2).  false when the write open
// failed (the file is then open for reading, as before, when it can be).
bool SPRind2() {
  if (SPRkron(indexPath().c_str()) > 0) {
    Lprintf0(0, L2("Usunięto kronikę zbioru ind, załóż ją (potem) jeśli pracujesz"));
    Lprintf0(0, L2("     ze stałą kroniką"));
    GOZlog(L2("Usunięto kronikę zbioru ind, załóż jż jeśli pracujesz ze stałą kroniką"), false);
    PriGet("");
  }
  return OTWbazRi('V') == 0;
}

// Whether a broken index is left to the comparison with the documents,
// which rebuilds it later in the run without a question: one the
// documents feed, in a database the repair found left open by a write (or
// whose documents it freed), none of whose files is left for a later run.
bool rebuiltLater(int index) { return GOZklucze && !GOZodlozony && GOZzasilany(index); }

// A broken index (SPRind1): a missing one is reported, one rebuilt later
// from the documents is said so, any other is emptied on the answer T.
// true when it was emptied and is to be checked again.
bool SPRind1(int index, const IndexEntry& e, int code) {
  if (code == 2) {
    Lprintf0(-1, L2("  Brak indeksu w zbiorze .ind; należy usunąć ten indeks"));
    Lprintf0(0, L2("                   ze zbioru .org (programem NUX)"));
    PriGet("");
    return false;
  }
  char text[40];
  std::snprintf(text, sizeof text, L2("  Indeks błędny (rc = %d"), code);
  Lprintf0(-1, text);
  if (rebuiltLater(index)) {
    Lprintf0(-1, L2("); zostanie odbudowany wg dokumentów"));
    return false;
  }
  // The question on a row of its own: beside the index's name, the code
  // and its keys it would pass the screen's 80 columns.
  Lprintf0(-1, ");");
  Lprintf0(0, L2("       czy usunąć treść indeksu [T/N, Enter = N]  "));
  const char sym[3] = {e.symbol[0], e.symbol[1], 0};
  if (!GOZtak(true, false)) {
    GOZodmowy.insert(sym);
    // The catalogue is not whole while the index is broken: the run ends
    // with 1 and says what to do (without a terminal GOZtak says it).
    if (!plat::console_input_closed()) {
      Lprintf0(0, L2("Indeks błędny pozostawiono bez zmian; naprawa niedokończona:"));
      Lprintf0(0, L2("uruchom program GOZ ponownie i odpowiedz na to pytanie T"));
      GOZpowod();
    }
    return false;
  }
  // The emptied index is filled from the documents: owed from the first
  // change on, a stop before the filling included.
  GOZdoPorownania();
  // Each failed write is reported and the index left as it was (the write
  // open let go without its commit); the run's exit code says so.
  errno = 0;
  if (!SPRind2()) {
    GOZodmowa(L2("Nie można otworzyć zbioru indeksów do zapisu"), errno);
    return false;
  }
  // The pages go to the salvage file first; without their copies nothing
  // is freed.
  if (!GOZzachowajIndeks(id[0][1], indexPath().c_str(), sym)) {
    const int err = errno;
    OTWbazRi('r');
    GOZponownie(err);
    return false;
  }
  errno = 0;
  if (SPRpusty(id[0][1], sym) != ST_OK) {
    GOZcofnij();
    GOZodmowa(L2("Nie można usunąć treści indeksu"), errno);
    return false;
  }
  if (OTWbazRi('r') != 0) {
    // The close is the commit: when it fails, the write open is put back.
    GOZodmowa(L2("Nie można zamknąć zbioru indeksów"), errno);
    return false;
  }
  GOZpuste.insert(sym);
  GOZlog(L2("Indeks usunięty, należy go potem wypełnić"), false);
  Lprintf0(0, L2("Indeks należy wypełnić"));
  GOZkom();
  return true;
}

// The check of the open slot 0 over its index table.
void checkAll(const IndexTable& t, int ask) {
  for (int i = 1; i < t.count;) {
    const IndexEntry& e = t.e[i];
    if (e.keyLen == 0) {
      ++i;
      continue;
    }
    if (CZYkon() != 0) break;
    const std::string name = protocolName(e);
    Lprintf0(0, ("   " + name + "   ").c_str());
    GOZlog(name.c_str(), true);
    if (ask) {
      int k = getznA("TtNnQq\n", 0);
      // Enter checks the index, as T does.
      k = k == kKeyEnter ? 'T' : k & ~0x20;
      Lprintf0(-1, std::string(1, static_cast<char>(k)).c_str());
      if (k == 'Q') break;
      if (k == 'N') {
        ++i;
        continue;
      }
    }
    const char sym[3] = {e.symbol[0], e.symbol[1], 0};
    const SPRwynik r = SPRbadaj(id[0][1], sym, true);
    if (r.code == 0) {
      g_poprawne.insert(sym);
      Lprintf0(-1, "  Indeks poprawny ");
      ++i;
      continue;
    }
    if (!SPRind1(i, e, r.code)) ++i;
  }
}

}  // namespace

// ---------------------------------------------------------------- shared

SPRwynik SPRdrzewo(int32_t handle, const char* symbol, bool whole) {
  SPRwynik r;
  r.height = INFORi1(0, handle, symbol);
  int32_t keys = 0, pages = 0;
  if (!whole) {
    const int rc = INFORi2(0, handle, symbol, &keys, &pages, 0, 0, 0);
    r.code = rc < 0 ? -rc : rc;
  } else if (btCheckWholeOnePass(handle, symbol, &keys, &pages, nullptr, nullptr) == 1) {
    // Sound in one pass over the pages; what it cannot vouch for, the
    // whole check judges.
    r.code = 0;
  } else {
    keys = pages = 0;
    r.code = btCheckWhole(handle, symbol, &keys, &pages);
  }
  if (r.code != 0 && r.code != kSPRliczba && r.code != kSPRkolejnosc) {
    r.failed = INFblaL[0];
    r.parent = INFblaL[1];
    return r;
  }
  r.keys = keys;
  r.pages = pages;
  return r;
}

SPRwynik SPRbadaj(int32_t handle, const char* symbol, bool whole) {
  const SPRwynik r = SPRdrzewo(handle, symbol, whole);
  char line[120];
  if (r.code == 0) {
    std::snprintf(line, sizeof line, "                      indeks poprawny  (Wys.:%2d;    kl.:%7d;    bl.:%5d)",
                  r.height, static_cast<int>(r.keys), static_cast<int>(r.pages));
    GOZlog(line, false);
    return r;
  }
  if (CZYlog && FDwl != -1) {
    // The walk once more with the log as its trace: a line per page visited.
    int32_t k2 = 0, p2 = 0;
    if (INFORi2(0, handle, symbol, &k2, &p2, 0, FDwl, 0) == -11) BLAwewy();
    GOZlog("", false);
  }
  std::snprintf(line, sizeof line, L2("                      indeks błędny (rc =%2d)"), r.code);
  GOZlog(line, false);
  return r;
}

bool SPRzajety(const char* path) {
  const int fd = plat::open_plain(path);
  if (fd < 0) return false;
  const bool live = btWriterLive(fd);
  plat::close_settled(fd);
  if (!live) return false;
  Lprintf0(0, L2("Zbiór jest zapisywany przez inny program - pominięto"));
  GOZkom();
  return true;
}

int SPRkron(const char* path) {
  std::string journal = path;
  while (!journal.empty() && journal.back() == ' ') journal.pop_back();
  if (journal.empty()) return 0;
  journal.back() = '~';
  if (!plat::exists(journal)) return 0;
  return plat::remove(journal) == 0 ? 1 : -1;
}

void SPRkoniec() {
  if (!CZYpyt && !plat::console_input_closed()) getzn("*", "*", 0);
  CLREKRj(kCheckFirstRow, kCheckWarnRow);
  CLREKRi(kCheckWarnRow);
}

int MENUspr() {
  CLREKR();
  EKRpri2(129, MZ(" SPRAWDZANIE INDEKSÓW "));
  EKRpri2(2400, " F10 ");
  EKRpri1(2406, MZ("przerwanie sprawdzania po bieżącym indeksie"));
  EKRpriS(kCheckWarnRow * 100, "UWAGA:");
  EKRpri1(kCheckWarnRow * 100 + 7, MZ("Sprawdzanie każdego indeksu może trwać kilka minut; naciśnięcie F10"));
  EKRpri1((kCheckWarnRow + 1) * 100 + 7, MZ("umożliwi przerwanie programu po sprawdzeniu opracowywanego indeksu"));
  EKRpri1(300, MZ("Sprawdzanie indeksu:"));
  NrWie = kCheckFirstRow * 100;
  return 0;
}

// ----------------------------------------------------------- the check

bool SPRpoprawny(const std::string& path, const char* symbol) {
  if (g_poprawne.count(symbol) == 0) return false;
  return odcisk(path) == g_odcisk;
}

void SPRpoOdtworzeniu(const std::string& path, int rc) {
  // btREST of a closed sound file marks it open and closed again: its
  // header is written twice, as it was, and nothing else.
  Odcisk now = odcisk(path);
  if (rc != RS_OK || now.path != g_odcisk.path || now.length != g_odcisk.length || now.header != g_odcisk.header ||
      now.changed < 0) {
    g_poprawne.clear();
    g_odcisk = Odcisk{};
    return;
  }
  g_odcisk = now;
}

int SPRind(int ask) {
  g_poprawne.clear();
  g_odcisk = Odcisk{};
  if (SPRzajety(indexPath().c_str())) return -1;
  // The description and the index file, read-only; no document file.
  if (OTWbaz0(0, 'r', 0, 'r') != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    // In the protocol (and the log) too: the message on row 24 goes by
    // without a wait under /P and /R.
    Lprintf0(0, L2("BŁĄD PRZY OTW. ZBIORU"));
    return -1;
  }
  if (OPIind.count < 2) {
    Lprintf0(0, L2("Indeksów brak"));
    GOZkom();
    ZAMbaz(0);
    return -1;
  }
  const IndexTable table = OPIind;
  GOZlog(L2("Szczegółowe badanie indeksów"), true);
  MENUspr();
  if (ask) Lprintf0(0, L2("Dla każdego indeksu odpowiedz czy sprawdzać [T/N/Q, Enter = T]"));
  const Odcisk before = odcisk(indexPath());
  checkAll(table, ask);
  ZAMbaz(0);
  // What was found sound stands only for the file as it was checked: an
  // index emptied meanwhile (or any other write) leaves nothing to take.
  g_odcisk = odcisk(indexPath());
  if (!(g_odcisk == before) || g_odcisk.length < 0 || g_odcisk.changed < 0 || g_odcisk.header.empty())
    g_poprawne.clear();
  SPRkoniec();
  return 0;
}
