// Where the ISO 2709 leader lives in the structure: nowhere set.
// The default for a program that gives it no body (CMakeLists.txt here).

int USTLDR() { return 0; }
