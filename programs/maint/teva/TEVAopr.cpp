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
#include "document/MODBUF.h"
#include "platform/dosfile.h"
#include "programs/maint/teva/TEVA.h"
#include "programs/maint/teva/TEVAint.h"
#include "retrieval/OPRBUF.h"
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

std::vector<HWrow> rows() {
  std::vector<HWrow> out;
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

bool covers(const std::vector<HWrow>& sel, int32_t el) {
  for (const HWrow& r : sel)
    if (el >= r.cat && el < r.cat + r.count) return true;
  return false;
}

}  // namespace

size_t OPR3a(std::vector<DocEntry>& doc, size_t A, size_t N, size_t& e, const std::vector<HWrow>& sel) {
  // The range from the first subfield; an empty-named first subfield that
  // no row covers stays where it is.
  size_t start = A + 1;
  if (start < N && start != e && emptyName(doc[start].element) && !covers(sel, doc[start].element)) ++start;
  if (e < start || e >= N) return std::string::npos;
  std::vector<DocEntry> covered, others;
  for (size_t k = start; k < N; ++k) {
    if (k == e) continue;
    (covers(sel, doc[k].element) ? covered : others).push_back(doc[k]);
  }
  const DocEntry number = doc[e];
  size_t at = start;
  for (DocEntry& x : covered) doc[at++] = std::move(x);
  e = at;
  doc[at++] = number;
  for (DocEntry& x : others) doc[at++] = std::move(x);
  return start;
}

std::vector<DocEntry> OPR3b(const std::vector<DocEntry>& authority, const std::vector<HWrow>& sel, int32_t F,
                            int32_t E, bool (*sub)(int32_t)) {
  std::vector<DocEntry> fresh;
  for (const DocEntry& x : authority) {
    if (!sub(x.element)) continue;
    for (const HWrow& r : sel) {
      if (x.element < r.aut || x.element >= r.aut + r.count) continue;
      const int32_t m = r.cat + (x.element - r.aut);
      if (m < F || m >= E) continue;
      fresh.push_back({m, x.text});
      break;
    }
  }
  return fresh;
}

KHWkept OPR3c0a(const std::string& old, const std::string& fresh, bool trim) {
  KHWkept r;
  r.oldFull = old.size();
  r.oldCmp = compared(old, trim);
  r.newFull = fresh.size();
  r.newCmp = compared(fresh, trim);
  return r;
}

bool OPR3c0(const std::vector<DocEntry>& covered, const std::vector<DocEntry>& fresh, std::vector<KHWkept>& kept) {
  kept.assign(fresh.size(), KHWkept{});
  int keptBytes = 0;
  bool need = false;
  size_t j = 0;
  for (size_t c = 0; c < covered.size() && j < fresh.size(); ++c) {
    if (covered[c].element != fresh[j].element) {
      need = true;
      continue;
    }
    const std::string& o = covered[c].text;
    const std::string& n = fresh[j].text;
    const KHWkept r = OPR3c0a(o, n, trims(fresh[j].element));
    if (j < static_cast<size_t>(kKeptRecords) && keptBytes < kKeptBytes) {
      kept[j] = r;
      kept[j].tail = o.substr(r.oldCmp);
      const size_t room = static_cast<size_t>(kKeptBytes - 1 - keptBytes);
      if (kept[j].tail.size() > room) kept[j].tail.resize(room);
      keptBytes += static_cast<int>(kept[j].tail.size()) + 1;
      kept[j].saved = true;
    }
    if (r.oldCmp != r.newCmp || o.compare(0, r.oldCmp, n, 0, r.newCmp) != 0) need = true;
    ++j;
  }
  return need;
}

bool OPR3c7a(const KHWkept& r) { return r.saved && (r.oldFull != r.oldCmp || r.newFull != r.newCmp); }

void OPR3c7b(std::string& text, const KHWkept& r) { text = text.substr(0, std::min(r.newCmp, text.size())) + r.tail; }

void OPR3c7(std::vector<DocEntry>& fresh, const std::vector<KHWkept>& kept) {
  for (size_t k = 0; k < fresh.size() && k < kept.size(); ++k)
    if (trims(fresh[k].element) && OPR3c7a(kept[k])) OPR3c7b(fresh[k].text, kept[k]);
}

void OPR3c9(const std::vector<DocEntry>& doc, size_t from, size_t to) {
  if (from == 0 || from > doc.size()) return;
  size_t f = from - 1;
  if (isSub(doc[f].element) && f > 0) --f;
  const int32_t field = doc[f].element;
  auto flag = [](int idx) {
    if (idx <= 0 || idx >= kMaxIndexes) return;
    OPIind.e[idx].flags = static_cast<uint8_t>(OPIind.e[idx].flags | kIdxOutdated);
    MODwsk2 = 1;
  };
  for (size_t k = from; k < to && k < doc.size(); ++k) {
    const int32_t el = doc[k].element;
    if (el < 0 || el >= OPIstr.count) continue;
    flag(OPIstr.el[el].index);
    if (OPIstr.el[el].composite != 0 && field >= 0 && field < OPIstr.count) flag(OPIstr.el[field].index);
  }
}

void OPR3c1(std::vector<DocEntry>& doc, size_t from, size_t oldCount, size_t newCount) {
  const auto at = doc.begin() + static_cast<long>(from);
  if (newCount < oldCount) doc.erase(at, at + static_cast<long>(oldCount - newCount));
  else doc.insert(at, newCount - oldCount, DocEntry{-1, ""});
}

int32_t OPR3c2(const std::vector<DocEntry>& doc, size_t from, size_t oldCount, const std::vector<DocEntry>& fresh) {
  int32_t d = 0;
  for (size_t k = from; k < from + oldCount && k < doc.size(); ++k) d -= static_cast<int32_t>(doc[k].text.size()) + 1;
  for (const DocEntry& x : fresh) d += static_cast<int32_t>(x.text.size()) + 1;
  return d;
}

void OPR3c3(std::vector<DocEntry>& doc, size_t from, const std::vector<DocEntry>& fresh) {
  for (size_t k = 0; k < fresh.size() && from + k < doc.size(); ++k) doc[from + k] = fresh[k];
}

size_t OPR3c(std::vector<DocEntry>& doc, size_t start, size_t e, std::vector<DocEntry>& fresh,
             const std::vector<KHWkept>& kept) {
  OPR3c7(fresh, kept);
  MODwsk1 = 1;
  const size_t old = e - start;
  OPR3c9(doc, start, e);
  OPR3c1(doc, start, old, fresh.size());
  OPR3c3(doc, start, fresh);
  e = e - old + fresh.size();
  OPR3c9(doc, start, e);
  return e;
}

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
  std::vector<HWrow> sel;
  for (const HWrow& r : rows())
    if (r.count > 0 && F <= r.cat && r.cat + r.count <= E) sel.push_back(r);
  if (sel.empty()) return e;
  size_t bytes = 0;
  for (size_t k = A + 1; k < N; ++k) bytes += doc[k].text.size() + 1;
  std::vector<DocEntry> fresh = OPR3b(authority, sel, F, E, authoritySubfield);
  if (fresh.empty()) return e;
  for (const DocEntry& x : fresh) bytes += x.text.size() + 1;
  if (bytes > kWorkArea) throw WorkAreaFull{};
  const size_t start = OPR3a(doc, A, N, e, sel);
  if (start == std::string::npos) return e;
  const std::vector<DocEntry> covered(doc.begin() + static_cast<long>(start), doc.begin() + static_cast<long>(e));
  std::vector<KHWkept> kept;
  if (!OPR3c0(covered, fresh, kept)) return e;
  changed = true;
  return OPR3c(doc, start, e, fresh, kept);
}

namespace {

// ---- the record buffer

bool authoritySub(int32_t e) { return authoritySubfield(e); }
bool catalogueSub(int32_t e) { return isSub(e); }

}  // namespace

std::vector<DocEntry> OPR2a(bool& disorder) { return takeEntries(catalogueSub, &disorder); }

int OPR1czyt(int32_t n, bool range, std::vector<DocEntry>& authority) {
  const int r = CZYTbaz(RozKHWb, n);
  if (r != 0) {
    if (range && r == -1) return -2;
    if (!range) BLAN(25);
    return 1;
  }
  authority = takeEntries(authoritySub, nullptr);
  return 0;
}

namespace {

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

// The document's lock, released when its handling ends (the database's
// is the write guard's, JOXzapis).
struct Held {
  bool document = false;
  ~Held() {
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
  const std::vector<DocEntry> before = OPR2a(disorder);
  // The outdated marks of the catalogue's indexes start clear; the field
  // occurrences changed set theirs (OPR3c9).
  for (int i = 0; i < kMaxIndexes; ++i) OPIind.e[i].flags = static_cast<uint8_t>(OPIind.e[i].flags & ~kIdxOutdated);
  MODwsk2 = 0;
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
  // The database's lock from the look at the loans file to the commit.
  JOXzapis guard;
  if (guard.lock() != 0) {
    // A lock the disk had no room for was said by Sema as a failed write.
    if (plat::write_failures() == beforeLock) logSkipped(n, MZ("Baza zajęta, dokument pominięto"));
    return;
  }
  // The old keys, the document and its new keys as one commit.
  SaveGroup save;
  const EntriesSave written = PISZent(n, doc, before, save, guard);
  if (written == EntriesSave::kHeld) {
    // A copy the loans file holds keeps its identifier: the document is
    // passed over with the message of a lent copy.
    BLAN1(JOXodmowa());  // 715 "Książka wypożyczona", or 716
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
  std::vector<DocEntry> authority;
  const int r = OPR1czyt(n, range, authority);
  if (r != 0) return r == -2 ? -2 : 0;
  g_last = n;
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
  for (const HWrow& r : rows()) {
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
