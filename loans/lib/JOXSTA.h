// Statistics counters: one signed 32-bit counter per combination of the
// description's row classes, addressed as a mixed-radix number (the first
// row the most significant digit):
//   index = (...((c1 * k2 + c2) * k3 + c3)...) * kn + cn
// with ci the current class of row i and ki its class count.  The product
// of the class counts stays below kLicznikow (LAXprz refuses more), so
// every index lies inside the array.  A counter that reaches INT32_MAX stays
// there rather than wrapping to a negative count.
#pragma once

#include <cstdint>

namespace loans {

constexpr int32_t kLicznikow = 1000000;

// The counters of the current statistic; cleared before every run.
extern int32_t LAXlicz[kLicznikow];

// Computes every row's class count (ALGOR(row, -1)) and checks their
// product against limit (kLicznikow in the loans desk, 16384 in the
// statistics program): 0, or -1 (a classifier's message, or message 670
// "Za dużo możliwych wartości").
int LAXprz(int32_t limit = kLicznikow);
// Clears the counters.
void LAXzer();
// The counter index of the rows' current classes.
int32_t LAXind();
// Adds amount to the counter at index, stopping at INT32_MAX.
void LAXdod(int32_t index, int32_t amount);
// Adds amount to the counter of the rows' current classes, unless the first
// row uses classifier 12 (that classifier counts by itself).
void LAXlicz1(int32_t amount);
// The classes of a counter index, row by row (the inverse of LAXind).
void LAXklasy(int32_t index, int16_t* classes);

}  // namespace loans
