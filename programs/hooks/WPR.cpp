// The document action Enter: no document entered (a count of 0).
// The default for a program that gives it no body (CMakeLists.txt here).

#include <cstdint>

int WPR(int32_t) { return 0; }
