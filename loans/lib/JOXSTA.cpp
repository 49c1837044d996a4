#include "loans/lib/JOXSTA.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "console/ROZNE.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/DOKUM.h"

namespace loans {

int32_t LAXlicz[kLicznikow];
int LAXzwr = 0;
int LAXele = 0;
int (*LAXczytId)(int database, const uint8_t* id) = nullptr;
int32_t LAXsygEl = 0;
int LAXdzien = 0;
int PoId0 = 1;
int PoIdN = 0;
uint8_t PoId[10] = {};
int PoIdL = -1;

int LAXprz(int32_t limit) {
  int64_t product = 1;
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i) {
    const int k = ALGOR(i, -1);
    if (k < 0) return -1;
    LAXopis.classCount[i] = static_cast<int16_t>(k);
    // The product is checked row by row so that it never overflows.
    product *= k;
    if (product >= limit) {
      BLAN(670);  // "Za dużo możliwych wartości"
      return -1;
    }
  }
  return 0;
}

void LAXzer() { std::memset(LAXlicz, 0, sizeof LAXlicz); }

int32_t LAXind() {
  int32_t index = 0;
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i) index = index * LAXopis.classCount[i] + LAXopis.currentClass[i];
  return index;
}

void LAXdod(int32_t index, int32_t amount) {
  if (index < 0 || index >= kLicznikow || amount <= 0) return;
  int32_t& c = LAXlicz[index];
  c = c > INT32_MAX - amount ? INT32_MAX : c + amount;
}

void LAXlicz1(int32_t amount) {
  if (LAXopis.n > 0 && LAXopis.classifier[0] == 12) return;
  LAXdod(LAXind(), amount);
}

void LAXklasy(int32_t index, int16_t* classes) {
  for (int i = LAXopis.n - 1; i >= 0; --i) {
    const int k = LAXopis.classCount[i] > 0 ? LAXopis.classCount[i] : 1;
    classes[i] = static_cast<int16_t>(index % k);
    index /= k;
  }
}

namespace {

// The day number of a CCYYMMDD date: false when it is not a date of
// 1992-2099.
bool dayOf(const char* date8, int32_t* day) {
  unsigned char keep[sizeof Daty];
  std::memcpy(keep, Daty, sizeof Daty);
  std::memcpy(Daty, date8, 8);
  const bool ok = DatyZnBi() == 0;
  if (ok) std::memcpy(day, Daty + 8, 4);
  std::memcpy(Daty, keep, sizeof Daty);
  return ok;
}

// The day of a YYMMDD date (Dat6Bi), -1 when it is none.
int32_t day6(const uint8_t* date6) { return Dat6Bi(reinterpret_cast<const char*>(date6)); }

// 2000-01-01 as a day number.
constexpr int32_t kDzien2000 = 2922;

}  // namespace

int LAXdaj3(const uint8_t* date6, const char* date8) {
  // As dates of the window (Dat6Bi): as texts a day of 1999 would come
  // after every day of 2000-2091.
  int32_t bound = -1;
  dayOf(date8, &bound);
  const int32_t day = day6(date6);
  if (day < 0 || bound < 0) {
    const int c = std::memcmp(date6, date8 + 2, 6);
    return c == 0 ? 0 : c < 0 ? 1 : 2;
  }
  return day == bound ? 0 : day < bound ? 1 : 2;
}

bool LAXpocz(uint8_t* image, int size, const char* date8) {
  std::memset(image, 0, static_cast<size_t>(size));
  Dat6Start(image);
  int32_t from = -1;
  if (date8 == nullptr || !dayOf(date8, &from)) return true;
  const uint8_t* date6 = reinterpret_cast<const uint8_t*>(date8 + 2);
  // The six characters name the same day: the walk starts at it.
  if (day6(date6) == from) {
    std::memcpy(image, date6, 6);
    return true;
  }
  // A day the six characters cannot hold lies before all they hold (a
  // year of the 1990s read as of the 2090s: the walk takes them all) or
  // after them (a year of the 2090s read as of the 1990s: nothing).
  return from < kDzien2000;
}

namespace {

// The st image set to the start of a walk from date8 (nullptr: from the
// first day the keys hold), position 0: false when the walk holds nothing.
bool startAt(const char* date8) {
  LAXopis.historyPos = 0;
  return LAXpocz(OPIindS, static_cast<int>(sizeof OPIindS), date8);
}

// The next entry of the walk, after the image's key and position (the
// first at or after them with the position one higher).
bool nextEntry() {
  int32_t ref = LAXopis.historyPos + 1;
  if (INDgetDni("st", &ref, 'F') != 0) return false;
  LAXopis.historyPos = ref;
  return true;
}

}  // namespace

int LAXdaj(int state) {
  if (state == 0 && !startAt(LAXopis.from)) return -1;
  if (!nextEntry()) return -1;
  if (LAXdaj3(PTRdrwST, LAXopis.from) == 1 || LAXdaj3(PTRdrwST, LAXopis.to) == 2) return -1;
  return 3;
}

int LAXdajZ(int state) {
  if (state == 0) startAt(nullptr);
  for (;;) {
    if (!nextEntry()) return -1;
    if (LAXdaj3(PTRdrwST, LAXopis.to) == 2) return -1;
    // Open loans ("000000") lie before every period and are passed over.
    if (LAXdaj3(PTRdrzST, LAXopis.from) == 1 || LAXdaj3(PTRdrzST, LAXopis.to) == 2) continue;
    return 3;
  }
}

int LAXczyN(int reader) {
  if (PoId0 == 1) return 0;
  if (PoIdN != 0 && !reader) return LAXczyNpod();
  const uint8_t* id = reader ? PTRideST : PTRsygST;
  const int n = PoIdL >= 0 ? PoIdL : static_cast<int>(strnlen(reinterpret_cast<const char*>(PoId), sizeof PoId));
  return std::memcmp(id, PoId, n) == 0 ? 0 : 1;
}

int LAXrodzaj(int letter) {
  const char* const kLetters = "WZVXYKC";
  const char* p = letter > 0 && letter < 256 ? std::strchr(kLetters, letter) : nullptr;
  if (p == nullptr || *p == 0) return -1;
  const int k = static_cast<int>(p - kLetters);
  LAXzwr = k == 1 ? 1 : 0;
  LAXdzien = k == 3 ? 1 : k == 4 ? 2 : 0;
  PoId0 = k == 2 ? 2 : 1;
  LAXrodz = k == 5 ? 1 : k == 6 ? 2 : 0;
  return 0;
}

int LAXtysW() {
  EKRpri1(2100, MZ("Opracowanie wypożyczeń z dnia"));
  int32_t c = 1;
  for (int state = 0;; ++c) {
    state = LAXzwr ? LAXdajZ(state) : LAXdaj(state);
    if (state < 0) return 0;
    if (LAXczyN(1) != 0) continue;
    // The loan date as DD.MM.CCYY (the window's century).
    char d[7];
    std::memcpy(d, PTRdrwST, 6);
    d[6] = 0;
    WYPdat1(d, 2131);
    const bool sameDay = std::memcmp(PTRdrwST, PTRdrzST, 6) == 0;
    if ((LAXdzien == 1 && !sameDay) || (LAXdzien == 2 && sameDay)) continue;
    const int w = EKRpri1(2142, "(");
    const int v = prid1(2142 + w, c);
    EKRpri1(2142 + w + v - 1, ")");
    OPRdokW();
    if (CZYkon() != 0) return -1;
  }
}

namespace {

// A CCYYMMDD date as DD.MM.CCYY.
void showDate(int pos, const char* d) {
  const char text[11] = {d[6], d[7], '.', d[4], d[5], '.', d[0], d[1], d[2], d[3], 0};
  EKRpri1(pos, text);
}

}  // namespace

int LAXokr1(int choice) {
  char today[16] = {};
  BDATj(today, 6);
  std::memcpy(LAXopis.from, today, 8);
  std::memcpy(LAXopis.to, today, 8);
  if (choice == 1 || choice == 2) std::memcpy(LAXopis.from + 6, "01", 2);
  if (choice == 1) std::memcpy(LAXopis.from + 4, "01", 2);
  static const char* const kTitle[3] = {MZ("Od początku roku"), MZ("Od początku miesiąca"), MZ("Dzień dzisiejszy")};
  EKRpri1(200, kTitle[choice < 1 || choice > 3 ? 2 : choice - 1]);
  if (choice == 3) {
    EKRpri1(224, "(dd.mm.rrrr)");
    showDate(225, LAXopis.from);
  } else {
    EKRpri1(224, "(dd.mm.rrrr - dd.mm.rrrr)");
    showDate(225, LAXopis.from);
    showDate(238, LAXopis.to);
  }
  return 0;
}

int LAXokr3a() {
  int32_t from = 0, to = 0, today = 0;
  char now[16] = {};
  BDATj(now, 6);
  if (!dayOf(LAXopis.from, &from) || !dayOf(LAXopis.to, &to) || !dayOf(now, &today)) return -1;
  return from >= kOkresOd && to >= from && to <= today ? 0 : -1;
}

namespace {

int entries() { return OPIdok1.h.count; }

int32_t elementAt(int i) {
  int32_t e = 0, p = 0;
  return DOKentry1(i, &e, &p) ? e : -1;
}

int32_t positionAt(int i) {
  int32_t e = 0, p = 0;
  return DOKentry1(i, &e, &p) ? p : -1;
}

bool isField(int32_t e) { return ::CZYpole(e) == 0; }

// The end of the field occurrence at entry i: the next entry of a field.
int occurrenceEnd(int i) {
  int j = i + 1;
  while (j < entries() && !isField(elementAt(j))) ++j;
  return j;
}

// The first entry of element e in entries from .. to-1; -1 none.
int firstOf(int32_t e, int from, int to) {
  for (int i = from; i < to; ++i)
    if (elementAt(i) == e) return i;
  return -1;
}

int countOf(int32_t e, int from, int to) {
  int n = 0;
  for (int i = from; i < to; ++i)
    if (elementAt(i) == e) ++n;
  return n;
}

// The row's class from entry i (-1: absent, class 0).
void classify(int row, int i) {
  LAXopis.currentClass[row] = static_cast<int16_t>(i < 0 ? 0 : ALGOR(row, positionAt(i)));
}

}  // namespace

namespace {

// The identifiers of the loan being classified.
uint8_t wBook[kIdLen], wReader[kIdLen];

// The field entry that the entry i belongs to (i itself when a field).
int fieldEntryOf(int i) {
  while (i > 0 && !isField(elementAt(i))) --i;
  return i;
}

}  // namespace

int OPRdokW1(int row) {
  const int32_t e = LAXopis.element[row];
  if (LAXopis.database[row] == 0 && LAXsygEl != 0) {
    for (int i = 0; i < entries(); ++i) {
      if (elementAt(i) != LAXsygEl) continue;
      uint8_t id[kIdLen];
      if (KLUbud(ALGbuf + positionAt(i), id, 0) != 0 || std::memcmp(id, wBook, kIdLen) != 0) continue;
      if (e == LAXsygEl) return i;
      // The copy's own field occurrence.
      const int f = fieldEntryOf(i);
      const int found = firstOf(e, f + 1, occurrenceEnd(f));
      if (found >= 0) return found;
      break;
    }
  }
  return firstOf(e, 0, entries());
}

int OPRdokW() {
  std::memcpy(wBook, PTRsygST, kIdLen);
  std::memcpy(wReader, PTRideST, kIdLen);
  for (int r = 0; r < LAXopis.n; ++r) LAXopis.currentClass[r] = 0;
  for (int db = 0; db < 2; ++db) {
    bool used = false;
    for (int r = 0; r < LAXopis.n; ++r) used = used || LAXopis.database[r] == db;
    if (!used || LAXczytId == nullptr || LAXczytId(db, db == 0 ? wBook : wReader) != 0) continue;
    ALGbuf = BUFOR1;
    for (int r = 0; r < LAXopis.n; ++r)
      if (LAXopis.database[r] == db) classify(r, OPRdokW1(r));
  }
  std::memcpy(PTRsygST, wBook, kIdLen);
  std::memcpy(PTRideST, wReader, kIdLen);
  LAXlicz1(1);
  return 0;
}

int OPRdokB2() {
  for (int i = 0; i < entries(); ++i) {
    if (elementAt(i) != LAXele) continue;
    classify(0, i);
    LAXlicz1(1);
  }
  return 0;
}

int OPRdokB1(int field) {
  if (LAXopis.n == 1 && LAXopis.element[0] == LAXele) return OPRdokB2();
  for (int i = 0; i < entries(); ++i) {
    if (elementAt(i) != field) continue;
    const int end = occurrenceEnd(i);
    for (int r = 0; r < LAXopis.n; ++r) {
      const bool inField = DAJPPS(LAXopis.element[r]) == field;
      classify(r, inField ? firstOf(LAXopis.element[r], i + 1, end) : firstOf(LAXopis.element[r], 0, entries()));
    }
    LAXlicz1(countOf(LAXele, i + 1, end));
  }
  return 0;
}

int OPRdokB() {
  ALGbuf = BUFOR1;
  if (LAXele != 0) {
    const int field = DAJPPS(LAXele);
    for (int r = 0; r < LAXopis.n; ++r)
      if (field >= 0 && DAJPPS(LAXopis.element[r]) == field) return OPRdokB1(field);
  }
  for (int r = 0; r < LAXopis.n; ++r) classify(r, firstOf(LAXopis.element[r], 0, entries()));
  LAXlicz1(LAXele == 0 ? 1 : countOf(LAXele, 0, entries()));
  return 0;
}

int LAXtysB(int slot) {
  EKRpri1(2100, "Opracowanie dokumentu");
  for (int32_t n = 1;; ++n) {
    const int r = CZYTbaz(slot, n);
    if (r < 0) return 0;
    if (r != 0) continue;
    prild0(9, 2123, n);
    OPRdokB();
    if (CZYkon() != 0) return -1;
  }
}

}  // namespace loans
