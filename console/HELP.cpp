// Help files, information pages and pick-lists.
#include "console/HELP.h"

#include "storage/BLADY.h"

int HLPstr(int /*kind*/) {
  // No structure is loaded yet to pick from: nothing is chosen.
  ROBtmp[0] = 0;
  return 0;
}
