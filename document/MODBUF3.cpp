// The document editor: copying a stored document into the edited one
// (Ctrl+F6) and testing the edited document against the current mask
// (Ctrl+F4, and F8 with the test switch on); the database choice and the
// test are services of the batch modification too.
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/COMPR2.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

namespace {

constexpr uint8_t kClassDigits = 0x20;
constexpr uint8_t kClassLetters = 0x40;
constexpr uint8_t kClassOther = 0x80;

int storedCount() { return OPIdok1.h.count < 0 ? 0 : OPIdok1.h.count; }

uint8_t maskFlags(int e) { return (e >= 0 && e < OPInaz.count) ? OPInaz.el[e].flags : 0; }

bool stopped(int stop) { return stop == 1 && CZYeof != 0; }

// The class of a text byte by its collation code: letters, digits or other.
uint8_t classOf(unsigned char c) {
  const int code = KODz(c, 0);
  if (code >= 2 && code <= 55) return kClassLetters;
  if (code > 55) return kClassDigits;
  return kClassOther;
}

// One error: with the errors on the screen, the cursor goes first to the
// element's place in the edit form.
int report(int entry, int field, int sub, int kind) {
  if (BLwe == 1 && entry >= 0 && entry < OPIdok.h.count) {
    const int p = OPIdok.e[entry].position;
    const int row = p / 80 - BUFpe;
    if (row >= 0 && row < 20) GOTOXY2(row * 100 + p % 80);
  }
  bladok(field, sub, kind);
  return 1;
}

// Occurrences of element e among the stored entries [from, to).
int occurrences(int e, int from, int to) {
  int n = 0;
  for (int k = from; k < to; ++k)
    if (OPIdok1.e[k].element == e) ++n;
  return n;
}

// The subfields of the field occurrence at stored entry i, obligatory or
// single by the mask.
int testOccurrence(int i, int stop) {
  const int f = OPIdok1.e[i].element;
  const int end = DAJnpd(i, 3);
  int errors = 0;
  for (int s = f + 1; s < OPIstr.count && CZYpole(s) && !stopped(stop); ++s) {
    const uint8_t m = maskFlags(s);
    if (!(m & (kMaskObligatory | kMaskSingle))) continue;
    const int n = occurrences(s, i + 1, end);
    if ((m & kMaskObligatory) && n == 0) errors += report(i, f, s, 1);
    if ((m & kMaskSingle) && n > 1) errors += report(i, f, s, 2);
  }
  return errors;
}

// A subfield whose text holds a character of a forbidden class.
int testCharacters(int i) {
  const int s = OPIdok1.e[i].element;
  const uint8_t forbidden = maskFlags(s) & (kClassDigits | kClassLetters | kClassOther);
  if (!forbidden) return 0;
  for (int p = OPIdok1.e[i].position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) {
    if (BUFOR1[p] == ' ') continue;
    if (classOf(BUFOR1[p]) & forbidden) return report(i, DAJPPS(s), s, 3);
  }
  return 0;
}

// The "*" answer: the first number of the held list, taken out of it.
int32_t fromList() {
  if (LISPOL <= 0 || LISTA == nullptr) {
    BLAN(230);
    return 0;
  }
  const int32_t n = LISTA[0];
  std::memmove(LISTA, LISTA + 1, static_cast<size_t>(LISPOL - 1) * sizeof(int32_t));
  --LISPOL;
  LISwsk = 1;
  return n;
}

// The number of the document to copy; 0 cancels.
int32_t askNumber() {
  const int32_t current = nrdok;
  const int digits = scanjwnL(1056, 2);
  int32_t n = digits < 0 ? fromList() : nrdok;
  nrdok = current;
  return n;
}

// A key of the set, upper-cased and echoed; Enter is 10.
int answer(const char* keys) {
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == kKeyEnter) return 10;
    if (k > 0 && std::strchr(keys, k) != nullptr) {
      pric0(k);
      return k;
    }
  }
}

// What Enter does to a choice of database: gives the choice up.
constexpr const char* kGivesUp = "(Enter = rezygnacja)";

// The copy dialog's questions say their keys on row 14, below the last of
// them: beside a question they would pass the frame.
constexpr int kCopyKeys = 1418;

// Blanks the keys of the copy dialog's last question (the longest keys).
void clearCopyKeys() { EKRpri1(kCopyKeys, std::string(29, ' ').c_str()); }

}  // namespace

int JAKAbaz(int p, int a, int keys) {
  int offered[4];
  int count = 0;
  for (int s = 2; s <= 5; ++s) {
    if (wskzgo[s] == 3 || id[s][0] == 0) break;
    if (a == 1 || wskzgo[s] < 2) offered[count++] = s;
  }
  if (count == 0) return 0;
  const int w = EKRpri1(p, MZ("z bazy Aktywnej czy Pomocniczej"));
  DISPpod1(p / 100, p % 100 + 7, 1);
  if (count == 1) DISPpod1(p / 100, p % 100 + 20, 1);
  std::string list;
  for (int k = 0; k < count; ++k) {
    if (k) list += ", ";
    list += static_cast<char>('0' + offered[k] - 1);
  }
  EKRpri1(p + 31, list.c_str());
  if (keys != 0) EKRpri1(keys, kGivesUp);
  GOTOXY2((p + (w > 31 ? w : 31) + static_cast<int>(list.size()) + 1) | 0x1000);
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == kKeyEnter) return -1;
    if (k == 'A') {
      pric0(k);
      return 0;
    }
    if (k == 'P' && count == 1) {
      pric0(k);
      return offered[0];
    }
    for (int j = 0; j < count; ++j) {
      if (k == '0' + offered[j] - 1) {
        pric0(k);
        return offered[j];
      }
    }
  }
}

int TSTdokB(int stop) {
  int errors = 0;
  const int n = storedCount();
  // The fields of the structure: obligatory and single.
  for (int f = 0; f < OPIstr.count && !stopped(stop); ++f) {
    if (CZYpole(f)) continue;
    const uint8_t m = maskFlags(f);
    if (!(m & (kMaskObligatory | kMaskSingle))) continue;
    const int k = occurrences(f, 0, n);
    if ((m & kMaskObligatory) && k == 0) errors += report(-1, f, f, 1);
    if ((m & kMaskSingle) && k >= 2) errors += report(-1, f, f, 2);
  }
  // The entries in document order.
  for (int i = 0; i < n && !stopped(stop); ++i)
    errors += CZYpoleN(i, 1) ? testCharacters(i) : testOccurrence(i, stop);
  return errors;
}

int TSTdokM(int report) {
  if (BUFCPR() != 0 || MODlay() != 0) return 0;
  CLREKR();
  BUFpe = 0;
  KLFUNM8();
  CZYeof = 0;
  const int saved = BLwe;
  BLwe = 1;
  const int errors = TSTdokB(1);
  if (report && CZYeof == 0) {
    if (errors > 0)
      BLANa(765, errors);
    else
      BLAN(155);
  }
  BUFxy = 0;
  BLwe = saved;
  return errors;
}

int TSTdokW() {
  if (TSTdokM(0) == 0) return 0;
  if (RAMAodp(MZ("Dokument zawierał błędy"), MZ("czy wprowadzać"), "", 11) == 'T') return 0;
  BUFxy = 0;
  USTir(0);
  return -1;
}

int COPdok1() {
  if (!MODhasText()) return 'Z';
  GOTOXY2(0x1000 + 1118 + EKRpri1(1118, MZ("Dopisać dokument czy Zastąpić")) + 1);
  EKRpri1(kCopyKeys, MZ("(D lub Z, Enter = rezygnacja)"));
  const int k = answer("DZ");
  clearCopyKeys();
  return k == kKeyEnter ? -1 : k;
}

int COPdok() {
  const int32_t superior = OPIdok.h.superior;
  const int32_t subordinates = OPIdok.h.subordinates;
  const int cursor = BUFxy;
  RAMAx(2807);
  EKRpri1(725, "KOPIOWANIE DOKUMENTU Z INNEGO");
  EKRpri1(828, "(#B)");
  EKRpri1(1018, "podaj numer kopiowanego dokumentu");
  auto cancel = [&]() {
    EKRdisTi();
    BUFxy = cursor;
    return 0;
  };
  const int32_t number = askNumber();
  if (number <= 0) return cancel();
  const int how = COPdok1();
  if (how < 0) return cancel();
  const int slot = JAKAbaz(1218, 0, kCopyKeys);
  if (slot < 0) return cancel();
  bool withNumber = false;
  if (superior == 0 && subordinates == 0 && wskdop3 == 0 && how == 'Z' && slot != 0) {
    // The answer after the keys: with Enter's answer beside the question
    // they would pass the frame and the screen's 80 columns.
    EKRpri1(1318, MZ("czy kopiować z numerem dokumentu"));
    clearCopyKeys();
    GOTOXY2(0x1000 + kCopyKeys + EKRpri1(kCopyKeys, MZ("(T lub N, Enter = rezygnacja)")) + 1);
    const int k = answer("TN");
    if (k == kKeyEnter) return cancel();
    withNumber = k == 'T';
  }
  EKRdisTi();
  const int explain = CZYkodW;
  CZYkodW = 1;
  MODwsk1 = 1;
  MODindX(-1);
  if (CZYTbaz2(slot, number, 0) != 0) {
    CZYkodW = explain;
    BUFxy = cursor;
    return 0;
  }
  int r = 0;
  if (how == 'Z') {
    if (MODlay() != 0) {
      // The copy does not fit: the edited document stays.
      CZYkodW = explain;
      BUFxy = cursor;
      return 0;
    }
  } else {
    r = BUFDPR0(0);
  }
  CZYkodW = explain;
  OPIdok.h.superior = withNumber ? -number : superior;
  OPIdok.h.subordinates = withNumber ? 0 : subordinates;
  BUFpe = 0;
  BUFxy = 0;
  CLREKR();
  KLFUNM8();
  return r < 0 ? -1 : 0;
}
