// The walk through the documents from a number asked for: forward, back
// at the end, until a browse screen ends it.
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "document/BUFOR.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/SZU.h"
#include "retrieval/WYPDOK.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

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
