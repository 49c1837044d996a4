// The loan browser: see JOXOGL.h.
#include "loans/lib/JOXOGL.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/CzytJox.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHIS.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXMEN.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXSZU.h"

namespace loans {

namespace {

// The loan shown: its book and reader identifiers.
uint8_t OGLsyg[kIdLen], OGLide[kIdLen];

// Takes the loan shown again, exactly (the look-ups of the documents move
// the lw image).
int again() {
  std::memcpy(PTRsygWL, OGLsyg, kIdLen);
  return CzytJoxL('E');
}

}  // namespace

int OGLekr2(int side) {
  const int rc = HISdok(side, side == 0 ? OGLsyg : OGLide, OGLsyg, 0);
  if (rc == -1) BLAN(65);  // not found (not read: shown already)
  return rc == 0 ? 0 : -1;
}

int OGLekr1() {
  std::memcpy(OGLsyg, PTRsygWL, kIdLen);
  std::memcpy(OGLide, PTRideWL, kIdLen);
  OGLekr2(0);
  OGLekr2(1);
  if (again() != 0) return 0;
  CLREKR1O(23, 58, 18, 23);
  DISPjoxW(1825, 'l');
  return 0;
}

int OGLekr3(int side, int key) {
  EKRllpp = side;
  OPIust(side);
  USTpanel(side);
  return MAS(key);
}

int OGLekr4() {
  for (;;) {
    const int k = getzn("*", "*", 2);
    const int a = HLPprz(k, "ogl");
    if (a < 3) return a;
    switch (k) {
      case kKeyF2:
      case kKeyF3: {
        EKRpri1(2429, "Lewa czy Prawa strona");
        int s = 0;
        while (s != 'L' && s != 'P') s = getzn("LP", "", 2);
        CLREKRi(24);
        // LewPra 1: the books panel on the left.
        const bool left = s == 'L';
        const int side = (left == (LewPra != 0)) ? 0 : 1;
        OGLekr3(side, k);
        return 3;
      }
      default: break;
    }
  }
}

int OGLekr() {
  MENU21();
  char mode = 'A';
  bool shown = false;
  for (;;) {
    if (CzytJoxL(mode) != 0) {
      BLAN(235);
      // The last loan stays on the screen, and the next step goes from it.
      if (shown) again();
    } else {
      OGLekr1();
      shown = true;
    }
    for (;;) {
      const int a = OGLekr4();
      if (a == 0) return 0;
      if (a == -1) return -1;
      if (a == 3) {
        // The same loan in the panel's new mask.
        MENU21();
        if (shown && again() == 0) OGLekr1();
        continue;
      }
      mode = a == 1 ? 'N' : 'P';
      if (!shown) mode = a == 1 ? 'A' : 'Z';
      break;
    }
  }
}

}  // namespace loans
