// The version banner shown at the top of the programs' main screens.
#pragma once

// "System" and the running program's word, spaced, with the version, on
// row 0 from column 18; the word in the intense attribute at column 25.
int WERSJA();
