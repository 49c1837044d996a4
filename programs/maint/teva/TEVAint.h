// What TEVA's modules share besides TEVA.h.
#pragma once

#include <cstdint>

// tmp.zaz while a database is open, -1 closed.
extern int FDwlZ;

// Whether element e of the authority database of this cycle is a subfield.
bool authoritySubfield(int32_t e);

// A document or field occurrence beyond the exchange's work areas.
struct WorkAreaFull {};
