#include "loans/lib/JOXPARY.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "loans/lib/JOXPLIK.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace loans {

int JOXczytaj(const char* sym, JoxWpis& w, char mode) {
  int kl = 0, dl = 0;
  uint8_t *k, *d;
  if (!INDimg(sym, &k, &kl, &d, &dl)) return -1;
  uint8_t key[256] = {}, data[256] = {};
  std::memcpy(key, w.klucz.data(), w.klucz.size() < static_cast<size_t>(kl) ? w.klucz.size() : kl);
  int32_t ref = w.odsylacz;
  for (;;) {
    const int rc = GETKEY(FDjox, sym, key, &ref, mode, nullptr, dl, data);
    if (rc == ST_OK) break;
    if (rc == ST_NOKEY || rc == ST_EMPTYINDEX || rc == ST_NOINDEX) return -1;
    if (rc != ST_BUSY) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  w.klucz.assign(reinterpret_cast<const char*>(key), kl);
  w.odsylacz = ref;
  w.dane.assign(reinterpret_cast<const char*>(data), dl);
  return 0;
}

const char* JOXparaIndeks(const char* sym) {
  const char a = static_cast<char>(sym[0] | 0x20);
  if (a != 'l' && a != 'p') return nullptr;
  const char b = static_cast<char>(sym[1] | 0x20);
  if ((b != 'w' && b != 'r') || sym[2] != 0) return nullptr;
  if (b == 'w') return a == 'l' ? "pw" : "lw";
  return a == 'l' ? "pr" : "lr";
}

JoxWpis JOXdrugaStrona(const char* sym, const JoxWpis& w) {
  JoxWpis o;
  const bool byReader = (sym[0] | 0x20) == 'p';
  if ((sym[1] | 0x20) == 'w') {
    if (byReader) {
      // pw: reader, book | block  ->  lw: book | reader, block
      o.klucz = w.klucz.substr(32, 32);
      o.dane = w.klucz.substr(0, 32) + w.dane;
    } else {
      // lw: book | reader, block  ->  pw: reader, book | block
      o.klucz = w.dane.substr(0, 32) + w.klucz;
      o.dane = w.dane.substr(32);
    }
  } else if (byReader) {
    // pr: reader, book | date, time, comment  ->  lr: book, date, time | reader, comment
    o.klucz = w.klucz.substr(32, 32) + w.dane.substr(0, 12);
    o.dane = w.klucz.substr(0, 32) + w.dane.substr(12);
  } else {
    // lr: book, date, time | reader, comment  ->  pr: reader, book | date, time, comment
    o.klucz = w.dane.substr(0, 32) + w.klucz.substr(0, 32);
    o.dane = w.klucz.substr(32, 12) + w.dane.substr(32);
  }
  return o;
}

char JOXpara(const char* sym, const JoxWpis& w, JoxWpis* c) {
  const char* other = JOXparaIndeks(sym);
  *c = JOXdrugaStrona(sym, w);
  const std::string expected = c->dane;
  c->odsylacz = 0;
  if (other == nullptr || JOXczytaj(other, *c, 'E') != 0) return 'Z';
  if (w.odsylacz == 0 || c->odsylacz == 0) return 'O';
  if (c->dane != expected) return 'D';
  return 0;
}

namespace {

// An identifier decoded, its trailing blanks dropped.
std::string dek(const std::string& s, size_t at) {
  char t[64];
  KLUdek(reinterpret_cast<const uint8_t*>(s.data()) + at, t, kIdLen);
  std::string r(t, kIdLen);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return '"' + r + '"';
}

// An entry named for a report: its index, the book and the reader, the
// date and time of a reservation, the reference.
std::string opis(const char* sym, const JoxWpis& w) {
  const bool byReader = sym[0] == 'p';
  const bool res = sym[1] == 'r';
  const std::string& readerIn = byReader ? w.klucz : w.dane;
  std::string s = std::string(sym) + " entry book=" + dek(w.klucz, byReader ? 32 : 0) +
                  " reader=" + dek(readerIn, 0);
  if (res) {
    const std::string& when = byReader ? w.dane : w.klucz;
    s += " at=" + when.substr(byReader ? 0 : 32, 12);
  }
  return s + " ref=" + std::to_string(w.odsylacz);
}

// The rules of every entry of one index, and its count: the faults
// appended to out.
void sprawdzIndeks(const char* sym, std::vector<std::string>& out) {
  const char* other = JOXparaIndeks(sym);
  int32_t entries = 0;
  JoxWpis w;
  int rc = JOXczytaj(sym, w, 'A');
  for (; rc == 0; rc = JOXczytaj(sym, w, 'N')) {
    ++entries;
    JoxWpis c;
    switch (JOXpara(sym, w, &c)) {
      case 'Z':
        out.push_back(opis(sym, w) + ": no " + other + " entry (rule Z: every " + sym + " entry has its " + other +
                      " entry)");
        break;
      case 'O':
        out.push_back(opis(sym, w) + ": its " + other + " entry has ref=" + std::to_string(c.odsylacz) +
                      " (rule O: no reference to document 0)");
        break;
      case 'D':
        out.push_back(opis(sym, w) + ": its " + other + " entry holds other data (rule D: the " + other +
                      " entry mirrors the " + sym + " entry)");
        break;
      default:
        break;
    }
  }
  // A read that failed leaves the count unknown.
  if (rc == -2) return;
  // INFORB answers the index's duplicates letter; a missing index leaves
  // the count at 0, as its walk found nothing.
  int32_t counted = 0;
  INFORB(FDjox, sym, &counted);
  // Named by the difference, which an operation that adds or deletes
  // entries keeps: a count damaged before it is not its fault.
  if (counted != entries) {
    const int32_t n = counted > entries ? counted - entries : entries - counted;
    out.push_back("index " + std::string(sym) + ": its directory counts " + std::to_string(n) +
                  (n == 1 ? " entry " : " entries ") + (counted > entries ? "more" : "fewer") +
                  " than its tree holds (rule: the count is the tree's)");
  }
}

// The operation whose window is under way and the faults at its start.
const char* g_op = nullptr;
std::vector<std::string> g_przed;

}  // namespace

std::vector<std::string> JOXparyBledy() {
  std::vector<std::string> out;
  for (const char* sym : {"lw", "pw", "lr", "pr"}) sprawdzIndeks(sym, out);
  return out;
}

void JOXparyPrzed(const char* op) {
  if (!kCheckInvariants) return;
  g_przed = JOXparyBledy();
  g_op = op;
}

void JOXparyPo() {
  if (!kCheckInvariants || g_op == nullptr) return;
  const char* op = g_op;
  g_op = nullptr;
  for (const std::string& f : JOXparyBledy())
    if (std::find(g_przed.begin(), g_przed.end(), f) == g_przed.end()) btInvariantFailed(JOXnaz(), op, f);
}

void JOXparyZapomnij() { g_op = nullptr; }

}  // namespace loans
