// Exchange layer: file names and document-number lists.
#include "retrieval/WEWY1.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "console/MENU.h"

char ROZdom[4];
int FDwy = -1;

int FDlis = -1;
int NrWyst = 0;
int OczyQ = 0;

// Stand-ins, weak until key-list files and keystroke-buffer files are built
// here: no key list yields a document and no buffer file is loaded.
__attribute__((weak)) int LISnrC3(int32_t* /*number*/) { return -1; }
__attribute__((weak)) int BUFrobC(const char* /*name*/) { return -1; }
__attribute__((weak)) int CZYTnazW(int /*kind*/) { return -1; }
// No export running: no selection, the STANDARD form.
__attribute__((weak)) int RodSzu = 0;
__attribute__((weak)) int RDwy = 0;

namespace {

// The file-kind texts shown after "Nazwa zbioru "; even kinds are inputs.
const char* const kKinds[15] = {
    MZ("wejściowego"), MZ("wyjściowego"), MZ("z listą dok."), MZ("na listę dok."),
    MZ("do importu"),  MZ("do eksportu"), MZ("z kryterium"),  MZ("dla kryterium"),
    MZ("z buforami"),  MZ("dla buforów"), MZ("do wpisania"),  "",
    MZ("ze skryptem"), MZ("wyj. \"jest\""), MZ("wyj. \"brak\""),
};

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

int CZYTnaz1(int row, int kind, int explain) {
  const char* what = (kind >= 0 && kind < 15) ? kKinds[kind] : "";
  for (;;) {
    CLREKRj(row, row + 2);
    int w = EKRpri1(row * 100, "Nazwa zbioru ");
    w += EKRpri1(row * 100 + w, what);
    EKRpri1(row * 100 + w, MZ(" (ewent. \"@\" lub \"*\" na początku, #C:"));
    if (explain) {
      EKRpri1(2200, MZ("\"@\" oznacza: nazwa taka jak baza"));
      EKRpri1(2300, MZ("\"*\" oznacza: dopisz na początku ścieżkę do bazy"));
    }
    GOTOXY2(((row + 1) * 100) | 0x1000);
    int n = scanjw(ROBtmp, 260);
    if (explain) CLREKRj(22, 24);
    if (n == 0) return -1;
    if (std::strchr(ROBtmp, ' ')) {
      BLAN(250);
      continue;
    }
    const char* dot = std::strrchr(ROBtmp, '.');
    if (n >= 4 && dot && std::strlen(dot) >= 4) {
      char ext[4] = {static_cast<char>(upper(dot[1])), static_cast<char>(upper(dot[2])),
                     static_cast<char>(upper(dot[3])), 0};
      if (!std::strcmp(ext, "BAZ") || !std::strcmp(ext, "IND") || !std::strcmp(ext, "ORG")) {
        BLAN(1390);
        continue;
      }
    }
    if (ROBtmp[0] == '*') {
      // The directory of the current database in front of the name.
      int dir = 0;
      for (int i = 0; i < NAZbazDL && NAZbaz[i]; ++i)
        if (NAZbaz[i] == '\\' || NAZbaz[i] == ':') dir = i + 1;
      char name[256];
      std::strncpy(name, ROBtmp + 1, sizeof name - 1);
      name[sizeof name - 1] = 0;
      std::memcpy(ROBtmp, NAZbaz, static_cast<size_t>(dir));
      size_t room = sizeof ROBtmp - 1 - static_cast<size_t>(dir);
      size_t len = std::min(std::strlen(name), room);
      std::memcpy(ROBtmp + dir, name, len);
      ROBtmp[static_cast<size_t>(dir) + len] = 0;
    } else if (ROBtmp[0] == '@') {
      std::strncpy(ROBtmp, NAZbaz, sizeof ROBtmp - 1);
      ROBtmp[sizeof ROBtmp - 1] = 0;
    }
    if (ROZdom[0]) {
      size_t len = std::strlen(ROBtmp);
      if (len > 0 && ROBtmp[len - 1] == '.') {
        ROBtmp[len - 1] = 0;
      } else {
        bool has = false;
        for (size_t i = len >= 4 ? len - 4 : 0; i < len; ++i)
          if (ROBtmp[i] == '.') has = true;
        if (!has && len + 4 < sizeof ROBtmp) {
          ROBtmp[len] = '.';
          std::memcpy(ROBtmp + len + 1, ROZdom, 3);
          ROBtmp[len + 4] = 0;
        }
      }
    }
    int h = plat::open(ROBtmp, O_RDONLY);
    if (h >= 0) {
      plat::close(h);
      return 1;
    }
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    BLAN(45);
    return 2;
  }
}

int WEWYotw(int row, int kind) {
  const bool output = (kind & 1) != 0;
  for (;;) {
    const int r = CZYTnaz1(row, kind, 0);
    if (r == -1 || r == 2) {
      CLREKRj(row, row + 3);
      return r;
    }
    if (output && r == 1) {
      BLAN(590);
      continue;
    }
    if (!output && r == 0) {
      BLAN(285);
      continue;
    }
    break;
  }
  CLREKRj(row, row + 3);
  if (output) {
    // Created exclusively: a file that appeared since the test is not
    // written over.
    FDwy = plat::open(ROBtmp, O_WRONLY | O_CREAT | O_EXCL, 0664);
    if (FDwy < 0) {
      FDwy = -1;
      BLAN(355);
      return -1;
    }
    return 0;
  }
  FDwe = plat::open(ROBtmp, O_RDONLY);
  if (FDwe < 0) {
    FDwe = -1;
    BLAN(350);
    return -1;
  }
  return 0;
}

// ------------------------------------------------ document-number lists

int LISnrC2() {
  unsigned char c;
  if (FDlis < 0 || plat::read(FDlis, &c, 1) != 1) return -1;
  if (c >= '0' && c <= '9') return c - '0';
  return c == '/' ? -2 : -3;
}

namespace {

// Digits of FDlis after the first one: the value, capped at the largest
// document number; *after gets the character that ended them.
int32_t restOfNumber(int first, int* after) {
  int64_t v = first;
  int c;
  while ((c = LISnrC2()) >= 0) v = std::min<int64_t>(v * 10 + c, INT32_MAX);
  *after = c;
  return static_cast<int32_t>(v);
}

}  // namespace

int LISnrC1(int32_t* number, int occurrences) {
  NrWyst = 0;
  int c;
  do {
    c = LISnrC2();
    if (c == -1) return -1;
  } while (c < 0);
  int after;
  *number = restOfNumber(c, &after);
  if (occurrences && after == -2) {
    const int first = LISnrC2();
    if (first >= 0) NrWyst = restOfNumber(first, &after);
  }
  return 0;
}

int LISnrC(int mode) {
  if (FDlis >= 0) plat::close(FDlis);
  FDlis = plat::open(ROBtmp, O_RDONLY);
  if (FDlis < 0) {
    FDlis = -1;
    BLAN(350);
    return -1;
  }
  if (mode == 2) return 0;
  // A program that keeps no document list has nothing to fill.
  if (LISTA == nullptr) {
    plat::close(FDlis);
    FDlis = -1;
    return 0;
  }
  if (mode == 0 || LISPOL < 0) LISPOL = 0;
  LISwsk = 1;
  std::unordered_set<int32_t> held;
  for (int i = 0; i < LISPOL; ++i) held.insert(LISTA[i]);
  int32_t n;
  while (LISnrC1(&n, 0) == 0) {
    if (held.count(n)) continue;
    if (LISPOL >= LIPlis) {
      BLAN(575);
      break;
    }
    LISTA[LISPOL++] = n;
    held.insert(n);
  }
  plat::close(FDlis);
  FDlis = -1;
  return 0;
}

// Until the keystroke-buffers file is linked: nothing is saved or loaded.
__attribute__((weak)) int BUFrob(int /*save*/) { return -1; }
