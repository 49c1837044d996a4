// The document list's display of the document in the record buffer:
// nothing appended.
// The default for a program that gives it no body (CMakeLists.txt here).

int LISdsp3() { return 0; }
