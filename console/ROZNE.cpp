// Dates and clock, the line editor with its input history, small dialogs,
// status-line marks, number formatting and the colour chooser.
#include "console/ROZNE.h"
#include "console/keys.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MAKRO.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "platform/process.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "console/MENU.h"
#include "storage/ascii.h"

// Bytes 8 to 11 hold a day number as a 32-bit integer; DatyBiZn turns it into eight digits
// CCYYMMDD in bytes 0 to 7. There is no terminating zero.
unsigned char Daty[12];
// Six history lists of 12 lines, 100 bytes a line (6 x 12 x 100 = 7200). The whole array is the
// content of qel.ini, so changing its size or layout makes existing files unreadable to IniBuf.
unsigned char Bacb[7200];
// Lines in use in each history list, 0 to 12. The counts are not saved: IniBuf finds them again
// from the first empty line of a list.
int Bacl[6];
int TypDok = 0;

// An operator's code is its position in this string, as JAKIopR returns it, so the order must
// stay; 18, the string's length, means no operator.
const char TABkryOP[19] = " =<>#!^@-+/1*&~`$|";

// TEKSTn prompts with entries 0 to 4 and refuses any other number; entry 5 is the operator string,
// not a prompt.
const char* const TABtek[6] = {
    MZ("ile indeksów pominąć"),
    MZ("ile dokumentów pominąć"),
    MZ("szerokość ekranu:"),
    MZ("od której kolumny:"),
    MZ("Podaj numer maski"),
    TABkryOP,
};

namespace {

// ---------------------------------------------------------------- dates

// The steps of each date form: 0, 2, 4 copy YY, MM, DD of the stored date,
// kC writes the century, kS the separator.
constexpr signed char kC = 6, kS = 7, kE = -1;
// A row shorter than six steps is filled with kE; a full row simply ends with the table. Forms 2,
// 3 and 4 have the same steps and differ only in the separator, which BDATk picks from the form
// number.
const signed char TABdatK[10][6] = {
    {0, kS, 2, kS, 4, kE},   // YY.MM.DD
    {0, 2, 4, kE, kE, kE},   // YYMMDD
    {kC, 0, kS, 2, kS, 4},   // CCYY.MM.DD
    {kC, 0, kS, 2, kS, 4},   // CCYY/MM/DD
    {kC, 0, kS, 2, kS, 4},   // CCYY-MM-DD
    {kC, 0, kS, 2, kE, kE},  // CCYY.MM
    {kC, 0, 2, 4, kE, kE},   // CCYYMMDD
    {2, 4, 0, kE, kE, kE},   // MMDDYY
    {kC, 0, kE, kE, kE, kE}, // CCYY
    {4, kS, 2, kS, kC, 0},   // DD.MM.CCYY
};

// Writes the last two digits of v with a leading zero and no terminator: 7 gives "07", 1994 gives
// "94".
void two(char* out, int v) {
  out[0] = static_cast<char>('0' + (v / 10) % 10);
  out[1] = static_cast<char>('0' + v % 10);
}

// Today as the stored date YYMMDD.
void today(char* yymmdd) {
  std::tm t = plat::local_time();
  two(yymmdd, (t.tm_year + 1900) % 100);
  two(yymmdd + 2, t.tm_mon + 1);
  two(yymmdd + 4, t.tm_mday);
}

// ------------------------------------------------------------ line input

constexpr int kLineMax = 255;  // the widest answer the line editor takes

// ekranX and ekranY count from 1, cells from 0: row 3, column 6 is cell 2 x 80 + 5 = 165.
int cursor_cell() { return (ekranY - 1) * 80 + ekranX - 1; }
// Turns a cell into the position form row x 100 + column, both from 0: cell 165 gives 205.
int cell_rrcc(int cell) { return (cell / 80) * 100 + cell % 80; }

unsigned char* history_line(int list, int line) { return Bacb + list * 1200 + line * 100; }

// Appends an answer to a history list. One already there keeps its place and is not added again;
// the comparison is made after the cut to 99 characters, the length in which lines are stored.
void remember(int list, const char* answer, int len) {
  if (len > 99) len = 99;
  for (int j = 0; j < Bacl[list]; ++j) {
    const unsigned char* l = history_line(list, j);
    if (std::strlen(reinterpret_cast<const char*>(l)) == static_cast<size_t>(len) &&
        std::memcmp(l, answer, static_cast<size_t>(len)) == 0)
      return;
  }
  if (Bacl[list] == 12) {
    std::memmove(history_line(list, 0), history_line(list, 1), 11 * 100);
    Bacl[list] = 11;
  }
  unsigned char* l = history_line(list, Bacl[list]);
  // Clearing the whole slot ends the line with a zero and keeps remains of an older, longer answer
  // out of the saved file.
  std::memset(l, 0, 100);
  std::memcpy(l, answer, static_cast<size_t>(len));
  ++Bacl[list];
}

// The digits typed so far (n of them) as their number, read by the one
// number reader: false when they pass limit.
bool typed_value(const char* typed, int n, int32_t limit, int32_t* v) {
  // On a refusal *v keeps its former value, which read_digits relies on when it drops a digit.
  int32_t value = 0;
  if (plat::number_digits(std::string_view(typed, static_cast<size_t>(n)), limit, &value) == plat::kNumberRefused)
    return false;
  *v = value;
  return true;
}

// Digits typed at the cursor: Backspace, Enter and F10 as the number inputs
// take them.  Returns the count; the value in *out.
int read_digits(int* out, int max_digits, int32_t limit, bool star, bool* starred) {
  char typed[16] = {};
  int32_t v = 0;
  int n = 0;
  for (;;) {
    int k = getzn("*", "*", 0);
    // The star counts only as the first key. It returns -1 and leaves *out alone, so callers must
    // look at *starred or the sign before using the value.
    if (star && n == 0 && k == '*') {
      pric0('*');
      *starred = true;
      return -1;
    }
    if (k == kKeyEnter || k == kKeyF10) {
      *out = v;
      return n;
    }
    if (k == kKeyBackspace) {
      if (n > 0) {
        // The value is worked out again from the digits that remain before prib1 takes the last
        // one off the screen and gives the new count.
        typed_value(typed, n - 1, limit, &v);
        n = prib1(n);
      }
      continue;
    }
    if (k >= '0' && k <= '9' && n < max_digits && n < static_cast<int>(sizeof typed)) {
      // A digit that would pass the limit is not taken.
      typed[n] = static_cast<char>(k);
      // With limit 32767 and "3276" typed, an 8 would make 32768: it is neither counted nor
      // echoed, and the next key overwrites its place in typed.
      if (typed_value(typed, n + 1, limit, &v)) {
        ++n;
        pric0(k);
      }
    }
  }
}

// Reads one key for a question: 0 for T, -1 for Q, 1 for anything else. The cursor shape is
// changed for the read and put back after it.
int yes_no(bool suspend_macro) {
  int mode = wskkur;
  KURSOR(2);
  int replay = MACsta & 2;
  if (suspend_macro) MACsta &= ~2;
  int k = getznA("*", 2);
  // Bit 2 of MACsta was cleared for the read so that the question is answered with it off. It
  // comes back only if it was set before and bit 1 is still set, as the read itself may have ended
  // the macro.
  if (suspend_macro && replay && (MACsta & 1)) MACsta |= 2;
  pric0(k == kKeyEnter ? ' ' : k);
  KURSOR(mode);
  return k == 'T' ? 0 : (k == 'Q' ? -1 : 1);
}

}  // namespace

// ------------------------------------------------------------------ dates

int BDATk(const char* date, char* out, int form) {
  // Writes stored date YYMMDD in the given form and returns its length, without a terminating
  // zero: "940305" in form 9 gives "05.03.1994", length 10. A form outside 0 to 9 writes nothing
  // and returns 0.
  if (form < 0 || form > 9) return 0;
  const char sep = form == 4 ? '-' : (form == 3 ? '/' : '.');
  int n = 0;
  for (signed char step : TABdatK[form]) {
    if (step == kE) break;
    // The stored year has two digits, so the century comes from its first one: 90 to 99 become
    // 19YY, 00 to 89 become 20YY.
    if (step == kC) {
      out[n++] = date[0] == '9' ? '1' : '2';
      out[n++] = date[0] == '9' ? '9' : '0';
    } else if (step == kS) {
      out[n++] = sep;
    } else {
      out[n++] = date[step];
      out[n++] = date[step + 1];
    }
  }
  return n;
}

// Today's date through BDATk; out needs room for up to 10 characters and gets no terminating zero.
int BDAT(char* out, int form) {
  char d[6];
  today(d);
  return BDATk(d, out, form);
}

// Writes "HH:MM:SS " with its trailing blank, nine characters and no terminating zero; DTIMd cuts
// it to the part it wants.
int BTIM(char* out) {
  std::tm t = plat::local_time();
  two(out, t.tm_hour);
  out[2] = ':';
  two(out + 3, t.tm_min);
  out[5] = ':';
  two(out + 6, t.tm_sec);
  out[8] = ' ';
  return 9;
}

int BTIM2(char* out) {
  std::tm t = plat::local_time();
  two(out, t.tm_hour);
  two(out + 2, t.tm_min);
  two(out + 4, t.tm_sec);
  return 6;
}

// Seconds within the current six-hour stretch, 0 to 21599: 13:05:10 gives 1 x 3600 + 5 x 60 + 10 =
// 3910. The value starts again at 0 every six hours, so compare two of them through BTIM3.
int BTIM1() {
  std::tm t = plat::local_time();
  return (t.tm_hour % 6) * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Whether more than limit seconds have gone by since start, a BTIM1 value: with start 100 and
// limit 5 it turns true at 106. A now below start means the six-hour count has begun again, and
// the time is then taken from its zero.
int BTIM3(int start, int limit) {
  int now = BTIM1();
  if (now < start) return now > limit ? 1 : 0;
  return now - start > limit ? 1 : 0;
}

// Waits for a key or for the time to pass, looking every 50 ms: -1 when a key is ready, 0 when
// more than n seconds went by.
int BTIMsek(int n) {
  int start = BTIM1();
  for (;;) {
    if (plat::kbhit()) return -1;
    if (BTIM3(start, n)) return 0;
    plat::sleep_ms(50);
  }
}

int DTIM(int pos, int flags) {
  char date[16];
  // Form 9 puts its separators at 2 and 5, where slashes replace the dots. The text has no
  // terminating zero; DTIMd copies exactly ten characters.
  BDAT(date, 9);
  date[2] = '/';
  date[5] = '/';
  return DTIMd(pos, flags, date);
}

// Flag 1 shows the date, 2 the time, 4 cuts the seconds; 0 counts as 2, and 4 alone still shows
// the time. Flags 7 give "05/03/1994 13:05". With flag 1, date must hold ten characters.
int DTIMd(int pos, int flags, const char* date) {
  if (flags == 0) flags = 2;
  char text[32];
  int n = 0;
  if (flags & 1) {
    std::memcpy(text, date, 10);
    n = 10;
    if (flags & 2) text[n++] = ' ';
  }
  if (!(flags & 1) || (flags & 2)) {
    BTIM(text + n);
    n += (flags & 4) ? 5 : 8;
  }
  text[n] = 0;
  EKRpri1(pos, text);
  return 0;
}

int WypZeg(int pos, int flags) { return WypZegR(pos, flags, DTIM); }

// Draws the clock until a key is ready, without reading that key itself. Starting shown at -1
// forces the first drawing; later ones come when the minute changes, so seconds drawn here would
// stand still in between.
int WypZegR(int pos, int flags, int (*draw)(int pos, int flags)) {
  int shown = -1;
  // Without a terminal no key comes: the clock is shown once, and the read
  // that follows says the question is left unanswered.
  if (plat::console_input_closed()) {
    draw(pos, flags);
    return 0;
  }
  while (!plat::kbhit()) {
    std::tm t = plat::local_time();
    if (t.tm_min != shown) {
      draw(pos, flags);
      shown = t.tm_min;
      plat::flush();
    }
    plat::sleep_ms(200);
  }
  return 0;
}

int WypDat(int pos) { return WypZeg(pos, 7); }

// Turns the day number in Daty (0 is 1 January 1992) into digits. The highest number taken, 39446,
// is 31 December 2099; within that range every fourth year is a leap year, which the arithmetic
// depends on. Outside it -1 is returned and Daty is unchanged.
int DatyBiZn() {
  int32_t n;
  std::memcpy(&n, Daty + 8, sizeof n);
  if (n < 0 || n > 39446) return -1;
  int y = n / 365;
  // Takes off the leap days of the years before y. Day 366 gives y 1 and d 1 - 1 = 0, 1 January
  // 1993; day 365 gives d -1, so the year steps back to 1992 and d becomes 365, its 31 December.
  int d = n % 365 - (y + 3) / 4;
  if (d < 0) {
    --y;
    d += (y % 4 == 0) ? 366 : 365;
  }
  static const int kStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = y % 4 == 0;
  int month = 0;
  // Searches from December down for the last month starting on or before day d; from March on a
  // leap year starts its months a day later. Day 59 of a leap year is before March (60), so it is
  // February with d 28, the 29th.
  for (int m = 11; m >= 0; --m) {
    int s = kStart[m] + (leap && m >= 2 ? 1 : 0);
    if (s <= d) {
      month = m;
      d -= s;
      break;
    }
  }
  int year = 1992 + y;
  char out[8];
  two(out, year / 100);
  two(out + 2, year % 100);
  two(out + 4, month + 1);
  two(out + 6, d + 1);
  std::memcpy(Daty, out, 8);
  return 0;
}

int DISPdat(int pos) {
  DatyBiZn();
  GOTOXY2(pos);
  const char shown[10] = {static_cast<char>(Daty[0]), static_cast<char>(Daty[1]), static_cast<char>(Daty[2]),
                          static_cast<char>(Daty[3]), '.', static_cast<char>(Daty[4]),
                          static_cast<char>(Daty[5]), '.', static_cast<char>(Daty[6]),
                          static_cast<char>(Daty[7])};
  for (char c : shown) pric0(static_cast<unsigned char>(c));
  return 0;
}

// ------------------------------------------------------------- line input

namespace {

int coreKey() { return getzn("*", "*", 0); }

}  // namespace

int scanjw(char* text, int width) { return scanjwE(text, width, LineEditing{coreKey, false, false}); }

// Edits one line at the cursor; returns its length. The last two digits of width are the field
// width, the hundreds digit 1 to 6 picks history list 0 to 5, and a minus is ignored: 440 is 40
// characters with list 3. Enter and F10 both hand over the typed text. text needs room for the
// field and a terminating zero.
int scanjwE(char* text, int width, const LineEditing& how) {
  const int aw = width < 0 ? -width : width;
  int w = aw % 100;
  // A whole number of hundreds is taken as the width itself, while its hundreds digit still picks
  // a list: 200 is a field of 200 with list 1.
  if (w == 0) w = aw;
  const int digit = (aw / 100) % 10;
  const int list = (digit >= 1 && digit <= 6) ? digit - 1 : -1;
  const int start = cursor_cell();
  // The field stays on the screen (never the last cell) and in the answer
  // buffer.
  if (w > 1999 - start) w = 1999 - start;
  if (w > kLineMax) w = kLineMax;
  if (w < 0) w = 0;
  char ans[kLineMax + 1];
  int len = 0, cur = 0;
  int ptr = list >= 0 ? Bacl[list] - 1 : -1;
  for (;;) {
    // The whole field is blanked and redrawn before each key, so the editing cases below change
    // just ans, len and cur.
    for (int k = 0; k < w; ++k) EKRdisC(start + k, ' ');
    if (how.textPrint) {
      for (int k = 0; k < len; ++k) EKRdisNa(start + k, static_cast<unsigned char>(ans[k]), EnoriZ, 1);
    } else {
      EKRdisT(start, ans, len);
    }
    GOTOXY2(cell_rrcc(start + cur));
    int k = how.key();
    if (k == kKeyTab) k = ' ';
    if (k == kKeyEnter || k == kKeyF10) {
      if (len > 0 && ans[len - 1] == ' ') --len;
      std::memcpy(text, ans, static_cast<size_t>(len));
      text[len] = 0;
      // An empty answer returns 0 for both keys; text[1] tells them apart, 0 for Enter and 2 for
      // F10. A field of width 1 has no such mark, as text may have no byte for it.
      if (len == 0 && w > 1) text[1] = static_cast<char>(k == kKeyEnter ? 0 : 2);
      int row = (start + cur) / 80 + 1;
      // Leaves the cursor at the start of the next row, or of row 24 when the field ended on the
      // last one.
      GOTOXY2((row > 24 ? 24 : row) * 100);
      if (len == 0) return 0;
      if (list >= 0) remember(list, ans, len);
      return len;
    }
    switch (k) {
      case kKeyHome: cur = 0; break;
      case kKeyEnd: cur = len; break;
      case kKeyLeft: if (cur > 0) --cur; break;
      case kKeyRight: if (cur < len) ++cur; break;
      case kKeyBackspace:
        if (cur > 0) {
          --cur;
          std::memmove(ans + cur, ans + cur + 1, static_cast<size_t>(len - cur - 1));
          --len;
        }
        break;
      case kKeyDel:
        if (cur < len) {
          std::memmove(ans + cur, ans + cur + 1, static_cast<size_t>(len - cur - 1));
          --len;
        }
        break;
      case kKeyUp:
      // Up shows the line at ptr and then steps back, Down steps forward first; both go round the
      // ends. ptr starts at the newest line, so with three lines repeated Up shows 2, 1, 0, 2 and
      // a first Down shows 0. The recalled line replaces what was typed.
      case kKeyDown:
        if (list >= 0 && Bacl[list] > 0) {
          int count = Bacl[list];
          if (ptr < 0 || ptr >= count) ptr = count - 1;
          int line;
          if (k == kKeyDown) {
            ptr = ptr + 1 >= count ? 0 : ptr + 1;
            line = ptr;
          } else {
            line = ptr;
            ptr = ptr - 1 < 0 ? count - 1 : ptr - 1;
          }
          const char* l = reinterpret_cast<const char*>(history_line(list, line));
          len = static_cast<int>(strnlen(l, 99));
          if (len > w) len = w;
          std::memcpy(ans, l, static_cast<size_t>(len));
          cur = len;
        }
        break;
      default:
        if (k > 31) {
          // A blank is not taken at the start or after another blank; scanjwSh lets the user type
          // "^" where one is really wanted at either end.
          if (k == ' ' && (cur == 0 || ans[cur - 1] == ' ')) break;
          // At the right edge nothing more is taken. Further left, typing into a full field pushes
          // out its last character, unless the caller asked for a full field to refuse.
          if (cur >= w || (len == w && how.refuseFull)) break;
          if (len == w) --len;  // a full field loses its last character
          std::memmove(ans + cur + 1, ans + cur, static_cast<size_t>(len - cur));
          ans[cur++] = static_cast<char>(k);
          ++len;
        }
        break;
    }
  }
}

// Adding 400 selects history list 3, so w must stay below 100 to keep its meaning as a width.
int scanjwS(char* text, int w) { return scanjwSh(text, w + 400); }

// A "^" as the first or last character stands for a blank, which the editor itself would refuse or
// drop. If the answer then ends in two blanks one is removed: "AB ^" becomes "AB  " and then "AB
// ", length 3.
int scanjwSh(char* text, int code) {
  int n = scanjw(text, code);
  if (n > 0) {
    if (text[0] == '^') text[0] = ' ';
    if (text[n - 1] == '^') text[n - 1] = ' ';
    if (n >= 2 && text[n - 1] == ' ' && text[n - 2] == ' ') text[--n] = 0;
  }
  return n;
}

int scanjwh(char* text, int w, int list) { return scanjwhh(text, w + 400, list); }

// As scanjwSh, but the answer "?" alone opens a help list to pick from. Lists up to 1 go to HLPstr
// as they are; higher ones go as 2, with list - 2 passed in BUFxy. The pick comes back in ROBtmp,
// its length in byte 0 and the text after it.
int scanjwhh(char* text, int code, int list) {
  const int w = code % 100;
  for (;;) {
    int pos;
    DAJXY1(&pos);
    int n = scanjwSh(text, code);
    if (!(n == 1 && text[0] == '?')) return n;
    if (list > 1) BUFxy = list - 2;
    HLPstr(list <= 1 ? list : 2);
    int cell = (pos / 100) * 80 + pos % 100;
    int picked = static_cast<unsigned char>(ROBtmp[0]);
    if (picked > 0) {
      if (picked > w) picked = w;
      std::memcpy(text, ROBtmp + 1, static_cast<size_t>(picked));
      text[picked] = 0;
      EKRdisT(cell, text, picked);
      int row = pos / 100 + 1;
      GOTOXY2((row > 24 ? 24 : row) * 100);
      return picked;
    }
    // Nothing was picked: the "?" is wiped and the question is asked again at the same place.
    EKRdisC(cell, ' ');
    GOTOXY2(pos);
  }
}

// Reads a number of up to 5 digits, at most 32767. An empty answer returns 0 with *out 0, so only
// the returned count tells it from a typed 0.
int scanjwn(int* out) {
  bool starred = false;
  return read_digits(out, 5, 32767, false, &starred);
}

// Reads a document number into nrdok, 0 for an empty answer. pos -1 reads where the cursor stands;
// flag 1 hides the cursor afterwards; flag 2 allows a leading "*", which returns -1 and leaves
// nrdok as it was.
int scanjwnL(int pos, int flags) {
  if (pos != -1) GOTOXY2(pos | 0x1000);
  else KURSOR(1);
  bool starred = false;
  int v = 0;
  int n = read_digits(&v, 8, 99999999, flags & 2, &starred);
  if (!starred) nrdok = n > 0 ? v : 0;
  if (flags & 1) KURSOR(0);
  return n;
}

// Reads a number of up to two digits or a single command key, told apart by range. Enter gives 0
// to 99, or -1 when empty; with flag 0, Esc after digits adds 100 and "+" adds 200, so 7 and "+"
// give 207. Without digits, Esc gives -2, keys back and forward -3 and -4, F10 -5, F1 -6, and a
// capital letter its negated code.
int scanjwl2(int flag) {
  char typed[2] = {};
  int32_t v = 0;
  int n = 0;
  for (;;) {
    int k = getzn("*", "*", 2);
    if (k == kKeyEnter) return n ? v : -1;
    if (k == kKeyEsc) {
      if (n == 0) return -2;
      if (flag == 0) return v + 100;
      continue;
    }
    if (k == '+') {
      if (flag == 0) return v + 200;
      continue;
    }
    if (k >= '0' && k <= '9') {
      if (n < 2) {
        pric0(k);
        typed[n++] = static_cast<char>(k);
        typed_value(typed, n, 99, &v);
      }
      continue;
    }
    if (k == kKeyBackspace) {
      if (n > 0) {
        typed_value(typed, n - 1, 99, &v);
        n = prib1(n);
      }
      continue;
    }
    // Once a digit is typed, letters and movement keys are ignored until the digits are erased.
    if (n > 0) continue;
    if (k >= 'A' && k <= 'Z') return -k;
    switch (k) {
      case kKeyF1: case kKeyShiftF1: return -6;
      case kKeyDown: case kKeyRight: return -4;
      case kKeyLeft: case kKeyUp: return -3;
      case kKeyF10: return -5;
      default: break;
    }
  }
}

// Takes a number, an empty Enter (-1) or Esc (-2) and asks again on other keys. Those return from
// scanjwl2 only while no digit is typed, so starting over loses nothing.
int scanjw2l() {
  for (;;) {
    int r = scanjwl2(1);
    if (r >= -2) return r;
  }
}

// As scanjw2l, but Esc is ignored too: the result is a number or -1.
int scanjw2e() {
  for (;;) {
    int r = scanjwl2(1);
    if (r >= -1) return r;
  }
}

// Asks prompt n on row 24 and returns the number typed; 0 stands for an empty answer and for n out
// of range alike.
int TEKSTn(int n) {
  if (n < 0 || n > 4) return 0;
  int w = EKRpri2(2400, TABtek[n]);
  int column = w + 1 > 79 ? 79 : w + 1;
  GOTOXY2((2400 + column) | 0x1000);
  BUCZ();
  int v = 0;
  scanjwn(&v);
  KURSOR(0);
  return v;
}

// Sets the three-character separator SEPwe. The third character ends the input without Enter and
// returns 0; Enter counts only on an empty field, where it sets "001" and returns -a. Typed
// characters go straight into SEPwe.
int USTsep(int a) {
  int w = EKRpri1(1300, MZ("Podaj trzyznakowy separator dokumentów (\"Enter\" gdy"));
  w += 1 + EKRpri1(1300 + w + 1, a ? MZ("brak separatora)") : "001)");
  GOTOXY2((1300 + w + 1) | 0x1000);
  int n = 0;
  for (;;) {
    int k = getzn("*", "*", 0);
    if (k == kKeyEnter && n == 0) {
      std::memcpy(SEPwe, "001", 4);
      return -a;
    }
    if (k == kKeyBackspace) {
      if (n > 0) n = prib1(n);
      continue;
    }
    if (k > 32 && n < 3) {
      SEPwe[n++] = static_cast<char>(k);
      pric0(k);
      if (n == 3) {
        SEPwe[3] = 0;
        return 0;
      }
    }
  }
}

int USTdlu() {
  int w = EKRpri1(1200, MZ("Podaj długość wiersza dla zbioru wynikowego (\"Enter\" gdy 80)"));
  GOTOXY2((1200 + w + 1) | 0x1000);
  int v = 0;
  int n = scanjwn(&v);
  // An empty answer means 80; a typed width below 40 is raised to 40.
  EKSdlw = n == 0 ? 80 : (v < 40 ? 40 : v);
  return 0;
}

namespace {
// qel.ini was refused at the start (no plain file, or past its size): it
// is not the program's to replace.
bool g_iniRefused = false;
}  // namespace

// Loads the input history from qel.ini. A missing, unreadable or wrongly sized file leaves all
// lists empty, and the program goes on either way.
int IniBuf() {
  std::memset(Bacl, 0, sizeof Bacl);
  std::memset(Bacb, 0, sizeof Bacb);
  g_iniRefused = false;
  int h = plat::open_input(".\\qel.ini", static_cast<int64_t>(sizeof Bacb));
  if (h < 0) {
    if (plat::not_plain(errno) || errno == EFBIG) {
      g_iniRefused = true;
      BLAwejN(0, "qel.ini");
    }
    return 0;
  }
  bool ok = plat::filelength(h) == static_cast<int64_t>(sizeof Bacb) &&
            plat::read_input(h, Bacb, sizeof Bacb) == static_cast<int32_t>(sizeof Bacb);
  plat::close_settled(h);
  if (!ok) {
    std::memset(Bacb, 0, sizeof Bacb);
    return 0;
  }
  // A list ends at its first line starting with a zero byte, the mark ZapBuf puts after the last
  // used line.
  for (int i = 0; i < 6; ++i) {
    int n = 0;
    while (n < 12 && history_line(i, n)[0] != 0) ++n;
    Bacl[i] = n;
  }
  return 0;
}

// Saves the history: written whole to a new file, forced to disk, closed, and only then renamed
// over qel.ini. A refused qel.ini is left untouched.
int ZapBuf() {
  if (g_iniRefused) return 0;
  for (int i = 0; i < 6; ++i)
    if (Bacl[i] >= 0 && Bacl[i] < 12) history_line(i, Bacl[i])[0] = 0;
  // The history goes to a new file first and replaces the old one only when
  // it is complete, so a crash never leaves a damaged or lost history.  A
  // history the disk does not take leaves the old one; the write that
  // failed is the run's all the same (noted where it failed), and said,
  // unless the run has said a failed write already: the history is written
  // last, on the same disk, and a full disk is said once.
  const int before = plat::write_failures();
  // Counts the failure if the platform layer has not already done so, and shows a message unless a
  // write had failed before the history was saved. errno is set again because BLAwewy takes no
  // argument.
  auto failed = [before](int err) {
    if (plat::write_failures() == before) plat::note_write_failure(err);
    if (before != 0) return;
    errno = err;
    BLAwewy();
  };
  // Each program's own new file: cataloguers sharing a folder write their
  // histories at once, and one must not take another's half.
  const std::string name = ".\\qel.in~" + std::to_string(plat::process_id());
  const char* tmp = name.c_str();
  int h = plat::open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (h < 0) {
    // Not made at all: a failed write when the disk refused it (or the
    // working folder it belongs in was removed under the program).
    if (plat::store_failed(errno)) failed(errno);
    return 0;
  }
  bool ok = plat::write(h, Bacb, sizeof Bacb) == static_cast<int32_t>(sizeof Bacb) && plat::datasync(h) == 0;
  // Kept at once, since the close that follows may change errno; a failing close or rename
  // replaces it only if all went well until then.
  int err = errno;
  if (plat::close(h) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && plat::rename(tmp, ".\\qel.ini") != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    plat::remove(tmp);
    failed(err);
  }
  return 0;
}

// ---------------------------------------------------------- yes and no

int CZYtak() { return yes_no(true); }
// As CZYtak, but bit 2 of MACsta stays as it is during the read.
int CZYtak4() { return yes_no(false); }

int CZYtak1() {
  int mode = wskkur;
  KURSOR(1);
  int k = getznA("TN", 3);
  KURSOR(mode);
  return k == 'T' ? 0 : 1;
}

// Returns the key itself, not a yes or no code: T, N or Enter, with only the letters echoed.
int CZYtak2() {
  int mode = wskkur;
  KURSOR(1);
  int k = getznA("TN\n", 2);
  if (k == 'T' || k == 'N') pric0(k);
  KURSOR(mode);
  return k;
}

// Shows the present setting and lets T or N change it; Enter keeps it. The returned key tells the
// caller which it was.
int CZYtak3(int* flag, int pos) {
  EKRpri1(pos, *flag ? "(tak)" : "(nie)");
  GOTOXY2(pos + 7);
  int k = CZYtak2();
  if (k == 'T') *flag = 1;
  else if (k == 'N') *flag = 0;
  return k;
}

// ------------------------------------------------------------- pop-up box

int RAMAx(int size) {
  // size is half-width x 100 + half-height around row 10, column 40: 2307 covers rows 3 to 16 and
  // columns 17 to 62. The inner area is 3 cells smaller on each side, rows 6 to 13 and columns 20
  // to 59.
  int w = size / 100, h = size % 100;
  KURSOR(0);
  // Must come before the drawing; RAMAodp pairs it with EKRdisTi once the answer is read.
  EKRscaTi();
  for (int r = 10 - h; r < 10 + h; ++r)
    for (int k = 40 - w; k < 40 + w; ++k)
      if (r >= 0 && r < 25 && k >= 0 && k < 80) EKRdisCi(r * 80 + k, ' ', EreviZ);
  for (int r = 10 - h + 3; r < 10 + h - 3; ++r)
    for (int k = 40 - w + 3; k < 40 + w - 3; ++k)
      if (r >= 0 && r < 25 && k >= 0 && k < 80) EKRdisCi(r * 80 + k, ' ', EnoriZ);
  return 0;
}

// The width a text takes on the screen, for centring. "#a" to "#z" count as 1 to 26 cells, "#A" to
// "#Z" as the length of their phrase (nothing if there is none): "T#mnie" is 1 + 13 + 3 = 17.
int RAMAodp1(const char* text) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  int w = 0;
  for (int i = 0; t[i];) {
    if (t[i] == '#' && t[i + 1] >= 'a' && t[i + 1] <= 'z') {
      w += t[i + 1] - 'a' + 1;
      i += 2;
    } else if (t[i] == '#' && t[i + 1] >= 'A' && t[i + 1] <= 'Z') {
      if (const char* phrase = EKRfraza(t[i + 1])) w += static_cast<int>(std::strlen(phrase));
      i += 2;
    } else {
      ++w;
      ++i;
    }
  }
  return w;
}

// Shows three centred lines in a box and returns the key. Mode 0 waits for T or Enter, other modes
// take any key. Modes 10 and 11 are modes 0 and 1 with a fixed last line, and line3 is then not
// read.
int RAMAodp(const char* line1, const char* line2, const char* line3, int mode) {
  RAMAx(2307);
  EKRpri1(800 + 40 - RAMAodp1(line1) / 2, line1);
  EKRpri1(900 + 40 - RAMAodp1(line2) / 2, line2);
  if (mode == 10 || mode == 11) {
    EKRpri1(1221, mode == 10 ? MZ("tak - duże T#mnie - \"Enter\"") : MZ("tak - duże T#hnie - inny klawisz"));
    mode -= 10;
  } else {
    EKRpri1(1200 + 40 - RAMAodp1(line3) / 2, line3);
  }
  int k = mode == 0 ? getznA("T\n", 0) : getzn("*", "*", 0);
  EKRdisTi();
  return k;
}

// ------------------------------------------------------- status-line marks

int USTir(int mode) {
  insrep = mode;
  EKRpri1(2148, " INS:  DOPISYWANIE    ZAMIANA   ");
  DISPonof(21, mode == 0 ? 54 : 67, 13);
  KURSOR(mode == 0 ? 1 : 2);
  return 0;
}

// Marks the current choices in the two top rows. wsklub 0 to 2 lights columns 33, 38 or 43, and
// szulic 0 to 3 lights 16, 29, 42 or 55, so the label texts must keep their spacing.
int USTsl() {
  EKRpri1(129, "F6:   I   LUB   I*  ");
  if (wsklub >= 0 && wsklub <= 2) DISPonof(1, 33 + 5 * wsklub, 5);
  if (szulic <= 3) {
    EKRpri1(211, " F7:   SZUKANIE     LICZENIE    ZAZNACZANIE  STATYSTYKA  ");
    if (szulic >= 0) DISPonof(2, 16 + 13 * szulic, 13);
    if (czylicS == 0) EKRpri1(239, "*");
  } else if (szulic == 10) {
    EKRpri2(229, " WYBIERANIE DO ZBIORU ");
  }
  return 0;
}

// toggle 1 switches wsknaz between its two values 4096 and 5383; with any other value nothing is
// switched and the label about masks is shown instead.
int USTpn(int toggle) {
  if (toggle == 1) {
    if (wsknaz == 4096) wsknaz = 5383;
    else if (wsknaz == 5383) wsknaz = 4096;
  }
  if (wsknaz == 4096 || wsknaz == 5383)
    EKRpriNR(2153, "         F6 ", wsknaz == 4096 ? " WYPISZ nazwy " : MZ(" POMIŃ  nazwy "), 1);
  else
    EKRpriNR(2153, "F6 ", MZ(" Wyświetlanie wg maski "), 1);
  return 0;
}

int USTlic(int a, int b) {
  wsklic = a;
  czylicI = b;
  EKRpri2(2248, b == 0 ? "*" : (b == 1 ? " " : "#"));
  EKRpri2(2253, a ? " " : "*");
  return 0;
}

// Shown only when KRYTile gives more than 1 and KRYTmain gives 0; otherwise the row is left alone.
int USTalt() {
  if (KRYTile() <= 1 || KRYTmain() != 0) return 0;
  EKRpri1(2361, "Alt + F7:  I   LUB ");
  DISPonof(23, wsklub == 0 ? 70 : 75, 5);
  return 0;
}

int WypTek0(int pos) {
  EKRpri1(pos, MZ("wybierz operację, którą chcesz wykonywać"));
  return 0;
}

// --------------------------------------------------------- small services

int itoa0(uint32_t value, char* buffer, int n) {
  for (int i = n - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return 0;
}

// Fills n characters, right-aligned with blanks and no terminator, and returns the length of the
// number with its minus, which may exceed n: -45 in 5 gives "  -45" and 3.
int ltoa0(int32_t value, char* buffer, int n) {
  char digits[12];
  int d = 0;
  // In 64 bits the lowest 32-bit value can be negated without overflow.
  int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) digits[d++] = '-';
  // Right-aligned; a number longer than the field keeps its last digits.
  for (int i = 0; i < n; ++i) {
    int from = n - 1 - i;
    buffer[i] = from < d ? digits[from] : ' ';
  }
  return d;
}

// A number wider than width is shown in full rather than cut; widths over 12 count as 12. pos -1
// prints at the cursor.
int prinld1(int pos, int width, int32_t value) {
  char digits[12];
  int len = ltoa0(value, digits, 12);
  int w = width > len ? width : len;
  if (w > 12) w = 12;
  if (pos != -1) GOTOXY2(pos);
  for (int k = 12 - w; k < 12; ++k) pric0(static_cast<unsigned char>(digits[k]));
  return 0;
}

int MOVtek(const void* from, void* to, int n) {
  if (n > 0) std::memmove(to, from, static_cast<size_t>(n));
  return 0;
}

int MIN(int a, int b) { return a < b ? a : b; }
int MAX(int a, int b) { return a > b ? a : b; }
int isdigin(int c) { return c >= '0' && c <= '9'; }

int JAKIopR(int c) {
  for (int i = 0; TABkryOP[i]; ++i)
    if (static_cast<unsigned char>(TABkryOP[i]) == c) return i;
  return 18;
}

// Stamps today as YYMMDD: which 0 sets the entry date and blanks the modification date, anything
// else sets the modification date alone.
int USTdat(int which) {
  std::memset(OPIdok.h.modDate, ' ', sizeof OPIdok.h.modDate);
  if (which == 0) BDAT(OPIdok.h.entryDate, 1);
  else BDAT(OPIdok.h.modDate, 1);
  return 0;
}

namespace {

// Does the name of element i under mask 0 begin with prefix (case-free for
// letters when asked)?
bool nameBegins(int i, const char* prefix, bool caseFree) {
  const MaskElement& m = OPInaz1.el[i];
  int n = static_cast<int>(std::strlen(prefix));
  if (m.nameLen < n) return false;
  for (int k = 0; k < n; ++k) {
    int a = static_cast<unsigned char>(m.name[k]), b = static_cast<unsigned char>(prefix[k]);
    // Only the element's name is raised to upper case, so a prefix for a case-free search must be
    // given in capitals.
    if (caseFree) a = asciiUpper(a);
    if (a != b) return false;
  }
  return true;
}

// The position in BUFOR1 of the text of the last entry of element e in the
// stored form, -1 when the document has none.
int32_t lastText(int e) {
  // Later entries overwrite the position found, so the last one wins; the loop also stops at the
  // room of the entry table, whatever the count says.
  int32_t pos = -1;
  for (int i = 0; i < OPIdok1.h.count && i < kDocEntryRoom; ++i)
    if (OPIdok1.e[i].element == e) pos = OPIdok1.e[i].position;
  return pos;
}

}  // namespace

// Works out TypDok from the stored document: finds the element named "LDR...", then the "c" and
// "d" elements following it, and passes the first byte of each one's last text to UstTypD. If
// anything is missing it returns -1 with TypDok 0.
int UstTypD1() {
  TypDok = 0;
  const int n = std::min<int>(OPIstr.count, std::min<int>(OPInaz1.count, kMaxElements));
  int ldr = -1;
  for (int i = 0; i < n && ldr < 0; ++i)
    if (nameBegins(i, "LDR", true)) ldr = i;
  if (ldr < 0) return -1;
  int c = -1, d = -1;
  // The search stays within the run of elements directly after the LDR one that have flag 0x01;
  // the first without it ends the run.
  for (int j = ldr + 1; j < n && (OPIstr.el[j].flags & 0x01); ++j) {
    if (c < 0 && nameBegins(j, "c", false)) c = j;
    if (d < 0 && nameBegins(j, "d", false)) d = j;
  }
  if (c < 0 || d < 0 || BUFOR1 == nullptr) return -1;
  int32_t pc = lastText(c), pd = lastText(d);
  if (pc < 0 || pd < 0 || pc >= DLBUF || pd >= DLBUF) return -1;
  UstTypD(BUFOR1[pc], BUFOR1[pd]);
  return 0;
}

// Maps the two letters, in either case, to TypDok 0 to 12. The level matters only for type A: A, B
// or M give 1, S gives 2, others 0. Unlisted types give 0.
int UstTypD(int type, int level) {
  type = asciiUpper(type);
  level = asciiUpper(level);
  switch (type) {
    case 'A': TypDok = (level == 'A' || level == 'B' || level == 'M') ? 1 : (level == 'S' ? 2 : 0); break;
    case 'C': TypDok = 3; break;
    case 'D': TypDok = 4; break;
    case 'E': TypDok = 5; break;
    case 'F': TypDok = 6; break;
    case 'G': TypDok = 7; break;
    case 'I': TypDok = 8; break;
    case 'J': TypDok = 9; break;
    case 'K': TypDok = 10; break;
    case 'M': TypDok = 11; break;
    case 'T': TypDok = 12; break;
    default: TypDok = 0; break;
  }
  return TypDok;
}

// ----------------------------------------------------------------- colours

int WYBkol3(int* row, int* column) {
  int k = getzn("*", "*", 0);
  switch (k) {
    case kKeyEnter: return 1;
    case kKeyEsc: case kKeyF10: return 2;
    case kKeyTab: case kKeyRight:
      if (*column < 15) ++*column;
      else if (*row < 15) { *column = 0; ++*row; }
      break;
    case kKeyShiftTab: case kKeyCtrlTab: case kKeyLeft:
      if (*column > 0) --*column;
      else if (*row > 0) { *column = 15; --*row; }
      break;
    case kKeyUp: if (*row > 0) --*row; break;
    case kKeyDown: if (*row < 15) ++*row; break;
    case kKeyHome: *column = 0; break;
    case kKeyEnd: *column = 15; break;
    case kKeyPgUp: *row = 0; break;
    case kKeyPgDn: *row = 15; break;
    case kKeyCtrlHome: *row = 0; *column = 0; break;
    case kKeyCtrlEnd: *row = 15; *column = 15; break;
    default: break;
  }
  return 0;
}

int WYBkol2(int value) {
  int row = (value / 16) & 15, column = value % 16;
  for (;;) {
    // An attribute is row x 16 + column, each colour five cells wide: 31 is row 1, column 15, cell
    // 155. The cell is fixed before WYBkol3 moves row and column, so the arrows are wiped where
    // they were drawn.
    int cell = row * 80 + column * 5;
    StrzV(cell, 513);      // right-pointing arrow in the first column
    StrzV(cell + 4, 257);  // left-pointing arrow in the last
    int r = WYBkol3(&row, &column);
    StrzV(cell, 1);
    StrzV(cell + 4, 1);
    if (r == 1) return row * 16 + column;
    if (r == 2) return value;
  }
}

// Lets the user pick one attribute and shows a sample. The choice is stored at once, so WYBkol
// must keep the old values to be able to restore them; returns 1 when it changed.
int WYBkol1(int row, unsigned char* attribute, const char* name) {
  int old = *attribute;
  EKRpri(row, 0, MZ("Wybierz kolor "), old, 0);
  EKRpri(row, 14, name, old, 0);
  int v = WYBkol2(old);
  EKRpri(row, 40, "XXXXXXXXXXXXXXX", v, 0);
  EKRpri1a(row * 100 + 60, "($$$)", v);
  *attribute = static_cast<unsigned char>(v);
  return v != old ? 1 : 0;
}

// Picks the four screen colours in turn and repeats until nothing changed or T accepts. N starts
// another round from the colours just picked; Enter puts back those held on entry.
int WYBkol() {
  CLREKR();
  const unsigned char kept[4] = {EnoriZ, EreviZ, EinsiZ, EmrniZ};
  for (int a = 0; a < 256; ++a) EKRpri(a / 16, (a % 16) * 5 + 1, "XXX", a, 0);
  EKRpri1(2300, MZ("Esc: nie zmieniaj koloru"));
  EKRpri1(2350, MZ("Enter: akceptuj wybrany kolor"));
  for (;;) {
    CLREKRj(17, 23);
    int changed = WYBkol1(17, &EnoriZ, MZ("\"normalny\""));
    changed += WYBkol1(18, &EreviZ, MZ("\"revers\""));
    changed += WYBkol1(19, &EinsiZ, MZ("\"intensywny\""));
    changed += WYBkol1(20, &EmrniZ, MZ("\"mrugający\""));
    if (changed == 0) return 0;
    EKRpri1(2100, MZ("Czy akceptujesz wybrane kolory (T - tak, N - nie, Enter - rezygnuj"));
    int k = getznA("TN\n", 2);
    if (k == kKeyEnter) {
      EnoriZ = kept[0];
      EreviZ = kept[1];
      EinsiZ = kept[2];
      EmrniZ = kept[3];
      return 0;
    }
    if (k == 'T') break;
  }
  CLREKRj(17, 24);
  char code[9];
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char now[4] = {EnoriZ, EreviZ, EinsiZ, EmrniZ};
  // Each attribute becomes two hexadecimal digits, high half first (31 gives "1F"), in the order
  // normal, reverse, intensive, blinking.
  for (int i = 0; i < 4; ++i) {
    code[2 * i] = kHex[now[i] >> 4];
    code[2 * i + 1] = kHex[now[i] & 15];
  }
  code[8] = 0;
  EKRpriS(2000, MZ("Zapamiętaj następujący kod: "));
  EKRpriS(2028, code);
  GETdow(2230);
  return 0;
}

// Reads a whole answer as a number from low to high: 1 with *value set, 0 for an empty answer, -1
// after showing message 935. In the last two cases *value is 0. Anything left after the digits
// refuses it, as in "12a".
int LICZodp(const char* answer, int32_t low, int32_t high, int32_t* value) {
  *value = 0;
  if (answer[0] == 0) return 0;
  int32_t v = 0;
  size_t used = 0;
  if (plat::number_digits(answer, high, &v, &used) == plat::kNumberRead && answer[used] == 0 && v >= low) {
    *value = v;
    return 1;
  }
  BLAN(935);  // "Niepoprawny numer"
  return -1;
}
