// The libFuzzer entry of the description reader's fuzz target.
#include <cstddef>
#include <cstdint>

int fuzzHtmlDescription(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzHtmlDescription(data, size); }
