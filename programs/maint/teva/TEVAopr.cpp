// TEVA's field exchange: each authority document of the marked list is
// looked up by its number in the catalogue index of the copied numbers,
// and every catalogue document found gets the mapped subfields of its
// linked field occurrences from the authority document.
//
// Each changed catalogue document is written under its document lock, with
// its keys, as one save group under the journal: a write of it that fails
// puts it back in both files, and only a document on the disk is named as
// changed (or repaired) in khw.log and tmp.zaz.  A document another
// workstation holds is passed over and named in khw.log, as is one that
// would not fit the record once changed or whose authority document or
// field exceeds the work areas.  Nothing is ever cut.
//
// A write of the exchange that fails (a lock that the disk has no room
// for, a document's save, a line of khw.log or tmp.zaz) is said where it
// fails and ends the exchange after that document: every document changed
// later would be missing from the record of the changes, and on a full
// disk every later write fails too.  Such a lock is never taken for one
// another workstation holds.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/maint/teva/TEVA.h"
#include "programs/maint/teva/TEVAint.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

namespace {

// The work areas: the authority document and one field occurrence as they
// are held while a document is exchanged; the trailing characters kept
// per occurrence.
constexpr size_t kWorkArea = 16000;
constexpr int kKeptRecords = 20;
constexpr int kKeptBytes = 200;

int32_t g_changed = 0;  // LicMod: catalogue documents changed in this run
int g_stopped = 0;      // WSKkom1
int32_t g_last = 0;     // WSKnrd
// The run's failed writes when the exchange began (plat::write_failures).
int g_failuresBefore = 0;

// Whether a write failed since the exchange began.
bool writeFailed() { return plat::write_failures() != g_failuresBefore; }

struct Row {
  int aut, cat, count;
};

std::vector<Row> rows() {
  std::vector<Row> out;
  for (int i = 0; i + 3 < OPIkhwL; i += 4) out.push_back({OPIkhwN[i + 1], OPIkhwN[i + 2], OPIkhwN[i + 3]});
  return out;
}

bool isSub(int32_t e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

// The next field after element f of the catalogue structure, -1 none.
int32_t nextField(int32_t f) {
  for (int32_t e = f + 1; e < OPIstr.count; ++e)
    if (!isSub(e)) return e;
  return -1;
}

bool emptyName(int32_t e) {
  return e >= 0 && e < OPInaz.count && static_cast<unsigned char>(OPInaz.el[e].name[0]) == 252;
}

bool trims(int32_t e) {
  bool listed = false;
  for (int i = 1; i <= RozKHWn[0] && i <= 100; ++i) listed = listed || RozKHWn[i] == e;
  return RozKHWw == 1 ? !listed : listed;
}

bool special(unsigned char c) { return std::strchr(" ,-./:;=", c) != nullptr && c != 0; }

size_t compared(const std::string& t, bool trim) {
  size_t n = t.size();
  if (trim)
    while (n > 0 && special(static_cast<unsigned char>(t[n - 1]))) --n;
  return n;
}

}  // namespace

size_t OPR3(std::vector<DocEntry>& doc, size_t e, const std::vector<DocEntry>& authority, bool& changed) {
  long a = static_cast<long>(e) - 1;
  while (a >= 0 && isSub(doc[static_cast<size_t>(a)].element)) --a;
  if (a < 0) return e;
  const size_t A = static_cast<size_t>(a);
  size_t N = A + 1;
  while (N < doc.size() && isSub(doc[N].element)) ++N;
  const int32_t F = doc[A].element;
  const int32_t E = nextField(F);
  if (E < 0) return e;
  std::vector<Row> sel;
  for (const Row& r : rows())
    if (r.count > 0 && F <= r.cat && r.cat + r.count <= E) sel.push_back(r);
  if (sel.empty()) return e;
  auto covers = [&](int32_t el) {
    for (const Row& r : sel)
      if (el >= r.cat && el < r.cat + r.count) return true;
    return false;
  };
  // The range from the first subfield; an empty-named first subfield that
  // no row covers stays where it is.
  size_t start = A + 1;
  if (start < N && start != e && emptyName(doc[start].element) && !covers(doc[start].element)) ++start;
  if (e < start) return e;
  std::vector<DocEntry> covered, others;
  size_t bytes = 0;
  for (size_t k = start; k < N; ++k) {
    bytes += doc[k].text.size() + 1;
    if (k == e) continue;
    (covers(doc[k].element) ? covered : others).push_back(doc[k]);
  }
  // The new subfields from the authority document.
  std::vector<DocEntry> fresh;
  for (const DocEntry& x : authority) {
    if (!authoritySubfield(x.element)) continue;
    for (const Row& r : sel) {
      if (x.element < r.aut || x.element >= r.aut + r.count) continue;
      const int32_t m = r.cat + (x.element - r.aut);
      if (m < F || m >= E) continue;
      fresh.push_back({m, x.text});
      bytes += x.text.size() + 1;
      break;
    }
  }
  if (fresh.empty()) return e;
  if (bytes > kWorkArea) throw WorkAreaFull{};
  // The decision: a pairing in order, with the old trailing characters
  // kept per pair while the records last.
  struct Kept {
    size_t oldFull, oldCmp, newFull, newCmp;
    std::string tail;
  };
  std::vector<Kept> kept(fresh.size());
  std::vector<bool> saved(fresh.size(), false);
  int keptBytes = 0;
  bool need = false;
  size_t j = 0;
  for (size_t c = 0; c < covered.size() && j < fresh.size(); ++c) {
    if (covered[c].element != fresh[j].element) {
      need = true;
      continue;
    }
    const bool trim = trims(fresh[j].element);
    const std::string& o = covered[c].text;
    const std::string& n = fresh[j].text;
    const size_t oc = compared(o, trim), nc = compared(n, trim);
    if (j < static_cast<size_t>(kKeptRecords) && keptBytes < kKeptBytes) {
      std::string tail = o.substr(oc);
      const size_t room = static_cast<size_t>(kKeptBytes - 1 - keptBytes);
      if (tail.size() > room) tail.resize(room);
      keptBytes += static_cast<int>(tail.size()) + 1;
      kept[j] = {o.size(), oc, n.size(), nc, tail};
      saved[j] = true;
    }
    if (oc != nc || o.compare(0, oc, n, 0, nc) != 0) need = true;
    ++j;
  }
  if (!need) return e;
  // The catalogue's own closing punctuation after the authority's body.
  for (size_t k = 0; k < fresh.size(); ++k) {
    if (!saved[k] || !trims(fresh[k].element)) continue;
    const Kept& r = kept[k];
    if (r.oldFull != r.oldCmp || r.newFull != r.newCmp) fresh[k].text = fresh[k].text.substr(0, r.newCmp) + r.tail;
  }
  std::vector<DocEntry> out(doc.begin(), doc.begin() + static_cast<long>(start));
  out.insert(out.end(), fresh.begin(), fresh.end());
  const size_t at = out.size();
  out.push_back(doc[e]);
  out.insert(out.end(), others.begin(), others.end());
  out.insert(out.end(), doc.begin() + static_cast<long>(N), doc.end());
  doc.swap(out);
  changed = true;
  return at;
}

namespace {

// ---- the record buffer

bool authoritySub(int32_t e) { return authoritySubfield(e); }
bool catalogueSub(int32_t e) { return isSub(e); }

// ---- the logs

// A changed document's number in khw.log and tmp.zaz, ten a line.
void logChanged(int32_t n) {
  const std::string s = std::to_string(n) + "  ";
  LOGwpi(1, s.c_str(), 1);
  TEVAlis(s);
  if (++g_changed % 10 == 0) {
    LOGwpi(1, "", 0);
    TEVAlis("\n");
  }
}

// A document passed over: its number and why, on a line of its own.
void logSkipped(int32_t n, const char* why) {
  const std::string s = "\n" + std::string(why) + ": " + std::to_string(n) + "\n";
  LOGwpi(1, s.c_str(), 1);
}

// ---- one catalogue document

struct Held {
  bool document = false, database = false;
  ~Held() {
    if (database) Sema(1);
    if (document) SemaNr(1);
  }
};

void OPR2(int32_t n, const std::vector<DocEntry>& authority, const std::string& number) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%8d", static_cast<int>(n));
  EKRpri1(2263, shown);
  nrdok = n;
  Held held;
  const int failures = plat::write_failures();
  if (SemaNrProba() != 0) {
    // The lock not made (no room for it) is a failed write, not a
    // document held elsewhere.
    if (plat::write_failures() != failures) BLAwewy();
    else logSkipped(n, MZ("Dokument zajęty przez innego użytkownika, pominięto"));
    return;
  }
  held.document = true;
  if (CZYTbaz(0, n) != 0) {
    BLAN(25);
    return;
  }
  bool disorder = false;
  const std::vector<DocEntry> before = takeEntries(catalogueSub, &disorder);
  std::vector<DocEntry> doc = before;
  bool changed = disorder;
  try {
    changed = exchangeFields(doc, authority, number) || changed;
  } catch (const WorkAreaFull&) {
    logSkipped(n, MZ("Dokument przekracza obszar roboczy, pominięto"));
    return;
  }
  if (!changed) return;
  if (!entriesFit(doc)) {
    logSkipped(n, MZ("Dokument po wymianie nie mieści się w rekordzie, pominięto"));
    return;
  }
  const int beforeLock = plat::write_failures();
  if (Sema(0) != 0) {
    // A lock the disk had no room for was said by Sema as a failed write.
    if (plat::write_failures() == beforeLock) logSkipped(n, MZ("Baza zajęta, dokument pominięto"));
    return;
  }
  held.database = true;
  // The old keys, the document and its new keys as one commit.
  SaveGroup save;
  const EntriesSave written = PISZent(n, doc, before, save);
  if (written == EntriesSave::kHeld) {
    // A copy the loans file holds keeps its identifier: the document is
    // passed over with the message of a lent copy.
    BLAN1(715);  // "Książka wypożyczona"
    logSkipped(n, BLAtek);
    return;
  }
  if (written != EntriesSave::kWritten) {
    // Not written: the stored version keeps its keys.
    logSkipped(n, MZ("Błąd przy zapisywaniu dokumentu"));
    return;
  }
  // Not on the disk (-2), or a failure on the way (-3): said already, and
  // the save is undone either way.
  const int saved = save.end();
  if (saved != 0) {
    return;
  }
  // Logged once the document is on the disk: a save undone repaired
  // nothing.
  if (disorder) {
    LOGwpi(1, MZ("\n\nPoprawiono niepoprawną kolejność podpól w dokumencie: "), 1);
    LOGwpi(1, (std::to_string(n) + "\n\n").c_str(), 1);
  }
  logChanged(n);
}

// ---- one authority document

// The lookup key of the authority number, coded as the catalogue index
// codes its keys (the first key of the text).
void lookupKey(const std::string& number, uint8_t* key) {
  std::memset(key, 0, kKeyRoom);
  std::string t = number;
  t += static_cast<char>(kTextEnd);
  struct Sink {
    uint8_t* key;
    bool taken;
  } s{key, false};
  KLkeys(
      KHWnrind[0], reinterpret_cast<const uint8_t*>(t.data()),
      [](int, void* c) {
        auto* k = static_cast<Sink*>(c);
        if (!k->taken) std::memcpy(k->key, KLUCZ, kKeyRoom);
        k->taken = true;
        return 0;
      },
      &s);
}

// 0 go on, -1 the user stopped, -2 the range ends here.
int OPR1(int32_t seq, int32_t count, int32_t n, bool range) {
  char shown[48];
  std::snprintf(shown, sizeof shown, "%6d  (", static_cast<int>(n));
  EKRpri1(2227, shown);
  if (count >= 0) std::snprintf(shown, sizeof shown, "%d/%d)    ", static_cast<int>(seq), static_cast<int>(count));
  else std::snprintf(shown, sizeof shown, "%d/?)    ", static_cast<int>(seq));
  EKRpri1(2236, shown);
  EKRpri1(2263, "        ");
  const int r = CZYTbaz(RozKHWb, n);
  if (r != 0) {
    if (range && r == -1) return -2;
    if (!range) BLAN(25);
    return 0;
  }
  g_last = n;
  const std::vector<DocEntry> authority = takeEntries(authoritySub, nullptr);
  size_t bytes = 0;
  const DocEntry* num = nullptr;
  for (const DocEntry& x : authority) {
    bytes += x.text.size() + 1;
    if (!num && x.element == KHWnrop) num = &x;
  }
  if (!num) return 0;
  if (bytes > kWorkArea) {
    logSkipped(n, MZ("Dokument KHW przekracza obszar roboczy, pominięto"));
    return 0;
  }
  const std::string number = num->text;
  uint8_t key[kKeyRoom];
  lookupKey(number, key);
  const char symbol[3] = {OPIind.e[KHWnrind[0]].symbol[0], OPIind.e[KHWnrind[0]].symbol[1], 0};
  int32_t ref = 0;
  for (;;) {
    if (CZYkon() != 0) {
      g_stopped = 1;
      return -1;
    }
    uint8_t k[kKeyRoom];
    std::memcpy(k, key, sizeof k);
    if (DAJods(0, symbol, k, &ref, 'M') != 0) return 0;
    OPR2(ref, authority, number);
    if (writeFailed()) return -1;
  }
}

}  // namespace

bool exchangeFields(std::vector<DocEntry>& doc, const std::vector<DocEntry>& authority, const std::string& number) {
  bool changed = false;
  for (const Row& r : rows()) {
    if (r.count != 0) continue;
    for (size_t i = 0; i < doc.size(); ++i)
      if (doc[i].element == r.cat && doc[i].text == number) i = OPR3(doc, i, authority, changed);
  }
  return changed;
}

int OPR() {
  if (LISPOL == 0) {
    BLAN(1350);
    return 0;
  }
  g_failuresBefore = plat::write_failures();
  LOGwpi(1, "\nAktualizacja wg KHW ", 0);
  LOGwpi(1, MZ("Liczby są numerami zmodyfikowanych dokumentów "), 0);
  g_changed = 0;
  g_stopped = 0;
  KHWnrind[1] = 1;
  const int32_t count = LISPOL > 0 ? LISPOL : -1;
  EKRpri1(2200, "opracowywany dokument KHW:");
  EKRpri1(2254, "w bazie: ");
  const bool range = LISPOL == -1;
  int32_t next = LISTAp - 1;
  int32_t taken = 0;
  for (int32_t seq = 1;; ++seq) {
    // Nothing is changed without its record: a failed write of the
    // record's header lines, or of a document before, ends the exchange.
    if (writeFailed()) break;
    if (CZYkon() != 0) {
      g_stopped = 1;
      break;
    }
    int32_t n = 0;
    if (range) {
      if (++next > LISTAk) break;
      n = next;
    } else if (LISPOL > 0) {
      // The list is consumed from its front; what is left is dropped at
      // the end as a whole.
      if (taken >= LISPOL) break;
      n = LISTA[taken++];
      LISwsk = 1;
    } else if (LISPOL == -2) {
      if (LISnrC1(&n, 0) != 0) break;
    } else {
      break;
    }
    const int r = OPR1(seq, count, n, range);
    if (r == -2) break;
    if (r == -1) break;
    if (CZYeof == 2) break;
  }
  LOGwpi(1, "\n\nOstatnio opracowywany dokument wg KHW: ", 1);
  const int kept = nrdok;
  nrdok = g_last;
  LOGnrd(7);
  nrdok = kept;
  const bool failed = writeFailed();
  if (g_stopped || failed) {
    LOGwpi(1, MZ("\nPrzetwarzanie przerwano, być może ten dokument nie był do końca"), 1);
    LOGwpi(1, MZ("\n    opracowany, następne przetwarzanie trzeba zacząć od tego numeru\n"), 1);
  }
  LISzewZw();
  // The failure was said where it happened; the exchange is not done.
  if (!failed) BLAN(1300);
  return 0;
}
