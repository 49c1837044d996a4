// The editor's Shift+F9, the settings of ISO 2709 input: none.
// The default for a program that gives it no body (CMakeLists.txt here).

int ISOczytN() { return 0; }
