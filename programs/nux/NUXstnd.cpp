// NUX's standards menu and its F4 screen: the default mask, the condition
// records of a conditional mask, the indicator table and the automatic
// numbering symbols (see NUXstnd.h).
#include "programs/nux/NUXstnd.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/MAS.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/nux/NUX.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

constexpr int kMsgBadNumber = 935;     // "Niepoprawny numer"
constexpr int kMsgNoMask = 940;        // "Takiej maski nie ma"
constexpr int kMsgNoDigit = 625;       // answer not ending in a digit
constexpr int kMsgTooLong = 627;       // prefix or number too long
constexpr int kMsgExists = 590;        // "Taki zbiór istnieje"

constexpr int kNoTable = 8;            // "brak": no indicator table
constexpr int kBarsSkipped = 0x100;    // vertical bars skipped

using Screen = int (*)();

// The menu's keys and their screens.  F6 only while the database has no
// documents.
struct StandardKey {
  int key;
  Screen screen;
  bool emptyOnly;
};
constexpr StandardKey kKeys[] = {
    {kKeyF2, NUXszu, false},   {kKeyF3, NUXsor, false},     {kKeyShiftF3, NUXmac, false},
    {kKeyF4, NUXms0, false},   {kKeyF5, NUXdru, false},     {kKeyF6, NUXkod, true},
    {kKeyF7, NUXope, false},   {kKeyF8, NUXlis, false},     {kKeyF9, NUXdom, false},
    {kKeyCtrlF9, NUXdomM, false}, {kKeyShiftF9, NUXW, false},
};

// A number typed into a field of `width` characters: the value, -1 when
// nothing was typed, -2 when the answer is not a number.
int readNumber(int width) {
  char text[32] = {};
  const int n = scanjw(text, width);
  if (n <= 0) return -1;
  int32_t v = 0;
  size_t used = 0;
  if (plat::number_digits(std::string_view(text, static_cast<size_t>(n)), INT32_MAX, &v, &used) != plat::kNumberRead ||
      used != static_cast<size_t>(n))
    return -2;
  return v;
}

// The numbering symbol k as the screen shows it: prefix and value.
std::string shownSymbol(int k) {
  const int32_t word = symboN[k];
  const int digits = word % 16;
  std::string s;
  for (int i = 0; i < 3 && symboL[4 * k + i] != 0; ++i) s += static_cast<char>(symboL[4 * k + i]);
  std::string value = std::to_string(word / 16);
  while (static_cast<int>(value.size()) < digits) value.insert(value.begin(), '0');
  return s + value;
}

// Writes the numbering symbols into the document file's header: its
// reopening for writing and then for reading.  0 or -1.
int storeSymbols(int k, int32_t counter, const std::string& prefix) {
  if (OTWbazRb('w') != 0) return -1;
  // The open for writing read the header's symbols: the change goes in
  // after it.
  symboN[k] = counter;
  std::memset(symboL + 4 * k, 0, 4);
  std::memcpy(symboL + 4 * k, prefix.data(), prefix.size());
  return OTWbazRb('r') == 0 ? 0 : -1;
}

void defaultMask() {
  for (;;) {
    printN(1);
    printw1(MZ("Numer domyślnej maski: $$"), OPIorg.defaultMask);
    printN(1);
    printw(MZ("Podaj numer domyślnej maski (\"Enter\" - bez zmian)  "));
    const int v = readNumber(2);
    if (v == -1) return;
    if (v < 0 || v > 31) {
      BLAN(kMsgBadNumber);
      continue;
    }
    if (v != 0 && OPIorg.maskRec[v] == 0) {
      BLAN(kMsgNoMask);
      continue;
    }
    OPIorg.defaultMask = static_cast<uint16_t>(v);
    return;
  }
}

void indicatorTable() {
  const int table = OPIorg.maskDisplay & 0xFF;
  printN(1);
  printw(MZ("Tablica wskaźników: "));
  if (table == kNoTable) printw("brak");
  else printw1("$", table);
  int chosen;
  for (;;) {
    printN(1);
    printw(MZ("Podaj numer tablicy wskaźników (\"Enter\" - brak tablicy)  "));
    chosen = readNumber(1);
    if (chosen == -1) chosen = kNoTable;
    if (chosen >= 0 && chosen <= 7) break;
    if (chosen == kNoTable) break;
    BLAN(kMsgBadNumber);
  }
  const bool skipped = (OPIorg.maskDisplay & kBarsSkipped) != 0;
  printN(1);
  printw(MZ("Kreski pionowe w polach nie wymienionych w tablicy: "));
  printw(skipped ? "pomija" : "zostawia");
  printN(1);
  printw(MZ("Czy pomijać te kreski (T - tak, N - nie, \"Enter\" - bez zmian)  "));
  const int k = CZYtak2();
  const bool skip = k == 'T' || (k != 'N' && skipped);
  // The table number is the whole word; the bar rule is its bit 8.
  OPIorg.maskDisplay = static_cast<int16_t>(chosen | (skip ? kBarsSkipped : 0));
}

// The four numbering symbols.  0, or -1 when the document file cannot be
// reopened for writing.
int numberingSymbols() {
  for (int k = 0; k < 4; ++k) {
    for (;;) {
      printN(1);
      printw1("Numerator $: ", k + 1);
      const bool defined = symboN[k] % 16 != 0;
      if (defined) printw(shownSymbol(k).c_str());
      else printw("brak");
      printN(1);
      printw("podaj nowy symbol");
      printw(defined ? MZ("   (- gdy usunąć, zamiast spacji wpisuj ^, \"Enter\" - nie zmieniać):  ")
                     : MZ(" (zamiast spacji wpisuj ^):  "));
      char text[32] = {};
      const int n = scanjw(text, 15);
      if (n <= 0) break;
      int32_t counter = 0;
      std::string prefix;
      if (n == 1 && text[0] == '-') {
        if (storeSymbols(k, 0, "") != 0) return -1;
        break;
      }
      const int rc = NUXsymbol(std::string(text, static_cast<size_t>(n)), &counter, &prefix);
      if (rc != 0) {
        BLAN(rc);
        continue;
      }
      if (storeSymbols(k, counter, prefix) != 0) return -1;
      break;
    }
  }
  return 0;
}

}  // namespace

int NUXsymbol(const std::string& answer, int32_t* counter, std::string* prefix) {
  size_t digits = 0;
  while (digits < answer.size() && answer[answer.size() - 1 - digits] >= '0' &&
         answer[answer.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0) return kMsgNoDigit;
  const size_t prefixLen = answer.size() - digits;
  if (prefixLen > 3 || digits > 9) return kMsgTooLong;
  int64_t value = 0;
  plat::number_digits(std::string_view(answer).substr(prefixLen), INT64_MAX, &value);
  // The counter word holds value x 16 + digits in 32 bits: a larger value
  // would be stored as another number.
  const int64_t word = value * 16 + static_cast<int64_t>(digits);
  if (word > INT32_MAX) return kMsgTooLong;
  *counter = static_cast<int32_t>(word);
  prefix->assign(answer, 0, prefixLen);
  for (char& c : *prefix)
    if (c == '^') c = ' ';
  return 0;
}

void NUXwarRecord(int32_t field, int32_t subfield, const char* text, uint8_t out[24]) {
  std::memset(out, 0, 24);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<uint8_t>(static_cast<uint32_t>(field) >> (8 * i));
    out[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(subfield) >> (8 * i));
  }
  // Up to 14 characters and their zero byte; byte 23 stays 0.
  for (int i = 0; i < 14 && text[i] != 0; ++i) out[8 + i] = static_cast<uint8_t>(text[i]);
}

int NUXms1() {
  for (;;) {
    printN(1);
    printw(MZ("Czy budować i zapisać warunki dla maski warunkowej ([T/N, Enter = N])  "));
    if (CZYtak() != 0) return 0;
    // The box (RAMAx keeps the screen for EKRdisTi).
    RAMAx(2808);
    WARtt0 = -1;
    const int rc = MAS8a(1);
    EKRdisTi();
    if (rc != 0) continue;
    // The text was asked only for the kinds that take one.
    const bool hasText = WARtt0 >= 3 && WARtt0 <= 6;
    uint8_t record[24];
    NUXwarRecord(WARpp, WARqq, hasText ? WARtt : "", record);
    char extension[sizeof ROZdom];
    std::memcpy(extension, ROZdom, sizeof ROZdom);
    std::memcpy(ROZdom, "mas", sizeof ROZdom);
    const int opened = WEWYotw(21, 1);
    std::memcpy(ROZdom, extension, sizeof ROZdom);
    if (opened != 0) continue;
    const bool written = plat::write(FDwy, record, sizeof record) == static_cast<int32_t>(sizeof record);
    const bool closed = plat::close(FDwy) == 0;
    FDwy = -1;
    if (!written || !closed) {
      BLAwewy();
      continue;
    }
    printN(1);
    printw("Warunki zapisano");
  }
}

int NUXms0() {
  CLREKR();
  GOTOXY2(0);
  defaultMask();
  NUXms1();
  indicatorTable();
  return numberingSymbols();
}

int NUXstnd1() {
  CLREKR();
  MENUn();
  EKRpri2(526, MZ(" OPRACOWANIE STANDARDÓW "));
  EKRpri1(716, MZ("wybierz, co chcesz opracować"));
  EKRpri1(916, MZ("F2: zestawy pytań do wyszukiwania"));
  EKRpri1(1016, MZ("F3: zestawy kluczy sortowania"));
  EKRpri1(1108, MZ("Shift + F3: makrooperacje"));
  EKRpri1(1216, MZ("F4: domyślna maska, warunki, tablica wskaźników, numerator"));
  EKRpri1(1316, MZ("F5: domyślne parametry wydruku"));
  if (Ildok == 0) EKRpri1(1416, MZ("F6: wewnętrzny kod bazy"));
  EKRpri1(1516, MZ("F7: zestaw dopuszczalnych operacji (tryb P)"));
  EKRpri1(1616, MZ("F8: jak wyżej - dla listy #O"));
  EKRpri1(1716, MZ("F9: domyślność liczenia, pytania, ..."));
  EKRpri1(1809, MZ("Ctrl  + F9: wymuszenie makrooperacji przed F8"));
  EKRpri1(1916, "F10:koniec");
  return 0;
}

int NUXstnd2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyF10) return -1;
    for (const StandardKey& s : kKeys) {
      if (s.key != k || (s.emptyOnly && Ildok != 0)) continue;
      // A screen's failure has been shown; the menu stays, so that the
      // other changes are still stored.
      s.screen();
      return 0;
    }
  }
}

int NUXstnd() {
  // The description for rewriting, the documents for their header.
  if (OTWbaz0(0, 'v', 'r', 0) != 0 || NUXotw5(1) != 0) {
    ZAMbaz(0);
    return -1;
  }
  do {
    NUXstnd1();
  } while (NUXstnd2() == 0);
  CLREKR();
  const int written = ZAPopiY(1);
  ZAMbaz(0);
  return written == 0 ? 0 : -1;
}
