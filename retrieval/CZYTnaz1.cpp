// The file-name prompt of the exchange dialogs and the key scripts.  Alone
// in its file: a program that asks no file names (GOZ) defines CZYTnaz1
// itself, and this member is then never linked.
#include "retrieval/WEWY1.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/BLADY.h"
#include "storage/ascii.h"

int CZYTnaz1(int row, int kind, int explain) {
  for (;;) {
    CLREKRj(row, row + 2);
    int w = EKRpri1(row * 100, "Nazwa zbioru ");
    w += EKRpri1(row * 100 + w, CZYTrodz(kind));
    EKRpri1(row * 100 + w, MZ(" (ewent. \"@\" lub \"*\" na początku, #C:"));
    if (explain) {
      EKRpri1(2200, MZ("\"@\" oznacza: nazwa taka jak baza"));
      EKRpri1(2300, MZ("\"*\" oznacza: dopisz na początku ścieżkę do bazy"));
    }
    GOTOXY2(((row + 1) * 100) | 0x1000);
    const int n = scanjw(ROBtmp, 260);
    if (explain) CLREKRj(22, 24);
    if (n == 0) return -1;
    if (std::strchr(ROBtmp, ' ')) {
      BLAN(250);
      continue;
    }
    // The extension is the name's own: a dot in a directory above it
    // ("X.BAZ\\NOTATKI") is part of that directory's name.
    const size_t len = std::strlen(ROBtmp);
    const size_t at = plat::ext_dot(ROBtmp, len);
    const char* dot = at < len ? ROBtmp + at : nullptr;
    if (n >= 4 && dot && std::strlen(dot) >= 4) {
      const char ext[4] = {asciiUpper(dot[1]), asciiUpper(dot[2]),
                           asciiUpper(dot[3]), 0};
      if (!std::strcmp(ext, "BAZ") || !std::strcmp(ext, "IND") || !std::strcmp(ext, "ORG")) {
        BLAN(1390);
        continue;
      }
    }
    CZYTnaz2();
    CZYTnaz3();
    // Whether the file is there: opened without waiting, so that a pipe
    // nobody writes does not hold the prompt (what the file must be is
    // for its reader to say).
    const int h = plat::open(ROBtmp, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (h >= 0) {
      plat::close_settled(h);
      return 1;
    }
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    BLAN(45);
    return 2;
  }
}
