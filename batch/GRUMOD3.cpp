// Batch list modification: document tests, hierarchy links and dates,
// special bibliographic actions.
#include "batch/GRUMOD3.h"

#include "console/DOS-GET.h"
#include "storage/BLADY.h"
#include "storage/BAZAD.h"

// Stand-ins, weak until the document tests, the hierarchy and dates
// operations and the special actions are built here: their dialogs are left
// at once and their steps change nothing.
__attribute__((weak)) int LIStst0() { return -1; }
__attribute__((weak)) int LIStst3() { return -1; }
__attribute__((weak)) int LISsys0() { return -1; }
__attribute__((weak)) int LISwia3() { return -1; }
__attribute__((weak)) int LISwia5() { return 0; }
__attribute__((weak)) int LISiba3() { return -1; }
__attribute__((weak)) int LISspeX1() { return -1; }
// Until the report question is drawn here it takes its key unseen: E the
// screen, R the session log, Enter leaves.
__attribute__((weak)) int LISsyg(int) {
  const int key = getzn("ER\n", "", 2);
  BLwe1 = 0;
  BLwe = 1;
  if (key == 10) return -1;
  if (key == 'R') {
    if (OTWlog() != 0) return -1;
    BLwe = 2;
  }
  return 0;
}
__attribute__((weak)) int LISspeX3() { return -1; }
__attribute__((weak)) int LISspeX9() { return 0; }
