// The editor's Ctrl+F9, the next ISO 2709 record appended to the
// document: nothing appended.
// The default for a program that gives it no body (CMakeLists.txt here).

int CzytISO() { return 0; }
