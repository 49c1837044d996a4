// A loans file as text, for golden files: its six indexes in key order
// (then by reference), identifiers decoded, the fields of each entry and of
// the loan block named.  Identifiers and comments are shown in UTF-8.
#pragma once

#include <string>

namespace loanstest {

// The dump of the loans file at path (opened read-only and closed again);
// "" when it cannot be opened.
std::string dumpJox(const std::string& path);

}  // namespace loanstest
