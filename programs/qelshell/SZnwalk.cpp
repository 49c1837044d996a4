// The walk through the documents from a number asked for: forward, back
// at the end, until a browse screen ends it; and the question of the number.
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

void SZnpyt(int32_t documents) {
  while (!wskmen2) {
    CLREKR();
    EKRpri1(1200, MZ("Podaj #M(\"*\" - ostatni dokument, #C"));
    nrdok = 0;
    if (scanjwnL(1300, 3) < 0) {
      nrdok = documents;
      SZnA();
    }
    if (nrdok <= 0) break;
    SZnwalk();
  }
}

void SZnwalk() {
  KIERsz = 1;
  ktory = 0;
  ILEop = 0;
  int shown = 0;
  for (;;) {
    const int r = SZUnr();
    if (r == 67) return;
    if (r == -1 && shown == 0) {
      BLAN(260);
      return;
    }
    if (r != 0) {
      BLAN(230);
      ILEop = 0;
      shown = 0;
      KIERsz = -KIERsz;
    } else {
      ++shown;
      int d = KIERsz, k = 0;
      const int key = WYPdok(&d, &k);
      if (key == scanOf(kKeyF10) || key == scanOf(kKeyF9) || wskmen2) return;
      ILEop = k;
      if (d == 0) continue;
      KIERsz = d;
    }
    nrdok += KIERsz;
  }
}
