#include "loans/lib/JOXLAX.h"

#include <fcntl.h>

#include <cstring>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXKOD.h"
#include "platform/dosfile.h"

namespace loans {

StatisticsDescription LAXopis{};
int LAXrodz = 0;
char WYNlin[kWynLine];
int FDwyn = -1;

namespace {

// Columns of the four numbers of a row line, and the header's count.
constexpr int kCol[4] = {0, 5, 10, 15};
constexpr int kCountCol = 10;

// Puts value's digits at column col of line and a NUL after them: false
// when the number and its NUL would reach column limit (the next field,
// or the line end at 19).
bool putNumber(char* line, int col, int32_t value, int limit) {
  if (value < 0) return false;
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (col + n >= limit) return false;
  for (int i = 0; i < n; ++i) line[col + i] = digits[n - 1 - i];
  line[col + n] = 0;
  return true;
}

// The row line of row i: false when a number does not fit its column.
bool packRow(int i, char* line) {
  std::memset(line, ' ', kLaxLine);
  line[kLaxLine - 1] = '\n';
  const int32_t v[4] = {LAXopis.database[i], LAXopis.classifier[i], LAXopis.element[i], LAXopis.parameter[i]};
  for (int k = 0; k < 4; ++k)
    if (!putNumber(line, kCol[k], v[k], k < 3 ? kCol[k + 1] : kLaxLine - 1)) return false;
  return true;
}

// The digits at col: the value, or -1 when the column holds no digit.
int32_t getNumber(const char* line, int col) {
  if (line[col] < '0' || line[col] > '9') return -1;
  int32_t v = 0;
  for (int i = col; i < kLaxLine - 1 && line[i] >= '0' && line[i] <= '9'; ++i) v = v * 10 + (line[i] - '0');
  return v;
}

bool readLine(int fd, char* line) {
  return plat::read(fd, line, kLaxLine) == kLaxLine && line[kLaxLine - 1] == '\n';
}

}  // namespace

int PISZlax1(int fd) {
  if (LAXopis.n < 1 || LAXopis.n > kLaxRows) return -1;
  // Every line is packed before the first is written: a description that
  // cannot be stored leaves nothing behind that would read back as another.
  char lines[kLaxRows + 1][kLaxLine];
  std::memset(lines[0], ' ', kLaxLine);
  std::memcpy(lines[0], "LAX", 3);
  lines[0][kLaxLine - 1] = '\n';
  putNumber(lines[0], kCountCol, LAXopis.n, kLaxLine - 1);
  for (int i = 0; i < LAXopis.n; ++i)
    if (!packRow(i, lines[i + 1])) return -1;
  for (int i = 0; i <= LAXopis.n; ++i)
    if (plat::write(fd, lines[i], kLaxLine) != kLaxLine) return -1;
  return 0;
}

int CZYTlax1(int fd) {
  char line[kLaxLine];
  if (!readLine(fd, line) || std::memcmp(line, "LAX", 3) != 0) return -1;
  int n = getNumber(line, kCountCol);
  if (n < 1 || n > kLaxRows) return -1;
  // Statistics of one database keep only that database's rows.
  const int only = LAXrodz == 1 ? 0 : LAXrodz == 2 ? 1 : -1;
  for (int i = 0; i < n;) {
    if (!readLine(fd, line)) return -1;
    int32_t v[4];
    for (int k = 0; k < 4; ++k)
      if ((v[k] = getNumber(line, kCol[k])) < 0) return -1;
    if (v[0] > 1 || v[1] > 255 || v[2] > INT16_MAX || v[3] > INT16_MAX) return -1;
    if (only >= 0 && v[0] != only) {
      --n;
      continue;
    }
    LAXopis.database[i] = static_cast<uint8_t>(v[0]);
    LAXopis.classifier[i] = static_cast<uint8_t>(v[1]);
    LAXopis.element[i] = static_cast<int16_t>(v[2]);
    LAXopis.parameter[i] = static_cast<int16_t>(v[3]);
    LAXopis.classCount[i] = 0;
    LAXopis.currentClass[i] = 0;
    ++i;
  }
  LAXopis.n = static_cast<int16_t>(n);
  return n == 0 ? -1 : 0;
}

int PISZlaxNaz(const char* path) {
  char probe[kLaxLine];
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i)
    if (!packRow(i, probe)) return BLAN(60);  // "Błąd przy zapisywaniu opisu statystyki"
  const int fd = plat::open(path, O_RDWR | O_CREAT | O_EXCL, 0664);
  if (fd < 0) return BLAN(460);
  const int r = PISZlax1(fd);
  plat::close(fd);
  return r == 0 ? 0 : BLAN(60);
}

int CZYTlaxNaz(const char* path) {
  const int fd = plat::open(path, O_RDONLY);
  if (fd < 0) return BLAN(455);
  const int r = CZYTlax1(fd);
  plat::close(fd);
  return r == 0 ? 0 : BLAN(355);  // "Niepoprawny zbiór z opisem statystyki"
}

int PISZwynOtw(const char* path, bool truncate) {
  FDwyn = plat::open(path, O_RDWR | O_CREAT | (truncate ? O_TRUNC : O_EXCL), 0664);
  return FDwyn < 0 ? BLAN(460) : 0;  // "Nie można otworzyć zbioru wyjściowego"
}

int PISZwyn1(int count, int conversion) {
  char out[kWynLine + 64];
  int n = 0;
  int ends = count + 1;
  if (count < 0) {
    ends = ~count + 1;
  } else {
    for (; n < kWynLine && WYNlin[n]; ++n) {
      const int c = static_cast<uint8_t>(WYNlin[n]);
      out[n] = static_cast<char>(conversion == 1 || conversion == 2 ? KodZnak(c, conversion) : c);
    }
  }
  for (int i = 0; i < ends && n < static_cast<int>(sizeof out); ++i) out[n++] = '\n';
  const int32_t w = plat::write_text(FDwyn, out, static_cast<uint32_t>(n));
  return w == n ? 0 : -1;
}

int PISZwyn2() {
  if (FDwyn >= 0) plat::close(FDwyn);
  FDwyn = -1;
  return 0;
}

}  // namespace loans
