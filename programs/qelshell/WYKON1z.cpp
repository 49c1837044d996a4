// The settings every database cycle starts from, in the cataloguing
// program and the maintenance programs alike: no list, no tables of
// options read yet, no mask barred, the print and menu defaults.
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/DRUK.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"

void WYKON1z() {
  OPIkhwL = TABsynL = TabKhw0 = TABinnL = 0;
  LISPOL = 0;
  LISwsk = 0;
  DATjak = -1;
  TABaut[0] = -1;
  WARmm = -1;
  nrmas0 = -1;
  NRszu = -1;
  FDsem = -1;
  NRoper = 1;
  DRUdlw = 60;
  DRUods = 2;
  llind[0] = 64;
  wskmen0 = 512;
  wskmen1 = 0x4000;
  std::memset(MISTA, 0, sizeof MISTA);
}
