// NUX's sort key sets: the editor of the SortKeySet record (16 sets of 72
// bytes in the edit buffer: a 40-character name, then 16 key words).
// Delete, rename and renumber are the stored-question steps on these sets.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/nux/NUXstnd.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

// Keeps the sort key sets of a database as a table in BUFOR and lets the user list, add, delete,
// rename and renumber them. NUXsor loads the record or starts from zeros, then alternates NUXsor1,
// which draws the menu, and NUXsor2, which runs one step, until F10; only then is the table
// stored. A set counts as present when its first key word is not zero, so adding goes to the first
// set without one. Deleting, renaming and renumbering work on the same buffer, which must not be
// reused for anything else before the table is stored.
constexpr int kSet = 72;
constexpr int kMsgNoSubfield = 270;
constexpr int kMsgNoField = 275;
constexpr int kMsgFull = 980;

bool defined(int n) { return (BUFOR[n * kSet + 40] | BUFOR[n * kSet + 41]) != 0; }

// Asked when the editor ends, to choose between keeping the record and removing it.
bool anySet() {
  for (int n = 0; n < kSortKeySets; ++n)
    if (defined(n)) return true;
  return false;
}

int readName(int pos, char* name) {
  GOTOXY2(pos);
  KURSOR(1);
  // Clears 16 bytes, so the caller's buffer must be at least that long; a name of 12 characters
  // then still ends in a zero byte.
  std::memset(name, 0, 16);
  return scanjwh(name, 12, 1);
}

}  // namespace

// A refused answer starts the row again from the field, so the caller sees either a finished key
// word or 0.
int NUXsr3a(int k, int row) {
  for (;;) {
    CLREKRi(row);
    EKRpri1a(row * 100, "Klucz $$ / pole:", k + 1);
    char name[16];
    int n = readName(row * 100 + 23, name);
    if (n <= 0) return 0;
    const int field = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
    if (field < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    EKRpri1(row * 100 + 38, "podpole:");
    n = readName(row * 100 + 47, name);
    // Enter here goes back to the field question; only Enter at the field ends the list of keys.
    if (n <= 0) continue;
    const int sub = SZSTRQ(reinterpret_cast<const unsigned char*>(name), n, field);
    if (sub < 0) {
      BLAN(kMsgNoSubfield);
      continue;
    }
    EKRpri1(row * 100 + 60, "adiust. (L lub P):");
    GOTOXY2(row * 100 + 79);
    // Clearing bit 0x20 folds the answer to upper case: 'p' (0x70) becomes 'P' (0x50).
    const int a = getznA("LPlp", 2) & ~0x20;
    const int32_t word = NUXsortKey(sub, a == 'P');
    if (word < 0) {
      // 16384 - n for n of 8192 or more reads back as another key.
      BLAD(MZ("Klucz malejący tylko dla podpola o numerze do 8191"));
      continue;
    }
    return word;
  }
}

int NUXsr3b(int n, const char* name, int len, const uint16_t* keys, int count) {
  if (n < 0 || n >= kSortKeySets) return -1;
  uint8_t* set = BUFOR + n * kSet;
  std::memset(set, ' ', 40);
  std::memcpy(set, name, static_cast<size_t>(len < 0 ? 0 : (len > 40 ? 40 : len)));
  for (int k = 0; k < count && k < 16; ++k) {
    // Low byte first: the word 16084 (0x3ED4) is stored as D4 3E.
    set[40 + 2 * k] = static_cast<uint8_t>(keys[k] & 0xFF);
    set[41 + 2 * k] = static_cast<uint8_t>(keys[k] >> 8);
  }
  return 0;
}

int NUXsr3() {
  for (;;) {
    // The first set without keys is taken: with sets 0 and 1 defined n is 2, which the title shows
    // as 3.
    int n = 0;
    while (n < kSortKeySets && defined(n)) ++n;
    CLREKR();
    if (n == kSortKeySets) {
      BLAN(kMsgFull);
      return 0;
    }
    EKRpri2a(18, MZ(" DOPISYWANIE ZESTAWU KLUCZY: $$ "), n + 1);
    GOTOXY2(200);
    KURSOR(1);
    printw(MZ("#Kzestawu kluczy (tekst do 40 znaków, \"Enter\" gdy kończyć)"));
    GOTOXY2(300);
    char name[48] = {};
    const int len = scanjw(name, 40);
    if (len <= 0) return 0;
    EKRpri1(600, "Podaj klucze sortowania (#H, #C");
    uint16_t keys[16] = {};
    int count = 0;
    while (count < 16) {
      const int word = NUXsr3a(count, 8 + count);
      if (word == 0) break;
      keys[count++] = static_cast<uint16_t>(word);
    }
    // A name without keys is dropped, because a set whose first key word is zero would still count
    // as free.
    if (count == 0) return 0;
    NUXsr3b(n, name, len, keys, count);
  }
}

int NUXsr1() {
  CLREKR();
  int row = 2;
  for (int n = 0; n < kSortKeySets && row <= 22; ++n) {
    if (!defined(n)) continue;
    EKRpri1a(row * 100, "zestaw $$:  ", n + 1);
    const char* name = reinterpret_cast<const char*>(BUFOR + n * kSet);
    bool blank = true;
    for (int i = 0; i < 40; ++i)
      if (name[i] != ' ' && name[i] != 0) blank = false;
    if (blank) EKRpri1(row * 100 + 20, "(zestaw bez nazwy)");
    else EKRpri0(row * 100 + 17, name, 40);
    ++row;
  }
  EKRpri1(2400, MZ("Naciśnij jakiś klawisz"));
  getzn("*", "*", 0);
  return 0;
}

// Screen positions are row x 100 + column, so 624 is row 6, column 24.
int NUXsor1(bool exists) {
  CLREKR();
  MENUn();
  EKRpri2(624, MZ(" OPRACOWANIE KLUCZY SORTOWANIA "));
  EKRpri1(816, "wybierz operacje, ktora chcesz wykonywac");
  if (exists) EKRpri1(1016, MZ("F1: przypomnienie zestawów kluczy"));
  if (exists) EKRpri1(1116, MZ("F2: usuwanie zestawów kluczy"));
  EKRpri1(1216, MZ("F3: dodawanie nowych zestawów kluczy"));
  if (exists) EKRpri1(1316, MZ("F4: zmiana nazw istniejących zestawów kluczy"));
  if (exists) EKRpri1(1416, MZ("F5: zmiana numerów zestawów kluczy"));
  EKRpri1(1516, "F10:koniec");
  return 0;
}

int NUXsor2(bool exists) {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF10: return -1;
      case kKeyF3: return NUXsr3();
      // A key whose record does not exist falls out of the switch, and the loop waits for the next
      // one.
      case kKeyF1: if (exists) return NUXsr1(); break;
      case kKeyF2: if (exists) return NUXszZZ(1); break;
      case kKeyF4: if (exists) return NUXszYY(1); break;
      case kKeyF5: if (exists) return NUXszXX(1); break;
      default: break;
    }
  }
}

int32_t NUXsortKey(int element, bool right) {
  if (!right) return element;
  // A word above 0x2000 is read as 0x4000 minus the element: the right key
  // of an element from 8192 on would read back as another element.
  if (element >= 8192 || element <= 0) return -1;
  // Element 300 gives 16084. The limit follows from the halves meeting: 8191 gives 8193, still
  // above 0x2000, while 8192 would give 8192, the same word as its left key.
  return 0x4000 - element;
}

int NUXsor() {
  if (OPIorg.sortRec == 0) {
    // BUFOR is shared with the question editor, so without clearing it leftover bytes would show
    // up as sets.
    std::memset(BUFOR, 0, kSortKeysSize);
  } else if (CZYTopir(0) != 0) {
    OPIorg.sortRec = 0;
    return 0;
  }
  // Fixed for the whole session: it decides both which menu entries are offered and how the record
  // is stored at the end.
  const bool existed = OPIorg.sortRec != 0;
  do {
    NUXsor1(existed);
  } while (NUXsor2(existed) == 0);
  // Mode 0 stores a first record, 1 rewrites the existing one, 2 is for an existing record with no
  // set left. With no record before and no set added nothing is stored.
  if (anySet() || existed) ZAPopir(0, !existed ? 0 : (anySet() ? 1 : 2));
  CLREKR();
  return 0;
}
