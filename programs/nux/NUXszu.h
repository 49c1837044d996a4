// The parts of the stored-questions editor that the tests call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/description.h"

// The operator typed for a question row (one or two characters; one gets a
// blank as its second): 0 with the two bytes stored ("@*" and "^*" as
// "@@" and "^^"), or 1160 when the kind or number does not take it.
int NUXszOp(int kind, int number, const char* typed, uint8_t out[2]);

// A database's names by number: its indexes (by IndexTable entry, "" for
// an entry not in use) and its elements (a field's name, a subfield's as
// its field's name, 0x1F and its own).
struct NameTables {
  std::vector<std::string> indexes;
  std::vector<std::string> elements;
};
// The names of the description in memory (OPIstr, mask 0 in OPInaz) with
// the given index table.
NameTables NUXszNames(const IndexTable& indexes);

// A question entry (116 bytes) of the database `from` made to name the
// same indexes and elements in the database `to`: each index and element
// row takes the number of its namesake; a row without one is dropped (an
// entry left without rows becomes empty).  The number of rows dropped.
int NUXszMap(uint8_t* entry, const NameTables& from, const NameTables& to);
