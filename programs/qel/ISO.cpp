// Stand-ins, weak until ISO 2709 input in the editor is built here: no
// record to load, no leader to find.
#include "document/MODBUF.h"
#include "storage/BAZAD.h"

__attribute__((weak)) int CzytISO() { return 0; }
__attribute__((weak)) int ISOczytN() { return 0; }
__attribute__((weak)) int USTLDR() { return 0; }
