// The macro player: the next key of the macro being replayed.  Alone in its
// file: a program whose macros know other codes (QELD) defines getznM
// itself, and this member is then never linked.
#include <cstdlib>
#include <cstring>

#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "platform/console.h"

int getznM() {
  if (MACsta & 8) return -1;
  const bool stop = MACsta & 4;
  MACsta &= ~4;
  const int size = static_cast<int>(sizeof HLPbuf);
  if (MAClicD < 0 && (MAClic < 0 || MAClic >= size || HLPbuf[MAClic] == 0)) {
    MACsta = 0;
    MAClic = 0;
    return -1;
  }
  // Keys typed during the replay: F10 gets through, the rest is dropped.
  while (plat::kbhit()) {
    int c = plat::getch();
    int ext = (c == 0 || (c == 224 && plat::kbhit())) ? plat::getch() : -1;
    if (ext == 68) return -68;
  }
  if (stop) return -59;
  for (;;) {
    if (MAClicD >= 0) {
      int c = static_cast<unsigned char>(MACtekst[MAClicD]);
      if (c != 0 && MAClicD < 40) {
        ++MAClicD;
        if (MAClicD >= 40 || MACtekst[MAClicD] == 0) MAClicD = -1;
        return c;
      }
      MAClicD = -1;  // an empty expansion: go on with the next entry
    }
    if (MAClic < 0 || MAClic + 1 >= size || HLPbuf[MAClic] == 0) {
      MACsta = 0;
    MAClic = 0;
      return -1;
    }
    if (HLPbuf[MAClic] == 3 && MAClic + 3 < size) {
      unsigned char* loop = HLPbuf + MAClic;
      if (loop[3] == 0) {
        loop[3] = loop[2];
        MAClic += 4;
      } else {
        --loop[3];
        MAClic -= 2 * loop[1];
        if (MAClic < 0) MAClic = 0;
      }
      if (MAClic + 1 >= size || HLPbuf[MAClic] == 0) {
        MACsta = 0;
    MAClic = 0;
        return -1;
      }
    }
    int kind = HLPbuf[MAClic];
    int code = HLPbuf[MAClic + 1];
    MAClic += 2;
    if (kind == 2) return -code;
    if (kind != 1) {
      // Not an entry of a macro text: the macro ends here.
      MACsta = 0;
    MAClic = 0;
      return -1;
    }
    switch (code) {
      case 250: {
        int n = BDAT(MACtekst, DATjak);
        MACtekst[n] = 0;
        MAClicD = 0;
        continue;
      }
      case 248:
      case 247: {
        int n = BDAT(MACtekst, 8);
        MACtekst[n] = 0;
        MAClicD = code == 247 ? 2 : 0;
        continue;
      }
      case 245:
        BTIM(MACtekst);
        MACtekst[9] = 0;
        MAClicD = 0;
        continue;
      case 244: {
        char name[41];
        int n = 0;
        while (MAClic + 1 < size && HLPbuf[MAClic] != 0) {
          int k = HLPbuf[MAClic], c = HLPbuf[MAClic + 1];
          MAClic += 2;
          if (k == 1 && c == 244) break;
          if (n < 40) name[n++] = static_cast<char>(c);
        }
        name[n] = 0;
        const char* value = n > 0 ? std::getenv(name) : nullptr;
        if (value) {
          std::strncpy(MACtekst, value, 40);
          MACtekst[40] = 0;
          MAClicD = 0;
        }
        continue;
      }
      case 249:
      case 251:
      case 252:
      case 253:
        MACsta &= ~2;
        return -1;
      default:
        return code;
    }
  }
}
