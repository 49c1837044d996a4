// The hook functions the core library calls, as a program without any use
// for them defines them.  Test programs and test executables link this set
// (target qeltesthooks).  Every one is weak: a test program that needs a
// hook to do something (show a title, record the calls) defines that one
// itself and takes the rest from here.
#include <cstdint>

#define QEL_TEST_HOOK __attribute__((weak))

QEL_TEST_HOOK int USTLDR() { return 0; }
QEL_TEST_HOOK int MENUpro() { return 0; }
QEL_TEST_HOOK int OPRBsynT() { return -1; }
QEL_TEST_HOOK int OPRBUFi1a(int) { return 0; }
QEL_TEST_HOOK int MOD() { return 0; }
QEL_TEST_HOOK int SKR() { return -1; }
QEL_TEST_HOOK int WPR(int32_t) { return 0; }
QEL_TEST_HOOK int LISdsp3() { return -1; }
QEL_TEST_HOOK int INDram() { return 0; }
QEL_TEST_HOOK int OPRBUFi3() { return 68; }
QEL_TEST_HOOK int CzytISO() { return 0; }
QEL_TEST_HOOK int ISOczytN() { return 0; }
QEL_TEST_HOOK int SprDupl(int) { return 0; }
QEL_TEST_HOOK int OPRBUFi() { return 68; }
QEL_TEST_HOOK int PIN() { return 0; }
QEL_TEST_HOOK int WYPnind() { return 0; }
QEL_TEST_HOOK int OPRBsynX2(int, int, int) { return 0; }
QEL_TEST_HOOK int XOPRkey4() { return 0; }
// The import driver's reader and batch choice: no input, no batch.
QEL_TEST_HOOK int WPRjedc() { return -1; }
QEL_TEST_HOOK int WPRbjak() { return -1; }
