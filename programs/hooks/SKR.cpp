// The document action Delete: nothing deleted.
// The default for a program that gives it no body (CMakeLists.txt here).

int SKR() { return 0; }
