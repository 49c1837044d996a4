// Export writer and import driver.
#include "retrieval/WEWY2.h"

#include <string>

#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"

// Stand-ins, weak until the export writer and import driver are built here:
// their settings at the defaults, no import running.
__attribute__((weak)) int32_t yyy = 0;
__attribute__((weak)) char SEPwe[4] = {'0', '0', '1', 0};
__attribute__((weak)) int EKSdlw = 80;
__attribute__((weak)) int WskSygnMod = 0;

int NrKol = 0;
int RDimp = 0;

namespace {

// The texts of the import kinds as the log names them.
const char* const kKindNames[6] = {
    MZ("pełny (z indeksami)"),          MZ("skrócony (bez indeksów)"), MZ("wymiana lub dopisanie dokumentu"),
    MZ("dopisanie pól lub dokumentu"), MZ("wymiana dokumentu"),       MZ("dopisanie pól"),
};

}  // namespace

int WEJlog(int fromDatabase) {
  if (BLwe != 2) return 0;
  std::string line = "Import \"";
  line += kKindNames[RDimp >= 0 && RDimp < 6 ? RDimp : 0];
  if (fromDatabase) {
    line += "\" z bazy: ";
    line += reinterpret_cast<const char*>(BUFOR + kNameBaz);
  } else {
    line += "\" ze zbioru: ";
    line += ROBtmp;
  }
  LOGwpi(0, line.c_str(), 0);
  return 0;
}
