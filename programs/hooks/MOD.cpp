// The document action Modify: nothing modified.
// The default for a program that gives it no body (CMakeLists.txt here).

int MOD() { return 0; }
