#include "loans/lib/JOXLAX.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/DOS-EKR.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

namespace loans {

StatisticsDescription LAXopis{};
int LAXrodz = 0;
char WYNlin[kWynLine];
int FDwyn = -1;
int WYNtmp = 0;
int WYPtxt = 0;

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

// The digits at col: the value, or -1 when the column holds no digit or a
// number past any a row can hold (the row refused, never wrapped).
int32_t getNumber(const char* line, int col) {
  int32_t v = 0;
  const std::string_view rest(line + col, static_cast<size_t>(kLaxLine - 1 - col));
  return plat::number_digits(rest, INT32_MAX, &v) == plat::kNumberRead ? v : -1;
}

bool readLine(int fd, char* line) {
  return plat::read_input(fd, line, kLaxLine) == kLaxLine && line[kLaxLine - 1] == '\n';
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
    if (!plat::write_whole(fd, lines[i], kLaxLine)) return -1;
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

namespace {
// The results file could not be written (its message shown): the later
// writes of the run give up at once, and no second message comes.
bool wynBlad = false;
// The results file's path, removed as soon as a write of it fails (before
// the failure is said, at whose message a run may end): the results are
// whole or not there.
std::string wynPath;

void dropResults() {
  const int err = errno;
  if (!wynPath.empty()) plat::remove(wynPath);
  wynPath.clear();
  errno = err;
}
}  // namespace

int PISZwynOtw(const char* path, bool truncate) {
  wynBlad = false;
  FDwyn = plat::open(path, O_RDWR | O_CREAT | (truncate ? O_TRUNC : O_EXCL), 0664);
  wynPath = FDwyn < 0 ? "" : path;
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
  if (wynBlad) return -1;
  if (plat::write_whole_text(FDwyn, out, static_cast<uint32_t>(n))) return 0;
  wynBlad = true;
  dropResults();
  return BLANzapis(errno);
}

int PISZwyn2() {
  if (FDwyn >= 0 && plat::close(FDwyn) != 0 && !wynBlad) {
    wynBlad = true;
    dropResults();
    BLANzapis(errno);
  }
  FDwyn = -1;
  wynPath.clear();
  return wynBlad ? -1 : 0;
}

// ---- the file layer

namespace {

constexpr int kNameMax = 60;

const char* kindWords(int kind) {
  switch (kind) {
    case 0: return "z opisem statystyki";
    case 1: return "dla opisu statystyki";
    case 2: return MZ("z opisem monitów");
    case 3: return MZ("dla wyników statystyki");
    case 4: return "z tekstem skryptu";
    default: return "";
  }
}

// A leading '*': the rest of the name goes behind the books database's
// directory (its path up to and including the last backslash or colon, or
// the last slash of a path written the Linux way).
void intoBooksDirectory() {
  if (ROBtmp[0] != '*') return;
  char name[256];
  const size_t dir = plat::dir_length(NAZbaz, sizeof NAZbaz);
  std::memcpy(name, NAZbaz, dir);
  std::strncpy(name + dir, ROBtmp + 1, sizeof name - dir - 1);
  name[sizeof name - 1] = 0;
  std::strcpy(ROBtmp, name);
}

// The default extension: a trailing '.' is dropped and means none; a '.'
// among the last five characters keeps the name's own; else "." + ROZdom.
void defaultExtension() {
  if (ROZdom[0] == 0) return;
  const int n = static_cast<int>(std::strlen(ROBtmp));
  if (n > 0 && ROBtmp[n - 1] == '.') {
    ROBtmp[n - 1] = 0;
    return;
  }
  for (int i = n > 5 ? n - 5 : 0; i < n; ++i)
    if (ROBtmp[i] == '.') return;
  char* end = ROBtmp + n;
  *end++ = '.';
  for (int i = 0; i < 3 && ROZdom[i]; ++i) *end++ = ROZdom[i];
  *end = 0;
}

}  // namespace

int CZYTnaz1(int a, int kind) {
  CLREKRj(a, a + 2);  // rows a and a + 1
  for (;;) {
    CLREKRi(a + 2);
    const char* words = kindWords(kind);
    EKRpri1(a * 100, MZ("Podaj nazwę zbioru"));
    EKRpri1(a * 100 + 19, words);
    EKRpri1(a * 100 + 19 + static_cast<int>(std::strlen(words)), MZ(", ewent. z \"*\" na początku"));
    EKRpri1((a + 1) * 100 + 10, MZ("(\"?\" - help, \"Enter\" - rezygnować):"));
    GOTOXY2((a + 2) * 100);
    char answer[kNameMax + 2] = {};
    if (scanjw(answer, kNameMax) == 0) return -1;
    if (std::strchr(answer, ' ')) {
      BLAN(265);  // "Nazwa zawiera spację"
      continue;
    }
    std::strcpy(ROBtmp, answer);
    intoBooksDirectory();
    const int n = static_cast<int>(std::strlen(ROBtmp));
    if (n > 0 && ROBtmp[n - 1] == '?') {
      HLPdir();
      continue;
    }
    defaultExtension();
    // Looked at without waiting: a pipe or a device under the name is
    // there, and refused by the open that reads it (WEJope).
    const int fd = plat::open_plain(ROBtmp);
    if (fd >= 0) {
      plat::close_settled(fd);
      return 1;
    }
    if (plat::not_plain(errno)) return 1;
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    BLAN(35);  // "Błąd przy otwieraniu zbioru"
  }
}

int WEWYotw(int a, int kind) {
  for (;;) {
    const int c = CZYTnaz1(a, kind);
    if (c == -1 || c == 2) return -1;
    if (c != kind % 2) {
      if (c == 0) return WYPope(kind == 3 ? 0 : kWypRaw);
      return WEJope();
    }
    BLAN(kind % 2 ? 580 : 375);  // "Taki zbiór istnieje" / "Nie ma takiego zbioru"
  }
}

int WYPope(int flags) {
  const int fd = plat::open(ROBtmp, O_RDWR | O_CREAT | ((flags & kWypTrunc) ? O_TRUNC : 0), 0664);
  if (fd < 0) return BLAN(460);  // "Nie można otworzyć zbioru wyjściowego"
  WYPtxt = (flags & kWypRaw) ? 0 : 1;
  return fd;
}

int WEJope() {
  const int fd = plat::open_plain(ROBtmp);
  return fd < 0 ? BLAwejN(455, ROBtmp) : fd;  // "Nie można otworzyć zbioru wejściowego"
}

int RDFDwe(char* buffer, int size) {
  if (size <= 0) return 0;
  const int32_t n = plat::read_input(FDwe, buffer, static_cast<uint32_t>(size - 1));
  if (n < 0) {
    BLAN(errno == EBADF ? 20 : 185);
    buffer[0] = 0;
    return 0;
  }
  buffer[n] = 0;
  return n;
}

int PISZwyn0(int row) {
  if (WYNtmp) {
    std::strcpy(ROBtmp, "tmp.wyn");
    return PISZwynOtw(ROBtmp, true);
  }
  std::memcpy(ROZdom, "wyn", 4);
  const int fd = WEWYotw(row, 3);
  if (fd < 0) return -1;
  FDwyn = fd;
  wynPath = ROBtmp;
  wynBlad = false;
  return 0;
}

int PISZlax(int row) {
  CLREKRj(20, 25);  // rows 20-24
  // Refused before a name is asked: no file is made for a description that
  // cannot be stored.
  char probe[kLaxLine];
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i)
    if (!packRow(i, probe)) return BLAN(60);
  std::memcpy(ROZdom, "lax", 4);
  const int fd = WEWYotw(row, 1);
  if (fd < 0) return -1;
  const std::string path = ROBtmp;
  int r = PISZlax1(fd);
  if (plat::close(fd) != 0) r = -1;
  if (r == 0) return 0;
  // A description the disk did not take whole is not left to be read back
  // as a shorter one.
  const int err = errno;
  plat::remove(path);
  errno = err;
  return BLAN(60);  // "Błąd przy zapisywaniu opisu statystyki"
}

int CZYTlax() {
  CLREKRj(20, 25);  // rows 20-24
  std::memcpy(ROZdom, "lax", 4);
  const int fd = WEWYotw(6, 0);
  if (fd < 0) return -1;
  const int r = CZYTlax1(fd);
  plat::close_settled(fd);
  return r == 0 ? 0 : BLAN(355);  // "Niepoprawny zbiór z opisem statystyki"
}

}  // namespace loans
