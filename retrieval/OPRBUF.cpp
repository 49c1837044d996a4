// The keys of a document on the screen, the text search, the highlight
// spans and the loans view.
#include "retrieval/OPRBUF.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "storage/ascii.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "document/PODGLAD.h"
#include "loans/lib/JOXUKL.h"
#include "platform/dosfile.h"
#include "platform/writefail.h"
#include "platform/dospath.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/IND.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/lebytes.h"
#include "storage/btree.h"

uint8_t OPIpod[1 + kSpans * 3];
uint8_t ROBszu[kROBszuText + kROBszuMax];
int nrjox = -1;
int nrjoxO = -1;
int nrjox1 = 0;
int wprmod1 = -1;

namespace {
// The other books databases whose loans files name the readers database in
// slot 0 (one readers database shared by several books databases): each
// one's path without extension, as an entry of the database list pairs it
// with the readers; none is FDjox's.  Their loans files are opened for each
// look, and their locks (the ones their desks' lends take) are taken with
// the database's.  Found by JOXotw and JOXotwPary.
std::vector<std::string> g_inne;
std::vector<int32_t> g_inneLock;  // the locks of g_inne a guard holds, -1 none
}  // namespace

int JOXklu(const uint8_t* text, uint8_t* key32) {
  const int k = nrjox >= 0 && nrjox < OPIstr.count ? OPIstr.el[nrjox].index : 0;
  return KLsyg(k > 0 ? KLjak(k) : KeyCoding{}, text, key32);
}

// The loans-file keys of the copies of the document in the record buffer
// (slot 0 of a books database with its loans file; none otherwise), or
// of the reader's identifier when slot 0 is the pair's readers database.
std::set<std::string> JOXegzemplarze() {
  std::set<std::string> copies;
  if ((FDjox < 0 && !JOXbezPliku() && g_inne.empty()) || nrjox < 0 || NRbazy != 0) return copies;
  int32_t element = 0, position = 0;
  for (int i = 0; DOKentry1(i, &element, &position); ++i) {
    if (element != nrjox) continue;
    // The copy's key as the loans programs key the loans file.
    uint8_t key[kLoanIdLen] = {};
    if (position < 0 || position >= DLBUF || JOXklu(BUFOR1 + position, key) != 0) continue;
    copies.insert(std::string(reinterpret_cast<const char*>(key), kLoanIdLen));
  }
  return copies;
}

// Whether the loans file holds the identifier (its key).  Of a copy (the
// current database the pair's books): lent (an entry of the loans by book)
// or reserved (a reservation by book, keyed by the copy, the date and the
// time).  Of a reader (the current database the pair's readers, the loans
// file found through the books database opened beside it, nrjox1): a loan
// or a reservation by reader, keyed by the reader and the copy.  A loans
// file that cannot be read counts as holding it: nothing is changed that a
// loan may hang on.
namespace {
// Whether the loans file h holds the identifier: of a reader (reader), or
// of a copy.
bool trzymany(int32_t h, const std::string& copy, bool reader) {
  const char* sides[2][2] = {{"lw", "lr"}, {"pw", "pr"}};
  for (int side = 0; side < 2; ++side) {
    const char* sym = sides[reader ? 1 : 0][side];
    // Only the loans by book are keyed by the identifier alone.
    const bool exact = !reader && side == 0;
    uint8_t key[kMaxKey] = {};
    uint8_t data[kMaxDataLen + 1] = {};
    int32_t ref = 0;
    std::memcpy(key, copy.data(), kLoanIdLen);
    const int rc = GETKEY(h, sym, key, &ref, exact ? 'E' : 'F', nullptr, 0, data);
    if (rc == ST_OK && (exact || std::memcmp(key, copy.data(), kLoanIdLen) == 0)) return true;
    if (rc != ST_OK && rc != ST_NOKEY && rc != ST_EMPTYINDEX && rc != ST_NOINDEX) return true;
  }
  return false;
}
}  // namespace

bool JOXtrzymany(const std::string& copy) { return trzymany(FDjox, copy, nrjox1 != 0); }

namespace {
// Whether slot 0's description bears a mark that NUXW gives a books
// database alone: the loan standards, the loans password, an element
// flagged as the reference to the identifier (0x10) or as shown with it
// (0x20).  Set by JOXotw(0), when slot 0's description has just been read.
bool g_ksiazki = false;
// The books database whose loans file FDjox is, when slot 0 is a readers
// database (nrjox1): its path without extension, as the name buffer gave
// it when the file was opened; its lock is the one the desk's lend takes.
// Empty otherwise.  Set by JOXotw and JOXotwPary.
std::string g_ksiazkiNaz;
// The judgement of the loans file (FDjox) by the desk's judge: -1 not
// judged, 0 whole, else not whole.  Kept while a guard holds the lock
// (no desk can write the file meanwhile) and judged anew by every look
// made without one.
int g_sad = -1;
int g_straz = 0;  // guards holding the lock now
// The books database's lock (g_ksiazkiNaz) a readers database's guard holds:
// its handle, -1 none.
int32_t g_ksiazkiLock = -1;
// Whether the last look found the loans file not whole.
bool g_niespojny = false;

// The books database's path without extension from the name buffer's first
// group, as the opening of its loans file (OTWbazw) found it.
std::string booksStem() {
  const char* name = reinterpret_cast<const char*>(BUFOR) + kNameBaz;
  std::string p(name, strnlen(name, kNameInd - kNameBaz));
  const size_t dot = p.rfind(".baz");
  if (dot != std::string::npos && dot + 4 == p.size()) p.erase(dot);
  return p;
}

// Whether the loans file is whole for a look at its loans and reservations,
// by the judge the desk uses before it lends (the trees read, each index
// against its twin): a copy missing from an emptied index would seem free.
bool whole() {
  if (FDjox < 0) return true;
  if (g_straz == 0 || g_sad < 0) g_sad = loans::JOXcaly(FDjox, "LWPWLRPR", nullptr, true);
  return g_sad == 0;
}
}  // namespace

namespace {
// Whether the database the name buffer's second group names has a loans
// file beside it: slot 0, bearing no mark of a books database, is then the
// readers database of that pair, whatever lies beside it (a loans file
// made there by a desk started with the pair named the other way round
// holds none of its readers' loans).
bool nextHasLoans() {
  const char* next = reinterpret_cast<const char*>(BUFOR) + kNameGroup + kNameBaz;
  size_t n = strnlen(next, kNameInd - kNameBaz);
  while (n > 0 && next[n - 1] == ' ') --n;
  if (n == 0) return false;
  n = plat::ext_dot(next, n);
  return n > 0 && plat::exists(std::string(next, n) + ".jox");
}
}  // namespace

namespace {
// The path without extension of a database named in a list entry's token
// (a leading '+' dropped, the second and third names after '*' too).
std::string nazwaZTokenu(std::string t) {
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  const size_t star = t.find('*');
  if (star != std::string::npos) t.erase(star);
  t.erase(plat::ext_dot(t.c_str(), t.size()));
  return t;
}

// The books databases of the readers database whose path without extension
// is readers: every database the program's list (argvM) names beside it in
// an entry that has a loans file (with zPlikiem false, every one, a books
// database that has lent nothing yet too), but the one named own; names
// compare without regard to case.
std::vector<std::string> paryCzytelnikow(const std::string& readers, const std::string& own, bool zPlikiem = true) {
  std::vector<std::string> found;
  if (argvM == nullptr || argvM[0] == 0 || readers.empty()) return found;
  // Read as the menu reads the list: to its bound, the rest ignored, a
  // stop asked taken meanwhile.
  std::string text;
  bool read = plat::read_file_upto(argvM, kListRead, text);
  if (!read && !NAZzKat(argvM)) read = plat::read_file_upto(KATprog() + argvM, kListRead, text);
  if (!read) return found;
  const std::string self = asciiUpper(readers);
  const std::string ownUp = asciiUpper(own);
  size_t start = text.find('\n');  // the header line is no entry
  while (start != std::string::npos && start < text.size()) {
    const size_t end = text.find('\n', start + 1);
    const std::string line = text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    start = end;
    if (line.empty() || line[0] == '$') continue;
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      const size_t b = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      if (i > b) tokens.push_back(line.substr(b, i - b));
    }
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (asciiUpper(nazwaZTokenu(tokens[i])) != self) continue;
      for (const size_t j : {i - 1, i + 1}) {
        if (j == 0 || j >= tokens.size()) continue;
        const std::string other = nazwaZTokenu(tokens[j]);
        const std::string up = asciiUpper(other);
        if (other.empty() || up == self || up == ownUp) continue;
        bool known = false;
        for (const std::string& k : found) known = known || asciiUpper(k) == up;
        // (Beside the name, a token that names no database: the letters.)
        if (!known && plat::exists(other + (zPlikiem ? ".jox" : ".baz"))) found.push_back(other);
      }
    }
  }
  return found;
}

// Finds the other books databases of the readers database in slot 0 (its
// path without extension, readers): those the list pairs with it but the
// one FDjox is (g_ksiazkiNaz).
void szukajInnych(const std::string& readers) { g_inne = paryCzytelnikow(readers, g_ksiazkiNaz); }

// Slot 0's path without extension, from the name buffer's first group.
std::string slot0Stem() {
  const char* name = reinterpret_cast<const char*>(BUFOR) + kNameBaz;
  std::string p(name, strnlen(name, kNameInd - kNameBaz));
  const size_t dot = p.rfind(".baz");
  if (dot != std::string::npos && dot + 4 == p.size()) p.erase(dot);
  return p;
}
std::string g_czytelnicyNaz;  // slot 0's path without extension (JOXotw(0))
}  // namespace

bool JOXbezPliku() { return nrjox >= 0 && FDjox < 0 && !g_ksiazki && g_inne.empty(); }

// The copies of the document in the record buffer that the loans file
// holds, lent or reserved; every one when the file cannot be looked at, or
// is not whole.
std::set<std::string> JOXtrzymane() {
  g_niespojny = false;
  if (JOXbezPliku()) return JOXegzemplarze();
  std::set<std::string> held;
  const std::set<std::string> copies = JOXegzemplarze();
  if (copies.empty()) return held;
  if (!whole()) {
    g_niespojny = true;
    return copies;
  }
  if (FDjox >= 0)
    for (const std::string& c : copies)
      if (JOXtrzymany(c)) held.insert(c);
  // The loans files of the other books databases that share the readers,
  // each judged whole as FDjox is; one that cannot be opened holds them
  // all, as one that cannot be read.
  for (const std::string& stem : g_inne) {
    int32_t h = 0;
    if (OPENX((stem + ".jox").c_str(), 'r', &h) != ST_OK) return copies;
    if (loans::JOXcaly(h, "LWPWLRPR", nullptr, true) != 0) {
      CLOSEX(h);
      g_niespojny = true;
      return copies;
    }
    for (const std::string& c : copies)
      if (trzymany(h, c, true)) held.insert(c);
    CLOSEX(h);
  }
  return held;
}

int JOXodmowa() {
  if (JOXbezPliku()) return kMsgBezKsiazek;
  return g_niespojny ? kMsgNiespojny : kMsgWypozyczona;
}

namespace {
// The databases beside whose loans files a loan may hang on index k of
// slot 0 (opened with its description), their paths without extension:
// none when k is not the loans identifier's index (false), slot 0 itself
// for a books database, the books databases the list pairs a readers
// database with (lent or not yet) for a readers one.
bool indeksPliki(int k, bool* books, std::vector<std::string>* stems) {
  int ident = -1;
  *books = OPIorg.loanRec != 0 || OPIorg.loanPassword[0] != 0;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (OPIstr.el[e].flags & 0x04) ident = e;
    if (OPIstr.el[e].flags & (0x10 | 0x20)) *books = true;
  }
  stems->clear();
  if (ident < 0 || k <= 0 || OPIstr.el[ident].index != k) return false;
  const std::string stem = slot0Stem();
  // A readers database: its readers' loans are in the loans files of the
  // books databases the list pairs it with (a loans file beside it, left
  // by a desk started with the pair the other way round, holds none).
  if (*books) stems->push_back(stem);
  else *stems = paryCzytelnikow(stem, std::string(), false);
  return true;
}
}  // namespace

int JOXindeksWolny(int k, bool bezParyWolny) {
  bool books = false;
  std::vector<std::string> stems;
  if (!indeksPliki(k, &books, &stems)) return 0;
  // No books database found beside a readers database: its readers' loans
  // cannot be looked at, and any reader may hold one.  The refusal names
  // the entry that lets them be.
  if (!books && stems.empty()) return bezParyWolny ? 0 : kMsgBezKsiazek;
  for (const std::string& f : stems) {
    const std::string name = f + ".jox";
    if (!plat::exists(name)) continue;  // a books database that has lent nothing
    int32_t h = 0;
    if (OPENX(name.c_str(), 'r', &h) != ST_OK) return kMsgIdentyfikator;
    int rc = 0;
    if (loans::JOXcaly(h, "LWPWLRPR", nullptr, true) != 0) rc = kMsgNiespojny;
    else if ((SZUFI(h, "LW") >= 0 && loans::JOXkluczy(h, "LW") > 0) ||
             (SZUFI(h, "LR") >= 0 && loans::JOXkluczy(h, "LR") > 0))
      rc = kMsgIdentyfikator;
    CLOSEX(h);
    if (rc != 0) return rc;
  }
  return 0;
}

int JOXindeksZmiana::sprawdz(int k, bool bezParyWolny) {
  zwolnij();
  bool books = false;
  std::vector<std::string> stems;
  if (!indeksPliki(k, &books, &stems)) return 0;
  // The locks are taken whatever the entry's letters: the structure
  // programs change the index under them where a desk may be lending.
  const int saved = wskop3;
  wskop3 |= 0x40;
  int rc = 0;
  if (books) {
    // Slot 0's own lock, which the desk's lend there takes; held already
    // (the structure program's own, for the whole screen), it is kept.
    const bool free = FDsem == -1;
    if (SemaKat() < 0 || Sema(0) != 0) rc = -1;
    else own_ = free && FDsem != -1;
  } else {
    for (const std::string& stem : stems) {
      // The lock folder beside the books, as the desk makes it.
      const size_t dir = plat::dir_length(stem.c_str(), stem.size() + 1);
      const std::string folder = stem.substr(0, dir) + "TMP";
      if (!plat::is_directory(folder) && plat::mkdir(folder) != 0 && plat::store_failed(errno)) {
        BLAwewy();
        rc = -1;
        break;
      }
      int32_t h = -1;
      if (SemaInna(stem, &h) != 0) {
        rc = -1;
        break;
      }
      inne_.emplace_back(stem, h);
    }
  }
  wskop3 = saved;
  if (rc != 0) {
    zwolnij();
    return -1;
  }
  return JOXindeksWolny(k, bezParyWolny);
}

void JOXindeksZmiana::zwolnij() {
  for (auto& [stem, h] : inne_) SemaInnaZwolnij(stem, &h);
  inne_.clear();
  if (own_) Sema(1);
  own_ = false;
}

int JOXzapis::lock() {
  if (locked_) return 0;
  const bool free = FDsem == -1;
  if (Sema(0) != 0) return -1;
  owns_ = free && FDsem != -1;
  // Of a readers database, the lock the desk's lend takes, of the books
  // database beside the loans file: the desk reads the reader again under
  // it, and this write then comes wholly before or wholly after its lend.
  // Taken also where the database's own lock is held for the session (T
  // letters), and by the outermost guard only.
  if (nrjox1 != 0 && FDjox >= 0 && !g_ksiazkiNaz.empty() && g_ksiazkiLock == -1) {
    int32_t h = -1;
    if (SemaInna(g_ksiazkiNaz, &h) != 0) {
      if (owns_) Sema(1);
      owns_ = false;
      return -1;
    }
    if (h != -1) {
      g_ksiazkiLock = h;
      books_ = true;
      booksStem_ = g_ksiazkiNaz;
    }
  }
  // And the locks of the other books databases sharing the readers.
  if (g_inneLock.empty() && !g_inne.empty()) {
    for (const std::string& stem : g_inne) {
      int32_t h = -1;
      if (SemaInna(stem, &h) != 0) {
        for (size_t k = 0; k < g_inneLock.size(); ++k) SemaInnaZwolnij(inne_[k], &g_inneLock[k]);
        g_inneLock.clear();
        inne_.clear();
        if (books_) SemaInnaZwolnij(booksStem_, &g_ksiazkiLock);
        books_ = false;
        if (owns_) Sema(1);
        owns_ = false;
        return -1;
      }
      g_inneLock.push_back(h);
      inne_.push_back(stem);
    }
  }
  locked_ = true;
  ++g_straz;
  return 0;
}

void JOXzapis::look() {
  // The look is made under the lock, or the lend it guards against may
  // fall between it and the write.
  assert(locked_ || (wskop3 & 0x40) == 0);
  held_ = JOXtrzymane();
  looked_ = true;
}

int JOXzapis::refusal(bool deleted) const {
  assert(looked_);
  if (held_.empty()) return 0;
  if (deleted || JOXutracone(held_)) return JOXodmowa();
  return 0;
}

void JOXzapis::release() {
  if (books_) SemaInnaZwolnij(booksStem_, &g_ksiazkiLock);
  books_ = false;
  if (!inne_.empty()) {
    for (size_t k = 0; k < inne_.size() && k < g_inneLock.size(); ++k) SemaInnaZwolnij(inne_[k], &g_inneLock[k]);
    g_inneLock.clear();
    inne_.clear();
  }
  if (owns_) Sema(1);
  if (locked_ && --g_straz == 0) g_sad = -1;
  locked_ = owns_ = looked_ = false;
  held_.clear();
}

bool JOXutracone(const std::set<std::string>& held) {
  if (held.empty()) return false;
  const std::set<std::string> now = JOXegzemplarze();
  for (const std::string& c : held)
    if (now.count(c) == 0) return true;
  return false;
}

int JOXotw(int slot) {
  if (FDjox < 0) nrjox1 = slot;
  if (slot == 0) {
    nrjox = nrjoxO = -1;
    FDjox = -1;
    g_ksiazki = OPIorg.loanRec != 0 || OPIorg.loanPassword[0] != 0;
    for (int e = 0; e < OPIstr.count; ++e) {
      if (OPIstr.el[e].flags & 0x04) nrjox = e;
      if (OPIstr.el[e].flags & 0x10) nrjoxO = e;
      if (OPIstr.el[e].flags & (0x10 | 0x20)) g_ksiazki = true;
    }
    g_czytelnicyNaz = slot0Stem();
    g_ksiazkiNaz.clear();
    g_inne.clear();
  }
  if ((nrjox >= 0 || nrjoxO >= 0) && FDjox < 0 && !(slot == 0 && !g_ksiazki && nextHasLoans())) {
    OTWbazw();
    g_ksiazkiNaz = FDjox >= 0 && slot != 0 ? booksStem() : std::string();
    g_sad = -1;
  }
  // A readers database (its loans in the loans file of a books database, or
  // in none found yet): the other books databases that share it.
  if (nrjox >= 0 && !g_ksiazki && (nrjox1 != 0 || FDjox < 0)) szukajInnych(g_czytelnicyNaz);
  return 0;
}

int JOXotwPary() {
  if (FDjox >= 0 || nrjox < 0) return -1;
  const unsigned char first = BUFOR[kNameGroup];
  if (first == 0 || first == ' ') return -1;
  // The next group's name is built into paths where the first group's
  // stand, as the opening of an auxiliary database builds it, and put
  // back afterwards.
  std::vector<unsigned char> names(BUFOR, BUFOR + kNameGroup * kNameGroups);
  std::memmove(BUFOR, BUFOR + kNameGroup, kNameGroup);
  if (const int exist = USTnazB(1); exist > 0 && (exist & 1) != 0) OTWbazw();
  if (FDjox >= 0) g_ksiazkiNaz = booksStem();
  g_sad = -1;
  std::memcpy(BUFOR, names.data(), names.size());
  if (FDjox < 0) return -1;
  nrjox1 = 1;
  if (!g_ksiazki) szukajInnych(g_czytelnicyNaz);
  return 0;
}

namespace {

constexpr int kWindow = 20;  // lines of the document window

int lines() { return BUFmy > 0 ? BUFmy / 80 : 0; }

// The search position kept in ROBszu.
int searchPos() { return le_i16(ROBszu + 1) * 80 + ROBszu[3]; }
void setSearchPos(int p) {
  le_put16(ROBszu + 1, p / 80);
  ROBszu[3] = static_cast<uint8_t>(p % 80);
}

// The document shown is of slot 0.
bool slot0() { return NRbazy == 0; }
// Its header: hierarchy link and subordinates.
int32_t superior() { return OPIdok1.h.superior; }
int32_t subordinates() { return OPIdok1.h.subordinates; }

// -------------------------------------------------------------- scrolling

// Moves the window's first line to `to` (kept within 0..last) and redraws.
void moveWindow(int to, int last) {
  if (to > last) to = last;
  if (to < 0) to = 0;
  BUFpe = to;
  DISPBpe();
}

// A scroll key of a document view; `last` the last first line.
void scrollDocument(int key, int last) {
  switch (key) {
    case scan::Up:
      if (BUFpe == 0) BUCZ();
      else moveWindow(BUFpe - 1, last);
      break;
    case scan::Down:
      if (BUFpe >= last) BUCZ();
      else moveWindow(BUFpe + 1, last);
      break;
    case scan::PgUp:
    case scan::CtrlPgUp:
      if (BUFpe == 0) BUCZ();
      else moveWindow(BUFpe - 10, last);
      break;
    case scan::PgDn:
    case scan::CtrlPgDn:
      if (BUFpe >= last) BUCZ();
      else moveWindow(BUFpe + 10, last);
      break;
    case scan::Home:
    case scan::CtrlHome: moveWindow(0, last); break;
    case scan::End:
    case scan::CtrlEnd: moveWindow(last, last); break;
    default: break;
  }
}

// A scroll key of the list view: F5 past the bottom, F4 for Ctrl+Home.
// A text that fits in the window stands at its bottom already.
int scrollList(int key, int last) {
  const bool bottom = BUFpe >= last;
  switch (key) {
    case scan::Up:
      if (BUFpe == 0) BUCZ();
      else moveWindow(BUFpe - 1, last);
      return 0;
    case scan::Down:
      if (bottom) return scan::F5;
      moveWindow(BUFpe + 1, last);
      return 0;
    case scan::PgUp:
    case scan::CtrlPgUp: moveWindow(BUFpe - 19, last); return 0;
    case scan::PgDn:
    case scan::CtrlPgDn:
      if (bottom) return scan::F5;
      moveWindow(BUFpe + 19, last);
      return 0;
    case scan::Home: moveWindow(0, last); return 0;
    case scan::CtrlHome: return scan::F4;
    case scan::End:
    case scan::CtrlEnd: moveWindow(last, last); return 0;
    default: return 0;
  }
}

// ---------------------------------------------------------- function keys

const char* helpTopic(int type) {
  static const char* const kTopics[4] = {"sz1", "sz2", "sz3", "szl"};
  return kTopics[type >= 0 && type <= 3 ? type : 0];
}

// F3: modify, or the next mask (the action menu decides which).
int modifyKey(int type) {
  if (type == 3) return scan::F3;
  if (type == 0) return slot0() || wskop2 == 'r' ? scan::F3 : 0;
  return slot0() && wskop2 != 'r' ? scan::F3 : 0;
}

// F2: enter subordinates, or the previous mask.
int enterKey(int type) {
  if (type == 3) return scan::F2;
  if (wskop2 == 'w' && superior() < 0) return 0;
  return modifyKey(type) ? scan::F2 : 0;
}

// F6: the document into the DocumentList, or out of it again.
void toggleListMark() {
  if (LISPOL < 0 || LISTA == nullptr || !slot0()) return;
  if (DAJlis() >= 0) {
    USUlis();
    EKRpri1(2016, " ");
  } else if (DOPlis(0) == 0) {
    EKRpri1(2016, "*");
  }
}

// Alt+F8: the width of the layout (30..80) and the window's first column
// (at most 50), for the rest of the run.
void askWidth() {
  int w = TEKSTn(2);
  EKRdlw = w < 30 ? 30 : (w > 80 ? 80 : w);
  CLREKRi(24);
  int c = TEKSTn(3);
  EKRind[0] = static_cast<int16_t>(c > 50 ? 50 : (c < 0 ? 0 : c));
  CLREKRi(24);
}

// ------------------------------------------------------------- the search

// The box that asks for the text; false when no text was given.
bool askSearchText() {
  RAMAx(3004);
  EKRpri1(915, MZ("Czego szukać:"));
  GOTOXY2(929 | 0x1000);
  char text[kROBszuMax + 1];
  const int n = scanjw(text, 37);
  KURSOR(0);
  EKRdisTi();
  if (n <= 0) return false;
  ROBszu[0] = static_cast<uint8_t>(n);
  std::memcpy(ROBszu + kROBszuText, text, static_cast<size_t>(n));
  return true;
}

// The searched text stands at edit-buffer position p.
bool matchesAt(int p) {
  const int n = ROBszu[0];
  if (p < 0 || p + n > BUFmy) return false;
  for (int k = 0; k < n; ++k)
    if (TOUP(BUFOR[p + k]) != TOUP(ROBszu[kROBszuText + k])) return false;
  return true;
}

// Shows the match at p: the window moved to it when it lies outside, the
// matched text in the intense attribute.
void showMatch(int p) {
  const int line = p / 80;
  if (line < BUFpe || line >= BUFpe + kWindow) {
    int first = line - 4;
    if (first > lines() - kWindow) first = lines() - kWindow;
    BUFpe = first < 0 ? 0 : first;
    DISPBpe();
  }
  for (int q = p; q < p + ROBszu[0]; ++q) {
    const int row = q / 80 - BUFpe;
    const int col = q % 80;
    if (row >= 0 && row < kWindow && col < EKRdlw) DISPpod1(row, EKRind[0] + col, 1);
  }
}

// ---------------------------------------------------------------- spans

// Where the text of edit-form entry i begins: the layout's record of it, or
// past the element's name as the layout writes it.
int textStart(int i) {
  if (PTRppB != nullptr && i < 20000) return PTRppB[i];
  const int e = OPIdok.e[i].element;
  int p = OPIdok.e[i].position;
  switch (JAKnaz1(i, 0)) {
    case 1: p += DLNstr(e); break;
    case 2:
      for (int k = 0; k < 2; ++k)
        if (e < OPInaz.count && OPInaz.el[e].shortName[k] != 0) ++p;
      break;
    default: break;
  }
  return p;
}

// The first word of a text: up to its first blank, at least one character.
int firstWordEnd(int from, int end) {
  int p = from + 1;
  while (p < end && BUFOR[p] != ' ') ++p;
  return p;
}

// ------------------------------------------------------------ loans view

// A screen line of the loans view, 80 cells.
using Line = std::string;

Line blankLine() { return Line(80, ' '); }

void putAt(Line& l, int col, const uint8_t* text, int n) {
  for (int k = 0; k < n && col + k < 80; ++k) l[static_cast<size_t>(col + k)] = static_cast<char>(TOSP(text[k]));
}

void putAt(Line& l, int col, const std::string& text) {
  putAt(l, col, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

// Day number d as CCYY.MM.DD.
std::string dayText(int32_t d) {
  std::memcpy(Daty + 8, &d, sizeof d);
  if (DatyBiZn() != 0) return "";
  const char* y = reinterpret_cast<const char*>(Daty);
  return std::string(y, 4) + "." + std::string(y + 4, 2) + "." + std::string(y + 6, 2);
}

// Shows a line of raw bytes on a screen row.
void showLine(int row, const Line& l) {
  for (int k = 0; k < 80; ++k) EKRdisCi(row * 80 + k, static_cast<uint8_t>(l[static_cast<size_t>(k)]), EnoriZ);
}

// The text of stored entry i coded into the loans key buffer (64 bytes
// cleared first): false when it codes to nothing.
bool loanKey(int i) {
  std::memset(OPIindWL, 0, 64);
  int n = 0;
  const uint8_t* t = KRYtext(i, &n);
  return t != nullptr && JOXklu(t, OPIindWL) == 0;
}

// The number of loans of the copy: entries of "pw" whose first identifier
// is the document's first identifier (F10 confirmed stops the count).
void loanCount() {
  int first = -1;
  for (int i = 0; i < OPIdok1.h.count && first < 0; ++i)
    if (OPIdok1.e[i].element == nrjox) first = i;
  if (first < 0 || !loanKey(first)) return;
  MENUsep(MZ("   WYPOŻYCZENIA  "), 0, 0);
  uint8_t id[32];
  std::memcpy(id, OPIindWL, sizeof id);
  int32_t count = 0;
  int32_t ref = 0;
  while (GETjox(&ref, 1) == 0 && std::memcmp(OPIindWL, id, sizeof id) == 0) {
    ++count;
    if (CZYkon() != 0) break;
  }
  EKRpri1a(2100, MZ("Liczba wypożyczeń: $$$$"), count);
  getzn("*", "*", 0);
}

// The loan of the copy whose key is in OPIindWL, written on `l`; a reader
// line is added to `out` when the readers database is set.
void loanOf(Line& l, std::vector<Line>& out) {
  int32_t reader = 0;
  if (GETjox(&reader, 0) != 0) {
    putAt(l, 40, "---");
    out.push_back(l);
    return;
  }
  int32_t day = 0;
  std::memcpy(&day, OPIindWL + 98, sizeof day);
  const int16_t period = le_i16(OPIindWL + 102);
  putAt(l, 40, dayText(day));
  putAt(l, 60, dayText(day + period));
  out.push_back(l);
  if (PODczyt[0] % 100 <= 0) return;
  char text[63];
  if (DAJjox1(text, reader)) {
    Line r = blankLine();
    putAt(r, 0, reinterpret_cast<const uint8_t*>(text), 62);
    out.push_back(r);
  }
  CZYTbaz(0, nrdok);  // the reader took the record buffer
}

// The lines of the loans list of the current document.
std::vector<Line> loanLines() {
  std::vector<Line> out;
  bool opened = false;  // the current field occurrence has its separator
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int e = OPIdok1.e[i].element;
    if (!CZYpole(e)) opened = false;
    const bool ident = e == nrjox || e == nrjoxO;
    const bool part = e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & 0x20);
    if (!ident && !part) continue;
    if (!opened) {
      out.push_back(Line(24, '=') + std::string(56, ' '));
      opened = true;
    }
    Line l = blankLine();
    int n = 0;
    const uint8_t* t = KRYtext(i, &n);
    if (!ident) {
      if (PODczyt[0] < 100 && e < OPInaz.count)
        putAt(l, 0, reinterpret_cast<const uint8_t*>(OPInaz.el[e].name), OPInaz.el[e].nameLen);
      if (t) putAt(l, 14, t, n);
      out.push_back(l);
      continue;
    }
    if (t) putAt(l, 0, t, n);
    if (!loanKey(i)) {
      out.push_back(l);
      continue;
    }
    loanOf(l, out);
  }
  return out;
}

// The pages of the loans list: Home the first page, F10 the end, any other
// key the next page (on the last page only Home and F10).
void loanPages(const std::vector<Line>& all) {
  constexpr int kPage = 17;
  const int pages = all.empty() ? 1 : (static_cast<int>(all.size()) + kPage - 1) / kPage;
  int page = 0;
  for (;;) {
    CLREKR();
    EKRpri1(0, "Identyfikator");
    EKRpri1(40, MZ("Data wypożyczenia   Przewidywany zwrot"));
    for (int k = 0; k < kPage; ++k) {
      const size_t at = static_cast<size_t>(page * kPage + k);
      if (at < all.size()) showLine(1 + k, all[at]);
    }
    MENUsep(MZ("   WYPOŻYCZENIA  "), 0, 0);
    if (page > 0) {
      EKRpri1(2200, "\"Home\"");
      EKRpri2(2207, MZ("od początku"));
    }
    const bool more = page + 1 < pages;
    if (more) {
      EKRpri1(2228, "inny klawisz");
      EKRpri2(2241, MZ("ciąg dalszy"));
    }
    int k;
    do {
      k = getzn("*", "*", 0);
    } while (!more && k != -scan::Home && k != -scan::F10);
    if (k == -scan::F10) return;
    page = k == -scan::Home ? 0 : page + 1;
  }
}

}  // namespace

// ------------------------------------------------------------------ views

int OPRbuf(int type) {
  if (type == 3) {
    MENU3liV();
    DISPBpe();
    CLREKRi(23);
    DISPmasn();
  } else {
    DISPdok(1);
    DISPB0();
    setSearchPos(0);
  }
  return OPRbufK(type);
}

int OPRbufK(int type) {
  for (;;) {
    int k = getzn("SN?/-+8*3#\n", "*", 2);
    switch (k) {
      case 'N': k = -scan::F11; break;
      case 'S': k = -scan::SF11; break;
      case '-': k = type == 3 ? -scan::PgUp : -scan::F4; break;
      case '+':
      case kKeyEnter: k = type == 3 ? -scan::PgDn : -scan::F5; break;
      case '3': k = KODkreQ > 0 ? '#' : '*'; break;
      case '8': k = '*'; break;
      default: break;
    }
    if (k == '#' || k == '*') {
      if (type == 0 && k == '#') OPRBi1p();
      else if (type == 0) OPRBi1y();
      continue;
    }
    if (k == '/' || k == '?') {
      if (type != 3) DAJjox();
      continue;
    }
    if (k == -scan::F11 || k == -scan::SF11 || k == -scan::CF11 || k == -scan::AF11) {
      DAJtek(-k);
      continue;
    }
    if (k < 0) {
      const int passed = ESCAPES(-k, type);
      if (passed) return passed;
    }
  }
}

int ESCAPES(int key, int type) {
  if (CZYfun(key)) return KLFUNS(key, type);
  const int last = lines() - kWindow;
  if (type == 3) return scrollList(key, last);
  if (last > 0) scrollDocument(key, last);
  return 0;
}

int KLFUNS(int key, int type) {
  const bool list = type == 3;
  if (!list) wprmod1 = -1;
  switch (key) {
    case scan::F1:
    case scan::SF1: HLPszu(helpTopic(type), key); return 0;
    case scan::F2: return enterKey(type);
    case scan::F3: return modifyKey(type);
    case scan::CF2:
      if (list) return 0;
      wprmod1 = 0;
      return enterKey(type);
    case scan::F4:
    case scan::F5: return type == 0 || type == 2 ? key : 0;
    case scan::F6:
      if (!list) toggleListMark();
      return 0;
    case scan::F7:
      return type == 0 && slot0() && wskop2 != 'r' && !(wskop1 != 'w' && (wskop3 & 4)) ? key : 0;
    case scan::F8:
      if (!list && (wsksz == 1 || wsksz == 2)) HLPszu("kry", 0);
      return 0;
    case scan::F9:
    case scan::AF6: return !list && subordinates() > 0 ? key : 0;
    case scan::SF2:
      if (list || !slot0() || wskop1 != 'c') return 0;
      wskop2 = wskop2 == 'r' ? 'w' : 'r';
      return key;
    case scan::SF3:
    case scan::CF3: return type == 0 || list ? key : 0;
    case scan::SF4:
    case scan::SF5:
    case scan::AF2:
    case scan::AF3: return type == 0 ? key : 0;
    case scan::SF6:
    case scan::CF6: return !list && (superior() > 0 || subordinates() > 0) ? key : 0;
    case scan::SF8:
    case scan::CF8: KLFUNSdr(); return 0;
    case scan::F10: return key;
    case scan::CF10: wskmen2 = 1; return scan::F10;
    case scan::AF8: askWidth(); return key;
    default: return 0;
  }
}

// ---------------------------------------------------------------- search

int DAJtek(int key) { return DAJtek1(key, ROBszu[0] ? searchPos() : 0); }

int DAJtek1(int key, int pos) {
  if (key == scan::SF11 || key == scan::AF11 || ROBszu[0] == 0) {
    pos = 0;
    if (!askSearchText()) return -2;
  }
  const bool everywhere = key == scan::F11 || key == scan::SF11;
  for (int p = pos < 0 ? 0 : pos; p + ROBszu[0] <= BUFmy;) {
    if (matchesAt(p)) {
      setSearchPos(p + 1);
      showMatch(p);
      return p;
    }
    p = everywhere ? p + 1 : (p / 80 + 1) * 80;
  }
  BLAN(610);
  setSearchPos(0);
  return -1;
}

int DAJtek2(int pos) {
  for (int p = pos < 0 ? 0 : pos; p < BUFmy; ++p)
    if (CzyZnOK(BUFOR[p]) != 0) return p;
  BLAN(612);
  return -1;
}

// ------------------------------------------------------------------ spans

int DOKpod() {
  OPIpod[0] = 0;
  const int n = KRYTile() > kKrytCriteria ? kKrytCriteria : KRYTile();
  for (int r = 0; r < n; ++r) {
    if ((KRYstate(r) != 2 && KRYstate(r) != 3) || KRYkind(r) != 1) continue;
    const int e = KRYel(r);
    int field = -1;
    for (int i = 0; i < OPIdok.h.count && i < kDocEntryRoom; ++i) {
      const int x = OPIdok.e[i].element;
      if (!CZYpoleN(i, 0)) {
        field = x;
        continue;
      }
      if (x == e || field == e || e == kAnyElement) DOKpod1(r, i);
    }
  }
  return 0;
}

int DOKpod1(int r, int i) {
  const int from = textStart(i);
  if (from < 0 || from >= BUFmy) return 0;
  const void* mark = std::memchr(BUFOR + from, kTextEnd, static_cast<size_t>(BUFmy - from));
  const int end = mark ? static_cast<int>(static_cast<const uint8_t*>(mark) - BUFOR) : BUFmy;
  if (end <= from) return 0;
  const uint8_t* text = BUFOR + from;
  const int len = end - from;
  switch (KRYop(r)) {
    case '=':
      if (CZYkryT(r, text, len) == 0) DOKpodD(from, end);
      break;
    case '#':
    case '<':
    case '>':
      if (CZYkryT(r, text, len) == 0) DOKpodD(from, firstWordEnd(from, end));
      break;
    case '@':
      for (int at = 0;;) {
        int start = 0;
        const int stop = CZYkry4a(r, text, len, at, &start);
        if (stop < 0 || stop <= start) break;
        DOKpodD(from + start, from + stop);
        at = stop;
      }
      break;
    default: break;
  }
  return 0;
}

int DOKpodD(int from, int to) {
  for (int p = from; p < to;) {
    const int line = p / 80;
    const int stop = to < (line + 1) * 80 ? to : (line + 1) * 80;
    // A span keeps its line in a byte: a line it cannot name is not
    // marked rather than marked on another line.
    if (OPIpod[0] < kSpans && line <= 255) {
      uint8_t* s = OPIpod + 1 + 3 * OPIpod[0];
      s[0] = static_cast<uint8_t>(line);
      s[1] = static_cast<uint8_t>(p % 80);
      s[2] = static_cast<uint8_t>(stop - line * 80);
      ++OPIpod[0];
    }
    p = stop;
  }
  return 0;
}

// ------------------------------------------------------------- loans view

int DAJjox() {
  if (!slot0() || FDjox == -1) return 0;
  unsigned char save[4000];
  EKRscaTb(save);
  if (CZYTbaz(0, nrdok) == 0) {
    if (nrjox1 != 0) loanCount();
    else loanPages(loanLines());
  }
  EKRdisTb(save);
  CZYTbaz(0, nrdok);
  return 0;
}

bool DAJjox1(char* line, int32_t reader) {
  std::memset(line, ' ', 62);
  line[62] = 0;
  if (CZYTbaz(PODczyt[0] % 100, reader) != 0) return false;
  int used = 0;
  for (int i = 0; i < OPIdok1.h.count && used < 60; ++i) {
    const int e = OPIdok1.e[i].element;
    if (e != PODczyt[1] && e != PODczyt[2]) continue;
    int n = 0;
    const uint8_t* t = KRYtext(i, &n);
    if (t == nullptr) continue;
    for (int k = 0; k < n && used < 60; ++k) line[2 + used++] = static_cast<char>(TOSP(t[k]));
    used += 2;
  }
  return true;
}
