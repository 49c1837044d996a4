// Support of the storage fuzz targets: a private working directory (on
// tmpfs when there is one, removed with everything in it at exit), files
// put from the input, checks that abort with a message, and a small random
// sequence seeded from the input so that every run of an input is the same.
#pragma once

#include <cstddef>
#include <cstdint>

// The targets, one input each: nothing may crash, hang or grow a file
// without bound.
int fuzzBlockFile(const uint8_t* data, size_t size);
int fuzzIndexFile(const uint8_t* data, size_t size);
int fuzzDescription(const uint8_t* data, size_t size);

namespace fuzzwork {

// Makes the working directory the current one (the first call only).
void enter();
// Writes n bytes as the whole file name.
void put(const char* name, const uint8_t* p, size_t n);
void drop(const char* name);
bool exists(const char* name);
// The file's length, -1 when it does not exist.
int64_t length(const char* name);
// Aborts with "storage fuzz: what" unless ok.
void check(bool ok, const char* what);
// The random sequence: seeded from the whole input.
void seed(const uint8_t* data, size_t size);
uint32_t next();

}  // namespace fuzzwork
