// The start screen of substituted keys and the code-page tests of the
// screen and of the keyboard.
#pragma once

// The start screen; with 0 also the display test and, when that found a
// code page, the keyboard test.  Returns 0.
int TestKod(int start_only);
// The display test: 0 when a code page was chosen, -1 when none reads well.
int TestKodM();
// The keyboard test.
int TestKodK();
// The raw key-code display.
int TestKodK1();
