// The document editor.
#include "document/MODBUF.h"

int insrep = 0;

int MODBUF(int /*mode*/) {
  // There is no document to edit yet: the edit ends at once.
  return 68;
}
