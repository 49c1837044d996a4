// FEQ's marker operations.  A marker is a blank and two characters of
// "+-?!" at the end of a value; the copy identifier carries it, and an
// extra subfield of the identifier's field may carry it too.
//
// Every changed document is written under its document lock (one another
// workstation holds is passed over and named in feq.log), its old keys
// deleted and its new ones added around the write as one save group, so
// that an index coding the marker's characters stays right.  A document
// that would not fit its record once marked is refused (template 13),
// never cut.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/maint/feq/FEQ.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/ascii.h"

namespace {

constexpr const char* kAlphabet = "+-?!";
// The most bytes a file of identifiers (F6) may hold: some million lines.
constexpr size_t kIdentFileMax = 16 << 20;
constexpr int kLoanMarker = 3;  // "+!": the loans operation's alone

using Entry = DocEntry;
using Doc = std::vector<DocEntry>;

bool isSub(int32_t e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }
bool marker(char c) { return c != 0 && std::strchr(kAlphabet, c) != nullptr; }

bool hasMarker(const std::string& t) {
  const size_t n = t.size();
  return n >= 3 && t[n - 3] == ' ' && marker(t[n - 2]) && marker(t[n - 1]);
}
bool endsWith(const std::string& t, const char* m) { return t.size() >= 3 && t.compare(t.size() - 3, 3, m) == 0; }

// ---- the record buffer

Doc takeDoc() { return takeEntries(isSub, nullptr); }

// The document's lock, released when its handling ends (the database's
// is the write guard's, JOXzapis).
struct Held {
  bool document = false;
  ~Held() {
    if (document) SemaNr(1);
  }
};

// A document passed over because another workstation holds it.
void logHeld() {
  char num[16];
  ltoa0(nrdok, num, 10);
  const std::string line = MZ("Dokument zajęty przez innego użytkownika, pominięto: ") + std::string(num, 10);
  LOGwpi(0, line.c_str(), 0);
}

// A document passed over because its new form lacks a copy the loans file
// holds: the message of a lent copy with the number, in the log, and on
// the screen when errors are shown there.
void heldCopy() {
  char num[16];
  ltoa0(nrdok, num, 10);
  BLAN1(JOXodmowa());  // 715 "Książka wypożyczona", or 716
  const std::string line = std::string(BLAtek) + ": " + std::string(num, 10);
  LOGwpi(0, line.c_str(), 0);
  if (WskSyg == 1) BLAD(line.c_str());
}

// changeDocument's answer when the disk did not take the save: the
// operation ends there (every later save would fail alike).
constexpr int kSaveLost = -3;

// The run's failed writes (plat::write_failures) when the running
// operation began.
int g_saidBefore = 0;

// Every marker operation begins here.
void beginOperation() {
  CLREKR();
  g_saidBefore = plat::write_failures();
}

// A save the disk did not take, undone whole: template 13 in the log, and
// the failed write said on the screen as itself (0105) unless a write of
// this operation was said already (its log line, on the same full disk):
// once, and the operation ends with it, so that it is not said again for
// every copy.  A failure that was noted but not said (unsaid: the lock
// the disk had no room for) is said here all the same.
int saveLost(bool unsaid = false) {
  const int err = errno;
  const int keep = WskSyg;
  WskSyg = 0;
  WYKblad(13);
  WskSyg = keep;
  errno = err;
  if (unsaid || plat::write_failures() == g_saidBefore) BLAwewy();
  return kSaveLost;
}

}  // namespace

int MODdok(int32_t n, const std::vector<DocEntry>& after, const std::vector<DocEntry>& before, int said) {
  nrdok = n;
  // The database's lock from the look at the loans file to the commit.
  JOXzapis guard;
  if (wskop1 == 'r' || !entriesFit(after) || guard.lock() != 0) {
    if (plat::write_failures() != said) return saveLost();
    WYKblad(13);
    return -2;
  }
  SaveGroup save;
  const EntriesSave written = PISZent(n, after, before, save, guard);
  if (written == EntriesSave::kHeld) {
    heldCopy();
    return -2;
  }
  if (written != EntriesSave::kWritten) {
    if (plat::write_failures() != said) return saveLost();
    WYKblad(13);
    return -2;
  }
  // -2: not on the disk, undone (said here); -3: a failure on the way,
  // reported already; the save is undone either way.
  const int saved = save.end();
  if (saved == -2 || saved == -3 || plat::write_failures() != said) return saveLost();
  if (saved != 0) return -2;
  return 1;
}

namespace {

// Document n changed by `change` (which tells whether it changed it) and
// written: 1 written, 0 nothing to change, -1 not read (template 14 when
// asked), -2 passed over or not written (logged), kSaveLost when a write
// of its save failed: its lock, a write the storage engine said (BLAwewy),
// or a save undone for want of room (saveLost).  The document is read
// again under its lock before the change is made for good.
int changeDocument(int32_t n, const std::function<bool(Doc&)>& change, bool reportUnread) {
  nrdok = n;
  const int said = plat::write_failures();
  if (CZYTbaz(0, n) != 0) {
    if (reportUnread) WYKblad(14);
    return -1;
  }
  {
    Doc probe = takeDoc();
    if (!change(probe)) return 0;
  }
  Held held;
  if (SemaNrProba() != 0) {
    // A lock the disk did not take is a failed write, not a document held.
    if (plat::write_failures() != said) return saveLost(true);
    logHeld();
    return -2;
  }
  held.document = true;
  if (CZYTbaz(0, n) != 0) {
    if (reportUnread) WYKblad(14);
    return -1;
  }
  const Doc before = takeDoc();
  Doc after = before;
  if (!change(after)) return 0;
  return MODdok(n, after, before, said);
}

// ---- the questions

// The marker choice: 0 chosen (Rzna set), -1 abandoned.
int DAJzna() {
  const int w = EKRpri1(600, "Wybierz znacznik (Enter = rezygnacja)");
  EKRpri1(1115, MZ("Uwaga:  znacznik \"+!\" zarezerwowany dla wypożyczeń"));
  for (int c = 0; c < 16; ++c) {
    char cell[6] = {' ', c == kLoanMarker ? ' ' : "0123456789abcdef"[c], ' ', kAlphabet[c / 4], kAlphabet[c % 4], 0};
    EKRpri1((8 + c / 8) * 100 + 10 * (c % 8), cell);
  }
  GOTOXY2(0x1000 + 600 + w + 1);
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyEsc || k == kKeyF10 || k == kKeyReadError) return -1;
    if (k >= 'a' && k <= 'f') k -= 32;
    int c = -1;
    if (k >= '0' && k <= '9') c = k - '0';
    else if (k >= 'A' && k <= 'F') c = 10 + k - 'A';
    if (c < 0 || c == kLoanMarker) continue;
    Rzna[0] = ' ';
    Rzna[1] = kAlphabet[c / 4];
    Rzna[2] = kAlphabet[c % 4];
    Rzna[3] = 0;
    EKRpri1(650, "wybrano znacznik: ");
    EKRpri1(669, Rzna + 1);
    WYKblad(6);
    return 0;
  }
}

// The condition of the conditional marking.
struct Condition {
  int letter = 0;
  std::string text;
  bool sameCase = false;  // N: the case must agree too
};
Condition g_cond;

// Asks a subfield of the identifier's field (kind 0 add to, 1 remove from,
// 2 the condition's, with the condition after it): its element, -1 none or
// abandoned.
int CzyInne(int kind) {
  for (;;) {
    CLREKRj(13, 24);
    const char* q = kind == 0   ? MZ("Do jakiego podpola też dopisywać znacznik (\"Enter\" - do żadnego)")
                    : kind == 1 ? MZ("Z jakiego podpola też usuwać znacznik (\"Enter\" - do żadnego)")
                                : MZ("W jakim podpolu jest ustawiony warunek ");
    EKRpri1(1300, q);
    GOTOXY2(0x1000 + 1400);
    char name[16] = {};
    if (scanjwh(name, 12, nrjoxx[2]) <= 0) return -1;
    int len = static_cast<int>(std::strlen(name));
    while (len > 0 && name[len - 1] == ' ') --len;
    if (len == 0) return -1;
    const int e = SZSTRQ(reinterpret_cast<const unsigned char*>(name), len, nrjoxx[2]);
    if (e == nrjoxx[0]) {
      BLAD("To jest identyfikator");
      continue;
    }
    if (e < 0) {
      BLAN(270);
      continue;
    }
    if (kind != 2) return e;
    EKRpri1(1400, MZ("Określ warunek (Enter = rezygnacja):"));
    EKRpri1(1505, MZ("podpole istnieje (I), brak podpola (B)"));
    EKRpri1(1605, MZ("początek równy (T), początek różny (R)"));
    int k;
    do {
      k = getzn("*", "*", 0);
      k = asciiUpper(k);
      if (k == kKeyEnter || k == kKeyReadError || k == kKeyF10) return -1;
    } while (k != 'I' && k != 'B' && k != 'T' && k != 'R');
    g_cond = Condition{};
    g_cond.letter = k;
    if (k == 'T' || k == 'R') {
      EKRpri1(1700, k == 'T' ? MZ("Początek równy:") : MZ("Początek różny od:"));
      GOTOXY2(0x1000 + 1719);
      char text[24] = {};
      if (scanjw(text, 20) <= 0) return -1;
      g_cond.text = text;
      EKRpri1(1800, MZ("Czy utożsamiać małe i duże litery (T/N, Enter = rezygnacja) "));
      int a;
      do {
        a = getzn("*", "*", 0);
        a = asciiUpper(a);
        if (a == kKeyEnter || a == kKeyReadError || a == kKeyF10) return -1;
      } while (a != 'T' && a != 'N');
      g_cond.sameCase = a == 'N';
    }
    return e;
  }
}

void CzySyg() {
  EKRpri1(1300, MZ("Czy sygnalizować błędy na ekranie [T/N, Enter = N]"));
  int k = getzn("*", "*", 0);
  k = asciiUpper(k);
  WskSyg = k == 'T' ? 1 : 0;
  CLREKRi(13);
}

// ---- occurrences

// The end of the field occurrence that entry f (a field entry) starts.
size_t occurrenceEnd(const Doc& d, size_t f) {
  size_t e = f + 1;
  while (e < d.size() && isSub(d[e].element)) ++e;
  return e;
}

// The field entry before entry i (d.size() when none).
size_t fieldOf(const Doc& d, size_t i) {
  for (size_t k = i + 1; k-- > 0;)
    if (!isSub(d[k].element)) return k;
  return d.size();
}

}  // namespace

void WPIzna(std::string& text) { text += Rzna; }

int DOPzna(std::string& text, std::string& present) {
  if (!hasMarker(text)) {
    WPIzna(text);
    return 1;
  }
  if (endsWith(text, Rzna)) return 0;
  present = text.substr(text.size() - 2);
  return -1;
}

bool DOPzna1(std::vector<DocEntry>& d, size_t i, int extra) {
  if (extra < 0) return false;
  const size_t f = fieldOf(d, i);
  const size_t from = f < d.size() ? f + 1 : 0, to = f < d.size() ? occurrenceEnd(d, f) : d.size();
  for (size_t k = from; k < to; ++k) {
    if (d[k].element != extra) continue;
    // A marker there already is not doubled.
    if (endsWith(d[k].text, Rzna)) return false;
    WPIzna(d[k].text);
    return true;
  }
  return false;
}

bool USU1(std::string& text) {
  if (!hasMarker(text)) return false;
  text.resize(text.size() - 3);
  return true;
}

bool USU2(std::string& text) {
  // Only a marker goes, and never the value's first character: a "-?"
  // that was part of the value stays.
  if (text.size() < 4 || !hasMarker(text)) return false;
  text.resize(text.size() - 3);
  return true;
}

bool DOPwar2(int letter, bool present, const std::string& value, const std::string& text, bool sameCase) {
  auto begins = [&] {
    if (value.size() < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto a = static_cast<unsigned char>(value[i]), b = static_cast<unsigned char>(text[i]);
      if (TOUP(a) != TOUP(b)) return false;
      if (sameCase && a != b) return false;
    }
    return true;
  };
  switch (letter) {
    case 'I': return present;
    case 'B': return !present;
    case 'T': return present && begins();
    case 'R': return present && !begins();
    default: return false;
  }
}

namespace {

// The identifier index's first key of a text (coded as the index codes its
// keys), a marker left out.
std::string identifierKey(std::string text) {
  if (hasMarker(text)) text.resize(text.size() - 3);
  text += static_cast<char>(kTextEnd);
  std::string key(kKeyRoom, '\0');
  struct Sink {
    std::string* key;
    bool taken;
  } s{&key, false};
  KLkeys(
      OPIindI.index[nrjoxx[1]], reinterpret_cast<const uint8_t*>(text.data()),
      [](int, void* c) {
        auto* k = static_cast<Sink*>(c);
        if (!k->taken) k->key->assign(reinterpret_cast<const char*>(KLUCZ), kKeyRoom);
        k->taken = true;
        return 0;
      },
      &s);
  return key;
}

const char* identifierSymbol() {
  static char s[3];
  const IndexEntry& x = OPIind.e[OPIindI.index[nrjoxx[1]]];
  s[0] = x.symbol[0];
  s[1] = x.symbol[1];
  s[2] = 0;
  return s;
}

// ---- one identifier

// Marks the copy of the identifier: found by its index, its occurrence in
// the document, the marker and the extra subfield.  false when the
// operation is to end (a save the disk did not take).
bool markIdentifier(const std::string& ident, int extra, int32_t seq) {
  FEQident = ident;
  const std::string key = identifierKey(ident);
  if (key == std::string(kKeyRoom, '\0')) {
    WYKblad(10);
    return true;
  }
  std::string k = key;
  int32_t ref = 0;
  if (DAJods(0, identifierSymbol(), k.data(), &ref, 'E') != 0) {
    WYKblad(10);
    return true;
  }
  bool missing = false, other = false;
  std::string present;
  const int r = changeDocument(
      ref,
      [&](Doc& d) {
        missing = other = false;
        for (size_t i = 0; i < d.size(); ++i) {
          if (d[i].element != nrjoxx[0] || identifierKey(d[i].text) != key) continue;
          const int marked = DOPzna(d[i].text, present);
          if (marked < 0) {
            other = true;
            return false;
          }
          return DOPzna1(d, i, extra) || marked > 0;
        }
        missing = true;
        return false;
      },
      true);
  if (r == kSaveLost) return false;
  if (r == -1) return true;
  if (missing) WYKblad(11);
  if (other) WYKblad(12, present.c_str(), 2);
  if (r < 0 || missing || other) return true;
  EKRpri1(1800, "Zaznaczono identyfikator");
  CLREKR1O(30, 79, 18, 18);
  EKRpri1(1830, ident.c_str());
  EKRpri1(2200, "opracowano dokument: ");
  char line[48];
  std::snprintf(line, sizeof line, "%6d  (%5d/?)", static_cast<int>(ref), static_cast<int>(seq));
  EKRpri1(2222, line);
  return true;
}

// ---- the walk over every document

// Runs the change over documents 1 to the last, with the progress line;
// the user may stop between documents, and a save the disk did not take
// ends the walk.
void walkAll(const std::function<bool(Doc&)>& change) {
  int32_t documents = 0, indexes = 0;
  DAJinf(0, &documents, &indexes);
  EKRpri1(2200, "opracowywany dokument: ");
  int32_t read = 0;
  for (int32_t n = 1;; ++n) {
    if (CZYkon() != 0) break;
    char line[64];
    std::snprintf(line, sizeof line, "%6d  (%5d/%5d)", static_cast<int>(n), static_cast<int>(read),
                  static_cast<int>(documents));
    EKRpri1(2223, line);
    nrdok = n;
    const int r = CZYTbaz(0, n);
    if (r == -1) break;
    if (r != 0) continue;
    ++read;
    if (changeDocument(n, change, false) == kSaveLost) break;
  }
}

}  // namespace

int ZNACZ(int source) {
  beginOperation();
  WYKblad(source + 1);
  WskSyg = 1;
  if (source == 0) {
    EKRpri1(316, MZ(" DOPISYWANIE ZNACZNIKÓW Z WYPOŻYCZALNI "));
    std::memcpy(Rzna, " +!", 4);
  } else {
    EKRpri1(source == 1 ? 317 : 318,
            source == 1 ? MZ(" DOPISYWANIE ZNACZNIKÓW Z KLAWIATURY ") : MZ(" DOPISYWANIE ZNACZNIKÓW ZE ZBIORU "));
    EKRpri1(411, MZ("We wszystkich odpowiedziach: #B"));
    if (DAJzna() != 0) return 0;
  }
  if (source != 1) CzySyg();
  const int extra = CzyInne(0);
  CLREKRj(13, 24);
  std::string file;
  size_t at = 0;
  if (source == 2) {
    for (;;) {
      CLREKRj(17, 24);
      EKRpri1(1700, MZ("Podaj nazwę zbioru"));
      GOTOXY2(0x1000 + 1730);
      char name[284] = {};
      if (scanjw(name, 280) <= 0) return 0;
      FEQident = name;
      // Read whole, to the bound of an identifier file; one that is no
      // plain file or longer is said naming it (1491, 1490).
      if (!plat::read_file_upto(name, kIdentFileMax + 1, file) || file.size() > kIdentFileMax) {
        if (file.size() > kIdentFileMax) errno = EFBIG;
        const int err = errno;
        file.clear();
        if (plat::not_plain(err) || err == EFBIG) BLAwejN(0, name);
        else WYKblad(20);
        continue;
      }
      WYKblad(9);
      break;
    }
  }
  uint8_t key[kKeyRoom] = {};
  int32_t NRDw = 0;  // the loans walk's reference
  for (int32_t seq = 1;; ++seq) {
    if (CZYkon() != 0) break;
    std::string ident;
    if (source == 0) {
      const int rc = GETKEY(FDjox, "lw", key, &NRDw, 'N', nullptr, 0, nullptr);
      if (rc == ST_OSERR) {
        BLAwewy();
        break;
      }
      if (rc != ST_OK) break;
      char text[33] = {};
      DEKODt(key, text, 32, 0);
      ident = text;
      while (!ident.empty() && ident.back() == ' ') ident.pop_back();
    } else if (source == 1) {
      CLREKRi(20);
      EKRpri1(2000, "Podaj identyfikator");
      GOTOXY2(0x1000 + 2030);
      char text[36] = {};
      if (scanjw(text, 32) <= 0) break;
      ident = text;
    } else {
      while (ident.empty() && at < file.size()) {
        size_t e = file.find('\n', at);
        if (e == std::string::npos) e = file.size();
        ident = file.substr(at, e - at);
        at = e + 1;
        while (!ident.empty() && (ident.back() == '\r' || ident.back() == ' ')) ident.pop_back();
      }
      if (ident.empty()) break;
    }
    if (!markIdentifier(ident, extra, seq)) break;
  }
  return 0;
}

int USU() {
  beginOperation();
  EKRpri1(130, MZ("Kasowanie znaczników"));
  Ramka(7, 18, 13, 62);
  EKRpri1(827, MZ("#I USUNĄĆ"));
  EKRpri1(930, MZ("WSZYSTKIE  ZNACZNIKI"));
  EKRpri1(1221, MZ("tak - duże TAK#fnie - inny klawisz"));
  if (getzn("*", "*", 0) != 'T' || getzn("*", "*", 0) != 'A' || getzn("*", "*", 0) != 'K') return 0;
  CLREKRj(7, 13);
  const int extra = CzyInne(1);
  CLREKRj(13, 24);
  WYKblad(0);
  walkAll([extra](Doc& d) {
    bool changed = false;
    for (Entry& x : d) {
      if (x.element == nrjoxx[0]) changed = USU1(x.text) || changed;
      else if (x.element == extra) changed = USU2(x.text) || changed;
    }
    return changed;
  });
  return 0;
}

int DOPbra() {
  beginOperation();
  WYKblad(15);
  EKRpri1(317, MZ(" DOPISYWANIE ZNACZNIKÓW GDY ICH NIE MA "));
  EKRpri1(425, "(#B)");
  if (DAJzna() != 0) return 0;
  const int extra = CzyInne(0);
  CLREKRj(13, 24);
  walkAll([extra](Doc& d) {
    bool changed = false;
    for (size_t i = 0; i < d.size(); ++i) {
      if (d[i].element != nrjoxx[0] || hasMarker(d[i].text)) continue;
      WPIzna(d[i].text);
      DOPzna1(d, i, extra);
      changed = true;
    }
    return changed;
  });
  return 0;
}

int DOPwar() {
  beginOperation();
  WskSyg = 1;
  EKRpri1(219, MZ(" WARUNKOWE DOPISYWANIE ZNACZNIKÓW "));
  EKRpri1(411, MZ("We wszystkich odpowiedziach: #B"));
  if (DAJzna() != 0) return 0;
  WYKblad(4);
  const int cond = CzyInne(2);
  if (cond < 0) return 0;
  CLREKRj(13, 24);
  const Condition c = g_cond;
  walkAll([&](Doc& d) {
    bool changed = false;
    for (size_t f = 0; f < d.size(); ++f) {
      if (d[f].element != nrjoxx[2]) continue;
      const size_t end = occurrenceEnd(d, f);
      size_t ident = end, condAt = end;
      for (size_t k = f + 1; k < end; ++k) {
        if (ident == end && d[k].element == nrjoxx[0]) ident = k;
        if (condAt == end && d[k].element == cond) condAt = k;
      }
      if (ident == end) continue;
      const bool present = condAt != end;
      const bool met = DOPwar2(c.letter, present, present ? d[condAt].text : std::string(), c.text, c.sameCase);
      if (met && !hasMarker(d[ident].text)) {
        WPIzna(d[ident].text);
        changed = true;
      }
    }
    return changed;
  });
  return 0;
}
