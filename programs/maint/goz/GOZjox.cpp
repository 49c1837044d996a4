// The loans file <db>.jox: the repair of its block layer (GOZjox) and the
// check of its six indexes (SPRjox), with the rebuild of a broken page of a
// statistics index (ST, the loan history, and SO, the visits), the key
// count of each index against its tree (set right on T), and the loans
// against each other: LW against PW, the open history against the loans
// (reported for the administration program to put right).
//
// The rebuild.  A broken page below the root of ST or SO loses only the
// entries under it: every entry reachable outside the broken subtree (the
// parent's own keys included) is collected in order, the broken page is cut
// out of its parent, the index is emptied (DELETX mode 2, which frees the
// pages left), the pages of the broken subtree that surely are the index's
// own are freed too, and the collected entries are added again in order
// (ADDKEYx) and the right edge filled (SPRbt).  So no page is left behind,
// the key count is that of the entries kept, and the span of dates lost,
// between the keys that bound the broken subtree, is reported.  A broken
// root can only be emptied.  Nothing changes without the answer T, also
// under /P and /R.

#include "programs/maint/goz/GOZ.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXUKL.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"

namespace {

// The six indexes in the order of the check; "q" ends the table.
const char* const kSymbols[] = {"PW", "LW", "PR", "LR", "ST", "SO", "q"};

// Key lengths of the statistics indexes (the loan history and the visits).
constexpr int32_t DLkluST = 77;
constexpr int32_t DLkluSO = 38;

// The loans file being checked and its handle (0 while closed).
std::string g_path;
int32_t g_h = 0;
// A write of the mend of the index being checked failed (said, and the
// exit code 1): nothing more is offered for that index in this run.
bool g_failed = false;

// The loans file found unrepairable in this run: its indexes are not
// checked, and the run ends with 1.
bool g_nienaprawiony = false;
// A broken index of the check left as it was (emptying refused or not
// done): the run says what to do and ends with 1.
bool g_zostawiony = false;
// Indexes of the loans file that the run cannot mend: both sides of a pair
// damaged, a reservations index damaged (nothing refills it), an index
// defined otherwise than the loans file defines it.  Left as they are; the
// run names them, advises a copy and ends with 1.
std::string g_doKopii;
// Loans indexes emptied in this run: refilled from their twins by JOXADM's
// check, named at the end of the run, which ends with 1 until then.
std::string g_doWypelnienia;
// The check looks and says, and changes nothing: the answer N to the
// question whether to check the indexes, or a file one of whose indexes
// only a copy gives back (nothing of it is changed then, none of the
// others either).  g_bezZmianBledy: it found what it would have changed.
bool g_bezZmian = false;
bool g_bezZmianBledy = false;

void dopisz(std::string& list, const char* sym) {
  if (list.find(sym) != std::string::npos) return;
  if (!list.empty()) list += ", ";
  list += sym;
}

std::string joxPath(const char* basePath) { return std::string(basePath) + ".jox"; }

bool statistics(const char* sym) { return sym[0] == 'S'; }

// Opens the loans file again read-only; false (handle 0) when it cannot.
bool reopenRead() {
  if (g_h != 0) CLOSEX(g_h);
  g_h = 0;
  if (OPENX(g_path.c_str(), 'R', &g_h) != ST_OK) {
    g_h = 0;
    return false;
  }
  return true;
}

// The write open of SPRjox6 let go after a change or a close that failed:
// the file put back from its journal, as it was before the answer T, and
// opened for reading again; the failure said after what (the full disk by
// name), the exit code 1.
void undoRead(const std::string& what) {
  const int err = errno;
  btUndoOpen(g_h);
  g_h = 0;
  reopenRead();
  GOZodmowa(what, err);
  g_failed = true;
}

// The changes of the write open of SPRjox6 committed (the file's close),
// then the file opened for reading again: true when they are on the disk.
// A close that fails is undone as by undoRead.
bool commitRead(const std::string& what) {
  const int32_t h = g_h;
  g_h = 0;
  errno = 0;
  if (h != 0 && CLOSEX(h) != ST_OK) {
    g_h = h;
    undoRead(what);
    return false;
  }
  return reopenRead();
}

// ------------------------------------------------- journal and reopening

// Reads the answer to the question just printed; with T closes the file,
// removes its journal and opens it for writing under a journal of mode V
// (SPRjox6).  false on any other answer or when the write open fails (the
// file is then open for reading again when it can be).
bool SPRjox6() {
  if (!GOZtak(true, false)) return false;
  CLOSEX(g_h);
  g_h = 0;
  if (SPRkron(g_path.c_str()) > 0) {
    Lprintf0(0, L2("Usunięto kronikę zbioru jox, załóź ją (potem) jeśli pracujesz"));
    Lprintf0(0, L2("     ze stałą kroniką"));
    GOZlog(L2("Usunięto kronikę zbioru jox, załóż ją jeśli pracujesz ze stałą kroniką"), false);
    GOZkom();
  }
  if (OPENX(g_path.c_str(), 'V', &g_h) != ST_OK) {
    const int err = errno;
    g_h = 0;
    reopenRead();
    GOZodmowa(L2("   nie można otworzyć zbioru wypożyczeń do zapisu"), err);
    g_failed = true;
    return false;
  }
  return true;
}

// ------------------------------------------------ the statistics rebuild

using Bytes = std::vector<uint8_t>;

struct Entry {
  Bytes key;
  int32_t ref;
  Bytes data;
};

// ------------------------------------------------- the open history

bool wpisy(const char* sym, std::vector<Entry>& out);
std::string dzien6(int32_t day);

// The open history entries (ST) the loans give: for every loan by book
// (LW) whose entry by reader (PW) names the book's document, the key loan
// day (YYMMDD), "000000", the book, the reader and sequence 0, with the
// book's document as its reference (as the desk adds it at a loan).
// false when an index cannot be read whole.
bool otwarteZWypozyczen(std::vector<Entry>& out) {
  out.clear();
  std::vector<Entry> lw, pw;
  if (!wpisy("LW", lw) || !wpisy("PW", pw)) return false;
  std::map<Bytes, int32_t> book;  // reader + book -> the book's document
  for (const Entry& e : pw)
    if (e.key.size() >= 64) book[e.key] = e.ref;
  for (const Entry& e : lw) {
    if (e.key.size() < 32 || e.data.size() < 79) continue;
    Bytes rb(e.data.begin(), e.data.begin() + 32);
    rb.insert(rb.end(), e.key.begin(), e.key.begin() + 32);
    const auto b = book.find(rb);
    if (b == book.end()) continue;
    int32_t day = 0;
    std::memcpy(&day, e.data.data() + 32 + 34, sizeof day);
    const std::string d6 = dzien6(day);
    Bytes k(d6.begin(), d6.end());
    const char* none = "000000";
    k.insert(k.end(), none, none + 6);
    k.insert(k.end(), e.key.begin(), e.key.begin() + 32);
    k.insert(k.end(), e.data.begin(), e.data.begin() + 32);
    k.push_back(0);
    out.push_back(Entry{k, b->second, {}});
  }
  return true;
}

// Adds to ST (the file open for writing) the open history entries of the
// loans that it lacks: after its emptying, or a cut of one of its pages,
// the open loans are in the history again.  The count added, -1 when a
// key could not be read or written.
int32_t uzupelnijHistorie() {
  std::vector<Entry> want, st;
  if (!otwarteZWypozyczen(want) || !wpisy("ST", st)) return -1;
  std::set<Bytes> held;
  for (const Entry& e : st) held.insert(e.key);
  static const uint8_t noData[1] = {0};
  int32_t added = 0;
  for (const Entry& e : want) {
    if ((added & 1023) == 1023) plat::take_stop();
    if (held.count(e.key) != 0) continue;
    const int rc = ADDKEY(g_h, "ST", e.key.data(), e.ref, noData);
    if (rc != ST_OK && rc != ST_FEWFREE && rc != ST_PAIREXISTS && rc != ST_KEYEXISTS) return -1;
    ++added;
  }
  return added;
}

// The history's open entries put back after ST lost some (its emptying or
// a cut page), said: false when they could not be written (the write open
// let go, reported).  przed: the entries ST counted before the change (-1
// unknown); those of returned loans nothing can give back are counted and
// said, so that the history's loss is known.
bool historiaPoZmianie(const char* sym, int32_t przed) {
  if (std::strcmp(sym, "ST") != 0) return true;
  errno = 0;
  const int32_t added = uzupelnijHistorie();
  if (added < 0) {
    undoRead(L2("   ST  nie można dopisać zapisów otwartych wypożyczeń"));
    return false;
  }
  Lprintf1(0, L2("Do historii dopisano zapisy otwartych wypożyczeń: $$$$$$"), added);
  int32_t po = -1;
  if (przed > 0 && INFORB(g_h, sym, &po) > 0 && po >= 0 && po < przed)
    Lprintf1(0, L2("Zapisów historii zwróconych wypożyczeń nie można odtworzyć: $$$$$$"), przed - po);
  return true;
}


// The walk that collects the entries kept.
struct Collect {
  int idx;
  const IndexDescriptor* d;
  PageShape s;
  int32_t L;
  int32_t failed;
  int32_t failedParent;
  std::set<int32_t> seen;
  std::vector<Entry> entries;
  bool cut = false;
  // The keys that bound the subtree cut out (none at the index's edges).
  std::optional<Bytes> lo, hi;
};

bool keep(Collect& w, const uint8_t* page, int32_t i) {
  Entry e{Bytes(pgKey(page, w.s, i), pgKey(page, w.s, i) + w.s.kb), pgRef(page, w.s, i), {}};
  uint8_t* data = pgData(const_cast<uint8_t*>(page), w.s, i);
  e.data.assign(data, data + w.s.dl);
  if (!w.entries.empty()) {
    const Entry& last = w.entries.back();
    int order = 0;
    if (btCompare(*w.d, last.key.data(), last.ref, e.key.data(), e.ref, &order) != 0 || order >= 0) return false;
  }
  w.entries.push_back(std::move(e));
  return true;
}

// In order through the subtree of block, leaving out the failed page under
// its parent.  false at any other damage: then nothing can be rebuilt.
bool collect(Collect& w, int32_t block, int32_t parent, int depth, const std::optional<Bytes>& lo,
             const std::optional<Bytes>& hi) {
  int b;
  if (depth > kMaxDepth || block <= 0 || w.seen.count(block) != 0 || CZYTBL(w.idx, block, &b) != ST_OK)
    return false;
  // A copy: reading the children may reuse the buffer.
  const Bytes page(bufBT[b].page, bufBT[b].page + w.L);
  const uint8_t* p = page.data();
  if (!pgHasSymbol(p, w.d->symbol) || pgParent(p) != parent) return false;
  const int32_t n = pgCount(p);
  if (!btCountOk(w.s, n)) return false;
  w.seen.insert(block);
  int32_t leaves = 0;
  for (int32_t i = 0; i <= n; ++i) leaves += pgLeft(p, w.s, i) == 0 ? 1 : 0;
  if (leaves == n + 1) {
    for (int32_t i = 0; i < n; ++i)
      if (!keep(w, p, i)) return false;
    return true;
  }
  if (leaves != 0 || n == 0) return false;
  for (int32_t j = 0; j <= n; ++j) {
    std::optional<Bytes> clo = lo, chi = hi;
    if (j > 0) clo = Bytes(pgKey(p, w.s, j - 1), pgKey(p, w.s, j - 1) + w.s.kb);
    if (j < n) chi = Bytes(pgKey(p, w.s, j), pgKey(p, w.s, j) + w.s.kb);
    const int32_t child = pgLeft(p, w.s, j);
    if (!w.cut && block == w.failedParent && child == w.failed) {
      w.cut = true;
      w.lo = clo;
      w.hi = chi;
    } else if (!collect(w, child, block, depth + 1, clo, chi)) {
      return false;
    }
    if (j < n && !keep(w, p, j)) return false;
  }
  return true;
}

// A date of a key (YYMMDD) as the report shows it: day, month, year, its
// century that of the loans desk's window (Dat6Wiek: 92-99 of the 1900s
// while 20YY lies ahead); a first character beyond '9' counts from 'A'
// for the decades after 2099 as the older files have it.
std::string dateOf(const Bytes& key) {
  char text[16];
  const char y0 = static_cast<char>(key[0]);
  const bool digits = y0 >= '0' && y0 <= '9' && key[1] >= '0' && key[1] <= '9';
  const char year0 = digits ? y0 : static_cast<char>(y0 - 17);
  int32_t yy = 0;
  if (digits) plat::number_digits(std::string_view(reinterpret_cast<const char*>(key.data()), 2), 99, &yy);
  const int wiek = digits ? loans::Dat6Wiek(yy, plat::local_time().tm_year + 1900) : 20;
  std::snprintf(text, sizeof text, "%c%c.%c%c.%02d%c%c", key[4], key[5], key[2], key[3], wiek, year0, key[1]);
  return text;
}

// The span of dates lost (SPRjox4, SPRjox5).
void reportSpan(const Collect& w) {
  Lprintf0(0, L2("Usuwamy część informacji z okresu: "));
  std::string span;
  if (!w.lo && w.hi) span = "do  " + dateOf(*w.hi);
  else if (w.lo && !w.hi) span = "od  " + dateOf(*w.lo);
  else if (w.lo && w.hi) span = dateOf(*w.lo) + " - " + dateOf(*w.hi);
  Lprintf0(-1, span.c_str());
}

// Cuts the child pointer of the failed page out of its parent, with the
// key beside it, so that the tree left holds only the collected pages.
int cutOut(Collect& w) {
  int b;
  int rc = CZYTBL(w.idx, w.failedParent, &b);
  if (rc != ST_OK) return rc;
  uint8_t* p = bufBT[b].page;
  const int32_t n = pgCount(p);
  int32_t j = 0;
  while (j <= n && pgLeft(p, w.s, j) != w.failed) ++j;
  if (j > n || n < 1) return ST_FOREIGNPAGE;
  if (j < n) {
    pgSetLeft(p, w.s, j, pgLeft(p, w.s, j + 1));
    pgMoveEntries(p, j, p, j + 1, n - 1 - j, w.s);
  }
  pgZeroEntries(p, n - 1, 1, w.s);
  pgSetCount(p, n - 1);
  btTouch(b);
  return ST_OK;
}

// The changes of the rebuild, once the entries are collected.  false at
// the first failure.
bool replace(const char* sym, const IndexDescriptor& d, Collect& w, const std::vector<int32_t>& lost) {
  if (cutOut(w) != ST_OK) return false;
  for (int32_t block : lost)
    if (btFreePage(d.handle, block) != ST_OK) return false;
  if (DELETX(g_h, sym, 2) != ST_OK) return false;
  static const uint8_t noData[1] = {0};
  for (const Entry& e : w.entries)
    if (ADDKEYx(g_h, sym, e.key.data(), e.ref, e.data.empty() ? noData : e.data.data()) != ST_OK) return false;
  if (SPRbt(g_h, sym) != ST_OK) return false;
  int32_t keys = -1;
  INFORB(g_h, sym, &keys);
  return keys == static_cast<int32_t>(w.entries.size());
}

// The rebuild on the file open for writing: true when done.  When it fails
// half-way the write open is let go unclosed and its journal replayed, so
// the file is as it was before the answer T, and the failure is said.
bool rebuild(const char* sym, const SPRwynik& r) {
  int idx, di;
  if (btIndexOf(g_h, sym, true, &idx, &di) != ST_OK) return false;
  const IndexDescriptor& d = metbpo[di];
  // Only an index of the loans file's own shape is rebuilt.
  if (d.keyBytes != (sym[1] == 'T' ? DLkluST : DLkluSO) || d.dataLen != 0) return false;
  Collect w{idx, &d, shapeOf(d), metrpo[idx].blockLen, r.failed, r.parent, {}, {}, false, {}, {}};
  if (d.root == 0 || !collect(w, d.root, 0, 0, std::nullopt, std::nullopt) || !w.cut) return false;
  // The broken subtree's own pages: not another index's, none of the pages
  // kept.  The failed page's parent link may be the damage itself.
  const std::vector<int32_t> lost = SPRwlasne(g_h, sym, r.failed, -1, w.seen, nullptr);
  // The pages of the broken subtree, whose entries are lost, are copied
  // to the salvage file before they are freed.
  errno = 0;
  int32_t przed = -1;
  if (INFORB(g_h, sym, &przed) <= 0) przed = -1;
  if (GOZzachowaj(g_h, g_path.c_str(), lost) && replace(sym, d, w, lost)) {
    reportSpan(w);
    return historiaPoZmianie(sym, przed);
  }
  undoRead(std::string("   ") + sym + L2("  nie można zapisać indeksu"));
  return false;
}

// The repair of a broken page of a statistics index (SPRjox2, SPRjox3):
// true when repaired (the index is checked again).
bool SPRjox2(const char* sym, const SPRwynik& r) {
  Lprintf0(0, L2("Czy naprawić indeks usuwając część informacji ze statystyki [T/N, Enter = N]  "));
  if (!SPRjox6()) return false;
  bool done = rebuild(sym, r);
  if (done) done = commitRead(std::string("   ") + sym + L2("  nie można zapisać indeksu"));
  else reopenRead();
  Lprintf0(0, done ? L2("Indeks poprawiono") : L2("Indeksu nie można naprawić"));
  GOZkom();
  if (done) GOZlog(L2("Usunięto jeden blok"), false);
  return done;
}

// ------------------------------------------------------ one broken index

// Whether index sym of the open loans file h, found broken (code, from the
// loans file's soundness check), is one only a copy puts right: absent
// where the layout needs it, defined otherwise than the layout, or a loans
// or reservations index that nothing could refill if it were emptied (its
// twin damaged or empty while it holds keys; reservations have no
// refill).  A statistics index with a broken tree is not: it is cut or
// emptied.
bool doKopii(int32_t h, const char* sym, int code) {
  if (code == 0 || code == kSPRliczba) return false;
  if (code == 2) return !loans::JOXbrakDozwolony(h, sym);
  if (code == loans::kJoxZlaDefinicja) return true;
  if (statistics(sym)) return false;
  const char* twin = loans::JOXblizniak(sym);
  int32_t twinKeys = 0;
  const bool twinSound = loans::JOXzdrowy(h, twin, true, &twinKeys) == 0;
  return sym[1] != 'W' || !twinSound || (twinKeys == 0 && loans::JOXkluczy(h, sym) > 0);
}

// Whether any index of the open loans file h is one only a copy puts
// right: then nothing of the file is changed, as the run says.
bool plikDoKopii(int32_t h) {
  for (int i = 0; kSymbols[i][0] != 'q'; ++i) {
    const int def = loans::JOXzdrowy(h, kSymbols[i], false);
    const int code = def == 2 || def == loans::kJoxZlaDefinicja ? def : SPRdrzewo(h, kSymbols[i], true).code;
    if (doKopii(h, kSymbols[i], code)) return true;
  }
  return false;
}

// A failed walk (SPRjox1): true when the index changed and is to be
// checked again.
bool SPRjox1(const char* sym, const SPRwynik& r) {
  if (r.code == 2) {
    Lprintf0(-1, "  Brak indeksu w zbiorze .jox");
    // Absent where the loans file needs it (its twin is there, or the
    // directory holds a damaged symbol): the directory is damaged.
    if (!loans::JOXbrakDozwolony(g_h, sym)) dopisz(g_doKopii, sym);
    PriGet("");
    return false;
  }
  if (r.code == loans::kJoxZlaDefinicja) {
    Lprintf0(-1, L2("  Indeks zdefiniowany błędnie"));
    GOZlog(L2("                      indeks zdefiniowany błędnie"), false);
    dopisz(g_doKopii, sym);
    return false;
  }
  char text[40];
  std::snprintf(text, sizeof text, L2("  Indeks błędny (rc = %d)"), r.code);
  Lprintf0(-1, text);
  const bool stat = statistics(sym);
  if (g_bezZmian) {
    // Said, nothing offered: only a copy, or a run answering T, puts it
    // right.
    if (doKopii(g_h, sym, r.code)) dopisz(g_doKopii, sym);
    else g_bezZmianBledy = true;
    return false;
  }
  const bool pageCode = r.code == 5 || r.code == 6 || r.code == 9 || r.code == 10;
  // A broken root has no parent to cut it out of: only emptying is offered.
  if (stat && pageCode && r.parent != 0) {
    if (SPRjox2(sym, r)) return true;
    if (g_h == 0 || g_failed) return false;
  }
  // A loans or reservations index is judged only against its twin read
  // whole: emptied beside a damaged twin, or with nothing to refill it from,
  // its entries would be lost.  Reservations have nothing that refills
  // them; loans are refilled by JOXADM's check from their twin.
  if (!stat) {
    const char* twin = loans::JOXblizniak(sym);
    int32_t twinKeys = 0;
    const bool twinSound = loans::JOXzdrowy(g_h, twin, true, &twinKeys) == 0;
    const bool loansPair = sym[1] == 'W';
    if (!loansPair || !twinSound || (twinKeys == 0 && loans::JOXkluczy(g_h, sym) > 0)) {
      Lprintf0(0, loansPair ? (twinSound ? L2("UWAGA: drugi indeks pary jest pusty; indeksu nie usunięto")
                                         : L2("UWAGA: oba indeksy pary są błędne; indeksu nie usunięto"))
                            : L2("UWAGA: indeksu rezerwacji nie można wypełnić; indeksu nie usunięto"));
      GOZlog(L2("Indeksu nie usunięto, zbiór należy odtworzyć z kopii"), false);
      dopisz(g_doKopii, sym);
      GOZkom();
      return false;
    }
  }
  Lprintf0(0, L2("UWAGA: indeks można teraz usunąć, ale jego ponowne wypełnienie"));
  if (stat) {
    Lprintf0(0, L2("       jest niemożliwe"));
    Lprintf0(-1, L2("; czy usunąć treść indeksu [T/N, Enter = N]  "));
  } else {
    // The question on a row of its own: after this reason it would pass
    // the screen's 80 columns.
    Lprintf0(-1, " (przez program");
    Lprintf0(0, L2("       JOX) może okazać się niemożliwe;"));
    Lprintf0(0, L2("       czy usunąć treść indeksu [T/N, Enter = N]  "));
  }
  if (!SPRjox6()) {
    g_zostawiony = true;
    return false;
  }
  // The pages go to the salvage file first; without their copies nothing
  // is freed.
  if (!GOZzachowajIndeks(g_h, g_path.c_str(), sym)) {
    reopenRead();
    return false;
  }
  int32_t przed = -1;
  if (INFORB(g_h, sym, &przed) <= 0) przed = -1;
  errno = 0;
  if (SPRpusty(g_h, sym) != ST_OK) {
    undoRead(std::string("   ") + sym + L2("  nie można usunąć treści indeksu"));
    return false;
  }
  if (!historiaPoZmianie(sym, przed)) return false;
  if (!commitRead(std::string("   ") + sym + L2("  nie można usunąć treści indeksu"))) return false;
  GOZlog(stat ? L2("Indeks usunięty") : L2("Indeks usunięty, należy go potem wypełnić"), false);
  Lprintf0(0, stat ? L2("Indeks usunięty") : L2("Indeks należy wypełnić sprawdzeniem w programie JOXADM"));
  if (!stat) dopisz(g_doWypelnienia, sym);
  GOZkom();
  return true;
}

// ------------------------------------------------------ the key counts

// An index whose tree is sound but whose count of keys differs from the
// keys in the tree (a write stopped between the two): reported, and on T
// the count set to the tree's.  true when it changed (checked again).
bool SPRjox7(const char* sym, int32_t counted, int32_t inTree) {
  Lprintf2(-1, L2("  Liczba kluczy niezgodna: w opisie $$$$$$$, w drzewie $$$$$$$"), counted, inTree);
  char line[120];
  std::snprintf(line, sizeof line, "                      liczba kluczy niezgodna (opis:%7d;    drzewo:%7d)",
                static_cast<int>(counted), static_cast<int>(inTree));
  GOZlog(line, false);
  if (g_bezZmian) {
    g_bezZmianBledy = true;
    return false;
  }
  Lprintf0(0, L2("czy poprawić liczbę kluczy [T/N, Enter = N]  "));
  if (!SPRjox6()) {
    // Left as it was: the run ends with 1.
    g_zostawiony = true;
    return false;
  }
  int idx, di;
  bool done = btIndexOf(g_h, sym, true, &idx, &di) == ST_OK;
  if (done) metbpo[di].keys = inTree;
  if (!commitRead(std::string("   ") + sym + L2("  nie można zapisać liczby kluczy"))) return false;
  GOZlog(done ? L2("Liczbę kluczy poprawiono") : L2("Liczby kluczy nie można poprawić"), false);
  Lprintf0(0, done ? L2("Liczbę kluczy poprawiono") : L2("Liczby kluczy nie można poprawić"));
  GOZkom();
  return done;
}

// ------------------------------------- the indexes against each other

// Every entry of one index of the open file, in key order; false when a
// read failed.
bool wpisy(const char* sym, std::vector<Entry>& out) {
  out.clear();
  int idx, di;
  if (btIndexOf(g_h, sym, false, &idx, &di) != ST_OK) return false;
  const int32_t kb = metbpo[di].keyBytes;
  uint8_t key[kMaxKey] = {};
  uint8_t data[256] = {};
  int32_t ref = 0;
  const int32_t dl = metbpo[di].dataLen;
  for (char mode = 'A';; mode = 'N') {
    if ((out.size() & 4095) == 4095) plat::take_stop();
    const int rc = GETKEY(g_h, sym, key, &ref, mode, nullptr, dl, data);
    if (rc == ST_NOKEY || rc == ST_EMPTYINDEX) return true;
    if (rc != ST_OK) return false;
    out.push_back(Entry{Bytes(key, key + kb), ref, Bytes(data, data + dl)});
  }
}

// A loan day (days from 1992-01-01) as the YYMMDD of the history keys.
std::string dzien6(int32_t day) {
  std::memcpy(Daty + 8, &day, sizeof day);
  if (DatyBiZn() != 0) return "??????";
  return std::string(reinterpret_cast<const char*>(Daty) + 2, 6);
}

// The loans against each other (SPRjox8): every loan by book (LW) has its
// entry by reader (PW) with the same reader and loan data, and the other
// way round; every loan has its open history entry (ST: its loan day,
// return date "000000", sequence 0) and every open history entry its loan.
// Reported only: the loans are put right by the administration program.
void SPRjox8() {
  std::vector<Entry> lw, pw, st;
  if (!wpisy("LW", lw) || !wpisy("PW", pw) || !wpisy("ST", st)) return;
  // lw: book 32 -> reader's number, data reader 32 + block 47; pw: reader
  // 32 + book 32 -> book's number, data block 47.
  std::set<Bytes> byReader, byBook, open, loans;
  for (const Entry& e : pw) {
    Bytes k(e.key.begin() + 32, e.key.begin() + 64);
    k.insert(k.end(), e.key.begin(), e.key.begin() + 32);
    k.insert(k.end(), e.data.begin(), e.data.begin() + 47);
    byReader.insert(k);
  }
  int32_t withoutPw = 0, withoutLw = 0, withoutOpen = 0, withoutLoan = 0;
  for (const Entry& e : lw) {
    Bytes k(e.key.begin(), e.key.begin() + 32);
    k.insert(k.end(), e.data.begin(), e.data.begin() + 79);
    byBook.insert(k);
    if (byReader.count(k) == 0) ++withoutPw;
    int32_t day = 0;
    std::memcpy(&day, e.data.data() + 32 + 34, sizeof day);
    Bytes l;
    const std::string d6 = dzien6(day);
    l.insert(l.end(), d6.begin(), d6.end());
    l.insert(l.end(), e.key.begin(), e.key.begin() + 32);
    l.insert(l.end(), e.data.begin(), e.data.begin() + 32);
    loans.insert(l);
  }
  for (const Bytes& k : byReader)
    if (byBook.count(k) == 0) ++withoutLw;
  for (const Entry& e : st) {
    if (std::memcmp(e.key.data() + 6, "000000", 6) != 0 || e.key[76] != 0) continue;
    Bytes o(e.key.begin(), e.key.begin() + 6);
    o.insert(o.end(), e.key.begin() + 12, e.key.begin() + 76);
    open.insert(o);
    if (loans.count(o) == 0) ++withoutLoan;
  }
  for (const Bytes& l : loans)
    if (open.count(l) == 0) ++withoutOpen;
  Lprintf0(0, "   LW-PW");
  GOZlog("LW-PW", true);
  if (withoutPw == 0 && withoutLw == 0) {
    Lprintf0(-1, L2("  Wypożyczenia zgodne "));
  } else {
    Lprintf2(-1, L2("  Wypożyczenia niezgodne: bez PW $$$$$$, bez LW $$$$$$"), withoutPw, withoutLw);
  }
  Lprintf0(0, "   ST-LW");
  GOZlog("ST-LW", true);
  if (withoutOpen == 0 && withoutLoan == 0) {
    Lprintf0(-1, L2("  Historia zgodna z wypożyczeniami "));
  } else {
    Lprintf2(-1, L2("  Historia niezgodna: wypożyczeń bez ST $$$$$$, ST bez wypożyczeń $$$$$$"), withoutOpen,
             withoutLoan);
  }
  // The reservations: lr (book, date, time | reader, comment) against pr
  // (reader, book | date, time, comment), each as reader, book, date,
  // time, comment.
  int32_t withoutPr = 0, withoutLr = 0;
  std::vector<Entry> lr, pr;
  if (wpisy("LR", lr) && wpisy("PR", pr) && (!lr.empty() || !pr.empty())) {
    std::set<Bytes> byBookR, byReaderR;
    for (const Entry& e : lr) {
      if (e.key.size() < 44 || e.data.size() < 64) continue;
      Bytes k(e.data.begin(), e.data.begin() + 32);
      k.insert(k.end(), e.key.begin(), e.key.begin() + 44);
      k.insert(k.end(), e.data.begin() + 32, e.data.begin() + 64);
      byBookR.insert(k);
    }
    for (const Entry& e : pr) {
      if (e.key.size() < 64 || e.data.size() < 44) continue;
      Bytes k(e.key.begin(), e.key.begin() + 64);
      k.insert(k.end(), e.data.begin(), e.data.begin() + 44);
      byReaderR.insert(k);
    }
    for (const Bytes& k : byBookR) withoutPr += byReaderR.count(k) == 0 ? 1 : 0;
    for (const Bytes& k : byReaderR) withoutLr += byBookR.count(k) == 0 ? 1 : 0;
    Lprintf0(0, "   LR-PR");
    GOZlog("LR-PR", true);
    if (withoutPr == 0 && withoutLr == 0) Lprintf0(-1, L2("  Rezerwacje zgodne "));
    else Lprintf2(-1, L2("  Rezerwacje niezgodne: bez PR $$$$$$, bez LR $$$$$$"), withoutPr, withoutLr);
  }
  // The loans without their open history entry: GOZ adds those the loans
  // give (on T, a change of an index; nothing without it).  A loan whose
  // entry by reader is gone gives none (its book's document is unknown).
  int32_t derivable = 0;
  if (withoutOpen > 0) {
    std::vector<Entry> want;
    std::set<Bytes> held;
    for (const Entry& e : st) held.insert(e.key);
    if (otwarteZWypozyczen(want))
      for (const Entry& e : want) derivable += held.count(e.key) == 0 ? 1 : 0;
  }
  if (derivable > 0 && !g_bezZmian) {
    Lprintf0(0, L2("Czy dopisać do historii zapisy otwartych wypożyczeń [T/N, Enter = N]  "));
    if (SPRjox6()) {
      errno = 0;
      const int32_t added = uzupelnijHistorie();
      if (added < 0) {
        undoRead(L2("   ST  nie można dopisać zapisów otwartych wypożyczeń"));
      } else if (commitRead(L2("   ST  nie można dopisać zapisów otwartych wypożyczeń"))) {
        Lprintf1(0, L2("Do historii dopisano zapisy otwartych wypożyczeń: $$$$$$"), added);
        GOZlog(L2("Do historii dopisano zapisy otwartych wypożyczeń"), false);
        // A loan whose entry by reader is gone gives no history entry.
        withoutOpen = std::max<int32_t>(0, withoutOpen - added);
        GOZkom();
      }
    }
  }
  // Whatever still disagrees: the loans file is not whole, and the run
  // says what puts it right.
  if (withoutPw + withoutLw > 0) {
    Lprintf0(0, L2("UWAGA: wypożyczenia niezgodne; popraw je programem JOXADM (sprawdzenie"));
    Lprintf0(0, L2("       poprawności zapisów)"));
    GOZlog(L2("Wypożyczenia niezgodne, należy je poprawić programem JOXADM (sprawdzenie poprawności zapisów)"), false);
  }
  if (withoutPr + withoutLr > 0) {
    Lprintf0(0, L2("UWAGA: rezerwacje niezgodne; usuń błędne programem JOXADM (usuwanie błędnych"));
    Lprintf0(0, L2("       wypożyczeń, 3 i 4)"));
    GOZlog(L2("Rezerwacje niezgodne, należy usunąć błędne programem JOXADM (usuwanie błędnych wypożyczeń)"), false);
  }
  if (withoutOpen > 0) {
    if (withoutPw + withoutLw > 0) {
      Lprintf0(0, L2("UWAGA: historia bez zapisów otwartych wypożyczeń; popraw wypożyczenia"));
      Lprintf0(0, L2("       programem JOXADM, potem uruchom program GOZ i odpowiedz T"));
    } else {
      Lprintf0(0, L2("UWAGA: historia bez zapisów otwartych wypożyczeń; uruchom program GOZ"));
      Lprintf0(0, L2("       ponownie i odpowiedz T na pytanie, czy je dopisać"));
    }
    GOZlog(L2("Historia niezgodna: brak zapisów otwartych wypożyczeń"), false);
  }
  if (withoutLoan > 0) {
    Lprintf0(0, L2("UWAGA: w historii otwarte wypożyczenia, których nie ma; odtwórz zbiór"));
    Lprintf0(0, L2("       wypożyczeń z kopii"));
    GOZlog(L2("Historia niezgodna: otwarte wypożyczenia, których nie ma; zbiór należy odtworzyć z kopii"), false);
  }
  if (withoutPw + withoutLw + withoutOpen + withoutLoan + withoutPr + withoutLr > 0) {
    // The sides of a pair, or the history and the loans, that disagree:
    // the loans file is not whole.
    GOZpowod();
        GOZkom();
  }
}

// A broken index seen by the first look (its first key cannot be read):
// the indexes are checked whatever the answer to the question.
bool g_bledny = false;

// The first look at the loans file's indexes after its block layer was
// put right: 0 every index is sound; 1 the file does not open as an index
// file, or its directory lacks the loans by book (LW) or by reader (PW),
// which every loans file has from its creation, or holds a symbol that is
// none of the loans file's (an index hidden under a damaged name); 2 an
// index fails the loans file's soundness check (JOXUKL.h: its definition,
// its tree whole, key order included), or one the layout needs is absent.
int indeksy(const std::string& path) {
  int32_t h = 0;
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return 1;
  int rc = SZUFI(h, "LW") >= 0 && SZUFI(h, "PW") >= 0 && !loans::JOXobcySymbol(h) ? 0 : 1;
  for (int i = 0; rc == 0 && kSymbols[i][0] != 'q'; ++i) {
    const int r = loans::JOXzdrowy(h, kSymbols[i]);
    if (r != 0 && !(r == 2 && loans::JOXbrakDozwolony(h, kSymbols[i]))) rc = 2;
  }
  CLOSEX(h);
  return rc;
}

}  // namespace

// ------------------------------------------------------------- file repair

int GOZjox(const char* basePath) {
  CLREKRj(5, 25);
  CZYjoxRR = 0;
  g_nienaprawiony = false;
  g_bledny = false;
  const std::string path = joxPath(basePath);
  const int fd = plat::open_plain(path, O_RDWR);
  if (fd < 0 && errno != ENOENT) {
    // A loans file the system will not give (a folder, a device or a pipe
    // in its place, no permission): named with its numbered refusal; the
    // database is not whole without it, and the run ends with 1.
    const int err = errno;
    std::string said;
    if (plat::not_plain(err)) {
      BLAN1(1491);
      said = L2nazwa(BLAtek) + L2nazwa(path);
    } else {
      said = L2("Nie można otworzyć zbioru ") + L2nazwa(path) + ": " + L2nazwa(BLAsys(err));
    }
    Lprintf0(0, said.c_str());
    GOZlog(said.c_str(), false);
    GOZpowod();
    GOZkom();
    return 0;
  }
  if (fd < 0) {
    // No loans file, but a copy a compression kept beside it: the loans
    // are in the copy, and the database is not whole without them.
    for (const std::string& k : {std::string(basePath) + ".jxs", std::string("rob.jox")}) {
      if (!plat::exists(k)) continue;
      Lprintf0(0, (L2("Brak zbioru ") + L2nazwa(path) + L2(", a jest zbiór ") + L2nazwa(k) +
                   L2(": odtwórz zbiór wypożyczeń z kopii"))
                      .c_str());
      GOZlog((L2("Brak zbioru wypożyczeń, a jest zbiór ") + L2nazwa(k)).c_str(), false);
      GOZpowod();
      GOZkom();
      break;
    }
    return 0;  // no loans file: nothing else to show
  }
  plat::close_settled(fd);
  // A journal kept between a desk's writes (access letter Z) that a live
  // desk holds is that desk's, not one a stopped program left: the file
  // is not repaired under it, and nothing is set aside.
  {
    std::string journal = path;
    journal.back() = '~';
    const int j = plat::open_plain(journal);
    if (j >= 0) {
      const int held = plat::lock_conflicts(j, 0, 0, true);
      plat::close_settled(j);
      if (held == 1) {
        Lprintf0(0, (L2("Poprawianie zbioru ") + L2nazwa(path)).c_str());
        Lprintf0(0, L2("Zbiór jest zapisywany przez inny program - pominięto"));
        GOZlog(L2("Kronika zbioru wypożyczeń używana przez inny program - pominięto"), false);
        GOZpowod();
        GOZkom();
        return 0;
      }
    }
  }
  CZYjoxRR = 1;
  NrWie = 500;
  Lprintf0(0, (L2("Poprawianie zbioru ") + L2nazwa(path)).c_str());
  const int rc = GOZnapraw(path.c_str());
  if (rc == -1) return 0;
  if (rc == kJoxBezKatalogu) {
    Lprintf0(0, L2("Zbiór błędny, należy go odtworzyć z kopii"));
    GOZniezrobione(path, L2("nie można odnaleźć jego indeksów"), 0, true);
    g_nienaprawiony = true;
    GOZkom();
    return 0;
  }
  // A repair stopped by a failed file call has said to run GOZ again: the
  // file is not damaged.
  if (rc != 0 && btRESTerr != 0) {
    GOZkom();
    return 0;
  }
  // The block layer put right, the loans are reachable only through the
  // index directory: a file whose loans by book or by reader cannot be
  // found there is not repaired, whatever its blocks say.
  const int look = rc == 0 ? indeksy(path) : 0;
  g_bledny = look == 2;
  if (look == 1) {
    Lprintf0(0, L2("Zbiór błędny, należy go odtworzyć z kopii"));
    GOZniezrobione(path, L2("nie można odnaleźć jego indeksów"), 0, true);
    g_nienaprawiony = true;
    GOZkom();
    return 0;
  }
  // The journal is named only when one lies beside the file.
  if (g_bledny)
    Lprintf0(0, L2("Indeks zbioru błędny; indeksy zostaną sprawdzone"));
  else if (rc == 0)
    Lprintf0(0, plat::exists(path.substr(0, path.size() - 1) + "~")
                    ? L2("Zbiór jest odtworzony, jeśli trzeba usuń kronikę")
                    : L2("Zbiór jest odtworzony"));
  else
    Lprintf0(0, L2("Zbiór błędny, należy go odtworzyć z kopii"));
  // Not repaired: the run says so by its exit code.
  if (rc != 0) GOZpowod(1);
  GOZkom();
  return 0;
}

bool GOZjoxNienaprawiony() { return g_nienaprawiony; }

bool GOZjoxBledny() { return g_bledny; }

// ------------------------------------------------------------ index check

int SPRjox(const char* basePath, bool bezZmian) {
  g_path = joxPath(basePath);
  g_h = 0;
  if (SPRzajety(g_path.c_str())) {
    GOZpowod(1);
    return 0;
  }
  if (OPENX(g_path.c_str(), 'R', &g_h) != ST_OK) {
    g_h = 0;
    return 0;
  }
  g_zostawiony = false;
  g_doKopii.clear();
  g_doWypelnienia.clear();
  g_bezZmianBledy = false;
  // A file that only a copy puts right is looked at without changes, so
  // that nothing of it changes before it is refused.
  g_bezZmian = bezZmian || plikDoKopii(g_h);
  GOZlog(L2("Szczegółowe badanie indeksów JOX"), true);
  MENUspr();
  bool stopped = false;
  for (int i = 0; kSymbols[i][0] != 'q' && g_h != 0;) {
    if (CZYkon() != 0) {
      stopped = true;
      break;
    }
    const char* sym = kSymbols[i];
    Lprintf0(0, (std::string("   ") + sym + "  ").c_str());
    GOZlog(sym, true);
    // The loans file's one soundness check (JOXUKL.h): the definition
    // against the layout, then the tree whole, key order included.
    const int def = loans::JOXzdrowy(g_h, sym, false);
    SPRwynik r;
    if (def == 2 || def == loans::kJoxZlaDefinicja) r.code = def;
    else r = SPRbadaj(g_h, sym, true);
    g_failed = false;
    if (r.code == 0) {
      Lprintf0(-1, "  Indeks poprawny ");
      ++i;
      continue;
    }
    if (r.code == kSPRliczba) {
      int32_t keys = 0;
      INFORB(g_h, sym, &keys);
      if (!SPRjox7(sym, keys, r.keys)) ++i;
      continue;
    }
    if (!SPRjox1(sym, r)) ++i;
  }
  if (g_h != 0 && !stopped) SPRjox8();
  if (g_h != 0) CLOSEX(g_h);
  g_h = 0;
  if (!g_doKopii.empty()) {
    // Nothing of these indexes was changed: the file as it was.
    GOZniezrobione(g_path, L2("indeksy ") + g_doKopii + L2(" błędne"), 0, true);
    GOZkom();
  } else if (g_bezZmianBledy) {
    Lprintf0(0, (L2("Zbiór ") + L2nazwa(plat::base_name(g_path)) +
                 L2(" nie został naprawiony: odpowiedź N, nic nie zmieniono"))
                    .c_str());
    Lprintf0(0, L2("Uruchom program GOZ ponownie i odpowiedz T"));
    GOZpowod();
    GOZkom();
  } else if (g_zostawiony) {
    // A broken index left as it was: its loans are not all to be found.
    GOZniezrobione(g_path, L2("jego błędnych indeksów nie usunięto"), 0, true);
    GOZkom();
  }
  if (!g_doWypelnienia.empty()) {
    // Emptied: its loans are in its twin until JOXADM's check refills it.
    Lprintf0(0, (L2("Indeksy ") + g_doWypelnienia +
                 L2(" usunięte: wypełnij je sprawdzeniem zapisów w programie JOXADM"))
                    .c_str());
    GOZlog((L2("Indeksy ") + g_doWypelnienia + L2(" usunięte, należy je wypełnić programem JOXADM")).c_str(),
           false);
    GOZpowod();
    GOZkom();
  }
  SPRkoniec();
  return 0;
}
