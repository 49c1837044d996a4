// What KALO's modules share besides KALO.h.
#pragma once

#include "storage/description.h"

// The authority database's structure, kept after the catalogue's is read
// again; F8 builds the keys of its source index's elements by it.
extern StructureTable EOPIstr;
// The authority database's index table as stored (its own numbering).
extern IndexTable EOPIind;
