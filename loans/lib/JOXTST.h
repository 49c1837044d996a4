// The code-page self-test of the loans programs: which of the four code
// pages the screen shows correctly and which one the keyboard produces.
// The screens and the answers are the core's (console/TESTKOD.h); the
// loans programs run them without the start screen of substituted keys,
// with their texts in Mazovia, and go back to their first menu item.
#pragma once

namespace loans {

// With skip non-zero 0 at once; otherwise the screen test and, when it
// chose a code page, the keyboard test; the screen put back.  0.
int TestKod(int skip);

}  // namespace loans
