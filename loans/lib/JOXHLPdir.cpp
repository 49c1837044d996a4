// Stand-in until the loans help module lists a directory without a shell:
// the name prompt's "?" shows only the end key and waits for Esc.
#include "console/DOS-EKR.h"
#include "console/keys.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXLAX.h"

namespace loans {

__attribute__((weak)) int HLPdir() {
  EKRpri2(2400, " Esc ");
  EKRpri1(2405, "koniec");
  while (getzn("*", "*", 0) != kKeyEsc) {
  }
  CLREKRi(24);
  return 0;
}

}  // namespace loans
