// The libFuzzer entry of one storage fuzz target, chosen when the fuzzer is
// built (-DQEL_FUZZ_TARGET=fuzzIndexFile, for instance).
#include "fuzzwork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return QEL_FUZZ_TARGET(data, size); }
