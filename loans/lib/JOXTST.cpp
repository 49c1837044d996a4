#include "loans/lib/JOXTST.h"

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/TESTKOD.h"
#include "loans/lib/JOXLST.h"

namespace loans {

int TestKod(int skip) {
  if (skip) return 0;
  // The tests' texts are Mazovia: the text code page is Mazovia meanwhile.
  const int8_t keepM = wsklitM;
  wsklitM = 0;
  unsigned char save[4000];
  EKRscaTb(save);
  CLREKR();
  if (::TestKodM() == 0) ::TestKodK();
  wsklitM = keepM;
  NRoper = 1;
  KURSOR(0);
  EKRdisTb(save);
  return 0;
}

}  // namespace loans
