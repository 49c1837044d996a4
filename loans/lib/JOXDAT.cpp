/*
 * Converts loan dates between text and day numbers, and works out due and overdue days from those
 * numbers. Most conversions pass through the shared record Daty: the text goes into its first
 * eight bytes and DatyZnBi checks it and sets the day number, or setDay stores a number and
 * DatyBiZn writes the text. Helpers that only borrow Daty save its 12 bytes and put them back,
 * while USTdat and DatTyp leave their date there for the caller. Two-digit years get their century
 * from Dat6Wiek and the clock's current year.
 */
#include "loans/lib/JOXDAT.h"

#include <cstring>

#include "console/ROZNE.h"
#include "loans/lib/JOXBLA.h"
#include "platform/console.h"
#include "platform/number.h"

namespace loans {

namespace {

// Days before each month in a common year.
constexpr int kBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool digits(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int num(const char* s, int n) {
  int32_t v = 0;
  plat::number_digits(std::string_view(s, static_cast<size_t>(n)), INT32_MAX, &v);
  return v;
}

// Copied as bytes because Daty is a byte record, with the number at offset 8.
void setDay(int32_t day) { std::memcpy(Daty + 8, &day, sizeof day); }

}  // namespace

int DatyZnBi() {
  const char* s = reinterpret_cast<const char*>(Daty);
  if (!digits(s, 8)) return -1;
  const int y = num(s, 4), m = num(s + 4, 2), d = num(s + 6, 2);
  if (y < 1992 || y > 2099 || m < 1 || m > 12 || d < 1) return -1;
  // Every fourth year is enough in this range: 2000 is a leap year, and 2100 lies outside.
  const bool leap = (y - 1992) % 4 == 0;
  const int len = kBefore[m] - kBefore[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > len) return -1;
  const int r = y - 1992;
  // (y - 1989) / 4 counts the leap days of the years already over: 0 for 1992, 1 for 1993, 2 for
  // 2000. For 2000-03-01 this gives 2920 + 2 + 59 + 0 = 2981, and the leap day of 2000 itself
  // makes it 2982.
  int32_t n = r * 365 + (y - 1989) / 4 + kBefore[m - 1] + (d - 1);
  if (m > 2 && leap) ++n;
  setDay(n);
  return 0;
}

int DatDzis(const std::tm& t, char* ccyymmdd) {
  const int y = t.tm_year + 1900, m = t.tm_mon + 1, d = t.tm_mday;
  const int parts[4] = {y / 100 % 100, y % 100, m, d};
  for (int i = 0; i < 4; ++i) {
    ccyymmdd[2 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
    ccyymmdd[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  return y >= 1992 && y <= 2099 ? 0 : -1;
}

int BDATj(char* out, int form) {
  char d[8];
  DatDzis(plat::local_time(), d);
  switch (form) {
    case 1: std::memcpy(out, d + 2, 6); return 6;
    case 6: std::memcpy(out, d, 8); return 8;
    case 2:
      std::memcpy(out, d, 4);
      out[4] = '.';
      std::memcpy(out + 5, d + 4, 2);
      out[7] = '.';
      std::memcpy(out + 8, d + 6, 2);
      return 10;
    default: return 0;
  }
}

int USTdat() {
  char t[8];
  // A year past 2099 is refused here, before its last two digits could
  // pass for a day of 2000-2099.
  const int inRange = DatDzis(plat::local_time(), t);
  std::memcpy(Daty, t, 8);
  if (inRange != 0 || DatyZnBi() != 0) {
    BLAN(275);
    return -1;
  }
  return 0;
}

int MovDat86(const char* src, char* dst) {
  std::memcpy(dst, src + 2, 6);
  return 0;
}

int OblDat(const char* text, int n) {
  if (!digits(text, n)) return -1;
  return num(text, n);
}

int DatBi6(int32_t day, char* yymmdd) {
  char d[8];
  if (DatBi8(day, d) != 0) return -1;
  MovDat86(d, yymmdd);
  return 0;
}

// The range is tested before Daty is touched, and Daty is restored whether or not the conversion
// succeeds.
int DatBi8(int32_t day, char* ccyymmdd) {
  if (day < 0 || day > kLastDay) return -1;
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  setDay(day);
  int rc = DatyBiZn();
  if (rc == 0) std::memcpy(ccyymmdd, Daty, 8);
  std::memcpy(Daty, keep, sizeof keep);
  return rc == 0 ? 0 : -1;
}

int32_t Dat6Bi(const char* yymmdd) {
  char d[8];
  if (Dat6Zn(yymmdd, d) != 0) return -1;
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  std::memcpy(Daty, d, 8);
  int32_t day = -1;
  if (DatyZnBi() == 0) std::memcpy(&day, Daty + 8, sizeof day);
  std::memcpy(Daty, keep, sizeof keep);
  return day;
}

int Dat6Zn(const char* yymmdd, char* ccyymmdd) {
  std::memcpy(ccyymmdd, "20", 2);
  std::memcpy(ccyymmdd + 2, yymmdd, 6);
  if (!digits(yymmdd, 6)) return -1;
  char today[8];
  DatDzis(plat::local_time(), today);
  // With the clock in 2024, "97" would be 2097, still to come, and is read as 1997, while "24"
  // stays 2024.
  const int wiek = Dat6Wiek(num(yymmdd, 2), num(today, 4));
  ccyymmdd[0] = static_cast<char>('0' + wiek / 10);
  ccyymmdd[1] = static_cast<char>('0' + wiek % 10);
  // A day of the window (month and day of the month whole).
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  std::memcpy(Daty, ccyymmdd, 8);
  const int rc = DatyZnBi();
  std::memcpy(Daty, keep, sizeof keep);
  return rc;
}

// Dat6Bi gives -1 for a text that is no date, below day 0, so the plain comparison puts such texts
// first.
int Dat6Por(const char* a, const char* b) {
  const int32_t x = Dat6Bi(a), y = Dat6Bi(b);
  if (x < 0 && y < 0) return std::memcmp(a, b, 6);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Reads the two year digits alone, because a walk's position such as "920000" is no date and
// Dat6Bi would refuse it.
bool Dat6Wczesny(const uint8_t* yymmdd) {
  const char* t = reinterpret_cast<const char*>(yymmdd);
  if (!digits(t, 2)) return false;
  char today[8];
  DatDzis(plat::local_time(), today);
  return Dat6Wiek(num(t, 2), num(today, 4)) == 19;
}

void Dat6Start(uint8_t* six) {
  std::memset(six, 0, 6);
  // The first year still ahead of the clock wins: in 2024 that is "920000", in 2095 it is
  // "960000". From 2099 on no year qualifies and the zero bytes stay.
  for (int yy = 92; yy <= 99; ++yy) {
    const uint8_t pos[6] = {static_cast<uint8_t>('0' + yy / 10), static_cast<uint8_t>('0' + yy % 10), '0', '0', '0', '0'};
    if (!Dat6Wczesny(pos)) continue;
    std::memcpy(six, pos, 6);
    return;
  }
}

int DatTyp(const char* text, int n) {
  if (n != 10 || text[4] != '.' || text[7] != '.') return -1;
  if (!digits(text, 4) || !digits(text + 5, 2) || !digits(text + 8, 2)) return -1;
  unsigned char keep[12];
  std::memcpy(keep, Daty, sizeof keep);
  std::memcpy(Daty, text, 4);
  std::memcpy(Daty + 4, text + 5, 2);
  std::memcpy(Daty + 6, text + 8, 2);
  // DatyZnBi leaves the typed characters in Daty when it refuses them, so the earlier date has to
  // be copied back.
  if (DatyZnBi() != 0) {
    std::memcpy(Daty, keep, sizeof keep);
    return -1;
  }
  return 0;
}

bool DniZwrot(int32_t loanDay, int16_t period, int32_t* due) {
  if (period == kOpenEnded) return false;
  *due = loanDay + period;
  return true;
}

// Loan day 100 with period 30 is due on day 130: today 135 gives 5, today 120 gives -10, not yet
// due.
int32_t DniPrzetrz(int32_t loanDay, int16_t period, int32_t today) {
  int32_t due = 0;
  if (!DniZwrot(loanDay, period, &due)) return 0;
  return today - due;
}

}  // namespace loans
