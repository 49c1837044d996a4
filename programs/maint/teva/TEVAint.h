// What TEVA's modules share besides TEVA.h.
#pragma once

#include <cstdint>
#include <string>

// tmp.zaz while a database is open, -1 closed.
extern int FDwlZ;
// Appends a piece of the list of changed documents to tmp.zaz, whole or not
// at all; the first failure is said (BLAwewy) and nothing more is written.
void TEVAlis(const std::string& s);

// Whether element e of the authority database of this cycle is a subfield.
bool authoritySubfield(int32_t e);

// A document or field occurrence beyond the exchange's work areas.
struct WorkAreaFull {};
