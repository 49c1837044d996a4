#include "loans/lib/JOXWYN.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDEF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "platform/dosfile.h"
#include "platform/process.h"

namespace loans {

int WYNszer = 15;
int32_t WYNlicz = kLicznikow;
int32_t WYNmaxLin = 999990;
char WYNnaz[64] = "tmp.wyn";
int WYNdata = 0;

namespace {

// Subtotals s[1..n] and the classes of the last result line written.
int32_t sum[kLaxRows + 2];
int16_t prev[kLaxRows];
int16_t cur[kLaxRows];

// Where each byte of the work line comes from: Mazovia (program texts,
// fixed labels) or the database's code page (the stored texts that
// classifier 8 labels its classes with).  A result line mixes both, so it
// is converted byte by byte from its own page rather than all from one.
bool fromBase[kWynLine];

// Writes the work line converted per byte to Windows 1250.
int writeMixed() {
  char keep[kWynLine];
  std::memcpy(keep, WYNlin, kWynLine);
  for (int i = 0; i < kWynLine && WYNlin[i]; ++i)
    WYNlin[i] = static_cast<char>(KodZnak(static_cast<uint8_t>(WYNlin[i]), fromBase[i] ? 2 : 1));
  const int r = PISZwyn1(0, 0);
  std::memcpy(WYNlin, keep, kWynLine);
  return r;
}

}  // namespace

namespace {

// Writes the work line from Mazovia and shows it on row (none when -1).
int headerLine(int row, int len) {
  WYNlin[len] = 0;
  if (row >= 0) EKRpri(row, 0, WYNlin, EnoriZ);
  return PISZwyn1(0, 1);
}

void put(int col, const char* text) { std::memcpy(WYNlin + col, text, std::strlen(text)); }

}  // namespace

int LAXwyp0() {
  if (WYNdata) {
    char d[8];
    ALGdzis(d);
    std::memset(WYNlin, ' ', kWynLine - 1);
    put(0, "Opracowano dnia:");
    char form[11] = {d[0], d[1], d[2], d[3], '.', d[4], d[5], '.', d[6], d[7], 0};
    put(17, form);
    if (headerLine(-1, 27) != 0 || PISZwyn1(-1, 0) != 0) return -1;
  }
  std::memset(WYNlin, ' ', kWynLine - 1);
  int len = 0;
  if (LAXrodz == 0) {
    put(0, "Statystyka dotyczy okresu od 19  .  .   do 19  .  .  ");
    const char* f = LAXopis.from;
    const char* t = LAXopis.to;
    std::memcpy(WYNlin + 29, f, 4);
    std::memcpy(WYNlin + 34, f + 4, 2);
    std::memcpy(WYNlin + 37, f + 6, 2);
    std::memcpy(WYNlin + 43, t, 4);
    std::memcpy(WYNlin + 48, t + 4, 2);
    std::memcpy(WYNlin + 51, t + 6, 2);
    const char* what = LAXzwr ? " (zwroty)" : MZ(" (wypożyczenia)");
    put(53, what);
    len = 53 + static_cast<int>(std::strlen(what));
  } else {
    const char* title = LAXrodz == 1 ? MZ("Statystyka dla bazy książek") : MZ("Statystyka dla bazy czytelników");
    put(0, title);
    len = static_cast<int>(std::strlen(title));
  }
  if (headerLine(0, len) != 0 || PISZwyn1(-1, 0) != 0) return -1;
  if (LAXrodz != 0 && LAXele > 0) {
    const int d = LAXrodz == 1 ? 0 : 1;
    char field[13], sub[13];
    LAXnazEl(d, LAXpole(d, LAXele), field);
    LAXnazEl(d, LAXele, sub);
    std::memset(WYNlin, 0, kWynLine);
    std::strcpy(WYNlin, MZ("Wyniki dotyczą pola "));
    std::strcat(WYNlin, field);
    std::strcat(WYNlin, " podpola ");
    std::strcat(WYNlin, sub);
    if (headerLine(1, static_cast<int>(std::strlen(WYNlin))) != 0 || PISZwyn1(-1, 0) != 0) return -1;
  }
  // The databases, the fields and the subfields of the rows, and the rule.
  if (headerLine(2, LAXwyp4()) != 0 || headerLine(3, LAXwyp5(0)) != 0 || headerLine(4, LAXwyp5(1)) != 0) return -1;
  return headerLine(5, LAXwyp6());
}

int LAXwyp4() {
  std::memset(WYNlin, ' ', kWynLine - 1);
  for (int k = 0; k < LAXopis.n; ++k) WYNlin[k * WYNszer] = LAXopis.database[k] == 0 ? 'K' : 'C';
  return LAXopis.n * WYNszer;
}

int LAXwyp5(int subfields) {
  const int n = LAXopis.n;
  const int w = WYNszer;
  std::memset(WYNlin, ' ', kWynLine - 1);
  for (int k = 0; k < n; ++k) {
    const int d = LAXopis.database[k];
    char name[13];
    LAXnazEl(d, subfields ? LAXopis.element[k] : LAXpole(d, LAXopis.element[k]), name);
    std::memcpy(WYNlin + k * w, name, std::strlen(name));
  }
  if (!subfields) put(n * w, "liczba    ");
  if (subfields && LAXrodz == 0) put(n * w, MZ("wypożyczeń"));
  return n * w + 10;
}

int LAXwyp6() {
  const int end = LAXopis.n * WYNszer + 16;
  std::memset(WYNlin, '-', static_cast<std::size_t>(end));
  return end;
}

int LAXwyp() {
  CLREKR();
  if (LAXwyp0() != 0 || LAXwyp1() != 0) return -1;
  return LAXwyp2(FDwyn);
}

int LAXwyp1a(int k) {
  const int n = LAXopis.n;
  const int w = WYNszer;
  for (int i = n - 1; i >= k + 1; --i) {
    std::memset(WYNlin + i * w, ' ', static_cast<std::size_t>(w + 16));
    std::memcpy(WYNlin + i * w, "  RAZEM", 7);
    ltoa0(sum[i + 1], WYNlin + i * w + 8, 8);
    WYNlin[i * w + 16] = 0;
    // The labels kept before the subtotal name the group it closes; they
    // are converted like those of the result line, or a Polish letter in
    // them would reach the file in the program's own code page.
    std::memset(fromBase + i * w, 0, static_cast<std::size_t>(kWynLine - i * w));
    if (writeMixed() != 0) return -1;
    if (i >= 1) {
      prev[i - 1] = cur[i - 1];
      sum[i] += sum[i + 1];
      sum[i + 1] = 0;
    }
  }
  return 0;
}

int LAXwyp1() {
  const int n = LAXopis.n;
  const int w = WYNszer;
  if (n < 1 || n > kLaxRows || (n + 1) * w + 16 >= kWynLine) return -1;
  std::memset(sum, 0, sizeof sum);
  std::memset(WYNlin, 0, kWynLine);
  std::memset(WYNlin, ' ', static_cast<std::size_t>(n * w + 10));
  std::memset(fromBase, 0, sizeof fromBase);
  EKRpri(24, 0, MZ("Trwa zapisywanie do zbioru, proszę czekać"), EreviZ);
  int r = 0;
  if (LAXopis.classifier[0] == 12) {
    r = Rogal12();
  } else {
    bool first = true;
    for (int32_t j = 0; j < WYNlicz && r == 0; ++j) {
      const int32_t v = LAXlicz[j];
      if (v == 0) continue;
      LAXklasy(j, cur);
      if (first) std::memcpy(prev, cur, sizeof prev);
      first = false;
      for (int k = 0; k <= n - 2; ++k)
        if (cur[k] != prev[k]) {
          r = LAXwyp1a(k);
          break;
        }
      if (r != 0) break;
      sum[n] += v;
      std::memset(WYNlin, ' ', static_cast<std::size_t>(n * w + 10));
      std::memset(fromBase, 0, sizeof fromBase);
      for (int k = 0; k < n; ++k) {
        LAXopis.currentClass[k] = cur[k];
        const int len = ROGAL(k, WYNlin + k * w);
        if (LAXopis.classifier[k] == 8 && cur[k] > 0)
          for (int b = 0; b < len; ++b) fromBase[k * w + b] = true;
      }
      ltoa0(v, WYNlin + n * w + 4, 6);
      WYNlin[n * w + 10] = 0;
      r = writeMixed();
      std::memcpy(prev, cur, sizeof prev);
    }
    if (r == 0) r = LAXwyp1a(-1);
  }
  CLREKRi(24);
  return r;
}

int32_t LAXwyp2a(int fd, int32_t* table, int32_t max) {
  if (plat::lseek(fd, 0, SEEK_SET) < 0) return -1;
  int32_t lines = 0;
  int32_t offset = 0;
  table[0] = 0;
  char block[2100];
  bool full = false;
  for (;;) {
    const int32_t got = plat::read_input(fd, block, sizeof block);
    if (got <= 0) break;
    for (int32_t i = 0; i < got; ++i) {
      // A byte after max whole lines begins a line past the limit.
      if (lines >= max) {
        full = true;
        break;
      }
      ++offset;
      if (block[i] == '\n') table[++lines] = offset;
    }
    if (full) break;
  }
  // The entry after the last line is the end marker; a last line without
  // its line end is a line of its own.
  if (!full && offset > table[lines]) ++lines;
  table[lines] = -1;
  if (full) BLAN(685);  // "Za dużo wyników, nie wszystkie wyświetlane"
  return lines;
}

int32_t LAXwyp2b(int key, int32_t b, int32_t a) {
  switch (key) {
    case kKeyHome: case kKeyCtrlHome: b = 0; break;
    case kKeyUp: case kKeyLeft: case kKeyCtrlLeft: b -= 1; break;
    case kKeyDown: case kKeyRight: case kKeyCtrlRight: b += 1; break;
    case kKeyPgUp: b -= 10; break;
    case kKeyPgDn: b += 10; break;
    case kKeyCtrlPgUp: b -= 50; break;
    case kKeyCtrlPgDn: b += 50; break;
    case kKeyEnd: case kKeyCtrlEnd: b = a; break;
    case kKeyF9:
      plat::view_text(WYNnaz);
      b = 0;
      break;
    case kKeyF10: case kKeyCtrlF10: return -1;
    default: break;
  }
  if (b > a) b = a;
  if (b < 0) b = 0;
  return b;
}

int LAXwyp2(int fd) {
  int32_t* table = LAXlicz;
  const int32_t lines = LAXwyp2a(fd, table, WYNmaxLin);
  if (lines < 0) return -1;
  const int32_t a = lines > 20 ? lines - 20 : 0;
  MENUlax(a > 0);
  char block[2101];
  for (int32_t b = 0; b >= 0;) {
    CLREKR1O(0, 80, 0, 20);
    const int32_t at = b < lines ? table[b] : -1;
    int32_t got = 0;
    if (at >= 0) {
      if (plat::lseek(fd, at, SEEK_SET) < 0) return -1;
      got = plat::read_input(fd, block, 2100);
      if (got < 0) got = 0;
    }
    block[got] = 0;
    char* p = block;
    for (int row = 0; row < 20 && b + row < lines && p < block + got; ++row) {
      char* e = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(block + got - p)));
      char* end = e ? e : block + got;
      char* text_end = end > p && end[-1] == '\r' ? end - 1 : end;
      const char keep = *text_end;
      *text_end = 0;
      // The file's letters are Windows 1250: turned back into the
      // program's own code page, the screen shows them as every text.
      for (char* q = p; q < text_end; ++q) {
        const int c = WGtab(static_cast<uint8_t>(*q), TKwiersz(3), TKwiersz(wsklitM), 2);
        if (c >= 0) *q = static_cast<char>(c);
      }
      EKRpri(row, 0, p, EnoriZ);
      *text_end = keep;
      if (!e) break;
      p = e + 1;
    }
    b = LAXwyp2b(getzn("*", "*", 0), b, a);
  }
  return 0;
}

}  // namespace loans
