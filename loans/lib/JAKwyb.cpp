// Selection conditions of the loans lists: see JAKwyb.h.
#include "loans/lib/JAKwyb.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/number.h"

namespace loans {

LoanSelectionConditions OGRjox;
char OGRbuf[256];
OGRbazy OGRbaz;

namespace {

// Offsets of the form buffer.
constexpr int kBufComment = 72, kBufReaderField = 104, kBufReaderSub = 116, kBufBookField = 128,
              kBufBookSub = 140, kBufReaderPattern = 152, kBufBookPattern = 164;

}  // namespace

const FormField OGRpol[32] = {
    {4, 40, 4, 'R', 0},    {4, 45, 2, 'm', 4},    {4, 48, 2, 'd', 6},     // loan from
    {4, 60, 4, 'R', 8},    {4, 65, 2, 'm', 12},   {4, 68, 2, 'd', 14},    // loan to
    {5, 40, 4, 'R', 16},   {5, 45, 2, 'm', 20},   {5, 48, 2, 'd', 22},    // due from
    {5, 60, 4, 'R', 24},   {5, 65, 2, 'm', 28},   {5, 68, 2, 'd', 30},    // due to
    {7, 42, 4, 'L', 32},   {7, 62, 4, 'L', 36},                           // overdue days
    {8, 40, 4, 'R', 40},   {8, 45, 2, 'm', 44},   {8, 48, 2, 'd', 46},    // last reminder from
    {8, 60, 4, 'R', 48},   {8, 65, 2, 'm', 52},   {8, 68, 2, 'd', 54},    // last reminder to
    {9, 42, 4, 'L', 56},   {9, 62, 4, 'L', 60},                           // reminders
    {11, 42, 4, 'L', 64},  {11, 62, 4, 'L', 68},                          // period
    {13, 24, 12, 'T', kBufReaderField}, {13, 46, 12, 'T', kBufReaderSub}, {13, 66, 12, 'T', kBufReaderPattern},
    {14, 24, 12, 'T', kBufBookField},   {14, 46, 12, 'T', kBufBookSub},   {14, 66, 12, 'T', kBufBookPattern},
    {15, 30, 32, 'T', kBufComment},
    {0, 0, 0, 0, 0},
};

// The group bit of each screen row; a row is hidden when its bit is set in
// option W.
const uint8_t OGRmaska[24] = {
    0, 0, 0, 0, 0x01, 0x02, 0, 0x10, 0x04, 0x04, 0, 0x08,
    0, 0x20, 0x20, 0x40, 0, 0, 0x04, 0x10, 0, 0, 0x20, 0x20,
};

namespace {

struct FixedText {
  int row, column;
  char style;  // n normal, r reverse, i intense
  const char* text;
};

const FixedText kTexts[] = {
    {1, 5, 'n', MZ("Ustaw warunki i naciśnij \"Enter\":")},
    {2, 44, 'n', "OD"},
    {2, 64, 'n', "DO"},
    {4, 10, 'i', MZ("data wypożyczenia")},
    {4, 44, 'n', ".  ."},
    {4, 64, 'n', ".  ."},
    {5, 10, 'i', "termin zwrotu"},
    {5, 44, 'n', ".  ."},
    {5, 64, 'n', ".  ."},
    {7, 10, 'i', "przeterminowanie"},
    {8, 10, 'i', "data ostatniego monitu"},
    {8, 44, 'n', ".  ."},
    {8, 64, 'n', ".  ."},
    {9, 10, 'i', MZ("liczba monitów")},
    {11, 10, 'i', MZ("na jaki okres wypożyczono")},
    {13, 10, 'i', "baza C  pole:"},
    {13, 37, 'i', "podpole:"},
    {13, 59, 'i', MZ("treść:")},
    {14, 10, 'i', "baza K  pole:"},
    {14, 37, 'i', "podpole:"},
    {14, 59, 'i', MZ("treść:")},
    {15, 10, 'i', "komentarz zgodny z:"},
    {16, 0, 'r', "Uwagi:"},
    {17, 3, 'n', MZ("1. Warunki są połączone spójnikiem \"I\"")},
    {18, 3, 'n', MZ("2. Data ostatniego monitu jest brana pod uwagę")},
    {18, 50, 'n', MZ("wtedy, gdy są monity")},
    {19, 3, 'n', MZ("3. Przeterminowanie jest brane pod uwagę wtedy,")},
    {19, 51, 'n', "gdy \"OD\" nie jest zerem"},
    {20, 3, 'n', "4. Dopuszczalne daty: 1992.01.01 - 2099.12.31"},
    {21, 3, 'n', MZ("5. W datach \"*\" wprowadza bieżący rok, miesiąc lub dzień")},
    {22, 3, 'n', MZ("6. Jeśli \"treść\" zaczyna się od \"*\" - podpole \"zgodne z\",")},
    {22, 61, 'n', "w przeciwnym"},
    {23, 6, 'n', MZ("przypadku początek równy; dot. pierwszego wyst. podpola")},
};

// The dates of the record in record order, with the 1-based number of the
// year field of each.
struct DateSlot {
  int32_t LoanSelectionConditions::*field;
  int offset;
  int yearField;
};
const DateSlot kDates[] = {
    {&LoanSelectionConditions::loanFrom, 0, 1},    {&LoanSelectionConditions::loanTo, 8, 4},
    {&LoanSelectionConditions::dueFrom, 16, 7},    {&LoanSelectionConditions::dueTo, 24, 10},
    {&LoanSelectionConditions::remDayFrom, 40, 15}, {&LoanSelectionConditions::remDayTo, 48, 18},
};

// Today's day number from the system date; the last day when the clock is
// outside the dates the loans keep (USTdat has said so).
int32_t today() {
  if (USTdat() != 0) return kLastDay;
  int32_t n;
  std::memcpy(&n, Daty + 8, sizeof n);
  return n;
}

void putNumber(char* at, int32_t value) {
  uint32_t v = value < 0 ? 0u : static_cast<uint32_t>(value) % 10000u;  // the lowest 4 digits
  for (int i = 3; i >= 0; --i) {
    at[i] = static_cast<char>('0' + v % 10);
    v /= 10;
    if (v == 0) {
      for (int j = i - 1; j >= 0; --j) at[j] = ' ';
      break;
    }
  }
}

int32_t getNumber(const char* at) {
  // Four places, one that is no digit counting as 0.
  plat::DigitRun run(9999);
  for (int i = 0; i < 4; ++i) run.add(at[i] >= '0' && at[i] <= '9' ? at[i] : '0');
  int32_t v = 0;
  run.result(&v);
  return v;
}

// A day number as YYYYMMDD; a day outside 1992-2099 (a record set
// elsewhere) as blanks, which the parse then refuses at that date.
void putDate(char* at, int32_t day) {
  std::memcpy(Daty + 8, &day, sizeof day);
  if (day < 0 || day > kLastDay || DatyBiZn() != 0) {
    std::memset(at, ' ', 8);
    return;
  }
  std::memcpy(at, Daty, 8);
}

bool blank(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] != ' ' && s[i] != 0) return false;
  return true;
}

// Every blank out; the characters move left, blanks fill the end.
void squeezeAll(char* s, int n) {
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (s[i] != ' ') s[k++] = s[i];
  while (k < n) s[k++] = ' ';
}

// Leading blanks out, each inner run of blanks down to one.
void squeezeRuns(char* s, int n) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] == ' ' && (k == 0 || s[k - 1] == ' ')) continue;
    s[k++] = s[i];
  }
  while (k < n) s[k++] = ' ';
}

// The condition of one side: side 0 readers, 1 books.
int side(int side, const uint8_t* id) {
  const int db = side == 0 ? 1 : 0;
  const int32_t element = side == 0 ? OGRjox.readerElement : OGRjox.bookElement;
  const char* pattern = side == 0 ? OGRjox.readerPattern : OGRjox.bookPattern;
  // Option C= for this side: +2/-2 readers, +1/-1 books.
  const int own = side == 0 ? 2 : 1;
  const bool option = opcje.WARmonC1 == own || opcje.WARmonC1 == -own;
  if (element < 0 && !option) return 0;
  if (OGRbaz.document == nullptr) return -1;
  const int found = OGRbaz.document(db, id);
  if (found != 0) {
    if (found == -1 && (opcje.NIEdru3 & kOpt3CondSkipMissing) == 0) BLAN(125);  // "Brak takiego identyfikatora"
    return -1;
  }
  const uint8_t* text = nullptr;
  int length = 0;
  if (option) {
    const bool has = OGRbaz.occurrence != nullptr && OGRbaz.occurrence(opcje.WARmonC2, &text, &length) == 0;
    if (has != (opcje.WARmonC1 > 0)) return -1;
  }
  if (element < 0) return 0;
  if (OGRbaz.occurrence == nullptr || OGRbaz.occurrence(element, &text, &length) != 0) return -1;
  return CzyZgo(text, length, reinterpret_cast<const uint8_t*>(pattern), 12);
}

// The form's fixed texts of the visible rows.
void drawTexts(const uint8_t* rows) {
  for (const FixedText& t : kTexts) {
    if (!rows[t.row]) continue;
    const int pos = t.row * 100 + t.column;
    if (t.style == 'r') EKRpri2(pos, t.text);
    else if (t.style == 'i') EKRpriS(pos, t.text);
    else EKRpri1(pos, t.text);
  }
}

}  // namespace

int JAKwyb0() {
  OGRjox = {};
  const int32_t t = today();
  OGRjox.loanFrom = kFirstDay;
  OGRjox.loanTo = t;
  OGRjox.dueFrom = kFirstDay;
  OGRjox.dueTo = kLastDay;
  OGRjox.overFrom = 0;
  OGRjox.overTo = 9999;
  OGRjox.remDayFrom = kFirstDay;
  OGRjox.remDayTo = t;
  OGRjox.remFrom = 0;
  OGRjox.remTo = 99;
  OGRjox.perFrom = 0;
  OGRjox.perTo = 9999;
  std::memset(OGRjox.comment, ' ', sizeof OGRjox.comment);
  std::memset(OGRjox.readerField, ' ', 12);
  std::memset(OGRjox.readerSub, ' ', 12);
  std::memset(OGRjox.bookField, ' ', 12);
  std::memset(OGRjox.bookSub, ' ', 12);
  OGRjox.readerElement = -1;
  OGRjox.bookElement = -1;
  std::memset(OGRjox.readerPattern, ' ', 12);
  std::memset(OGRjox.bookPattern, ' ', 12);
  return 0;
}

void OGRwidoczne(uint8_t* rows) {
  for (int r = 0; r < 25; ++r) rows[r] = r < 24 && (OGRmaska[r] & opcje.OGRwsk) != 0 ? 0 : 1;
}

void OGRdoBuf() {
  std::memset(OGRbuf, ' ', sizeof OGRbuf);
  for (const DateSlot& d : kDates) putDate(OGRbuf + d.offset, OGRjox.*d.field);
  putNumber(OGRbuf + 32, OGRjox.overFrom);
  putNumber(OGRbuf + 36, OGRjox.overTo);
  putNumber(OGRbuf + 56, OGRjox.remFrom);
  putNumber(OGRbuf + 60, OGRjox.remTo);
  putNumber(OGRbuf + 64, OGRjox.perFrom);
  putNumber(OGRbuf + 68, OGRjox.perTo);
  std::memcpy(OGRbuf + kBufComment, OGRjox.comment, 32);
  std::memcpy(OGRbuf + kBufReaderField, OGRjox.readerField, 12);
  std::memcpy(OGRbuf + kBufReaderSub, OGRjox.readerSub, 12);
  std::memcpy(OGRbuf + kBufBookField, OGRjox.bookField, 12);
  std::memcpy(OGRbuf + kBufBookSub, OGRjox.bookSub, 12);
  std::memcpy(OGRbuf + kBufReaderPattern, OGRjox.readerPattern, 12);
  std::memcpy(OGRbuf + kBufBookPattern, OGRjox.bookPattern, 12);
}

int OGRzBuf() {
  for (const DateSlot& d : kDates) {
    const char* at = OGRbuf + d.offset;
    // A date of the desk's window (DatyZnBi), 1992-2099.
    std::memcpy(Daty, at, 8);
    if (DatyZnBi() != 0) return d.yearField;
    int32_t n;
    std::memcpy(&n, Daty + 8, sizeof n);
    OGRjox.*d.field = n;
  }
  OGRjox.overFrom = getNumber(OGRbuf + 32);
  OGRjox.overTo = getNumber(OGRbuf + 36);
  OGRjox.remFrom = static_cast<uint16_t>(getNumber(OGRbuf + 56));
  OGRjox.remTo = static_cast<uint16_t>(getNumber(OGRbuf + 60));
  OGRjox.perFrom = static_cast<uint16_t>(getNumber(OGRbuf + 64));
  OGRjox.perTo = static_cast<uint16_t>(getNumber(OGRbuf + 68));
  std::memcpy(OGRjox.comment, OGRbuf + kBufComment, 32);
  std::memcpy(OGRjox.readerField, OGRbuf + kBufReaderField, 12);
  std::memcpy(OGRjox.readerSub, OGRbuf + kBufReaderSub, 12);
  std::memcpy(OGRjox.bookField, OGRbuf + kBufBookField, 12);
  std::memcpy(OGRjox.bookSub, OGRbuf + kBufBookSub, 12);
  std::memcpy(OGRjox.readerPattern, OGRbuf + kBufReaderPattern, 12);
  std::memcpy(OGRjox.bookPattern, OGRbuf + kBufBookPattern, 12);
  return 0;
}

int OGRspr() {
  LoanSelectionConditions& o = OGRjox;
  if (o.loanFrom > o.loanTo) return 1;
  if (o.dueFrom > o.dueTo) return 7;
  if (o.overFrom > o.overTo) return 13;
  if (o.remDayFrom > o.remDayTo) return 15;
  if (o.remFrom > o.remTo) return 21;
  if (o.perFrom > o.perTo) return 23;
  squeezeAll(o.readerField, 12);
  squeezeAll(o.readerSub, 12);
  squeezeAll(o.bookField, 12);
  squeezeAll(o.bookSub, 12);
  squeezeRuns(o.readerPattern, 12);
  squeezeRuns(o.bookPattern, 12);
  // A blank name keeps the element found before (only the defaults reset it).
  if (!blank(o.readerField, 12) && !blank(o.readerSub, 12))
    o.readerElement = OGRbaz.element ? OGRbaz.element(1, o.readerField, o.readerSub) : -1;
  if (!blank(o.bookField, 12) && !blank(o.bookSub, 12))
    o.bookElement = OGRbaz.element ? OGRbaz.element(0, o.bookField, o.bookSub) : -1;
  if (!blank(o.readerSub, 12) && o.readerElement == -1) return 25;
  if (!blank(o.bookSub, 12) && o.bookElement == -1) return 28;
  return 0;
}

int JAKwyb() {
  uint8_t rows[25];
  OGRwidoczne(rows);
  CLREKR();
  drawTexts(rows);
  OGRdoBuf();
  WEWYpol = OGRpol;
  WEWYbuf = OGRbuf;
  WEWYwid = rows;
  int start = 0;
  for (;;) {
    WEWYekr(start);
    if (const int bad = OGRzBuf(); bad != 0) {
      BLAN(270);  // "Niepoprawna data"
      start = bad - 1;
      continue;
    }
    if (const int bad = OGRspr(); bad != 0) {
      BLAN(295);  // "Niepoprawne dane"
      // The names and patterns as the check left them.
      OGRdoBuf();
      start = bad - 1;
      continue;
    }
    return 0;
  }
}

int CzySpeD(int a, int32_t t) {
  const LoanBlock b = a == 0 ? blokWL() : blokWP();
  const LoanSelectionConditions& o = OGRjox;
  const int32_t L = b.day, P = b.period, R = b.reminders, M = b.latest;
  const bool open = b.period == kOpenEnded;
  if (L < o.loanFrom || L > o.loanTo) return -1;
  // An open-ended loan has no due day: it passes while the upper limit is
  // the last day, else its loan day plus the period stands for one.
  const int32_t D = L + P;
  if (!(open && o.dueTo == kLastDay) && (D < o.dueFrom || D > o.dueTo)) return -1;
  // Never overdue when open-ended.
  const int32_t O = DniPrzetrz(L, b.period, t);
  if (O > 0) {
    if (O < o.overFrom || O > o.overTo) return -1;
  } else if (o.overFrom != 0) {
    return -1;
  }
  if (R > 0 && (L + M < o.remDayFrom || L + M > o.remDayTo)) return -1;
  if (!open && (P < o.perFrom || P > o.perTo)) return -1;
  if (R < o.remFrom || R > o.remTo) return -1;
  const uint8_t* reader = a == 0 ? PTRideWL : PTRideWP;
  const uint8_t* book = a == 0 ? PTRsygWL : PTRsygWP;
  if (side(0, reader) != 0 || side(1, book) != 0) return -1;
  return CzyZgo(b.comment, 32, reinterpret_cast<const uint8_t*>(o.comment), 32);
}

int CzySpeRez() {
  if (side(0, PTRideRL) != 0 || side(1, PTRsygRL) != 0) return -1;
  return CzyZgo(PTRkomRL, 32, reinterpret_cast<const uint8_t*>(OGRjox.comment), 32);
}

int CzySpe(int a) { return CzySpeD(a, today()); }

int CzyZgo(const uint8_t* text, int textLength, const uint8_t* pattern, int patternLength) {
  auto ch = [](uint8_t c) { return c == 0 ? ' ' : c; };
  while (textLength > 0 && ch(text[textLength - 1]) == ' ') --textLength;
  while (patternLength > 0 && ch(pattern[patternLength - 1]) == ' ') --patternLength;
  // A pattern of stars alone asks for nothing: it matches any text, an
  // empty one too, as an empty pattern does.
  int stars = 0;
  while (stars < patternLength && pattern[stars] == '*') ++stars;
  if (stars == patternLength) return 0;
  if (textLength == 0) return -1;
  // Does the segment pattern[s, e) match the text at i?
  auto at = [&](int i, int s, int e) {
    if (i + (e - s) > textLength) return false;
    for (int k = s; k < e; ++k) {
      const int p = ch(pattern[k]);
      if (p == '?') continue;
      if (TOUP(p) != TOUP(ch(text[i + k - s]))) return false;
    }
    return true;
  };
  int i = 0;  // where the rest of the text begins
  bool first = true;
  int s = 0;
  for (;;) {
    int e = s;
    while (e < patternLength && pattern[e] != '*') ++e;
    if (e > s) {
      if (first) {
        if (!at(0, s, e)) return -1;
        i = e - s;
      } else {
        int j = i;
        while (j + (e - s) <= textLength && !at(j, s, e)) ++j;
        if (j + (e - s) > textLength) return -1;
        i = j + (e - s);
      }
    }
    first = false;
    if (e >= patternLength) return 0;
    s = e + 1;
  }
}

}  // namespace loans
