// Import driver: the options dialog, storing documents by number or by an
// identifier, replacing and merging, the hierarchy of a MARC import, the
// journal restarts, the counts and the log.
#include <string>

#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"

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
