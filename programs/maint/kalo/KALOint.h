// What KALO's modules share besides KALO.h.
#pragma once

#include "storage/description.h"

// The authority database's structure, kept after the catalogue's is read
// again; F8 marks the elements of its source index in it.
extern StructureTable EOPIstr;
