// The libFuzzer entry of the macro-file reader's fuzz target.
#include <cstddef>
#include <cstdint>

int fuzzMacroFile(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzMacroFile(data, size); }
