// The fuzz target of DAQ's import readers (fuzz_readers.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

int fuzzDaqReaders(const uint8_t* data, size_t size);
// Records laid out so far (what the replay reports).
extern long fuzzDaqRecords;
