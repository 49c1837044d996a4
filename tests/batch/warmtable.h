// A table of strings for the option menu whose keys row has the line end
// inside it ("ETRPDX\nW": the last key stands on a row of its own), used
// in-process and by lisprobe.
#pragma once

#include "console/mazovia.h"

namespace batchtest {

inline const char* const kWarm[] = {
    MZ("Określ warunek:"),
    "ETRPDX\nW",
    ".bez warunku (Enter)",
    MZ(".początek równy (T)"),
    MZ(".początek różny (R)"),
    MZ(".potwierdzać (P)"),
    MZ(".tylko gdy całe podpole równe wskazanemu tekstowi (X)"),
    MZ(".tylko gdy określona długość podpola (D)"),
    MZ(".pominąć pola nie spełniające warunku (W)"),
    "q",
};

}  // namespace batchtest
