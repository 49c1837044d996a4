#include "loans/lib/JOXPLIK.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/btree.h"
#include "storage/lebytes.h"
#include "storage/ascii.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/namewatch.h"
#include "console/DOS-GET.h"

namespace loans {

int DLkluWL, DLdodWL, DLkluWP, DLdodWP, DLkluRL, DLdodRL;
int DLkluRP, DLdodRP, DLkluST, DLdodST, DLkluSO, DLdodSO;
int DLsyg = kIdLen, DLide = kIdLen;

uint8_t OPIindWL[32 + 79 + 1];
uint8_t OPIindWP[64 + 47 + 1];
uint8_t OPIindRL[44 + 64 + 1];
uint8_t OPIindRP[64 + 44 + 1];
uint8_t OPIindS[77 + 1];
uint8_t OPIindO[38 + 1];

uint8_t *PTRsygWL, *PTRideWL, *PTRdodWL;
uint8_t *PTRideWP, *PTRsygWP, *PTRdodWP;
uint8_t *PTRsygRL, *PTRdreRL, *PTRcreRL, *PTRideRL, *PTRkomRL, *PTRdodRL;
uint8_t *PTRideRP, *PTRsygRP, *PTRdreRP, *PTRcreRP, *PTRkomRP, *PTRdodRP;
uint8_t *PTRdrwST, *PTRdrzST, *PTRsygST, *PTRideST, *PTRnumST;
uint8_t *PTRdatSO, *PTRideSO;
uint8_t *ptrk, *ptro;

LoansOptions JOXopc;
KeyCoding KLUkod[2];
int32_t FDjox = 0;
int32_t FDpod = -1;

// ------------------------------------------------------------ loan block

void packLoanBlock(const LoanBlock& b, uint8_t* p) {
  p[0] = b.mark;
  std::memcpy(p + 1, b.comment, 32);
  p[33] = b.reserved;
  le_put32(p + 34, b.day);
  le_put16(p + 38, b.period);
  le_put16(p + 40, b.reminders);
  le_put16(p + 42, b.latest);
  le_put16(p + 44, b.before);
  p[46] = static_cast<uint8_t>(b.third & 0xFF);
}

void unpackLoanBlock(const uint8_t* p, LoanBlock& b) {
  b.mark = p[0];
  std::memcpy(b.comment, p + 1, 32);
  b.reserved = p[33];
  b.day = le_i32(p + 34);
  b.period = le_i16(p + 38);
  b.reminders = le_i16(p + 40);
  b.latest = le_i16(p + 42);
  b.before = le_i16(p + 44);
  b.third = p[46];
}

void ZERlimo(LoanBlock& b) { b.reminders = b.latest = b.before = b.third = 0; }

LoanBlock blokWL() {
  LoanBlock b;
  unpackLoanBlock(OPIindWL + 64, b);
  return b;
}
void ustBlokWL(const LoanBlock& b) { packLoanBlock(b, OPIindWL + 64); }
LoanBlock blokWP() {
  LoanBlock b;
  unpackLoanBlock(OPIindWP + 64, b);
  return b;
}
void ustBlokWP(const LoanBlock& b) { packLoanBlock(b, OPIindWP + 64); }

// ------------------------------------------------------------ images

int WYKON2b() {
  DLsyg = DLide = kIdLen;
  DLkluWL = 32, DLdodWL = 79;
  DLkluWP = 64, DLdodWP = 47;
  DLkluRL = 44, DLdodRL = 64;
  DLkluRP = 64, DLdodRP = 44;
  DLkluST = 77, DLdodST = 0;
  DLkluSO = 38, DLdodSO = 0;
  return 0;
}

int WYKON2c() {
  PTRsygWL = OPIindWL, PTRideWL = OPIindWL + 32, PTRdodWL = OPIindWL + 32;
  PTRideWP = OPIindWP, PTRsygWP = OPIindWP + 32, PTRdodWP = OPIindWP + 64;
  PTRsygRL = OPIindRL, PTRdreRL = OPIindRL + 32, PTRcreRL = OPIindRL + 38;
  PTRideRL = OPIindRL + 44, PTRkomRL = OPIindRL + 76, PTRdodRL = OPIindRL + 44;
  PTRideRP = OPIindRP, PTRsygRP = OPIindRP + 32, PTRdreRP = OPIindRP + 64;
  PTRcreRP = OPIindRP + 70, PTRkomRP = OPIindRP + 76, PTRdodRP = OPIindRP + 64;
  PTRdrwST = OPIindS, PTRdrzST = OPIindS + 6, PTRsygST = OPIindS + 12;
  PTRideST = OPIindS + 44, PTRnumST = OPIindS + 76;
  PTRdatSO = OPIindO, PTRideSO = OPIindO + 6;
  return 0;
}

bool INDimg(const char* s, uint8_t** key, int* keyLen, uint8_t** data, int* dataLen) {
  auto set = [&](uint8_t* k, int kl, uint8_t* d, int dl) {
    *key = k, *keyLen = kl, *data = d, *dataLen = dl;
    return true;
  };
  if (std::strcmp(s, "lw") == 0) return set(OPIindWL, 32, OPIindWL + 32, 79);
  if (std::strcmp(s, "pw") == 0) return set(OPIindWP, 64, OPIindWP + 64, 47);
  if (std::strcmp(s, "lr") == 0) return set(OPIindRL, 44, OPIindRL + 44, 64);
  if (std::strcmp(s, "pr") == 0) return set(OPIindRP, 64, OPIindRP + 64, 44);
  if (std::strcmp(s, "st") == 0) return set(OPIindS, 77, OPIindS, 0);
  if (std::strcmp(s, "so") == 0) return set(OPIindO, 38, OPIindO, 0);
  return false;
}

int INDptr(const char* symbol) {
  uint8_t *k, *d;
  int kl, dl;
  if (!INDimg(symbol, &k, &kl, &d, &dl)) return -1;
  ptrk = k;
  ptro = d;
  return 0;
}

void MOVstrWL() {
  std::memcpy(OPIindWL, OPIindWP + 32, 32);
  std::memcpy(OPIindWL + 32, OPIindWP, 32);
  std::memcpy(OPIindWL + 64, OPIindWP + 64, kBlockLen);
}

void MOVstrWP() {
  std::memcpy(OPIindWP, OPIindWL + 32, 32);
  std::memcpy(OPIindWP + 32, OPIindWL, 32);
  std::memcpy(OPIindWP + 64, OPIindWL + 64, kBlockLen);
}

void MOVstrRL() {
  std::memcpy(OPIindRL, OPIindRP + 32, 32);
  std::memcpy(OPIindRL + 32, OPIindRP + 64, 12);
  std::memcpy(OPIindRL + 44, OPIindRP, 32);
  std::memcpy(OPIindRL + 76, OPIindRP + 76, 32);
}

void MOVstrRP() {
  std::memcpy(OPIindRP, OPIindRL + 44, 32);
  std::memcpy(OPIindRP + 32, OPIindRL, 32);
  std::memcpy(OPIindRP + 64, OPIindRL + 32, 12);
  std::memcpy(OPIindRP + 76, OPIindRL + 76, 32);
}

namespace {

// Today as YYMMDD.
void today6(uint8_t* out) {
  char t[16] = {};
  BDAT(t, 1);
  std::memcpy(out, t, 6);
}

// The date of the lw image's loan: its loan day when loan dates are typed
// by hand, else today.  A day outside the calendar falls back to today.
void loanDate6(uint8_t* out) {
  if (JOXopc.datjox == 1 || JOXopc.datjox == 2) {
    char d[6];
    if (DatBi6(blokWL().day, d) == 0) {
      std::memcpy(out, d, 6);
      return;
    }
  }
  today6(out);
}

}  // namespace

void MOVstrWS() {
  // The open history entry is keyed by the loan day whether loan dates are
  // typed or not (at lending without typed dates it is today): the return
  // and the rewrite find it again by the same day.
  char d[6];
  if (DatBi6(blokWL().day, d) == 0) std::memcpy(OPIindS, d, 6);
  else today6(OPIindS);
  std::memcpy(OPIindS + 6, "000000", 6);
  std::memcpy(OPIindS + 12, OPIindWL, 32);
  std::memcpy(OPIindS + 44, OPIindWL + 32, 32);
  OPIindS[76] = 0;
}

void MOVstrWO() {
  loanDate6(OPIindO);
  std::memcpy(OPIindO + 6, OPIindWL + 32, 32);
}

void MOVstrRO() {
  today6(OPIindO);
  std::memcpy(OPIindO + 6, OPIindRL + 44, 32);
}

// ------------------------------------------------------------ identifiers

static_assert(kIdLen == kLoanIdLen, "the loans file's identifiers are the core's loans keys");

void KLUkodUst(int d, const IndexEntry* e) { KLUkod[d ? 1 : 0] = KLjak(e); }

int KLUbud(const uint8_t* text, uint8_t* key32, int d) { return KLsyg(KLUkod[d ? 1 : 0], text, key32); }

void KLUdek(const uint8_t* key, char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(DEKODz(key[i]));
}

// ------------------------------------------------------------ the file

const char* JOXnaz() {
  static char path[sizeof NAZbaz + 8];
  std::snprintf(path, sizeof path, "%s.jox", NAZbaz);
  return path;
}

int MAKEind1(const char* symbol, int keyLen, int dataLen) {
  if (CREATXa(FDjox, symbol, keyLen, "a ", 'N', dataLen) != ST_OK) {
    BLAN(510);
    return -1;
  }
  return 0;
}

int MAKEind() {
  WYKON2b();
  if (MAKEind1("lw", DLkluWL, DLdodWL) != 0) return -1;
  if (MAKEind1("pw", DLkluWP, DLdodWP) != 0) return -1;
  if (MAKEind1("lr", DLkluRL, DLdodRL) != 0) return -1;
  if (MAKEind1("pr", DLkluRP, DLdodRP) != 0) return -1;
  if (MAKEind1("st", DLkluST, DLdodST) != 0) return -1;
  return MAKEind1("so", DLkluSO, DLdodSO);
}

std::string JOXkopia(const std::string& jox) {
  // The books database's path is the loans file's without its extension.
  return jox.substr(0, plat::ext_dot(jox.c_str(), jox.size())) + ".jxs";
}

std::vector<std::string> JOXkopie(const std::string& jox) {
  std::vector<std::string> kept;
  for (const std::string& k : {JOXkopia(jox), std::string(kRobJox)})
    if (plat::exists(k)) kept.push_back(k);
  return kept;
}

namespace {

// The latest day a loans file records, as a day number (-1 when it
// records none or cannot be read): the loan and return dates of its
// history, the dates of its visits and reservations, the loan days of its
// current loans.  Dates of keys are compared as dates (Dat6Bi), never as
// texts.
int32_t ostatniDzien(const std::string& path) {
  int32_t h = 0;
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return -1;
  int32_t latest = -1;
  const auto note = [&](const uint8_t* d) {
    const int32_t day = Dat6Bi(reinterpret_cast<const char*>(d));
    if (day > latest) latest = day;
  };
  uint8_t key[kMaxKey] = {};
  uint8_t data[kMaxDataLen] = {};
  int32_t ref = 0;
  const auto walk = [&](const char* symbol, const std::function<void()>& each) {
    for (int rc = GETKEY(h, symbol, key, &ref, 'A', nullptr, kMaxDataLen, data); rc == ST_OK;
         rc = GETKEY(h, symbol, key, &ref, 'N', nullptr, kMaxDataLen, data))
      each();
  };
  walk("st", [&] {
    note(key);
    note(key + 6);
  });
  // The visits in key order end with the latest date of 2000-2091; one
  // of 1992-1999 sorts after them: every visit is looked at.
  walk("so", [&] { note(key); });
  walk("lr", [&] { note(key + 32); });
  walk("lw", [&] {
    LoanBlock b;
    unpackLoanBlock(data + 32, b);
    if (b.day >= 0 && b.day <= kLastDay && b.day > latest) latest = b.day;
  });
  CLOSEX(h);
  return latest;
}

// Whether a kept copy is whole: it opens, and its six indexes read to
// their ends.  A rob.jox a compression was killed while writing is not.
bool calaKopia(const std::string& path) {
  int32_t h = 0;
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return false;
  bool whole = SZUFI(h, "lw") >= 0 && SZUFI(h, "pw") >= 0;
  for (const char* sym : {"lw", "pw", "lr", "pr", "st", "so"}) {
    if (!whole) break;
    if (SZUFI(h, sym) < 0) continue;
    int32_t keys = 0, pages = 0;
    whole = btCheckWhole(h, sym, &keys, &pages) == 0;
  }
  CLOSEX(h);
  return whole;
}

}  // namespace

namespace {

// Every entry of a loans file (its symbol, key, reference and data), for
// telling whether one copy holds all another holds.  Empty when it does
// not open.
std::set<std::string> wpisy(const std::string& path) {
  std::set<std::string> all;
  int32_t h = 0;
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return all;
  for (const char* sym : {"lw", "pw", "lr", "pr", "st", "so"}) {
    const int di = SZUFI(h, sym);
    if (di < 0) continue;
    const int32_t kl = metbpo[di].keyBytes, dl = metbpo[di].dataLen;
    uint8_t key[kMaxKey] = {};
    uint8_t data[kMaxDataLen] = {};
    int32_t ref = 0;
    for (int rc = GETKEY(h, sym, key, &ref, 'A', nullptr, kMaxDataLen, data); rc == ST_OK;
         rc = GETKEY(h, sym, key, &ref, 'N', nullptr, kMaxDataLen, data)) {
      std::string e(sym);
      e.append(reinterpret_cast<const char*>(key), static_cast<size_t>(kl));
      e.append(reinterpret_cast<const char*>(&ref), sizeof ref);
      e.append(reinterpret_cast<const char*>(data), static_cast<size_t>(dl));
      all.insert(std::move(e));
    }
  }
  CLOSEX(h);
  return all;
}

// Whether a holds every entry of b and more.
bool wiecej(const std::set<std::string>& a, const std::set<std::string>& b) {
  return a.size() > b.size() && std::includes(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

std::string JOXnajnowsza(const std::string& jox) {
  struct Kopia {
    std::string path;
    int32_t day;
    int64_t time;
    std::set<std::string> wpisy;
  };
  std::vector<Kopia> whole;
  for (const std::string& k : JOXkopie(jox)) {
    // A copy that is not whole (a compression killed while writing it) is
    // never the one to put back.
    if (!calaKopia(k)) continue;
    whole.push_back({k, ostatniDzien(k), plat::modified(k), wpisy(k)});
  }
  if (whole.empty()) return "";
  // A copy that holds every entry of the other and more loses nothing of
  // it (the other a compression's that left entries out, or one made
  // before loans were added): it is named whatever was written last.
  // Otherwise the latest day recorded, then the copy written last.
  const Kopia* best = &whole.front();
  for (const Kopia& k : whole) {
    if (&k == best) continue;
    if (wiecej(best->wpisy, k.wpisy)) continue;
    if (wiecej(k.wpisy, best->wpisy) || k.day > best->day || (k.day == best->day && k.time > best->time)) best = &k;
  }
  return best->path;
}

bool JOXodwrotnie() {
  // The second database of the entry: its path without extension.
  if (PTRB0 == nullptr) return false;
  const char* second = PTRB0 + 300;
  const size_t n = strnlen(second, 38);
  if (n == 0 || second[0] == ' ') return false;
  return plat::exists(std::string(second, n) + ".jox");
}

int MAKEjox(const char* name) {
  FDjox = 0;
  // A compression's file beside a missing loans file holds the loans: the
  // administrator puts it back, and no empty file is made in its place.
  // Of two, the one that holds the latest loans is named.
  if (const std::string kept = JOXnajnowsza(name); !kept.empty()) {
    char text[200];
    std::snprintf(text, sizeof text, MZ("Brak zbioru wypożyczeń, a jest zbiór \"%s\": należy go przenazwać na %s"),
                  kept.c_str(), name);
    BLAD(text);
    return -1;
  }
  // Only a copy that is not whole (a compression killed while writing it):
  // neither it nor an empty file takes the loans file's place.
  if (!JOXkopie(name).empty()) {
    BLAD(MZ("Brak zbioru wypożyczeń, a zbiór po kompresji jest niepełny: należy go odtworzyć z kopii"));
    return -1;
  }
  CLREKR();
  EKRpri(10, 0, MZ("Baza nie zawiera zbioru dla wypożyczeń;"), EnoriZ, 0);
  // T or N, nothing else (Enter neither): said beside the question.
  const int w = EKRpri(10, 40, MZ("czy założyć:"), EnoriZ, 0);
  const int keys = EKRpri(10, 40 + w + 1, "[T/N]", EnoriZ, 0);
  GOTOXY2(0x1000 + 1000 + 40 + w + 1 + keys + 1);
  if (CZYtak1() != 0) return -1;
  if (MAKEX(name, kJoxPage) != ST_OK) {
    BLAN(525);
    return -1;
  }
  int32_t h = 0;
  if (OPENX(name, 'W', &h) != ST_OK) {
    BLAN(40);
    return -1;
  }
  FDjox = h;
  int rc = MAKEind();
  CLOSEX(FDjox);
  FDjox = 0;
  if (rc == 0) BLAN(690);
  return rc;
}

int ZAMjox() {
  int rc = FDjox > 0 ? CLOSEX(FDjox) : ST_OK;
  FDjox = 0;
  return rc;
}

namespace {

// How long a read waits for another desk's write open: 20 ms rounds, five
// minutes in all; the operator may stop it earlier with F10.
// How long a file found in state M is looked at again before it counts as
// left by a stopped writer: a desk that undoes its write open lets go of
// the file for the moment of its replay.
constexpr int kLeftRounds = 10;

// The handle of the loans file OTWbazw opened last, and the watch of its
// name (looked at before every read: JOXwymieniony).
int32_t g_otwarty = 0;
plat::NameWatch g_nazwa;

// An index the file lacks is defined (opened for writing): 0, or -1.
int addMissing(const char* symbol, int keyLen) {
  static const uint8_t empty[kMaxKey] = {};
  if (DELKEY(FDjox, symbol, empty, 0) != ST_NOINDEX) return 0;
  return MAKEind1(symbol, keyLen, 0);
}

// The journal kept between write opens (access letter Z), held by this
// program from its write open to the pair's close: an open of it with a
// shared lock, by which another program tells a live desk's journal from
// one that a stopped desk left.  -1 none.
int g_kronika = -1;

std::string kronika(const char* name) {
  std::string j = name;
  if (!j.empty()) j.back() = '~';
  return j;
}

bool trzymana(const std::string& journal) { return g_kronika >= 0 && plat::is_open_file(g_kronika, journal); }

// Before a write open that takes a kept journal over: one beside the closed
// file that no live program holds was left by a program that stopped, and
// is set aside (with its line in the session log) as a write open under a
// new journal sets it aside.
void odlozPozostawiona(const char* name) {
  if (JOXkronikaBezczynna(name)) ODLkronike(name);
}

// After a write open under a kept journal: the journal held.
void trzymaj(const char* name) {
  const std::string journal = kronika(name);
  if (trzymana(journal)) return;
  JOXpuscKronike();
  const int h = plat::open_plain(journal);
  if (h < 0) return;
  if (plat::lock(h, 0, 0, false, false) != 0) {
    plat::close_settled(h);
    return;
  }
  g_kronika = h;
}

void showOpenError(const char* name, int rc, int err) {
  CLREKRi(22);
  if (rc == ST_OSERR && plat::not_plain(err)) {
    // A folder, a device or a pipe in the loans file's place: its numbered
    // refusal, naming it.
    errno = err;
    BLAwejN(0, name);
    return;
  }
  // What the system refused, said in words with the file's name.
  const std::string text = std::string(MZ("Nie można otworzyć zbioru: \"")) + name + "\"" +
                           (rc == ST_OSERR ? " (" + ::BLAsys(err) + ")" : std::string());
  EKRpri(22, 0, text.c_str(), EnoriZ, 0);
  BLAD((JOXtekstOtw(name, rc) + MZ(" - BŁĄD PRZY OTWIERANIU ZBIORU WYPOŻYCZEŃ")).c_str());
}

}  // namespace

std::string JOXtekstOtw(const char* name, int rc) {
  // The engine's text of the status with the file's name (a status it has
  // no text for by its number), on one line: its line ends become blanks.
  std::string engine;
  if (const char* format = BERRORtxt(rc)) {
    engine = format;
    if (const size_t at = engine.find("%s"); at != std::string::npos) engine.replace(at, 2, name);
  } else {
    engine = std::string(name) + ": rc = " + std::to_string(rc);
  }
  for (char& c : engine)
    if (c == '\n') c = ' ';
  while (!engine.empty() && engine.back() == ' ') engine.pop_back();
  return engine;
}

const char* const kJoxNaprawa = MZ("Zbiór wypożyczeń należy naprawić programem GOZ");

bool JOXczeka(int round) {
  if (round == 0) return true;
  if (round == 1) {
    EKRpri(23, 0, MZ("baza chwilowo zajęta, proszę czekać (F10 - rezygnacja)"), EnoriZ, 0);
    plat::flush();
  }
  // The wait's time on the console's clock, bounded by it (BAZczekaCzas);
  // a run nobody watches reads no key meanwhile.
  if ((!BLAbezNadzoru() && KONczy() != 0) || !BAZczekaCzas(round == 1)) {
    CLREKRi(23);
    return false;
  }
  return true;
}

namespace {

// The state of the wait JOXczekajac shows: its calls and whether the
// operator gave it up.
int32_t g_czekano = 0;
bool g_poddano = false;

bool czekaj(int32_t call) {
  g_czekano = call + 1;
  if (JOXczeka(call + 1)) return true;
  g_poddano = true;
  return false;
}

}  // namespace

int JOXczekajac(const std::function<int()>& op, bool* poddano) {
  bool (*keep)(int32_t) = btReaderWaits;
  const int32_t czekanoWczesniej = g_czekano;
  const bool poddanoWczesniej = g_poddano;
  g_czekano = 0;
  g_poddano = false;
  btReaderWaits = czekaj;
  const int rc = op();
  btReaderWaits = keep;
  if (g_czekano > 0 && !g_poddano) CLREKRi(23);
  if (poddano) *poddano = g_poddano;
  g_czekano = czekanoWczesniej;
  g_poddano = poddanoWczesniej;
  return rc;
}

namespace {

// Set by OTWbazw: the system refused its last open.
bool g_odmowa = false;

}  // namespace

bool JOXotwOdmowa() { return g_odmowa; }

int OTWbazw(const char* name, char mode) {
  g_odmowa = false;
  mode = asciiUpper(mode);
  char letter = mode;
  // Every write open of the loans file is journaled: a desk stopped inside
  // one leaves the file to be put back as it was at the open, never half
  // changed.  Under the access letter Z the journal stays between opens.
  if (mode == 'V') letter = JOXopc.journal ? 'X' : 'V';
  int32_t h = 0;
  // A write open sets aside a journal left beside the closed file (as a
  // database file's write open does), so that a desk stopped around a
  // write does not keep every later write refused until the repair.
  const auto openx = [&] { return OPENX(name, letter, &h); };
  const auto open = [&] { return letter == 'R' ? openx() : OTWpoKronice(name, openx); };
  if (letter == 'X') odlozPozostawiona(name);
  // A read open that meets another desk's write open waits for its close
  // (the writer holds the lock only for one operation), showing the wait;
  // one that finds the file left open looks again for a moment before it
  // gives up.
  bool poddano = false;
  const auto read = [&] { return JOXczekajac(openx, &poddano); };
  int rc = letter == 'R' ? read() : open();
  for (int round = 0; letter == 'R' && rc == ST_NOTCLOSED && round < kLeftRounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rc = read();
  }
  if (rc == ST_BUSY && poddano) {
    FDjox = 0;
    BLAN(555);
    return -1;
  }
  if (rc == ST_OSERR && errno == ENOENT) {
    // A pair named the other way round (its readers database first): the
    // loans file lies beside the second database.  None is made beside the
    // readers, where a cataloguer's look would find no loan of them.
    if (JOXodwrotnie()) {
      FDjox = 0;
      BLAN(305);  // "Niepoprawnie określone bazy"
      return -1;
    }
    if (MAKEjox(name) != 0) return -1;
    rc = open();
  }
  const int err = errno;
  if (rc == ST_NOTCLOSED || (rc == ST_NOJOURNAL && err == EEXIST)) {
    // Left in the middle of a write by a program that stopped (or its
    // journal left behind): the repair puts it back.
    FDjox = 0;
    BLAD(kJoxNaprawa);
    return -1;
  }
  if (rc == ST_NOJOURNAL || (rc == ST_OSERR && plat::store_failed(err))) {
    // No room for the journal (or the file), or a disk that takes no
    // writes: not written, said so, the file named with the reason.
    FDjox = 0;
    g_odmowa = rc == ST_OSERR && !plat::disk_full(err);
    CLREKRi(22);
    EKRpri(22, 0, (std::string(name) + ": " + ::BLAsys(err)).c_str(), EnoriZ, 0);
    BLANzapis(err);
    return -1;
  }
  if (rc != ST_OK) {
    showOpenError(name, rc, err);
    FDjox = 0;
    g_odmowa = rc == ST_OSERR;
    return -1;
  }
  FDjox = h;
  g_otwarty = h;
  g_nazwa.watch(h, name);
  if (letter == 'R') return 0;
  if (letter == 'X') trzymaj(name);
  WYKON2b();
  if (addMissing("st", DLkluST) != 0 || addMissing("so", DLkluSO) != 0) return -1;
  return 0;
}

bool JOXkronikaBezczynna(const char* name) {
  const std::string journal = kronika(name);
  if (!plat::exists(journal) || trzymana(journal)) return false;
  const int h = plat::open_plain(journal);
  if (h < 0) return false;
  const int held = plat::lock_conflicts(h, 0, 0, true);
  plat::close_settled(h);
  return held == 0;
}

void JOXpuscKronike() {
  if (g_kronika >= 0) plat::close_settled(g_kronika);
  g_kronika = -1;
}

bool JOXwymieniony() {
  // Only the file OTWbazw opened last (not a second loans file read through
  // the same handle for a moment).
  if (FDjox <= 0 || FDjox != g_otwarty) return false;
  const int idx = SZUFD(FDjox);
  if (idx < 0 || metrpo[idx].access != 0) return false;
  return !g_nazwa.still_open_file(FDjox);
}

}  // namespace loans
